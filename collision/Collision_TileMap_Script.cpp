// Script tables of tile maps ("CollisionTileMap"), their cells ("Cell") and
// tiles ("Tile"). Arguments start at stack position 1; a method given fewer
// arguments than it needs does nothing and returns nothing. The PushToScript
// functions live here so that every user of these classes links the tables.
#include "Collision_DynamicObject.h"
#include "Collision_TileMap.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"

namespace Collision2D {

// Each object is pushed under the metatable name that its MethodTable below registers, so the
// three name pairs must agree.
void TileMap::PushToScript(lua_State* state) { handle_.Push(state, this, "CollisionTileMap"); }
void Tile::PushToScript(lua_State* state) { handle_.Push(state, this, "Tile"); }
void Cell::PushToScript(lua_State* state) { handle_.Push(state, this, "Cell"); }

namespace {

bool Has(lua_State* state, int count) { return Script::HasArguments(state, count); }

// A number truncated toward zero to an int32 (saturated; NaN gives 0).
int32_t CheckInt(lua_State* state, int index) { return TruncToInt(Script::CheckNumber(state, index)); }

using Script::CheckFloat;

// Builds a Lua array pre-sized to the id count, with keys 1..n, and leaves it on the stack. An
// empty vector gives an empty table. Returns 1, the number of results pushed.
int PushIds(lua_State* state, const Core::Vector<uint8_t>& ids) {
    lua_createtable(state, static_cast<int>(ids.size()), 0);
    int key = 1;
    for (uint8_t id : ids) {
        lua_pushinteger(state, id);
        lua_rawseti(state, -2, key++);
    }
    return 1;
}

// ---------------------------------------------------------------- tile map

int ReadInformation(TileMap& map, lua_State* state) {
    if (!Has(state, 1)) return 0;
    map.ReadInformation(Script::CheckString(state, 1));
    return 0;
}

int SetPosition(TileMap& map, lua_State* state) {
    // Only a table is read as a point; any other first argument makes the call do nothing.
    if (!Has(state, 1) || !lua_istable(state, 1)) return 0;
    map.SetPosition(LuaScript::ReadPoint2D(state, 1));
    return 0;
}

int SetZCollision(TileMap& map, lua_State* state) {
    if (!Has(state, 1)) return 0;
    // Only the low 8 bits of the truncated number are kept; going through uint32_t makes the mask
    // defined for negatives. 300 gives 0x12C & 0xFF = 44, and -1 gives 255.
    map.SetZCollision(static_cast<uint8_t>(static_cast<uint32_t>(CheckInt(state, 1)) & 0xFF));
    return 0;
}

// One getter per int32 field of TileMap, chosen by the member pointer in the method table. The
// int32 is pushed as a Lua number.
template <int32_t TileMap::*Field>
int PushField(TileMap& map, lua_State* state) {
    lua_pushnumber(state, map.*Field);
    return 1;
}

int SetBoundingRectangle(TileMap& map, lua_State* state) {
    if (!Has(state, 4)) return 0;
    map.SetBoundingRectangle(CheckFloat(state, 1), CheckFloat(state, 2), CheckFloat(state, 3), CheckFloat(state, 4));
    return 0;
}

int GetBoundingRectangle(TileMap& map, lua_State* state) {
    Script::PushCopy<VyxRect>(state, map.GetBoundingRectangle(), "VyxRect");
    return 1;
}

int GetCurrentBoundingRectangle(TileMap& map, lua_State* state) {
    Script::PushCopy<VyxRect>(state, map.GetCurrentBoundingRectangle(), "VyxRect");
    return 1;
}

int GetCell(TileMap& map, lua_State* state) {
    if (!Has(state, 2)) return 0;
    // A null cell returns zero values, which a Lua caller reads as nil.
    Cell* cell = map.GetCell(CheckInt(state, 1), CheckInt(state, 2));
    if (!cell) return 0;
    cell->PushToScript(state);
    return 1;
}

int GetCellUsed(TileMap& map, lua_State* state) {
    if (!Has(state, 2)) return 0;
    lua_pushboolean(state, map.IsCellUsed(CheckInt(state, 1), CheckInt(state, 2)) ? 1 : 0);
    return 1;
}

int GetCollidedCellId(TileMap& map, lua_State* state) {
    if (!Has(state, 2)) return 0;
    // Argument 1 is read as a point and argument 2 is truncated to an int32. The id the map finds
    // is pushed as an integer.
    const Math::Vector2D point = LuaScript::ReadPoint2D(state, 1);
    lua_pushinteger(state, map.GetCollidedCellId(point, CheckInt(state, 2)));
    return 1;
}

int GetCollidedCellsIDWithBoundingRectangle(TileMap& map, lua_State* state) {
    if (!Has(state, 2)) return 0;
    // Argument 1 must be a "DynamicObject". The cell ids the map returns come back to the script
    // as a 1-based array through PushIds.
    const auto* object = Script::CheckObject<DynamicObject>(state, 1, "DynamicObject");
    return PushIds(state, map.GetCollidedCellsIdsWithBoundingRectangle(*object, CheckInt(state, 2)));
}

int GetCollidedCellsIDWithHotSpots(TileMap& map, lua_State* state) {
    if (!Has(state, 2)) return 0;
    const auto* object = Script::CheckObject<DynamicObject>(state, 1, "DynamicObject");
    return PushIds(state, map.GetCollidedCellsIdsWithHotSpots(*object, CheckInt(state, 2)));
}

// Script names mapped to wrappers. Script::Call adapts each (TileMap&, lua_State*) function.
// "Dimension" reports cellSize, and the four size getters read fields directly through PushField.
const Script::Method kTileMapMethods[] = {
    {"ReadInformation", Script::Call<&ReadInformation>},
    {"SetPosition", Script::Call<&SetPosition>},
    {"SetZCollision", Script::Call<&SetZCollision>},
    {"Dimension", Script::Call<&PushField<&TileMap::cellSize>>},
    {"Width", Script::Call<&PushField<&TileMap::width>>},
    {"Height", Script::Call<&PushField<&TileMap::height>>},
    {"NumberOfRows", Script::Call<&PushField<&TileMap::rows>>},
    {"NumberOfColumns", Script::Call<&PushField<&TileMap::columns>>},
    {"SetBoundingRectangle", Script::Call<&SetBoundingRectangle>},
    {"GetBoundingRectangle", Script::Call<&GetBoundingRectangle>},
    {"GetCurrentBoundingRectangle", Script::Call<&GetCurrentBoundingRectangle>},
    {"GetCell", Script::Call<&GetCell>},
    {"GetCellUsed", Script::Call<&GetCellUsed>},
    {"GetCollidedCellId", Script::Call<&GetCollidedCellId>},
    {"GetCollidedCellsIDWithBoundingRectangle", Script::Call<&GetCollidedCellsIDWithBoundingRectangle>},
    {"GetCollidedCellsIDWithHotSpots", Script::Call<&GetCollidedCellsIDWithHotSpots>},
};
// Registers these methods under "CollisionTileMap", the name TileMap::PushToScript uses, with
// handles resolved through Core::ResolveHandle<TileMap>.
const Script::MethodTable<TileMap> kTileMapTable("CollisionTileMap", kTileMapMethods, &Core::ResolveHandle<TileMap>);

// -------------------------------------------------------------------- cell

int GetMyTile(Cell& cell, lua_State* state) {
    // A cell without a tile gives nil; otherwise the tile is pushed through its own handle as
    // "Tile".
    if (cell.MyTile)
        cell.MyTile->PushToScript(state);
    else
        lua_pushnil(state);
    return 1;
}

// Copies the given tile (images, count, current image, timer, activation)
// into the cell's own tile; the copy owns its arrays. A cell without a tile
// keeps none.
int SetMyTile(Cell& cell, lua_State* state) {
    // A property setter finds the new value at index 3, after the object and the property name.
    const Tile* source = Script::CheckObject<Tile>(state, 3, "Tile");
    if (cell.MyTile) *cell.MyTile = *source;
    return 0;
}

int GetIsUsed(Cell& cell, lua_State* state) {
    lua_pushboolean(state, cell.isUsed ? 1 : 0);
    return 1;
}

int SetIsUsed(Cell& cell, lua_State* state) {
    // Follows Lua truthiness: nil and false give 0, and any other value, including the number 0,
    // gives 1.
    cell.isUsed = lua_toboolean(state, 3) ? 1 : 0;
    return 0;
}

int CellId(Cell& cell, lua_State* state) {
    lua_pushinteger(state, cell.Id());
    return 1;
}

int CellImage(Cell& cell, lua_State* state) {
    lua_pushinteger(state, cell.MyImage());
    return 1;
}

const Script::Method kCellMethods[] = {
    {"Id", Script::Call<&CellId>},
    {"MyImage", Script::Call<&CellImage>},
};
// MyTile and isUsed go through the getter and setter pairs above, while myTileIndex is bound
// straight to the Cell field.
const Script::Property kCellProperties[] = {
    Script::CustomProperty<&SetMyTile, &GetMyTile>("MyTile"),
    Script::CustomProperty<&SetIsUsed, &GetIsUsed>("isUsed"),
    Script::Field<&Cell::myTileIndex>("myTileIndex"),
};
const Script::MethodTable<Cell> kCellTable("Cell", kCellMethods, kCellProperties, &Core::ResolveHandle<Cell>);

// -------------------------------------------------------------------- tile

int GetActivated(Tile& tile, lua_State* state) {
    lua_pushboolean(state, tile.isActivated ? 1 : 0);
    return 1;
}

int SetActivated(Tile& tile, lua_State* state) {
    // Same truthiness rule as isUsed: only nil and false clear the flag.
    tile.isActivated = lua_toboolean(state, 3) ? 1 : 0;
    return 0;
}

int TileCurrentId(Tile& tile, lua_State* state) {
    lua_pushinteger(state, tile.CurrentId());
    return 1;
}

int TileCurrentImage(Tile& tile, lua_State* state) {
    lua_pushinteger(state, tile.CurrentImage());
    return 1;
}

const Script::Method kTileMethods[] = {
    {"CurrentId", Script::Call<&TileCurrentId>},
    {"CurrentImage", Script::Call<&TileCurrentImage>},
};
const Script::Property kTileProperties[] = {
    Script::CustomProperty<&SetActivated, &GetActivated>("isActivated"),
};
// Registers the tile's methods and its isActivated property under "Tile", the name
// Tile::PushToScript uses.
const Script::MethodTable<Tile> kTileTable("Tile", kTileMethods, kTileProperties, &Core::ResolveHandle<Tile>);

}  // namespace

}  // namespace Collision2D
