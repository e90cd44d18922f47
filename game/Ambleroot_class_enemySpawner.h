#pragma once
// The boss battle (no stage places any of it): class_enemySpawner counts
// down in the window title ("%f"), then launches a wave of attackers below
// it, faster and faster (the interval drops by 0.05 s from 3 s while the
// minimum, 1.6 s, is below it: it settles near 1.55 s); class_cannonFodder
// walks straight up (30 px/s) or, flipped vertically, down (20 px/s) until a
// circle of code 105 or 7 or a box edge (101-104) removes it.
//
// A wave, with R(n) = Orvane::RandomInteger(n) (0..n) and N = 10 columns of
// 16 px right of the spawner:
//
//   R(1)  second draw  attackers (column, height offset below the spawner)
//   0     R(3) = 0     fodder at 2, 4, 6, 8
//   0     R(3) = 1     fodder at 2, 4, N - 2, N - 4
//   0     R(3) = 2     fodder at N, N - 4, ... while above 0
//   0     R(3) = 3     fodder at N, N - 2, ... while above 0
//   1     R(2) = 0     c = R(1); arrows at 2c, 2c + 2, 2c + 4, 2c + 6
//   1     R(2) = 1     arrows at (0, 0), (2, 0), (N - 2, 96), (N - 4, 96)
//   1     R(2) = 2     arrows at (n, h), n = N, N - 4, ... while n > 1,
//                      h = 32 N falling by 128
//
// Fodder are copies of "cobj_cannonFodder" named "obj_cannonFodder"; arrows
// copies of "cobj_enemyArrow" named "obj_enemyArrow", 80 px lower. A
// missing template spawns nothing.
//
// Both run only while gameplay is active; no script hooks. Saved, network
// and script forms are Orvane::Sprite's; the fields here are not saved.
#include <cstdint>

#include "Ambleroot_Link.h"
#include "Ambleroot_Relinkable.h"
#include "Ambleroot_class_projectile.h"
#include "Orvane_Sprite.h"

class class_cannonFodder : public Orvane::Sprite {
public:
    static constexpr float kUpSpeed = 30.0f;
    static constexpr float kDownSpeed = 20.0f;

    class_cannonFodder(const class_cannonFodder& source) = default;
    class_cannonFodder() = default;

    class_cannonFodder* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_cannonFodder)); }
    void OnStart() override;
    void OnEnd() override {}
    // While visible.
    void Update(float dt) override;

private:
    float upSpeed_ = kUpSpeed;
    float downSpeed_ = kDownSpeed;
};

class class_enemySpawner : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    static constexpr int32_t kColumns = 10;
    static constexpr float kInterval = 3.0f;
    static constexpr float kIntervalDecrease = 0.05f;
    static constexpr float kMinimumInterval = 1.6f;
    static constexpr float kColumnWidth = 16.0f;
    static constexpr float kArrowDrop = 80.0f;

    class_enemySpawner(const class_enemySpawner& source) = default;
    class_enemySpawner() = default;

    class_enemySpawner* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_enemySpawner)); }
    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    // The two templates.
    void Relink() override;

    void LaunchWave();
    void SpawnFodder(int32_t column, float offset);
    void SpawnArrow(int32_t column, float offset);

    float GetCountdown() const { return countdown_; }
    float GetInterval() const { return interval_; }
    class_cannonFodder* GetFodderTemplate() const { return fodderTemplate_.Get(); }
    class_bossBattleArrow* GetArrowTemplate() const { return arrowTemplate_.Get(); }

private:
    int32_t columns_ = kColumns;
    float countdown_ = kInterval;
    float interval_ = kInterval;
    bool active_ = true;
    float intervalDecrease_ = kIntervalDecrease;
    float minimumInterval_ = kMinimumInterval;
    Ambleroot::Link<class_cannonFodder> fodderTemplate_;
    Ambleroot::Link<class_bossBattleArrow> arrowTemplate_;
};
