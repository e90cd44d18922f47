// Every stage at rest on the game's own window and OpenGL renderer, with its
// margin map (the wall art around the stage's chunks) shown and hidden.
//
// For each stage of the level list: entered, its fade-in over and 70 frames
// more, then the camera put where the party starts and in each corner of its
// bounds (the south corners show the strip below the map that the HUD bar
// covers). A place whose frames the stage leaves (finalS6c's boss may end
// the party's life) is timed again on the stage made anew. At each place
// the frames alternate between blocks with the margin map shown and blocks
// with it hidden, so that both meet the same load and the same moving
// pieces; each frame (the game's frame and its presentation) is timed on
// the main thread's CPU clock.
//
//   BM_StageAtRest            in an 800 x 600 window
//   BM_StageAtRestFullScreen  full screen (the display's size, 1024 x 768
//                             under bench/game/run-rounds), drawn scaled
//
// Counters: per stage the mean frame with the margin shown ("<stage> ms")
// and shown / hidden ("<stage> margin_x", and at the party's start alone
// "<stage> start margin_x"); over every stage and place the mean frame
// ("all ms"), the ratio of the sums ("all margin_x") and the largest ratio
// of one place ("worst place margin_x"); over every stage the ratio of the
// sums in the south corners, where the strip below the map shows ("south
// margin_x"), and in the north corners ("north margin_x"). A window or a
// full screen takes a process of its own (bench/game/run-rounds
// game_rest:BM_StageAtRest/ game_rest:FullScreen).
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>  // the game fixtures check with gtest

#include <algorithm>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_LevelList.h"
#include "Ambleroot_class_camera.h"
#include "Core_Initializer.h"
#include "GameFixtures.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "PAL_Window.h"
#include "ProcessCpu.h"

namespace {

Core::Initializer g_initializer;  // as the game's own start makes one

constexpr int kBlockFrames = 10;  // frames of one block, margin shown or hidden
constexpr int kBlocks = 6;        // blocks of each kind at one place

class RestGame : public gt::TestMyGame {
public:
    RestGame(const Engine::ApplicationSettings& settings, uint32_t start)
        : gt::TestMyGame(new MyLevelFactory(), nullptr, start, settings) {}
    std::string GetDirectory() const override { return AMBLE_GAME_FOLDER; }
};

// One frame as the game's loop runs it, on the main thread's CPU clock (ms).
double Frame(gt::TestMyGame& game) {
    const double begin = TestSupport::ThreadCpuSeconds();
    game.BeginFrame();
    gt::StepFrame(game, gt::kFrame);
    game.EndFrame();
    return (TestSupport::ThreadCpuSeconds() - begin) * 1000.0;
}

struct Sums {
    double shown = 0.0, hidden = 0.0;
    int frames = 0;  // of each
};

// A stage at rest: its camera, its margin map and a target for the camera.
struct Rest {
    Orvane::Level* level = nullptr;
    class_camera* camera = nullptr;
    Orvane::GameObject* margin = nullptr;
    Orvane::GameObject* corner = nullptr;
};

// Steps until the stage shows (its fade-in over) and 70 frames more, and
// puts a target for its camera into it (the level keeps it). False when
// the stage does not come to rest with a camera and a margin map.
bool Settle(gt::TestMyGame& game, uint32_t stage, Rest& rest) {
    if (game.GetCurrentLevelIndex() != stage) game.GoToLevel(stage);
    for (int i = 0; i < 300 && (game.IsLevelChangePending() || game.GetCurrentLevelIndex() != stage ||
                                gt::FadeState(game) != "State_Visible");
         ++i)
        Frame(game);
    for (int i = 0; i < 70; ++i) Frame(game);
    rest.level = game.GetCurrentLevel();
    rest.camera = Ambleroot::FindObject<class_camera>("obj_mainCamera");
    rest.margin = Ambleroot::FindObject<Orvane::GameObject>("obj_margin");
    if (game.GetCurrentLevelIndex() != stage || !rest.level || !rest.camera || !rest.margin) return false;
    Core::Ref<Orvane::GameObject> corner = new Orvane::GameObject();
    rest.level->GetLayer(2)->AddGameObject(corner.Get(), false, nullptr);
    rest.corner = corner.Get();
    return true;
}

// The stage is still the one at rest (its boss may have ended the party's
// life, and the stage is made again).
bool StillAtRest(gt::TestMyGame& game, const Rest& rest) {
    return game.GetCurrentLevel() == rest.level && !game.IsLevelChangePending();
}

// The frames at one place of the camera, in blocks with the margin map shown
// and hidden; false when the stage left its rest meanwhile.
bool TimePlace(gt::TestMyGame& game, const Rest& rest, const Math::Vector2D& place, Sums& here) {
    rest.corner->SetPosition(place);
    rest.camera->SetTarget(rest.corner, true, false, 0.0f);
    Frame(game);
    for (int block = 0; block < 2 * kBlocks; ++block) {
        const bool shown = block % 2 == 0;
        if (!StillAtRest(game, rest)) return false;
        rest.margin->SetVisible(shown);
        Frame(game);  // the change of visibility settles
        for (int i = 0; i < kBlockFrames; ++i) (shown ? here.shown : here.hidden) += Frame(game);
    }
    if (!StillAtRest(game, rest)) return false;
    rest.margin->SetVisible(true);
    here.frames = kBlocks * kBlockFrames;
    return true;
}

void StageAtRest(benchmark::State& state, const Engine::ApplicationSettings& settings) {
    static bool ranOnce = false;
    if (ranOnce) {
        state.SkipWithError("a window of the game takes a process of its own (filter one benchmark)");
        return;
    }
    ranOnce = true;
    std::vector<uint32_t> stages;
    for (int32_t i = 0; i < Ambleroot::kLevelCount; ++i)
        if (Ambleroot::kLevelList[i].layerCount == 5) stages.push_back(static_cast<uint32_t>(i));
    Ambleroot::InstallLevelContent();
    PAL::PumpMessages();
    Core::Ref<RestGame> game = new RestGame(settings, stages.front());
    game->SetFrameLimiterEnabled(false);
    Sums all, south, north;
    double worst = 0.0;
    for (auto _ : state) {
        for (const uint32_t stage : stages) {
            const std::string name = Ambleroot::kLevelList[stage].name;
            Rest rest;
            if (!Settle(*game, stage, rest)) {
                state.SkipWithError(("no stage at rest with a margin: " + name).c_str());
                return;
            }
            const Math::Vector2D places[] = {
                rest.camera->GetPosition(), {-1e5f, -1e5f}, {1e5f, -1e5f}, {-1e5f, 1e5f}, {1e5f, 1e5f}};
            Sums sums;
            for (std::size_t i = 0; i < std::size(places); ++i) {
                Sums here;
                for (int tries = 0; !TimePlace(*game, rest, places[i], here); ++tries) {
                    here = Sums();
                    if (tries == 3 || !Settle(*game, stage, rest)) {
                        state.SkipWithError(("the stage does not stay at rest: " + name).c_str());
                        return;
                    }
                }
                worst = std::max(worst, here.shown / here.hidden);
                if (i == 0) {
                    state.counters[name + " start margin_x"] = here.shown / here.hidden;
                } else {
                    Sums& corners = places[i].y < 0.0f ? south : north;
                    corners.shown += here.shown, corners.hidden += here.hidden;
                }
                sums.shown += here.shown, sums.hidden += here.hidden, sums.frames += here.frames;
            }
            state.counters[name + " ms"] = sums.shown / sums.frames;
            state.counters[name + " margin_x"] = sums.shown / sums.hidden;
            all.shown += sums.shown, all.hidden += sums.hidden, all.frames += sums.frames;
        }
    }
    state.counters["all ms"] = all.shown / all.frames;
    state.counters["all margin_x"] = all.shown / all.hidden;
    state.counters["worst place margin_x"] = worst;
    state.counters["south margin_x"] = south.shown / south.hidden;
    state.counters["north margin_x"] = north.shown / north.hidden;
    game.Reset();
}

void BM_StageAtRest(benchmark::State& state) { StageAtRest(state, gt::WindowSettings()); }
BENCHMARK(BM_StageAtRest)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StageAtRestFullScreen(benchmark::State& state) { StageAtRest(state, gt::FullScreenSettings()); }
BENCHMARK(BM_StageAtRestFullScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
