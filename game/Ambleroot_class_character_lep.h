#pragma once
// class_character_lep ("lep"): on "Attack" throws a copy of the level's
// flying-gold template "cobj_airGold", named "obj_airGold" + its own counter
// (from 0), starting 10 px ahead and turned to its flight: up y + 10 and
// rotation 90, down y - 10 and -90, left x - 10 and 180, right x + 10 with
// the template's rotation; plays "Pickup_Coins05.wav". Then it cools down
// for 1 s, counted only while gameplay is active. No template: no throw.
#include <cstdint>
#include <string>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_projectile.h"

class class_character_lep : public class_character {
public:
    static constexpr float kCooldown = 1.0f;

    explicit class_character_lep(const std::vector<Orvane::SpriteAnimation*>& animations)
        : class_character(animations) {}
    // The sprite part; the lep's own fields start from their defaults.
    class_character_lep(const class_character_lep& source) : class_character(source) {}
    class_character_lep() = default;

    class_character_lep* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_character_lep)); }
    void OnStart() override;
    // The character's update, then the cooldown.
    void Update(float dt) override;
    // The character's links and the template.
    void Relink() override;
    void Attack(int32_t facing, const std::string& text) override;

    void ThrowGold(int32_t facing);

    float GetTimer() const { return timer_; }
    int32_t GetGoldCount() const { return goldCount_; }
    class_airGold* GetTemplate() const { return template_.Get(); }

private:
    const char* KindName() const override { return "lep"; }

    float cooldown_ = kCooldown;
    float timer_ = 0.0f;
    Ambleroot::Link<class_airGold> template_;
    int32_t goldCount_ = 0;
};
