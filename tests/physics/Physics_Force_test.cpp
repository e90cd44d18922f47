// Forces: lifetimes, what each kind contributes, id reuse in a body's
// container, and their saved form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "PhysicsTestSupport.h"
#include "Physics_RigidBody.h"

using namespace Physics2D;
using Math::Vector2D;
using physics_test::DataOffset;
using physics_test::LoadObject;
using physics_test::SaveObject;

namespace {

// Builds a free body whose first two mass properties both take the given value, integrated by the
// Euler method; the Ref keeps it alive only for the caller's scope.
Core::Ref<RigidBody> MakeBody(float mass) {
    return Core::Ref<RigidBody>(new RigidBody(MassProperties(mass, mass, {}), RigidBody::Euler, nullptr, nullptr, 0));
}

// Round-trips a body through SaveObject and LoadObject; a failed load is a test failure, and an
// object of another class gives an empty Ref, because dynamic_cast yields null.
Core::Ref<RigidBody> Reload(RigidBody* body) {
    physics_test::Loaded loaded = LoadObject(SaveObject(body));
    EXPECT_FALSE(loaded.failed);
    return Core::Ref<RigidBody>(dynamic_cast<RigidBody*>(loaded.object.Get()));
}

}  // namespace

TEST(ForceTest, ALimitedForceContributesUntilItsTimeHasRunOut) {
    physics_test::WorldGuard guard;
    // With scale 1, the summed force is the raw vectors of the forces, so the expected values
    // below can be written as plain numbers.
    World::scale = 1.0f;
    Core::Ref<RigidBody> body = MakeBody(1);
    Core::Ref<Force> limited(new ConstantForce({}, {1, 0}, 0.05f, ConstantForce::ForceOnly));
    body->AddForce(limited.Get());
    body->AddForce(new ConstantForce({}, {0, 1}, -1.0f, ConstantForce::ForceOnly));  // -1: unlimited
    // Steps of 0.02: the limited force is alive at 0.02 and 0.04, and gives
    // its last contribution at 0.06, after which it is removed.
    const float expectedX[] = {1, 1, 1, 0, 0};
    // Each PreStep of 0.02 ages the forces and sums them into GetForce: y stays 1 from the
    // unlimited force, while x reads 1 at ages 0.02, 0.04 and 0.06 (past 0.05, its last
    // contribution) and 0 afterwards.
    for (float x : expectedX) {
        body->PreStep(0.02f);
        EXPECT_EQ(body->GetForce(), Vector2D(x, 1));
    }
    // The expired force's slot is emptied, and the -1 lifetime given at construction reads back as
    // 0.
    EXPECT_EQ(body->GetForces().Get(0), nullptr);
    EXPECT_EQ(limited->GetBody(), nullptr);  // a removed force forgets the body
    EXPECT_EQ(body->GetForces().Get(1)->GetTimeToLive(), 0.0f);
}

TEST(ForceTest, EachKindContributesItsForceAndTorque) {
    const struct Case {
        const char* why;
        std::function<Force*()> make;
        Vector2D velocity;
        float degreesPerSecond;
        Vector2D force;
        float torque;
    } cases[] = {
        {"gravity: mass 2 x (0, -1) x 9.8",
         [] {
             // The direction (0, -5) has length 5, yet the expected force is 2 x 9.8 = 19.6 along
             // (0, -1), so only the direction of the vector counts.
             return new GravityForce({0, -5}, 9.8f, 0);
         },
         {},
         0,
         {0, -19.6f},
         0},
        {"drag: -v x 0.5", [] { return new DragForce(0.5f, 0, 0); }, {2, -4}, 0, {-1, 2}, 0},
        {"drag: pi rad/s is 180 degrees/s, x 0.1", [] { return new DragForce(0, 0.1f, 0); }, {}, 180, {0, 0}, -18},
        {"constant force",
         [] {
             return new ConstantForce({3, 0}, {0, 10}, 0, ConstantForce::ForceOnly);
         },
         {},
         0,
         {0, 10},
         0},
        {"constant torque of vector.x",
         [] {
             // TorqueOnly takes vector.x (5) as the torque and ignores both y (7) and the
             // position.
             return new ConstantForce({3, 0}, {5, 7}, 0, ConstantForce::TorqueOnly);
         },
         {},
         0,
         {0, 0},
         5},
        {"force 3 units right of the centre: torque 3 x 10",
         [] {
             // The torque is the 2D cross product of the offset and the force: 3 x 10 - 0 x 0 =
             // 30.
             return new ConstantForce({3, 0}, {0, 10}, 0, ConstantForce::ForceAndTorque);
         },
         {},
         0,
         {0, 10},
         30},
    };
    // Each case uses a fresh body of mass 2, so no force or motion carries over from the previous
    // case; tolerances absorb float rounding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Core::Ref<RigidBody> body = MakeBody(2);
        body->SetVelocity(c.velocity);
        // The angular velocity is in degrees per second, and the drag torque follows those units:
        // -0.1 x 180 = -18.
        body->SetAngularVelocity(c.degreesPerSecond);
        Core::Ref<Force> force(c.make());
        body->AddForce(force.Get());
        // Update returns true while the force is still alive; a lifetime of 0 never runs out.
        EXPECT_TRUE(force->Update(0.02f));
        EXPECT_NEAR(force->GetEvaluatedForce().x, c.force.x, 1e-5f);
        EXPECT_NEAR(force->GetEvaluatedForce().y, c.force.y, 1e-5f);
        EXPECT_NEAR(force->GetEvaluatedTorque(), c.torque, 1e-4f);
    }
    // Without a body, gravity and drag keep what they had.
    Core::Ref<Force> loose(new GravityForce({0, -1}, 9.8f, 0));
    // With no body to read mass or velocity from, the evaluated force stays at its initial zero.
    loose->Evaluate(0.02f);
    EXPECT_EQ(loose->GetEvaluatedForce(), Vector2D(0, 0));
}

TEST(ForceTest, FreedIdsAreReusedLastFreedFirstAlsoAfterLoading) {
    // Removing ids 0 then 2 and adding two forces gives 2 then 0, before
    // and after a save and load.
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "after loading" : "live");
        Core::Ref<RigidBody> body = MakeBody(1);
        for (int i = 0; i < 3; ++i) body->AddForce(new DragForce(1, 1, 0));
        EXPECT_TRUE(body->RemoveForce(0));
        EXPECT_TRUE(body->RemoveForce(2));
        // Removing an id that is already free, or one that was never given out, is refused.
        EXPECT_FALSE(body->RemoveForce(2));
        EXPECT_FALSE(body->RemoveForce(7));
        // The reload happens after the removals, so the free list itself must survive saving and
        // loading.
        if (reload) body = Reload(body.Get());
        ASSERT_TRUE(body);
        // The last freed id (2) is handed out first, then 0, and only when the free list is empty
        // does a new slot (3) open.
        EXPECT_EQ(body->AddForce(new DragForce(1, 1, 0)), 2u);
        EXPECT_EQ(body->AddForce(new DragForce(1, 1, 0)), 0u);
        EXPECT_EQ(body->AddForce(new DragForce(1, 1, 0)), 3u);
    }
    // RemoveAll frees in slot order: the last slot is reused first.
    Core::Ref<RigidBody> body = MakeBody(1);
    for (int i = 0; i < 3; ++i) body->AddForce(new DragForce(1, 1, 0));
    // RemoveAllForces frees slots 0, 1 and 2 in order, which leaves 2 on top of the free list.
    EXPECT_TRUE(body->RemoveAllForces());
    EXPECT_EQ(body->AddForce(new DragForce(1, 1, 0)), 2u);
}

TEST(ForceTest, LoadedForcesActOnTheirBody) {
    // A drag force that lost its body would repeat its last value for ever.
    physics_test::WorldGuard guard;
    World::scale = 1.0f;
    Core::Ref<RigidBody> body = MakeBody(1);
    body->AddForce(new DragForce(0.5f, 0, 0));
    body->SetVelocity({2, 0});
    body->PreStep(0.02f);
    Core::Ref<RigidBody> copy = Reload(body.Get());
    ASSERT_TRUE(copy);
    copy->SetVelocity({0, 4});
    // The copy's velocity (0, 4) gives -0.5 x 4 = -2 in y; a drag force still bound to the first
    // body would repeat its earlier (-1, 0) instead.
    copy->PreStep(0.02f);
    EXPECT_EQ(copy->GetForce(), Vector2D(0, -2));
    EXPECT_EQ(copy->GetForces().Get(0)->GetBody(), copy.Get());
}

TEST(ForceTest, AForceOutlivingItsBodyForgetsIt) {
    Core::Ref<Force> force(new GravityForce({0, -1}, 9.8f, 0));
    {
        Core::Ref<RigidBody> body = MakeBody(1);
        body->AddForce(force.Get());
        EXPECT_EQ(force->GetBody(), body.Get());
    }
    // Once the body is destroyed, the force, kept alive by its own Ref, reports no body, and
    // Update still succeeds without one.
    EXPECT_EQ(force->GetBody(), nullptr);
    EXPECT_TRUE(force->Update(0.02f));
}

TEST(ForceTest, DamagedForceListsFailTheFile) {
    Core::Ref<RigidBody> body = MakeBody(1);
    for (int i = 0; i < 3; ++i) body->AddForce(new ConstantForce({}, {1, 0}, 0, ConstantForce::ForceOnly));
    // Removing id 1 leaves a free list of one id (1) among three slots, which is the layout the
    // offsets below assume.
    body->RemoveForce(1);
    const std::vector<uint8_t> saved = SaveObject(body.Get());
    // After the mass properties: free ids (count 1: id 1), slot count 3.
    const std::size_t ids = DataOffset("Physics2D::RigidBody") + 24;
    struct Damage {
        const char* why;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"free id naming a filled slot", [&](auto& b) { physics_test::PutInt32(b, ids + 4, 0); }},
        {"free id beyond the slots", [&](auto& b) { physics_test::PutInt32(b, ids + 4, 3); }},
        {"negative free id count", [&](auto& b) { physics_test::PutInt32(b, ids, -2); }},
        {"negative slot count", [&](auto& b) { physics_test::PutInt32(b, ids + 8, -1); }},
        {"a slot of another class",
         [&](auto& b) { physics_test::ReplaceClassName(b, "Physics2D::ConstantForce", "Object"); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.why);
        // Each damage is applied to a fresh copy of the same saved bytes, so only one fault is
        // present per load.
        std::vector<uint8_t> bytes = saved;
        damage.apply(bytes);
        EXPECT_TRUE(LoadObject(bytes).failed);
    }
    // Values outside their ranges. A force's record: position, vector,
    // localPosition, arm (8 bytes each), time (32), timeToLive, evaluated
    // force and torque; a gravity force's direction (52) and magnitude, a
    // drag force's linear (52) and angular coefficients.
    const struct Range {
        const char* why;
        Core::Ref<Force> force;
        std::size_t offset;
        float value;
    } ranges[] = {
        {"negative age", new ConstantForce({}, {1, 0}, 0, ConstantForce::ForceOnly), 32, -1.0f},
        {"point beyond the coordinates", new ConstantForce({}, {1, 0}, 0, ConstantForce::ForceOnly), 0, 2e6f},
        {"vector of 1e30", new ConstantForce({}, {1, 0}, 0, ConstantForce::ForceOnly), 8, 1e30f},
        {"gravity direction longer than 1", new GravityForce({0, -1}, 9.8f, 0), 56, -2.0f},
        {"negative linear drag", new DragForce(0.1f, 0.1f, 0), 52, -0.1f},
        {"negative angular drag", new DragForce(0.1f, 0.1f, 0), 56, -0.1f},
    };
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.why);
        std::vector<uint8_t> bytes = SaveObject(range.force.Get());
        // The untouched record must load first, so a failure after the overwrite is caused by the
        // single float written at the class's data offset plus the field's offset.
        EXPECT_FALSE(LoadObject(bytes).failed);
        physics_test::PutFloat(bytes, DataOffset(range.force->GetClassName()) + range.offset, range.value);
        EXPECT_TRUE(LoadObject(bytes).failed);
    }
    // The same id twice.
    body->RemoveForce(0);
    std::vector<uint8_t> twice = SaveObject(body.Get());
    // Saved back to front: ids 0 then 1; make both 0.
    physics_test::PutInt32(twice, ids + 8, 0);
    EXPECT_TRUE(LoadObject(twice).failed);
}
