// class_groundGold: gold on the ground.
#include "Ambleroot_class_groundGold.h"

#include "Ambleroot_Codes.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Registration.h"

namespace {
const char* const kClassName = "class_groundGold";
}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_groundGold, []() { return new (CORE_HERE) class_groundGold(); })

class_groundGold* class_groundGold::Clone() const { return new (CORE_HERE) class_groundGold(*this); }

const char* class_groundGold::GetClassName() const { return kClassName; }

// Each start restores the full 4-second life and clears the gone flag.
void class_groundGold::OnStart() {
    lifetime_ = kLifetime;
    timeLeft_ = kLifetime;
    gone_ = false;
}

// Opacity is timeLeft_ / lifetime_ taken before dt is subtracted, so it falls from 1 toward 0. The
// update whose dt reaches timeLeft_, or a sink, marks the gold gone, and the next visible, active
// update destroys it.
void class_groundGold::Update(float dt) {
    if (!GetVisible() || !Ambleroot::IsGameplayActive()) return;
    if (gone_) {
        Destroy();
        return;
    }
    if (dt < timeLeft_) {
        SetOpacity(timeLeft_ / lifetime_);
        timeLeft_ -= dt;
        if (Sinks()) gone_ = true;
    } else {
        gone_ = true;
    }
}

// Sinks on a line segment carrying the death code, or on a touched tile tagged with that code.
bool class_groundGold::Sinks() const {
    const Orvane::CollisionData data = GetCollisionData();
    return data.HasLineSegment(Ambleroot::kDeathCode) ||
           Ambleroot::TouchesTileCode(data, static_cast<int32_t>(Ambleroot::kDeathCode));
}
