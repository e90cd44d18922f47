// The game's application factory. Until the game framework exists: a
// rendering application of 800 by 600 titled "Ambleroot" whose frames clear
// the window through the renderer, at 60 frames per second.
#include "Engine_RenderingApplication.h"
#include "Engine_Run.h"

namespace {

class StandInApplication : public Engine::RenderingApplication {
public:
    explicit StandInApplication(const Engine::ApplicationSettings& settings) : RenderingApplication(settings) {
        GetWindow().SetTitle("Ambleroot");
        SetTargetFPS(60.0);
        SetFrameLimiterEnabled(true);
    }

    void Update() override { GetRenderer()->ClearBuffers(Renderer::Color(0.1f, 0.3f, 0.2f, 1.0f), 1.0f, 0); }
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
    return Core::Ref<Engine::Application>(new (CORE_HERE) StandInApplication(settings));
}
