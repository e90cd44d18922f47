// The render queue and the sprite path, by item count. Each benchmark reports
// its fitted growth (BigO) and the time per item, so the output shows how
// cost grows with the count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Engine_Camera.h"
#include "Engine_SceneGraph.h"
#include "Engine_Sprite.h"
#include "Engine_TransformationGroup.h"
#include "Engine_Viewport.h"
#include "Internal_TextureOGL.h"
#include "PAL_Window.h"
#include "RecordingRenderer.h"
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

// Frames of N animated sprites on the OpenGL renderer (update, one view,
// present), with the frames spread over a visible 800 x 600 view.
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
    {
        Core::Ref<Engine::SceneGraph> scene(new Engine::SceneGraph(renderer.Get()));
        Core::Ref<Engine::TransformationGroup> cameraGroup(new Engine::TransformationGroup());
        Core::Ref<Engine::Camera> camera(new Engine::Camera(45.0f, 1.0f, 10000.0f));
        cameraGroup->AddChild(camera);
        const float distance = static_cast<float>(600.0 / (2.0 * std::tan(22.5 * 3.14159265358979323846 / 180.0)));
        cameraGroup->SetTransformation(Translation(400, 300, distance));
        scene->AddChild(cameraGroup);
        Core::Ref<Engine::Viewport> viewport(new Engine::Viewport(0, 0, 800, 600, 0));

        // A missing image gives the renderer's placeholder texture.
        Core::Ref<Renderer::ITexture> texture = Renderer::LoadTexture("bench-missing-sprite-sheet.png", false);
        Engine::SpriteFrameList frames;
        for (int i = 0; i < 8; ++i) frames.push_back(Engine::SpriteFrame(i % 4, i / 4, 0.05f));
        Engine::SpriteAnimationList animations;
        animations.push_back(new Engine::SpriteAnimation(texture, 32, 32, frames));

        std::srand(11);
        for (int i = 0; i < count; ++i) {
            Core::Ref<Engine::TransformationGroup> holder(new Engine::TransformationGroup());
            holder->SetTransformation(Translation(static_cast<float>(std::rand() % 800),
                                                  static_cast<float>(std::rand() % 600), 0.0f));
            Core::Ref<Engine::Sprite> sprite(new Engine::Sprite(animations));
            sprite->Play(true);
            holder->AddChild(sprite);
            scene->AddChild(holder);
        }

        for (auto _ : state) {
            scene->MakeCurrentAndUpdate(1.0f / 60.0f);
            scene->SetViewCount(1);
            scene->SetViewIndex(0);
            scene->RenderView(camera, viewport);
            renderer->Present();
        }
        state.SetComplexityN(count);
        state.SetItemsProcessed(state.iterations() * count);
    }
    renderer.Reset();
}
BENCHMARK(BM_AnimatedSprites)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
