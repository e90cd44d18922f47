// The constraint solver on hand-made rows: one sweep against hand-computed
// values, bounds that follow a normal row, multipliers kept between passes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "PhysicsTestSupport.h"
#include "Physics_ConstraintSolver.h"
#include "Physics_RigidBody.h"

using namespace Physics2D;
using Math::Vector2D;

namespace {

class SolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::step = 0.5f;
        World::inverseStep = 2.0f;
        World::plusInfinity = 3.4028235e38f;
    }

    // A body of mass m and inertia i.
    static Core::Ref<RigidBody> Body(float m, float i) {
        return Core::Ref<RigidBody>(new RigidBody(MassProperties(m, i, {}), RigidBody::Euler, nullptr, nullptr, 0));
    }

    // Prepares a pass of `rows` rows between `body` (slot 0) and the fixed
    // one (slot 1), each row J with bias c and bounds [lo, hi].
    void Pass(uint32_t rows, const std::array<float, 6>& J, float c, float lo, float hi) {
        solver.Resize(rows, 2);
        RowAccess access = solver.RowsFrom(0);
        for (uint32_t k = 0; k < rows; ++k) {
            for (int i = 0; i < 6; ++i) access.jacobian[6 * k + i] = J[i];
            access.bias[k] = c;
            access.lower[k] = lo;
            access.upper[k] = hi;
            access.records[k].body1 = body;
            access.records[k].body2 = fixed;
        }
        body->SetAccumulator(solver.GetAccumulator(0));
        fixed->SetAccumulator(solver.GetAccumulator(1));
    }

    physics_test::WorldGuard guard;
    ConstraintSolver solver;
    Core::Ref<RigidBody> body = Body(2, 4);
    Core::Ref<RigidBody> fixed = Body(0, 0);
};

const std::array<float, 6> kAlongX = {1, 0, 0, -1, 0, 0};

}  // namespace

TEST_F(SolverTest, OneRigidRowIsSolvedInTheFirstSweepAndStays) {
    // Free body (inverse mass 0.5) moving at (1, 0) under a force (2, 0);
    // h = 0.5. eta = c / h - J (m^-1 F + v / h) = 6 - (1 + 2) = 3, and
    // J M^-1 J^T = 0.5, so lambda = 3 / 0.5 = 6 and a = M^-1 J^T lambda = (3, 0, 0).
    body->SetVelocity({1, 0});
    const float c = 3.0f;
    float lambdaAfterOne = 0;
    for (uint32_t sweeps : {1u, 10u}) {
        SCOPED_TRACE(sweeps);
        Pass(1, kAlongX, c, -World::plusInfinity, World::plusInfinity);
        // A force on the body, as the engine's pre-step leaves it.
        body->AddForce(new ConstantForce({}, {2, 0}, 0, ConstantForce::ForceOnly));
        body->PreStep(0.5f);
        body->RemoveAllForces();
        solver.iterations = sweeps;
        solver.Solve();
        EXPECT_EQ(solver.GetLambda(0), 6.0f);
        EXPECT_EQ(solver.GetAccumulator(0)[0], 3.0f);
        EXPECT_EQ(solver.GetAccumulator(1)[0], 0.0f);
        if (sweeps == 1) lambdaAfterOne = solver.GetLambda(0);
    }
    EXPECT_EQ(lambdaAfterOne, 6.0f);
    // Integrated, the row's velocity J v is the bias it asked for.
    body->Integrate(0.5f);
    EXPECT_EQ(body->GetVelocity().x, c);
}

TEST_F(SolverTest, FrictionRowsAreBoundedByTheirNormalRowsMultiplier) {
    // Row 0 (normal, y) settles at lambda 4; row 1 (friction, x, coefficient
    // 0.5) is held within [-2, 2] whatever its own bounds say. A row whose
    // lower bound is above its upper one ends at the lower.
    World::step = 1.0f;
    World::inverseStep = 1.0f;
    body = Body(1, 1);
    const struct Case {
        float frictionBias;
        float expected;
    } cases[] = {{10, 2}, {-10, -2}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frictionBias);
        Pass(3, {0, 1, 0, 0, -1, 0}, 4.0f, 0, World::plusInfinity);
        RowAccess rows = solver.RowsFrom(0);
        for (int i = 0; i < 6; ++i) rows.jacobian[6 + i] = kAlongX[i];
        rows.bias[1] = c.frictionBias;
        rows.lower[1] = -100;
        rows.upper[1] = 100;
        rows.records[1].dependent = 0;
        rows.records[1].coefficient = 0.5f;
        // Row 2 acts on the angle alone, bounds [1, -1].
        for (int i = 0; i < 6; ++i) rows.jacobian[12 + i] = i == 2 ? 1.0f : 0.0f;
        rows.bias[2] = 0;
        rows.lower[2] = 1;
        rows.upper[2] = -1;
        solver.iterations = 10;
        solver.Solve();
        EXPECT_EQ(solver.GetLambda(0), 4.0f);
        EXPECT_EQ(solver.GetLambda(1), c.expected);
        EXPECT_EQ(solver.GetLambda(2), 1.0f);
    }
}

TEST_F(SolverTest, MultipliersStayUnlessTheRowsOutgrowTheArrays) {
    solver.iterations = 10;
    Pass(10, kAlongX, 3.0f, -World::plusInfinity, World::plusInfinity);
    solver.Solve();
    ASSERT_NE(solver.GetLambda(0), 0.0f);

    // 11 rows reallocate: every multiplier starts at 0.
    Pass(11, kAlongX, 5.0f, -World::plusInfinity, World::plusInfinity);
    for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(solver.GetLambda(k), 0.0f) << k;
    solver.Solve();
    std::vector<float> previous;
    for (uint32_t k = 0; k < 11; ++k) previous.push_back(solver.GetLambda(k));

    // Back to 10: kept; warm starting begins from 0.9 of them (no sweep here).
    Pass(10, kAlongX, 5.0f, -World::plusInfinity, World::plusInfinity);
    for (uint32_t k = 0; k < 10; ++k) EXPECT_EQ(solver.GetLambda(k), previous[k]) << k;
    solver.warmStart = 1;
    solver.iterations = 0;
    solver.Solve();
    float accumulated = 0;
    for (uint32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(solver.GetLambda(k), previous[k] * 0.9f) << k;
        accumulated += solver.GetLambda(k) * 0.5f;
    }
    EXPECT_FLOAT_EQ(solver.GetAccumulator(0)[0], accumulated);

    // Without warm starting the first sweep starts from 0.
    solver.warmStart = 0;
    Pass(10, kAlongX, 5.0f, -World::plusInfinity, World::plusInfinity);
    solver.Solve();
    EXPECT_EQ(solver.GetLambda(3), 0.0f);

    // A pass of no rows zeroes the accumulators and keeps the multipliers.
    Pass(10, kAlongX, 5.0f, -World::plusInfinity, World::plusInfinity);
    solver.iterations = 10;
    solver.Solve();
    const float kept = solver.GetLambda(0);
    solver.Resize(0, 2);
    solver.Solve();
    EXPECT_EQ(solver.GetLambda(0), kept);
    EXPECT_EQ(solver.GetAccumulator(0)[0], 0.0f);
}

TEST_F(SolverTest, BiasOnlyRowsAskForTheirBiasOverTheStepAlone) {
    // The post-collision pass: eta = c / h, whatever the body's velocity.
    body->SetVelocity({100, 0});
    Pass(1, kAlongX, 3.0f, 0, World::plusInfinity);
    solver.SetBiasOnly(1);
    EXPECT_EQ(World::biasOnly, 1);
    solver.Solve();
    EXPECT_EQ(solver.GetLambda(0), 12.0f);  // (3 x 2) / 0.5
    solver.SetBiasOnly(0);
    EXPECT_EQ(World::biasOnly, 0);
}
