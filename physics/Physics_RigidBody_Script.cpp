// Script tables "MassProperties" (8 methods) and "RigidBody" (19 methods).
// A method given fewer arguments than it reads, or an argument of the wrong
// kind, does nothing and returns nothing. Velocities here are in the body's
// own units; the engine's per-id operations convert by the world scale.
#include "Lua_Script.h"
#include "Physics_RigidBody.h"
#include "Physics_ScriptSupport.h"

namespace Physics2D {

// A script's MassProperties is its own value. Setting its mass changes no body until it is passed
// back through a body's SetMassProperties.
void MassProperties::PushToScript(lua_State* state) { Script::PushCopy(state, *this, "MassProperties"); }
// The table below finds the body again through Core::ResolveHandle<RigidBody> on every call, so
// each method acts on the live body named by the handle.
void RigidBody::PushToScript(lua_State* state) { handle_.Push(state, this, "RigidBody"); }
// Forces is pushed by handle, like the body that owns it.
void Forces::PushToScript(lua_State* state) { handle_.Push(state, this, "Forces"); }

namespace {

using Script::HasArguments;
using ScriptSupport::CheckFloat;

// ------------------------------------------------------------ MassProperties

int GetMass(MassProperties& m, lua_State* state) {
    lua_pushnumber(state, m.GetMass());
    return 1;
}
int GetInverseMass(MassProperties& m, lua_State* state) {
    // This is the stored inverse. It is 0 when the mass is 0, so an immovable body reads 0 here,
    // not infinity.
    lua_pushnumber(state, m.GetInverseMass());
    return 1;
}
int GetInertia(MassProperties& m, lua_State* state) {
    lua_pushnumber(state, m.GetInertia());
    return 1;
}
int GetInverseInertia(MassProperties& m, lua_State* state) {
    // This is the stored inverse, 0 for an inertia of 0.
    lua_pushnumber(state, m.GetInverseInertia());
    return 1;
}
int SetCenterOfMass(MassProperties& m, lua_State* state) {
    // The centre is in the body's own frame. The body's GetCenterOfMass instead reports the centre
    // in the world.
    if (lua_istable(state, 1)) m.SetCenterOfMass(LuaScript::ReadPoint2D(state, 1));
    return 0;
}
int GetCenterOfMass(MassProperties& m, lua_State* state) {
    LuaScript::PushPoint2D(state, m.GetCenterOfMass().x, m.GetCenterOfMass().y);
    return 1;
}

// SetMass and SetInertia go straight to the members, which set the inverse too: 0 for 0, else 1 /
// value.
const Script::Method kMassPropertiesMethods[] = {
    {"SetMass", Script::Setter<&MassProperties::SetMass>},
    {"GetMass", Script::Call<&GetMass>},
    {"GetInverseMass", Script::Call<&GetInverseMass>},
    {"SetInertia", Script::Setter<&MassProperties::SetInertia>},
    {"GetInertia", Script::Call<&GetInertia>},
    {"GetInverseInertia", Script::Call<&GetInverseInertia>},
    {"SetCenterOfMass", Script::Call<&SetCenterOfMass>},
    {"GetCenterOfMass", Script::Call<&GetCenterOfMass>},
};
// Each method works on the script's own copy.
const Script::MethodTable<MassProperties> kMassPropertiesTable("MassProperties", kMassPropertiesMethods,
                                                               Script::kByCopy);

// ------------------------------------------------------------ RigidBody

int SetMassProperties(RigidBody& body, lua_State* state) {
    // CopyFrom takes the copy's inverses as they stand. A script copy's inverses were recomputed
    // when it was pushed or set by its setters, so they match its mass and inertia.
    if (const MassProperties* m = ScriptSupport::ToMassProperties(state, 1)) body.SetMassProperties(*m);
    return 0;
}
// A copy the script owns (the copy recomputes the inverses).
int GetMassProperties(RigidBody& body, lua_State* state) {
    Script::PushCopy(state, body.GetMassProperties(), "MassProperties");
    return 1;
}
int SetVelocity(RigidBody& body, lua_State* state) {
    // The argument is linear velocity in the body's own units, with no conversion by the world
    // scale.
    if (lua_istable(state, 1)) body.SetVelocity(LuaScript::ReadVector2D(state, 1));
    return 0;
}
int GetVelocity(RigidBody& body, lua_State* state) {
    LuaScript::PushVector2D(state, body.GetVelocity().x, body.GetVelocity().y);
    return 1;
}
int GetAngularVelocity(RigidBody& body, lua_State* state) {
    // The body stores rad/s and scripts see degrees per second, matching SetAngularVelocity's
    // argument. For example, pi rad/s reads as 180.
    lua_pushnumber(state, body.GetAngularVelocityDegrees());
    return 1;
}
int SetPosition(RigidBody& body, lua_State* state) {
    // This is the world position of the centre of mass, not of the body frame's origin.
    if (lua_istable(state, 1)) body.SetPosition(LuaScript::ReadPoint2D(state, 1));
    return 0;
}
int GetPosition(RigidBody& body, lua_State* state) {
    LuaScript::PushPoint2D(state, body.GetPosition().x, body.GetPosition().y);
    return 1;
}
int GetOrientation(RigidBody& body, lua_State* state) {
    // The body stores radians, so 1.5708 reads as about 90.
    lua_pushnumber(state, body.GetOrientationDegrees());
    return 1;
}
int GetMatrix(RigidBody& body, lua_State* state) {
    // The world matrix maps the body frame to world. It reflects the pose as of the last rebuild,
    // which each setter and each integration performs.
    LuaScript::PushMatrix3x3(state, body.GetWorld().m);
    return 1;
}
int GetRotationMatrix(RigidBody& body, lua_State* state) {
    LuaScript::PushMatrix3x3(state, body.GetRotation().m);
    return 1;
}
int GetInverseMatrix(RigidBody& body, lua_State* state) {
    // This matrix maps world coordinates back into the body frame.
    LuaScript::PushMatrix3x3(state, body.GetInverse().m);
    return 1;
}
int GetBodyCenterOfMass(RigidBody& body, lua_State* state) {
    // This is the world centre from the last rebuild, while MassProperties' GetCenterOfMass is in
    // the body frame.
    LuaScript::PushPoint2D(state, body.GetWorldCentre().x, body.GetWorldCentre().y);
    return 1;
}
// "SetData" and "GetData".
int NoEffect(RigidBody&, lua_State*) { return 0; }
int AddForce(RigidBody& body, lua_State* state) {
    // Any of the four force tables is accepted.
    Force* force = ScriptSupport::ToForce(state, 1);
    if (!force) return 0;
    // The id AddForce returns is what RemoveForce takes back.
    lua_pushnumber(state, body.AddForce(force));
    return 1;
}
int RemoveForce(RigidBody& body, lua_State* state) {
    // CheckId truncates the number to 32 bits. The result is 1 when RemoveForce reports success,
    // else 0.
    if (!HasArguments(state, 1)) return 0;
    return ScriptSupport::PushFlag(state, body.RemoveForce(ScriptSupport::CheckId(state, 1)));
}
int RemoveAllForces(RigidBody& body, lua_State* state) {
    return ScriptSupport::PushFlag(state, body.RemoveAllForces());
}

// SetAngularVelocity and SetOrientation take degrees, and the script name GetCenterOfMass maps to
// GetBodyCenterOfMass.
const Script::Method kRigidBodyMethods[] = {
    {"SetMassProperties", Script::Call<&SetMassProperties>},
    {"GetMassProperties", Script::Call<&GetMassProperties>},
    {"SetVelocity", Script::Call<&SetVelocity>},
    {"GetVelocity", Script::Call<&GetVelocity>},
    {"SetAngularVelocity", Script::Setter<&RigidBody::SetAngularVelocity>},
    {"GetAngularVelocity", Script::Call<&GetAngularVelocity>},
    {"SetPosition", Script::Call<&SetPosition>},
    {"GetPosition", Script::Call<&GetPosition>},
    {"SetOrientation", Script::Setter<&RigidBody::SetOrientation>},
    {"GetOrientation", Script::Call<&GetOrientation>},
    {"GetMatrix", Script::Call<&GetMatrix>},
    {"GetRotationMatrix", Script::Call<&GetRotationMatrix>},
    {"GetInverseMatrix", Script::Call<&GetInverseMatrix>},
    {"GetCenterOfMass", Script::Call<&GetBodyCenterOfMass>},
    {"SetData", Script::Call<&NoEffect>},
    {"GetData", Script::Call<&NoEffect>},
    {"AddForce", Script::Call<&AddForce>},
    {"RemoveForce", Script::Call<&RemoveForce>},
    {"RemoveAllForces", Script::Call<&RemoveAllForces>},
};
const Script::MethodTable<RigidBody> kRigidBodyTable("RigidBody", kRigidBodyMethods, &Core::ResolveHandle<RigidBody>);

}  // namespace
}  // namespace Physics2D
