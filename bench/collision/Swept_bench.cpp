// One geometry pair test between two moving objects, each a square of four
// segments around a circle. The objects pass each other 2 units apart, so
// every sub-step runs all four swept tests (the most a pair test costs).
// The sub-step count follows from the distance moved: 0.4 gives 1, 5 gives
// 5 and 20 gives 20.
#include <benchmark/benchmark.h>

#include "Collision_DynamicObject.h"

namespace {

using Collision2D::CollisionActor;
using Collision2D::CollisionAnimation;
using Collision2D::CollisionFrame;
using Collision2D::DynamicObject;
using Collision2D::VyxRect;

CollisionActor* MakeActor() {
    auto* actor = new CollisionActor();
    auto* animation = new CollisionAnimation();
    auto* frame = new CollisionFrame();
    frame->SetBoundingRectangle(VyxRect(5, -5, 5, -5), true);
    // Clockwise, so that the left normals face outward.
    frame->AddLineSegment({-5, -5}, {-5, 5}, 1, true);
    frame->AddLineSegment({-5, 5}, {5, 5}, 2, true);
    frame->AddLineSegment({5, 5}, {5, -5}, 3, true);
    frame->AddLineSegment({5, -5}, {-5, -5}, 4, true);
    frame->AddCircle({0, 0}, 3, 5, true);
    animation->AddCollisionFrame(frame);
    actor->AddCollisionAnimation(animation);
    return actor;
}

void Place(DynamicObject& o, CollisionActor* actor, int32_t slot, Math::Vector2D from, Math::Vector2D to) {
    o.SetCollisionActor(actor, 0, 0);
    o.SetCollisionType(1);
    o.SetCollisionThickness(4.0f);
    o.SetCanCollid(0, 1);
    o.slot = slot;
    o.SetOldPosition(from);
    o.SetPosition(to);
    o.Prepare();
}

void BM_GeometryPairPassing(benchmark::State& state) {
    const float distance = static_cast<float>(state.range(0)) / 10.0f;
    CollisionActor* actor = MakeActor();
    {
        DynamicObject a;
        DynamicObject b;
        Place(a, actor, 1, {-distance / 2, 0}, {distance / 2, 0});
        Place(b, actor, 2, {distance / 2, 12}, {-distance / 2, 12});
        for (auto _ : state) {
            a.TestGeometryPair(&b, 0);
            benchmark::DoNotOptimize(a.subStepEndPosition);
        }
        if (a.collisionBuffer.GetUsedDGEO_C() != 0) state.SkipWithError("the objects touched");
        state.counters["substeps"] = static_cast<double>(a.subStepCount);
        state.SetItemsProcessed(state.iterations());
    }
    CollisionActor::Destroy(actor);
}

}  // namespace

// Distance moved in tenths: 0.4, 5 and 20 units.
BENCHMARK(BM_GeometryPairPassing)->Arg(4)->Arg(50)->Arg(200);
