// Services shared by the game's level objects.
#include "Ambleroot_LevelObjects.h"

#include "Ambleroot_GameShell.h"
#include "Collision_DynamicObject.h"
#include "Core_Memory.h"
#include "Orvane_Layer.h"
#include "Orvane_Sprite.h"

namespace Ambleroot {

bool IsGameplayActive() {
    const GameShell* game = GetShell();
    return game && game->IsGameplayActive();
}

void PlayGameSound(const std::string& file) {
    if (GameShell* game = GetShell()) game->PlaySound(file);
}

void ShowWithCollision(Orvane::Sprite* target, bool show) {
    if (!target) return;
    target->SetVisible(show);
    Collision2D::DynamicObject* object = target->GetCollisionObject();
    if (!object) return;
    // A pair of objects is tested when the one in the lower slot collides
    // with the other's z level. Clearing the target's own mask alone keeps
    // it out of pairs in which it has the lower slot; on a z level of its
    // own it is out of the others too, so what a member's body passes, a
    // formation probe passes as well.
    object->SetCanCollid(kPlayZ, show ? 1 : 0);
    object->SetZLevel(show ? kPlayZ : kHiddenZ);
}

Orvane::GameObject* PlaceCopy(const Orvane::GameObject* source, Orvane::Layer* layer, const std::string& name,
                              const Math::Vector2D& position, bool show) {
    if (!source || !layer) return nullptr;
    Core::Ref<Orvane::GameObject> copy(source->Clone());
    if (!copy) return nullptr;
    copy->SetPosition(position);
    if (show) copy->SetVisible(true);
    copy->SetName(name);
    return layer->AddGameObject(copy.Get()) ? copy.Get() : nullptr;
}

}  // namespace Ambleroot
