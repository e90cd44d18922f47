// CreateApplication: the program's one game, MyGame on MyLevelFactory with
// the level content installed, in an 800 x 600 full-screen window at 60 Hz.
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Engine_Run.h"

Core::Ref<Engine::Application> CreateApplication(const char* /*commandLine*/) {
    Engine::ApplicationSettings settings;
    settings.width = 800;
    settings.height = 600;
    settings.refreshRate = 60;
    settings.samples = 0;
    settings.fullScreen = true;
    settings.vsync = true;
    Ambleroot::InstallLevelContent();
    Core::Ref<MyGame> game(new (CORE_HERE) MyGame(new (CORE_HERE) MyLevelFactory(), settings, 0));
    return Core::Ref<Engine::Application>(game.Get());
}
