// The physics script tables seen from Lua: argument checks, ids, vector
// arguments, copies of mass properties, joints and forces.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "Lua_ScriptEngine.h"
#include "PhysicsEngineFixture.h"

using namespace Physics2D;
using Math::Vector2D;

namespace {

class ScriptTest : public physics_test::EngineTest {
protected:
    void SetUp() override {
        LuaScriptEngine::Shutdown();
        L = LuaScriptEngine::GetState();
        ASSERT_NE(L, nullptr);
        engine->PushToScript(L);
        lua_setfield(L, LUA_GLOBALSINDEX, "engine");
        box = AddBox({1, 2});
        held = Body(box);  // "body" outlives its removal from the engine
        Body(box)->PushToScript(L);
        lua_setfield(L, LUA_GLOBALSINDEX, "body");
        Core::PushUserdata(L, &vector, "Vector2D");
        lua_setfield(L, LUA_GLOBALSINDEX, "vector");
    }
    void TearDown() override { LuaScriptEngine::Shutdown(); }

    // Runs Lua text that returns one value, as text ("none" for no value,
    // "error: ..." for an error).
    std::string Eval(const std::string& text) {
        const int top = lua_gettop(L);
        const std::string chunk = "return " + text;
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string value = "none";
        if (lua_gettop(L) > top) {
            if (lua_isnil(L, top + 1)) {
                value = "nil";
            } else if (lua_isboolean(L, top + 1)) {
                value = lua_toboolean(L, top + 1) ? "true" : "false";
            } else if (const char* s = lua_tostring(L, top + 1)) {
                value = s;
            } else {
                value = luaL_typename(L, top + 1);
            }
        }
        lua_settop(L, top);
        return value;
    }
    void Set(const char* name, Core::Object* object) {
        object->PushToScript(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }

    // A script's AddRigidBody that the engine must refuse: the call is a
    // script error with `message`, the world is the one it was, and it still
    // saves to a record the engine reads back.
    void ExpectRefused(const char* call, const char* message) {
        AddBox({3, 0});
        engine->Update(0.02f);
        const std::vector<uint8_t> before = physics_test::SaveObject(engine.Get());
        const std::string result = Eval(call);
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
        EXPECT_NE(result.find(message), std::string::npos) << result;
        EXPECT_EQ(physics_test::SaveObject(engine.Get()), before) << "nothing changed";
        engine->Update(0.02f);
        const physics_test::Loaded loaded = physics_test::LoadObject(physics_test::SaveObject(engine.Get()));
        EXPECT_FALSE(loaded.failed) << "the game reads its own save back";
        ASSERT_NE(loaded.object.Get(), nullptr);
        EXPECT_EQ(dynamic_cast<PhysicsEngine&>(*loaded.object).GetRigidBodies().size(), 2u);
    }

    lua_State* L = nullptr;
    uint32_t box = 0;
    Core::Ref<RigidBody> held;
    Vector2D vector{7, 7};
};

}  // namespace

TEST_F(ScriptTest, EngineSettingsFromScripts) {
    const struct {
        const char* run;
        const char* read;
        const char* expected;
    } cases[] = {
        {"engine:SetAccuracy(3)", "engine:GetAccuracy()", "10"},
        {"engine:SetAccuracy(-1)", "engine:GetAccuracy()", "10"},  // not 4 billion sweeps
        {"engine:SetAccuracy(150.9)", "engine:GetAccuracy()", "150"},
        {"engine:SetScale(15)", "engine:GetScale()", "15"},
        {"engine:SetScale(0)", "engine:GetScale()", "15"},
        {"engine:SetScale(0/0)", "engine:GetScale()", "15"},
        {"engine:SetScale(1/0)", "engine:GetScale()", "15"},
        {"engine:SetScale(-15)", "engine:GetScale()", "15"},
        {"engine:SetScale(1e30)", "engine:GetScale()", "15"},
        {"engine:SetMaximumSimulationStep(-1)", "engine:GetMaximumSimulationStep()", "0.019999999552965"},
        {"engine:SetMaximumSimulationStep(1/0)", "engine:GetMaximumSimulationStep()", "0.019999999552965"},
        {"engine:SetAccuracy(2147483647)", "engine:GetAccuracy()", "150"},
        {"engine:Update(0.05)", "engine:GetSimulationInverseStep()", "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        EXPECT_EQ(Eval(c.run), "none");
        EXPECT_EQ(Eval(c.read), c.expected);
    }
    // Steps of NaN and -1 are steps of 0: a moving box stays where it is.
    Body(box)->SetVelocity({3, 4});
    const Vector2D at = Body(box)->GetPosition();
    for (const char* call : {"engine:Update(0/0)", "engine:Update(-1)", "engine:PostCollisionUpdate(0/0)"}) {
        EXPECT_EQ(Eval(call), "none");
        EXPECT_EQ(Eval("engine:GetSimulationInverseStep()"), "0") << call;
        EXPECT_EQ(Body(box)->GetPosition(), at) << call;
    }
    // The four number setters need their argument; no integer stands for NaN
    // or an infinity.
    for (const char* call : {"engine:SetAccuracy()", "engine:SetScale()", "engine:SetMaximumSimulationStep()",
                             "engine:RemoveRigidBody()", "engine:SetAccuracy(0/0)", "engine:SetAccuracy(-1/0)"})
        EXPECT_EQ(Eval(call).rfind("error:", 0), 0u) << call;
    EXPECT_EQ(Eval("engine:GetAccuracy()"), "150");
    EXPECT_EQ(Eval("engine:GetMinusInfinity() == -engine:GetPlusInfinity()"), "true");
}

TEST_F(ScriptTest, BodiesByIdAndVectorArguments) {
    EXPECT_EQ(Eval("engine:GetRigidBody(1) ~= nil"), "true");
    EXPECT_EQ(Eval("engine:GetRigidBody(2)"), "nil");
    EXPECT_EQ(Eval("engine:GetRigidBody(-1)"), "nil");
    engine->SetScale(2);
    // Vector arguments must be vectors: a body in their place is left alone.
    EXPECT_EQ(Eval("engine:GetRigidBodyVelocity(1, body)"), "none");
    EXPECT_EQ(Eval("engine:GetRigidBodyCenterOfMass(1, body)"), "none");
    EXPECT_EQ(Eval("engine:SetRigidBodyVelocity(1, {X = 1, Y = 1})"), "none");
    EXPECT_EQ(Body(box)->GetPosition(), Vector2D(1, 2));
    EXPECT_EQ(Eval("engine:GetRigidBodyCenterOfMass(1, vector)"), "1");
    EXPECT_EQ(vector, Vector2D(1, 2));
    vector = {3, 4};
    EXPECT_EQ(Eval("engine:SetRigidBodyVelocity(1, vector)"), "1");
    EXPECT_EQ(Body(box)->GetVelocity(), Vector2D(6, 8));  // times the scale
    vector = {};
    EXPECT_EQ(Eval("engine:GetRigidBodyVelocity(1, vector)"), "1");
    EXPECT_EQ(vector, Vector2D(3, 4));
    EXPECT_EQ(Eval("engine:GetRigidBodyVelocity(9, vector)"), "0");
    EXPECT_EQ(Eval("engine:SetRigidBodyAngularVelocity(1, 90)"), "1");
    EXPECT_FLOAT_EQ(Body(box)->GetAngularVelocity(), 90 * 0.017453292f);

    // The list holds false for a free id.
    AddBox({0, 0});
    engine->RemoveRigidBody(1);
    EXPECT_EQ(Eval("#engine:GetRigidBodyList()"), "2");
    EXPECT_EQ(Eval("engine:GetRigidBodyList()[1]"), "false");
    EXPECT_EQ(Eval("engine:GetRigidBodyList()[2] ~= nil"), "true");
    EXPECT_EQ(Eval("engine:AddRigidBody(body)"), "none");
    EXPECT_EQ(engine->GetRigidBody(1), Body(1));
    EXPECT_EQ(Eval("engine:AddRigidBody(vector)"), "none");
    EXPECT_EQ(engine->GetRigidBodies().size(), 2u);
}

TEST_F(ScriptTest, MassPropertiesAreCopiedAndChecked) {
    EXPECT_EQ(Eval("body:GetMassProperties():GetMass()"), "1");
    EXPECT_EQ(Eval("(function() local m = body:GetMassProperties() m:SetMass(4) m:SetCenterOfMass({X = 1, Y = 0})"
                   " body:SetMassProperties(m) return m:GetInverseMass() end)()"),
              "0.25");
    EXPECT_EQ(Body(box)->GetMassProperties().GetMass(), 4.0f);
    EXPECT_EQ(Body(box)->GetMassProperties().GetCenterOfMass(), Vector2D(1, 0));
    // The engine's per-id copy fills a script's mass properties.
    EXPECT_EQ(Eval("(function() local m = body:GetMassProperties() m:SetMass(9)"
                   " return engine:GetMassProperties(1, m) + m:GetMass() end)()"),
              "5");
    EXPECT_EQ(Eval("engine:SetMassProperties(1, body)"), "none");
    EXPECT_EQ(Eval("body:SetMassProperties(vector)"), "none");
    EXPECT_EQ(Body(box)->GetMassProperties().GetMass(), 4.0f);
    EXPECT_EQ(Eval("body:SetVelocity(5)"), "none");
    EXPECT_EQ(Eval("body:GetMatrix().Ma02"), "1");
    EXPECT_EQ(Eval("body:GetInverseMatrix().Ma02"), "-1");
}

TEST_F(ScriptTest, JointsAndForcesThroughTheEngine) {
    Core::Ref<Joint> fixed(new JointFixed());
    Set("fixed", fixed.Get());
    Core::Ref<Contact> contact(new Contact({}, {0, 1}, {}, {}, 0, 0, 0, 0));
    Set("contact", contact.Get());
    Core::Ref<Force> drag(new DragForce(1, 1, 0));
    Set("drag", drag.Get());

    EXPECT_EQ(Eval("engine:AddJoint(1, 0)"), "none");
    EXPECT_EQ(Eval("engine:AddJoint(1, 0, body)"), "none");
    EXPECT_EQ(Eval("engine:AddJoint(0, 0, fixed)"), "nil");
    EXPECT_EQ(Eval("engine:AddJoint(1, 0, fixed):IsActive()"), "1");
    EXPECT_EQ(Eval("fixed:GetBody2() == engine:GetStaticBody()"), "false");  // two userdata of one body
    EXPECT_EQ(fixed->GetBody2(), engine->GetStaticBody());
    EXPECT_EQ(Eval("fixed:SetActive(0)"), "none");
    EXPECT_FALSE(fixed->IsActive());
    EXPECT_EQ(Eval("fixed:IsLimit()"), "0");
    EXPECT_EQ(Eval("engine:AddContact(1, 0, fixed)"), "none");  // not a contact
    EXPECT_EQ(Eval("engine:AddContact(1, 0, contact) ~= nil"), "true");
    EXPECT_EQ(engine->GetContacts().size(), 1u);
    EXPECT_EQ(Eval("engine:RemoveContact(contact)"), "none");
    EXPECT_TRUE(engine->GetContacts().empty());
    EXPECT_EQ(Eval("engine:RemoveJoint(fixed)"), "none");
    EXPECT_TRUE(engine->GetJoints().empty());

    EXPECT_EQ(Eval("body:AddForce(drag)"), "0");
    EXPECT_EQ(Eval("drag:GetBody() ~= nil"), "true");
    EXPECT_EQ(Eval("body:AddForce(fixed)"), "none");
    EXPECT_EQ(Eval("engine:RemoveRigidBodyForce(1, 5)"), "0");
    EXPECT_EQ(Eval("engine:RemoveRigidBodyForce(1, 0)"), "1");
    EXPECT_EQ(Eval("drag:GetBody()"), "nil");
    EXPECT_EQ(Eval("drag:SetTimeToLive(2)"), "none");
    EXPECT_EQ(Eval("drag:GetTimeToLive()"), "2");
    EXPECT_EQ(Eval("engine:RemoveAllRigidBodyForces(1)"), "1");
    EXPECT_EQ(Eval("engine:CloneRigidBody(1)"), "none");  // listed, but no part of scripts
}

// A body joins the world once: added again, it was stepped twice a frame,
// and the game refused its own save of that world as damaged.
TEST_F(ScriptTest, AddRigidBodyRefusesABodyTheEngineHolds) {
    ExpectRefused("engine:AddRigidBody(body)",
                  "bad argument #1 to 'AddRigidBody' (the engine holds this body already)");
}

// The static body stands for the world itself: added, it could be moved.
TEST_F(ScriptTest, AddRigidBodyRefusesTheStaticBody) {
    Set("world", engine->GetStaticBody());
    ExpectRefused("engine:AddRigidBody(world)", "bad argument #1 to 'AddRigidBody' (the static body cannot be added)");
}

// Script values name bodies, forces and joints by handle: a value kept past
// its object is a script error, not a read of freed memory.
TEST_F(ScriptTest, AValueOfAFreedObjectIsAScriptError) {
    const uint32_t other = AddBox({5, 0});
    auto* force = new ConstantForce({}, {0, 1}, 0, ConstantForce::ForceOnly);  // the body will own it
    Set("force", force);
    auto* hinge = new JointHinge();  // the engine will own it
    Set("hinge", hinge);
    auto* contact = new Contact({}, {0, 1}, {}, {}, 0, 0, 0, 0);
    Set("contact", contact);
    ASSERT_EQ(Eval("(function() kept = engine:GetRigidBody(2) return kept:GetPosition().X end)()"), "5");
    ASSERT_EQ(Eval("body:AddForce(force)"), "0");
    ASSERT_EQ(Eval("engine:AddJoint(1, 0, hinge):IsActive()"), "1");
    ASSERT_EQ(Eval("engine:AddContact(1, 0, contact) ~= nil"), "true");

    const struct {
        const char* free;
        const char* use;
        const char* table;
    } cases[] = {
        {"engine:RemoveRigidBody(2)", "kept:GetPosition()", "RigidBody"},
        {"engine:RemoveRigidBodyForce(1, 0)", "force:GetTime()", "ConstantForce"},
        {"engine:RemoveJoint(hinge)", "hinge:IsActive()", "JointHinge"},
        {"engine:RemoveContact(contact)", "contact:IsActive()", "Contact"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        EXPECT_EQ(Eval(c.use).rfind("error:", 0), std::string::npos) << "alive before";
        EXPECT_EQ(Eval(c.free).rfind("error:", 0), std::string::npos);
        EXPECT_NE(Eval(c.use).find(std::string(c.table) + " holds no object"), std::string::npos) << Eval(c.use);
    }
    EXPECT_EQ(engine->GetRigidBody(other), nullptr);
}

// A force that follows another body than its own: once that body is freed,
// the force has no body, and the engine's next step never reads it (it
// read freed memory).
TEST_F(ScriptTest, AForceForgetsAFreedBodyItFollows) {
    AddBox({5, 0});
    Set("force", new ConstantForce({1, 0}, {0, 1}, 0, ConstantForce::ForceAndTorque));
    ASSERT_EQ(Eval("body:AddForce(force)"), "0");
    EXPECT_EQ(
        Eval("(function() force:Initialize(engine:GetRigidBody(2)) return force:GetBody():GetPosition().X end)()"),
        "5");
    EXPECT_EQ(Eval("engine:RemoveRigidBody(2)"), "none");
    EXPECT_EQ(Eval("force:GetBody()"), "nil");
    engine->Update(0.02f);
    EXPECT_EQ(Eval("force:GetBody()"), "nil");
    EXPECT_EQ(Eval("force:GetEvaluatedForce().Y"), "1") << "it still acts";
}
