// The engine idling on an empty level: the framework's Orvane::Game run by
// the engine's own main loop (Engine::Run: message pump, BeginFrame, Update,
// EndFrame) in the game's 800 x 600 window with the game's frame settings
// (60 frames a second, frame limiter on), on one level that holds only the
// camera and its viewport and clears the screen every frame. Every engine
// service runs as in the game: scene graph, HUD, collision, physics, the
// sound engine with its worker thread and the idle network port.
// bench/peers/run-idle measures its CPU beside bench/peers/idle.c, the same
// window cleared and presented by a minimal program.
// Usage: peer_idle_engine (runs until it is killed or its window closed).
#include "Engine_Run.h"
#include "GameHarness.h"

namespace {

class IdleGame : public Orvane::Game {
public:
    explicit IdleGame(Orvane::LevelFactory* levels) : Orvane::Game(levels, gt::WindowSettings(), 0) {
        SetTargetFPS(60.0);
        SetFrameLimiterEnabled(true);
        SetTitle("idle_engine");
    }
    ~IdleGame() override { Shutdown(); }
};

}  // namespace

Core::Ref<Engine::Application> CreateApplication(const char* /*commandLine*/) {
    Core::Ref<gt::LevelList> levels(new gt::LevelList());
    levels->Add("empty", [](uint32_t) { return gt::Shell("empty").level; });
    Core::Ref<IdleGame> game(new IdleGame(levels.Get()));
    return Core::Ref<Engine::Application>(game.Get());
}

int main() { return Engine::Run(""); }
