#pragma once
// The game's own application for tests and benchmarks: MyGame with the
// real MyLevelFactory, its scene drawn into a recording renderer, display
// switches recorded instead of made (the shared test display stays as it
// is), and fixture layer builders that place what a test needs (the fade
// screen, named sprites) through the factory's builder table.
//
//   ft::FakeInput input;
//   rt::RecordingRenderer renderer;
//   gt::BuilderTable builders;                       // restores the defaults
//   const uint32_t stage = gt::LevelNamed("finalS2a");
//   builders.Set(stage, 0, &gt::PlaceFadeScreen);
//   Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, stage);
//   gt::StepFrame(*game, gt::kFrame);                // frame 1: the level made
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Ambleroot_LevelList.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "Core_Memory.h"
#include "GameHarness.h"
#include "Orvane_Layer.h"
#include "Orvane_Sprite.h"
#include "Orvane_SpriteAnimation.h"
#include "RecordingRenderer.h"

namespace gt {

// Every game test runs its frames at exactly 1/60 s.
constexpr float kFrame = 1.0f / 60.0f;

// MyGame with its display switches recorded. Made with the full-screen
// settings (FullScreenSettings), it makes them too, as the game does: its
// window then fills the display.
class TestMyGame : public MyGame {
public:
    TestMyGame(Orvane::LevelFactory* factory, Renderer::IRenderer* sceneRenderer, uint32_t startingLevel,
               const Engine::ApplicationSettings& settings = WindowSettings())
        : MyGame(factory, settings, startingLevel, sceneRenderer), ownDisplay_(settings.fullScreen) {}
    ~TestMyGame() override { Shutdown(); }

    std::vector<bool> displayRequests;  // every SetDisplayFullScreen, in order
    bool fullScreen = false;

protected:
    bool IsDisplayFullScreen() override { return ownDisplay_ ? MyGame::IsDisplayFullScreen() : fullScreen; }
    void SetDisplayFullScreen(bool on) override {
        displayRequests.push_back(on);
        fullScreen = on;
        if (ownDisplay_) MyGame::SetDisplayFullScreen(on);
    }

private:
    bool ownDisplay_;
};

// The index of the level of that name in the level list, or UINT32_MAX
// (no level's) when there is none. The names the game asks for are in
// Ambleroot_LevelList.h.
inline uint32_t LevelNamed(std::string_view name) { return static_cast<uint32_t>(Ambleroot::LevelIndex(name)); }

// The stages: the levels of the play-level class, in level order.
inline std::vector<int32_t> StageLevels() {
    std::vector<int32_t> stages;
    for (int32_t i = 0; i < Ambleroot::kLevelCount; ++i)
        if (Ambleroot::kLevelList[i].shell == Ambleroot::LevelShell::PlayMenu) stages.push_back(i);
    return stages;
}

// A test game on the game's own level factory.
inline Core::Ref<TestMyGame> MakeMyGame(Renderer::IRenderer* sceneRenderer, uint32_t startingLevel = 0,
                                        const Engine::ApplicationSettings& settings = WindowSettings()) {
    return Core::Ref<TestMyGame>(new TestMyGame(new MyLevelFactory(), sceneRenderer, startingLevel, settings));
}

// The state of the camera's fade ("State_Visible" once a level shows), or
// "" without a camera.
inline std::string FadeState(MyGame& game) {
    class_camera* camera = game.GetRegisteredCamera();
    return camera && camera->GetFadeMachine() ? camera->GetFadeMachine()->GetCurrentStateName() : "";
}

// A test game started on a level and stepped until its fade-in has ended
// (at most 120 frames; the caller checks FadeState when it matters).
inline Core::Ref<TestMyGame> MakeVisibleGame(Renderer::IRenderer* sceneRenderer, uint32_t level) {
    Core::Ref<TestMyGame> game = MakeMyGame(sceneRenderer, level);
    for (int i = 0; i < 120 && FadeState(*game) != "State_Visible"; ++i) StepFrame(*game, kFrame);
    return game;
}

// Installs fixture builders and puts the default ones back when it goes.
struct BuilderTable {
    BuilderTable() { Ambleroot::RestoreDefaultLayerBuilders(); }
    ~BuilderTable() { Ambleroot::RestoreDefaultLayerBuilders(); }
    BuilderTable(const BuilderTable&) = delete;
    BuilderTable& operator=(const BuilderTable&) = delete;

    void Set(int32_t level, int32_t layer, Ambleroot::LayerBuilder builder) {
        Ambleroot::SetLayerBuilder(level, layer, builder);
    }
    // The same builder for a layer of every level from `first` to `last`.
    void SetRange(int32_t first, int32_t last, int32_t layer, Ambleroot::LayerBuilder builder) {
        for (int32_t level = first; level <= last; ++level) Set(level, layer, builder);
    }
};

// A one-frame sprite on a texture that exists only by name (no image file
// read), set up as the level content sets its sprites up.
inline Core::Ref<Orvane::Sprite> MakeSprite(const std::string& animation, const std::string& name, int32_t actor,
                                            const Math::Vector2D& position, int32_t width = 32, int32_t height = 32) {
    Core::Ref<Orvane::SpriteAnimation> strip =
        new Orvane::SpriteAnimation(new rt::FakeTexture(animation + ".png", width, height), 1, 1, {1.0f});
    strip->SetName(animation);
    Core::Ref<Orvane::Sprite> sprite = new Orvane::Sprite(std::vector<Orvane::SpriteAnimation*>{strip.Get()});
    sprite->SetName(name);
    sprite->SetCollisionActorIndex(actor);
    sprite->SetOpacity(1.0f);
    sprite->SetPosition(position);
    sprite->SetVisible(true);
    return sprite;
}

// Layer builder: the level's fade screen "obj_fadeScreen" (spr_blackScreen,
// actor 1, visible and opaque, drawn over the view), then the layer's file.
inline void PlaceFadeScreen(MyLevelFactory&, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    Core::Ref<Orvane::Sprite> screen = MakeSprite("spr_blackScreen", "obj_fadeScreen", 1, Math::Vector2D(), 800, 600);
    screen->SetHUDObject(true);
    layer.AddGameObject(screen.Get());
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

}  // namespace gt
