#pragma once
// class_enemy: the guard ("obj_enemy1"). It stands at its home, chases the
// party controller "obj_controller" once it comes within sight, gives up
// when led beyond its leash while the party is farther from home, is lured
// by ground gold within 100 px and eats it (1 s standing still), walks back
// home, and falls ("drop_into_hole.ogg") on a circle of code 105 (arrows,
// open traps) or 7 (traps). While any ground gold lies in the level it
// neither starts nor ends a chase.
//
// A step is speed² = 1 px an update toward the target, taken only when no
// other object's segment crosses the way (HasLineOfSight) and every cell on
// the way is floor (HasWalkablePath); the guard turns every time, to
// atan2(start - target): its image faces -x.
//
// Over its head rides a copy of "cobj_emoteBubble" (+16, +16) showing frame
// 0 at home or home reachable, 1 chasing with a clear way, 2 chasing
// blocked, 3 lured, 4 home unreachable, 5 after the guard's end (where it
// fell; the bubble stays).
//
// Distances are compared squared: leash 200², base sight 120², lure 100²,
// home radius 5². Runs only while gameplay is active; no script hooks.
// Saved, network and script forms are Orvane::Sprite's; the fields here
// are not saved, and a loaded guard's home is its loaded position.
#include <cstdint>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_Relinkable.h"
#include "Math_Vector2D.h"
#include "Orvane_Sprite.h"
#include "Orvane_TileMap.h"

class class_enemy : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    static constexpr int32_t kLeashDistance2 = 40000;
    static constexpr int32_t kBaseSightDistance2 = 14400;
    static constexpr int32_t kLureDistance2 = 10000;
    static constexpr int32_t kHomeRadius2 = 25;
    static constexpr float kEatingDuration = 1.0f;

    enum Emote : int32_t {
        kEmoteHome = 0,
        kEmoteChase = 1,
        kEmoteChaseBlocked = 2,
        kEmoteLured = 3,
        kEmoteHomeBlocked = 4,
        kEmoteGone = 5
    };

    explicit class_enemy(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_enemy(const class_enemy& source) = default;
    class_enemy() = default;

    class_enemy* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_enemy)); }
    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    // The framework's, then the bubble moves here and shows frame 5.
    void Destroy() override;
    // Home := the position (truncated).
    void Relink() override;

    void Decide();
    void Move();
    void StepToward(const Math::Vector2D& start, const Math::Vector2D& target);
    // No segment of another object crosses a-b.
    bool HasLineOfSight(const Math::Vector2D& a, const Math::Vector2D& b);
    // Every cell stepped through from a's cell to b's is floor (17).
    bool HasWalkablePath(const Math::Vector2D& a, const Math::Vector2D& b);
    // The cell of a point on the touched chunk under it; (-1, -1), the
    // chunk kept, without a tile-map result.
    Math::Vector2D GetCell(const Math::Vector2D& point);
    void UpdateEmote();
    // The nearest "obj_groundGold" of the level, or null.
    Orvane::GameObject* FindNearestGold() const;

    bool IsChasing() const { return chasing_; }
    bool IsLured() const { return lured_; }
    bool IsEating() const { return eating_; }
    int32_t GetSightDistance2() const { return sightDistance2_; }
    Math::Vector2D GetHome() const;
    Orvane::Sprite* GetBubble() const { return bubble_.Get(); }
    Orvane::TileMap* GetChunk() const { return chunk_.Get(); }

private:
    // The ground gold to think about: the nearest, when a class_groundGold
    // "obj_groundGold" exists; else null.
    Orvane::GameObject* FindGold() const;
    void SetHomeHere();

    bool lured_ = false;
    int32_t homeX_ = 0;
    int32_t homeY_ = 0;
    bool chasing_ = false;
    int32_t leashDistance2_ = kLeashDistance2;
    int32_t baseSightDistance2_ = kBaseSightDistance2;
    int32_t lureDistance2_ = kLureDistance2;
    float speed_ = 1.0f;
    int32_t sightDistance2_ = kBaseSightDistance2;
    int32_t homeRadius2_ = kHomeRadius2;
    bool eating_ = false;
    float eatingTime_ = 0.0f;
    float eatingDuration_ = kEatingDuration;
    Ambleroot::Link<Orvane::TileMap> chunk_;
    Ambleroot::Link<Orvane::Sprite> bubble_;
};
