// The render queue and the sprite path, by item count. Each benchmark reports
// its fitted growth (BigO) and the time per item, so the output shows how
// cost grows with the count. The sprite frames are the scene of
// tests/support/SpriteScene.h, which bench/peers draws with LÖVE and with a
// one-draw-call program (`make bench-peers`).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "Engine_SceneGraph.h"
#include "Internal_OGLRenderer.h"
#include "Internal_OGLRendererBatch.h"
#include "Internal_TextureOGL.h"
#include "PAL_Window.h"
#include "ProcessCpu.h"
#include "RecordingRenderer.h"
#include "SpriteScene.h"
#include "TestMatrices.h"

namespace {

using rt::Translation;

// N items through Add, Render and Clear: half sprites at scattered depths, a
// quarter opaque mesh items over four effects and four meshes, a quarter lines.
void BM_RenderQueue(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Core::Ref<rt::RecordingRenderer> renderer(new rt::RecordingRenderer());
    renderer->logging = false;
    Renderer::IRenderer::SetInstance(renderer.Get());
    {
        Core::Ref<Engine::SceneGraph> scene(new Engine::SceneGraph(renderer.Get()));
        scene->SetViewCount(1);
        Engine::RenderQueue& queue = scene->GetRenderQueue();

        Core::Ref<Renderer::ITexture> texture(new rt::FakeTexture("sheet", 256, 256));
        std::vector<Core::Ref<Renderer::Effect>> effects;
        std::vector<Core::Ref<Engine::Mesh>> meshes;
        for (int i = 0; i < 4; ++i) {
            effects.push_back(Renderer::Effect::CreateTexturedBlendedEffect());
            Core::Ref<Engine::Mesh> mesh(new Engine::Mesh());
            for (int k = 0; k < 6; ++k) mesh->AddPosition(Math::Vector3D(static_cast<float>(k), 0, 0));
            mesh->AddSubMesh(Engine::SubMesh(0, 2, -1, false));
            mesh->AddSubMesh(Engine::SubMesh(3, 5, -1, false));
            meshes.push_back(mesh);
        }
        static const Math::Vector3D kLine[2] = {Math::Vector3D(0, 0, 0), Math::Vector3D(1, 1, 0)};

        std::srand(7);
        std::vector<Engine::RenderItem> items(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Engine::RenderItem& item = items[static_cast<std::size_t>(i)];
            item.worldMatrix = Translation(0, 0, static_cast<float>(std::rand() % 1000) - 500.0f);
            switch (i % 4) {
                case 0:
                case 1:
                    item.sprite = true;
                    item.texture = texture;
                    item.subMeshIndex = 0;
                    break;
                case 2:
                    item.effect = effects[static_cast<std::size_t>(std::rand() % 4)];
                    item.mesh = meshes[static_cast<std::size_t>(std::rand() % 4)];
                    item.subMeshIndex = std::rand() % 2;
                    break;
                default:
                    item.primitiveKind = 1;
                    item.vertexArray = kLine;
                    item.vertexCount = 2;
                    break;
            }
        }

        for (auto _ : state) {
            for (Engine::RenderItem& item : items) queue.Add(item);
            scene->Render();
        }
        state.SetComplexityN(count);
        state.SetItemsProcessed(state.iterations() * count);
    }
    Renderer::IRenderer::SetInstance(nullptr);
}
BENCHMARK(BM_RenderQueue)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMicrosecond);

// The sprite scene's frames are timed on the wall clock: the driver
// rasterises on threads of its own and the swap waits for them. Each size
// runs for at least two seconds after one untimed frame (the driver compiles
// its shaders on first use).
constexpr double kMinSeconds = 2.0;

constexpr float kFrameSeconds = 1.0f / 60.0f;

// Whole frames of N animated sprites on the OpenGL renderer: update, one
// view, present. The second argument is 1 for merged batches, 0 for drawing
// item by item (the same pixels).
void BM_AnimatedSprites(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<PAL::Window> window(new PAL::Window(800, 600));
    if (window->GetHandle() == nullptr) {
        state.SkipWithError("no window (is an X server running?)");
        return;
    }
    window->SetVisible(true);
    Renderer::DisplaySettings settings(800, 600);
    settings.window = window.get();
    Core::Ref<Renderer::IRenderer> renderer = Renderer::IRenderer::Create(settings);
    auto* ogl = static_cast<Renderer::OGLRenderer*>(renderer.Get());
    ogl->SetBatching(state.range(1) != 0);
    {
        const std::string sheet =
            (std::filesystem::temp_directory_path() / "ambleroot-bench-sprite-sheet.png").string();
        if (!rt::WriteSpriteSheet(sheet)) {
            state.SkipWithError("cannot write the sprite sheet");
            return;
        }
        rt::SpriteSceneOptions options;
        options.count = count;
        rt::SpriteScene scene(renderer.Get(), Renderer::LoadTexture(sheet, false), options);
        scene.Frame(kFrameSeconds);
        renderer->Present();

        const uint64_t drawsBefore = ogl->GetDrawCallCount();
        const double cpuBefore = TestSupport::ProcessCpuSeconds();
        for (auto _ : state) {
            scene.Frame(kFrameSeconds);
            renderer->Present();
        }
        state.counters["cpu_ms_all_threads"] =
            TestSupport::ProcessCpuMsPer(cpuBefore, static_cast<double>(state.iterations()));
        state.counters["draws_per_frame"] =
            static_cast<double>(ogl->GetDrawCallCount() - drawsBefore) / static_cast<double>(state.iterations());
        state.SetComplexityN(count);
        state.SetItemsProcessed(state.iterations() * count);
    }
    renderer.Reset();
}
BENCHMARK(BM_AnimatedSprites)
    ->ArgNames({"sprites", "batched"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->MinTime(kMinSeconds)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What the OpenGL renderer does on the CPU for a batch, without drawing.
class BatchBuildingRenderer : public rt::RecordingRenderer {
public:
    BatchBuildingRenderer() { logging = false; }
    void DrawBatch(int32_t, const Renderer::BatchItem* items, int32_t count) override {
        builder_.Begin(GetViewMatrix(), GetProjectionMatrix());
        for (int32_t i = 0; i < count; ++i) builder_.Append(items[i]);
        benchmark::DoNotOptimize(builder_.GetVertices().data());
    }

private:
    Renderer::BatchBuilder builder_;
};

// The engine's own share of a sprite frame: the same frames (update, draw
// walk, culling, queue, effects, batch vertices) on a renderer that sends
// nothing to the driver. The driver's share is the frame time less this.
void BM_AnimatedSpritesEngineOnly(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Core::Ref<BatchBuildingRenderer> renderer(new BatchBuildingRenderer());
    Renderer::IRenderer::SetInstance(renderer.Get());
    {
        rt::SpriteSceneOptions options;
        options.count = count;
        Core::Ref<Renderer::ITexture> sheet(new rt::FakeTexture("sheet", rt::kSheetWidth, rt::kSheetHeight));
        rt::SpriteScene scene(renderer.Get(), sheet, options);
        scene.Frame(kFrameSeconds);
        for (auto _ : state) scene.Frame(kFrameSeconds);
        state.SetComplexityN(count);
        state.SetItemsProcessed(state.iterations() * count);
    }
    Renderer::IRenderer::SetInstance(nullptr);
}
BENCHMARK(BM_AnimatedSpritesEngineOnly)
    ->ArgName("sprites")
    ->Arg(1000)
    ->Arg(10000)
    ->MinTime(kMinSeconds)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
