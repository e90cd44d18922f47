#pragma once
// class_trap: a hidden pit ("obj_trap*", or "obj_itrap*" indoors) whose
// state is its animation, prefix + "active", "rustling" or "open" (prefix
// "env_in_trap_" for "obj_itrap*", else "env_trap_"). Whether the party
// dies is the controller's rule (the open pit carries circle 105).
//
//   state      event                                        to
//   any        a guard's circle 75                          open, frame 1
//   not open   a character's circle 50                      open, frame 0
//   active     party body + 8 px meets the trap             rustling
//   active     party body itself meets it                   open, frame 0
//   rustling   party body shrunk by 16 meets it             open, frame 0
//   rustling   the 0.75 s rustle time ran out               open (stopped)
// While rustling it shows frame 1 once under half the time. The rustle
// time is never given back: a trap rustles at most 0.75 s in its life.
//
// Runs only while gameplay is active; no script hooks. Saved, network and
// script forms are Orvane::Sprite's; the fields here are not saved.
#include <cstdint>
#include <string>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_Relinkable.h"
#include "Orvane_Sprite.h"

class class_controller;

class class_trap : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    static constexpr float kRustlePeriod = 0.75f;

    explicit class_trap(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_trap(const class_trap& source) : Orvane::Sprite(source), Ambleroot::Relinkable() {}
    class_trap() = default;

    class_trap* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_trap)); }
    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    // The controller and the prefix.
    void Relink() override;

    class_controller* GetController() const;
    const std::string& GetPrefix() const { return prefix_; }
    float GetRustleTimer() const { return rustleTimer_; }

    // The prefix of a trap's name.
    static const char* PrefixFor(const std::string& name);

private:
    void Open(int32_t frame);
    void ArmedStep();
    void RustlingStep(float dt);

    float rustleTimer_ = kRustlePeriod;
    Ambleroot::Link<class_controller> controller_;
    float rustlePeriod_ = kRustlePeriod;
    std::string prefix_;
};
