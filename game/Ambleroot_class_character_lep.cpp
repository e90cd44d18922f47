// class_character_lep: the gold thrower.
#include "Ambleroot_class_character_lep.h"

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_character_lep";
const char* const kTemplate = "cobj_airGold";
const char* const kThrowSound = "Pickup_Coins05.wav";
constexpr float kThrowOffset = 10.0f;

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_character_lep, []() { return new (CORE_HERE) class_character_lep(); })

class_character_lep* class_character_lep::Clone() const { return new (CORE_HERE) class_character_lep(*this); }

const char* class_character_lep::GetClassName() const { return kClassName; }

void class_character_lep::OnStart() {
    class_character::OnStart();
    cooldown_ = kCooldown;
    timer_ = 0.0f;
    // A missing template leaves the link empty, and ThrowGold then does nothing.
    template_.Set(Ambleroot::FindObject<class_airGold>(kTemplate));
    goldCount_ = 0;
}

void class_character_lep::Relink() {
    class_character::Relink();
    template_.Set(Ambleroot::FindObject<class_airGold>(kTemplate));
}

void class_character_lep::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    class_character::Update(dt);
    if (timer_ > 0.0f) timer_ -= dt;
}

void class_character_lep::Attack(int32_t facing, const std::string&) { ThrowGold(facing); }

void class_character_lep::ThrowGold(int32_t facing) {
    const class_airGold* source = template_.Get();
    if (timer_ > 0.0f || !source) return;
    // Ahead of the lep, turned to its flight; right keeps the template's turn.
    Math::Vector2D at = GetPosition();
    // The template's rotation is the default, kept for right and for unknown facings.
    float rotation = source->GetRotationAngle();
    switch (facing) {
        // Up means larger y here, so the gold starts 10 px ahead of an upward throw.
        case class_projectile::kUp:
            at.y += kThrowOffset;
            rotation = 90.0f;
            break;
        case class_projectile::kDown:
            at.y -= kThrowOffset;
            rotation = -90.0f;
            break;
        case class_projectile::kLeft:
            at.x -= kThrowOffset;
            rotation = 180.0f;
            break;
        case class_projectile::kRight: at.x += kThrowOffset; break;
        // An unknown facing places the gold at the lep's position with the template's rotation.
        default: break;
    }
    auto* gold = static_cast<class_airGold*>(
        Ambleroot::PlaceCopy(source, GetLayer(), "obj_airGold" + std::to_string(goldCount_), at));
    // A failed copy plays no sound and changes neither counter nor cooldown.
    if (!gold) return;
    // The angle is set on the copy after placing, so it overrides the rotation copied from the
    // template.
    gold->SetRotationAngle(rotation);
    gold->SetDirection(facing);
    Ambleroot::PlayGameSound(kThrowSound);
    ++goldCount_;
    // The cooldown starts only after a throw succeeds; refused or failed throws leave it at zero
    // or below.
    timer_ = cooldown_;
}
