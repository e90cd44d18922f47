// Level switches as a player meets them, and apart.
//
// BM_SwitchesAsPlayed: every switch of the whole game played once through
// as a player starts it (tests/support/FullRun.h, Frames::kPlayed,
// Route::kExits): the boot, the splash screens played through in real
// time, the title read until the first stage's pictures are made ahead,
// every stage run at a player's pace until the next level's are, then
// left through its exit, the ending and the title again, on the game's own
// window and OpenGL renderer, each switch frame timed on the wall clock
// from its start to its presentation (the new level built, started, drawn
// and presented), every level's pictures met for the first time in the
// process. Reported per switch by the visit it starts ("into 2 Title_ms" is
// the title at boot, "into 2 Title again_ms" the ending's way back), with
// the slowest and the median switch; and the same on the main thread's CPU
// clock ("cpu_ms": what a loaded machine stretches the wall time from). Goals: every switch under 100 ms at
// its worst round, 50 ms median. Beside them: the frames played, and the
// stages' frames that do not switch (how many, and their main-thread CPU:
// p50, p99, the slowest). One process is one run: rounds are separate runs
// (bench/game/run-rounds game_switch:SwitchesAsPlayed/).
//
// BM_SwitchesAsPlayedFullScreen: the same at the game's own display
// setting, its window full screen (Frames::kPlayedFullScreen): on a display
// larger than the game's 800 x 600 picture (run-rounds' 1024 x 768) every
// frame is drawn scaled, as a player's is. A played run takes a process of
// its own: run in one process after the other, it is skipped
// (bench/game/run-rounds game_switch:SwitchesAsPlayedFullScreen). Both
// report the surface their switches drew on ("surface width", "surface
// height": 800 x 600 in the window, the display's size full screen).
//
// BM_LevelSwitch: level switches of the real MyGame (its window open, its
// scene drawn into a recording renderer that keeps no log), with the level
// content installed, built from the generated resources, timed on the main
// thread's CPU clock:
//
//   BM_LevelSwitch/restart            finalS5a (the largest level: 148
//                                     objects, nine tile-map chunks, 77 with
//                                     collision bodies) restarted: every
//                                     texture is held across the switch
//   BM_LevelSwitch/into_finalS5a      from finalS4c into finalS5a, as the
//                                     game goes
//   BM_LevelSwitch/ending_to_title    from the ending (finalS6c) back to the
//                                     title, whose large pictures the ending
//                                     does not show
//   BM_LevelSwitch/into_finalS1       from the title into the first stage
//
// each with the decoded images kept from earlier loads (`kept`, a level
// entered again, or one whose pictures the game made ahead while the level
// before showed) or forgotten before the switch
// (`first`, the first entry of a process: nothing made ahead, every image
// of the new level decoded, resampled and uploaded). The level the switch
// leaves is made, and what the game makes ahead there waited for, outside
// the timing.
//
// A timed iteration is the frame that carries out the switch: the old level
// ended and emptied, ResetLevelGlobals, the 116 collision actors, the shell,
// the content, the level's start and its first frame. Counters split it:
// teardown, actors (with the shell's level, layers, camera and viewport),
// content (builders, jewel, debug form), the content walk's own time
// (walk_ms, within content), the level build (build_ms: actors and
// content), start and first frame, and the whole switch; and what the level
// holds after its first frame (objects besides the camera, chunks, bodies:
// the level's start adds its own). bench/game/run-rounds runs it in rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Ambleroot_CollisionActors.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "Core_Initializer.h"
#include "Core_PictureFit.h"
#include "Engine_RenderingApplication.h"
#include "FullRun.h"
#include "GameFixtures.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "PAL_Image.h"
#include "ProcessCpu.h"

namespace {

Core::Initializer g_initializer;  // as the game's own start makes one

// The levels by their names in the level list.
const int32_t kTitle = Ambleroot::LevelIndex(Ambleroot::kTitleLevel);
const int32_t kFinalS1 = Ambleroot::LevelIndex(Ambleroot::kFirstStageLevel);
const int32_t kFinalS4c = Ambleroot::LevelIndex("finalS4c");
const int32_t kFinalS5a = Ambleroot::LevelIndex("finalS5a");
const int32_t kEnding = Ambleroot::LevelIndex(Ambleroot::kEndingLevel);
// Frames the level a switch leaves runs before the switch.
constexpr int kFramesBefore = 5;

std::string Directory() { return AMBLE_GAME_FOLDER; }
// The main thread's CPU clock, in ms.
double Now() { return TestSupport::ThreadCpuSeconds() * 1000.0; }

// The moments of the last switch (thread CPU ms), and the time spent in the
// content's layer builders.
struct Moments {
    double reset = 0.0, create = 0.0, content = 0.0, created = 0.0;
    double walk = 0.0;
    bool firstBuilder = true;
} g_moments;

// The content's own builder, timed.
void TimedBuilder(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    const double begin = Now();
    if (g_moments.firstBuilder) {
        g_moments.content = begin;
        g_moments.firstBuilder = false;
    }
    Ambleroot::BuildLayerContent(factory, layer, level, layerIndex);
    g_moments.walk += Now() - begin;
}

// The factory with the moments of its part of a switch.
class TimedFactory : public MyLevelFactory {
public:
    Orvane::Level* CreateLevel(uint32_t index) override {
        g_moments.create = Now();
        Orvane::Level* level = MyLevelFactory::CreateLevel(index);
        g_moments.created = Now();
        return level;
    }
    void ResetLevelGlobals() override {
        g_moments.reset = Now();
        g_moments.walk = 0.0;
        g_moments.firstBuilder = true;
        MyLevelFactory::ResetLevelGlobals();
    }
};

class SwitchGame : public gt::TestMyGame {
public:
    SwitchGame(Renderer::IRenderer* renderer, uint32_t start) : gt::TestMyGame(new TimedFactory(), renderer, start) {}
    std::string GetDirectory() const override { return Directory(); }
};

// Steps until the game is in level `index`, then kFramesBefore more, and
// on until the game has made the next level's pictures ahead (decoded on
// its thread, then loaded at frames), as in the seconds a player spends in
// a level.
void EnterUntimed(gt::TestMyGame& game, int32_t index) {
    if (game.GetCurrentLevelIndex() != static_cast<uint32_t>(index)) game.GoToLevel(static_cast<uint32_t>(index));
    for (int i = 0; i < 10 && game.IsLevelChangePending(); ++i) gt::StepFrame(game, gt::kFrame);
    for (int i = 0; i < kFramesBefore; ++i) gt::StepFrame(game, gt::kFrame);
    for (int i = 0; i < 10000 && game.IsLoadingAhead(); ++i) {
        if (game.IsPreloadRunning()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            gt::StepFrame(game, gt::kFrame);
        }
    }
}

void LevelSwitch(benchmark::State& state, int32_t from, int32_t to, bool decodedKept) {
    rt::RecordingRenderer renderer;
    renderer.logging = false;
    gt::BuilderTable builders;
    Ambleroot::InstallLevelContent();
    for (int32_t layer = 0; layer < Ambleroot::GetLevelLayerCount(to); ++layer) builders.Set(to, layer, &TimedBuilder);
    Core::Ref<SwitchGame> game = new SwitchGame(&renderer, static_cast<uint32_t>(from));
    game->SetMakingAhead(decodedKept);
    gt::StepFrame(*game, gt::kFrame);
    EnterUntimed(*game, to);  // every image of both levels decoded once

    double teardown = 0.0, actors = 0.0, content = 0.0, walk = 0.0, start = 0.0, whole = 0.0;
    std::size_t objects = 0, chunks = 0, bodies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (from != to) EnterUntimed(*game, from);
        if (!decodedKept) PAL::ForgetDecodedImages();
        game->GoToLevel(static_cast<uint32_t>(to));
        state.ResumeTiming();
        const double begin = Now();
        game->Tick(gt::kFrame);
        const double end = Now();
        state.SetIterationTime((end - begin) / 1000.0);
        teardown += g_moments.reset - begin;
        actors += g_moments.content - g_moments.create;
        content += g_moments.created - g_moments.content;
        walk += g_moments.walk;
        start += end - g_moments.created;
        whole += end - begin;
        state.PauseTiming();
        std::vector<Orvane::GameObject*> all;
        game->GetCurrentLevel()->GetGameObjects(all);
        objects = chunks = bodies = 0;
        for (Orvane::GameObject* object : all) {
            if (dynamic_cast<class_camera*>(object)) continue;
            ++objects;
            chunks += object->GetTileMapCollisionObject() != nullptr;
            bodies += object->GetCollisionObject() != nullptr;
        }
        if (game->GetCurrentLevelIndex() != static_cast<uint32_t>(to)) state.SkipWithError("not switched");
        if (game->GetCollisionAssetsCount() != Ambleroot::kCollisionActorCount) state.SkipWithError("116 actors");
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["teardown_ms"] = teardown / n;
    state.counters["actors_ms"] = actors / n;
    state.counters["content_ms"] = content / n;
    state.counters["walk_ms"] = walk / n;
    state.counters["build_ms"] = (actors + content) / n;
    state.counters["start_frame_ms"] = start / n;
    state.counters["switch_ms"] = whole / n;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["chunks"] = static_cast<double>(chunks);
    state.counters["bodies"] = static_cast<double>(bodies);
    state.SetLabel(decodedKept ? "decoded images kept" : "first entry: images decoded");
    game.Reset();
}

// A process's first played run: what a player's start meets.
bool g_playedARun = false;

void SwitchesAsPlayed(benchmark::State& state, fr::Frames frames) {
    if (g_playedARun) {
        state.SkipWithError("a played run needs a process of its own (filter it alone)");
        return;
    }
    g_playedARun = true;
    std::map<std::string, double> into, intoCpu;  // by the visit the switch starts
    std::vector<double> switches, switchesCpu, stageFramesCpu;
    std::vector<std::string> stages;  // their visits' names
    for (const int32_t stage : gt::StageLevels())
        stages.push_back(std::to_string(stage) + " " + MyLevelFactory::GetLevelName(stage));
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    int played = 0;
    for (auto _ : state) {
        into.clear(), intoCpu.clear(), switches.clear(), switchesCpu.clear(), stageFramesCpu.clear();
        double cpuBefore = Now();
        const fr::RunResult result = fr::PlayTheGame(
            AMBLE_LEVELS, Directory() + "/Resources",
            [&](double ms, const std::string& visit, bool switched) {
                // The main thread's CPU since the last frame's end: the frame
                // and the run's own steps before it (the route driver).
                const double cpu = Now() - cpuBefore;
                cpuBefore = Now();
                if (!switched) {
                    if (std::find(stages.begin(), stages.end(), visit) != stages.end()) stageFramesCpu.push_back(cpu);
                    return;
                }
                // The surface the switch drew on (the display's size full screen).
                if (Engine::RenderingApplication* app = Engine::RenderingApplication::GetInstance()) {
                    const Core::PictureFit fit = app->GetWindow().GetPictureFit();
                    surfaceWidth = fit.GetSurfaceWidth();
                    surfaceHeight = fit.GetSurfaceHeight();
                }
                into[visit] = ms;
                intoCpu[visit] = cpu;
                switches.push_back(ms);
                switchesCpu.push_back(cpu);
            },
            frames, fr::Route::kExits);
        played = result.total;
    }
    for (const auto& one : into) state.counters["into " + one.first + "_ms"] = one.second;
    for (const auto& one : intoCpu) state.counters["into " + one.first + " cpu_ms"] = one.second;
    std::sort(switches.begin(), switches.end());
    std::sort(switchesCpu.begin(), switchesCpu.end());
    state.counters["switch count"] = static_cast<double>(switches.size());
    state.counters["switch max_ms"] = switches.empty() ? 0.0 : switches.back();
    state.counters["switch p50_ms"] = switches.empty() ? 0.0 : switches[switches.size() / 2];
    state.counters["switch max cpu_ms"] = switchesCpu.empty() ? 0.0 : switchesCpu.back();
    state.counters["switch p50 cpu_ms"] = switchesCpu.empty() ? 0.0 : switchesCpu[switchesCpu.size() / 2];
    std::sort(stageFramesCpu.begin(), stageFramesCpu.end());
    const auto stageFrame = [&](double p) {
        return stageFramesCpu.empty()
                   ? 0.0
                   : stageFramesCpu[static_cast<std::size_t>(p * static_cast<double>(stageFramesCpu.size() - 1) + 0.5)];
    };
    state.counters["frames"] = played;
    state.counters["stage frames"] = static_cast<double>(stageFramesCpu.size());
    state.counters["stage frame p50 cpu_ms"] = stageFrame(0.5);
    state.counters["stage frame p99 cpu_ms"] = stageFrame(0.99);
    state.counters["stage frame max cpu_ms"] = stageFrame(1.0);
    state.counters["surface width"] = surfaceWidth;
    state.counters["surface height"] = surfaceHeight;
}

void BM_SwitchesAsPlayed(benchmark::State& state) { SwitchesAsPlayed(state, fr::Frames::kPlayed); }
// First: a process's first pass through every level.
BENCHMARK(BM_SwitchesAsPlayed)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SwitchesAsPlayedFullScreen(benchmark::State& state) { SwitchesAsPlayed(state, fr::Frames::kPlayedFullScreen); }
BENCHMARK(BM_SwitchesAsPlayedFullScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LevelSwitch(benchmark::State& state, int32_t from, int32_t to) {
    LevelSwitch(state, from, to, state.range(0) != 0);
}
BENCHMARK_CAPTURE(BM_LevelSwitch, restart, kFinalS5a, kFinalS5a)
    ->ArgName("kept")
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_LevelSwitch, into_finalS5a, kFinalS4c, kFinalS5a)
    ->ArgName("kept")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_LevelSwitch, into_finalS1, kTitle, kFinalS1)
    ->ArgName("kept")
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_LevelSwitch, ending_to_title, kEnding, kTitle)
    ->ArgName("kept")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
