#pragma once
// Orvane::Game for tests and benchmarks: a level factory whose levels the
// test builds with functions, a game whose hooks write a log and whose
// clock the test may hold, and the level shell the game's levels share
// (layers, a camera high above the play layers, one 800 x 600 viewport).
//
//   rt::RecordingRenderer renderer;                 // no OpenGL drawing
//   Core::Ref<gt::LevelList> levels = new gt::LevelList();
//   levels->Add("first", [](uint32_t) { return gt::Shell("first").level; });
//   Core::Ref<gt::TestGame> game = new gt::TestGame(levels.Get(), &renderer);
//   game->Update();                                 // makes and starts level 0
//   game->Tick(1.0f / 60.0f);                       // one frame
//   gt::StepFrame(*game, 1.0f / 60.0f);             // either, as the game needs
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core_Memory.h"
#include "Engine_RenderingApplication.h"
#include "Orvane_Camera.h"
#include "Orvane_Game.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_LevelFactory.h"
#include "Orvane_Viewport.h"

namespace gt {

// The depth of the camera's layer in the game's levels: a vertical field of
// view of 45 degrees then shows 600 world units at depth 0.
constexpr float kCameraDepth = 724.264f;

inline Engine::ApplicationSettings WindowSettings() {
    Engine::ApplicationSettings settings;
    settings.width = 800;
    settings.height = 600;
    settings.vsync = false;
    return settings;
}

// The game's own display setting: its 800 x 600 picture full screen, which
// fills a larger display and is drawn scaled to it (without the swap wait).
inline Engine::ApplicationSettings FullScreenSettings() {
    Engine::ApplicationSettings settings = WindowSettings();
    settings.fullScreen = true;
    return settings;
}

// Levels made by the test's functions, in order.
class LevelList : public Orvane::LevelFactory {
public:
    using Builder = std::function<Orvane::Level*(uint32_t index)>;

    void Add(const std::string& name, Builder build) { levels_.push_back({name, std::move(build)}); }

    uint32_t GetLevelsCount() override { return static_cast<uint32_t>(levels_.size()); }
    Orvane::Level* CreateLevel(uint32_t index) override {
        if (index >= levels_.size()) return nullptr;
        created.push_back(index);
        Orvane::Level* level = levels_[index].build(index);
        FinishLevel(index);
        return level;
    }
    void FinishLevel(uint32_t) override {}
    void ResetLevelGlobals() override { ++resets; }
    bool GetLevelIndex(const std::string& name, uint32_t& index) override {
        for (std::size_t i = 0; i < levels_.size(); ++i) {
            if (levels_[i].name == name) {
                index = static_cast<uint32_t>(i);
                return true;
            }
        }
        return false;
    }

    std::vector<uint32_t> created;  // the indices made, in order
    int resets = 0;

private:
    struct Entry {
        std::string name;
        Builder build;
    };
    std::vector<Entry> levels_;
};

// A game whose hooks log themselves and whose clock the test may hold.
class TestGame : public Orvane::Game {
public:
    // `sceneRenderer` null: the window's OpenGL renderer draws.
    TestGame(LevelList* levels, Renderer::IRenderer* sceneRenderer, uint32_t startingLevel = 0)
        : Orvane::Game(levels, WindowSettings(), startingLevel, sceneRenderer) {}
    // Shutdown while the hooks are still this class's.
    ~TestGame() override { Shutdown(); }

    void OnGameStart() override { log.push_back("game start"); }
    void OnGameEnd() override { log.push_back("game end"); }
    void PreLevelUpdate(float dt) override {
        log.push_back("pre-level");
        if (preLevel) preLevel(dt);
    }
    void PostCollision(float dt) override {
        log.push_back("post-collision");
        if (postCollision) postCollision(dt);
    }
    bool GetContactProperties(Orvane::GameObject* a, Orvane::GameObject* b, float* restitution,
                              float* friction) override {
        const bool accepted = Orvane::Game::GetContactProperties(a, b, restitution, friction);
        if (!contactProperties) return accepted;
        return contactProperties(a, b, restitution, friction);
    }

    // Another folder as the game's folder (scripts, resources) when set.
    std::string GetDirectory() const override { return directory.empty() ? Orvane::Game::GetDirectory() : directory; }

    // A held clock (milliseconds) when set; the engine clock otherwise.
    bool holdClock = false;
    double now = 0.0;
    std::string directory;
    std::vector<std::string> log;
    std::function<void(float)> preLevel;
    std::function<void(float)> postCollision;
    std::function<bool(Orvane::GameObject*, Orvane::GameObject*, float*, float*)> contactProperties;

protected:
    double GetTime() const override { return holdClock ? now : Orvane::Game::GetTime(); }
};

// One frame of a game test: the first frame (Update: the level made and
// started, no tick) while the game has no current level, else Tick(dt).
inline void StepFrame(Orvane::Game& game, float dt) {
    if (!game.GetCurrentLevel()) {
        game.Update();
    } else {
        game.Tick(dt);
    }
}

// A level as the game's shells build one: its layers at the given depths
// (indices in order), then a top layer holding the camera at (x, y) over
// depth 0, and one 800 x 600 viewport through the camera.
struct Shell {
    Orvane::Level* level = nullptr;
    std::vector<Orvane::Layer*> layers;
    Orvane::Camera* camera = nullptr;
    Orvane::Viewport* viewport = nullptr;

    // A new level of that name.
    explicit Shell(const std::string& name, std::vector<float> depths = {0.0f}, float x = 400.0f, float y = 300.0f)
        : Shell(new Orvane::Level(), std::move(depths), x, y) {
        level->SetName(name);
    }
    // Builds into a level made by the caller.
    Shell(Orvane::Level* into, std::vector<float> depths, float x = 400.0f, float y = 300.0f) : level(into) {
        level->SetClearBackBuffer(true);
        for (float z : depths) {
            auto* layer = new Orvane::Layer(z);
            layer->SetCollisionProperties(Math::Vector2D(-100.0f, -100.0f), 1000, 800, 64);
            level->AddLayer(layer);
            layers.push_back(layer);
        }
        auto* top = new Orvane::Layer(kCameraDepth);
        top->SetName("camera");
        level->AddLayer(top);
        camera = new Orvane::Camera(45.0f);
        camera->SetName("obj_mainCamera");
        camera->SetPosition(Math::Vector2D(x, y));
        top->AddGameObject(camera);
        viewport = new Orvane::Viewport(0, 0, 800, 600);
        viewport->SetCamera(camera);
        level->AddViewport(viewport);
    }
};

}  // namespace gt
