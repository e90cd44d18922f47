// Script table "PhysicsEngine" (39 methods). Ids are numbers truncated to
// 32 bits; "bool" results are the numbers 1 and 0. "RemoveRigidBody",
// "SetMaximumSimulationStep", "SetAccuracy" and "SetScale" raise the
// argument error without their argument; every other method given fewer
// arguments than it reads, or an object of the wrong kind, does nothing and
// returns nothing; a body, joint or vector that holds no object is a script
// error. Vector arguments are userdata holding a Math::Vector2D (metatable
// "Vector2D"). "AddRigidBody" refuses, as a script error, a body the engine
// holds already and the static body.
#include "Physics_Engine.h"
#include "Physics_ScriptSupport.h"

namespace Physics2D {

// Scripts reach the engine by handle under the "PhysicsEngine" table, and kEngineTable at the end
// of this file maps such a value back to the engine through Core::ResolveHandle.
void PhysicsEngine::PushToScript(lua_State* state) { handle_.Push(state, this, "PhysicsEngine"); }

namespace {

using Script::HasArguments;
using ScriptSupport::CheckFloat;
using ScriptSupport::CheckId;
using ScriptSupport::PushFlag;

// The entries that are listed for scripts but take no part there.
int NoEffect(PhysicsEngine&, lua_State*) { return 0; }

// A body joins the world once, and the static body stands for the world
// itself: either would make a world the game cannot load again.
int AddRigidBody(PhysicsEngine& engine, lua_State* state) {
    RigidBody* body = ScriptSupport::ToBody(state, 1);
    if (!body) return 0;
    // The static-body test runs before the membership test, so the static body always gets its own
    // message, whether or not the engine lists it.
    if (body == engine.GetStaticBody()) return Script::ArgumentError(state, 1, "the static body cannot be added");
    if (engine.HoldsRigidBody(body)) return Script::ArgumentError(state, 1, "the engine holds this body already");
    engine.AddRigidBody(body);
    return 0;
}
// Unlike AddRigidBody, removal names the body by id rather than by object. There is no
// HasArguments guard here, so CheckId decides what a missing argument does.
int RemoveRigidBody(PhysicsEngine& engine, lua_State* state) {
    engine.RemoveRigidBody(CheckId(state, 1));
    return 0;
}
int AddJoint(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 3)) return 0;
    const uint32_t id1 = CheckId(state, 1);
    const uint32_t id2 = CheckId(state, 2);
    Joint* joint = ScriptSupport::ToJoint(state, 3);
    if (!joint) return 0;
    // The script gets back the pointer the engine returns, pushed under the generic "Joint" table
    // whatever the joint's kind. It gets nil when the engine returns null, so once the arguments
    // pass, exactly one value comes back.
    Joint* added = engine.AddJoint(id1, id2, joint);
    if (added) {
        added->PushAs(state, "Joint");
    } else {
        lua_pushnil(state);
    }
    return 1;
}
int RemoveJoint(PhysicsEngine& engine, lua_State* state) {
    // The joint is removed by object, not by the pair of ids it was added with.
    if (Joint* joint = ScriptSupport::ToJoint(state, 1)) engine.RemoveJoint(joint);
    return 0;
}
int AddContact(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 3)) return 0;
    const uint32_t id1 = CheckId(state, 1);
    const uint32_t id2 = CheckId(state, 2);
    Contact* contact = ScriptSupport::ToContact(state, 3);
    if (!contact) return 0;
    // Unlike AddJoint, the engine's result goes straight to PushObject, and PushObject's count
    // becomes the call's result.
    return ScriptSupport::PushObject(state, engine.AddContact(id1, id2, contact));
}
int RemoveContact(PhysicsEngine& engine, lua_State* state) {
    if (Contact* contact = ScriptSupport::ToContact(state, 1)) engine.RemoveContact(contact);
    return 0;
}
int GetRigidBody(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The id is read only after the count check, so a call with no arguments returns nothing and
    // never reaches CheckId.
    return ScriptSupport::PushObject(state, engine.GetRigidBody(CheckId(state, 1)));
}
// Slots 1..n; a free slot holds false.
int GetRigidBodyList(PhysicsEngine& engine, lua_State* state) {
    const auto& bodies = engine.GetRigidBodies();
    // The array part is sized to the slot count up front, and slot i of the engine's list lands at
    // Lua index i + 1.
    lua_createtable(state, static_cast<int>(bodies.size()), 0);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i]) {
            bodies[i]->PushToScript(state);
        } else {
            // A free slot gets false, not nil, so the table stays a sequence: engine slots {A,
            // empty, B} become {A, false, B} with length 3, where a nil would leave a hole and
            // make the # length unreliable.
            lua_pushboolean(state, 0);
        }
        lua_rawseti(state, -2, static_cast<int>(i + 1));
    }
    return 1;
}
int SetMassProperties(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    const MassProperties* m = ScriptSupport::ToMassProperties(state, 2);
    // The engine receives the userdata's MassProperties as *m, and the 1 or 0 pushed is the
    // engine's bool result.
    return m ? PushFlag(state, engine.SetMassProperties(id, *m)) : 0;
}
int GetMassProperties(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    MassProperties* m = ScriptSupport::ToMassProperties(state, 2);
    // Here the userdata is the output: the engine's getter gets a writable *m that refers to the
    // object the script passed in, so the script reads the values from that object after the call.
    return m ? PushFlag(state, engine.GetMassProperties(id, *m)) : 0;
}
// (id, number): a per-id setter of one value.
template <bool (PhysicsEngine::*Set)(uint32_t, float)>
int SetById(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    // The id comes from argument 1 and the number from argument 2. Each instance of the template
    // differs only in the engine setter it calls, such as SetRigidBodyOrientation or
    // SetRigidBodyAngularVelocity in the table below.
    return PushFlag(state, (engine.*Set)(id, CheckFloat(state, 2)));
}
int SetRigidBodyVelocity(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    const Math::Vector2D* v = ScriptSupport::ToVector(state, 2);
    return v ? PushFlag(state, engine.SetRigidBodyVelocity(id, *v)) : 0;
}
// (id, vector to fill): a per-id query of a vector.
template <bool (PhysicsEngine::*Get)(uint32_t, Math::Vector2D&) const>
int GetVectorById(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    Math::Vector2D* v = ScriptSupport::ToVector(state, 2);
    // As with GetMassProperties, the Vector2D passed as argument 2 is handed to the engine's
    // getter as its out-argument, and the script reads it after the call.
    return v ? PushFlag(state, (engine.*Get)(id, *v)) : 0;
}
int RemoveRigidBodyForce(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    // Both numbers go through CheckId, so both are truncated to 32 bits.
    return PushFlag(state, engine.RemoveRigidBodyForce(id, CheckId(state, 2)));
}
int RemoveAllRigidBodyForces(PhysicsEngine& engine, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushFlag(state, engine.RemoveAllRigidBodyForces(CheckId(state, 1)));
}
int Update(PhysicsEngine& engine, lua_State* state) {
    // Without an argument the engine is not called at all; with one, the number is passed to
    // engine.Update as a float.
    if (HasArguments(state, 1)) engine.Update(CheckFloat(state, 1));
    return 0;
}
int PostCollisionUpdate(PhysicsEngine& engine, lua_State* state) {
    if (HasArguments(state, 1)) engine.PostCollisionUpdate(CheckFloat(state, 1));
    return 0;
}
// Reset reads no arguments, so it runs whatever the script passes.
int Reset(PhysicsEngine& engine, lua_State*) {
    engine.Reset();
    return 0;
}

template <float (PhysicsEngine::*Getter)() const>
int PushNumber(PhysicsEngine& engine, lua_State* state) {
    // Each instance pushes the result of one zero-argument float getter, such as GetPlusInfinity
    // or GetScale, and ignores any arguments.
    lua_pushnumber(state, (engine.*Getter)());
    return 1;
}

int SetMaximumSimulationStep(PhysicsEngine& engine, lua_State* state) {
    // There is no count check here: CheckFloat handles argument 1 directly, which is why a bare
    // call raises the argument error instead of doing nothing.
    engine.SetMaximumSimulationStep(CheckFloat(state, 1));
    return 0;
}
int SetAccuracy(PhysicsEngine& engine, lua_State* state) {
    // The accuracy is read with Script::CheckInteger, not CheckFloat, unlike the other setters in
    // this table.
    engine.SetAccuracy(Script::CheckInteger(state, 1));
    return 0;
}
int GetAccuracy(PhysicsEngine& engine, lua_State* state) {
    // GetAccuracy has its own function rather than going through PushNumber, whose template
    // accepts only getters that return float.
    lua_pushnumber(state, engine.GetAccuracy());
    return 1;
}
int SetScale(PhysicsEngine& engine, lua_State* state) {
    engine.SetScale(CheckFloat(state, 1));
    return 0;
}
int GetStaticBody(PhysicsEngine& engine, lua_State* state) {
    return ScriptSupport::PushObject(state, engine.GetStaticBody());
}

// Scripts see the entries in this order. Entries mapped to NoEffect accept any arguments and
// return nothing, so every listed name can be called without error.
const Script::Method kEngineMethods[] = {
    {"AddRigidBody", Script::Call<&AddRigidBody>},
    {"CloneRigidBody", Script::Call<&NoEffect>},
    {"RemoveRigidBody", Script::Call<&RemoveRigidBody>},
    {"AddJoint", Script::Call<&AddJoint>},
    {"RemoveJoint", Script::Call<&RemoveJoint>},
    {"AddContact", Script::Call<&AddContact>},
    {"RemoveContact", Script::Call<&RemoveContact>},
    {"GetRigidBody", Script::Call<&GetRigidBody>},
    {"GetRigidBodyList", Script::Call<&GetRigidBodyList>},
    {"SetMassProperties", Script::Call<&SetMassProperties>},
    {"GetMassProperties", Script::Call<&GetMassProperties>},
    {"SetRigidBodyOrientation", Script::Call<&SetById<&PhysicsEngine::SetRigidBodyOrientation>>},
    {"GetRigidBodyOrientation", Script::Call<&NoEffect>},
    {"SetRigidBodyVelocity", Script::Call<&SetRigidBodyVelocity>},
    {"GetRigidBodyVelocity", Script::Call<&GetVectorById<&PhysicsEngine::GetRigidBodyVelocity>>},
    {"SetRigidBodyAngularVelocity", Script::Call<&SetById<&PhysicsEngine::SetRigidBodyAngularVelocity>>},
    {"GetRigidBodyAngularVelocity", Script::Call<&NoEffect>},
    {"GetRigidBodyCenterOfMass", Script::Call<&GetVectorById<&PhysicsEngine::GetRigidBodyCenterOfMass>>},
    {"AddRigidBodyForce", Script::Call<&NoEffect>},
    {"RemoveRigidBodyForce", Script::Call<&RemoveRigidBodyForce>},
    {"RemoveAllRigidBodyForces", Script::Call<&RemoveAllRigidBodyForces>},
    {"Update", Script::Call<&Update>},
    {"PostCollisionUpdate", Script::Call<&PostCollisionUpdate>},
    {"SetContactListUpdate", Script::Call<&NoEffect>},
    {"SetContactListUpdateData", Script::Call<&NoEffect>},
    {"GetContactListUpdateData", Script::Call<&NoEffect>},
    {"Reset", Script::Call<&Reset>},
    {"GetPlusInfinity", Script::Call<&PushNumber<&PhysicsEngine::GetPlusInfinity>>},
    {"GetMinusInfinity", Script::Call<&PushNumber<&PhysicsEngine::GetMinusInfinity>>},
    {"GetSimulationStep", Script::Call<&PushNumber<&PhysicsEngine::GetSimulationStep>>},
    {"GetSimulationInverseStep", Script::Call<&PushNumber<&PhysicsEngine::GetSimulationInverseStep>>},
    {"SetMaximumSimulationStep", Script::Call<&SetMaximumSimulationStep>},
    {"GetMaximumSimulationStep", Script::Call<&PushNumber<&PhysicsEngine::GetMaximumSimulationStep>>},
    {"SetAccuracy", Script::Call<&SetAccuracy>},
    {"GetAccuracy", Script::Call<&GetAccuracy>},
    {"SetScale", Script::Call<&SetScale>},
    {"GetScale", Script::Call<&PushNumber<&PhysicsEngine::GetScale>>},
    {"GetEpsilon", Script::Call<&PushNumber<&PhysicsEngine::GetEpsilon>>},
    {"GetStaticBody", Script::Call<&GetStaticBody>},
};
// Adding or dropping an entry without updating this count stops the build.
static_assert(sizeof(kEngineMethods) / sizeof(kEngineMethods[0]) == 39, "the PhysicsEngine table has 39 entries");
// The resolver maps a script value back to the engine by handle.
const Script::MethodTable<PhysicsEngine> kEngineTable("PhysicsEngine", kEngineMethods,
                                                      &Core::ResolveHandle<PhysicsEngine>);

}  // namespace
}  // namespace Physics2D
