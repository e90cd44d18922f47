// The "TileMap" script table (123 entries): the kinds' common block, then
// the tile map's own fifteen, "Clone" last. Columns and rows are numbers
// truncated toward zero (a script error otherwise); with fewer arguments
// than an entry needs, or a third argument of SetTile that is no
// "TileBankEntry", the entry does nothing.
#include <vector>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_GameObject_Script.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Orvane_TileMap.h"

namespace Orvane {

namespace {

using namespace ScriptArguments;
using Script::CheckInteger;
using Script::HasArguments;
using Script::ToFlag;

// Answers 0 for a map built by the class registry and not yet loaded, because the map has no
// engine map then.
int GetColumnsCount(TileMap& map, lua_State* state) { return PushNumber(state, map.GetColumnsCount()); }

int GetRowsCount(TileMap& map, lua_State* state) { return PushNumber(state, map.GetRowsCount()); }

// Both coordinates are checked before the third argument is tested, so a non-number column is a
// script error even when the entry is not a TileBankEntry.
int SetTile(TileMap& map, lua_State* state) {
    if (!HasArguments(state, 3)) return 0;
    const int32_t column = CheckInteger(state, 1);
    const int32_t row = CheckInteger(state, 2);
    // TileMap::SetTile limits the cell, so column 40 on a 32-column map writes column 31, and the
    // collision cell of that tile becomes solid with the entry's record.
    if (const auto* entry = Script::ToObjectArgument<TileBankEntry>(state, 3, "TileBankEntry"))
        map.SetTile(column, row, *entry);
    return 0;
}

int GetTile(TileMap& map, lua_State* state) {
    // With fewer than two arguments nothing is pushed, so the script receives no value rather than
    // an entry.
    if (!HasArguments(state, 2)) return 0;
    map.GetTile(CheckInteger(state, 1), CheckInteger(state, 2)).PushToScript(state);
    return 1;
}

// The setters and getters of one per-tile flag.
template <void (TileMap::*Set)(int32_t, int32_t, bool)>
int SetTileFlag(TileMap& map, lua_State* state) {
    // One body serves all three flags because the member is a template argument; only
    // SetVisibleTile also changes the collision cell's used flag.
    if (HasArguments(state, 3)) (map.*Set)(CheckInteger(state, 1), CheckInteger(state, 2), ToFlag(state, 3));
    return 0;
}

// Without an engine map each getter answers false, which reaches the script as a boolean, not as
// nothing.
template <bool (TileMap::*Get)(int32_t, int32_t) const>
int GetTileFlag(TileMap& map, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    return PushBoolean(state, (map.*Get)(CheckInteger(state, 1), CheckInteger(state, 2)));
}

// Arguments are ignored; every tile becomes visible and every collision cell used.
int ShowAllTiles(TileMap& map, lua_State*) {
    map.ShowAllTiles();
    return 0;
}

int HideAllTiles(TileMap& map, lua_State*) {
    map.HideAllTiles();
    return 0;
}

// The flag is passed through ToFlag, so any value given is turned into a boolean.
int SetHUDObject(TileMap& map, lua_State* state) {
    if (HasArguments(state, 1)) map.SetHUDObject(ToFlag(state, 1));
    return 0;
}

int IsHUDObject(TileMap& map, lua_State* state) { return PushBoolean(state, map.IsHUDObject()); }

int Clone(TileMap& map, lua_State* state) { return ScriptClone(map, state); }

// The common block comes first, so a name used by both the block and this map resolves by the
// table's own rules, not by which push came last here.
std::vector<Script::Method> TileMapMethods() {
    std::vector<Script::Method> methods = GetObjectMethodBlock(false);
    methods.push_back({"GetColumnsCount", Script::Call<&GetColumnsCount>});
    methods.push_back({"GetRowsCount", Script::Call<&GetRowsCount>});
    methods.push_back({"SetTile", Script::Call<&SetTile>});
    methods.push_back({"GetTile", Script::Call<&GetTile>});
    methods.push_back({"SetVisibleTile", Script::Call<&SetTileFlag<&TileMap::SetVisibleTile>>});
    methods.push_back({"GetVisibleTile", Script::Call<&GetTileFlag<&TileMap::GetVisibleTile>>});
    methods.push_back({"SetFlipHorizontal", Script::Call<&SetTileFlag<&TileMap::SetFlipHorizontal>>});
    methods.push_back({"GetFlipHorizontal", Script::Call<&GetTileFlag<&TileMap::GetFlipHorizontal>>});
    methods.push_back({"SetFlipVertical", Script::Call<&SetTileFlag<&TileMap::SetFlipVertical>>});
    methods.push_back({"GetFlipVertical", Script::Call<&GetTileFlag<&TileMap::GetFlipVertical>>});
    methods.push_back({"ShowAllTiles", Script::Call<&ShowAllTiles>});
    methods.push_back({"HideAllTiles", Script::Call<&HideAllTiles>});
    methods.push_back({"SetHUDObject", Script::Call<&SetHUDObject>});
    methods.push_back({"IsHUDObject", Script::Call<&IsHUDObject>});
    methods.push_back({"Clone", Script::Call<&Clone>});
    return methods;
}

// kTileMapTable is built from this vector's data and size, and namespace-scope objects of one file
// are initialized in declaration order, so the vector is full before the table reads it.
const std::vector<Script::Method> kTileMapMethods = TileMapMethods();
const Script::MethodTable<TileMap> kTileMapTable("TileMap", kTileMapMethods.data(), kTileMapMethods.size(),
                                                 &ResolveHandle<TileMap>);

}  // namespace

}  // namespace Orvane
