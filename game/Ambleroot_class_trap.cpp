// class_trap: the pit's states.
#include "Ambleroot_class_trap.h"

#include "Ambleroot_Codes.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_class_controller.h"
#include "Collision_DynamicObject.h"
#include "Collision_Utilities.h"
#include "Core_String.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_trap";
constexpr float kNearMargin = 8.0f;
constexpr float kOverMargin = 16.0f;

// The rectangle grown by `by` on every side (shrunk for a negative one).
Collision2D::VyxRect Grown(const Collision2D::VyxRect& r, float by) {
    // With y up, a negative value moves the sides inward; for example, a 48 x 48 rectangle grown
    // by -16 becomes 16 x 16 around the same centre.
    return Collision2D::VyxRect(r.top + by, r.left - by, r.right + by, r.bottom - by);
}

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_trap, []() { return new (CORE_HERE) class_trap(); })

class_trap* class_trap::Clone() const { return new (CORE_HERE) class_trap(*this); }

const char* class_trap::GetClassName() const { return kClassName; }

const char* class_trap::PrefixFor(const std::string& name) {
    // Only names starting with "obj_itrap" get the indoor prefix; every other name, "obj_trap*" or
    // not, gets the outdoor one.
    return Core::StartsWith(name, "obj_itrap") ? "env_in_trap_" : "env_trap_";
}

void class_trap::OnStart() {
    // Each start gives back the full rustle time, since both the period and the timer are reset
    // before relinking.
    rustlePeriod_ = kRustlePeriod;
    rustleTimer_ = kRustlePeriod;
    Relink();
}

void class_trap::Relink() {
    controller_.Set(Ambleroot::FindObject<class_controller>("obj_controller"));
    // The prefix follows the trap's current name at every relink, so a renamed trap switches its
    // animation set.
    prefix_ = PrefixFor(GetName());
}

class_controller* class_trap::GetController() const { return controller_.Get(); }

void class_trap::Open(int32_t frame) {
    SetCurrentAnimationName(prefix_ + "open", false);
    // Stop right after the switch holds the chosen frame: frame 1 when a guard opened the pit,
    // frame 0 otherwise.
    Stop();
    SetCurrentFrameIndex(frame);
}

void class_trap::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    // One copy of the collision data serves both the state checks and the guard check at the end
    // of the frame.
    const Orvane::CollisionData data = GetCollisionData();
    const std::string open = prefix_ + "open";
    if (GetCurrentAnimationName() != open) {
        // A guard's circle is tested before a character's, so when both touch, the pit opens on
        // frame 1.
        if (data.HasCircle(Ambleroot::kGuardCircle)) {
            Open(1);
        } else if (data.HasCircle(Ambleroot::kCharacterCircle)) {
            Open(0);
        }
        // The state is read again after a possible Open, so a pit opened this frame skips the
        // armed and rustling steps; an animation with any other name does nothing here.
        const std::string& state = GetCurrentAnimationName();
        if (state == prefix_ + "active") {
            ArmedStep();
        } else if (state == prefix_ + "rustling") {
            RustlingStep(dt);
        }
    }
    // This also matches a pit opened earlier in this frame and sets frame 1 again on every frame a
    // guard's circle touches it.
    if (GetCurrentAnimationName() == open && data.HasCircle(Ambleroot::kGuardCircle)) Open(1);
}

void class_trap::ArmedStep() {
    const class_controller* controller = controller_.Get();
    const Orvane::Sprite* body = controller ? controller->GetPartyBody() : nullptr;
    const Collision2D::DynamicObject* bodyObject = body ? body->GetCollisionObject() : nullptr;
    const Collision2D::DynamicObject* own = GetCollisionObject();
    // Without a party body or the trap's own collision object, the trap stays armed.
    if (!bodyObject || !own) return;
    const Collision2D::VyxRect mine = own->GetCurrentBoundingRectangle();
    const Collision2D::VyxRect party = bodyObject->GetCurrentBoundingRectangle();
    // The party rectangle grown by 8 px gives a near zone: within 8 px but not touching turns the
    // trap to rustling, while touching opens it at once.
    if (!Collision2D::VyxRect::Intersects(mine, Grown(party, kNearMargin))) return;
    if (Collision2D::VyxRect::Intersects(mine, party)) {
        Open(0);
    } else {
        SetCurrentAnimationName(prefix_ + "rustling", false);
    }
}

void class_trap::RustlingStep(float dt) {
    const class_controller* controller = controller_.Get();
    const Orvane::Sprite* body = controller ? controller->GetPartyBody() : nullptr;
    const Collision2D::DynamicObject* bodyObject = body ? body->GetCollisionObject() : nullptr;
    const Collision2D::DynamicObject* own = GetCollisionObject();
    if (bodyObject && own &&
        Collision2D::VyxRect::Intersects(own->GetCurrentBoundingRectangle(),
                                         Grown(bodyObject->GetCurrentBoundingRectangle(), -kOverMargin))) {
        Open(0);
        return;
    }
    // With the 0.75 s period, frame 1 is set on every frame once the timer is under 0.375 s. The
    // timer is never refilled outside OnStart.
    if (rustleTimer_ > 0.0f) {
        if (rustleTimer_ < rustlePeriod_ / 2.0f) SetCurrentFrameIndex(1);
        rustleTimer_ -= dt;
        return;
    }
    // When the time is up, the trap stops before switching to the open animation and sets no
    // frame, unlike Open.
    Stop();
    SetCurrentAnimationName(prefix_ + "open", false);
}
