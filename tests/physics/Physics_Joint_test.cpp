// Joints and contacts: the rows each kind fills, the nail's limit row, the
// contact's biases and penetration, and their saved forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "Physics_Contact.h"
#include "Physics_Engine.h"
#include "Physics_Joint.h"

using namespace Physics2D;
using Math::Vector2D;
using physics_test::DataOffset;
using physics_test::LoadObject;
using physics_test::SaveObject;

namespace {

constexpr float kSentinel = 12345.0f;

// Two bodies in an engine (so the world has its static body), and a
// solver whose arrays receive a joint's rows, with a sentinel row after
// them that no joint may touch.
class JointTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::step = 0.02f;
        World::inverseStep = 50.0f;
        World::scale = 1.0f;
        first = engine.AddRigidBody(Body());
        second = engine.AddRigidBody(Body());
    }

    static RigidBody* Body() { return new RigidBody(MassProperties(1, 1, {}), RigidBody::Euler, nullptr, nullptr, 0); }
    RigidBody* B(uint32_t id) { return engine.GetRigidBody(id); }

    // Counts and fills the joint's rows; returns its active row count.
    int32_t Fill(Joint& joint) {
        joint.CountRows();
        const int32_t n = joint.GetActiveRows();
        solver.Resize(static_cast<uint32_t>(n) + 1, 2);
        rows = solver.RowsFrom(0);
        for (int i = 0; i < 6; ++i) rows.jacobian[6 * n + i] = kSentinel;
        rows.bias[n] = rows.softness[n] = rows.lower[n] = rows.upper[n] = kSentinel;
        joint.SetRows(rows);
        joint.FillJacobian();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(rows.jacobian[6 * n + i], kSentinel);
        EXPECT_EQ(rows.bias[n], kSentinel);
        EXPECT_EQ(rows.upper[n], kSentinel);
        return n;
    }
    // One joint of each kind between the two bodies (the second moved to
    // (2, 1)), with parameters set: a hinge with a limit and a spring, a
    // spring, a slider, a fixed joint, a motor and a contact.
    std::vector<Core::Ref<Joint>> OneOfEachKind() {
        B(second)->SetPosition({2, 1});
        auto* nail = new JointHinge();
        nail->SetAnchors({1, 1}, {2, 2});
        nail->SetAxis({0, 1});
        nail->SetLimit(45);
        nail->SetSpring(10, 1);
        auto* slider = new JointSlider();
        slider->SetAxis({1, 1});
        auto* motor = new JointAngularMotor();
        motor->SetMaximum(5);
        return {nail,   new JointSpring(),
                slider, new JointFixed(0.3f),
                motor,  new Contact({1, 2}, {0, 1}, {0, 0}, {2, 1}, 0.25f, 0.3f, 0.5f, 1)};
    }
    std::array<float, 6> Row(int32_t r) const {
        std::array<float, 6> j;
        for (int i = 0; i < 6; ++i) j[i] = rows.jacobian[6 * r + i];
        return j;
    }

    physics_test::WorldGuard guard;
    PhysicsEngine engine;
    ConstraintSolver solver;
    RowAccess rows;
    uint32_t first = 0, second = 0;
};

void ExpectRow(const std::array<float, 6>& actual, const std::array<float, 6>& expected) {
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "entry " << i;
}

}  // namespace

TEST_F(JointTest, NailGetsALimitRowAtEitherEndOfItsRange) {
    const float inf = World::plusInfinity;
    const struct Case {
        float limit, angle;
        int32_t rows;
        JointNail::LimitCase limitCase;
        float error;  // degrees
    } cases[] = {
        {30, 29.995f, 3, JointNail::UpperLimit, -0.005f},  // within 0.01 of the limit
        {30, 29, 2, JointNail::NoLimit, 0},
        {30, -29.995f, 3, JointNail::LowerLimit, 0.005f},
        {0, 0, 3, JointNail::LowerLimit, 0},  // a limit of 0 always holds the angle
        {0, 5, 3, JointNail::UpperLimit, 5},
        {20, 370, 2, JointNail::NoLimit, 0},  // 370 counts as 10
        {9, 370, 3, JointNail::UpperLimit, 1},
        {9, -370, 3, JointNail::LowerLimit, -1},  // -370 counts as -10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " at " << c.angle);
        B(second)->SetOrientation(0);
        auto* nail = new JointNail();
        nail->SetAxis({1, 0});
        nail->SetLimit(c.limit);
        ASSERT_EQ(engine.AddJoint(first, second, nail), nail);
        B(second)->SetOrientation(c.angle);
        EXPECT_EQ(Fill(*nail), c.rows);
        EXPECT_EQ(nail->GetLimitCase(), c.limitCase);
        EXPECT_NEAR(nail->GetLimitError(), c.error, 1e-3f);
        if (c.rows == 3) {
            ExpectRow(Row(2), {0, 0, 1, 0, 0, -1});
            const bool lower = c.limitCase == JointNail::LowerLimit;
            EXPECT_EQ(rows.lower[2], lower ? -inf : 0.0f);
            EXPECT_EQ(rows.upper[2], lower ? 0.0f : inf);
            // b e, in radians; beta is 0 here, so the row only bounds.
            EXPECT_EQ(rows.bias[2], 0.0f);
        }
        engine.RemoveJoint(nail);
    }
}

TEST_F(JointTest, NailAndSpringRowsHoldTheAnchorsTogether) {
    // Anchors at (1, 0) on both bodies; the second moves to (0, 0.5): the
    // separation d = (0, 0.5) is across the axis (1, 0).
    B(first)->SetPosition({0, 0});
    B(second)->SetPosition({2, 0});
    for (bool spring : {false, true}) {
        SCOPED_TRACE(spring ? "spring" : "nail");
        B(second)->SetPosition({2, 0});
        auto* nail = spring ? static_cast<JointNail*>(new JointSpring()) : new JointNail();
        nail->SetAnchors({1, 0}, {1, 0});
        nail->SetAxis({1, 0});
        nail->SetLimit(180);
        nail->SetErrorReduction(0.5f);
        if (spring) nail->SetSpring(100, 2);  // hk = 2, sum 4: f0 = 50 x 2 / 4, s0 = 1 / 4
        engine.AddJoint(first, second, nail);
        B(second)->SetPosition({2, 0.5f});
        ASSERT_EQ(Fill(*nail), 2);
        // Arms: anchor 1 at (1, 0) from c1 = (0, 0); anchor 2 at (1, 0.5) from c2 = (2, 0.5).
        ExpectRow(Row(0), {1, 0, 0, -1, 0, 0});
        ExpectRow(Row(1), {0, 1, 1, 0, -1, 1});
        EXPECT_EQ(rows.bias[0], 0.0f);             // nothing along the axis
        EXPECT_FLOAT_EQ(rows.bias[1], 25 * 0.5f);  // b = 50 x 0.5, times 0.5
        EXPECT_EQ(rows.softness[0], spring ? 0.25f : 0.0f);
        engine.RemoveJoint(nail);
    }
}

TEST_F(JointTest, SliderAndFixedRowsCorrectTheirOffsets) {
    B(first)->SetPosition({0, 0});
    B(second)->SetPosition({3, 0});
    auto* slider = new JointSlider();
    slider->SetAxis({2, 0});
    slider->SetErrorReduction(0.7f);
    engine.AddJoint(first, second, slider);
    auto* fixed = new JointFixed(1.5f);  // clamped to 1
    engine.AddJoint(first, second, fixed);
    EXPECT_EQ(fixed->GetErrorReduction(), 1.0f);
    EXPECT_EQ(JointFixed(-1).GetErrorReduction(), 0.0f);
    EXPECT_EQ(JointFixed().GetErrorReduction(), 0.7f);

    B(second)->SetPosition({3, 0.5f});
    // Slider: perpendicular p = (0, 1), half the centre distance (1.5, 0.25)
    // x p = 1.5; error (0, 0.5) across the axis, b = 50 x 0.7.
    ASSERT_EQ(Fill(*slider), 2);
    ExpectRow(Row(0), {0, 0, 1, 0, 0, -1});
    ExpectRow(Row(1), {0, 1, 1.5f, 0, -1, 1.5f});
    EXPECT_EQ(rows.bias[0], 0.0f);
    EXPECT_FLOAT_EQ(rows.bias[1], 35.0f * 0.5f);
    // Fixed: offset (3, 0) in the first body's frame; the second is 0.5 off
    // in y; b = 50.
    ASSERT_EQ(Fill(*fixed), 3);
    ExpectRow(Row(0), {1, 0, 0, -1, 0, 0});
    ExpectRow(Row(1), {0, 1, 0, 0, -1, 3});
    ExpectRow(Row(2), {0, 0, 1, 0, 0, -1});
    EXPECT_EQ(rows.bias[0], 0.0f);
    EXPECT_FLOAT_EQ(rows.bias[1], 25.0f);
    EXPECT_FLOAT_EQ(rows.bias[2], 0.0f);

    auto* motor = new JointAngularMotor();
    motor->SetTarget(2);
    motor->SetMaximum(7);
    engine.AddJoint(first, second, motor);
    ASSERT_EQ(Fill(*motor), 1);
    ExpectRow(Row(0), {0, 0, 1, 0, 0, -1});
    EXPECT_EQ(rows.bias[0], 2.0f);
    EXPECT_EQ(rows.lower[0], -7.0f);
    EXPECT_EQ(rows.upper[0], 7.0f);
}

TEST_F(JointTest, ContactAsksForRestitutionOrItsPenetration) {
    // Body 1 falls at 2 onto the world, normal (0, 1): the normal row asks
    // for 0.3 x 2 = 0.6; in the post-collision pass for 0.5 / 0.02 = 25,
    // which the solver turns into 25 / 0.02 = 1250.
    B(first)->SetVelocity({0, -2});
    auto* contact = new Contact({0, 0}, {0, 3}, {0, 0}, {0, 0}, 0.5f, 0.3f, 0.5f, 0);
    EXPECT_EQ(contact->GetNormal(), Vector2D(0, 1));
    EXPECT_EQ(contact->GetTangent(), Vector2D(-1, 0));
    ASSERT_EQ(engine.AddContact(first, 0, contact), contact);
    ASSERT_EQ(Fill(*contact), 2);
    ExpectRow(Row(0), {0, 1, 0, 0, -1, 0});
    ExpectRow(Row(1), {-1, 0, 0, 1, 0, 0});
    EXPECT_FLOAT_EQ(rows.bias[0], 0.6f);
    EXPECT_EQ(rows.bias[1], 0.0f);
    EXPECT_EQ(rows.lower[0], 0.0f);
    EXPECT_EQ(rows.upper[0], World::plusInfinity);
    EXPECT_EQ(rows.lower[1], -0.5f);
    EXPECT_EQ(rows.records[1].dependent, 0);
    EXPECT_EQ(rows.records[1].coefficient, 0.5f);

    solver.SetBiasOnly(1);
    Fill(*contact);
    EXPECT_FLOAT_EQ(rows.bias[0], 25.0f);
    rows.records[0].body1 = B(first);
    rows.records[0].body2 = engine.GetStaticBody();
    rows.records[1].body1 = B(first);
    rows.records[1].body2 = engine.GetStaticBody();
    solver.Solve();
    EXPECT_FLOAT_EQ(solver.GetEta(0), 1250.0f);  // scaled by 1 / (J M^-1 J^T) = 1
    solver.SetBiasOnly(0);
}

TEST_F(JointTest, ContactPointsFollowEachBodyFromItsAnchor) {
    // Anchors (0, 0): the offsets are the bodies' positions, so the filled
    // points sit at point + position and the arms are the point itself.
    B(first)->SetPosition({3, 4});
    B(second)->SetPosition({5, 6});
    auto* contact = new Contact({1, 0}, {0, 1}, {0, 0}, {0, 0}, 0, 0, 0, 1);
    engine.AddContact(first, second, contact);
    Fill(*contact);
    ExpectRow(Row(0), {0, 1, 1, 0, -1, -1});
}

TEST_F(JointTest, PenetrationIsRecomputedFromTheMovedPoints) {
    // The first body's point sits 0.5 below the world's (anchor 0.5 above
    // the body); the body then moves up by `lift`.
    const struct Case {
        float lift;
        Vector2D normal;
        float expected;
    } cases[] = {
        {0.2f, {0, 1}, 0.3f},  // still 0.3 apart along the normal
        {0.0f, {0, 1}, 0.5f},
        {0.6f, {0, 1}, 0.0f},   // passed through: the separation turned over
        {0.2f, {0, -1}, 0.0f},  // apart against the normal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lift);
        B(first)->SetPosition({0, 0});
        auto* contact = new Contact({0, 0}, c.normal, {0, 0.5f}, {0, 0}, 0.5f, 0.3f, 0.5f, 0);
        engine.AddContact(first, 0, contact);
        Fill(*contact);
        B(first)->SetPosition({0, c.lift});
        EXPECT_NEAR(contact->RecomputePenetration(), c.expected, 1e-6f);
        engine.RemoveContact(contact);
    }
}

TEST_F(JointTest, SavedFormsRoundTripAndRowCountsAreTheClasss) {
    for (const Core::Ref<Joint>& held : OneOfEachKind()) {
        Joint* joint = held.Get();
        SCOPED_TRACE(joint->GetClassName());
        engine.AddJoint(first, second, joint);
        Fill(*joint);
        const std::vector<uint8_t> saved = SaveObject(joint);
        physics_test::Loaded loaded = LoadObject(saved);
        ASSERT_FALSE(loaded.failed);
        EXPECT_STREQ(loaded.object->GetClassName(), joint->GetClassName());
        EXPECT_EQ(SaveObject(loaded.object.Get()), saved);

        // The saved bias-only flag is not taken.
        const std::size_t data = DataOffset(joint->GetClassName());
        std::vector<uint8_t> flagged = saved;
        flagged[data + 17] = 1;
        EXPECT_FALSE(LoadObject(flagged).failed);
        EXPECT_EQ(World::biasOnly, 0);

        // A saved row count other than the class's would let the joint fill
        // rows it was not given.
        for (int32_t rowsSaved : {0, joint->GetMaxRows() + 1, -1}) {
            std::vector<uint8_t> bytes = saved;
            physics_test::PutInt32(bytes, data + 4, rowsSaved);
            EXPECT_TRUE(LoadObject(bytes).failed) << rowsSaved;
        }
        std::vector<uint8_t> body = saved;
        ASSERT_TRUE(physics_test::ReplaceClassName(body, "Physics2D::RigidBody", "Object"));
        EXPECT_TRUE(LoadObject(body).failed);
    }
}

TEST_F(JointTest, SavedParametersOutsideTheirRangesFailTheFile) {
    std::vector<Core::Ref<Joint>> joints = OneOfEachKind();
    std::vector<std::vector<uint8_t>> saved;
    for (Core::Ref<Joint>& joint : joints) {
        engine.AddJoint(first, second, joint.Get());
        Fill(*joint);
        saved.push_back(SaveObject(joint.Get()));
        EXPECT_FALSE(LoadObject(saved.back()).failed) << joint->GetClassName();
    }
    enum { kNail, kSpring, kSlider, kFixed, kMotor, kContact };
    // A joint's own fields are the last of its record: offsets from the end.
    const struct Case {
        const char* why;
        int joint;
        std::size_t fromEnd;  // 0: the error reduction of the base
        float value;
    } cases[] = {
        // An error reduction above 1 overshoots, and each step grows the error.
        {"error reduction 1.5", kFixed, 0, 1.5f},
        {"negative error reduction", kNail, 0, -0.1f},
        // Nail: ... localAxis (80, 76), worldAxis, stiffness (64), damping (60),
        // limit (56), anchors and arms (48 bytes), reference angle (4).
        {"negative stiffness", kNail, 64, -10.0f},
        {"negative damping", kNail, 60, -1.0f},
        // A spring as weak as 1e-42 gives a softness of 1 / (h k) = infinity.
        {"stiffness of 1e-42", kNail, 64, 1e-42f},
        {"negative limit", kNail, 56, -1.0f},
        {"limit above a turn", kNail, 56, 400.0f},
        {"local axis not a unit vector", kNail, 76, 1e-18f},
        {"local anchor beyond the coordinates", kNail, 48, 2e6f},
        // Slider: localAxis (44), worldAxis, three offsets, reference angle.
        {"slider axis not a unit vector", kSlider, 44, 0.5f},
        // Motor: target (8), maximum (4).
        {"negative motor maximum", kMotor, 4, -5.0f},
        // Contact: point (165), normal (157), ... penetration (13),
        // restitution (9), friction (5), flag (1).
        {"contact normal not a unit vector", kContact, 153, 3.0f},
        {"negative penetration", kContact, 13, -0.5f},
        {"restitution above 1", kContact, 9, 1.5f},
        {"contact point beyond the coordinates", kContact, 165, 2e6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<uint8_t> bytes = saved[static_cast<std::size_t>(c.joint)];
        const std::size_t at = c.fromEnd == 0
                                   ? DataOffset(joints[static_cast<std::size_t>(c.joint)]->GetClassName()) + 13
                                   : bytes.size() - c.fromEnd;
        physics_test::PutFloat(bytes, at, c.value);
        EXPECT_TRUE(LoadObject(bytes).failed);
    }
}
