// Every level switch of the game as a player meets it, in the program's own
// loop: the game CreateApplication makes (MyGame on MyLevelFactory, full
// screen as the program starts it, its window and OpenGL renderer) run by
// the loop of Engine::Run (PumpMessages, BeginFrame, Update, EndFrame),
// with the game's own clock for each frame's time step. Only the pacing is
// taken out of the frame: the frame limiter is off and the loop waits for
// each 1/60 s outside the frame's timing, as the limiter would after it.
//
// The run, at 60 frames a second of real time: the splash screens played
// through without a key, the title read for kTitleSeconds, Down and Enter
// (its start), every stage shown for kStageSeconds and left as its exit
// leaves it (the shell's "NextStage" request), the ending run out, and the
// title again. Reported per switch, by the level it enters ("into Title
// again" is the ending's way back): the switch frame on the wall clock
// from the loop's turn to the frame's presentation (_ms), on the main
// thread's CPU clock (cpu_ms) and on every thread's (process cpu_ms, the
// OpenGL driver's and the game's own threads included); the slowest and
// the median switch; and the whole run's process CPU and wall time.
//
// With AMBLE_SWITCH_TIMES naming a file, each switch frame's begin and end
// on the monotonic clock (seconds) go there, a line each (visit, begin,
// end, by tabs): the windows to read of a profile recorded on that clock
// (perf record -k CLOCK_MONOTONIC, then perf report --time begin,end).
//
// It needs nothing the program did not have before the levels' pictures
// were made ahead, so the same file builds against older trees of the game
// (bench/game/run-loop-beside builds it in two trees and runs both in
// rounds). One process is one run: a player's first pass through every
// level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelList.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_class_camera.h"
#include "Core_Initializer.h"
#include "Engine_Run.h"
#include "FakeInput.h"
#include "Internal_Keyboard.h"
#include "Math_Frustum.h"
#include "PAL_Window.h"
#include "ProcessCpu.h"

namespace {

Core::Initializer g_initializer;  // as Engine::Run makes one

// A player reads the title for seconds; each stage here shows long enough
// for the game to make the next level's pictures ahead where it does.
constexpr double kTitleSeconds = 5.0;
constexpr double kStageSeconds = 3.0;
constexpr int kFramesPerSecond = 60;
// Frames a wait for the game may take before the run fails.
constexpr int kBootFrames = 60 * kFramesPerSecond;
constexpr int kWaitFrames = 20 * kFramesPerSecond;

// The levels the run names (the program's own names for them are newer).
constexpr char kTitle[] = "Title", kFirstStage[] = "finalS1", kEnding[] = "finalS6c";

int LevelIndex(const char* name) {
    const Ambleroot::LevelEntry* level = Ambleroot::FindLevel(name);
    return level ? static_cast<int>(level - Ambleroot::kLevelList) : -1;
}

struct FrustumScratch {  // as Engine::Run makes it
    FrustumScratch() { Math::CreateFrustumScratch(); }
    ~FrustumScratch() { Math::FreeFrustumScratch(); }
    FrustumScratch(const FrustumScratch&) = delete;
    FrustumScratch& operator=(const FrustumScratch&) = delete;
};

struct SwitchTimes {
    double wallMs = 0, cpuMs = 0, processCpuMs = 0;
    double begin = 0, end = 0;  // monotonic clock, s
};

double MonotonicSeconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

class GameLoop {
public:
    GameLoop() : application_(CreateApplication("")), game_(Ambleroot::GetMyGame()) {
        if (game_) game_->SetFrameLimiterEnabled(false);  // the loop paces, outside the frame
    }
    ~GameLoop() {
        if (application_) application_->Shutdown();
    }
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    bool Started() const { return game_ != nullptr; }
    int Level() const { return static_cast<int>(game_->GetCurrentLevelIndex()); }
    bool Visible() const {
        const class_camera* camera = game_->GetRegisteredCamera();
        return camera && camera->GetFadeMachine() && camera->GetFadeMachine()->GetCurrentStateName() == "State_Visible";
    }

    // One turn of the loop, at its time; false once the pump takes the quit.
    bool Frame() {
        if (next_ > Clock::now()) std::this_thread::sleep_until(next_);
        const Clock::time_point begin = Clock::now();
        next_ = std::max(next_, begin - kPeriod) + kPeriod;
        const double cpu = TestSupport::ThreadCpuSeconds(), process = TestSupport::ProcessCpuSeconds();
        if (!PAL::PumpMessages()) return false;
        application_->BeginFrame();
        application_->Update();
        application_->EndFrame();
        const Clock::time_point end = Clock::now();
        const SwitchTimes times{std::chrono::duration<double, std::milli>(end - begin).count(),
                                (TestSupport::ThreadCpuSeconds() - cpu) * 1000.0,
                                (TestSupport::ProcessCpuSeconds() - process) * 1000.0, MonotonicSeconds(begin),
                                MonotonicSeconds(end)};
        ++frames;
        if (Level() != level_) {
            level_ = Level();
            std::string visit = Ambleroot::kLevelList[level_].name;
            if (switches.count(visit)) visit += " again";
            switches[visit] = times;
            order.push_back(visit);
        } else if (stages_ && Visible()) {
            stageFramesCpu.push_back(times.cpuMs);
        }
        return true;
    }
    bool Frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!Frame()) return false;
        return true;
    }
    bool Seconds(double seconds) { return Frames(static_cast<int>(seconds * kFramesPerSecond)); }
    // Frames until the level shows (its fade in done); false after `limit`.
    bool UntilShown(int level, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Level() == level && Visible()) return true;
            if (!Frame()) return false;
        }
        return false;
    }
    // The key held for a frame, then released for two.
    bool Key(int32_t key) {
        input_.Hold(Input::KeyToVirtualKey[key]);
        const bool ran = Frame();
        input_.Hold(Input::KeyToVirtualKey[key], false);
        return ran && Frames(2);
    }
    // The stage's exit taken as its exit rule takes it: asked again only
    // while the game refuses (no camera registered yet).
    bool LeaveStage(int level, int limit) {
        bool asked = false;
        for (int i = 0; i < limit && Level() == level; ++i) {
            if (!asked) asked = Ambleroot::GetShell()->RequestLevelChange(Ambleroot::GameShell::kNextStage);
            if (!Frame()) return false;
        }
        return Level() != level;
    }
    void CountStageFrames(bool on) { stages_ = on; }

    std::map<std::string, SwitchTimes> switches;  // by the level entered
    std::vector<std::string> order;
    std::vector<double> stageFramesCpu;  // main-thread CPU of the stages' shown frames
    int frames = 0;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kPeriod = std::chrono::microseconds(1000000 / kFramesPerSecond);

    ft::FakeInput input_;  // the game's keys; installed before the game starts
    Core::Ref<Engine::Application> application_;
    MyGame* game_;
    Clock::time_point next_{};
    int level_ = -1;
    bool stages_ = false;
};

// Plays the run; empty, or what failed.
std::string Play(GameLoop& loop) {
    const int title = LevelIndex(kTitle), first = LevelIndex(kFirstStage), ending = LevelIndex(kEnding);
    if (title < 0 || first < 0 || ending <= first) return "the title, first stage or ending is missing";
    if (!loop.Started()) return "no game";
    if (!loop.UntilShown(title, kBootFrames)) return "the title never showed after the splash screens";
    // The title read; the mouse rests outside the picture (FakeInput's
    // cursor); Down selects the start, Enter takes it.
    if (!loop.Seconds(kTitleSeconds) || !loop.Key(Input::KeyDown) || !loop.Key(Input::KeyReturn))
        return "the program quit on the title";
    loop.CountStageFrames(true);
    for (int stage = first; stage < ending; ++stage) {
        const std::string name = Ambleroot::kLevelList[stage].name;
        if (!loop.UntilShown(stage, kWaitFrames)) return name + " never showed";
        if (!loop.Seconds(kStageSeconds)) return "the program quit in " + name;
        if (!loop.LeaveStage(stage, kWaitFrames)) return name + " was never left";
    }
    loop.CountStageFrames(false);
    // The ending runs out by itself, back to the title.
    if (!loop.UntilShown(title, kWaitFrames)) return "the title never showed after the ending";
    if (!loop.Seconds(1.0)) return "the program quit on the title";
    return "";
}

double At(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// A process's first run: what a player's start meets.
bool g_played = false;

void BM_SwitchesInTheGameLoop(benchmark::State& state) {
    if (g_played) {
        state.SkipWithError("a run needs a process of its own");
        return;
    }
    g_played = true;
    std::map<std::string, SwitchTimes> switches;
    std::vector<double> stageFramesCpu;
    int frames = 0;
    double runCpu = 0, runWall = 0;
    for (auto _ : state) {
        const double process = TestSupport::ProcessCpuSeconds();
        const auto begin = std::chrono::steady_clock::now();
        FrustumScratch scratch;
        {
            GameLoop loop;
            std::string failure = Play(loop);
            if (!failure.empty()) {
                if (loop.Started()) failure += ", in " + std::string(Ambleroot::kLevelList[loop.Level()].name);
                failure += "; entered:";
                for (const std::string& visit : loop.order) failure += " " + visit;
                state.SkipWithError(failure.c_str());
            }
            switches = loop.switches, stageFramesCpu = loop.stageFramesCpu, frames = loop.frames;
        }
        runCpu = TestSupport::ProcessCpuSeconds() - process;
        runWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    if (const char* path = std::getenv("AMBLE_SWITCH_TIMES")) {
        std::ofstream out(path);
        out.precision(6);
        out << std::fixed;
        for (const auto& one : switches) out << one.first << '\t' << one.second.begin << '\t' << one.second.end << '\n';
    }
    std::vector<double> wall, cpu;
    for (const auto& one : switches) {
        state.counters["into " + one.first + "_ms"] = one.second.wallMs;
        state.counters["into " + one.first + " cpu_ms"] = one.second.cpuMs;
        state.counters["into " + one.first + " process cpu_ms"] = one.second.processCpuMs;
        wall.push_back(one.second.wallMs);
        cpu.push_back(one.second.cpuMs);
    }
    state.counters["switch count"] = static_cast<double>(switches.size());
    state.counters["switch max_ms"] = At(wall, 1.0);
    state.counters["switch p50_ms"] = At(wall, 0.5);
    state.counters["switch max cpu_ms"] = At(cpu, 1.0);
    state.counters["switch p50 cpu_ms"] = At(cpu, 0.5);
    state.counters["frames"] = frames;
    state.counters["stage frames"] = static_cast<double>(stageFramesCpu.size());
    state.counters["stage frame p50 cpu_ms"] = At(stageFramesCpu, 0.5);
    state.counters["stage frame p99 cpu_ms"] = At(stageFramesCpu, 0.99);
    state.counters["run process cpu_s"] = runCpu;
    state.counters["run wall_s"] = runWall;
}
BENCHMARK(BM_SwitchesInTheGameLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
