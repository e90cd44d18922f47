#pragma once
// class_character_monkey ("monkey"): swings closed double doors open.
//
// Every active update, unless the reset flag is up, OpenDoors: each object
// of the body's geometry results named exactly "obj_door" and showing frame
// 0 opens away from the monkey and releases that direction in the
// controller:
//   "spr_doubleDoor_Hor*": below the monkey frame 1 (down), above frame 2 (up);
//   "spr_doubleDoor_Ver*": right of it frame 1 (right), left of it frame 2 (left);
// and plays "Door_SmallMetalFlapOpen1.wav". Several doors can open in one
// update; an open door is left alone. A door whose leaves, in the frame it
// would show, would land in a party member's box waits, shut and silent. A
// door level with the monkey (on neither side of it) stays shut, and its
// sound plays all the same.
#include <cstdint>
#include <vector>

#include "Ambleroot_class_character.h"

class class_character_monkey : public class_character {
public:
    explicit class_character_monkey(const std::vector<Orvane::SpriteAnimation*>& animations)
        : class_character(animations) {}
    class_character_monkey(const class_character_monkey& source) : class_character(source) {}
    class_character_monkey() = default;

    class_character_monkey* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_character_monkey)); }
    void OnStart() override;
    void Update(float dt) override;

    void OpenDoors();

private:
    // The edges of a door's leaves the swing check reads, at most.
    static constexpr int32_t kMostLeafEdges = 16;
    // A leaf of the door in that frame would land in a party member's box.
    bool SwingsIntoParty(const Orvane::Sprite& door, int32_t frame) const;

    const char* KindName() const override { return "monkey"; }
};
