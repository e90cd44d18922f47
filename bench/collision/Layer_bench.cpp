// One collision step of the shared scene (tests/support/CollisionScene.h):
// N movers on scripted paths among 3 N statics, the world growing with N so
// that the density stays fixed. The same scene in Box2D 2.4 is the peer:
// its bodies are moved along the same paths with SetTransform, then only
// its broad phase (FindNewContacts) and narrow phase (Collide) run, and
// b2TimeOfImpact on every broad-phase pair stands for our swept tests.
// Both sides count the movers that meet something during a step: ours
// report a contact when shapes meet while moving (overlaps present at the
// start of a step give none, at thickness 0), Box2D's time of impact finds
// the pairs that touch during the step after being apart at its start
// (e_touching at a time above 0). Box2D also counts the movers its narrow phase finds
// overlapping at the end of the step, which includes pairs that overlap
// for many steps (the scripted paths do not part them).
//
// SideBySide runs one step of each in every iteration and reports both
// times and their ratio (ours / Box2D), each step timed on the thread's CPU
// clock: on the wall clock a loaded machine's time slices fall on either
// side by chance, and the verdict flipped with the load. CollisionLayerEmptyCells shows that a step does not pay for empty
// grid cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CollisionScene.h"
#include "ProcessCpu.h"

#ifdef AMBLE_HAVE_BOX2D
#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>
#endif

namespace {

using namespace collision_scene;

constexpr int kSizes[] = {50, 200, 800};

// Steps one side's scene of N movers for the benchmark and reports the time
// per mover and the movers in contact per step.
template <class Side>
void StepScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(Options{n});
    Side side(scene);
    int64_t contacts = 0;
    for (auto _ : state) contacts += side.Step();
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["in_contact"] = static_cast<double>(contacts) / static_cast<double>(state.iterations());
    state.SetComplexityN(n);
}

// One mover in a partition of `cells` x `cells` cells of 64: the cost of a
// step must not grow with the empty cells.
void CollisionLayerEmptyCells(benchmark::State& state) {
    Options options;
    options.movers = 1;
    options.gridCells = static_cast<int32_t>(state.range(0));
    Scene scene(options);
    SceneLayer layer(scene);
    if (layer.engine.GetLayer(0)->GetPartition().columns != options.gridCells) state.SkipWithError("unexpected grid");
    for (auto _ : state) benchmark::DoNotOptimize(layer.Step());
}

#ifdef AMBLE_HAVE_BOX2D
// Box2D works in metres: one metre is 15 units, the game's physics scale.
constexpr float kScale = 1.0f / 15.0f;
constexpr float kRadians = 0.017453292f;

class Box2DScene {
public:
    explicit Box2DScene(Scene& sceneToStep) : scene(sceneToStep), world(b2Vec2(0.0f, 0.0f)) {
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        for (const StaticShape& s : scene.statics) {
            if (s.circle) {
                b2CircleShape round;
                round.m_p.Set(s.a.x * kScale, s.a.y * kScale);
                round.m_radius = s.radius * kScale;
                ground->CreateFixture(&round, 0.0f);
            } else {
                b2EdgeShape edge;
                edge.SetTwoSided(b2Vec2(s.a.x * kScale, s.a.y * kScale), b2Vec2(s.b.x * kScale, s.b.y * kScale));
                ground->CreateFixture(&edge, 0.0f);
            }
        }
        for (std::size_t i = 0; i < scene.movers.size(); ++i) {
            const Mover& m = scene.movers[i];
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(m.position.x * kScale, m.position.y * kScale);
            def.angle = m.angle * kRadians;
            def.userData.pointer = i + 1;
            b2Body* body = world.CreateBody(&def);
            b2CircleShape round;
            b2PolygonShape square;
            b2FixtureDef fixture;
            fixture.density = 1.0f;
            if (m.circle) {
                round.m_radius = kSize / 2 * kScale;
                fixture.shape = &round;
            } else {
                square.SetAsBox(kSize / 2 * kScale, kSize / 2 * kScale);
                fixture.shape = &square;
            }
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
        previous.resize(bodies.size());
        touched.resize(bodies.size());
        manager().FindNewContacts();
    }

    // Advances the scene, moves the bodies and counts the movers that meet
    // something during the step (time of impact); `overlapping` receives
    // the movers the narrow phase finds touching.
    int Step(int* overlapping = nullptr) {
        scene.Advance();
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            previous[i] = bodies[i]->GetTransform();
            const Mover& m = scene.movers[i];
            bodies[i]->SetTransform(b2Vec2(m.position.x * kScale, m.position.y * kScale), m.angle * kRadians);
            touched[i] = 0;
        }
        manager().FindNewContacts();
        manager().Collide();
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            b2Fixture* fa = c->GetFixtureA();
            b2Fixture* fb = c->GetFixtureB();
            b2TOIInput input;
            input.proxyA.Set(fa->GetShape(), c->GetChildIndexA());
            input.proxyB.Set(fb->GetShape(), c->GetChildIndexB());
            input.sweepA = SweepOf(fa->GetBody());
            input.sweepB = SweepOf(fb->GetBody());
            input.tMax = 1.0f;
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            const bool met = output.state == b2TOIOutput::e_touching && output.t > 0.0f;
            const uint8_t mark = (met ? kMet : 0) | (c->IsTouching() ? kOverlapping : 0);
            Touch(fa->GetBody(), mark);
            Touch(fb->GetBody(), mark);
        }
        int met = 0, overlaps = 0;
        for (uint8_t t : touched) {
            met += (t & kMet) ? 1 : 0;
            overlaps += (t & kOverlapping) ? 1 : 0;
        }
        if (overlapping) *overlapping = overlaps;
        return met;
    }

private:
    b2ContactManager& manager() { return const_cast<b2ContactManager&>(world.GetContactManager()); }

    // The body's motion of this step (still for the ground).
    b2Sweep SweepOf(b2Body* body) const {
        const b2Transform& now = body->GetTransform();
        const uintptr_t index = body->GetUserData().pointer;
        const b2Transform& before = index ? previous[index - 1] : now;
        b2Sweep sweep;
        sweep.localCenter.SetZero();
        sweep.c0 = before.p;
        sweep.c = now.p;
        sweep.a0 = before.q.GetAngle();
        sweep.a = now.q.GetAngle();
        sweep.alpha0 = 0.0f;
        return sweep;
    }
    static constexpr uint8_t kMet = 1, kOverlapping = 2;
    void Touch(b2Body* body, uint8_t mark) {
        const uintptr_t index = body->GetUserData().pointer;
        if (index) touched[index - 1] |= mark;
    }

    Scene& scene;
    b2World world;
    std::vector<b2Body*> bodies;
    std::vector<b2Transform> previous;
    std::vector<uint8_t> touched;
};

// One step of each side per iteration, timed apart on the thread's CPU
// clock; the ratio is ours over Box2D's.
void SideBySide(benchmark::State& state) {
    using TestSupport::ThreadCpuSeconds;
    const int n = static_cast<int>(state.range(0));
    Scene ours(Options{n});
    Scene peer(Options{n});
    SceneLayer layer(ours);
    Box2DScene box2d(peer);
    double oursSeconds = 0, peerSeconds = 0;
    int64_t oursContacts = 0, peerContacts = 0, peerOverlaps = 0;
    for (auto _ : state) {
        int overlapping = 0;
        const double t0 = ThreadCpuSeconds();
        oursContacts += layer.Step();
        const double t1 = ThreadCpuSeconds();
        peerContacts += box2d.Step(&overlapping);
        const double t2 = ThreadCpuSeconds();
        peerOverlaps += overlapping;
        oursSeconds += t1 - t0;
        peerSeconds += t2 - t1;
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["ours_us"] = oursSeconds / steps * 1e6;
    state.counters["box2d_us"] = peerSeconds / steps * 1e6;
    state.counters["ratio"] = oursSeconds / peerSeconds;
    state.counters["ours_contacts"] = static_cast<double>(oursContacts) / steps;
    state.counters["box2d_contacts"] = static_cast<double>(peerContacts) / steps;
    state.counters["box2d_overlaps"] = static_cast<double>(peerOverlaps) / steps;
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

[[maybe_unused]] const bool kRegistered = [] {
    benchmark::RegisterBenchmark("CollisionLayerStep", &StepScene<SceneLayer>)->Apply(Sizes)->Complexity(benchmark::oN);
    benchmark::RegisterBenchmark("CollisionLayerEmptyCells", &CollisionLayerEmptyCells)
        ->Arg(82)
        ->Arg(401)
        ->Unit(benchmark::kMicrosecond);
#ifdef AMBLE_HAVE_BOX2D
    benchmark::RegisterBenchmark("Box2DStep", &StepScene<Box2DScene>)->Apply(Sizes)->Complexity(benchmark::oN);
    benchmark::RegisterBenchmark("SideBySide", &SideBySide)->Apply(Sizes);
#endif
    return true;
}();

}  // namespace
