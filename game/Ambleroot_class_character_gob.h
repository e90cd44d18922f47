#pragma once
// class_character_gob ("gob"): on "Attack" throws a copy of the level's
// rock template "cobj_rock", named "obj_rock" + its own counter (from 0),
// starting 10 px behind the gob against the facing (up y - 10, down y + 10,
// left x + 10, right x - 10) and flying that way. Then it cools down for
// 1 s, counted only while gameplay is active. No template: no throw.
#include <cstdint>
#include <string>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_projectile.h"

class class_character_gob : public class_character {
public:
    static constexpr float kCooldown = 1.0f;

    explicit class_character_gob(const std::vector<Orvane::SpriteAnimation*>& animations)
        : class_character(animations) {}
    // The sprite part; the gob's own fields start from their defaults.
    class_character_gob(const class_character_gob& source) : class_character(source) {}
    class_character_gob() = default;

    class_character_gob* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_character_gob)); }
    void OnStart() override;
    // The character's update, then the cooldown.
    void Update(float dt) override;
    // The character's links and the template.
    void Relink() override;
    void Attack(int32_t facing, const std::string& text) override;

    void ThrowRock(int32_t facing);

    float GetTimer() const { return timer_; }
    int32_t GetRockCount() const { return rockCount_; }
    class_rock* GetTemplate() const { return template_.Get(); }

private:
    const char* KindName() const override { return "gob"; }

    float cooldown_ = kCooldown;
    float timer_ = 0.0f;
    Ambleroot::Link<class_rock> template_;
    int32_t rockCount_ = 0;
};
