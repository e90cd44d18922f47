// One physics step of a pyramid of unit boxes on the ground (base 20: 210
// boxes; base 40: 820), after 120 settling steps, over 600 timed steps of
// 1/60 s. Our engine gets its contacts from the scene's analytic contact
// maker (tests/support/PhysicsPyramid.h; the engine has no narrow phase),
// whose time is measured and left out of the solver figure. Box2D 2.4 steps
// the same boxes with sleeping and continuous physics off, twice: with our
// iteration count in both of its passes (velocity and position) and no warm
// starting, as ours solves, and with its own defaults (8 velocity and 3
// position iterations, warm starting).
//
// Counters per step: rows of the solves, row-iterations (rows times sweeps,
// summed over our two passes; Box2D: 2 velocity rows and 1 position row per
// contact point), ns per row-iteration (ours: the step less the contact
// maker; Box2D: its velocity and position solver time from its profile;
// its position passes stop once every contact is within its slop, so its
// row-iterations are an upper bound),
// and the top box's drift over the timed steps, so that a pyramid that
// falls apart cannot win.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "PhysicsPyramid.h"
#include "Physics_Engine.h"

#ifdef AMBLE_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

using PhysicsScenes::Pyramid;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kSettlingSteps = 120;
constexpr int kTimedSteps = 600;
constexpr uint32_t kOurIterations = 150;  // in each of the two passes

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct OurScene {
    Core::Ref<Physics2D::PhysicsEngine> engine{new Physics2D::PhysicsEngine()};
    std::unique_ptr<Pyramid> pyramid;
    Clock::duration contactTime{};

    explicit OurScene(int base) {
        engine->SetAccuracy(static_cast<int32_t>(kOurIterations));
        pyramid = std::make_unique<Pyramid>(*engine, base);
        engine->SetContactListUpdate(&MakeContacts);
        engine->SetContactListUpdateData(reinterpret_cast<uintptr_t>(this));
        engine->PostCollisionUpdate(kStep);  // the frame the boxes were placed in
    }
    ~OurScene() { engine->Reset(); }

    static void MakeContacts(Physics2D::PhysicsEngine*, uintptr_t data) {
        auto* scene = reinterpret_cast<OurScene*>(data);
        const Clock::time_point start = Clock::now();
        scene->pyramid->AddContacts();
        scene->contactTime += Clock::now() - start;
    }
    // One frame; adds the rows of both passes to `rows`.
    void Step(double& rows) {
        engine->Update(kStep);
        rows += engine->GetSolver().GetRowCount();
        engine->PostCollisionUpdate(kStep);
        rows += engine->GetSolver().GetRowCount();
    }
};

void BM_OurPyramid(benchmark::State& state) {
    const int base = static_cast<int>(state.range(0));
    OurScene scene(base);
    double rows = 0;
    for (int i = 0; i < kSettlingSteps; ++i) scene.Step(rows);
    const Math::Vector2D settled = scene.pyramid->Top().GetPosition();
    rows = 0;
    scene.contactTime = {};
    const Clock::time_point start = Clock::now();
    for (auto _ : state) scene.Step(rows);
    const double total = Seconds(Clock::now() - start);
    const double steps = static_cast<double>(state.iterations());
    const double solver = total - Seconds(scene.contactTime);
    const double rowIterations = rows * kOurIterations;
    state.counters["boxes"] = Pyramid::BoxCount(base);
    state.counters["rows"] = rows / steps;
    state.counters["row_iterations"] = rowIterations / steps;
    state.counters["contacts_us"] = Seconds(scene.contactTime) / steps * 1e6;
    state.counters["solver_us"] = solver / steps * 1e6;
    state.counters["ns_per_row_iteration"] = solver / rowIterations * 1e9;
    state.counters["top_drift"] = (scene.pyramid->Top().GetPosition() - settled).Length();
}
BENCHMARK(BM_OurPyramid)->Arg(20)->Arg(40)->Iterations(kTimedSteps)->Unit(benchmark::kMicrosecond);

#ifdef AMBLE_HAVE_BOX2D

struct Box2DScene {
    b2World world{b2Vec2(0.0f, -Pyramid::kGravity)};
    b2Body* top = nullptr;

    Box2DScene(int base, bool warmStart) {
        world.SetAllowSleeping(false);
        world.SetContinuousPhysics(false);
        world.SetWarmStarting(warmStart);
        b2BodyDef groundDef;
        groundDef.position.Set(0.0f, -1.0f);
        b2PolygonShape groundShape;
        groundShape.SetAsBox(200.0f, 1.0f);
        world.CreateBody(&groundDef)->CreateFixture(&groundShape, 0.0f);
        b2PolygonShape box;
        box.SetAsBox(Pyramid::kHalf, Pyramid::kHalf);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.friction = Pyramid::kFriction;
        fixture.restitution = 0.0f;
        for (int row = 0; row < base; ++row) {
            for (int i = 0; i < base - row; ++i) {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                const Math::Vector2D p = Pyramid::StartPosition(base, row, i);
                def.position.Set(p.x, p.y);
                top = world.CreateBody(&def);
                top->CreateFixture(&fixture);
            }
        }
    }
    int ContactPoints() {
        int points = 0;
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
            if (c->IsTouching()) points += c->GetManifold()->pointCount;
        return points;
    }
};

// Arguments: base, velocity iterations, position iterations, warm starting.
void BM_Box2DPyramid(benchmark::State& state) {
    const int base = static_cast<int>(state.range(0));
    const int velocityIterations = static_cast<int>(state.range(1));
    const int positionIterations = static_cast<int>(state.range(2));
    Box2DScene scene(base, state.range(3) != 0);
    for (int i = 0; i < kSettlingSteps; ++i) scene.world.Step(kStep, velocityIterations, positionIterations);
    const b2Vec2 settled = scene.top->GetPosition();
    double points = 0, solverMs = 0;
    for (auto _ : state) {
        scene.world.Step(kStep, velocityIterations, positionIterations);
        const b2Profile& profile = scene.world.GetProfile();
        solverMs += profile.solveVelocity + profile.solvePosition;
        points += scene.ContactPoints();
    }
    const double steps = static_cast<double>(state.iterations());
    const double rowIterations = points * (2.0 * velocityIterations + positionIterations);
    state.counters["boxes"] = Pyramid::BoxCount(base);
    state.counters["points"] = points / steps;
    state.counters["rows"] = 3 * points / steps;
    state.counters["row_iterations"] = rowIterations / steps;
    state.counters["solver_us"] = solverMs / steps * 1e3;
    state.counters["ns_per_row_iteration"] = solverMs * 1e-3 / rowIterations * 1e9;
    const b2Vec2 drift = scene.top->GetPosition() - settled;
    state.counters["top_drift"] = drift.Length();
}
constexpr int kBox2DVelocityIterations = 8;  // Box2D's defaults
constexpr int kBox2DPositionIterations = 3;
BENCHMARK(BM_Box2DPyramid)
    ->ArgNames({"base", "velocity_iterations", "position_iterations", "warm"})
    ->Args({20, kOurIterations, kOurIterations, 0})
    ->Args({20, kBox2DVelocityIterations, kBox2DPositionIterations, 1})
    ->Args({40, kOurIterations, kOurIterations, 0})
    ->Args({40, kBox2DVelocityIterations, kBox2DPositionIterations, 1})
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
