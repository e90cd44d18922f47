// The game's application factory. For now a plain window of 800 by 600
// titled "Ambleroot" that runs frames until it is closed.
#include <SDL.h>

#include <string>

#include "Engine_Run.h"
#include "PAL_System.h"
#include "PAL_ThreadManager.h"
#include "PAL_Window.h"

namespace {

class StandInApplication : public Engine::Application {
public:
    StandInApplication() : window_(800, 600) {
        window_.SetTitle("Ambleroot");
        window_.SetResizable(false);
        window_.SetMaximizeBox(false);
        window_.SetVisible(true);
        window_.SetCloseCallback(&OnWindowClose);
        if (!window_.GetHandle()) {
            PAL::ShowMessageBox("Error", std::string("The window could not be created: ") + SDL_GetError(),
                                PAL::kIconError, PAL::kResultOk);
            Quit();
        }
    }

    void EndFrame() override { PAL::ThreadManager::Sleep(10, nullptr); }

private:
    static void OnWindowClose(PAL::Window*, bool&) {
        if (Engine::Application* app = Engine::Application::GetInstance()) app->Quit();
    }

    PAL::Window window_;
};

}  // namespace

Core::Ref<Engine::Application> CreateApplication(const char* /*commandLine*/) {
    return Core::Ref<Engine::Application>(new (CORE_HERE) StandInApplication());
}
