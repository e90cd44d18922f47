// Integrators: one step of each kind with a constant derivative, and their
// saved form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Core_Object.h"
#include "PhysicsTestSupport.h"
#include "Physics_ODESolver.h"

using namespace Physics2D;
using physics_test::DataOffset;
using physics_test::LoadObject;
using physics_test::SaveObject;

namespace {

void ConstantDerivative(float, const float*, float* out, RigidBody*) {
    out[0] = 1.0f;
    out[1] = 2.0f;
    out[2] = 3.0f;
}

struct Kind {
    const char* name;
    std::function<ODESolver*(const float*)> make;
    // Vectors saved after state and result.
    int workVectors;
};

const Kind kKinds[] = {
    {"Physics2D::ODESolverEuler", [](const float* s) { return new ODESolverEuler(&ConstantDerivative, s, 3, nullptr); },
     0},
    {"Physics2D::ODESolverHeun", [](const float* s) { return new ODESolverHeun(&ConstantDerivative, s, 3, nullptr); },
     1},
    {"Physics2D::ODESolverRungeKuttaN4",
     [](const float* s) { return new ODESolverRungeKuttaN4(&ConstantDerivative, s, 3, nullptr); }, 4},
};

}  // namespace

TEST(ODESolverTest, OneStepOfAConstantDerivative) {
    // h = 0.5 from (0, 0, 0) with derivative (1, 2, 3): Euler gives h k
    // exactly; Heun's h 0.5 (k + k) is the same; Runge-Kutta's weight is the
    // single-precision 0.166667, so it gives h 0.166667 (6 k), slightly
    // above h k.
    const float zero[3] = {0, 0, 0};
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Core::Ref<ODESolver> solver(kind.make(zero));
        solver->Step(0.5f);
        for (int i = 0; i < 3; ++i) {
            const float k = static_cast<float>(i + 1);
            const float expected = kind.workVectors == 4 ? 0.5f * 0.166667f * (6.0f * k) : 0.5f * k;
            EXPECT_EQ(solver->GetState()[i], expected) << "entry " << i;
            EXPECT_EQ(solver->GetResult()[i], expected) << "entry " << i;
        }
        EXPECT_EQ(solver->GetTime(), 0.5f);
        if (kind.workVectors == 4) {
            EXPECT_NE(solver->GetState()[0], 0.5f);
        }
    }
}

TEST(ODESolverTest, SavedFormRoundTripsAndKeepsTimeAndVectors) {
    const float start[3] = {1.5f, -2.0f, 0.25f};
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Core::Ref<ODESolver> solver(kind.make(start));
        solver->Step(0.25f);
        solver->Step(0.125f);
        const std::vector<uint8_t> saved = SaveObject(solver.Get());
        // state, result (int32 count + 3 floats each), time, working vectors.
        EXPECT_EQ(saved.size(), DataOffset(kind.name) + 2 * 16 + 4 + kind.workVectors * 16u);

        physics_test::Loaded loaded = LoadObject(saved);
        ASSERT_FALSE(loaded.failed);
        auto* copy = dynamic_cast<ODESolver*>(loaded.object.Get());
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetClassName(), kind.name);
        EXPECT_EQ(copy->GetTime(), 0.375f);
        EXPECT_EQ(copy->GetState(), solver->GetState());
        EXPECT_EQ(SaveObject(copy), saved);
    }
}

TEST(ODESolverTest, DamagedVectorsFailTheFile) {
    const float start[3] = {1, 2, 3};
    Core::Ref<ODESolver> solver(kKinds[2].make(start));
    const std::vector<uint8_t> saved = SaveObject(solver.Get());
    const std::size_t data = DataOffset(kKinds[2].name);
    const std::size_t result = data + 16, time = data + 32, k4 = data + 36 + 3 * 16;
    struct Damage {
        const char* why;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        // Two floats of the result, then the time read from its third float:
        // the vectors no longer have one length.
        {"result shorter than the state", [&](auto& b) { physics_test::PutInt32(b, result, 2); }},
        {"negative count", [&](auto& b) { physics_test::PutInt32(b, data, -1); }},
        {"count beyond the bytes", [&](auto& b) { physics_test::PutInt32(b, k4, 1000000); }},
        {"time not finite", [&](auto& b) { physics_test::PutFloat(b, time, std::nanf("")); }},
        {"truncated", [&](auto& b) { b.resize(b.size() - 1); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.why);
        std::vector<uint8_t> bytes = saved;
        damage.apply(bytes);
        EXPECT_TRUE(LoadObject(bytes).failed);
    }
}
