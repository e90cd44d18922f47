// Script table "Joint" (5 methods), shown under the name of each kind:
// "Joint", "JointNail", "JointHinge", "JointSpring", "JointSlider",
// "JointFixed", "JointAngularMotor" and "Contact".
#include "Physics_Contact.h"
#include "Physics_Joint.h"
#include "Physics_RigidBody.h"
#include "Physics_ScriptSupport.h"

namespace Physics2D {

void Joint::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "Joint"); }
void JointNail::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "JointNail"); }
void JointHinge::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "JointHinge"); }
void JointSpring::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "JointSpring"); }
void JointSlider::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "JointSlider"); }
void JointFixed::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "JointFixed"); }
void JointAngularMotor::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "JointAngularMotor"); }
void Contact::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "Contact"); }

namespace {

int SetActive(Joint& joint, lua_State* state) {
    if (Script::HasArguments(state, 1)) joint.SetActive(luaL_checknumber(state, 1) != 0);
    return 0;
}
// "IsActive" and "IsLimit".
int IsActive(Joint& joint, lua_State* state) { return ScriptSupport::PushFlag(state, joint.IsActive()); }
int GetBody1(Joint& joint, lua_State* state) { return ScriptSupport::PushObject(state, joint.GetBody1()); }
int GetBody2(Joint& joint, lua_State* state) { return ScriptSupport::PushObject(state, joint.GetBody2()); }

const Script::Method kJointMethods[] = {
    {"SetActive", Script::Call<&SetActive>}, {"IsActive", Script::Call<&IsActive>},
    {"IsLimit", Script::Call<&IsActive>},    {"GetBody1", Script::Call<&GetBody1>},
    {"GetBody2", Script::Call<&GetBody2>},
};
const Script::MethodTable<Joint> kJointTable(ScriptSupport::kJointTables[0], kJointMethods);
const Script::MethodTable<Joint> kNailTable(ScriptSupport::kJointTables[1], kJointMethods);
const Script::MethodTable<Joint> kHingeTable(ScriptSupport::kJointTables[2], kJointMethods);
const Script::MethodTable<Joint> kSpringTable(ScriptSupport::kJointTables[3], kJointMethods);
const Script::MethodTable<Joint> kSliderTable(ScriptSupport::kJointTables[4], kJointMethods);
const Script::MethodTable<Joint> kFixedTable(ScriptSupport::kJointTables[5], kJointMethods);
const Script::MethodTable<Joint> kMotorTable(ScriptSupport::kJointTables[6], kJointMethods);
const Script::MethodTable<Joint> kContactTable(ScriptSupport::kJointTables[7], kJointMethods);

}  // namespace
}  // namespace Physics2D
