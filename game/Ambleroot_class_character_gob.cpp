// class_character_gob: the rock thrower.
#include "Ambleroot_class_character_gob.h"

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_character_gob";
const char* const kTemplate = "cobj_rock";
constexpr float kThrowOffset = 10.0f;

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_character_gob, []() { return new (CORE_HERE) class_character_gob(); })

class_character_gob* class_character_gob::Clone() const { return new (CORE_HERE) class_character_gob(*this); }

const char* class_character_gob::GetClassName() const { return kClassName; }

// The base start runs first, so body, chunk and kind name exist before the gob's own state is set.
void class_character_gob::OnStart() {
    class_character::OnStart();
    // With the timer at 0, the first attack can throw at once.
    cooldown_ = kCooldown;
    timer_ = 0.0f;
    template_.Set(Ambleroot::FindObject<class_rock>(kTemplate));
    rockCount_ = 0;
}

void class_character_gob::Relink() {
    class_character::Relink();
    template_.Set(Ambleroot::FindObject<class_rock>(kTemplate));
}

void class_character_gob::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    class_character::Update(dt);
    // The timer may go below zero; any value at or under zero allows the next throw.
    if (timer_ > 0.0f) timer_ -= dt;
}

void class_character_gob::Attack(int32_t facing, const std::string&) { ThrowRock(facing); }

void class_character_gob::ThrowRock(int32_t facing) {
    // An attack during cooldown or without a template is dropped, not queued.
    if (timer_ > 0.0f || !template_.Get()) return;
    // Behind the gob, against the facing: the rock flies past it.
    Math::Vector2D at = GetPosition();
    switch (facing) {
        case class_projectile::kUp: at.y -= kThrowOffset; break;
        case class_projectile::kDown: at.y += kThrowOffset; break;
        case class_projectile::kLeft: at.x += kThrowOffset; break;
        case class_projectile::kRight: at.x -= kThrowOffset; break;
        // An unknown facing places the rock at the gob's own position.
        default: break;
    }
    auto* rock = static_cast<class_rock*>(
        Ambleroot::PlaceCopy(template_.Get(), GetLayer(), "obj_rock" + std::to_string(rockCount_), at));
    // A failed copy advances neither counter nor cooldown, so the next rock reuses the same name.
    if (!rock) return;
    ++rockCount_;
    rock->SetDirection(facing);
    // Example: at dt 0.016 the 1 s cooldown lasts about 63 active updates.
    timer_ = cooldown_;
}
