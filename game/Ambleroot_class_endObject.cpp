// class_endObject: the stage exit.
#include "Ambleroot_class_endObject.h"

#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelObjects.h"
#include "Orvane_Registration.h"

namespace {
// Registers the class so the factory can create class_endObject objects by this name.
const char* const kClassName = "class_endObject";
}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_endObject, []() { return new (CORE_HERE) class_endObject(); })

class_endObject* class_endObject::Clone() const { return new (CORE_HERE) class_endObject(*this); }

const char* class_endObject::GetClassName() const { return kClassName; }

void class_endObject::Update(float) {
    // The exit acts only while gameplay is active and it is visible. requested_ limits it to one
    // level-change request between OnStart calls.
    if (!Ambleroot::IsGameplayActive() || !GetVisible() || requested_) return;
    Ambleroot::GetShell()->RequestLevelChange(Ambleroot::GameShell::kNextStage);
    // Set whatever RequestLevelChange did with the request, so no later update sends it again.
    requested_ = true;
}
