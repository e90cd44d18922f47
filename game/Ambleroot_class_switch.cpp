// class_switch: floor switches and trigger areas.
#include "Ambleroot_class_switch.h"

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_class_controller.h"
#include "Collision_DynamicObject.h"
#include "Collision_Utilities.h"
#include "Core_String.h"
#include "Orvane_Layer.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_switch";
const char* const kFloorSwitchPrefix = "obj_switch";
const char* const kBoulderPrefix = "obj_boulder";

Collision2D::VyxRect Shrunk(const Collision2D::VyxRect& r, float by) {
    // With y up, the top and bottom move toward each other, as do the left and right sides. For
    // example, top 100, left 0, right 32 and bottom 68 shrunk by 10 give top 90, left 10, right 22
    // and bottom 78.
    return Collision2D::VyxRect(r.top - by, r.left + by, r.right - by, r.bottom + by);
}

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_switch, []() { return new (CORE_HERE) class_switch(); })

class_switch* class_switch::Clone() const { return new (CORE_HERE) class_switch(*this); }

const char* class_switch::GetClassName() const { return kClassName; }

void class_switch::OnStart() {
    Relink();
    triggerArmed_ = false;
    // Hiding the Appear target happens here only, not in Relink, so relinking a running switch
    // leaves shown targets alone.
    Ambleroot::ShowWithCollision(appear_.Get(), false);
}

void class_switch::Relink() {
    controller_.Set(Ambleroot::FindObject<class_controller>("obj_controller"));
    FindTargets();
    // The trigger is found by name, for example "obj_switch3" looks for "obj_switch3Trigger".
    // Press and Release rename it, so which name is found tells whether it is armed.
    trigger_.Set(Ambleroot::FindObject<Orvane::GameObject>(GetName() + "Trigger"));
    // A loaded switch whose trigger was renamed is armed.
    if (!trigger_.Get()) {
        Orvane::GameObject* armed = Ambleroot::FindObject<Orvane::GameObject>(GetName() + "TriggerTriggered");
        trigger_.Set(armed);
        triggerArmed_ = armed != nullptr;
    }
}

void class_switch::FindTargets() {
    // The lookups run again every active frame, so each Link holds whatever object now carries the
    // name, or none.
    appear_.Set(Ambleroot::FindObject<Orvane::Sprite>(GetName() + "Appear"));
    disappear_.Set(Ambleroot::FindObject<Orvane::Sprite>(GetName() + "Disappear"));
}

class_controller* class_switch::GetController() const { return controller_.Get(); }

void class_switch::Update(float) {
    if (!Ambleroot::IsGameplayActive()) return;
    // Targets made later, or renamed, are picked up.
    FindTargets();
    // Every active frame calls either Press or Release, so the targets' visibility and the frame
    // index are set again each frame, not only when the state changes.
    if (IsPressed()) {
        Press();
    } else {
        Release();
    }
}

void class_switch::Press() {
    Ambleroot::ShowWithCollision(appear_.Get(), true);
    Ambleroot::ShowWithCollision(disappear_.Get(), false);
    Orvane::GameObject* trigger = trigger_.Get();
    // The name check makes the rename happen once: after it, the plain "Trigger" name no longer
    // exists, so later pressed frames skip this block.
    if (trigger && !triggerArmed_ && Ambleroot::FindObject<Orvane::GameObject>(GetName() + "Trigger")) {
        trigger->SetName(GetName() + "TriggerTriggered");
        triggerArmed_ = true;
    }
    SetCurrentFrameIndex(1);
}

void class_switch::Release() {
    Ambleroot::ShowWithCollision(appear_.Get(), false);
    Ambleroot::ShowWithCollision(disappear_.Get(), true);
    Orvane::GameObject* trigger = trigger_.Get();
    // The same guard in reverse: the name is restored only while the renamed object still exists
    // and this switch armed it.
    if (trigger && triggerArmed_ && Ambleroot::FindObject<Orvane::GameObject>(GetName() + "TriggerTriggered")) {
        trigger->SetName(GetName() + "Trigger");
        triggerArmed_ = false;
    }
    SetCurrentFrameIndex(0);
}

bool class_switch::IsPressed() const {
    const Collision2D::DynamicObject* own = GetCollisionObject();
    // A switch without a collision object is never pressed, so Release runs for it every active
    // frame.
    if (!own) return false;
    const Collision2D::VyxRect inner = Shrunk(own->GetCurrentBoundingRectangle(), kPressMargin);
    const class_controller* controller = controller_.Get();
    const Orvane::Sprite* body = controller ? controller->GetPartyBody() : nullptr;
    const Collision2D::DynamicObject* bodyObject = body ? body->GetCollisionObject() : nullptr;
    // The party is checked first and is enough on its own for any switch.
    if (bodyObject && Collision2D::VyxRect::Intersects(bodyObject->GetCurrentBoundingRectangle(), inner)) return true;
    // Trigger areas answer only to the party.
    const Orvane::Layer* layer = GetLayer();
    // Only names starting with "obj_switch" go on to the boulder search; trigger areas stop here.
    if (!Core::StartsWith(GetName(), kFloorSwitchPrefix) || !layer) return false;
    // For example, a frame width of 32 gives a reach of 48 px. The distance is measured between
    // positions, and squared values are compared so no square root is needed.
    const float reach = kBoulderReach * static_cast<float>(GetFrameWidth(0));
    std::vector<Orvane::GameObject*> objects;
    // Only objects on the switch's own layer are collected, so a boulder on another layer never
    // presses it.
    layer->GetGameObjects(objects);
    for (const Orvane::GameObject* object : objects) {
        if (!object || !Core::StartsWith(object->GetName(), kBoulderPrefix)) continue;
        const Math::Vector2D d = object->GetPosition() - GetPosition();
        if (d.x * d.x + d.y * d.y > reach * reach) continue;
        const Collision2D::DynamicObject* other = object->GetCollisionObject();
        // A boulder in reach still presses only if its rectangle meets the shrunk one; the first
        // one that does ends the search.
        if (other && Collision2D::VyxRect::Intersects(other->GetCurrentBoundingRectangle(), inner)) return true;
    }
    return false;
}
