// Script table "Joint" (5 methods), shown under the name of each kind:
// "Joint", "JointNail", "JointHinge", "JointSpring", "JointSlider",
// "JointFixed", "JointAngularMotor" and "Contact".
#include "Physics_Contact.h"
#include "Physics_Joint.h"
#include "Physics_RigidBody.h"
#include "Physics_ScriptSupport.h"

namespace Physics2D {

// Each kind pushes itself by handle under its own table name, so scripts see the kind's name while
// every kind shares one method set.
void Joint::PushToScript(lua_State* state) { PushAs(state, "Joint"); }
void JointNail::PushToScript(lua_State* state) { PushAs(state, "JointNail"); }
void JointHinge::PushToScript(lua_State* state) { PushAs(state, "JointHinge"); }
void JointSpring::PushToScript(lua_State* state) { PushAs(state, "JointSpring"); }
void JointSlider::PushToScript(lua_State* state) { PushAs(state, "JointSlider"); }
void JointFixed::PushToScript(lua_State* state) { PushAs(state, "JointFixed"); }
void JointAngularMotor::PushToScript(lua_State* state) { PushAs(state, "JointAngularMotor"); }
// A contact is pushed through its Joint part under its own table, which resolves back to the
// Contact.
void Contact::PushToScript(lua_State* state) { PushAs(state, "Contact"); }

namespace {

// Called with no argument it does nothing; any nonzero number turns the joint on and 0 turns it
// off.
int SetActive(Joint& joint, lua_State* state) {
    if (Script::HasArguments(state, 1)) joint.SetActive(Script::CheckNumber(state, 1) != 0);
    return 0;
}
// "IsActive" and "IsLimit".
int IsActive(Joint& joint, lua_State* state) { return ScriptSupport::PushFlag(state, joint.IsActive()); }
// Pushes the joint's first body; GetBody2 does the same for the second.
int GetBody1(Joint& joint, lua_State* state) { return ScriptSupport::PushObject(state, joint.GetBody1()); }
int GetBody2(Joint& joint, lua_State* state) { return ScriptSupport::PushObject(state, joint.GetBody2()); }

// One method list serves every table, so each kind offers the same five calls.
const Script::Method kJointMethods[] = {
    {"SetActive", Script::Call<&SetActive>}, {"IsActive", Script::Call<&IsActive>},
    {"IsLimit", Script::Call<&IsActive>},    {"GetBody1", Script::Call<&GetBody1>},
    {"GetBody2", Script::Call<&GetBody2>},
};
// Joints are named by handle, so a freed one is a script error.
constexpr Script::Resolver kByHandle = &Core::ResolveHandle<Joint>;
// Tables 0 to 6 resolve to a Joint by handle; only the Contact table below differs, and only in
// its resolver.
const Script::MethodTable<Joint> kJointTable(ScriptSupport::kJointTables[0], kJointMethods, kByHandle);
const Script::MethodTable<Joint> kNailTable(ScriptSupport::kJointTables[1], kJointMethods, kByHandle);
const Script::MethodTable<Joint> kHingeTable(ScriptSupport::kJointTables[2], kJointMethods, kByHandle);
const Script::MethodTable<Joint> kSpringTable(ScriptSupport::kJointTables[3], kJointMethods, kByHandle);
const Script::MethodTable<Joint> kSliderTable(ScriptSupport::kJointTables[4], kJointMethods, kByHandle);
const Script::MethodTable<Joint> kFixedTable(ScriptSupport::kJointTables[5], kJointMethods, kByHandle);
const Script::MethodTable<Joint> kMotorTable(ScriptSupport::kJointTables[6], kJointMethods, kByHandle);
// Its resolver gives the Contact (at the address of its Joint part).
const Script::MethodTable<Joint> kContactTable(ScriptSupport::kJointTables[7], kJointMethods,
                                               &Core::ResolveHandle<Contact>);

}  // namespace
}  // namespace Physics2D
