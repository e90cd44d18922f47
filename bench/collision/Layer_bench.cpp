// One collision step of a layer with N moving objects (boxes drawn by four
// segments and circles, geometry tests) among S static segments, at a fixed
// density of movers: the world grows with N. The same scene stepped in
// Box2D 2.4 (zero gravity, circles and boxes, static edges) gives the peer
// figure. Counters: cost per moving object; the complexity fit shows the
// growth in N.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Collision_Engine.h"

#ifdef AMBLE_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

using Collision2D::CollisionActor;
using Collision2D::CollisionAnimation;
using Collision2D::CollisionEngine;
using Collision2D::CollisionFrame;
using Collision2D::DynamicObject;
using Collision2D::StaticCollisionLineSegment;
using Collision2D::VyxRect;
using Math::Vector2D;

constexpr float kAreaPerMover = 80.0f * 80.0f;  // world units^2 per moving object
constexpr float kSize = 20.0f;                  // box side and circle diameter
constexpr float kSegmentLength = 40.0f;
constexpr float kSpeed = 2.0f;  // units per step

struct Mover {
    Vector2D position;
    Vector2D velocity;
    bool circle;
};

struct Scene {
    float side;
    std::vector<Mover> movers;
    std::vector<std::pair<Vector2D, Vector2D>> segments;

    Scene(int movers, int statics) {
        side = std::sqrt(kAreaPerMover * static_cast<float>(movers));
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> where(kSize, side - 2 * kSize);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (int i = 0; i < movers; ++i) {
            float a = angle(random);
            this->movers.push_back({{where(random), where(random)}, {kSpeed * std::cos(a), kSpeed * std::sin(a)}, i % 2 == 1});
        }
        for (int i = 0; i < statics; ++i) {
            Vector2D a(where(random), where(random));
            float t = angle(random);
            segments.push_back({a, a + Vector2D(kSegmentLength * std::cos(t), kSegmentLength * std::sin(t))});
        }
    }

    // Moves every object one step, turning back at the world's edges.
    void Advance() {
        for (Mover& m : movers) {
            m.position += m.velocity;
            if (m.position.x < 0 || m.position.x > side - kSize) m.velocity.x = -m.velocity.x;
            if (m.position.y < 0 || m.position.y > side - kSize) m.velocity.y = -m.velocity.y;
        }
    }
};

CollisionActor* MakeActor(bool circle) {
    auto* actor = new CollisionActor();
    auto* animation = new CollisionAnimation();
    auto* frame = new CollisionFrame();
    frame->SetBoundingRectangle(VyxRect(kSize, 0, kSize, 0), true);
    if (circle) {
        frame->AddCircle({kSize / 2, kSize / 2}, kSize / 2, 1, true);
    } else {
        frame->AddLineSegment({0, 0}, {kSize, 0}, 1, true);
        frame->AddLineSegment({kSize, 0}, {kSize, kSize}, 2, true);
        frame->AddLineSegment({kSize, kSize}, {0, kSize}, 3, true);
        frame->AddLineSegment({0, kSize}, {0, 0}, 4, true);
    }
    animation->AddCollisionFrame(frame);
    actor->AddCollisionAnimation(animation);
    return actor;
}

void CollisionLayerStep(benchmark::State& state, int statics) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, statics);
    CollisionActor* box = MakeActor(false);
    CollisionActor* circle = MakeActor(true);
    {
        CollisionEngine engine;
        engine.Clear();
        engine.AddLayer();
        const int32_t side = static_cast<int32_t>(scene.side);
        engine.SetLayerPartition(0, {0, 0}, side, side, 64);
        std::vector<uint32_t> ids;
        for (const Mover& m : scene.movers) {
            auto* o = new DynamicObject();
            o->SetCollisionActor(m.circle ? circle : box, 0, 0);
            o->SetCollisionType(1);
            for (int z = 0; z < Collision2D::kCanCollideEntries; ++z) o->SetCanCollid(static_cast<uint32_t>(z), 1);
            ids.push_back(engine.AddObject(o, 0, m.position));
            o->SetOldPosition(m.position);
        }
        for (const auto& s : scene.segments) {
            auto* shape = new StaticCollisionLineSegment();
            shape->SetLineSegment(Math::LineSegment2D(s.first, s.second));
            engine.AddObject(shape, 0, {});
        }
        int64_t results = 0;
        for (auto _ : state) {
            scene.Advance();
            for (std::size_t i = 0; i < ids.size(); ++i) engine.SetObjectPosition(ids[i], scene.movers[i].position);
            engine.Update(1.0f / 60.0f);
            for (uint32_t id : ids) results += engine.ObjectInCollision(id) ? 1 : 0;
        }
        state.counters["per_object"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * n,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["in_contact"] = static_cast<double>(results) / static_cast<double>(state.iterations());
        state.SetComplexityN(n);
        engine.Clear();
    }
    CollisionActor::Destroy(box);
    CollisionActor::Destroy(circle);
}

// One family per static count, so each complexity fit is over N alone.
void RegisterScenes(const char* name, void (*function)(benchmark::State&, int)) {
    for (int statics : {0, 500, 2000}) {
        std::string title = std::string(name) + "/statics:" + std::to_string(statics);
        benchmark::RegisterBenchmark(title.c_str(), function, statics)
            ->Arg(50)
            ->Arg(200)
            ->Arg(800)
            ->Unit(benchmark::kMicrosecond)
            ->Complexity(benchmark::oN);
    }
}


#ifdef AMBLE_HAVE_BOX2D
// Box2D works in metres: one metre is 15 units, the game's physics scale.
constexpr float kScale = 1.0f / 15.0f;

void Box2DStep(benchmark::State& state, int statics) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, statics);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef wallsDef;
    b2Body* walls = world.CreateBody(&wallsDef);
    auto edge = [&](Vector2D a, Vector2D b) {
        b2EdgeShape shape;
        shape.SetTwoSided(b2Vec2(a.x * kScale, a.y * kScale), b2Vec2(b.x * kScale, b.y * kScale));
        walls->CreateFixture(&shape, 0.0f);
    };
    for (const auto& s : scene.segments) edge(s.first, s.second);
    const float side = scene.side;
    edge({0, 0}, {side, 0});
    edge({side, 0}, {side, side});
    edge({side, side}, {0, side});
    edge({0, side}, {0, 0});
    for (const Mover& m : scene.movers) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set((m.position.x + kSize / 2) * kScale, (m.position.y + kSize / 2) * kScale);
        def.linearVelocity.Set(m.velocity.x * 60.0f * kScale, m.velocity.y * 60.0f * kScale);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.density = 1.0f;
        fixture.restitution = 1.0f;
        fixture.friction = 0.0f;
        b2CircleShape round;
        b2PolygonShape square;
        if (m.circle) {
            round.m_radius = kSize / 2 * kScale;
            fixture.shape = &round;
        } else {
            square.SetAsBox(kSize / 2 * kScale, kSize / 2 * kScale);
            fixture.shape = &square;
        }
        body->CreateFixture(&fixture);
    }
    for (auto _ : state) {
        world.Step(1.0f / 60.0f, 8, 3);
        benchmark::DoNotOptimize(world.GetContactCount());
    }
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}

#endif

[[maybe_unused]] const bool kRegistered = [] {
    RegisterScenes("CollisionLayerStep", &CollisionLayerStep);
#ifdef AMBLE_HAVE_BOX2D
    RegisterScenes("Box2DStep", &Box2DStep);
#endif
    return true;
}();

}  // namespace
