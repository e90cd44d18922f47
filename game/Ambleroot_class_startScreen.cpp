// class_startScreen: the title screen's level.
#include "Ambleroot_class_startScreen.h"

#include "Ambleroot_MyGame.h"
#include "Core_ClassRegistry.h"

namespace {
const char* const kClassName = "class_startScreen";
}  // namespace

CORE_REGISTER_CLASS(kClassName, []() { return new (CORE_HERE) class_startScreen(); })

const char* class_startScreen::GetClassName() const { return kClassName; }

void class_startScreen::OnStart() {
    if (MyGame* game = Ambleroot::GetMyGame()) game->SetPaused(false);
    Relink();
}

void class_startScreen::Update(float) {}
