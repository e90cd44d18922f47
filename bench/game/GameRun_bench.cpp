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
//
// The routes are planned before the timing. The game plays the same every
// run, so every run plans the same steps in the same worlds: the route
// searches are kept in a file beside the benchmark (game_run.searches,
// which every link of the benchmark deletes) and read, with the stages,
// before the timed run. Without that file a child process plays the game
// once first to make it. The benchmark's time (real, and CPU of every
// thread of the process) then covers the game's frames (its main thread
// and its own threads: the pictures it makes ahead, the sound) and, between
// frames, the run's own work: the route driver setting the keys and
// reading the game (the controller, what its waits wait for), each route
// step planned from the live game (the world read, the plan built on its
// kept search), each stage's dry run for its frame limit, the digest of
// every level's first visible frame and the checks on the title.
// "frames cpu_s" sums the frames' main-thread CPU; "main thread cpu_s" is
// the main thread's over the whole run (the process's less this is the
// other threads'); "route searches" counts the searches made in the timed
// run for want of a kept one (0 when the game plays as it played for the
// file; an edit of routes.tsv, a level table or a stage's ground since is
// searched afresh; a later run keeps what this one made).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Core_Initializer.h"
#include "FullRun.h"
#include "ProcessCpu.h"

namespace {

Core::Initializer g_initializer;  // as the game's own start makes one

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t at =
        std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[at];
}

const std::string kResources = std::string(AMBLE_GAME_FOLDER) + "/Resources";
const std::string kKeptSearches = std::string(AMBLE_GAME_FOLDER) + "/bench/game_run.searches";

// The route searches of a whole run, kept in kKeptSearches by a child
// process that plays the game once (what it prints goes to stderr, so the
// benchmark's own output stays as it is). False when it failed.
bool MakeKeptSearches(fr::Routes& routes) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const fr::RunResult result =
            fr::PlayTheGame(AMBLE_LEVELS, kResources, {}, fr::Frames::kRecorded, fr::Route::kFull, &routes);
        routes.kept.Save(kKeptSearches);
        std::fflush(nullptr);
        std::_Exit(result.total > 0 ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_GameRun(benchmark::State& state) {
    std::map<std::string, std::vector<double>> frames;  // by level, switches left out
    std::map<std::string, double> switchInto;           // by the visit the switch starts
    std::vector<double> steady, switches;
    int total = 0;
    double framesCpu = 0, mainCpu = 0;  // ms, s
    // Before the timing: the stages read, the route searches kept.
    fr::Routes routes(AMBLE_LEVELS, kResources);
    if (!routes.kept.Load(kKeptSearches) && (!MakeKeptSearches(routes) || !routes.kept.Load(kKeptSearches))) {
        state.SkipWithError("the route searches could not be kept");
        return;
    }
    for (auto _ : state) {
        frames.clear(), switchInto.clear(), steady.clear(), switches.clear(), framesCpu = 0;
        const double mainBefore = TestSupport::ThreadCpuSeconds();
        const fr::RunResult result = fr::PlayTheGame(
            AMBLE_LEVELS, kResources,
            [&](double ms, const std::string& visit, bool switched) {
                framesCpu += ms;
                if (switched) {
                    switches.push_back(ms);
                    switchInto[visit] = ms;
                } else {
                    frames[visit].push_back(ms);
                    steady.push_back(ms);
                }
            },
            fr::Frames::kRecorded, fr::Route::kFull, &routes);
        total = result.total;
        mainCpu = TestSupport::ThreadCpuSeconds() - mainBefore;
    }
    // A game that plays otherwise than the kept file's: the next run keeps
    // what this one searched.
    if (routes.kept.Made() > 0) {
        routes.kept.ForgetUnused();
        routes.kept.Save(kKeptSearches);
    }
    state.counters["route searches"] = routes.kept.Made();
    state.counters["frames cpu_s"] = framesCpu / 1000.0;
    state.counters["main thread cpu_s"] = mainCpu;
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
BENCHMARK(BM_GameRun)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
