#pragma once
// Arguments of the physics script tables. Objects are checked by the
// metatable of their userdata: a value of another kind gives null, and the
// calling entry then does nothing; a value of the kind that holds no object
// (its object is gone) is a script error.
#include <lua.hpp>

#include <cstdint>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Math_Vector2D.h"

namespace Physics2D {

class Contact;
class Force;
class Joint;
class MassProperties;
class RigidBody;

namespace ScriptSupport {

// The metatable of the per-id vector arguments: a userdata holding a
// pointer to a Math::Vector2D.
constexpr const char* kVectorTable = "Vector2D";

// Joint kinds show under the name of their class; every one is a joint.
extern const char* const kJointTables[8];
extern const char* const kForceTables[4];

Joint* ToJoint(lua_State* state, int index);
Contact* ToContact(lua_State* state, int index);
Force* ToForce(lua_State* state, int index);
RigidBody* ToBody(lua_State* state, int index);
MassProperties* ToMassProperties(lua_State* state, int index);
Math::Vector2D* ToVector(lua_State* state, int index);

// A body id or force id: the number truncated to 32 bits (Script::CheckInteger).
inline uint32_t CheckId(lua_State* state, int index) {
    return static_cast<uint32_t>(Script::CheckInteger(state, index));
}

using Script::CheckFloat;

// Pushes 1 or 0.
inline int PushFlag(lua_State* state, bool value) {
    lua_pushnumber(state, value ? 1 : 0);
    return 1;
}

// Pushes an object through its own push, nil for null.
template <class T>
int PushObject(lua_State* state, T* object) {
    if (object) {
        object->PushToScript(state);
    } else {
        lua_pushnil(state);
    }
    return 1;
}

}  // namespace ScriptSupport
}  // namespace Physics2D
