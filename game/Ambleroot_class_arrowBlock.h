#pragma once
// The arrow shooters. class_arrowBlock fires a copy of "cobj_arrow" every
// period (2 s): while the timer is above 0 it drops by dt (frame 0 below a
// quarter of the period, frame 1 below a half); otherwise the shooter fires
// (frame 2) and the timer goes back to the period, without a subtraction
// in that update, so shots are one period plus one frame apart. The arrow
// starts 8 px from the shooter, named "obj_arrow", by the animation:
//
//   animation ("spr_shooter_" or "spr_mShooter_" +)  direction  rotation     start
//   "up"                                              0          -90          y + 8
//   "down"                                            1          90           y - 8
//   "left"                                            2          template's   x - 8
//   "right"                                           3          180          x + 8
//   anything else                                     2          template's   x - 8
//
// Without a template a shot only shows frame 2.
//
// class_activateArrowBlock (no stage places one) fires every second while
// its name ends "Triggered"; unarmed it rests at timer 0 and frame 0, so it
// fires in the update it is armed. A geometry contact with
// "obj_cannonFodder" or "obj_enemyArrow" takes one of its 3 hits (the last
// destroys it) and nothing else happens in that update.
//
// Run only while gameplay is active; no script hooks. Saved, network and
// script forms are Orvane::Sprite's; the fields here are not saved.
#include <cstdint>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_Relinkable.h"
#include "Ambleroot_class_projectile.h"
#include "Orvane_Sprite.h"

class class_arrowBlock : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    static constexpr float kPeriod = 2.0f;

    explicit class_arrowBlock(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_arrowBlock(const class_arrowBlock& source) = default;
    class_arrowBlock() = default;

    class_arrowBlock* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_arrowBlock)); }
    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    // The template "cobj_arrow".
    void Relink() override;

    // Launches one arrow (frame 2 in any case).
    void Fire();

    class_arrow* GetTemplate() const { return template_.Get(); }
    float GetTimer() const { return timer_; }
    float GetPeriod() const { return period_; }

protected:
    // The timer and frames, and a shot when it runs out.
    void Cycle(float dt);

    Ambleroot::Link<class_arrow> template_;
    float timer_ = kPeriod;
    float period_ = kPeriod;
};

class class_activateArrowBlock : public class_arrowBlock {
public:
    static constexpr float kArmedPeriod = 1.0f;
    static constexpr int32_t kHits = 3;

    class_activateArrowBlock(const class_activateArrowBlock& source) = default;
    class_activateArrowBlock() {
        timer_ = kArmedPeriod;
        period_ = kArmedPeriod;
    }

    class_activateArrowBlock* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_activateArrowBlock)); }
    void OnStart() override;
    void Update(float dt) override;

    int32_t GetHitsLeft() const { return hitsLeft_; }

private:
    int32_t hitsLeft_ = kHits;
};
