#pragma once
// Argument and result helpers of the framework's script tables ("GameObject",
// "Sprite", "Layer"): checked numbers and strings (a wrong value is a
// script error), game objects of any kind, points given as a table, and
// results pushed as numbers, flags, objects or lists.
#include <lua.hpp>

#include <cstddef>
#include <string>

#include "Core_Object.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"
#include "Math_Vector2D.h"

namespace Orvane {

class GameObject;

namespace ScriptArguments {

using Script::CheckFloat;
using Script::CheckString;

inline int PushNumber(lua_State* state, double value) {
    lua_pushnumber(state, value);
    return 1;
}

inline int PushBoolean(lua_State* state, bool value) {
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

inline int PushString(lua_State* state, const std::string& text) {
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

// An object through its own push (by handle, or a copy for a value), or nil.
inline int PushObjectOrNil(lua_State* state, Core::Base* object) {
    if (object) {
        object->PushToScript(state);
    } else {
        lua_pushnil(state);
    }
    return 1;
}

inline int PushColor(lua_State* state, const float rgba[4]) {
    LuaScript::PushColor(state, rgba[0], rgba[1], rgba[2], rgba[3]);
    return 1;
}

// A table argument read as a point; false (nothing read) when the argument
// is missing or not a table.
inline bool ReadTablePoint(lua_State* state, int index, Math::Vector2D& point) {
    if (!Script::HasArguments(state, index) || !lua_istable(state, index)) return false;
    point = LuaScript::ReadPoint2D(state, index);
    return true;
}

// A table argument read as a colour; false when it is not a table.
inline bool ReadTableColor(lua_State* state, int index, float rgba[4]) {
    if (!Script::HasArguments(state, index) || !lua_istable(state, index)) return false;
    LuaScript::ReadColor(state, index, rgba);
    return true;
}

// The game object a userdata argument names, of whatever kind; null for any
// other value. A value that holds no object (its object is gone) is a
// script error.
GameObject* ToGameObject(lua_State* state, int index);

// A new array table t[1..n] of the objects, each through its own push.
template <class List>
int PushObjectList(lua_State* state, const List& objects) {
    luaL_checkstack(state, 3, "object list");
    lua_createtable(state, static_cast<int>(objects.size()), 0);
    int n = 0;
    for (Core::Base* object : objects) {
        PushObjectOrNil(state, object);
        lua_rawseti(state, -2, ++n);
    }
    return 1;
}

}  // namespace ScriptArguments
}  // namespace Orvane
