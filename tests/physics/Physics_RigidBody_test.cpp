// Rigid bodies and mass properties: inverses, the pose mapping, one step of
// integration (small velocities, the angular clamp), the move callbacks,
// copies and the saved form.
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

// Which callback ran, with the user word it was given.
struct CallbackLog {
    // Static, so every body and test shares these counts; each case calls Reset first so calls
    // from an earlier body don't show up in its expectations.
    static inline int moves = 0;
    static inline int postMoves = 0;
    static inline uintptr_t word = 0;
    static void Reset() { moves = postMoves = 0, word = 0; }
    // Keeps only the last user word; the tests compare it with the word given to the constructor.
    static void Move(RigidBody*, uintptr_t data) { ++moves, word = data; }
    static void PostMove(RigidBody*, uintptr_t data) { ++postMoves, word = data; }
};

// The mass is passed as both mass and inertia, so the two inverses match; no callbacks, user word
// 0, and the Ref owns the body.
Core::Ref<RigidBody> MakeBody(int32_t kind, float mass = 1.0f, Vector2D centre = {}) {
    return Core::Ref<RigidBody>(new RigidBody(MassProperties(mass, mass, centre), kind, nullptr, nullptr, 0));
}

const int32_t kIntegratingKinds[] = {RigidBody::Euler, RigidBody::Heun, RigidBody::RungeKutta4};

}  // namespace

// Zero mass or inertia gives an inverse of zero rather than infinity, and the setters keep each
// inverse in step with its value.
TEST(MassPropertiesTest, InversesAreZeroForZeroAndCopiesRecomputeThem) {
    const MassProperties none(0, 0, {});
    EXPECT_EQ(none.GetInverseMass(), 0.0f);
    EXPECT_EQ(none.GetInverseInertia(), 0.0f);
    MassProperties m(2, 4, {1, 2});
    EXPECT_EQ(m.GetInverseMass(), 0.5f);
    EXPECT_EQ(m.GetInverseInertia(), 0.25f);

    // CopyFrom takes the inverses as given; a copy recomputes them.
    MassProperties odd(1, 1, {});
    MassProperties given(2, 4, {});
    // After CopyFrom the mass is the source's 1, replacing 2; only the mass is checked here.
    given.CopyFrom(odd);
    EXPECT_EQ(given.GetMass(), 1.0f);
    // Mass 8 gives inverse 1 / 8 = 0.125.
    m.SetMass(8);
    EXPECT_EQ(m.GetInverseMass(), 0.125f);
    // A zero inertia follows the constructor's rule: inverse 0.
    m.SetInertia(0);
    EXPECT_EQ(m.GetInverseInertia(), 0.0f);
    m.SetCenterOfMass({3, 4});
    // The copy's inverse 0.125 comes from mass 8, and the centre (3, 4) goes with it.
    const MassProperties copy(m);
    EXPECT_EQ(copy.GetInverseMass(), 0.125f);
    EXPECT_EQ(copy.GetCenterOfMass(), Vector2D(3, 4));
}

TEST(RigidBodyTest, BodyPointsMapAboutTheCentreOfMass) {
    // Centre (10, 0) at world (100, 100), turned 90 degrees: the centre maps
    // to the position, a point 10 further along x maps 10 up.
    Core::Ref<RigidBody> body = MakeBody(RigidBody::Euler, 1, {10, 0});
    body->SetPosition({100, 100});
    // SetOrientation takes degrees; GetOrientation returns radians, the same single-precision
    // product the next line compares exactly.
    body->SetOrientation(90);
    EXPECT_EQ(body->GetOrientation(), 90.0f * 0.017453292f);
    // At 90 degrees this entry should vanish but is only near zero in float, so it is checked with
    // a tolerance; the two sine entries come out exactly -1 and 1.
    EXPECT_NEAR(body->GetRotation().m[0], 0.0f, 1e-6f);
    EXPECT_EQ(body->GetRotation().m[1], -1.0f);
    EXPECT_EQ(body->GetRotation().m[3], 1.0f);
    const struct {
        Vector2D local, world;
    } points[] = {{{10, 0}, {100, 100}}, {{20, 0}, {100, 110}}, {{10, 5}, {95, 100}}};
    for (const auto& p : points) {
        Vector2D world, back;
        Math::Matrix3x3::TransformPoint(world, body->GetWorld(), p.local);
        EXPECT_NEAR(world.x, p.world.x, 1e-4f);
        EXPECT_NEAR(world.y, p.world.y, 1e-4f);
        // Mapping back through the inverse must return the local point, so the world and inverse
        // matrices undo each other.
        Math::Matrix3x3::TransformPoint(back, body->GetInverse(), world);
        EXPECT_NEAR(back.x, p.local.x, 1e-4f);
        EXPECT_NEAR(back.y, p.local.y, 1e-4f);
    }
    // The position is where the centre of mass sits, so the world centre equals it.
    EXPECT_NEAR(body->GetWorldCentre().x, 100.0f, 1e-4f);
    EXPECT_NEAR(body->GetWorldCentre().y, 100.0f, 1e-4f);
    // The pose setters write the integrator's state.
    const auto& pose = body->GetPositionIntegrator()->GetState();
    // The integrator's state keeps x first and the orientation in radians at index 2.
    EXPECT_EQ(pose[0], 100.0f);
    EXPECT_EQ(pose[2], body->GetOrientation());
}

TEST(RigidBodyTest, IntegrationZeroesTinyVelocitiesInTheBodyOnlyAndClampsSpin) {
    physics_test::WorldGuard guard;
    for (int32_t kind : kIntegratingKinds) {
        SCOPED_TRACE(kind);
        // World::scale is global and raised to 15 later in the loop, so each kind resets it to 1
        // before the slow body.
        World::scale = 1.0f;
        // At rest with w = 1e-11: the body says 0, its integrator keeps it.
        Core::Ref<RigidBody> slow = MakeBody(kind);
        slow->SetVelocity({1e-11f, -1e-11f});
        // Angular velocity is written straight into the integrator's state at index 2, the slot
        // the body reads it from.
        slow->GetVelocityIntegrator()->GetState()[2] = 1e-11f;
        slow->Integrate(0.02f);
        EXPECT_EQ(slow->GetVelocity(), Vector2D(0, 0));
        EXPECT_EQ(slow->GetAngularVelocity(), 0.0f);
        // The zeroing of tiny velocities touches only what the body reports; the integrator's
        // 1e-11 survives.
        EXPECT_EQ(slow->GetVelocityIntegrator()->GetState()[2], 1e-11f);

        // Scale 15 clamps |w| to 15 x 2 pi (through degrees), both ways, and
        // writes the clamped value back.
        World::scale = 15.0f;
        for (float sign : {1.0f, -1.0f}) {
            Core::Ref<RigidBody> fast = MakeBody(kind);
            fast->SetAngularVelocity(sign * 200.0f * 57.29578f);
            fast->Integrate(0.02f);
            // 200 x 57.29578 degrees is 200 rad/s, above the clamp of 15 x 6.2831855 = 94.24778,
            // so it is cut to that value with its sign kept.
            EXPECT_FLOAT_EQ(fast->GetAngularVelocity(), sign * 94.24778f);
            EXPECT_EQ(fast->GetVelocityIntegrator()->GetState()[2], fast->GetAngularVelocity());
            // The orientation the body reports is read back from the position integrator's state.
            EXPECT_EQ(fast->GetOrientation(), fast->GetPositionIntegrator()->GetState()[2]);
        }
    }
}

TEST(RigidBodyTest, ForcesAndAccumulatorDriveTheVelocity) {
    physics_test::WorldGuard guard;
    World::scale = 2.0f;
    // Mass 2 under a constant force (4, 0) scaled by 2: acceleration 4; the
    // accumulator adds (1, 1, 1).
    Core::Ref<RigidBody> body = MakeBody(RigidBody::Euler, 2.0f);
    // With scale 2 the force (4, 0) becomes (8, 0); on mass 2 that is an acceleration of 4.
    body->AddForce(new ConstantForce({}, {4, 0}, 0, ConstantForce::ForceOnly));
    // The slot is passed by pointer; it stays in scope through Integrate.
    float slot[3] = {1, 1, 1};
    // PreStep gathers the forces before Integrate uses them.
    body->PreStep(0.5f);
    EXPECT_EQ(body->GetForce(), Vector2D(8, 0));
    body->SetAccumulator(slot);
    body->Integrate(0.5f);
    // Over h = 0.5: x gets 4 x 0.5 plus the slot's 1 x 0.5, giving 2.5; y and w get only the
    // slot's 0.5.
    EXPECT_EQ(body->GetVelocity(), Vector2D(2.5f, 0.5f));
    EXPECT_EQ(body->GetAngularVelocity(), 0.5f);
    // Semi-implicit: the pose moves with the new velocity.
    EXPECT_EQ(body->GetPosition(), Vector2D(1.25f, 0.25f));
}

// Each case builds a body with some callbacks and rebuilds its matrices once; the table gives
// which callback, if any, must run.
TEST(RigidBodyTest, MovesReportThroughTheirCallback) {
    const struct Case {
        bool move, postMove, postCollision;
        int moves, postMoves;
    } cases[] = {
        {true, true, false, 1, 0},   // integration or registration: the move callback
        {true, true, true, 0, 1},    // the post-collision correction
        {false, true, false, 0, 1},  // no move callback: the post-collision one stands in
        {true, false, true, 0, 0},  {false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move << c.postMove << c.postCollision);
        CallbackLog::Reset();
        // A missing callback is a null pointer.
        RigidBody::MoveCallback move = c.move ? &CallbackLog::Move : nullptr;
        RigidBody::MoveCallback post = c.postMove ? &CallbackLog::PostMove : nullptr;
        Core::Ref<RigidBody> body(new RigidBody(MassProperties(1, 1, {}), RigidBody::Euler, move, post, 77));
        // false stands for integration or registration; true for the post-collision correction,
        // which calls only the post-move callback: with that one absent, nothing runs even though
        // a move callback exists.
        body->RebuildMatrices(c.postCollision);
        EXPECT_EQ(CallbackLog::moves, c.moves);
        EXPECT_EQ(CallbackLog::postMoves, c.postMoves);
        // The word is checked only when a callback ran, since Reset leaves it at 0.
        if (c.moves + c.postMoves) {
            EXPECT_EQ(CallbackLog::word, 77u);
        }
        // Setters move the body silently.
        body->SetPosition({1, 2});
        body->SetOrientation(30);
        // Counts are unchanged after the setters, so neither of them calls back.
        EXPECT_EQ(CallbackLog::moves + CallbackLog::postMoves, c.moves + c.postMoves);
    }
}

TEST(RigidBodyTest, BodyWithoutIntegratorsKeepsItsPoseAndStillReports) {
    CallbackLog::Reset();
    Core::Ref<RigidBody> body(
        new RigidBody(MassProperties(1, 1, {}), RigidBody::NoIntegrator, &CallbackLog::Move, nullptr, 0));
    EXPECT_EQ(body->GetVelocityIntegrator(), nullptr);
    body->SetPosition({3, 4});
    body->SetVelocity({1, 1});
    body->AddForce(new ConstantForce({}, {5, 5}, 0, ConstantForce::ForceOnly));
    // With no integrators PreStep and Integrate leave pose and velocity alone; setters and the
    // constructor are silent, so the one move report comes from the step.
    body->PreStep(0.02f);
    body->Integrate(0.02f);
    EXPECT_EQ(body->GetPosition(), Vector2D(3, 4));
    EXPECT_EQ(body->GetVelocity(), Vector2D(1, 1));
    EXPECT_EQ(CallbackLog::moves, 1);
}

TEST(RigidBodyTest, CloneCopiesStateAndForcesWithItsOwnUserWord) {
    Core::Ref<RigidBody> source(
        new RigidBody(MassProperties(2, 3, {1, 0}), RigidBody::NoIntegrator, &CallbackLog::Move, nullptr, 5));
    source->SetPosition({7, 8});
    source->SetOrientation(45);
    source->SetVelocity({1, 2});
    ConstantForce* pushing = new ConstantForce({}, {1, 0}, 3.0f, ConstantForce::TorqueOnly);
    source->AddForce(pushing);
    // The lifetime is set on the original's force object; the copy's force reads it when the body
    // is copied.
    pushing->SetTimeToLive(-1.0f);  // after adding, so the copy sees it

    // The copy takes the callbacks from the source but the user word 9 from its own argument.
    Core::Ref<RigidBody> copy(new RigidBody(*source, 9));
    EXPECT_EQ(copy->GetUserData(), 9u);
    EXPECT_EQ(copy->GetMoveCallback(), &CallbackLog::Move);
    EXPECT_EQ(copy->GetPosition(), Vector2D(7, 8));
    EXPECT_EQ(copy->GetVelocity(), Vector2D(1, 2));
    // Inverse inertia 1 / 3 follows from the inertia of 3.
    EXPECT_EQ(copy->GetMassProperties().GetInverseInertia(), 1.0f / 3.0f);
    // A body without integrators is copied with Euler ones, on its state.
    ASSERT_NE(copy->GetVelocityIntegrator(), nullptr);
    EXPECT_STREQ(copy->GetPositionIntegrator()->GetClassName(), "Physics2D::ODESolverEuler");
    EXPECT_EQ(copy->GetPositionIntegrator()->GetState()[0], 7.0f);
    EXPECT_EQ(copy->GetWorld().m[2], 0.0f);  // identity until registered
    Force* cloned = copy->GetForces().Get(0);
    ASSERT_NE(cloned, nullptr);
    // The force is a new object bound to the copy, not the source's.
    EXPECT_NE(cloned, pushing);
    EXPECT_EQ(cloned->GetBody(), copy.Get());
    EXPECT_EQ(cloned->GetTimeToLive(), 0.0f);  // a negative lifetime becomes unlimited
    copy->PreStep(0.02f);
    // Only a torque appears, so the TorqueOnly mode came across with the force.
    EXPECT_EQ(copy->GetTorque(), 1.0f);  // the mode is copied
}

TEST(RigidBodyTest, SavedFormRoundTripsWithForcesAndIntegrators) {
    physics_test::WorldGuard guard;
    for (int32_t kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        Core::Ref<RigidBody> body(new RigidBody(MassProperties(2, 3, {1, -1}), kind, nullptr, nullptr, 0));
        body->SetPosition({5, 6});
        body->SetOrientation(30);
        body->SetVelocity({1, 2});
        body->AddForce(new GravityForce({0, -1}, 9.8f, 0));
        body->AddForce(new DragForce(0.5f, 0.1f, 0));
        body->AddForce(new ConstantForce({6, 6}, {1, 0}, 2.0f, ConstantForce::ForceAndTorque));
        // Removing one of the three forces before saving makes the round trip cover a force list
        // that has had a removal.
        body->RemoveForce(1);
        body->PreStep(0.02f);
        body->Integrate(0.02f);
        const std::vector<uint8_t> saved = SaveObject(body.Get());

        // The clamp is part of the body's record: loading writes the saved 6.2831855 over this 1.
        World::angularClamp = 1.0f;  // the load puts the saved one back
        physics_test::Loaded loaded = LoadObject(saved);
        ASSERT_FALSE(loaded.failed);
        auto* copy = dynamic_cast<RigidBody*>(loaded.object.Get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(World::angularClamp, 6.2831855f);
        EXPECT_EQ(SaveObject(copy), saved);
        EXPECT_EQ(copy->GetPosition(), body->GetPosition());
        // The loaded integrators and forces work on the loaded body.
        body->PreStep(0.02f);
        body->Integrate(0.02f);
        copy->PreStep(0.02f);
        copy->Integrate(0.02f);
        EXPECT_EQ(copy->GetPosition(), body->GetPosition());
        EXPECT_EQ(copy->GetVelocity(), body->GetVelocity());
        EXPECT_EQ(copy->GetForce(), body->GetForce());
    }
}

TEST(RigidBodyTest, DamagedRecordsFailTheFile) {
    physics_test::WorldGuard guard;
    Core::Ref<RigidBody> body = MakeBody(RigidBody::Euler, 2.0f);
    const std::vector<uint8_t> saved = SaveObject(body.Get());
    const std::size_t data = DataOffset("Physics2D::RigidBody");
    // Two integrators of `length` floats, the first `x`, written as the
    // second and third objects of a file (the body is the first), to end the
    // body's record.
    auto solvers = [](int32_t length, float x = 0) {
        const float zero[3] = {x, 0, 0};
        Core::Ref<Core::Object> first(new Core::Object());
        Core::Ref<ODESolver> velocity(new ODESolverEuler(nullptr, zero, length, nullptr));
        Core::Ref<ODESolver> pose(new ODESolverEuler(nullptr, zero, length, nullptr));
        Core::MemoryFile file;
        file.WriteObject(first.Get());
        // Only the bytes after the placeholder are returned, so they can be appended straight
        // after the body's 192 bytes of fields.
        const std::size_t skip = file.GetSize();
        file.WriteObject(velocity.Get());
        file.WriteObject(pose.Get());
        return std::vector<uint8_t>(file.Bytes().begin() + static_cast<std::ptrdiff_t>(skip), file.Bytes().end());
    };
    {
        // The fields run up to the kind at 188, four bytes, so the record is cut at 192. With
        // length-3 integrators it loads, so every failure below comes from its own damage.
        std::vector<uint8_t> bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(data + 192));
        const std::vector<uint8_t> three = solvers(3);
        bytes.insert(bytes.end(), three.begin(), three.end());
        EXPECT_FALSE(LoadObject(bytes).failed) << "the record built for the damage below is sound";
    }
    // Offsets in the record: mass properties 0, forces 24 (two empty
    // counts), force 32, torque 40, velocity 44, w 52, position 56,
    // orientation 64, matrices 68, worldCentre 176, clamp 184, kind 188.
    struct Damage {
        const char* why;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"negative mass", [&](auto& b) { physics_test::PutFloat(b, data, -1.0f); }},
        // Constructors and setters keep each inverse the inverse of its value.
        {"inverse mass not the mass's", [&](auto& b) { physics_test::PutFloat(b, data + 4, 0.7f); }},
        {"inverse inertia not the inertia's", [&](auto& b) { physics_test::PutFloat(b, data + 12, 0.0f); }},
        {"mass of 1e-12 with its inverse",
         [&](auto& b) {
             // The pair agrees with itself yet the file still fails: the mass is checked against a
             // range, not only against its inverse.
             physics_test::PutFloat(b, data, 1e-12f);
             physics_test::PutFloat(b, data + 4, 1.0f / 1e-12f);
         }},
        {"mass of 1e30 with its inverse",
         [&](auto& b) {
             physics_test::PutFloat(b, data, 1e30f);
             physics_test::PutFloat(b, data + 4, 1.0f / 1e30f);
         }},
        {"velocity beyond the coordinates", [&](auto& b) { physics_test::PutFloat(b, data + 44, 2e6f); }},
        {"torque of 1e30", [&](auto& b) { physics_test::PutFloat(b, data + 40, 1e30f); }},
        {"position beyond the coordinates", [&](auto& b) { physics_test::PutFloat(b, data + 60, -2e6f); }},
        {"rotation entry above 1", [&](auto& b) { physics_test::PutFloat(b, data + 68, 1.5f); }},
        {"world matrix entry beyond the coordinates", [&](auto& b) { physics_test::PutFloat(b, data + 112, 3e6f); }},
        {"inverse inertia not finite", [&](auto& b) { physics_test::PutFloat(b, data + 12, INFINITY); }},
        {"negative count of free force ids", [&](auto& b) { physics_test::PutInt32(b, data + 24, -1); }},
        {"position not finite", [&](auto& b) { physics_test::PutFloat(b, data + 60, std::nanf("")); }},
        {"matrix entry not finite", [&](auto& b) { physics_test::PutFloat(b, data + 120, INFINITY); }},
        {"clamp of 0", [&](auto& b) { physics_test::PutFloat(b, data + 184, 0.0f); }},
        {"negative clamp", [&](auto& b) { physics_test::PutFloat(b, data + 184, -6.0f); }},
        {"integrator of another class",
         [&](auto& b) { physics_test::ReplaceClassName(b, "Physics2D::ODESolverEuler", "Object"); }},
        {"integrator of an unknown class",
         [&](auto& b) { physics_test::ReplaceClassName(b, "Physics2D::ODESolverEuler", "Physics2D::Nothing"); }},
        // Kind 2 is written with Euler integrators: allowed (any solver will
        // do); but a body of kind 0 must have both.
        {"no integrators for kind 0",
         [&](auto& b) {
             // The record ends after the kind, with two zero bytes where the two integrator
             // objects would be.
             b.resize(data + 192);
             b.push_back(0);
             b.push_back(0);
         }},
        {"integrator states of two",
         [&](auto& b) {
             b.resize(data + 192);
             // The pose needs three entries (x, y, orientation), so states of two are refused.
             const std::vector<uint8_t> two = solvers(2);
             b.insert(b.end(), two.begin(), two.end());
         }},
        {"integrator states beyond the coordinates",
         [&](auto& b) {
             b.resize(data + 192);
             const std::vector<uint8_t> far = solvers(3, 2e6f);
             b.insert(b.end(), far.begin(), far.end());
         }},
        {"truncated", [&](auto& b) { b.resize(b.size() - 3); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.why);
        std::vector<uint8_t> bytes = saved;
        damage.apply(bytes);
        // The clamp is reset before each load so the next check shows that a failed load leaves
        // the global clamp untouched, even for the damaged clamp values.
        World::angularClamp = 6.2831855f;
        EXPECT_TRUE(LoadObject(bytes).failed);
        EXPECT_EQ(World::angularClamp, 6.2831855f);
    }
}
