// The far end of the lost-display tests: the game run as the engine's entry
// runs it, asking for a save into a slot before every frame once a level
// exists, until its display goes away (or the window is closed).
// Usage: saving_game SLOT
#include <cstdio>

#include "Ambleroot_MyGame.h"
#include "Core_Initializer.h"
#include "Engine_Run.h"
#include "Math_Frustum.h"
#include "PAL_Window.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: saving_game SLOT\n");
        return 2;
    }
    Core::Initializer initializer;
    Math::CreateFrustumScratch();
    Core::Ref<Engine::Application> application = CreateApplication("");
    MyGame* game = Ambleroot::GetMyGame();
    if (!application || !game) return 1;
    while (PAL::PumpMessages()) {
        if (game->GetCurrentLevel()) game->RequestSave(argv[1]);
        application->BeginFrame();
        application->Update();
        application->EndFrame();
    }
    application->Shutdown();
    application.Reset();
    Math::FreeFrustumScratch();
    return 0;
}
