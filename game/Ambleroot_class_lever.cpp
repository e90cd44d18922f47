// class_lever and class_lever_double.
#include "Ambleroot_class_lever.h"

#include "Ambleroot_Codes.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_class_camera.h"
#include "Collision_DynamicObject.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Registration.h"

namespace {

const char* const kLeverClass = "class_lever";
const char* const kDoubleClass = "class_lever_double";

// Calls SetCanCollid(0, 0) on the target's collision object. A null target, or one without a
// collision object, is left alone.
void StopCollidingOnZ0(Orvane::Sprite* target) {
    if (!target) return;
    if (Collision2D::DynamicObject* object = target->GetCollisionObject()) object->SetCanCollid(0, 0);
}

// Shows a hidden target and hides a visible one.
void Flip(Orvane::Sprite* target) {
    if (target) Ambleroot::ShowWithCollision(target, !target->GetVisible());
}

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kLeverClass, class_lever, []() { return new (CORE_HERE) class_lever(); })
ORVANE_REGISTER_GAME_OBJECT(kDoubleClass, class_lever_double, []() { return new (CORE_HERE) class_lever_double(); })

// ---------------------------------------------------------------- class_lever

class_lever* class_lever::Clone() const { return new (CORE_HERE) class_lever(*this); }

const char* class_lever::GetClassName() const { return kLeverClass; }

// Relink runs first, so the appear and switched targets are found before their collision is
// changed.
void class_lever::OnStart() {
    Relink();
    StopCollidingOnZ0(appearTarget_.Get());
    StopCollidingOnZ0(switchedTarget_.Get());
    destroyDone_ = false;
    switchBackTimer_ = 0.0f;
    switchBackDelay_ = kSwitchBackDelay;
}

// Targets are found by the lever's name plus a suffix; a lever named L finds LDestroy, LAppear and
// LSwitched. Any of them may be absent.
void class_lever::Relink() {
    destroyTarget_.Set(Ambleroot::FindObject<Orvane::Sprite>(GetName() + "Destroy"));
    appearTarget_.Set(Ambleroot::FindObject<Orvane::Sprite>(GetName() + "Appear"));
    switchedTarget_.Set(Ambleroot::FindObject<Orvane::Sprite>(GetName() + "Switched"));
}

void class_lever::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    Toggle();
    // The switch-back runs only while a switched target exists and a switch-back is pending.
    if (switchedTarget_.Get() && switchBackPending_) UpdateSwitchBack(dt);
}

bool class_lever::IsHit() const { return GetCollisionData().HasCircle(Ambleroot::kRockCircle); }

// Only a lever at frame 0 reacts to a rock circle. Frame 1 marks it pulled, so a rock resting on
// it cannot re-trigger it until the frame is back at 0.
void class_lever::Toggle() {
    if (GetCurrentFrameIndex() != 0 || !IsHit()) return;
    Activate();
    SetCurrentFrameIndex(1);
}

// Destroys the destroy target at most once per start and shows the appear target with collision.
// It flips the switched target and arms its timer, then pans the main camera to the appear target
// over kCameraPanTime.
void class_lever::Activate() {
    if (Orvane::Sprite* target = destroyTarget_.Get(); target && !destroyDone_) {
        target->Destroy();
        destroyDone_ = true;
    }
    Orvane::Sprite* appear = appearTarget_.Get();
    Ambleroot::ShowWithCollision(appear, true);
    if (Orvane::Sprite* switched = switchedTarget_.Get()) {
        Flip(switched);
        switchBackTimer_ = switchBackDelay_;
    }
    // Set even without a switched target, but Update acts on it only when one exists.
    switchBackPending_ = true;
    class_camera* camera = Ambleroot::FindObject<class_camera>("obj_mainCamera");
    if (camera && appear) camera->SetTarget(appear, false, true, kCameraPanTime);
}

// Counts the delay down. The first update at or below zero returns the lever to frame 0 and flips
// the switched target back, so the lever can be pulled again.
void class_lever::UpdateSwitchBack(float dt) {
    if (switchBackTimer_ > 0.0f) {
        switchBackTimer_ -= dt;
        return;
    }
    SetCurrentFrameIndex(0);
    Flip(switchedTarget_.Get());
    switchBackPending_ = false;
}

// ---------------------------------------------------------------- class_lever_double

class_lever_double* class_lever_double::Clone() const { return new (CORE_HERE) class_lever_double(*this); }

const char* class_lever_double::GetClassName() const { return kDoubleClass; }

// Swaps a final A and B: leverA gives leverB, and leverB gives leverA. An empty name or any other
// last letter gives an empty string, which means no partner.
std::string class_lever_double::PartnerName(const std::string& name) {
    if (name.empty()) return std::string();
    const char last = name.back();
    if (last != 'A' && last != 'B') return std::string();
    return name.substr(0, name.size() - 1) + (last == 'A' ? "B" : "A");
}

void class_lever_double::OnStart() {
    class_lever::OnStart();
    autoResetTimer_ = 0.0f;
    autoResetPeriod_ = kAutoResetPeriod;
    pairActivated_ = false;
}

void class_lever_double::Relink() {
    class_lever::Relink();
    const std::string partner = PartnerName(GetName());
    partner_.Set(partner.empty() ? nullptr : Ambleroot::FindObject<class_lever_double>(partner));
}

// Each half latches frame 1 when hit, and the pair acts only when both show frame 1. If either
// does not, both flags clear, so a later pull can fire the pair again.
void class_lever_double::Toggle() {
    if (GetCurrentFrameIndex() == 0 && IsHit()) SetCurrentFrameIndex(1);
    class_lever_double* partner = partner_.Get();
    if (!partner || GetCurrentFrameIndex() != 1 || partner->GetCurrentFrameIndex() != 1) {
        pairActivated_ = false;
        if (partner) partner->pairActivated_ = false;
        return;
    }
    // Both pulled: the pair acts once, in the update that found both at
    // frame 1; it acts again only after a half fell back and was pulled anew.
    if (pairActivated_) return;
    Activate();
    partner->Activate();
    // Only the partner's auto-reset clock restarts; this half's clock keeps running.
    partner->autoResetTimer_ = 0.0f;
    pairActivated_ = true;
    partner->pairActivated_ = true;
}

// The auto-reset timer runs whatever the frame and sends the lever back to frame 0 every
// autoResetPeriod_ seconds, so a pulled half waits at most that long for its partner.
void class_lever_double::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    class_lever::Update(dt);
    if (autoResetTimer_ < autoResetPeriod_) autoResetTimer_ += dt;
    if (autoResetTimer_ >= autoResetPeriod_) {
        autoResetTimer_ = 0.0f;
        SetCurrentFrameIndex(0);
    }
}
