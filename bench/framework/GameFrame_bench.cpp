// The game frame of a synthetic level shaped like the busiest stage, run by
// a real Orvane::Game whose scene draws through a recording renderer (no
// OpenGL drawing): 148 objects (124 in "Main", 24 in the HUD layer), 100
// sprites with collision objects (10 of them on rigid bodies), about 400
// static segments, 10 objects with a Lua "Update", 2 mount pairs. Also the
// framework's own passes alone (no collision, no physics, no scripts, no
// drawing) and the contact callback for 100 bodies of 4 points each.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCount.h"
#include "BusiestStage.h"
#include "CollisionActors.h"
#include "Collision_CollisionBuffer.h"
#include "Collision_DynamicObject.h"
#include "GameHarness.h"
#include "Lua_ScriptEngine.h"
#include "MiniLevel.h"
#include "Physics_Engine.h"
#include "RecordingRenderer.h"

namespace {

using namespace bs;

void BM_GameFrame(benchmark::State& state) {
    StageGame world(true, true, state.range(0) != 0);
    g_wallMeetings = 0;
    std::size_t contacts = 0;
    for (auto _ : state) {
        world.game->Tick(kDt);
        contacts += world.game->GetPhysicsEngine()->GetContacts().size();
    }
    state.counters["walkers_at_walls"] = static_cast<double>(g_wallMeetings) / static_cast<double>(state.iterations());
    state.counters["contacts"] = static_cast<double>(contacts) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * (kMainObjects + kHudObjects));
    state.SetLabel(state.range(0) ? "dense room; items = objects" : "stage; items = objects");
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The level's update, pre-update, post-update and transform-sync passes of
// the same stage without scripts: what the framework itself costs a frame.
void BM_FrameworkPasses(benchmark::State& state) {
    StageGame world(false, false);
    Level& level = *world.game->GetCurrentLevel();
    for (auto _ : state) {
        level.UpdatePass(kDt);
        level.PreUpdatePass(kDt);
        level.PostUpdatePass(kDt);
        level.SyncTransformsPass();
    }
    state.SetItemsProcessed(state.iterations() * (kMainObjects + kHudObjects));
    state.SetLabel("level passes only; items = objects");
}
BENCHMARK(BM_FrameworkPasses)->Unit(benchmark::kMicrosecond);

// 100 bodies, each owner with a static segment result of 4 points: the
// contact callback makes 400 contacts (cleared between iterations).
void BM_ContactCallback(benchmark::State& state) {
    rt::RecordingRenderer renderer;
    renderer.logging = false;
    Core::Ref<gt::LevelList> levels = new gt::LevelList();
    levels->Add("empty", [](uint32_t) { return new Level(); });
    Core::Ref<gt::TestGame> game = new gt::TestGame(levels.Get(), &renderer);
    game->Update();
    Core::Ref<Layer> layer = new Layer(0.0f);
    std::vector<Core::Ref<GameObject>> objects;
    for (int i = 0; i < 100; ++i) {
        Core::Ref<GameObject> object = new GameObject();
        object->AddCollision(new Collision2D::DynamicObject(), layer->GetCollisionLayerIndex());
        object->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Vector2D()), 0);
        Collision2D::CollisionBuffer& buffer = *object->GetCollisionData().GetBuffer();
        Collision2D::LNS_C& record = buffer.CurrentLNS_C();
        record.numberOfIntersectedPoints = 4;
        for (int j = 0; j < 4; ++j) {
            record.contactPoint[j] = Vector2D(static_cast<float>(j), 0.0f);
            record.normal[j] = Vector2D(0.0f, 1.0f);
        }
        record.penetrationDistance = 0.5f;
        buffer.NextLNS_C();
        objects.push_back(object);
    }
    Physics2D::PhysicsEngine& physics = *game->GetPhysicsEngine();
    std::size_t allocations = 0;
    for (auto _ : state) {
        g_allocations = 0;
        g_countAllocations = true;
        Orvane::Game::ContactCallback(&physics, reinterpret_cast<uintptr_t>(game.Get()));
        g_countAllocations = false;
        allocations = g_allocations;
        state.PauseTiming();
        if (physics.GetContacts().size() != 400) state.SkipWithError("400 contacts expected");
        while (!physics.GetContacts().empty()) physics.RemoveContact(physics.GetContacts().back().Get());
        state.ResumeTiming();
    }
    state.counters["heap_allocations_per_contact"] = static_cast<double>(allocations) / 400.0;
    state.SetItemsProcessed(state.iterations() * 400);
    state.SetLabel("100 bodies x 4 points; items = contacts");
    objects.clear();
    layer->ReleaseAll();
    game->Shutdown();
}
BENCHMARK(BM_ContactCallback)->Unit(benchmark::kMicrosecond);

}  // namespace
