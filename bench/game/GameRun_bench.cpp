// The whole game played once through (tests/support/FullRun.h: boot, the
// splash skipped, the title, every stage along its route, the ending, the
// title's credits and the exit) on the recording renderer, every frame
// timed on the main thread's CPU clock (the route driver's own work stays
// outside). Reported per level: frames and the p50, p95, p99 and maximum
// frame time; the frames that switch levels (they include a level build)
// apart, each by the visit it starts ("switch into 2 Title again_ms" is the
// ending's switch back to the title). A run is one process's first pass
// through every level, so rounds are separate runs: bench/game/run-rounds.
// Goals: over the frames that do not switch, p95 at most 1.67 ms and p99 at
// most 3.3 ms; every switch frame under 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Core_Initializer.h"
#include "FullRun.h"

namespace {

Core::Initializer g_initializer;  // as the game's own start makes one

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t at =
        std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[at];
}

void BM_GameRun(benchmark::State& state) {
    std::map<std::string, std::vector<double>> frames;  // by level, switches left out
    std::map<std::string, double> switchInto;           // by the visit the switch starts
    std::vector<double> steady, switches;
    int total = 0;
    for (auto _ : state) {
        frames.clear(), switchInto.clear(), steady.clear(), switches.clear();
        const fr::RunResult result = fr::PlayTheGame(AMBLE_LEVELS, std::string(AMBLE_GAME_FOLDER) + "/Resources",
                                                     [&](double ms, const std::string& visit, bool switched) {
                                                         if (switched) {
                                                             switches.push_back(ms);
                                                             switchInto[visit] = ms;
                                                         } else {
                                                             frames[visit].push_back(ms);
                                                             steady.push_back(ms);
                                                         }
                                                     });
        total = result.total;
    }
    for (const auto& level : frames) {
        const std::string& name = level.first;
        state.counters[name + " frames"] = static_cast<double>(level.second.size() + 1);
        state.counters[name + " p50_ms"] = Percentile(level.second, 0.50);
        state.counters[name + " p95_ms"] = Percentile(level.second, 0.95);
        state.counters[name + " p99_ms"] = Percentile(level.second, 0.99);
        state.counters[name + " max_ms"] = Percentile(level.second, 1.0);
    }
    for (const auto& frame : switchInto) state.counters["switch into " + frame.first + "_ms"] = frame.second;
    state.counters["all p95_ms"] = Percentile(steady, 0.95);
    state.counters["all p99_ms"] = Percentile(steady, 0.99);
    state.counters["switch count"] = static_cast<double>(switches.size());
    state.counters["switch max_ms"] = Percentile(switches, 1.0);
    state.counters["switch p50_ms"] = Percentile(switches, 0.5);
    state.counters["frames"] = total;
}
BENCHMARK(BM_GameRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
