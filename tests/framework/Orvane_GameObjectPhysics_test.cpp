// Game objects and rigid bodies on a real physics engine: a body follows
// the object's pose and moves it, copies and releases, ids that outlive
// their bodies, rebinding after a load, and the rigid-body script entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core_File.h"
#include "FrameworkTestSupport.h"
#include "Lua_MethodTable.h"
#include "Orvane_GameObject.h"
#include "Orvane_Layer.h"
#include "Physics_Engine.h"
#include "Physics_Force.h"

using namespace Orvane;
using Math::Vector2D;
using Physics2D::MassProperties;
using Physics2D::RigidBody;

namespace {

class PhysicsTest : public ft::FrameworkTest {
protected:
    Physics2D::PhysicsEngine& Physics() { return *services_->physics; }
    static MassProperties Unit() { return MassProperties(1.0f, 1.0f, Vector2D()); }
    static uintptr_t WordOf(const GameObject& object) { return static_cast<uintptr_t>(object.GetHandle()); }
};

}  // namespace

// Each step leans on the one before: the body is made from the object's pose, then pose setters
// push into the body, and the engine's step pulls the body's result back into the object.
TEST_F(PhysicsTest, TheBodyFollowsTheObjectAndMovesIt) {
    Core::Ref<GameObject> object = new GameObject();
    object->SetPosition({10, 20});
    object->SetRotationAngle(30);
    EXPECT_FALSE(object->SetVelocity({1, 0})) << "no body yet";
    // Any second argument other than 1 or 2 gives an Euler body, so the 7 here still yields Euler,
    // as IntegratorKinds checks case by case.
    ASSERT_TRUE(object->AddPhysicalProperties(Unit(), 7));
    EXPECT_FALSE(object->AddPhysicalProperties(Unit(), 1)) << "one body per object";
    RigidBody* body = object->GetRigidBody();
    ASSERT_NE(body, nullptr);
    // The body's user data holds the owner's handle as a word, which is how the body names the
    // object it moves.
    EXPECT_EQ(body->GetUserData(), WordOf(*object));
    EXPECT_EQ(body->GetIntegratorKind(), RigidBody::Euler);
    EXPECT_EQ(body->GetPosition(), Vector2D(10, 20));
    EXPECT_FLOAT_EQ(body->GetOrientationDegrees(), 30.0f);

    object->SetPosition({15, 25});
    EXPECT_EQ(body->GetPosition(), Vector2D(15, 25));
    // Worked trace for the step below: the body now sits at x 16, so velocity 60 for 1/60 s adds 1
    // and gives the 17 checked after Update.
    object->SetOldPosition({16, 25});
    EXPECT_EQ(body->GetPosition(), Vector2D(16, 25)) << "the body takes old poses as current ones";
    object->SetRotationAngle(45);
    EXPECT_FLOAT_EQ(body->GetOrientationDegrees(), 45.0f);
    // The object's centre becomes the body's centre of mass, read back through GetMassProperties.
    object->SetCenter({2, 3});
    MassProperties properties;
    ASSERT_TRUE(object->GetMassProperties(properties));
    EXPECT_EQ(properties.GetCenterOfMass(), Vector2D(2, 3));

    ASSERT_TRUE(object->SetVelocity({60, 0}));
    Physics().Update(1.0f / 60.0f);
    EXPECT_NEAR(object->GetPositionX(), 17.0f, 1e-4f) << "the body's move sets the object's pose";
    EXPECT_NEAR(object->GetRotationAngle(), 45.0f, 1e-3f);

    // SetSpeed keeps the direction of (60, 0) and rescales it, giving (3, 0).
    ASSERT_TRUE(object->SetSpeed(3));
    Vector2D velocity;
    ASSERT_TRUE(object->GetVelocity(velocity));
    EXPECT_NEAR(velocity.x, 3.0f, 1e-5f);
    // The direction (0, 2) is used only for its direction; the speed of 3 is kept, so the velocity
    // becomes (0, 3).
    ASSERT_TRUE(object->SetVelocityDirection({0, 2}));
    ASSERT_TRUE(object->GetVelocity(velocity));
    EXPECT_NEAR(velocity.y, 3.0f, 1e-5f);
    EXPECT_NEAR(object->GetSpeed(), 3.0f, 1e-5f);
    ASSERT_TRUE(object->SetVelocity({0, 0}));
    // SetSpeed still reports success on a zero velocity, yet the speed stays 0 because no
    // direction is left to scale.
    EXPECT_TRUE(object->SetSpeed(3));
    EXPECT_EQ(object->GetSpeed(), 0.0f) << "a velocity of zero is not normalised";

    // The force goes into the body's own force list, whose entry 0 is then present.
    EXPECT_TRUE(object->AddForce(new Physics2D::ConstantForce({}, {1, 0}, 0, 0)));
    EXPECT_NE(body->GetForces().Get(0), nullptr);
    EXPECT_TRUE(object->RemoveAllForces());

    // The id is taken first so the engine can be asked for it after the body is gone.
    const uint32_t id = object->GetPhysicsId();
    EXPECT_TRUE(object->RemovePhysicalProperties());
    EXPECT_EQ(object->GetPhysicsId(), 0u);
    EXPECT_EQ(Physics().GetRigidBody(id), nullptr);
    // Once the body is gone, removal fails a second time and the speed reads 0 instead of failing.
    EXPECT_FALSE(object->RemovePhysicalProperties());
    EXPECT_EQ(object->GetSpeed(), 0.0f);
}

// Only 1 and 2 pick another integrator; 0, 3 and negative values all fall back to Euler.
TEST_F(PhysicsTest, IntegratorKinds) {
    const struct {
        int32_t asked;
        int32_t kind;
    } cases[] = {{1, RigidBody::Heun},
                 {2, RigidBody::RungeKutta4},
                 {0, RigidBody::Euler},
                 {3, RigidBody::Euler},  // not the body's "none": game objects' bodies move
                 {-5, RigidBody::Euler}};
    for (const auto& c : cases) {
        Core::Ref<GameObject> object = new GameObject();
        ASSERT_TRUE(object->AddPhysicalProperties(Unit(), c.asked));
        EXPECT_EQ(object->GetRigidBody()->GetIntegratorKind(), c.kind) << c.asked;
        // Releasing inside the loop takes each case's body out of the engine before the next
        // object makes its own.
        object->Release();
    }
}

TEST_F(PhysicsTest, CopiesOwnTheirBodiesAndIdsThatOutliveTheirBodiesAreNotUsed) {
    Core::Ref<GameObject> source = new GameObject();
    source->SetPosition({5, 5});
    ASSERT_TRUE(source->AddPhysicalProperties(Unit(), 0));
    // The clone gets a body of its own, with a new non-zero id and user data naming the clone.
    Core::Ref<GameObject> copy = source->Clone();
    ASSERT_NE(copy->GetPhysicsId(), 0u);
    EXPECT_NE(copy->GetPhysicsId(), source->GetPhysicsId());
    EXPECT_EQ(copy->GetRigidBody()->GetUserData(), WordOf(*copy)) << "the copy's body reports to the copy";
    // Only the copy's body moves: from x 5 at 60 per second for 1/60 s it reaches 6, while the
    // source stays at 5.
    ASSERT_TRUE(copy->SetVelocity({60, 0}));
    Physics().Update(1.0f / 60.0f);
    EXPECT_NEAR(copy->GetPositionX(), 6.0f, 1e-4f);
    EXPECT_EQ(source->GetPositionX(), 5.0f);

    const uint32_t sourceId = source->GetPhysicsId();
    source->Release();
    EXPECT_EQ(source->GetPhysicsId(), 0u);
    EXPECT_EQ(Physics().GetRigidBody(sourceId), nullptr) << "released with its object";

    // A reset engine hands the copy's id to another object's body.
    const uint32_t copyId = copy->GetPhysicsId();
    // After the reset the engine numbers from 1 again, so other and third take ids 1 and 2, and
    // one of them reuses copyId.
    Physics().Reset();
    Core::Ref<GameObject> other = new GameObject();
    ASSERT_TRUE(other->AddPhysicalProperties(Unit(), 0));
    ASSERT_EQ(other->GetPhysicsId(), 1u);
    ASSERT_LE(copyId, 2u);
    Core::Ref<GameObject> third = new GameObject();
    ASSERT_TRUE(third->AddPhysicalProperties(Unit(), 0));
    RigidBody* taken = Physics().GetRigidBody(copyId);
    ASSERT_NE(taken, nullptr);
    // The copy still holds copyId, but the body under that id belongs to another object, so its
    // setters and its removal fail and leave that body in the engine.
    copy->SetPosition({100, 100});
    EXPECT_NE(taken->GetPosition(), Vector2D(100, 100)) << "the copy does not move another's body";
    EXPECT_FALSE(copy->SetVelocity({1, 1}));
    EXPECT_FALSE(copy->RemovePhysicalProperties());
    EXPECT_EQ(Physics().GetRigidBody(copyId), taken);

    // A replica made from a creation record does not simulate.
    Core::MemoryFile record;
    // Loading a creation record into other drops the body it had, zeroes its id and removes that
    // body from the engine.
    copy->NetworkSave(record);
    Core::MemoryFile in(record.GetData(), record.GetSize());
    const uint32_t otherId = other->GetPhysicsId();
    other->NetworkLoad(in);
    EXPECT_EQ(other->GetPhysicsId(), 0u);
    EXPECT_EQ(Physics().GetRigidBody(otherId), nullptr);
    third->Release();
}

TEST_F(PhysicsTest, BodiesOfALoadedEngineGetTheirOwnersBack) {
    Core::Ref<Layer> first = new Layer(0.0f);
    Core::Ref<Layer> second = new Layer(1.0f);
    Core::Ref<GameObject> a = new GameObject();
    Core::Ref<GameObject> b = new GameObject();
    Core::Ref<GameObject> c = new GameObject();
    ASSERT_TRUE(a->AddPhysicalProperties(Unit(), 0));
    ASSERT_TRUE(b->AddPhysicalProperties(Unit(), 0));
    // Updating the layer makes a one of its objects, while b's add stays queued; the rebind below
    // must count both as owners.
    first->AddGameObject(a.Get());
    first->Update(0.0f);
    second->AddGameObject(b.Get());  // queued: still the layer's
    Core::Ref<GameObject> orphan = new GameObject();
    // The orphan's body is saved with the engine, then the orphan is released, so the loaded
    // engine holds a body that no object owns.
    ASSERT_TRUE(orphan->AddPhysicalProperties(Unit(), 0));
    const uint32_t orphanId = orphan->GetPhysicsId();

    Core::MemoryFile saved;
    Physics().Save(saved);
    Core::Ref<Physics2D::PhysicsEngine> loaded = new Physics2D::PhysicsEngine();
    Core::MemoryFile in(saved.GetData(), saved.GetSize());
    loaded->Load(in);
    ASSERT_FALSE(in.HasFailed());
    orphan->Release();
    services_->physics = loaded;  // the game reads the saved engine in place of its own

    // Two objects naming one body: the last found (layers in order) owns it.
    Core::MemoryFile cRecord;
    c->Save(cRecord);
    std::vector<uint8_t> bytes = cRecord.Bytes();
    const uint32_t bId = b->GetPhysicsId();
    // c is added to the second layer after b, so when the rebind walks the layers in order it
    // meets c last, and c takes b's body.
    std::memcpy(&bytes[79], &bId, 4);  // c's rigid-body id := b's (no name, no mounts, no layer)
    Core::MemoryFile cIn(bytes.data(), bytes.size());
    c->Load(cIn);
    ASSERT_EQ(c->GetPhysicsId(), bId);
    second->AddGameObject(c.Get());

    // The rebind points each body's user data at the object that names its id; a body no object
    // names keeps user data 0 but still gets a move callback.
    RebindRigidBodyCallbacks(*loaded, {first.Get(), second.Get()});
    EXPECT_EQ(loaded->GetRigidBody(a->GetPhysicsId())->GetUserData(), WordOf(*a));
    EXPECT_EQ(loaded->GetRigidBody(bId)->GetUserData(), WordOf(*c));
    RigidBody* ownerless = loaded->GetRigidBody(orphanId);
    ASSERT_NE(ownerless, nullptr);
    EXPECT_EQ(ownerless->GetUserData(), 0u);
    EXPECT_NE(ownerless->GetMoveCallback(), nullptr);

    // The loaded body writes back into a: from x 0 at 60 per second for 1/60 s it reaches 1.
    ASSERT_TRUE(a->SetVelocity({60, 0}));
    loaded->Update(1.0f / 60.0f);
    EXPECT_NEAR(a->GetPositionX(), 1.0f, 1e-4f) << "the loaded body moves its owner";
    first->ReleaseAll();
    second->ReleaseAll();
}

TEST_F(PhysicsTest, ScriptEntries) {
    Core::Ref<GameObject> object = ScriptedObject("body.lua", "");
    lua_State* thread = object->GetScript()->GetThread();
    // The global mass holds mass 2, which the case reading GetMass returns.
    Script::PushCopy(thread, MassProperties(2.0f, 3.0f, Vector2D()), "MassProperties");
    lua_setfield(thread, LUA_GLOBALSINDEX, "mass");
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        // (f()) is nil when f returns nothing.
        {"result = tostring((self:AddPhysicalProperties(mass)))", "nil"},     // too few arguments
        {"result = tostring((self:AddPhysicalProperties(self, 1)))", "nil"},  // not mass properties
        {"result = tostring(self:GetSpeed()) .. ' ' .. tostring((self:GetVelocity()))", "0 nil"},
        {"result = tostring(self:AddPhysicalProperties(mass, 1))", "true"},
        {"result = tostring(self:AddPhysicalProperties(mass, 1))", "false"},
        {"result = tostring(self:GetPhysicsId())", "1"},
        {"result = tostring(self:GetMassProperties():GetMass())", "2"},
        {"result = tostring(self:SetVelocity({X = 3, Y = 4})) .. ' ' .. self:GetSpeed()", "true 5"},
        {"self:SetSpeed(10) result = tostring(self:GetVelocity().Y)", "8"},
        {"result = self:GetVelocityDirection().className .. string.format(' %.3f', self:GetVelocityDirection().X)",
         "Vector2D 0.600"},
        {"result = tostring(self:SetAngularVelocity(90)) .. ' ' .. self:GetAngularVelocity()", "true 90"},
        {"result = self:GetCenterOfMass().className", "Point2D"},
        {"result = tostring((self:AddForce(self)))", "nil"},
        {"result = tostring(self:RemoveForce(0))", "false"},
        {"result = tostring(self:RemovePhysicalProperties()) .. ' ' .. self:GetPhysicsId()", "true 0"},
        {"result = tostring((self:GetMassProperties()))", "nil"},
    };
    // The cases share one object and run in order. SetVelocity (3, 4) gives speed 5, SetSpeed 10
    // scales that to (6, 8), and the direction becomes (0.6, 0.8).
    for (const auto& c : cases) EXPECT_EQ(Run(*object, c.code), c.result) << c.code;
}
