#pragma once
// class_switch: floor switches ("obj_switch*") and trigger areas
// ("obj_tutMsg_*", "obj_dialogMsg_*") that show and hide objects while the
// party (or, for floor switches, a boulder "obj_boulder*") stands on them.
//
// Targets: name + "Appear", "Disappear" and "Trigger". Pressed: the Appear
// target shown, the Disappear target hidden, frame 1, and the Trigger target
// renamed name + "TriggerTriggered" once (that is how a switch arms an
// arming shooter). Released: the reverse, the rename undone once, frame 0.
// Showing a target lets it collide on z level 0; hiding stops that. At the
// start the Appear target is hidden.
//
// Pressed: the switch's rectangle shrunk by 10 px on every side meets the
// party body's rectangle, or (floor switches only) the rectangle of a
// boulder within 1.5 x the frame width of animation 0.
//
// Runs only while gameplay is active; no script hooks. Saved, network and
// script forms are Orvane::Sprite's; the fields here are not saved.
#include <cstdint>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_Relinkable.h"
#include "Orvane_Sprite.h"

class class_controller;

class class_switch : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    static constexpr float kPressMargin = 10.0f;
    static constexpr float kBoulderReach = 1.5f;  // x the frame width of animation 0

    explicit class_switch(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_switch(const class_switch& source) : Orvane::Sprite(source), Ambleroot::Relinkable() {}
    class_switch() = default;

    class_switch* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_switch)); }
    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    // The controller and the three targets (the Appear target is not hidden
    // again).
    void Relink() override;

    bool IsPressed() const;

    class_controller* GetController() const;
    Orvane::Sprite* GetAppearTarget() const { return appear_.Get(); }
    Orvane::Sprite* GetDisappearTarget() const { return disappear_.Get(); }
    Orvane::GameObject* GetTriggerTarget() const { return trigger_.Get(); }
    bool IsTriggerArmed() const { return triggerArmed_; }

private:
    void FindTargets();
    void Press();
    void Release();

    Ambleroot::Link<class_controller> controller_;
    Ambleroot::Link<Orvane::Sprite> appear_;
    Ambleroot::Link<Orvane::Sprite> disappear_;
    Ambleroot::Link<Orvane::GameObject> trigger_;
    bool triggerArmed_ = false;
};
