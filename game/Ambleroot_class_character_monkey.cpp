// class_character_monkey: opens double doors.
#include "Ambleroot_class_character_monkey.h"

#include "Ambleroot_Doors.h"
#include "Ambleroot_LevelObjects.h"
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
    if (!IsResetRequested()) OpenDoors();
}

void class_character_monkey::OpenDoors() {
    const Orvane::Sprite* body = GetBody();
    if (!body) return;
    const Orvane::CollisionData data = body->GetCollisionData();
    if (!data.GetCollidedSpriteByName(Ambleroot::kDoorName, true)) return;
    const int32_t count = data.GetCount(true);
    for (int32_t i = 0; i < count; ++i) {
        auto* door = dynamic_cast<Orvane::Sprite*>(data.GetCollidedObject(i, true));
        if (!door || door->GetName() != Ambleroot::kDoorName || Ambleroot::IsOpenDoor(*door)) continue;
        // The door swings away from the monkey.
        const Ambleroot::DoorAxis axis = Ambleroot::DoorAxisOf(*door);
        if (axis == Ambleroot::DoorAxis::kLevel) {
            if (door->GetPositionY() < GetPositionY()) {
                door->SetCurrentFrameIndex(1);
                ReleaseDirection(class_controller::kDownBit);
            } else if (door->GetPositionY() > GetPositionY()) {
                door->SetCurrentFrameIndex(2);
                ReleaseDirection(class_controller::kUpBit);
            }
        } else if (axis == Ambleroot::DoorAxis::kUpright) {
            if (door->GetPositionX() > GetPositionX()) {
                door->SetCurrentFrameIndex(1);
                ReleaseDirection(class_controller::kRightBit);
            } else if (door->GetPositionX() < GetPositionX()) {
                door->SetCurrentFrameIndex(2);
                ReleaseDirection(class_controller::kLeftBit);
            }
        }
        Ambleroot::PlayGameSound(kDoorSound);
    }
}
