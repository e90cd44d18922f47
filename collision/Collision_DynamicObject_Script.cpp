// The 25 script methods of "DynamicObject". Arguments start at stack
// position 1; a method given fewer arguments than it needs does nothing.
#include "Collision_DynamicObject.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"

namespace Collision2D {

using Script::CheckInteger;
using Script::HasArguments;
using Script::ToFlag;

// Registers this object with the script under the type name "DynamicObject", the same name the
// method table at the end of this file is built with.
void DynamicObject::PushToScript(lua_State* state) { handle_.Push(state, this, "DynamicObject"); }

namespace {

// A new table {1 = ..., 2 = ...} of the non-null entries, each pushed by
// `push`.
template <class List, class Push>
int PushList(lua_State* state, const List& list, Push push) {
    // Makes sure the Lua stack can grow by four slots: one for the new table and the rest for what
    // each `push` leaves. If the stack cannot grow, Lua raises an error.
    luaL_checkstack(state, 4, "collision shape list");
    lua_newtable(state);
    // The table's absolute index is kept because the entries pushed above it would make any
    // relative index point at the wrong value.
    int table = lua_gettop(state);
    int key = 1;
    for (auto* entry : list) {
        if (!entry) continue;
        // Top of the stack before the entry is pushed, so that whatever `push` leaves can be cut
        // down to exactly one value.
        int before = lua_gettop(state);
        push(state, entry);
        // Forces exactly one value above `before`. Extra values are dropped, and if nothing was
        // pushed the slot is filled with nil. The following `lua_rawseti` then pops that one value
        // into the table.
        lua_settop(state, before + 1);
        // The key advances only for non-null entries, so the result is a dense sequence. For
        // example, the list {a, null, b} becomes {1 = a, 2 = b}.
        lua_rawseti(state, table, key++);
    }
    // The one result is the table that `lua_newtable` left on the stack.
    return 1;
}

template <class List>
int PushObjects(lua_State* state, const List& list) {
    // Each shape is pushed as the script object it makes through its own `PushToScript`.
    return PushList(state, list, [](lua_State* s, auto* entry) { entry->PushToScript(s); });
}

int PushPoints(lua_State* state, const Core::Vector<Math::Vector2D*>& list) {
    // Hot spots are bare points, so each one is pushed as a 2D point built from its x and y.
    return PushList(state, list, [](lua_State* s, Math::Vector2D* p) { LuaScript::PushPoint2D(s, p->x, p->y); });
}

}  // namespace

int DynamicObject::Script_SetZCollision(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    // Only the low 8 bits are kept, so 257 becomes 1 and -1 becomes 255.
    SetZLevel(static_cast<uint8_t>(CheckInteger(L, 1) & 0xFF));
    return 0;
}

int DynamicObject::Script_SetPosition(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    // The vector is read at the index of the last argument. With a single argument, that is
    // position 1.
    SetPosition(LuaScript::ReadVector2D(L, lua_gettop(L)));
    return 0;
}

int DynamicObject::Script_SetOldPosition(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    SetOldPosition(LuaScript::ReadVector2D(L, lua_gettop(L)));
    return 0;
}

int DynamicObject::Script_SetOrientation(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    // Only the field is written. The next `Prepare` turns it into `orientationDelta` as
    // `orientation - oldOrientation`.
    orientation = Script::CheckFloat(L, 1);
    return 0;
}

int DynamicObject::Script_SetOldOrientation(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    oldOrientation = Script::CheckFloat(L, 1);
    return 0;
}

int DynamicObject::Script_SetUpdateOnIdle(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    // Any truthy value is stored as 1, and any other value as 0.
    updateOnIdle = ToFlag(L, 1) ? 1 : 0;
    return 0;
}

// (actor[, animation[, frame]]): missing indices are 0.
int DynamicObject::Script_AddCollisionData(lua_State* L) {
    int count = lua_gettop(L);
    // A first argument that is not userdata makes the call return quietly instead of raising an
    // error.
    if (count < 1 || !lua_isuserdata(L, 1)) return 0;
    auto* collisionActor = Script::CheckObject<CollisionActor>(L, 1, "CollisionActor");
    int32_t animation = count >= 2 ? CheckInteger(L, 2) : 0;
    int32_t frame = count >= 3 ? CheckInteger(L, 3) : 0;
    // Rebinding empties the work lists and rebuilds them from the actor's frame that has the most
    // shapes of each kind.
    SetCollisionActor(collisionActor, animation, frame);
    return 0;
}

// (rectangle[, mirror]) on the current frame; mirror is true with one
// argument.
int DynamicObject::Script_SetBoundingRectangle(lua_State* L) {
    int count = lua_gettop(L);
    if (count < 1 || !lua_isuserdata(L, 1)) return 0;
    auto* rectangle = Script::CheckObject<VyxRect>(L, 1, "VyxRect");
    // Without a current frame, the rectangle is dropped. The current frame is set by binding an
    // actor or by `Prepare`.
    if (currentFrame) currentFrame->SetBoundingRectangle(*rectangle, count == 1 ? true : ToFlag(L, 2));
    return 0;
}

int DynamicObject::Script_SetCollisionType(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    collisionType = ToFlag(L, 1) ? 1 : 0;
    return 0;
}

int DynamicObject::Script_SetCanCollid(lua_State* L) {
    if (!HasArguments(L, 2)) return 0;
    // The integer is converted to unsigned, so a negative index wraps to a large value.
    SetCanCollid(static_cast<uint32_t>(CheckInteger(L, 1)), ToFlag(L, 2) ? 1 : 0);
    return 0;
}

int DynamicObject::Script_SetCollisionActor(lua_State* L) {
    // Unlike `AddCollisionData`, all three arguments are required here. `ResetCollisionActor` does
    // the same binding as `SetCollisionActor`.
    if (!HasArguments(L, 3) || !lua_isuserdata(L, 1)) return 0;
    auto* collisionActor = Script::CheckObject<CollisionActor>(L, 1, "CollisionActor");
    ResetCollisionActor(collisionActor, CheckInteger(L, 2), CheckInteger(L, 3));
    return 0;
}

int DynamicObject::Script_SetCurrentCollisionFrame(lua_State* L) {
    if (!HasArguments(L, 4)) return 0;
    SetCurrentCollisionFrame(CheckInteger(L, 1), CheckInteger(L, 2), ToFlag(L, 3) ? 1 : 0, ToFlag(L, 4) ? 1 : 0);
    return 0;
}

int DynamicObject::Script_SetCollisionThickness(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    collisionThickness = Script::CheckFloat(L, 1);
    return 0;
}

int DynamicObject::Script_SetBoundingRectangleCheckingTileMap(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    boundingRectangleCheckingTileMap = ToFlag(L, 1) ? 1 : 0;
    return 0;
}

int DynamicObject::Script_GetCurrentHotSpot(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    // The hot spot index is cut to 8 bits, the same way the z level is.
    Math::Vector2D p = GetCurrentHotSpot(static_cast<uint8_t>(CheckInteger(L, 1) & 0xFF));
    LuaScript::PushPoint2D(L, p.x, p.y);
    return 1;
}

int DynamicObject::Script_GetBoundingRectangle(lua_State* L) {
    // This is the bounding rectangle of the current frame's flip variant, set in `PlaceShapes`. It
    // is not the rectangle rotated to the object's pose.
    Script::PushCopy<VyxRect>(L, frameBoundingRectangle, "VyxRect");
    return 1;
}

int DynamicObject::Script_GetBoundingRectangleCheckingTileMap(lua_State* L) {
    lua_pushboolean(L, boundingRectangleCheckingTileMap != 0);
    return 1;
}

int DynamicObject::Script_GetCanCollid(lua_State* L) {
    if (!HasArguments(L, 1)) return 0;
    lua_pushboolean(L, GetCanCollid(static_cast<uint32_t>(CheckInteger(L, 1))) != 0);
    return 1;
}

int DynamicObject::Script_GetCircles(lua_State* L) {
    // With no current frame, nothing is returned instead of an empty table. The frame's own
    // untransformed shapes are pushed, not the posed work copies.
    if (!currentFrame) return 0;
    return PushObjects(L, currentFrame->circles);
}

int DynamicObject::Script_GetCurrentBoundingRectangle(lua_State* L) {
    Script::PushCopy<VyxRect>(L, currentBounds, "VyxRect");
    return 1;
}

// These are the work copies that `PlaceShapes` moved to the object's current pose. An object bound
// to no actor yields an empty table.
int DynamicObject::Script_GetCurrentCircles(lua_State* L) { return PushObjects(L, currentCircles); }

int DynamicObject::Script_GetCurrentHotSpots(lua_State* L) { return PushPoints(L, currentHotSpots); }

int DynamicObject::Script_GetCurrentLineSegments(lua_State* L) { return PushObjects(L, currentLineSegments); }

int DynamicObject::Script_GetHotSpots(lua_State* L) {
    if (!currentFrame) return 0;
    return PushObjects(L, currentFrame->hotSpots);
}

int DynamicObject::Script_GetLineSegments(lua_State* L) {
    if (!currentFrame) return 0;
    return PushObjects(L, currentFrame->lineSegments);
}

namespace {
// Maps each script name to its member function, which `Script::Call` adapts into the calling form
// Lua expects.
const Script::Method kDynamicObjectMethods[] = {
    {"SetZCollision", Script::Call<&DynamicObject::Script_SetZCollision>},
    {"SetPosition", Script::Call<&DynamicObject::Script_SetPosition>},
    {"SetOldPosition", Script::Call<&DynamicObject::Script_SetOldPosition>},
    {"SetOrientation", Script::Call<&DynamicObject::Script_SetOrientation>},
    {"SetOldOrientation", Script::Call<&DynamicObject::Script_SetOldOrientation>},
    {"SetUpdateOnIdle", Script::Call<&DynamicObject::Script_SetUpdateOnIdle>},
    {"AddCollisionData", Script::Call<&DynamicObject::Script_AddCollisionData>},
    {"SetBoundingRectangle", Script::Call<&DynamicObject::Script_SetBoundingRectangle>},
    {"SetCollisionType", Script::Call<&DynamicObject::Script_SetCollisionType>},
    {"SetCanCollid", Script::Call<&DynamicObject::Script_SetCanCollid>},
    {"SetCollisionActor", Script::Call<&DynamicObject::Script_SetCollisionActor>},
    {"SetCurrentCollisionFrame", Script::Call<&DynamicObject::Script_SetCurrentCollisionFrame>},
    {"SetCollisionThickness", Script::Call<&DynamicObject::Script_SetCollisionThickness>},
    {"SetBoundingRectangleCheckingTileMap", Script::Call<&DynamicObject::Script_SetBoundingRectangleCheckingTileMap>},
    {"GetCurrentHotSpot", Script::Call<&DynamicObject::Script_GetCurrentHotSpot>},
    {"GetBoundingRectangle", Script::Call<&DynamicObject::Script_GetBoundingRectangle>},
    {"GetBoundingRectangleCheckingTileMap", Script::Call<&DynamicObject::Script_GetBoundingRectangleCheckingTileMap>},
    {"GetCanCollid", Script::Call<&DynamicObject::Script_GetCanCollid>},
    {"GetCircles", Script::Call<&DynamicObject::Script_GetCircles>},
    {"GetCurrentBoundingRectangle", Script::Call<&DynamicObject::Script_GetCurrentBoundingRectangle>},
    {"GetCurrentCircles", Script::Call<&DynamicObject::Script_GetCurrentCircles>},
    {"GetCurrentHotSpots", Script::Call<&DynamicObject::Script_GetCurrentHotSpots>},
    {"GetCurrentLineSegments", Script::Call<&DynamicObject::Script_GetCurrentLineSegments>},
    {"GetHotSpots", Script::Call<&DynamicObject::Script_GetHotSpots>},
    {"GetLineSegments", Script::Call<&DynamicObject::Script_GetLineSegments>},
};
// The table is named "DynamicObject", the name `PushToScript` uses. `Core::ResolveHandle` turns a
// script handle back into the object.
const Script::MethodTable<DynamicObject> kDynamicObjectTable("DynamicObject", kDynamicObjectMethods,
                                                             &Core::ResolveHandle<DynamicObject>);
}  // namespace

}  // namespace Collision2D
