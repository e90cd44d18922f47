// Script table "Force" (12 methods), shown under the name of each kind:
// "Force", "ConstantForce", "GravityForce" and "DragForce". A method given
// fewer arguments than it reads, or an argument of the wrong kind, does
// nothing and returns nothing.
#include "Lua_Script.h"
#include "Physics_Force.h"
#include "Physics_RigidBody.h"
#include "Physics_ScriptSupport.h"

namespace Physics2D {

// Each kind pushes under its own table, and all four tables share the same methods, whose Evaluate
// call dispatches on the object's kind.
void Force::PushToScript(lua_State* state) { PushAs(state, "Force"); }
void ConstantForce::PushToScript(lua_State* state) { PushAs(state, "ConstantForce"); }
void GravityForce::PushToScript(lua_State* state) { PushAs(state, "GravityForce"); }
void DragForce::PushToScript(lua_State* state) { PushAs(state, "DragForce"); }

namespace {

using Script::HasArguments;
using ScriptSupport::CheckFloat;

int Initialize(Force& force, lua_State* state) {
    // Initialize only attaches the body through SetBody; it does not add the force to that body's
    // Forces.
    if (RigidBody* body = ScriptSupport::ToBody(state, 1)) force.SetBody(body);
    return 0;
}
int Evaluate(Force& force, lua_State* state) {
    // This recomputes the contribution without ageing the force or following the body; Update
    // below does both.
    if (HasArguments(state, 1)) force.Evaluate(CheckFloat(state, 1));
    return 0;
}
int Update(Force& force, lua_State* state) {
    // Update's alive result is dropped, so this call cannot tell a script whether the time has run
    // out; GetTime and GetTimeToLive can.
    if (HasArguments(state, 1)) force.Update(CheckFloat(state, 1));
    return 0;
}
int SetPosition(Force& force, lua_State* state) {
    // Only the world point changes. For a force with a body, the next Update rebuilds position
    // from the unchanged localPosition, so the new point lasts only until then.
    if (lua_istable(state, 1)) force.SetPosition(LuaScript::ReadPoint2D(state, 1));
    return 0;
}
int GetPosition(Force& force, lua_State* state) {
    LuaScript::PushPoint2D(state, force.GetPosition().x, force.GetPosition().y);
    return 1;
}
int GetVector(Force& force, lua_State* state) {
    LuaScript::PushVector2D(state, force.GetVector().x, force.GetVector().y);
    return 1;
}
int GetBody(Force& force, lua_State* state) { return ScriptSupport::PushObject(state, force.GetBody()); }
int GetTime(Force& force, lua_State* state) {
    lua_pushnumber(state, force.GetTime());
    return 1;
}
int GetTimeToLive(Force& force, lua_State* state) {
    lua_pushnumber(state, force.GetTimeToLive());
    return 1;
}
int GetEvaluatedForce(Force& force, lua_State* state) {
    LuaScript::PushVector2D(state, force.GetEvaluatedForce().x, force.GetEvaluatedForce().y);
    return 1;
}
int GetEvaluatedTorque(Force& force, lua_State* state) {
    lua_pushnumber(state, force.GetEvaluatedTorque());
    return 1;
}

const Script::Method kForceMethods[] = {
    {"Initialize", Script::Call<&Initialize>},
    {"Evaluate", Script::Call<&Evaluate>},
    {"Update", Script::Call<&Update>},
    {"SetPosition", Script::Call<&SetPosition>},
    {"GetPosition", Script::Call<&GetPosition>},
    {"GetVector", Script::Call<&GetVector>},
    {"GetBody", Script::Call<&GetBody>},
    {"GetTime", Script::Call<&GetTime>},
    {"SetTimeToLive", Script::Setter<&Force::SetTimeToLive>},
    {"GetTimeToLive", Script::Call<&GetTimeToLive>},
    {"GetEvaluatedForce", Script::Call<&GetEvaluatedForce>},
    {"GetEvaluatedTorque", Script::Call<&GetEvaluatedTorque>},
};
// Forces are named by handle, so a freed one is a script error.
constexpr Script::Resolver kByHandle = &Core::ResolveHandle<Force>;
// The four tables differ only in name; which name a force gets comes from its PushToScript above.
const Script::MethodTable<Force> kForceTable(ScriptSupport::kForceTables[0], kForceMethods, kByHandle);
const Script::MethodTable<Force> kConstantForceTable(ScriptSupport::kForceTables[1], kForceMethods, kByHandle);
const Script::MethodTable<Force> kGravityForceTable(ScriptSupport::kForceTables[2], kForceMethods, kByHandle);
const Script::MethodTable<Force> kDragForceTable(ScriptSupport::kForceTables[3], kForceMethods, kByHandle);

}  // namespace
}  // namespace Physics2D
