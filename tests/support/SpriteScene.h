#pragma once
// The animated sprite scene of the render benchmark and the batching pixel
// tests: sprites of one eight-frame animation of 32 x 32 discs, spread over
// the view by a seeded generator, seen by a camera that maps the z = 0 plane
// one unit to one pixel with the origin at the bottom left. The benchmark
// runs it large, the tests small; bench/peers draws the same scene with
// other programs.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Engine_Camera.h"
#include "Engine_SceneGraph.h"
#include "Engine_Sprite.h"
#include "Engine_TransformationGroup.h"
#include "Engine_Viewport.h"
#include "TestFiles.h"
#include "TestMatrices.h"

namespace rt {

// The sheet: 4 x 2 cells of 32 x 32 pixels, 128 x 64 in all, each cell a
// disc of radius 15 in its own colour on transparent black.
constexpr int kSheetCell = 32;
constexpr int kSheetWidth = 4 * kSheetCell;
constexpr int kSheetHeight = 2 * kSheetCell;

inline std::vector<uint8_t> SpriteSheetPixels() {
    static const uint8_t kColours[8][3] = {{255, 64, 64},  {64, 255, 64},  {64, 64, 255},  {255, 255, 64},
                                           {64, 255, 255}, {255, 64, 255}, {255, 160, 32}, {240, 240, 240}};
    std::vector<uint8_t> rgba(static_cast<std::size_t>(kSheetWidth * kSheetHeight * 4), 0);
    for (int y = 0; y < kSheetHeight; ++y) {
        for (int x = 0; x < kSheetWidth; ++x) {
            const float dx = static_cast<float>(x % kSheetCell) - 15.5f;
            const float dy = static_cast<float>(y % kSheetCell) - 15.5f;
            if (dx * dx + dy * dy > 15.0f * 15.0f) continue;
            const uint8_t* c = kColours[(y / kSheetCell) * 4 + x / kSheetCell];
            uint8_t* p = &rgba[static_cast<std::size_t>((y * kSheetWidth + x) * 4)];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    return rgba;
}

inline bool WriteSpriteSheet(const std::string& path) {
    return TestSupport::WritePng(path, kSheetWidth, kSheetHeight, SpriteSheetPixels());
}

// The eight frames, 0.05 s each, looping.
inline Core::Ref<Engine::SpriteAnimation> SheetAnimation(Core::Ref<Renderer::ITexture> texture) {
    Engine::SpriteFrameList frames;
    for (int i = 0; i < 8; ++i) frames.push_back(Engine::SpriteFrame(i % 4, i / 4, 0.05f));
    return Core::Ref<Engine::SpriteAnimation>(new Engine::SpriteAnimation(texture, kSheetCell, kSheetCell, frames));
}

struct SpriteSceneOptions {
    int count = 1000;
    int width = 800;
    int height = 600;
    uint32_t seed = 11;
    // Sprites at whole pixels, upright, white and opaque, of one texture at
    // one depth (the benchmark's scene); varied adds fractional positions,
    // rotations, scales, flips, colours and opacities, a second texture and
    // three depths.
    bool varied = false;
    // Used by a varied scene for its second half of sprites.
    Core::Ref<Renderer::ITexture> secondSheet;
};

class SpriteScene {
public:
    SpriteScene(Renderer::IRenderer* renderer, Core::Ref<Renderer::ITexture> sheet, const SpriteSceneOptions& options)
        : options_(options), random_(options.seed) {
        scene_ = new Engine::SceneGraph(renderer);
        Core::Ref<Engine::TransformationGroup> cameraGroup(new Engine::TransformationGroup());
        camera_ = new Engine::Camera(Engine::kPixelCameraFov, 1.0f, 10000.0f);
        cameraGroup->AddChild(camera_);
        const float distance = Engine::PixelCameraDistance(options.height);
        cameraGroup->SetTransformation(Translation(options.width / 2.0f, options.height / 2.0f, distance));
        scene_->AddChild(cameraGroup);
        viewport_ = new Engine::Viewport(0, 0, options.width, options.height, 0);
        viewport_->SetClearColor(Renderer::Color(0.1f, 0.1f, 0.1f, 1.0f));

        Engine::SpriteAnimationList first, second;
        first.push_back(SheetAnimation(sheet));
        const bool two = options.varied && options.secondSheet;
        second.push_back(two ? SheetAnimation(options.secondSheet) : first[0]);
        for (int i = 0; i < options.count; ++i) AddSprite(2 * i < options.count ? first : second);
    }

    // One frame: the update by dt, then the one view (the caller presents).
    void Frame(float dt) {
        scene_->MakeCurrentAndUpdate(dt);
        scene_->SetViewCount(1);
        scene_->SetViewIndex(0);
        scene_->RenderView(camera_, viewport_);
    }

    // Puts a node under a group at (x, y, z) of the scene.
    Core::Ref<Engine::TransformationGroup> Place(Core::Ref<Engine::Node> node, const Math::Matrix4x4& placement) {
        Core::Ref<Engine::TransformationGroup> holder(new Engine::TransformationGroup());
        holder->SetTransformation(placement);
        holder->AddChild(node);
        scene_->AddChild(holder);
        return holder;
    }

    Engine::SceneGraph& Scene() { return *scene_; }

private:
    uint32_t Next(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
    float Fraction() { return static_cast<float>(Next(1024)) / 1024.0f; }

    void AddSprite(const Engine::SpriteAnimationList& animations) {
        Core::Ref<Engine::Sprite> sprite(new Engine::Sprite(animations));
        sprite->Play(true);
        const float x = static_cast<float>(Next(static_cast<uint32_t>(options_.width)));
        const float y = static_cast<float>(Next(static_cast<uint32_t>(options_.height)));
        if (!options_.varied) {
            Place(sprite, Translation(x, y, 0.0f));
            return;
        }
        sprite->SetCurrentFrameIndex(Next(8), true);
        sprite->SetFlipHorizontal(Next(4) == 0);
        sprite->SetFlipVertical(Next(4) == 0);
        sprite->SetColor(Renderer::Color(0.25f + 0.75f * Fraction(), 0.25f + 0.75f * Fraction(), 1.0f, 1.0f));
        sprite->SetOpacity(Next(3) == 0 ? 0.3f + 0.7f * Fraction() : 1.0f);
        Math::Matrix4x4 rotation, scale, turned, placed;
        Math::Matrix4x4::MakeRotationZ(rotation, Next(3) == 0 ? 360.0f * Fraction() : 0.0f);
        const float size = Next(3) == 0 ? 0.5f + 1.5f * Fraction() : 1.0f;
        Math::Matrix4x4::MakeScale(scale, size, size, 1.0f);
        rotation.Multiply(turned, scale);
        const float depth = static_cast<float>(Next(3)) - 1.0f;
        Translation(x + Fraction(), y + Fraction(), depth).Multiply(placed, turned);
        Place(sprite, placed);
    }

    SpriteSceneOptions options_;
    std::mt19937 random_;
    Core::Ref<Engine::SceneGraph> scene_;
    Core::Ref<Engine::Camera> camera_;
    Core::Ref<Engine::Viewport> viewport_;
};

}  // namespace rt
