// The physics engine's passes: resting contact, the post-collision
// correction, steps of 0 and long steps, ids, contact matching and the
// constraints of the post-collision solve.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "PhysicsEngineFixture.h"

using namespace Physics2D;
using Math::Vector2D;
using physics_test::EngineTest;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

TEST_F(EngineTest, BoxRestsOnTheGroundWithoutSinkingOrJitter) {
    // The game's settings: scale 15, 150 iterations; gravity; a unit box on
    // the ground (y = 0) touching it at its two bottom corners.
    engine->SetScale(15);
    engine->SetAccuracy(150);
    const uint32_t box = AddBox({0, 0.5f});
    int32_t forceId = -1;
    ASSERT_TRUE(engine->AddRigidBodyForce(box, new GravityForce({0, -1}, 9.8f, 0), forceId));
    EXPECT_EQ(forceId, 0);
    source = [&](PhysicsEngine&) {
        for (float side : {-0.5f, 0.5f}) {
            Vector2D corner;
            Math::Matrix3x3::TransformPoint(corner, Body(box)->GetWorld(), {side, -0.5f});
            if (corner.y <= 0.01f) WorldContact(box, corner, corner.y < 0 ? -corner.y : 0.0f);
        }
    };
    engine->PostCollisionUpdate(kFrame);  // the frame the box was placed in
    float worstHeight = 0, worstSpeed = 0, worstTurn = 0, worstSlide = 0;
    for (int step = 0; step < 600; ++step) {
        engine->Update(kFrame);
        engine->PostCollisionUpdate(kFrame);
        const RigidBody* b = Body(box);
        worstHeight = std::fmax(worstHeight, std::fabs(b->GetPosition().y - 0.5f));
        worstSpeed = std::fmax(worstSpeed, b->GetVelocity().Length());
        worstTurn = std::fmax(worstTurn, std::fabs(b->GetOrientation()) + std::fabs(b->GetAngularVelocity()));
        worstSlide = std::fmax(worstSlide, std::fabs(b->GetPosition().x));
    }
    EXPECT_LT(worstHeight, 1e-3f);
    EXPECT_LT(worstSpeed, 1e-3f);
    EXPECT_LT(worstTurn, 1e-3f);
    EXPECT_LT(worstSlide, 1e-3f);
}

TEST_F(EngineTest, CorrectionMovesTheBodyOutExactlyAndTheNextStepKeepsIt) {
    // A box 0.5 inside the ground, touching it at the point below its
    // centre: one post-collision pass lifts it by 0.5 and leaves its
    // velocity; the next step (no velocity, no force) keeps it there even
    // though nothing reports the move back.
    const uint32_t box = AddBox({0, 0});
    source = [&](PhysicsEngine&) { WorldContact(box, {0, -0.5f}, 0.5f); };
    engine->PostCollisionUpdate(kFrame);
    EXPECT_NEAR(Body(box)->GetPosition().y, 0.5f, 1e-6f);
    EXPECT_EQ(Body(box)->GetPosition().x, 0.0f);
    EXPECT_EQ(Body(box)->GetVelocity(), Vector2D(0, 0));
    EXPECT_EQ(Body(box)->GetAngularVelocity(), 0.0f);
    EXPECT_NEAR(Body(box)->GetWorldCentre().y, 0.5f, 1e-6f);
    // The contact's depth is recomputed from the corrected pose.
    ASSERT_EQ(engine->GetContacts().size(), 1u);
    EXPECT_EQ(engine->GetContacts()[0]->GetPenetration(), 0.0f);

    engine->Update(kFrame);
    EXPECT_NEAR(Body(box)->GetPosition().y, 0.5f, 1e-6f);
}

namespace {
int g_moves = 0;
void CountMove(RigidBody*, uintptr_t) { ++g_moves; }
}  // namespace

TEST_F(EngineTest, StepsOfZeroChangeNothingAndStayFinite) {
    // A contact and a spring without damping (hk + damping = 0 at h = 0)
    // would divide by 0; a force with a lifetime must not age.
    const uint32_t a = AddBox({1, 1});
    const uint32_t b = AddBox({3, 0});
    engine->SetRigidBodyVelocity(a, {1, 2});
    engine->SetRigidBodyAngularVelocity(a, 30);
    engine->SetRigidBodyVelocity(b, {0, -1});
    Body(a)->SetMoveCallback(&CountMove);
    int32_t forceId = 0;
    engine->AddRigidBodyForce(a, new GravityForce({0, -1}, 9.8f, 0.5f), forceId);
    auto* spring = new JointSpring();
    spring->SetAnchors({1, 1}, {3, 0});
    spring->SetAxis({1, 0});
    spring->SetSpring(10, 0);
    spring->SetLimit(180);
    engine->AddJoint(a, b, spring);
    source = [&](PhysicsEngine&) { WorldContact(a, {1, 0.5f}, 0.2f); };
    engine->PostCollisionUpdate(kFrame);

    struct Pose {
        Vector2D position, velocity;
        float orientation, angular;
    };
    auto poseOf = [&](uint32_t id) {
        const RigidBody* body = Body(id);
        return Pose{body->GetPosition(), body->GetVelocity(), body->GetOrientation(), body->GetAngularVelocity()};
    };
    const Pose before[2] = {poseOf(a), poseOf(b)};
    g_moves = 0;
    engine->Update(0);
    EXPECT_EQ(engine->GetSimulationStep(), 0.0f);
    EXPECT_EQ(engine->GetSimulationInverseStep(), 0.0f);
    engine->PostCollisionUpdate(0);
    EXPECT_EQ(g_moves, 1);  // integrated over 0: the move is still reported
    const uint32_t ids[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const Pose after = poseOf(ids[i]);
        EXPECT_EQ(after.position, before[i].position);
        EXPECT_EQ(after.velocity, before[i].velocity);
        EXPECT_EQ(after.orientation, before[i].orientation);
        EXPECT_EQ(after.angular, before[i].angular);
        EXPECT_TRUE(std::isfinite(after.position.x + after.position.y + after.velocity.x + after.velocity.y));
    }
    EXPECT_EQ(Body(a)->GetForces().Get(0)->GetTime(), 0.0f);
    // The next real step works from there.
    engine->Update(kFrame);
    EXPECT_TRUE(std::isfinite(Body(a)->GetPosition().x));
    EXPECT_NE(Body(a)->GetPosition(), before[0].position);
}

TEST_F(EngineTest, SettingsKeepTheirBounds) {
    // A long step is one step of the maximum.
    const uint32_t box = AddBox({0, 0});
    engine->SetRigidBodyVelocity(box, {1, 0});
    engine->Update(0.05f);
    EXPECT_EQ(engine->GetSimulationStep(), 0.02f);
    EXPECT_EQ(engine->GetSimulationInverseStep(), 50.0f);
    EXPECT_EQ(Body(box)->GetPosition().x, 0.02f);

    // Steps below the shortest one, NaN and negatives included, are steps of
    // 0: nothing moves backwards or turns NaN.
    for (float none : {-1.0f, NAN, -INFINITY, 1e-30f, 0.0f}) {
        engine->Update(none);
        engine->PostCollisionUpdate(none);
        EXPECT_EQ(engine->GetSimulationStep(), 0.0f) << none;
        EXPECT_EQ(engine->GetSimulationInverseStep(), 0.0f) << none;
        EXPECT_EQ(Body(box)->GetPosition(), Vector2D(0.02f, 0)) << none;
        EXPECT_EQ(Body(box)->GetVelocity(), Vector2D(1, 0)) << none;
    }

    // Accuracy: raised to 10, and never beyond what a saved record may ask.
    const struct {
        int32_t asked;
        uint32_t kept;
    } accuracies[] = {{3, 10},          {-1, 10},         {INT32_MIN, 10},     {10, 10},  {150, 150},
                      {100000, 100000}, {100001, 100000}, {INT32_MAX, 100000}, {150, 150}};
    for (const auto& a : accuracies) {
        engine->SetAccuracy(a.asked);
        EXPECT_EQ(engine->GetAccuracy(), a.kept) << a.asked;
    }
    // A scale at or below 0 would spin every body at the clamp; a vast one
    // overflows the forces.
    engine->SetScale(15);
    for (float ignored : {0.0f, NAN, INFINITY, -15.0f, -1e-3f, 1e-7f, 2e6f, FLT_MAX}) {
        engine->SetScale(ignored);
        EXPECT_EQ(engine->GetScale(), 15.0f) << ignored;
    }
    for (float kept : {1e-6f, 1e6f, 15.0f}) {
        engine->SetScale(kept);
        EXPECT_EQ(engine->GetScale(), kept);
    }
    for (float ignored : {0.0f, -1.0f, NAN, INFINITY, 1e-9f, 1.5f}) {
        engine->SetMaximumSimulationStep(ignored);
        EXPECT_EQ(engine->GetMaximumSimulationStep(), 0.02f) << ignored;
    }
    engine->SetMaximumSimulationStep(0.05f);
    EXPECT_EQ(engine->GetMaximumSimulationStep(), 0.05f);
    EXPECT_EQ(engine->GetMinusInfinity(), -engine->GetPlusInfinity());
    EXPECT_EQ(engine->GetPlusInfinity(), 3.4028235e38f);
}

TEST_F(EngineTest, FreedIdsAreReusedLastFreedFirst) {
    const struct Case {
        const char* why;
        std::vector<uint32_t> removed;
        std::vector<uint32_t> next;
    } cases[] = {
        {"remove 2 of 3", {2}, {2, 4}},
        {"remove 2 then 3", {2, 3}, {3, 2, 4}},
        {"remove 3 then 1", {3, 1}, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine->Reset();
        for (int i = 0; i < 3; ++i) AddBox({0, 0});
        for (uint32_t id : c.removed) EXPECT_TRUE(engine->RemoveRigidBody(id));
        EXPECT_FALSE(engine->RemoveRigidBody(c.removed[0]));
        for (uint32_t id : c.next) EXPECT_EQ(AddBox({0, 0}), id);
    }
    for (uint32_t unknown : {0u, 99u}) EXPECT_EQ(engine->GetRigidBody(unknown), nullptr);
    EXPECT_EQ(engine->AddRigidBody(nullptr), 0u);
    engine->Reset();
    EXPECT_EQ(AddBox({0, 0}), 1u);
}

TEST_F(EngineTest, ConstraintsNeedOneKnownBody) {
    const uint32_t box = AddBox({2, 3});
    EXPECT_EQ(engine->AddContact(0, 0, new Contact({}, {0, 1}, {1, 1}, {1, 1}, 0, 0, 0, 0)), nullptr);
    EXPECT_EQ(engine->AddJoint(0, 42, new JointFixed()), nullptr);
    EXPECT_TRUE(engine->GetContacts().empty());
    EXPECT_TRUE(engine->GetJoints().empty());
    // An unknown side is the world, with its anchor at the origin.
    Contact* contact = engine->AddContact(0, box, new Contact({}, {0, 1}, {1, 1}, {1, 1}, 0, 0, 0, 0));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->GetBody1(), engine->GetStaticBody());
    EXPECT_EQ(contact->GetBody2(), Body(box));
    EXPECT_EQ(contact->GetAnchor1(), Vector2D(0, 0));
    EXPECT_EQ(contact->GetAnchor2(), Vector2D(1, 1));
    Joint* joint = engine->AddJoint(box, 9, new JointFixed());
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetBody2(), engine->GetStaticBody());
    EXPECT_EQ(World::staticBody, engine->GetStaticBody());

    // Removing the body moves its joints to the world and drops its contacts.
    engine->RemoveRigidBody(box);
    EXPECT_EQ(joint->GetBody1(), engine->GetStaticBody());
    EXPECT_TRUE(engine->GetContacts().empty());
    ASSERT_EQ(engine->GetJoints().size(), 1u);
    engine->RemoveJoint(joint);
    EXPECT_TRUE(engine->GetJoints().empty());
}

TEST_F(EngineTest, PreviousContactsAreKeptWhenTheyShareABodyOtherThanTheWorld) {
    const uint32_t a = AddBox({0, 0}), b = AddBox({2, 0}), c = AddBox({4, 0});
    const struct Case {
        const char* why;
        uint32_t previous[2], next[2];
        bool kept;
    } cases[] = {
        {"same first body", {a, 0}, {a, 0}, true},
        {"only the world in common", {a, 0}, {b, 0}, false},
        {"same second body", {a, b}, {c, b}, true},
        {"the same two bodies the other way round", {a, b}, {b, a}, false},
        {"the world first, then different bodies", {0, a}, {0, b}, false},
        {"the world first, the same second body", {0, a}, {0, a}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Contact* previous = nullptr;
        source = [&](PhysicsEngine& e) {
            previous = e.AddContact(k.previous[0], k.previous[1], new Contact({}, {0, 1}, {}, {}, 0, 0.3f, 0.5f, 0));
        };
        engine->PostCollisionUpdate(kFrame);
        source = [&](PhysicsEngine& e) {
            e.AddContact(k.next[0], k.next[1], new Contact({}, {0, 1}, {}, {}, 0, 0.3f, 0.5f, 0));
        };
        engine->PostCollisionUpdate(kFrame);
        ASSERT_EQ(engine->GetContacts().size(), k.kept ? 2u : 1u);
        if (k.kept) {
            EXPECT_EQ(engine->GetContacts()[1].Get(), previous);  // after the new ones
        }
        source = nullptr;
        engine->PostCollisionUpdate(kFrame);  // no new contacts: nothing is kept
        EXPECT_TRUE(engine->GetContacts().empty());
    }
}

TEST_F(EngineTest, MatchingKeepsAtMost25PerNewContactAnd500BeforeEachOne) {
    // Previous contacts: 30 on each of bodies 1-19 and 21, 24 on body 20,
    // 10 on body 22. New: one on each body, in order. Bodies 1-19 keep 25
    // each (475), body 20 its 24 (499), body 21 is still matched and keeps
    // 25 (524); body 22 is not (500 reached).
    std::vector<uint32_t> ids;
    for (int i = 0; i < 22; ++i) ids.push_back(AddBox({3.0f * i, 0}));
    source = [&](PhysicsEngine&) {
        for (uint32_t id : ids) {
            const int count = id == 20 ? 24 : id == 22 ? 10 : 30;
            for (int k = 0; k < count; ++k) WorldContact(id, Body(id)->GetPosition(), 0);
        }
    };
    engine->PostCollisionUpdate(kFrame);
    source = [&](PhysicsEngine&) {
        for (uint32_t id : ids) WorldContact(id, Body(id)->GetPosition(), 0);
    };
    engine->PostCollisionUpdate(kFrame);
    const auto& contacts = engine->GetContacts();
    ASSERT_EQ(contacts.size(), 22u + 524u);
    std::vector<int> keptOn(23, 0);
    for (std::size_t i = 22; i < contacts.size(); ++i)
        for (uint32_t id : ids)
            if (contacts[i]->GetBody1() == Body(id)) ++keptOn[id];
    EXPECT_EQ(keptOn[1], 25);
    EXPECT_EQ(keptOn[20], 24);
    EXPECT_EQ(keptOn[21], 25);
    EXPECT_EQ(keptOn[22], 0);
}

TEST_F(EngineTest, WorldJointsJoinThePostCollisionSolveThroughAWorldContact) {
    // Body 1 is fixed to the world at the origin (beta 0.7) and then moved
    // to x = 1. The post-collision solve takes the joint only when some
    // contact touches the world: it then corrects 0.7 of the offset.
    const struct Case {
        const char* why;
        bool worldContact, bodyContact;
        float x;
    } cases[] = {
        {"a contact with the world", true, false, 0.3f},
        {"no contact", false, false, 1.0f},
        {"a contact between other bodies", false, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine->Reset();
        const uint32_t held = AddBox({0, 0});
        const uint32_t other = AddBox({5, 0});
        const uint32_t third = AddBox({7, 0});
        ASSERT_NE(engine->AddJoint(held, 0, new JointFixed()), nullptr);
        engine->SetRigidBodyPosition(held, {1, 0});
        source = [&](PhysicsEngine& e) {
            if (c.worldContact) WorldContact(other, {5, -0.5f}, 0);
            if (c.bodyContact) e.AddContact(other, third, new Contact({6, 0}, {-1, 0}, {5, 0}, {7, 0}, 0, 0, 0, 1));
        };
        engine->PostCollisionUpdate(kFrame);
        EXPECT_NEAR(Body(held)->GetPosition().x, c.x, 1e-5f);
        EXPECT_EQ(Body(held)->GetVelocity(), Vector2D(0, 0));
    }
}

TEST_F(EngineTest, TheWorldKeepsTheStaticBodyOfTheEngineInUse) {
    // An engine made and dropped meanwhile (a load that failed) does not
    // take the running engine's static body away.
    RigidBody* running = engine->GetStaticBody();
    {
        Core::Ref<PhysicsEngine> other(new PhysicsEngine());
        EXPECT_EQ(World::staticBody, other->GetStaticBody());
    }
    EXPECT_EQ(World::staticBody, running);
}

TEST_F(EngineTest, ResetLetsGoOfEveryBodyButTheStaticOne) {
    const uint32_t id = AddBox({0, 0.5f});
    Core::Ref<RigidBody> held(Body(id));
    engine->AddJoint(id, 0, new JointFixed());
    source = [&](PhysicsEngine&) { WorldContact(id, {0, 0}, 0.1f); };
    engine->Update(kFrame);
    engine->PostCollisionUpdate(kFrame);
    ASSERT_GT(held->GetRefCount(), 1);
    RigidBody* world = engine->GetStaticBody();
    engine->Reset();
    EXPECT_EQ(held->GetRefCount(), 1);  // no list, row or slot of the engine keeps it
    EXPECT_EQ(held->GetAccumulator(), nullptr);
    EXPECT_EQ(engine->GetStaticBody(), world);
    EXPECT_TRUE(engine->GetRigidBodies().empty());
    EXPECT_TRUE(engine->GetStepBodies().empty());
    EXPECT_EQ(AddBox({0, 0}), 1u);
}

TEST_F(EngineTest, EveryBodyOfAPassLosesItsSlotAtItsEnd) {
    // A slot left with a body after its pass points into the solver's
    // accumulators: the next pass, which may move or grow them, would push
    // the body by another body's result.
    const uint32_t a = AddBox({0, 0.5f});
    const uint32_t b = AddBox({2, 0.5f});
    const uint32_t free = AddBox({5, 3});
    Joint* joint = engine->AddJoint(a, b, new JointFixed());
    source = [&](PhysicsEngine&) { WorldContact(b, {2, 0}, 0.01f); };
    auto noSlots = [&](const char* pass) {
        for (uint32_t id : {a, b, free}) EXPECT_EQ(Body(id)->GetAccumulator(), nullptr) << pass << ", body " << id;
        EXPECT_EQ(engine->GetStaticBody()->GetAccumulator(), nullptr) << pass;
    };
    engine->Update(kFrame);
    noSlots("update");
    engine->PostCollisionUpdate(kFrame);
    noSlots("post-collision update");
    // Body a leaves the constraints; more rows and bodies than before come.
    engine->RemoveJoint(joint);
    engine->SetRigidBodyVelocity(a, {0, 0});
    for (int i = 0; i < 4; ++i) engine->AddJoint(b, AddBox({3.0f + i, 0.5f}), new JointFixed());
    engine->Update(kFrame);
    noSlots("a larger update");
    EXPECT_EQ(Body(a)->GetVelocity(), Vector2D(0, 0));
}
