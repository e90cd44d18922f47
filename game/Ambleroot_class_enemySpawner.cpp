// class_cannonFodder and class_enemySpawner: the boss battle.
#include "Ambleroot_class_enemySpawner.h"

#include "Ambleroot_Codes.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelObjects.h"
#include "Core_String.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Random.h"
#include "Orvane_Registration.h"

namespace {

const char* const kFodderClass = "class_cannonFodder";
const char* const kSpawnerClass = "class_enemySpawner";

// True on a death or trap circle, or on any line segment whose code lies from kWallUp to kWallLeft
// inclusive. The loop treats the wall codes as one contiguous range.
bool HitsFodder(const Orvane::CollisionData& data) {
    if (data.HasCircle(Ambleroot::kDeathCode) || data.HasCircle(Ambleroot::kTrapCircle)) return true;
    for (uint32_t code = Ambleroot::kWallUp; code <= Ambleroot::kWallLeft; ++code) {
        if (data.HasLineSegment(code)) return true;
    }
    return false;
}

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kFodderClass, class_cannonFodder, []() { return new (CORE_HERE) class_cannonFodder(); })
ORVANE_REGISTER_GAME_OBJECT(kSpawnerClass, class_enemySpawner, []() { return new (CORE_HERE) class_enemySpawner(); })

// ---------------------------------------------------------------- class_cannonFodder

class_cannonFodder* class_cannonFodder::Clone() const { return new (CORE_HERE) class_cannonFodder(*this); }

const char* class_cannonFodder::GetClassName() const { return kFodderClass; }

void class_cannonFodder::OnStart() {
    upSpeed_ = kUpSpeed;
    downSpeed_ = kDownSpeed;
}

// Hidden fodder does nothing. A hit removes it before any move; otherwise y changes by dt times
// speed, minus 20 per second when flipped vertically and plus 30 otherwise.
void class_cannonFodder::Update(float dt) {
    if (!GetVisible() || !Ambleroot::IsGameplayActive()) return;
    if (HitsFodder(GetCollisionData())) {
        Destroy();
    } else if (GetFlipVertical()) {
        SetPositionY(GetPositionY() - dt * downSpeed_);
    } else {
        SetPositionY(GetPositionY() + dt * upSpeed_);
    }
}

// ---------------------------------------------------------------- class_enemySpawner

class_enemySpawner* class_enemySpawner::Clone() const { return new (CORE_HERE) class_enemySpawner(*this); }

const char* class_enemySpawner::GetClassName() const { return kSpawnerClass; }

// Restores the counters and fetches both templates through Relink. The first wave comes after
// kInterval, 3 seconds.
void class_enemySpawner::OnStart() {
    columns_ = kColumns;
    countdown_ = kInterval;
    interval_ = kInterval;
    active_ = true;
    intervalDecrease_ = kIntervalDecrease;
    minimumInterval_ = kMinimumInterval;
    Relink();
}

void class_enemySpawner::Relink() {
    fodderTemplate_.Set(Ambleroot::FindObject<class_cannonFodder>("cobj_cannonFodder"));
    arrowTemplate_.Set(Ambleroot::FindObject<class_bossBattleArrow>("cobj_enemyArrow"));
}

// While countdown_ is positive, the shell's title shows it and it counts down. The update that
// finds it at or below zero launches a wave instead. The interval then drops by 0.05 (3.0, 2.95,
// 2.9 and so on) only while it is still above the minimum of 1.6.
void class_enemySpawner::Update(float dt) {
    if (!Ambleroot::IsGameplayActive() || !active_) return;
    if (countdown_ > 0.0f) {
        if (Ambleroot::GameShell* game = Ambleroot::GetShell()) game->SetTitle(Core::FloatToString(countdown_));
        countdown_ -= dt;
        return;
    }
    LaunchWave();
    if (minimumInterval_ < interval_) interval_ -= intervalDecrease_;
    countdown_ = interval_;
}

// A first draw of 0 chooses a fodder pattern and any other value an arrow pattern. With n = 10,
// case 2 gives fodder at columns 10, 6 and 2, and the default gives 10, 8, 6, 4 and 2.
void class_enemySpawner::LaunchWave() {
    const int32_t n = columns_;
    if (Orvane::RandomInteger(1) == 0) {
        switch (Orvane::RandomInteger(3)) {
            case 0:
                for (int32_t c : {2, 4, 6, 8}) SpawnFodder(c, 0.0f);
                break;
            case 1:
                // With n = 10 this gives columns 2, 4, 8 and 6.
                for (int32_t c : {2, 4, n - 2, n - 4}) SpawnFodder(c, 0.0f);
                break;
            case 2:
                for (int32_t c = n; c > 0; c -= 4) SpawnFodder(c, 0.0f);
                break;
            default:
                for (int32_t c = n; c > 0; c -= 2) SpawnFodder(c, 0.0f);
                break;
        }
        return;
    }
    switch (Orvane::RandomInteger(2)) {
        case 0: {
            // c shifts four arrows set two columns apart: c = 0 gives columns 0, 2, 4, 6, and c =
            // 1 gives 2, 4, 6, 8.
            const int32_t c = Orvane::RandomInteger(1);
            for (int32_t k = 0; k < 4; ++k) SpawnArrow(2 * c + 2 * k, 0.0f);
            break;
        }
        case 1:
            SpawnArrow(0, 0.0f);
            SpawnArrow(2, 0.0f);
            SpawnArrow(n - 2, 96.0f);
            SpawnArrow(n - 4, 96.0f);
            break;
        default: {
            // Staircase: with n = 10, h starts at 320, giving arrows at (10, 320), (6, 192) and
            // (2, 64). The loop stops when c reaches -2.
            float h = 32.0f * static_cast<float>(n);
            for (int32_t c = n; c > 1; c -= 4, h -= 128.0f) SpawnArrow(c, h);
            break;
        }
    }
}

// Columns are 16 units apart to the right of the spawner, and the offset is subtracted from its y.
// Copies are named obj_cannonFodder.
void class_enemySpawner::SpawnFodder(int32_t column, float offset) {
    const Math::Vector2D at(GetPositionX() + kColumnWidth * static_cast<float>(column), GetPositionY() - offset);
    Ambleroot::PlaceCopy(fodderTemplate_.Get(), GetLayer(), "obj_cannonFodder", at);
}

// An arrow sits kArrowDrop (80) less in y than fodder with the same column and offset.
void class_enemySpawner::SpawnArrow(int32_t column, float offset) {
    const Math::Vector2D at(GetPositionX() + kColumnWidth * static_cast<float>(column),
                            GetPositionY() - offset - kArrowDrop);
    Ambleroot::PlaceCopy(arrowTemplate_.Get(), GetLayer(), "obj_enemyArrow", at);
}
