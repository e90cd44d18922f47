#pragma once
// Levers: a thrown rock (circle code 3) that hits a lever on frame 0
// activates it and shows frame 1. Its targets are the objects named its
// name + "Destroy", "Appear" and "Switched" (sprites; absent ones are
// skipped). Activating destroys the Destroy target (once), shows the Appear
// target, flips the Switched target, and pans the camera "obj_mainCamera"
// to the Appear target for 2 s. With a Switched target the lever springs
// back after 3 s (frame 0, the target flipped back); without one it stays
// at frame 1.
//
// Showing a target makes it visible and lets it collide on z level 0;
// hiding does the reverse. At the start the Appear and Switched targets
// stop colliding on z level 0 (their visibility stays as placed).
//
// class_lever_double (no stage places one) needs its partner, its own name
// with a last "A" and "B" swapped: a hit only sets frame 1, and once both
// show frame 1 both activate, once per pull (not again while both stay at
// frame 1, so neither keeps the other's timer at 0). Each falls back to
// frame 0 when its 7 s period ends.
//
// Run only while gameplay is active; no script hooks. Saved, network and
// script forms are Orvane::Sprite's; the fields here are not saved.
#include <cstdint>
#include <string>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_Relinkable.h"
#include "Orvane_Sprite.h"

class class_lever : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    static constexpr float kSwitchBackDelay = 3.0f;
    static constexpr float kCameraPanTime = 2.0f;

    explicit class_lever(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_lever(const class_lever& source) = default;
    class_lever() = default;

    class_lever* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_lever)); }
    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    // The three targets (their collision is not switched again).
    void Relink() override;

    virtual void Toggle();
    void Activate();
    void UpdateSwitchBack(float dt);

    Orvane::Sprite* GetDestroyTarget() const { return destroyTarget_.Get(); }
    Orvane::Sprite* GetAppearTarget() const { return appearTarget_.Get(); }
    Orvane::Sprite* GetSwitchedTarget() const { return switchedTarget_.Get(); }
    bool IsSwitchBackPending() const { return switchBackPending_; }
    float GetSwitchBackTimer() const { return switchBackTimer_; }

protected:
    // A thrown rock's circle touched the lever in the last step.
    bool IsHit() const;

private:
    Ambleroot::Link<Orvane::Sprite> destroyTarget_;
    Ambleroot::Link<Orvane::Sprite> appearTarget_;
    Ambleroot::Link<Orvane::Sprite> switchedTarget_;
    float switchBackTimer_ = 0.0f;
    bool destroyDone_ = false;
    float switchBackDelay_ = kSwitchBackDelay;
    bool switchBackPending_ = false;
};

class class_lever_double : public class_lever {
public:
    static constexpr float kAutoResetPeriod = 7.0f;

    class_lever_double(const class_lever_double& source) = default;
    class_lever_double() = default;

    class_lever_double* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_lever_double)); }
    void OnStart() override;
    void Update(float dt) override;
    // The targets and the partner.
    void Relink() override;
    void Toggle() override;

    class_lever_double* GetPartner() const { return partner_.Get(); }
    float GetAutoResetTimer() const { return autoResetTimer_; }

    // The partner's name: a final "A" becomes "B" and "B" becomes "A";
    // empty for any other name.
    static std::string PartnerName(const std::string& name);

private:
    Ambleroot::Link<class_lever_double> partner_;
    float autoResetPeriod_ = kAutoResetPeriod;
    float autoResetTimer_ = 0.0f;
    // The pair acted in this pull (both halves at frame 1 since).
    bool pairActivated_ = false;
};
