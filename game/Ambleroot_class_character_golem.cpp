// class_character_golem: drags boulders.
#include "Ambleroot_class_character_golem.h"

#include "Ambleroot_Codes.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_class_object.h"
#include "Core_String.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_character_golem";
const char* const kDragSound = "rock_drag.ogg";
const char* const kBoulderPrefix = "obj_boulder";
// The wall edges of a solid object, by the side of it the golem touches:
// its bottom edge stops a move up into it.
constexpr uint32_t kBottomEdge = Ambleroot::kWallUp;
// Each constant names the side of the touched object; the wall code is that of the opposite side
// of the golem's move.
constexpr uint32_t kTopEdge = Ambleroot::kWallDown;
constexpr uint32_t kLeftEdge = Ambleroot::kWallRight;
constexpr uint32_t kRightEdge = Ambleroot::kWallLeft;
// Half a boulder and half a golem's body's inner square: centres closer
// than their sum share a row (or column).
constexpr float kBoulderHalf = 15.0f;
constexpr float kGolemHalf = 8.0f;

// Interval overlap of the two half-widths. Example: boulder y 100 and golem y 120 gives 85 < 128
// and 115 > 112, so they share a line; at golem y 123, 115 > 115 fails.
bool SharesLine(float boulder, float golem) {
    return boulder - kBoulderHalf < golem + kGolemHalf && boulder + kBoulderHalf > golem - kGolemHalf;
}

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_character_golem, []() { return new (CORE_HERE) class_character_golem(); })

class_character_golem* class_character_golem::Clone() const { return new (CORE_HERE) class_character_golem(*this); }

const char* class_character_golem::GetClassName() const { return kClassName; }

void class_character_golem::OnStart() {
    class_character::OnStart();
    dragDelay_ = 0;
}

void class_character_golem::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    class_character::Update(dt);
    if (IsResetRequested()) {
        // The delay is held at 2 for as long as the flag is up, so no drag happens during a reset.
        dragDelay_ = kResetDragDelay;
    } else if (dragDelay_ > 0) {
        // Truncation drops one whole step each update when dt is under 1. Example: 2 - 0.016
        // becomes 1, then 0.984 becomes 0, and the drag runs on the update after that.
        dragDelay_ = static_cast<int32_t>(static_cast<float>(dragDelay_) - dt);
    } else {
        DragBoulder();
    }
}

void class_character_golem::DragBoulder() {
    const Orvane::Sprite* body = GetBody();
    if (!body) return;
    const Orvane::CollisionData data = body->GetCollisionData();
    // Without contact on one of the four wall codes, the collision list is not scanned.
    if (!data.HasLineSegment(kBottomEdge) && !data.HasLineSegment(kTopEdge) && !data.HasLineSegment(kLeftEdge) &&
        !data.HasLineSegment(kRightEdge)) {
        return;
    }
    class_movableObject* boulder = nullptr;
    const int32_t count = data.GetCount(true);
    // The scan stops at the first name match. If that match is not found as a class_movableObject,
    // the whole drag is abandoned without trying later contacts.
    for (int32_t i = 0; i < count && !boulder; ++i) {
        const Orvane::GameObject* other = data.GetCollidedObject(i, true);
        if (other && Core::StartsWith(other->GetName(), kBoulderPrefix)) {
            boulder = Ambleroot::FindObject<class_movableObject>(other->GetName());
            if (!boulder) return;
        }
    }
    if (!boulder) return;

    // One push, then the sound and the released side when it moved.
    auto push = [&](int32_t facing, uint8_t bit) {
        // A refused push plays no sound and releases nothing, so the party stays blocked that way.
        if (!boulder->Push(facing, 1)) return;
        Ambleroot::PlayGameSound(kDragSound);
        ReleaseDirection(bit);
    };
    // Row is tested before column, so a boulder sharing both is pushed sideways when a side edge
    // is touched. The column test runs only if no side edge matched.
    if (SharesLine(boulder->GetPositionY(), GetPositionY())) {
        if (data.HasLineSegment(kLeftEdge)) return push(class_object::kRight, class_controller::kRightBit);
        if (data.HasLineSegment(kRightEdge)) return push(class_object::kLeft, class_controller::kLeftBit);
    }
    if (SharesLine(boulder->GetPositionX(), GetPositionX())) {
        if (data.HasLineSegment(kBottomEdge)) return push(class_object::kUp, class_controller::kUpBit);
        if (data.HasLineSegment(kTopEdge)) return push(class_object::kDown, class_controller::kDownBit);
    }
}
