/*
 * Turns collision records into Lua tables. Each exporter calls a constructor global through
 * BeginRecord, then writes fields onto the returned table with SetNumber, SetPoint, SetVector or
 * SetTableAndDrop. Each of those pushes a value, stores it and restores the stack height, so the
 * record's index stays valid throughout. Rectangles and four-element arrays are built by the Push*
 * builders, which fill a new table through "CreateArrayTable". The variable-length lists of DGEO_C
 * and TMAP_C go through SetRecordList and "CreateArrayTableVar", exporting each element with the
 * matching exporter.
 */
#include "Collision_ScriptExport.h"

#include "Lua_Script.h"

namespace Collision2D {

namespace {

// Calls the record constructor `global` (protected, one result) and returns
// the index of what it returned.
int BeginRecord(lua_State* state, const char* global) {
    // Reserves room for the constructor, its result and the few values the field setters push
    // above the record; luaL_checkstack raises a Lua error if the stack cannot grow that far.
    luaL_checkstack(state, 8, "collision record");
    lua_getfield(state, LUA_GLOBALSINDEX, global);
    // With no arguments and one result, the result (or the error value on failure) takes the
    // function's slot, so lua_gettop afterwards is its absolute index.
    lua_pcall(state, 0, 1, 0);
    return lua_gettop(state);
}

// Net stack effect is zero because lua_setfield pops the pushed number; `table` must be an
// absolute index, since a negative one would shift with the push.
void SetNumber(lua_State* state, int table, const char* key, double value) {
    lua_pushnumber(state, value);
    lua_setfield(state, table, key);
}

// Stores the table at `value` in `table` under `key` and drops everything
// above `base`.
void SetTableAndDrop(lua_State* state, int table, const char* key, int value, int base) {
    // Stores a copy so the original stays in place until lua_settop trims everything above `base`,
    // including any helper values pushed while building it.
    lua_pushvalue(state, value);
    lua_setfield(state, table, key);
    lua_settop(state, base);
}

void SetPoint(lua_State* state, int table, const char* key, const Math::Vector2D& p) {
    // The base is taken before the push, so the point table and anything PushPoint2D left with it
    // are dropped after the store.
    int base = lua_gettop(state);
    int value = LuaScript::PushPoint2D(state, p.x, p.y);
    SetTableAndDrop(state, table, key, value, base);
}

void SetVector(lua_State* state, int table, const char* key, const Math::Vector2D& v) {
    int base = lua_gettop(state);
    int value = LuaScript::PushVector2D(state, v.x, v.y);
    SetTableAndDrop(state, table, key, value, base);
}

// Calls a global with `count` arguments already pushed above it, no
// results; a failure's error value is dropped.
void CallArrayGlobal(lua_State* state, int function, int count) {
    // On success lua_pcall pops the function and its arguments, so the top is already function -
    // 1. On error it leaves one error value in that slot, which this settop removes.
    lua_pcall(state, count, 0, 0);
    lua_settop(state, function - 1);
}

// r := new table; CreateArrayTable(r, the four values at values..values+3).
int FillArray4(lua_State* state, int r, int values) {
    // Expects r to be the new table and values..values+3 the four elements right above it, which
    // is why callers pass r + 1. The global receives the table plus the four copies, five
    // arguments in all.
    lua_getfield(state, LUA_GLOBALSINDEX, "CreateArrayTable");
    int function = lua_gettop(state);
    lua_pushvalue(state, r);
    for (int i = 0; i < 4; ++i) lua_pushvalue(state, values + i);
    CallArrayGlobal(state, function, 5);
    // Trims the four element values so that r is on top and is returned as the builder's index.
    lua_settop(state, r);
    return r;
}

template <class Record, class Exporter>
void SetRecordList(lua_State* state, int table, const char* key, const Core::Vector<Record>& records,
                   Exporter exporter) {
    // Record tables pile up at base+1..base+count and are then passed after the list table. For
    // example, three records occupy base+1..base+3 and the global gets four arguments.
    const int base = lua_gettop(state);
    const int count = static_cast<int>(records.size());
    // Room for count record tables plus their count copies as arguments, with headroom for the
    // function, the list table and each exporter's own pushes.
    luaL_checkstack(state, 2 * count + 8, "collision record list");
    for (const Record& record : records) {
        int before = lua_gettop(state);
        // Each exporter leaves its table at before + 1, and the settop below keeps exactly that
        // one slot per record, which the argument loop relies on.
        exporter(state, &record);
        lua_settop(state, before + 1);  // keep the record's table only
    }
    lua_newtable(state);
    int r = lua_gettop(state);
    lua_getfield(state, LUA_GLOBALSINDEX, "CreateArrayTableVar");
    int function = lua_gettop(state);
    lua_pushvalue(state, r);
    for (int i = 0; i < count; ++i) lua_pushvalue(state, base + 1 + i);
    CallArrayGlobal(state, function, count + 1);
    // Stores the filled list and drops the record tables and everything else above base.
    SetTableAndDrop(state, table, key, r, base);
}

// SetCommon takes ShapeContact_C, DGEO_C and TMAP_C records as COLLISION_C; every caller runs it
// first, so these four keys lead in each of those kinds.
void SetCommon(lua_State* state, int t, const COLLISION_C& record) {
    SetNumber(state, t, "id", record.id);
    SetPoint(state, t, "contactPosition", record.contactPosition);
    SetNumber(state, t, "contactOrientation", record.contactOrientation);
    SetNumber(state, t, "penetrationDistance", record.penetrationDistance);
}

// Shared by the CIR_C and LNS_C exports, which differ only in the constructor global.
int32_t ExportShapeContact(lua_State* state, const ShapeContact_C* record, const char* global) {
    if (!record) return -1;
    int t = BeginRecord(state, global);
    SetCommon(state, t, *record);
    // Here only the record table is on top; each array builder pushes above this height, and
    // SetTableAndDrop returns to it.
    int base = lua_gettop(state);
    SetTableAndDrop(state, t, "contactPoint", PushPointArray4(state, record->contactPoint), base);
    SetTableAndDrop(state, t, "normal", PushVectorArray4(state, record->normal), base);
    SetNumber(state, t, "numberOfIntersectedPoints", record->numberOfIntersectedPoints);
    // userId is unsigned, and every 32-bit value converts to double exactly.
    SetNumber(state, t, "userId", static_cast<double>(record->userId));
    SetTableAndDrop(state, t, "myLineSegmentUserId", PushIntegerArray4(state, record->myLineSegmentUserId), base);
    SetTableAndDrop(state, t, "myCircleUserId", PushIntegerArray4(state, record->myCircleUserId), base);
    return t;
}

}  // namespace

int32_t PushRectangleTable(lua_State* state, const VyxRect& rectangle) {
    // Four slots suffice: the table plus one number at a time, since each SetNumber pops what it
    // pushes.
    luaL_checkstack(state, 4, "collision rectangle");
    lua_newtable(state);
    int r = lua_gettop(state);
    SetNumber(state, r, "top", rectangle.top);
    SetNumber(state, r, "left", rectangle.left);
    SetNumber(state, r, "right", rectangle.right);
    SetNumber(state, r, "bottom", rectangle.bottom);
    return r;
}

namespace {
// A new table filled through "CreateArrayTable" with the four values, each
// pushed as one table by `push` (PushPoint2D or PushVector2D).
int32_t PushTableArray4(lua_State* state, const Math::Vector2D values[4], int32_t (*push)(lua_State*, float, float)) {
    // Covers the array table, the four element tables and what the push function leaves before
    // trimming, plus the global and its five arguments.
    luaL_checkstack(state, 16, "collision array");
    lua_newtable(state);
    int r = lua_gettop(state);
    for (int i = 0; i < 4; ++i) {
        int before = lua_gettop(state);
        push(state, values[i].x, values[i].y);
        // Trims anything above the element table, so the four elements land at r+1..r+4 as
        // FillArray4 expects.
        lua_settop(state, before + 1);
    }
    return FillArray4(state, r, r + 1);
}
}  // namespace

int32_t PushPointArray4(lua_State* state, const Math::Vector2D points[4]) {
    return PushTableArray4(state, points, &LuaScript::PushPoint2D);
}

int32_t PushVectorArray4(lua_State* state, const Math::Vector2D vectors[4]) {
    return PushTableArray4(state, vectors, &LuaScript::PushVector2D);
}

int32_t PushIntegerArray4(lua_State* state, const int32_t values[4]) {
    luaL_checkstack(state, 16, "collision integer array");
    lua_newtable(state);
    int r = lua_gettop(state);
    // The integers are pushed as Lua numbers directly at r+1..r+4.
    for (int i = 0; i < 4; ++i) lua_pushnumber(state, values[i]);
    return FillArray4(state, r, r + 1);
}

int32_t ExportBRECT_C(lua_State* state, const BRECT_C* record) {
    if (!record) return -1;
    // This kind sets id and then rectangleIntersection before contactPosition and
    // contactOrientation; no penetrationDistance is exported for it.
    int t = BeginRecord(state, "CreateBRECT_C");
    SetNumber(state, t, "id", record->id);
    int base = lua_gettop(state);
    SetTableAndDrop(state, t, "rectangleIntersection", PushRectangleTable(state, record->rectangleIntersection), base);
    SetPoint(state, t, "contactPosition", record->contactPosition);
    SetNumber(state, t, "contactOrientation", record->contactOrientation);
    return t;
}

int32_t ExportCIR_C(lua_State* state, const CIR_C* record) { return ExportShapeContact(state, record, "CreateCIR_C"); }

int32_t ExportLNS_C(lua_State* state, const LNS_C* record) { return ExportShapeContact(state, record, "CreateLNS_C"); }

int32_t ExportDGEO_C(lua_State* state, const DGEO_C* record) {
    if (!record) return -1;
    int t = BeginRecord(state, "CreateDGEO_C");
    SetCommon(state, t, *record);
    // Each list element is exported by ExportLNS_C or ExportCIR_C, so every element is itself a
    // constructor-made table.
    SetRecordList(state, t, "lineSegments", record->lineSegments, ExportLNS_C);
    SetRecordList(state, t, "circles", record->circles, ExportCIR_C);
    // The counts are written from their own fields, separately from the list contents above.
    SetNumber(state, t, "currentLineSegmentsNumber", record->currentLineSegmentsNumber);
    SetNumber(state, t, "currentCirclesNumber", record->currentCirclesNumber);
    SetNumber(state, t, "deltaBuffer", record->deltaBuffer);
    SetNumber(state, t, "buffer_LineSegments", record->buffer_LineSegments);
    SetNumber(state, t, "buffer_Circles", record->buffer_Circles);
    return t;
}

int32_t ExportTMAP_C(lua_State* state, const TMAP_C* record) {
    if (!record) return -1;
    int t = BeginRecord(state, "CreateTMAP_C");
    SetCommon(state, t, *record);
    SetNumber(state, t, "deltaBuffer", record->deltaBuffer);
    SetNumber(state, t, "currentNewIdsNumber", record->currentNewIdsNumber);
    SetNumber(state, t, "currentStaticIdsNumber", record->currentStaticIdsNumber);
    SetNumber(state, t, "buffer_NewIds", record->buffer_NewIds);
    SetNumber(state, t, "buffer_StaticIds", record->buffer_StaticIds);
    // newEntries use the full TMAP_DATA export and staticEntries the base one, so static entries
    // carry no position, normal or zAngle.
    SetRecordList(state, t, "newEntries", record->newEntries, ExportTMAP_DATA);
    SetRecordList(state, t, "staticEntries", record->staticEntries, ExportTMAP_DATA_BASE);
    return t;
}

namespace {
// Fields shared by TMAP_DATA_BASE and TMAP_DATA exports; ExportTMAP_DATA passes a TMAP_DATA here,
// so these keys come first in both.
void SetEntryBase(lua_State* state, int t, const TMAP_DATA_BASE& entry) {
    SetNumber(state, t, "id", entry.id);
    SetNumber(state, t, "cellX", entry.cellX);
    SetNumber(state, t, "cellY", entry.cellY);
    SetNumber(state, t, "collisionSide", entry.collisionSide);
    SetNumber(state, t, "hotSpotIndex", entry.hotSpotIndex);
}
}  // namespace

int32_t ExportTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* entry) {
    if (!entry) return -1;
    int t = BeginRecord(state, "CreateTMAP_DATA_BASE");
    SetEntryBase(state, t, *entry);
    return t;
}

int32_t ExportTMAP_DATA(lua_State* state, const TMAP_DATA* entry) {
    if (!entry) return -1;
    int t = BeginRecord(state, "CreateTMAP_DATA");
    SetEntryBase(state, t, *entry);
    // The position becomes a point table and the normal a vector table, each made by its own
    // script global.
    SetPoint(state, t, "position", entry->position);
    SetVector(state, t, "normal", entry->normal);
    SetNumber(state, t, "zAngle", entry->zAngle);
    return t;
}

}  // namespace Collision2D
