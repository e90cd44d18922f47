#pragma once
// Script export of collision results: each record becomes a table made by a
// script global ("CreateBRECT_C", "CreateCIR_C", ...) whose fields the
// exporter sets in a fixed order. Points, vectors and fixed arrays are made
// by "CreatePoint", "CreateVector" and "CreateArrayTable", record lists by
// "CreateArrayTableVar".
//
// Every exporter leaves exactly the record's table on top of the stack and
// returns its (absolute) stack index, or -1 for a null record (nothing
// pushed). A global that is missing or fails leaves its error value where
// the table was expected; setting fields on it then raises a script error.
#include <lua.hpp>

#include <cstdint>

#include "Collision_CollisionBuffer.h"
#include "Math_Vector2D.h"

namespace Collision2D {

int32_t ExportBRECT_C(lua_State* state, const BRECT_C* record);
int32_t ExportCIR_C(lua_State* state, const CIR_C* record);
int32_t ExportLNS_C(lua_State* state, const LNS_C* record);
int32_t ExportDGEO_C(lua_State* state, const DGEO_C* record);
int32_t ExportTMAP_C(lua_State* state, const TMAP_C* record);
int32_t ExportTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* entry);
int32_t ExportTMAP_DATA(lua_State* state, const TMAP_DATA* entry);

// Table builders; each pushes one table and returns its stack index.
// A plain table with "top", "left", "right", "bottom".
int32_t PushRectangleTable(lua_State* state, const VyxRect& rectangle);
// {1..4} of point tables, vector tables or integers, filled through
// "CreateArrayTable".
int32_t PushPointArray4(lua_State* state, const Math::Vector2D points[4]);
int32_t PushVectorArray4(lua_State* state, const Math::Vector2D vectors[4]);
int32_t PushIntegerArray4(lua_State* state, const int32_t values[4]);

}  // namespace Collision2D
