// class_playMenu: the play levels' level class.
#include "Ambleroot_class_playMenu.h"

#include "Ambleroot_MyGame.h"
#include "Core_ClassRegistry.h"

namespace {
const char* const kClassName = "class_playMenu";
}  // namespace

CORE_REGISTER_CLASS(kClassName, []() { return new (CORE_HERE) class_playMenu(); })

const char* class_playMenu::GetClassName() const { return kClassName; }

void class_playMenu::OnStart() {
    if (MyGame* game = Ambleroot::GetMyGame()) game->SetPaused(false);
    Relink();
}

void class_playMenu::Update(float) {}
