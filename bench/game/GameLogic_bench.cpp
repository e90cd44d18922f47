// The game's logic per frame on a stage shaped like the busiest one
// (finalS5a), on the real MyGame with a recording renderer (no GL drawing)
// and full screen off. The Main layer holds 9 chunks, the controller, 4
// members (gob, lep, golem, monkey) with their bodies, the 7 probes and the
// body template, 2 guards, 10 shooters, 2 switches, 2 levers, a trap, 5
// doors, 2 boulders, 3 checkpoints and the templates, filled up with decor
// to 124 objects; layer 0 holds the stage HUD and the preview boxes.
//
//   BM_GameFrame         the whole Tick of each frame of a fixed 600-frame
//                        input script (walking, throwing, a formation key
//                        held for 60 frames) on the main thread's CPU
//                        clock; counters: mean and p99 ms against the goal
//                        of 1.67 ms (10% of 16.7 ms), the frames over it,
//                        and the same over the frames with a formation
//                        pending (bench/game/run-rounds runs it in rounds)
//   BM_GameShare         the game's own passes of a frame, the stage left
//                        alone (no input): MyGame::PreLevelUpdate and the
//                        level's UpdatePass, timed. The frame's other world
//                        steps (the layers' pre- and post-updates, physics,
//                        the collision step, the transforms) run untimed
//                        after them, in the frame's order: the arrows read
//                        the collision step's results. A row of wall cells
//                        stops them above the map's lower edge, as a
//                        stage's walls do. No drawing. Counters: the flying
//                        arrows and the Main layer's objects, mean per
//                        frame (equal in builds that do the same work)
//   BM_ControllerUpdate  one controller update with a formation pending
//                        (CanFormationFit every update)
//   BM_GuardUpdate, BM_ShooterUpdate, BM_MenuUpdate
//                        one update of a guard, a shooter, the pause-menu
//                        level
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>  // the world fixtures name their test base

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "Ambleroot_class_arrowBlock.h"
#include "Ambleroot_class_enemy.h"
#include "Collision_Engine.h"
#include "Core_Initializer.h"
#include "PartyStage.h"
#include "Physics_Engine.h"
#include "ProcessCpu.h"

namespace {

Core::Initializer g_initializer;  // as the game's own start makes one

using Math::Vector2D;

constexpr int kScriptFrames = 600;
constexpr int kMainObjects = 124;
constexpr double kGoalMs = 1.67;
constexpr int32_t kShooterActor = 83;
constexpr int32_t kBubbleActor = 72;
constexpr int32_t kDecorActor = 32;
constexpr int kArrowWallTile = 102;  // tagged as a wall for things flying down

// The Main layer of the busiest stage shape. `arrowWall`: a row of cells
// that stop arrows flying down (row 2 of the lowest chunks), across the
// shooters' columns.
void PlaceBusiestStage(wt::Placer& p, bool arrowWall) {
    for (int k = 0; k < 9; ++k) {
        std::vector<wt::TileAt> tiles = k == 0 ? ps::RingTiles() : std::vector<wt::TileAt>{};
        if (arrowWall && k < 3) {
            for (int column = 1; column < 31; ++column) tiles.push_back({column, 2, kArrowWallTile});
        }
        p.Chunk("tileMap" + std::to_string(k),
                Vector2D(512.0f * static_cast<float>(k % 3), 512.0f * static_cast<float>(k / 3)), tiles);
    }
    ps::PartyPieces(p);
    p.Sprite<class_rock>(ps::kRockActor, "cobj_rock", ps::Away(2))->SetVisible(false);
    p.Sprite<class_airGold>(ps::kAirGoldActor, "cobj_airGold", ps::Away(3))->SetVisible(false);
    p.Sprite<class_groundGold>(ps::kGroundGoldActor, "cobj_groundGold", ps::Away(4))->SetVisible(false);
    p.Sprite<class_arrow>(ps::kArrowActor, "cobj_arrow", ps::Away(5))->SetVisible(false);
    p.Sprite<Orvane::Sprite>(kBubbleActor, "cobj_emoteBubble", ps::Away(6))->SetVisible(false);
    const Vector2D start(200.0f, 200.0f);
    ps::Checkpoint(p, "obj_checkpoint0", start, true);
    ps::Checkpoint(p, "obj_checkpoint1", Vector2D(700, 200), false);
    ps::Checkpoint(p, "obj_checkpoint2", Vector2D(1200, 200), false);
    ps::Member<class_character_gob>(p, "obj_character0", start);
    ps::Member<class_character_lep>(p, "obj_character1", start);
    ps::Member<class_character_golem>(p, "obj_character2", start);
    ps::Member<class_character_monkey>(p, "obj_character3", start);
    p.Sprite<class_enemy>(ps::kGuardActor, "obj_enemy1", Vector2D(600, 600));
    p.Sprite<class_enemy>(ps::kGuardActor, "obj_enemy2", Vector2D(900, 300));
    for (int k = 0; k < 10; ++k) {
        p.Sprite<class_arrowBlock>(kShooterActor, "obj_shooter" + std::to_string(k),
                                   Vector2D(100.0f + 120.0f * static_cast<float>(k), 1000.0f));
    }
    p.Sprite<class_switch>(ps::kSwitchActor, "obj_switch1", Vector2D(400, 400));
    p.Sprite<class_switch>(ps::kSwitchActor, "obj_switch2", Vector2D(800, 400));
    p.Sprite<class_lever>(ps::kLeverActor, "obj_lever1", Vector2D(300, 500));
    p.Sprite<class_lever>(ps::kLeverActor, "obj_lever2", Vector2D(1100, 500));
    p.Sprite<class_trap>(ps::kTrapActor, "obj_trap1", Vector2D(500, 700));
    for (int k = 0; k < 5; ++k) {
        p.Sprite<Orvane::Sprite>(ps::kVerticalDoorActor, "obj_door",
                                 Vector2D(1300.0f, 300.0f + 150.0f * static_cast<float>(k)));
    }
    p.Sprite<class_movableObject>(ps::kBoulderActor, "obj_boulder1", Vector2D(400, 800));
    p.Sprite<class_movableObject>(ps::kBoulderActor, "obj_boulder2", Vector2D(600, 900));
    ps::Controller(p, start);
    std::vector<Orvane::GameObject*> placed;
    p.GetLayer().GetHeldGameObjects(placed);
    for (int k = static_cast<int>(placed.size()); k < kMainObjects; ++k) {
        p.Sprite<Orvane::Sprite>(kDecorActor, "obj_decor", Vector2D(50.0f + 12.0f * static_cast<float>(k), 1400.0f));
    }
}

// The running stage, made once.
struct Stage {
    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    Core::Ref<gt::TestMyGame> game;

    explicit Stage(bool arrowWall = false) {
        renderer.logging = false;  // a log kept for 600 frames would time its own growth
        mc::InstallMenuContent();
        ps::InstallHud();
        wt::CurrentPlacing() = [arrowWall](wt::Placer& p) { PlaceBusiestStage(p, arrowWall); };
        builders.Set(wt::kStage, wt::kMainLayer, &wt::PlaceWorld);
        game = gt::MakeMyGame(&renderer, wt::kStage);
        for (int i = 0; i < 40; ++i) gt::StepFrame(*game, gt::kFrame);  // started and faded in
    }
    ~Stage() {
        game.Reset();
        wt::CurrentPlacing() = nullptr;
    }
    void Hold(int32_t key, bool held) { input.Hold(ps::Vk(key), held); }
    // Frame f of the script: right and left in turns of 120 frames, up and
    // down between, Space every 60 frames, Q held in frames 300-359.
    void ScriptFrame(int f) {
        const int turn = (f / 120) % 4;
        Hold(Input::KeyRight, turn == 0);
        Hold(Input::KeyUp, turn == 1);
        Hold(Input::KeyLeft, turn == 2);
        Hold(Input::KeyDown, turn == 3);
        Hold(Input::KeySpace, f % 60 == 30);
        Hold(Input::KeyQ, f >= 300 && f < 360);
    }
};

double Percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

double Mean(const std::vector<double>& values) {
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

void BM_GameFrame(benchmark::State& state) {
    Stage stage;
    std::vector<double> all, pending;
    int frame = 0;
    for (auto _ : state) {
        stage.ScriptFrame(frame % kScriptFrames);
        const double begin = TestSupport::ThreadCpuSeconds();
        gt::StepFrame(*stage.game, gt::kFrame);
        const double ms = (TestSupport::ThreadCpuSeconds() - begin) * 1000.0;
        state.SetIterationTime(ms / 1000.0);
        all.push_back(ms);
        auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        if (controller && !controller->GetPendingFormation().empty()) pending.push_back(ms);
        ++frame;
    }
    state.counters["mean_ms"] = Mean(all);
    state.counters["p99_ms"] = Percentile(all, 0.99);
    state.counters["over_goal_frames"] =
        static_cast<double>(std::count_if(all.begin(), all.end(), [](double ms) { return ms > kGoalMs; }));
    state.counters["pending_mean_ms"] = Mean(pending);
    state.counters["pending_p99_ms"] = Percentile(pending, 0.99);
    state.counters["pending_frames"] = static_cast<double>(pending.size());
    state.counters["goal_ms"] = kGoalMs;
    std::vector<Orvane::GameObject*> main;
    stage.game->GetCurrentLevel()->GetLayer(wt::kMainLayer)->GetGameObjects(main);
    state.counters["main_objects"] = static_cast<double>(main.size());
}
BENCHMARK(BM_GameFrame)->UseManualTime()->Iterations(kScriptFrames)->Unit(benchmark::kMillisecond);

void BM_GameShare(benchmark::State& state) {
    Stage stage(true);
    gt::TestMyGame& game = *stage.game;
    Orvane::Level* level = game.GetCurrentLevel();
    Physics2D::PhysicsEngine* physics = game.GetPhysicsEngine();
    Collision2D::CollisionEngine* collision = game.GetCollisionEngine();
    double arrows = 0.0, objects = 0.0;
    std::vector<Orvane::GameObject*> main;
    for (auto _ : state) {
        game.PreLevelUpdate(gt::kFrame);
        level->UpdatePass(gt::kFrame);
        state.PauseTiming();
        // The rest of the frame's world steps, in the frame's order.
        level->PreUpdatePass(gt::kFrame);
        level->PostUpdatePass(gt::kFrame);
        physics->Update(gt::kFrame);
        collision->Update(gt::kFrame);
        game.PostCollision(gt::kFrame);
        physics->PostCollisionUpdate(gt::kFrame);
        level->SyncTransformsPass();
        main.clear();
        level->GetLayer(wt::kMainLayer)->GetGameObjects(main);
        objects += static_cast<double>(main.size());
        arrows += static_cast<double>(std::count_if(main.begin(), main.end(), [](Orvane::GameObject* object) {
            return dynamic_cast<class_arrow*>(object) != nullptr && object->GetVisible();
        }));
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["arrows_per_frame"] = arrows / frames;
    state.counters["main_objects_per_frame"] = objects / frames;
    state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_GameShare)->Iterations(kScriptFrames)->Unit(benchmark::kMicrosecond);

// One update of the named object of class T, the stage standing still
// (`formation` holds Q: a formation pending).
template <class T>
void UpdateOne(benchmark::State& state, const char* name, bool formation) {
    Stage stage;
    if (formation) {
        stage.Hold(Input::KeyQ, true);
        gt::StepFrame(*stage.game, gt::kFrame);
    }
    T* object = Ambleroot::FindObject<T>(name);
    if (!object) {
        state.SkipWithError("no such object");
        return;
    }
    for (auto _ : state) object->Update(gt::kFrame);
}

void BM_ControllerUpdate(benchmark::State& state) { UpdateOne<class_controller>(state, "obj_controller", true); }
BENCHMARK(BM_ControllerUpdate)->Unit(benchmark::kMicrosecond);

void BM_GuardUpdate(benchmark::State& state) { UpdateOne<class_enemy>(state, "obj_enemy1", false); }
BENCHMARK(BM_GuardUpdate)->Unit(benchmark::kMicrosecond);

void BM_ShooterUpdate(benchmark::State& state) { UpdateOne<class_arrowBlock>(state, "obj_shooter0", false); }
BENCHMARK(BM_ShooterUpdate)->Unit(benchmark::kMicrosecond);

void BM_MenuUpdate(benchmark::State& state) {
    Stage stage;
    Orvane::Level* level = stage.game->GetCurrentLevel();
    for (auto _ : state) level->Update(gt::kFrame);
}
BENCHMARK(BM_MenuUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
