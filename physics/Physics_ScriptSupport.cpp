// Argument checks shared by the physics script tables, and the tables of
// the vector arguments.
#include "Physics_ScriptSupport.h"

#include "Physics_Contact.h"
#include "Physics_Force.h"
#include "Physics_Joint.h"
#include "Physics_RigidBody.h"

namespace Physics2D {
namespace ScriptSupport {

const char* const kJointTables[8] = {"Joint",       "JointNail",  "JointHinge",        "JointSpring",
                                     "JointSlider", "JointFixed", "JointAngularMotor", "Contact"};
const char* const kForceTables[4] = {"Force", "ConstantForce", "GravityForce", "DragForce"};

namespace {
template <class T, std::size_t N>
T* ToAny(lua_State* state, int index, const char* const (&names)[N]) {
    for (const char* name : names)
        if (T* object = Script::ToObjectArgument<T>(state, index, name)) return object;
    return nullptr;
}
}  // namespace

Joint* ToJoint(lua_State* state, int index) { return ToAny<Joint>(state, index, kJointTables); }
Contact* ToContact(lua_State* state, int index) { return Script::ToObjectArgument<Contact>(state, index, "Contact"); }
Force* ToForce(lua_State* state, int index) { return ToAny<Force>(state, index, kForceTables); }
RigidBody* ToBody(lua_State* state, int index) {
    return Script::ToObjectArgument<RigidBody>(state, index, "RigidBody");
}
MassProperties* ToMassProperties(lua_State* state, int index) {
    return Script::ToObjectArgument<MassProperties>(state, index, "MassProperties");
}
Math::Vector2D* ToVector(lua_State* state, int index) {
    return Script::ToObjectArgument<Math::Vector2D>(state, index, kVectorTable);
}

namespace {
// No methods: the metatable only marks the userdata as a vector, a value
// held as a copy.
const Script::MethodTable<Math::Vector2D> kVectorArgumentTable(kVectorTable, Script::kByCopy);
}  // namespace

}  // namespace ScriptSupport
}  // namespace Physics2D
