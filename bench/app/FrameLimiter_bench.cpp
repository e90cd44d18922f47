// The frame limiter at 60 frames a second on an 800 x 600 window cleared
// and presented every frame (the game's idle frame without the game):
// "rate" is the frames a second held over the run, "rate_error_pct" its
// distance from 60 in per cent (the goal is within 1), "cpu_ms_a_frame" the
// process's CPU time a frame, every thread counted (the driver presents on
// threads of its own), "late_ms_p50" / "late_ms_p90" / "late_ms_p99" how
// long frames outlast the period (the wake-up of the thread: on a loaded
// machine it waits for a core, and the rate drops with any limiter), and
// the jitter of the frame period: "period_ms_sd", its standard deviation,
// and "period_ms_spread", the longest frame less the shortest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "Core_Clock.h"
#include "Core_Initializer.h"
#include "Engine_RenderingApplication.h"
#include "Renderer_IRenderer.h"

namespace {

Core::Initializer g_initializer;

constexpr double kTarget = 60.0;

double ProcessCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_FrameLimiterAt60(benchmark::State& state) {
    Engine::ApplicationSettings settings;  // 800 x 600, windowed, no vertical sync
    Core::Ref<Engine::RenderingApplication> app(new Engine::RenderingApplication(settings));
    app->SetTargetFPS(kTarget);
    app->SetFrameLimiterEnabled(true);
    Renderer::IRenderer* renderer = app->GetRenderer();
    auto frame = [&] {
        app->BeginFrame();
        renderer->ClearBuffers(Renderer::Color(0, 0, 0, 1), 1.0f, 0);
        app->EndFrame();
    };
    frame();  // the driver's first frame
    int64_t frames = 0;
    std::vector<double> late;
    late.reserve(static_cast<std::size_t>(state.max_iterations));
    const double cpuStart = ProcessCpuMilliseconds();
    const double wallStart = Core::GetTimeMilliseconds();
    for (auto _ : state) {
        frame();
        ++frames;
        late.push_back(1000.0 / app->GetFPS() - app->GetFramePeriod());
    }
    const double wall = Core::GetTimeMilliseconds() - wallStart;
    const double rate = frames * 1000.0 / wall;
    state.counters["rate"] = rate;
    state.counters["rate_error_pct"] = std::fabs(rate - kTarget) / kTarget * 100.0;
    state.counters["cpu_ms_a_frame"] = (ProcessCpuMilliseconds() - cpuStart) / static_cast<double>(frames);
    double sum = 0.0, squares = 0.0;
    for (double l : late) sum += l, squares += l * l;
    const double n = static_cast<double>(late.size());
    state.counters["period_ms_sd"] = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
    std::sort(late.begin(), late.end());
    state.counters["period_ms_spread"] = late.back() - late.front();
    state.counters["late_ms_p50"] = late[late.size() / 2];
    state.counters["late_ms_p90"] = late[late.size() * 9 / 10];
    state.counters["late_ms_p99"] = late[late.size() * 99 / 100];
}
BENCHMARK(BM_FrameLimiterAt60)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
