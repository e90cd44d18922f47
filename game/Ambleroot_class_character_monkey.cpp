// class_character_monkey: opens double doors.
#include "Ambleroot_class_character_monkey.h"

#include "Ambleroot_Doors.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_PartyMovement.h"
#include "Ambleroot_class_controller.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_character_monkey";
const char* const kDoorSound = "Door_SmallMetalFlapOpen1.wav";

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_character_monkey,
                            []() { return new (CORE_HERE) class_character_monkey(); })

class_character_monkey* class_character_monkey::Clone() const { return new (CORE_HERE) class_character_monkey(*this); }

const char* class_character_monkey::GetClassName() const { return kClassName; }

void class_character_monkey::OnStart() { class_character::OnStart(); }

void class_character_monkey::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    class_character::Update(dt);
    // While the reset flag is up, doors are left alone for that update.
    if (!IsResetRequested()) OpenDoors();
}

bool class_character_monkey::SwingsIntoParty(const Orvane::Sprite& door, int32_t frame) const {
    const class_controller* controller = GetController();
    // Without a controller no member can block, so the door may open.
    if (!controller) return false;
    Ambleroot::WallEdge leaves[kMostLeafEdges];
    // DoorEdges fills leaves with the edges the door's leaves would take at that frame and returns
    // how many. The controller then checks those against every member.
    return controller->IsAnyMemberAcross(leaves, Ambleroot::DoorEdges(door, frame, leaves, kMostLeafEdges));
}

void class_character_monkey::OpenDoors() {
    const Orvane::Sprite* body = GetBody();
    if (!body) return;
    const Orvane::CollisionData data = body->GetCollisionData();
    // The name check skips the scan when no door is touched.
    if (!data.GetCollidedSpriteByName(Ambleroot::kDoorName, true)) return;
    const int32_t count = data.GetCount(true);
    for (int32_t i = 0; i < count; ++i) {
        auto* door = dynamic_cast<Orvane::Sprite*>(data.GetCollidedObject(i, true));
        // Non-sprite contacts, other objects and doors already open are skipped, so an open door
        // is never reset.
        if (!door || door->GetName() != Ambleroot::kDoorName || Ambleroot::IsOpenDoor(*door)) continue;
        // The door swings away from the monkey.
        int32_t frame = 0;
        uint8_t released = 0;
        const Ambleroot::DoorAxis axis = Ambleroot::DoorAxisOf(*door);
        if (axis == Ambleroot::DoorAxis::kLevel) {
            // Frame 1 or 2 picks the side the leaves swing to. The released bit is the direction
            // toward the door, so the party may walk through it.
            if (door->GetPositionY() < GetPositionY()) frame = 1, released = class_controller::kDownBit;
            if (door->GetPositionY() > GetPositionY()) frame = 2, released = class_controller::kUpBit;
        } else if (axis == Ambleroot::DoorAxis::kUpright) {
            if (door->GetPositionX() > GetPositionX()) frame = 1, released = class_controller::kRightBit;
            if (door->GetPositionX() < GetPositionX()) frame = 2, released = class_controller::kLeftBit;
        }
        if (frame != 0) {
            // A member over the door's line beside its end (the monkey slid
            // along a wall onto the door's end) stands where a leaf swings:
            // the door waits until the party stands clear of the leaves,
            // such as in the doorway.
            if (SwingsIntoParty(*door, frame)) continue;
            // Setting the frame is what opens the door; IsOpenDoor will then skip it.
            door->SetCurrentFrameIndex(frame);
            ReleaseDirection(released);
        }
        Ambleroot::PlayGameSound(kDoorSound);
    }
}
