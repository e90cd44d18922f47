// Services shared by the game's level objects.
#include "Ambleroot_LevelObjects.h"

#include <algorithm>

#include "Ambleroot_Codes.h"
#include "Ambleroot_GameShell.h"
#include "Ambleroot_PartyMovement.h"
#include "Collision_CollisionActor.h"
#include "Collision_DynamicObject.h"
#include "Collision_GeometricCollision.h"
#include "Core_Memory.h"
#include "Core_String.h"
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

const char* const kDoorName = "obj_door";

DoorAxis DoorAxisOf(const Orvane::Sprite& door) {
    const std::string& picture = door.GetCurrentAnimationName();
    if (Core::StartsWith(picture, "spr_doubleDoor_Hor")) return DoorAxis::kLevel;
    if (Core::StartsWith(picture, "spr_doubleDoor_Ver")) return DoorAxis::kUpright;
    return DoorAxis::kNone;
}

int32_t OpenDoorEdges(const Orvane::Sprite& door, WallEdge* out, int32_t most) {
    const DoorAxis axis = DoorAxisOf(door);
    if (axis == DoorAxis::kNone || door.GetCurrentFrameIndex() == 0) return 0;
    const Collision2D::DynamicObject* object = door.GetCollisionObject();
    const Collision2D::CollisionActor* actor = object ? object->GetCollisionActor() : nullptr;
    const Collision2D::CollisionFrame* frame =
        actor ? actor->GetFrame(door.GetCurrentAnimationIndex(), door.GetCurrentFrameIndex()) : nullptr;
    if (!frame) return 0;
    const int variant = Collision2D::FlipVariantOf(door.GetFlipHorizontal(), door.GetFlipVertical());
    const Math::Vector2D at = door.GetPosition();
    int32_t count = 0;
    for (const Collision2D::DynamicCollisionLineSegment* shape : frame->lineSegments) {
        const Math::LineSegment2D* segment = shape ? shape->Variant(variant) : nullptr;
        if (!segment || count >= most) continue;
        const int32_t way = WallWay(static_cast<uint32_t>(shape->userId));
        if (way < 0) continue;
        const Math::Vector2D a = at + segment->pointA, b = at + segment->pointB;
        if (a.x != b.x && a.y != b.y) continue;  // only edges along an axis
        WallEdge& edge = out[count++];
        edge = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), way};
        const bool acrossLevel = way == kWayUp || way == kWayDown;
        edge.doorway = acrossLevel == (axis == DoorAxis::kLevel);
        edge.middle = acrossLevel ? at.x : at.y;
    }
    return count;
}

}  // namespace Ambleroot
