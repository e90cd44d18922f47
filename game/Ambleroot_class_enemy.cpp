// class_enemy: the guard's decisions, steps and emote bubble.
#include "Ambleroot_class_enemy.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "Ambleroot_Codes.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_class_groundGold.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Collision_DynamicObject.h"
#include "Core_String.h"
#include "Math_LineSegment2D.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_enemy";
const char* const kGold = "obj_groundGold";
const char* const kController = "obj_controller";
// Added to both x and y of the guard's position to place the bubble.
constexpr float kBubbleOffset = 16.0f;
constexpr float kEatDistance2 = 2.0f;

// Squared Euclidean distance. Every threshold it is compared with is squared too, so no square
// root is needed; for example, (3, 4) against the origin gives 25, which equals kHomeRadius2.
float Distance2(const Math::Vector2D& a, const Math::Vector2D& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The party controller's position; null without one (the guard then never
// chases).
const Orvane::Sprite* Controller() { return Ambleroot::FindObject<Orvane::Sprite>(kController); }

// Objects whose segments never hide the way.
bool IgnoredForSight(const Orvane::GameObject* other, const Math::Vector2D& guard) {
    // Null objects, objects with no collision object, and anything standing exactly at the guard's
    // position (the guard itself) never block the way.
    if (!other) return true;
    const Collision2D::DynamicObject* dynamic = other->GetCollisionObject();
    if (!dynamic || other->GetPosition() == guard) return true;
    const std::string& name = other->GetName();
    // Skips obj_col_* colliders, the controller, characters, ground gold, traps and collision type
    // 0. Only other bodies' segments can block sight.
    return Core::StartsWith(name, "obj_col_") || name == kController || Core::StartsWith(name, "obj_character") ||
           Core::StartsWith(name, kGold) || dynamic->GetCollisionType() == 0 || Core::StartsWith(name, "obj_trap");
}

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_enemy, []() { return new (CORE_HERE) class_enemy(); })

class_enemy* class_enemy::Clone() const { return new (CORE_HERE) class_enemy(*this); }

const char* class_enemy::GetClassName() const { return kClassName; }

Math::Vector2D class_enemy::GetHome() const {
    return Math::Vector2D(static_cast<float>(homeX_), static_cast<float>(homeY_));
}

// The cast truncates toward zero, so a guard at (10.7, -3.2) gets home (10, -3).
void class_enemy::SetHomeHere() {
    homeX_ = static_cast<int32_t>(GetPositionX());
    homeY_ = static_cast<int32_t>(GetPositionY());
}

// Resets every tunable field to its class constant and takes the current position as home. It then
// places a bubble copy at the bubble offset.
void class_enemy::OnStart() {
    lured_ = false;
    SetHomeHere();
    chasing_ = false;
    leashDistance2_ = kLeashDistance2;
    baseSightDistance2_ = kBaseSightDistance2;
    lureDistance2_ = kLureDistance2;
    speed_ = 1.0f;
    sightDistance2_ = kBaseSightDistance2;
    homeRadius2_ = kHomeRadius2;
    eating_ = false;
    eatingTime_ = 0.0f;
    eatingDuration_ = kEatingDuration;
    chunk_.Reset();
    const Math::Vector2D above(GetPositionX() + kBubbleOffset, GetPositionY() + kBubbleOffset);
    // dynamic_cast gives null if the placed copy is not a Sprite. Every later use of bubble_
    // checks for null.
    bubble_.Set(dynamic_cast<Orvane::Sprite*>(Ambleroot::PlaceCopy(
        Ambleroot::FindObject<Orvane::Sprite>("cobj_emoteBubble"), GetLayer(), "cobj_emoteBubble", above, false)));
}

// After a relink, home becomes wherever the guard now stands.
void class_enemy::Relink() { SetHomeHere(); }

void class_enemy::Update(float dt) {
    if (!Ambleroot::IsGameplayActive()) return;
    if (bubble_.Get()) UpdateEmote();
    // While eating, the guard neither decides nor moves. eatingTime_ grows until it reaches
    // eatingDuration_, and one more update clears the flag, so the pause lasts at least one second
    // plus an update.
    if (eating_) {
        if (eatingTime_ < eatingDuration_) {
            eatingTime_ += dt;
        } else {
            eating_ = false;
            eatingTime_ = 0.0f;
        }
    } else {
        Decide();
        Move();
    }
    // The fall test runs after this update's move and also while eating. A death or trap circle
    // destroys the guard.
    const Orvane::CollisionData data = GetCollisionData();
    if (data.HasCircle(Ambleroot::kDeathCode) || data.HasCircle(Ambleroot::kTrapCircle)) {
        Ambleroot::PlayGameSound("drop_into_hole.ogg");
        Destroy();
    }
}

void class_enemy::Destroy() {
    // The base destroy runs first. The bubble is then moved to the guard's last position and shown
    // as kEmoteGone instead of being removed.
    Orvane::Sprite::Destroy();
    if (Orvane::Sprite* bubble = bubble_.Get()) {
        bubble->SetPosition(GetPosition());
        bubble->SetCurrentFrameIndex(kEmoteGone);
    }
}

Orvane::GameObject* class_enemy::FindGold() const {
    // FindNearestGold scans only when an object of that name is found as a class_groundGold.
    return Ambleroot::FindObject<class_groundGold>(kGold) ? FindNearestGold() : nullptr;
}

// Sets chasing_, lured_ and the current sight radius from three squared distances: guard to home,
// party to home, and gold to guard. Without a controller both party distances are FLT_MAX, so the
// party never counts as nearer home and is never in sight.
void class_enemy::Decide() {
    const Orvane::Sprite* controller = Controller();
    Orvane::GameObject* gold = FindGold();
    const Math::Vector2D home = GetHome();
    const float dHome2 = Distance2(GetPosition(), home);
    const float dPartyHome2 = controller ? Distance2(controller->GetPosition(), home) : FLT_MAX;
    // Beyond the leash (over 40000, i.e. 200 units), a party farther from home than the guard
    // makes it give up unless gold is in lure range. A party nearer home restores base sight.
    // Example: guard 250 from home, party 300, no gold, so sight drops to 0 and the chase stops.
    if (dHome2 > static_cast<float>(leashDistance2_)) {
        if (dPartyHome2 > dHome2) {
            // Gold at exactly the lure distance (10000) passes this inclusive test but fails the
            // strict one below, so the guard keeps its flags without being lured.
            if (!(gold && Distance2(gold->GetPosition(), GetPosition()) <= static_cast<float>(lureDistance2_))) {
                sightDistance2_ = 0;
                chasing_ = false;
                return;
            }
        } else {
            sightDistance2_ = baseSightDistance2_;
        }
    }
    // Any gold ends the decision here. The guard is lured only when strictly inside lure range;
    // otherwise chasing_ and lured_ stay as they were, so no chase starts or ends while gold
    // exists.
    if (gold) {
        if (Distance2(gold->GetPosition(), GetPosition()) < static_cast<float>(lureDistance2_)) {
            lured_ = true;
            chasing_ = false;
        }
        return;
    }
    // After a give-up, sightDistance2_ is 0, which blocks any new chase until it is restored
    // below.
    const float dParty2 = controller ? Distance2(GetPosition(), controller->GetPosition()) : FLT_MAX;
    if (dParty2 < static_cast<float>(sightDistance2_)) {
        chasing_ = true;
        return;
    }
    // With nothing to chase or eat, both flags clear. Once the guard is back within 120 units of
    // home (14400), sight returns to base.
    lured_ = false;
    chasing_ = false;
    if (dHome2 < static_cast<float>(baseSightDistance2_)) sightDistance2_ = baseSightDistance2_;
}

// Target choice: the controller when chasing, the gold when lured, otherwise home. Within the home
// radius (25, i.e. 5 units) the guard targets its own position.
void class_enemy::Move() {
    const Orvane::Sprite* controller = Controller();
    Orvane::GameObject* gold = FindGold();
    Math::Vector2D target;
    if (chasing_ && controller) {
        target = controller->GetPosition();
    } else if (lured_ && gold) {
        StepToward(GetPosition(), gold->GetPosition());
        if (Distance2(GetPosition(), gold->GetPosition()) < kEatDistance2) {
            eating_ = true;
            gold->Destroy();
        }
        return;
    } else {
        target = Distance2(GetPosition(), GetHome()) < static_cast<float>(homeRadius2_) ? GetPosition() : GetHome();
    }
    StepToward(GetPosition(), target);
}

// Moves only when both the sight test and the tile walk pass. The step length is speed_ squared,
// which is 1 with the default. The facing is set on every call from start minus target, the
// reverse of the move direction, even when no move happens.
void class_enemy::StepToward(const Math::Vector2D& start, const Math::Vector2D& target) {
    if (HasLineOfSight(start, target) && HasWalkablePath(start, target)) {
        Math::Vector2D u(target.x - start.x, target.y - start.y);
        u.Normalize();
        SetPosition(Math::Vector2D(GetPositionX() + u.x * speed_ * speed_, GetPositionY() + u.y * speed_ * speed_));
    }
    Math::Vector2D facing(start.x - target.x, start.y - target.y);
    facing.Normalize();
    SetDirectionXY(facing.x, facing.y);
}

// Without a layer nothing can block. Otherwise the current line segments of every object not
// skipped by IgnoredForSight are tested against a-b, and the first intersecting one blocks.
bool class_enemy::HasLineOfSight(const Math::Vector2D& a, const Math::Vector2D& b) {
    Orvane::Layer* layer = GetLayer();
    if (!layer) return true;
    const Math::LineSegment2D way(a, b);
    std::vector<Orvane::GameObject*> objects;
    layer->GetGameObjects(objects);
    for (Orvane::GameObject* other : objects) {
        if (IgnoredForSight(other, GetPosition())) continue;
        for (const Math::LineSegment2D* segment : other->GetCollisionObject()->GetCurrentLineSegmentsList()) {
            if (segment && segment->ClassifyToLineSegmentQuick(way) == Math::Intersecting) return false;
        }
    }
    return true;
}

// Finds the touched tile-map chunk under the point, converts the point to that map's cell, and
// stores the chunk in chunk_ for HasWalkablePath. With no chunk it returns (-1, -1) and leaves
// chunk_ unchanged.
Math::Vector2D class_enemy::GetCell(const Math::Vector2D& point) {
    Orvane::GameObject* owner = Ambleroot::TouchedChunkUnder(GetCollisionData(), point);
    if (!owner) return Math::Vector2D(-1.0f, -1.0f);
    const Math::Vector2D cell = cls_tileMapHelper::GetCell(point, *owner);
    chunk_.Set(Ambleroot::ChunkOfOwner(owner));
    return cell;
}

// Samples n = |dx| + |dy| equal steps from a's cell to b's, rounding each sample up, and requires
// floor everywhere. Example: (0, 0) to (3, 0) gives step (1, 0) and samples (1, 0), (2, 0), (3,
// 0). The chunk read is the one stored by the later GetCell call if it found one.
bool class_enemy::HasWalkablePath(const Math::Vector2D& a, const Math::Vector2D& b) {
    const Math::Vector2D from = GetCell(a);
    const Math::Vector2D to = GetCell(b);
    const auto dx = static_cast<int32_t>(to.x - from.x);
    const auto dy = static_cast<int32_t>(to.y - from.y);
    const int32_t n = std::abs(dx) + std::abs(dy);
    // Equal cells, or both lookups failing at (-1, -1), give n = 0, and the path counts as
    // walkable.
    if (n <= 0) return true;
    const Math::Vector2D step(static_cast<float>(dx) / static_cast<float>(n),
                              static_cast<float>(dy) / static_cast<float>(n));
    const Orvane::TileMap* chunk = chunk_.Get();
    Math::Vector2D p = from;
    for (int32_t i = 0; i < n; ++i) {
        p.x += step.x;
        p.y += step.y;
        const auto column = static_cast<int32_t>(std::ceil(p.x));
        const auto row = static_cast<int32_t>(std::ceil(p.y));
        if (cls_tileMapHelper::GetTileNumber(chunk, column, row) != Ambleroot::kFloorTile) return false;
    }
    return true;
}

// Keeps the bubble at the offset and picks its frame. When chasing, the frame comes from the way
// to the controller (the guard's own position without one); when neither chasing nor lured, from
// the way between home and the guard. These tests also refresh chunk_.
void class_enemy::UpdateEmote() {
    Orvane::Sprite* bubble = bubble_.Get();
    if (!bubble) return;
    bubble->SetPosition(Math::Vector2D(GetPositionX() + kBubbleOffset, GetPositionY() + kBubbleOffset));
    int32_t frame;
    if (chasing_) {
        const Orvane::Sprite* controller = Controller();
        const Math::Vector2D party = controller ? controller->GetPosition() : GetPosition();
        frame = HasLineOfSight(GetPosition(), party) && HasWalkablePath(GetPosition(), party) ? kEmoteChase
                                                                                              : kEmoteChaseBlocked;
    } else if (lured_) {
        frame = kEmoteLured;
    } else {
        frame = HasLineOfSight(GetHome(), GetPosition()) && HasWalkablePath(GetHome(), GetPosition())
                    ? kEmoteHome
                    : kEmoteHomeBlocked;
    }
    bubble->SetCurrentFrameIndex(frame);
}

// Linear scan that keeps the strictly nearest gold, so ties keep the first one found. Gold 1e9 or
// more away squared (about 31623 units) is never chosen.
Orvane::GameObject* class_enemy::FindNearestGold() const {
    std::vector<Orvane::GameObject*> golds;
    Orvane::GetCurrentLevelObjectsByName(kGold, golds);
    float best = 1e9f;
    Orvane::GameObject* nearest = nullptr;
    for (Orvane::GameObject* gold : golds) {
        if (!gold) continue;
        const float d2 = Distance2(gold->GetPosition(), GetPosition());
        if (d2 < best) {
            best = d2;
            nearest = gold;
        }
    }
    return nearest;
}
