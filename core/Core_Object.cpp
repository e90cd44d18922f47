/*
 * Implements the script-push helpers and the default Object members. PushUserdata and
 * NewUserdataCopyBlock each create a userdata and attach the metatable found under the given name
 * in the registry. Object pushes itself by its lazy handle as an "Object", and Clone and Create
 * return a new default Object whose count starts at zero.
 */
#include "Core_Object.h"

#include <lua.hpp>

#include "Core_ClassRegistry.h"

namespace Core {

void PushUserdata(lua_State* state, const void* object, const char* metatableName) {
    auto* slot = static_cast<const void**>(lua_newuserdata(state, sizeof(void*)));
    *slot = object;
    lua_getfield(state, LUA_REGISTRYINDEX, metatableName);
    lua_setmetatable(state, -2);
}

void* NewUserdataCopyBlock(lua_State* state, std::size_t size, const char* metatableName) {
    // One extra word sits ahead of the bytes; it stays null until PushUserdataCopy has built the
    // copy, and the caller gets block + 1.
    auto* block = static_cast<void**>(lua_newuserdata(state, sizeof(void*) + size));
    block[0] = nullptr;
    lua_getfield(state, LUA_REGISTRYINDEX, metatableName);
    lua_setmetatable(state, -2);
    return block + 1;
}

LuaScript* Base::GetScript() { return nullptr; }

void Base::PushToScript(lua_State* state) { PushHandle(state, 0, "Object"); }

void Object::PushToScript(lua_State* state) { handle_.Push(state, this, "Object"); }

Object* Object::Clone() const { return new (CORE_HERE) Object(); }

void Object::Save(File&) {}

void Object::Load(File&) {}

const char* Object::GetClassName() const { return "Object"; }

int32_t Object::GetSize() const { return 8; }

Object* Object::Create() { return new (CORE_HERE) Object(); }

CORE_REGISTER_CLASS("Object", Object::Create)

}  // namespace Core
