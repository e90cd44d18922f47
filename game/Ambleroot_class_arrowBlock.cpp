// class_arrowBlock and class_activateArrowBlock: the arrow shooters.
#include "Ambleroot_class_arrowBlock.h"

#include <string>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Core_String.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Layer.h"
#include "Orvane_Registration.h"

namespace {

const char* const kBlockClass = "class_arrowBlock";
const char* const kActivateClass = "class_activateArrowBlock";
constexpr float kArrowOffset = 8.0f;
// A shot shows this frame until the timer falls below half the period, because Cycle sets frames 1
// and 0 only below that.
constexpr int32_t kFireFrame = 2;

// How an arrow leaves a shooter of an animation.
struct Orientation {
    const char* side;  // after "spr_shooter_" or "spr_mShooter_"
    int32_t direction;
    bool rotate;  // false: the template's rotation stays
    float rotation;
    float dx, dy;
};

// Each row gives the direction, rotation and start offset of an arrow for one side; only "left"
// keeps the template's rotation.
constexpr Orientation kOrientations[] = {
    {"up", class_projectile::kUp, true, -90.0f, 0.0f, kArrowOffset},
    {"down", class_projectile::kDown, true, 90.0f, 0.0f, -kArrowOffset},
    {"left", class_projectile::kLeft, false, 0.0f, -kArrowOffset, 0.0f},
    {"right", class_projectile::kRight, true, 180.0f, kArrowOffset, 0.0f},
};
// Any animation that matches none of the rows gets this, which is the same as "left".
constexpr Orientation kOtherOrientation = {"", class_projectile::kLeft, false, 0.0f, -kArrowOffset, 0.0f};

const Orientation& OrientationOf(const std::string& animation) {
    for (const Orientation& o : kOrientations) {
        // Names must match exactly: "spr_mShooter_down" gives kDown, a rotation of 90 and a start
        // 8 below the shooter.
        if (animation == std::string("spr_shooter_") + o.side || animation == std::string("spr_mShooter_") + o.side) {
            return o;
        }
    }
    return kOtherOrientation;
}

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kBlockClass, class_arrowBlock, []() { return new (CORE_HERE) class_arrowBlock(); })
ORVANE_REGISTER_GAME_OBJECT(kActivateClass, class_activateArrowBlock,
                            []() { return new (CORE_HERE) class_activateArrowBlock(); })

// ---------------------------------------------------------------- class_arrowBlock

class_arrowBlock* class_arrowBlock::Clone() const { return new (CORE_HERE) class_arrowBlock(*this); }

const char* class_arrowBlock::GetClassName() const { return kBlockClass; }

void class_arrowBlock::OnStart() {
    // Relink runs first so the template is known before any shot, and the first shot then waits a
    // full period.
    Relink();
    period_ = kPeriod;
    timer_ = kPeriod;
    SetCurrentFrameIndex(1);
}

void class_arrowBlock::Relink() { template_.Set(Ambleroot::FindObject<class_arrow>("cobj_arrow")); }

void class_arrowBlock::Update(float dt) {
    if (Ambleroot::IsGameplayActive()) Cycle(dt);
}

void class_arrowBlock::Cycle(float dt) {
    if (timer_ > 0.0f) {
        timer_ -= dt;
        // With a period of 2, the timer falls from 2, showing frame 1 below 1 and frame 0 below
        // 0.5. The update after it reaches 0 or less fires and resets it to 2 without subtracting
        // dt.
        if (timer_ < 0.25f * period_) {
            SetCurrentFrameIndex(0);
        } else if (timer_ < 0.5f * period_) {
            SetCurrentFrameIndex(1);
        }
    } else {
        Fire();
        timer_ = period_;
    }
}

void class_arrowBlock::Fire() {
    SetCurrentFrameIndex(kFireFrame);
    const class_arrow* source = template_.Get();
    // Without a template, a shot only shows frame 2.
    if (!source) return;
    Core::Ref<class_arrow> arrow(source->Clone());
    arrow->SetVisible(true);
    arrow->SetName("obj_arrow");
    const Orientation& o = OrientationOf(GetCurrentAnimationName());
    arrow->SetDirection(o.direction);
    if (o.rotate) arrow->SetRotationAngle(o.rotation);
    // A shooter at (100, 50) with "spr_shooter_up" starts its arrow at (100, 58).
    arrow->SetPosition(Math::Vector2D(GetPositionX() + o.dx, GetPositionY() + o.dy));
    // The arrow joins the shooter's layer; a shooter that is in no layer adds it nowhere.
    if (Orvane::Layer* layer = GetLayer()) layer->AddGameObject(arrow.Get());
}

// ---------------------------------------------------------------- class_activateArrowBlock

class_activateArrowBlock* class_activateArrowBlock::Clone() const {
    return new (CORE_HERE) class_activateArrowBlock(*this);
}

const char* class_activateArrowBlock::GetClassName() const { return kActivateClass; }

void class_activateArrowBlock::OnStart() {
    // The base start sets the 2 s period, so the armed period of 1 s must be set after it.
    class_arrowBlock::OnStart();
    period_ = kArmedPeriod;
    timer_ = kArmedPeriod;
    hitsLeft_ = kHits;
}

void class_activateArrowBlock::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    const Orvane::CollisionData data = GetCollisionData();
    if (data.GetCollidedSpriteByName("obj_cannonFodder", true) ||
        data.GetCollidedSpriteByName("obj_enemyArrow", true)) {
        // Starting from 3, the first two contacts bring the count to 2 and then 1, and the third
        // destroys the block. Any update with a contact skips the cycle.
        if (hitsLeft_ > 1) {
            --hitsLeft_;
        } else {
            Destroy();
        }
        return;
    }
    if (Core::EndsWith(GetName(), "Triggered")) {
        Cycle(dt);
    } else {
        // While unarmed, the timer rests at 0, so Cycle fires in the first update in which the
        // name ends with "Triggered".
        timer_ = 0.0f;
        SetCurrentFrameIndex(0);
    }
}
