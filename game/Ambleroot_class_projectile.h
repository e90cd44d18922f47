#pragma once
// The projectiles: everything that flies in a straight line along an axis
// until a wall, a blocking contact or the end of its range stops it.
//
//   class            Fly                            Stop                 IsPathFree         start values
//   class_projectile nothing                        Destroy              true               -
//   class_arrow      move                           Destroy              no circle-75 hit   speed 180
//   class_bossBattleArrow move                      Destroy              true               flipped: down, 120;
//                                                                                          else up, 180
//   class_airGold    move within range, else Stop   lands as gold        true               speed 120, range 96
//   class_rock       move within range, else        sound, Destroy       see class_rock     speed 180, range 224
//                    Destroy (silent)
//
// Directions: 0 up (+y), 1 down (-y), 2 left (-x), 3 right (+x); other
// values do not move. Update: nothing while hidden or while gameplay is
// inactive; a projectile with a dynamic object that sees no wall ahead and
// is not blocked flies, any other stops. IsBlocked: a contact with a
// segment of code 101-104 (box edges), else !IsPathFree. IsWallAhead: true
// when a cell under its box (a side on a cell's edge takes the cell beyond
// it), read by world cell from the chunk that holds it, lies outside every
// chunk (off the maps, or the chunk is gone) or is tagged, by direction:
// up 101, 106, 107; down 102, 108, 109; left 104, 107, 108; right 103, 106,
// 109.
//
// A projectile's first update after its start only waits: no collision step
// has seen it yet, so it has no tile-map result and would stop as if off the
// maps (every launched arrow, rock and gold would vanish where it was made).
// From the next update on the rules above hold.
//
// None runs script hooks. Saved, network and script forms are
// Orvane::Sprite's; the fields here are not saved.
#include <cstdint>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_Relinkable.h"
#include "Ambleroot_class_groundGold.h"
#include "Orvane_Sprite.h"

class class_projectile : public Orvane::Sprite {
public:
    enum Direction : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

    explicit class_projectile(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_projectile(const class_projectile& source) = default;
    class_projectile() = default;

    class_projectile* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_projectile)); }
    // The first update after this waits for a collision step.
    void OnStart() override { awaitingStep_ = true; }
    void OnEnd() override {}
    void Update(float dt) override;

    virtual void Fly(float dt, float speed);
    virtual void Stop();
    virtual bool IsPathFree();
    virtual bool IsBlocked();
    virtual bool IsWallAhead();

    void SetDirection(int32_t direction) { direction_ = direction; }
    int32_t GetDirection() const { return direction_; }
    float GetSpeed() const { return speed_; }

protected:
    // dt x speed along the direction.
    void Move(float dt, float speed);
    // Update's test: fly or stop; `checkWalls` false skips IsWallAhead.
    void FlyOrStop(float dt, bool checkWalls);

    int32_t direction_ = 0;
    float speed_ = 0.0f;
    // Started, and no collision step has run since (a loaded projectile
    // has its saved results).
    bool awaitingStep_ = false;
};

class class_arrow : public class_projectile {
public:
    static constexpr float kSpeed = 180.0f;

    explicit class_arrow(const std::vector<Orvane::SpriteAnimation*>& animations) : class_projectile(animations) {
        speed_ = kSpeed;
    }
    class_arrow(const class_arrow& source) = default;
    class_arrow() { speed_ = kSpeed; }

    class_arrow* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_arrow)); }
    void OnStart() override {
        class_projectile::OnStart();
        speed_ = kSpeed;
    }
    void Fly(float dt, float speed) override { Move(dt, speed); }
    // False on a contact with a circle of code 75 (a guard).
    bool IsPathFree() override;
};

class class_bossBattleArrow : public class_projectile {
public:
    class_bossBattleArrow(const class_bossBattleArrow& source) = default;
    class_bossBattleArrow() { speed_ = 180.0f; }

    class_bossBattleArrow* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_bossBattleArrow)); }
    void OnStart() override;
    // Without the wall test: tiles never stop it.
    void Update(float dt) override;
    void Fly(float dt, float speed) override { Move(dt, speed); }
};

class class_airGold : public class_projectile, public Ambleroot::Relinkable {
public:
    static constexpr float kSpeed = 120.0f;
    static constexpr float kRange = 96.0f;

    explicit class_airGold(const std::vector<Orvane::SpriteAnimation*>& animations) : class_projectile(animations) {
        speed_ = kSpeed;
    }
    class_airGold(const class_airGold& source) = default;
    class_airGold() { speed_ = kSpeed; }

    class_airGold* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_airGold)); }
    void OnStart() override;
    void Fly(float dt, float speed) override;
    // Lands: "Pickup_Coins11.wav", a copy of the template named
    // "obj_groundGold" where it is (none without a template), then Destroy.
    void Stop() override;
    // The template "cobj_groundGold".
    void Relink() override;

    float GetDistanceFlown() const { return flown_; }
    class_groundGold* GetTemplate() const { return template_.Get(); }

private:
    float range_ = kRange;
    float flown_ = 0.0f;
    Ambleroot::Link<class_groundGold> template_;
};

class class_rock : public class_projectile {
public:
    static constexpr float kSpeed = 180.0f;
    static constexpr float kRange = 224.0f;

    explicit class_rock(const std::vector<Orvane::SpriteAnimation*>& animations) : class_projectile(animations) {
        speed_ = kSpeed;
    }
    class_rock(const class_rock& source) = default;
    class_rock() { speed_ = kSpeed; }

    class_rock* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_rock)); }
    void OnStart() override;
    void Fly(float dt, float speed) override;
    // "Hit_ImpactWood03.wav" unless it hit a lever or button, then Destroy.
    void Stop() override;
    // False on a guard's circle (75); on a segment of code 2 (levers,
    // buttons) "Door_SmallMetalFlapOpen1.wav", a recorded hit, and false.
    bool IsPathFree() override;

    bool HasHitTarget() const { return hit_; }

private:
    float flown_ = 0.0f;
    float range_ = kRange;
    bool hit_ = false;
};
