// One 800 x 600 form of N buttons (60 x 20, "Btn", in a grid) per frame, with
// the mouse moving to another button every frame so that the hit test and
// the hover states change:
//   BM_GuiUpdate/N   keyboard, mouse and HUD update: layout, events, hit
//                    test and building the screen objects (CPU only);
//   BM_GuiFrame/N    the update, drawing the screen objects and glFinish;
//   BM_ImGuiFrame/N  the same scene through Dear ImGui: NewFrame, a window of
//                    N buttons, Render, its OpenGL 2 back-end and glFinish;
//   BM_GuiLoad/N     the HUD's save of the form read back from memory
//                    (HUD::Clear, then HUD::Load): the read of saved controls.
// Each reports its growth with N (BigO), the screen objects and draw calls
// or the draw commands of a frame, and the CPU ms a frame of every thread
// (the driver rasterises on threads of its own). The frames are timed on the
// wall clock; bench/peers/run-peers runs both side by side in rounds.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>

#include "Core_File.h"
#include "GuiHarness.h"
#include "Internal_OGLRenderer.h"
#include "ProcessCpu.h"

#if defined(AMBLE_HAVE_IMGUI)
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#endif

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr float kFrame = 1.0f / 60.0f;
// The grid of AddButtonGrid: 64 x 24 cells from the client area's top left.
constexpr int kCellWidth = 64, kCellHeight = 24;
constexpr int kPerRow = (kWidth - 16) / kCellWidth;

// The centre of button i's cell in GUI coordinates (y up), kept on the screen.
Math::Vector2D ButtonCentre(int i) {
    const int row = (i / kPerRow) % ((kHeight - 64) / kCellHeight);
    const float x = 8.0f + static_cast<float>((i % kPerRow) * kCellWidth) + 30.0f;
    const float y = static_cast<float>(kHeight) - 40.0f - static_cast<float>(kCellHeight * (row + 1)) + 8.0f + 10.0f;
    return Math::Vector2D(x, y);
}

// The scene: a window with the form of the benchmark's N buttons; false
// (the benchmark skipped) without a window or assets.
bool OpenScene(benchmark::State& state, TestSupport::GuiHarness& gui) {
    if (!gui.Open(kWidth, kHeight)) {
        state.SkipWithError("no window or assets");
        return false;
    }
    TestSupport::AddButtonGrid(gui.Hud(), static_cast<int>(state.range(0)));
    return true;
}

void RunGui(benchmark::State& state, bool draw) {
    const int count = static_cast<int>(state.range(0));
    TestSupport::GuiHarness gui;
    if (!OpenScene(state, gui)) return;
    // First updates (focus, radio groups, hover); drawn, they also let the
    // driver compile its shaders.
    for (int i = 0; i < 3; ++i) {
        gui.Frame(kFrame);
        if (draw) gui.Draw();
    }
    int frame = 0;
    std::size_t objects = 0;
    auto* ogl = static_cast<Renderer::OGLRenderer*>(&gui.Renderer());
    const uint64_t drawsBefore = ogl->GetDrawCallCount();
    const double cpuBefore = TestSupport::ProcessCpuSeconds();
    for (auto _ : state) {
        const Math::Vector2D at = ButtonCentre(frame++ % count);
        gui.MoveMouse(at.x, at.y);
        gui.Frame(kFrame);
        objects = gui.Queue().GetScreenObjects().size();
        if (draw) {
            gui.Draw();
            glFinish();
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
    if (draw) {
        state.counters["draws"] = static_cast<double>(ogl->GetDrawCallCount() - drawsBefore) / frames;
        state.counters["cpu_ms_all_threads"] = TestSupport::ProcessCpuMsPer(cpuBefore, frames);
    }
    state.SetComplexityN(count);
}

void BM_GuiUpdate(benchmark::State& state) { RunGui(state, false); }
void BM_GuiFrame(benchmark::State& state) { RunGui(state, true); }

void BM_GuiLoad(benchmark::State& state) {
    TestSupport::GuiHarness gui;
    if (!OpenScene(state, gui)) return;
    gui.Frame(kFrame);
    Core::MemoryFile out;
    gui.Hud().Save(out);
    const std::vector<uint8_t> saved = out.Bytes();
    for (auto _ : state) {
        gui.Hud().Clear();
        Core::MemoryFile in(saved.data(), saved.size());
        gui.Hud().Load(in);
        if (in.HasFailed()) {
            state.SkipWithError("the saved GUI did not load");
            return;
        }
    }
    state.counters["controls"] = static_cast<double>(gui.Hud().GetAllControls().size());
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_GuiUpdate)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiLoad)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiFrame)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

#if defined(AMBLE_HAVE_IMGUI)
void BM_ImGuiFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The same window and GL context as the GUI's runs (no HUD is driven).
    TestSupport::GuiHarness window;
    if (!window.Open(kWidth, kHeight)) {
        state.SkipWithError("no window");
        return;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(kWidth), static_cast<float>(kHeight));
    io.DeltaTime = kFrame;
    ImGui_ImplOpenGL2_Init();
    char label[16];
    auto frame = [&](int index) {
        const Math::Vector2D at = ButtonCentre(index % count);
        io.MousePos = ImVec2(at.x, static_cast<float>(kHeight) - at.y);  // y down
        ImGui_ImplOpenGL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("Form", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        for (int i = 0; i < count; ++i) {
            std::snprintf(label, sizeof label, "Btn##%d", i);
            ImGui::Button(label, ImVec2(60, 20));
            if ((i + 1) % kPerRow != 0) ImGui::SameLine();
        }
        ImGui::End();
        ImGui::Render();
        window.Renderer().ClearBuffers(Renderer::Color(0, 0, 0, 1), 1.0f, 0);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        glFinish();
    };
    for (int i = 0; i < 3; ++i) frame(i);
    int index = 0;
    const double cpuBefore = TestSupport::ProcessCpuSeconds();
    for (auto _ : state) frame(index++);
    state.counters["cpu_ms_all_threads"] =
        TestSupport::ProcessCpuMsPer(cpuBefore, static_cast<double>(state.iterations()));
    int commands = 0;
    if (ImDrawData* data = ImGui::GetDrawData())
        for (int i = 0; i < data->CmdListsCount; ++i) commands += data->CmdLists[i]->CmdBuffer.Size;
    state.counters["commands"] = commands;
    state.SetComplexityN(count);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
}

BENCHMARK(BM_ImGuiFrame)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
