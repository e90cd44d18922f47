// The game's application factory: the game frame of Orvane::Game in an 800
// by 600 window titled "Ambleroot", at 60 frames per second. Until the
// game's own levels exist its level factory has one empty level, which
// clears the window every frame.
#include "Engine_Run.h"
#include "Orvane_Game.h"
#include "Orvane_Level.h"
#include "Orvane_LevelFactory.h"

namespace {

class EmptyLevelFactory : public Orvane::LevelFactory {
public:
    uint32_t GetLevelsCount() override { return 1; }
    Orvane::Level* CreateLevel(uint32_t index) override {
        if (index != 0) return nullptr;
        auto* level = new (CORE_HERE) Orvane::Level();
        level->SetName("empty");
        level->SetClearBackBuffer(true);
        FinishLevel(index);
        return level;
    }
    void FinishLevel(uint32_t) override {}
    void ResetLevelGlobals() override {}
    bool GetLevelIndex(const std::string& name, uint32_t& index) override {
        if (name != "empty") return false;
        index = 0;
        return true;
    }
};

}  // namespace

Core::Ref<Engine::Application> CreateApplication(const char* /*commandLine*/) {
    Engine::ApplicationSettings settings;
    settings.width = 800;
    settings.height = 600;
    settings.refreshRate = 60;
    settings.samples = 0;
    settings.fullScreen = false;
    settings.vsync = true;
    Core::Ref<Orvane::Game> game(new (CORE_HERE) Orvane::Game(new (CORE_HERE) EmptyLevelFactory(), settings, 0));
    game->SetTitle("Ambleroot");
    game->SetTargetFPS(60.0);
    game->SetFrameLimiterEnabled(true);
    return Core::Ref<Engine::Application>(game.Get());
}
