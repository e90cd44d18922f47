// Start-up of the game to the end of the first frame that draws the title:
// MyGame constructed at the title (the splash screens' deliberate seconds left
// out) on the real window with its OpenGL renderer, the menu content of the
// title in the factory's builder table, full screen recorded instead of
// made; then its first Update (the level built and started) and its first
// Tick (the title drawn and presented). Goal: 1 s in all.
//
// Every iteration makes a fresh game (the last one's window is gone before
// the clock starts). Counters split it, in milliseconds:
//   construct  window, OpenGL context and the engines (sound on the null
//              driver under the test session)
//   actors     the 116 collision actors and the level shell
//   content    the title's 19 objects, their textures included
//   start      the rest of the first Update (the level's start, the HUD)
//   frame      the first Tick
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Ambleroot_MyLevelFactory.h"
#include "GameFixtures.h"
#include "MenuContent.h"

namespace {

using Clock = std::chrono::steady_clock;
const uint32_t kTitle = gt::LevelNamed(Ambleroot::kTitleLevel);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Moments {
    Clock::time_point create, content, contentDone, created;
} g_moments;

void TimedTitle(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    g_moments.content = Clock::now();
    mc::BuildTitleLayer(factory, layer, level, layerIndex);
    g_moments.contentDone = Clock::now();
}

class TimedFactory : public MyLevelFactory {
public:
    Orvane::Level* CreateLevel(uint32_t index) override {
        g_moments.create = Clock::now();
        Orvane::Level* level = MyLevelFactory::CreateLevel(index);
        g_moments.created = Clock::now();
        return level;
    }
};

// The game with the build folder as its folder (Resources beside it) and
// its display switches recorded.
class StartupGame : public gt::TestMyGame {
public:
    StartupGame() : gt::TestMyGame(new TimedFactory(), nullptr, kTitle) {}
    std::string GetDirectory() const override { return AMBLE_GAME_FOLDER; }
};

void BM_StartupToFirstTitleFrame(benchmark::State& state) {
    gt::BuilderTable builders;
    mc::InstallMenuContent();
    builders.Set(kTitle, 0, &TimedTitle);
    double construct = 0, actors = 0, content = 0, start = 0, frame = 0;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        Core::Ref<StartupGame> game = new StartupGame();
        const Clock::time_point constructed = Clock::now();
        game->Update();
        const Clock::time_point updated = Clock::now();
        game->Tick(gt::kFrame);
        const Clock::time_point ticked = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ticked - begin).count());
        construct += Ms(constructed - begin);
        actors += Ms(g_moments.content - g_moments.create);
        content += Ms(g_moments.contentDone - g_moments.content);
        start += Ms(updated - g_moments.created) + Ms(g_moments.created - g_moments.contentDone);
        frame += Ms(ticked - updated);
        state.PauseTiming();
        game = Core::Ref<StartupGame>();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["construct_ms"] = construct / n;
    state.counters["actors_ms"] = actors / n;
    state.counters["content_ms"] = content / n;
    state.counters["start_ms"] = start / n;
    state.counters["frame_ms"] = frame / n;
}
BENCHMARK(BM_StartupToFirstTitleFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
