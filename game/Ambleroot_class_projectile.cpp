// The projectiles: flying, stopping, and what stops each kind.
#include "Ambleroot_class_projectile.h"

#include "Ambleroot_Codes.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_PartyMovement.h"
#include "Collision_DynamicObject.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Registration.h"

namespace {

// Each name is both the registry key and what the matching GetClassName returns.
const char* const kProjectileClass = "class_projectile";
const char* const kArrowClass = "class_arrow";
const char* const kBossArrowClass = "class_bossBattleArrow";
const char* const kAirGoldClass = "class_airGold";
const char* const kRockClass = "class_rock";

using Ambleroot::kWallDown;
using Ambleroot::kWallLeft;
using Ambleroot::kWallLeftDown;
using Ambleroot::kWallLeftUp;
using Ambleroot::kWallRight;
using Ambleroot::kWallRightDown;
using Ambleroot::kWallRightUp;
using Ambleroot::kWallUp;

// The tile codes that stop a projectile flying each way, in test order.
constexpr int32_t kWallCodes[4][3] = {
    {kWallUp, kWallRightUp, kWallLeftUp},        // up
    {kWallDown, kWallLeftDown, kWallRightDown},  // down
    {kWallLeft, kWallLeftUp, kWallLeftDown},     // left
    {kWallRight, kWallRightUp, kWallRightDown},  // right
};

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kProjectileClass, class_projectile, []() { return new (CORE_HERE) class_projectile(); })
ORVANE_REGISTER_GAME_OBJECT(kArrowClass, class_arrow, []() { return new (CORE_HERE) class_arrow(); })
ORVANE_REGISTER_GAME_OBJECT(kBossArrowClass, class_bossBattleArrow,
                            []() { return new (CORE_HERE) class_bossBattleArrow(); })
ORVANE_REGISTER_GAME_OBJECT(kAirGoldClass, class_airGold, []() { return new (CORE_HERE) class_airGold(); })
ORVANE_REGISTER_GAME_OBJECT(kRockClass, class_rock, []() { return new (CORE_HERE) class_rock(); })

// ---------------------------------------------------------------- class_projectile

class_projectile* class_projectile::Clone() const { return new (CORE_HERE) class_projectile(*this); }

const char* class_projectile::GetClassName() const { return kProjectileClass; }

void class_projectile::Update(float dt) { FlyOrStop(dt, true); }

void class_projectile::FlyOrStop(float dt, bool checkWalls) {
    if (!GetVisible() || !Ambleroot::IsGameplayActive()) return;
    // The flag is consumed by this early return, so the wait lasts exactly one update after
    // OnStart.
    if (awaitingStep_) {
        awaitingStep_ = false;
        return;
    }
    // The tests short-circuit in order. When a wall is found ahead, IsBlocked and IsPathFree never
    // run, so a rock's lever sound and recorded hit cannot happen in that update.
    if (GetCollisionObject() && !(checkWalls && IsWallAhead()) && !IsBlocked()) {
        // Fly receives the speed_ field, so subclasses see whatever speed OnStart or a constructor
        // set.
        Fly(dt, speed_);
    } else {
        Stop();
    }
}

// The base class never moves, so a plain projectile stays put until something stops it.
void class_projectile::Fly(float, float) {}

void class_projectile::Stop() { Destroy(); }

bool class_projectile::IsPathFree() { return true; }

bool class_projectile::IsBlocked() {
    const Orvane::CollisionData data = GetCollisionData();
    // The loop covers the four box-edge codes and relies on kWallUp through kWallLeft being
    // consecutive (101 to 104).
    for (uint32_t code = kWallUp; code <= kWallLeft; ++code) {
        if (data.HasLineSegment(code)) return true;
    }
    // IsPathFree runs only when no box-edge segment was touched, and it may have side effects, as
    // class_rock's does.
    return !IsPathFree();
}

bool class_projectile::IsWallAhead() {
    const Collision2D::DynamicObject* object = GetCollisionObject();
    // Without a dynamic object there is no box to test, so the projectile counts as facing a wall.
    if (!object) return true;
    // The cells under the box, read by world cell from the chunk that holds
    // each: one outside every chunk stops the flight.
    const Ambleroot::LayerGround& ground = Ambleroot::GroundOf(GetLayer());
    const Collision2D::VyxRect r = object->GetCurrentBoundingRectangle();
    // An out-of-range direction passes no codes and a count of 0, so it never indexes outside
    // kWallCodes.
    const bool valid = direction_ >= kUp && direction_ <= kRight;
    return Ambleroot::GroundMeetsCodes(ground, r.left, r.bottom, r.right, r.top,
                                       valid ? kWallCodes[direction_] : nullptr, valid ? 3 : 0);
}

void class_projectile::Move(float dt, float speed) {
    // For example, dt 0.016 and speed 180 move the projectile 2.88 px.
    const float s = dt * speed;
    switch (direction_) {
        case kUp: SetPositionY(GetPositionY() + s); break;
        case kDown: SetPositionY(GetPositionY() - s); break;
        case kLeft: SetPositionX(GetPositionX() - s); break;
        case kRight: SetPositionX(GetPositionX() + s); break;
        default: break;
    }
}

// ---------------------------------------------------------------- class_arrow

class_arrow* class_arrow::Clone() const { return new (CORE_HERE) class_arrow(*this); }

const char* class_arrow::GetClassName() const { return kArrowClass; }

// An arrow is blocked only by a guard's circle, after the edge-segment test in IsBlocked.
bool class_arrow::IsPathFree() { return !GetCollisionData().HasCircle(Ambleroot::kGuardCircle); }

// ---------------------------------------------------------------- class_bossBattleArrow

class_bossBattleArrow* class_bossBattleArrow::Clone() const { return new (CORE_HERE) class_bossBattleArrow(*this); }

const char* class_bossBattleArrow::GetClassName() const { return kBossArrowClass; }

void class_bossBattleArrow::OnStart() {
    class_projectile::OnStart();
    // A vertically flipped arrow flies down at 120. Any other arrow flies up at 180.
    const bool down = GetFlipVertical();
    direction_ = down ? kDown : kUp;
    speed_ = down ? 120.0f : 180.0f;
}

// Passing false skips IsWallAhead, so only contacts can stop this arrow.
void class_bossBattleArrow::Update(float dt) { FlyOrStop(dt, false); }

// ---------------------------------------------------------------- class_airGold

class_airGold* class_airGold::Clone() const { return new (CORE_HERE) class_airGold(*this); }

const char* class_airGold::GetClassName() const { return kAirGoldClass; }

void class_airGold::OnStart() {
    class_projectile::OnStart();
    speed_ = kSpeed;
    range_ = kRange;
    flown_ = 0.0f;
    // The template is looked up on every start, so each launched gold has one before it can land.
    Relink();
}

void class_airGold::Relink() { template_.Set(Ambleroot::FindObject<class_groundGold>("cobj_groundGold")); }

void class_airGold::Fly(float dt, float speed) {
    // The test runs before the move, so the flight can pass the range by up to one step. The
    // negated form also stops the gold when a NaN reaches either value.
    if (!(range_ > flown_)) {
        Stop();
        return;
    }
    Move(dt, speed);
    flown_ += dt * speed;
}

void class_airGold::Stop() {
    Ambleroot::PlayGameSound("Pickup_Coins11.wav");
    // The copy is placed at the gold's current position, which the last move may have carried a
    // little past the range.
    Ambleroot::PlaceCopy(template_.Get(), GetLayer(), "obj_groundGold", GetPosition());
    Destroy();
}

// ---------------------------------------------------------------- class_rock

class_rock* class_rock::Clone() const { return new (CORE_HERE) class_rock(*this); }

const char* class_rock::GetClassName() const { return kRockClass; }

void class_rock::OnStart() {
    class_projectile::OnStart();
    speed_ = kSpeed;
    range_ = kRange;
    flown_ = 0.0f;
    hit_ = false;
}

void class_rock::Fly(float dt, float speed) {
    if (!(range_ > flown_)) {
        // Running out of range calls Destroy directly, not Stop, so no impact sound plays.
        Destroy();
        return;
    }
    Move(dt, speed);
    flown_ += dt * speed;
}

void class_rock::Stop() {
    // hit_ is set only by IsPathFree on a lever segment, so a lever hit plays the flap sound
    // alone.
    if (!hit_) Ambleroot::PlayGameSound("Hit_ImpactWood03.wav");
    Destroy();
}

bool class_rock::IsPathFree() {
    const Orvane::CollisionData data = GetCollisionData();
    // The guard test comes first. A rock touching a guard and a lever in the same step records no
    // hit and plays the impact sound in Stop.
    if (data.HasCircle(Ambleroot::kGuardCircle)) return false;
    if (!data.HasLineSegment(Ambleroot::kLeverSegment)) return true;
    Ambleroot::PlayGameSound("Door_SmallMetalFlapOpen1.wav");
    hit_ = true;
    return false;
}
