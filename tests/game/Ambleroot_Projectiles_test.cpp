// Projectiles, ground gold and the exit on a real stage: what stops each
// kind (tile codes by direction, box edges, a guard's circle, a lever's
// segment, its range), gold landing and fading and sinking, and the exit's
// one request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ambleroot_class_endObject.h"
#include "Ambleroot_class_groundGold.h"
#include "Ambleroot_class_projectile.h"
#include "WorldFixtures.h"

namespace {

using Math::Vector2D;
using wt::TileAt;

constexpr int32_t kArrowActor = 63;  // spr_arrow: 32 x 8, circle code 105 at (-12, 0)
constexpr int32_t kRockActor = 64;   // proj_rock: circle code 3
constexpr int32_t kCoinActor = 62;   // proj_coin
constexpr int32_t kGoldActor = 61;   // spr_groundGold
constexpr int32_t kGuardActor = 69;  // enemy_idle: circle code 75
constexpr int32_t kLeverActor = 58;  // env_lever: box of code 2
constexpr int32_t kFenceActor = 29;  // spr_fence_v6: box edges 101-104
constexpr int32_t kExitActor = 32;   // a bridge

// Every projectile starts in the middle of cell (6, 6).
const Vector2D kStart(104.0f, 104.0f);

// Projectiles are launched into the running stage, as their launchers do:
// their first update then follows a collision step that saw them.
class ProjectileTest : public wt::WorldTest {
protected:
    template <class T>
    Core::Ref<T> Launch(int32_t actor, const std::string& name, const Vector2D& at, int32_t direction) {
        Core::Ref<T> projectile(Later().Sprite<T>(actor, name, at));
        projectile->SetDirection(direction);
        return projectile;
    }

    // Steps until the object of the name is gone (a deadline of `limit`);
    // the frames it took.
    int StepUntilGone(const std::string& name, int limit) {
        int frames = 0;
        while (Count(name) > 0 && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(ProjectileTest, AnArrowStopsOnlyAtTheTileCodesOfItsDirection) {
    // The wall cell lies two cells ahead: the arrow reaches it in about 8
    // frames at 3 px a frame, and flies 90 px in 30.
    const struct {
        int32_t direction;
        TileAt wall;
        bool stops;
    } rows[] = {
        {class_projectile::kUp, {6, 8, 101}, true},
        {class_projectile::kUp, {6, 8, 106}, true},
        {class_projectile::kUp, {6, 8, 107}, true},
        {class_projectile::kUp, {6, 8, 102}, false},
        {class_projectile::kDown, {6, 4, 102}, true},
        {class_projectile::kDown, {6, 4, 108}, true},
        {class_projectile::kDown, {6, 4, 109}, true},
        {class_projectile::kDown, {6, 4, 101}, false},
        {class_projectile::kLeft, {3, 6, 104}, true},
        {class_projectile::kLeft, {3, 6, 107}, true},
        {class_projectile::kLeft, {3, 6, 108}, true},
        {class_projectile::kLeft, {3, 6, 103}, false},
        {class_projectile::kRight, {9, 6, 103}, true},
        {class_projectile::kRight, {9, 6, 106}, true},
        {class_projectile::kRight, {9, 6, 109}, true},
        {class_projectile::kRight, {9, 6, 101}, false},
        {7, {9, 6, 103}, false},  // no direction: it never moves and nothing stops it
    };
    for (const auto& row : rows) {
        Place([&](wt::Placer& p) { p.Chunk("tileMap0", {0, 0}, {row.wall}); });
        Start();
        Core::Ref<class_arrow> arrow = Launch<class_arrow>(kArrowActor, "obj_arrow", kStart, row.direction);
        EXPECT_EQ(arrow->GetSpeed(), 180.0f);
        Step(30);
        EXPECT_EQ(Count("obj_arrow"), row.stops ? 0 : 1) << "direction " << row.direction << ", code " << row.wall.tile;
        if (row.direction == 7) {
            EXPECT_EQ(arrow->GetPosition(), kStart);
        }
    }
}

TEST_F(ProjectileTest, WhatStopsEachKindAndWhatItSounds) {
    enum Kind { kArrow, kRock, kBossArrow };
    struct Row {
        const char* what;
        Kind kind;
        std::vector<TileAt> tiles;
        bool chunk;
        int32_t obstacleActor;  // -1: none; placed at (150, 104), or above for the boss arrow
        bool hidden;
        bool stops;
        std::vector<std::string> sounds;
    };
    const Row rows[] = {
        {"an arrow at a guard's circle", kArrow, {}, true, kGuardActor, false, true, {}},
        {"an arrow at a fence's edges", kArrow, {}, true, kFenceActor, false, true, {}},
        {"an arrow off every tile map", kArrow, {}, false, -1, false, true, {}},
        {"a hidden arrow off the maps", kArrow, {}, false, -1, true, false, {}},
        {"a rock at a lever", kRock, {}, true, kLeverActor, false, true, {"Door_SmallMetalFlapOpen1.wav"}},
        {"a rock at a guard", kRock, {}, true, kGuardActor, false, true, {"Hit_ImpactWood03.wav"}},
        {"a rock at a wall tile", kRock, {{9, 6, 103}}, true, -1, false, true, {"Hit_ImpactWood03.wav"}},
        {"a boss arrow over wall tiles", kBossArrow, {{6, 8, 101}, {6, 9, 106}}, true, -1, false, false, {}},
        {"a boss arrow off the maps", kBossArrow, {}, false, -1, false, false, {}},
        {"a boss arrow at a fence", kBossArrow, {}, false, kFenceActor, false, true, {}},
    };
    for (const Row& row : rows) {
        Place([&](wt::Placer& p) {
            if (row.chunk) p.Chunk("tileMap0", {0, 0}, row.tiles);
            if (row.obstacleActor >= 0) {
                const Vector2D at = row.kind == kBossArrow ? Vector2D(104.0f, 150.0f) : Vector2D(150.0f, 104.0f);
                p.Sprite<Orvane::Sprite>(row.obstacleActor, "obj_obstacle", at);
            }
        });
        Start();
        Core::Ref<class_projectile> projectile;
        switch (row.kind) {
            case kArrow:
                projectile = Launch<class_arrow>(kArrowActor, "obj_flying", kStart, class_projectile::kRight);
                break;
            case kRock:
                projectile = Launch<class_rock>(kRockActor, "obj_flying", kStart, class_projectile::kRight);
                break;
            case kBossArrow:
                projectile = Launch<class_bossBattleArrow>(kArrowActor, "obj_flying", kStart, class_projectile::kRight);
                break;
        }
        projectile->SetVisible(!row.hidden);
        Step(30);
        EXPECT_EQ(Count("obj_flying"), row.stops ? 0 : 1) << row.what;
        EXPECT_EQ(Sounds(), row.sounds) << row.what;
        if (row.hidden) {
            EXPECT_EQ(projectile->GetPosition(), kStart) << row.what;
        }
        if (row.kind == kBossArrow && !row.stops) {
            EXPECT_EQ(projectile->GetDirection(), class_projectile::kUp) << row.what << ": not flipped, it rises";
            EXPECT_GT(projectile->GetPositionY(), 180.0f) << row.what;
        }
    }
}

// A rock flying up along the seam x 512 of two chunks meets a wall cell on
// either side of it: the cells under its box are read by world cell from
// the chunk that holds each. Reading only the first chunk of its results
// let it fly through the wall of the other, whichever came first.
TEST_F(ProjectileTest, WallsAheadAreReadFromTheChunkThatHoldsThem) {
    const struct {
        const char* what;
        float x;                            // the rock's line; its box is 8 px wide
        std::vector<TileAt> first, second;  // tileMap0 at (0, 0), tileMap1 at (512, 0)
        bool stops;
    } rows[] = {
        {"on the seam, the wall east of it", 512, {}, {{0, 10, 101}}, true},
        {"on the seam, the wall west of it", 512, {{31, 10, 101}}, {}, true},
        {"west of the seam, the wall east of it", 500, {}, {{0, 10, 101}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Place([&](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0}, row.first);
            p.Chunk("tileMap1", {512, 0}, row.second);
        });
        Start();
        Launch<class_rock>(kRockActor, "obj_flying", Vector2D(row.x, 104.0f), class_projectile::kUp);
        // The wall's cell (y 160) lies 52 px above the rock's top.
        Step(30);
        EXPECT_EQ(Count("obj_flying"), row.stops ? 0 : 1);
        EXPECT_EQ(Sounds(), row.stops ? std::vector<std::string>{"Hit_ImpactWood03.wav"} : std::vector<std::string>{});
    }
}

TEST_F(ProjectileTest, AFlippedBossArrowFallsSlower) {
    Start();
    Core::Ref<class_bossBattleArrow> arrow =
        Launch<class_bossBattleArrow>(kArrowActor, "obj_enemyArrow", kStart, class_projectile::kRight);
    arrow->SetFlipVertical(true);
    Step();
    EXPECT_EQ(arrow->GetDirection(), class_projectile::kDown);
    EXPECT_EQ(arrow->GetSpeed(), 120.0f);
}

TEST_F(ProjectileTest, ARockFliesItsRangeAndVanishesSilently) {
    Place([&](wt::Placer& p) { p.Chunk("tileMap0", {0, 0}); });
    Start();
    Launch<class_rock>(kRockActor, "obj_rock", Vector2D(40.0f, 104.0f), class_projectile::kRight);
    // 224 px at 3 px a frame: 75 flights, then the update that finds the
    // range spent (after the frame it enters the layer in).
    const int frames = StepUntilGone("obj_rock", 200);
    EXPECT_NEAR(frames, 77, 3);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(ProjectileTest, GoldLandsAfterItsRangeAsGroundGold) {
    for (bool withTemplate : {true, false}) {
        Place([&](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0});
            if (withTemplate) {
                p.Sprite<class_groundGold>(kGoldActor, "cobj_groundGold", Vector2D(-900.0f, -900.0f))
                    ->SetVisible(false);
            }
        });
        Start();
        Core::Ref<class_airGold> gold =
            Launch<class_airGold>(kCoinActor, "obj_airGold", kStart, class_projectile::kRight);
        EXPECT_EQ(gold->GetSpeed(), 120.0f);
        // 96 px at 2 px a frame: 48 flights (0.8 s), then the landing.
        const int frames = StepUntilGone("obj_airGold", 200);
        EXPECT_NEAR(frames, 50, 3) << withTemplate;
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Pickup_Coins11.wav"}) << withTemplate;
        EXPECT_EQ(Count("obj_groundGold"), withTemplate ? 1 : 0);
        if (!withTemplate) continue;
        auto* landed = Find<class_groundGold>("obj_groundGold");
        ASSERT_NE(landed, nullptr);
        EXPECT_TRUE(landed->GetVisible());
        EXPECT_NEAR(landed->GetPositionX(), kStart.x + 96.0f, 0.01f);
        EXPECT_EQ(landed->GetPositionY(), kStart.y);
    }
}

TEST_F(ProjectileTest, AChunkGoneUnderAnArrowStopsIt) {
    class_tilemap* chunk = nullptr;
    Place([&](wt::Placer& p) { chunk = p.Chunk("tileMap0", {0, 0}); });
    Start();
    Launch<class_arrow>(kArrowActor, "obj_arrow", kStart, class_projectile::kRight);
    Step(3);
    ASSERT_EQ(Count("obj_arrow"), 1);
    chunk->Destroy();
    Step(3);
    EXPECT_EQ(Count("obj_arrow"), 0);
}

// ---------------------------------------------------------------- ground gold

TEST_F(ProjectileTest, GroundGoldFadesOverFourSecondsOrSinksAtOnce) {
    struct Row {
        const char* what;
        std::vector<TileAt> tiles;
        bool hidden;
        int framesToGo;  // -1: stays
    };
    const Row rows[] = {
        // 240 updates fade it, the next sets gone, the next destroys it.
        {"on floor", {}, false, 242},
        {"on a cell of code 105", {{6, 6, 105}, {5, 6, 105}}, false, 3},
        {"hidden", {}, true, -1},
    };
    for (const Row& row : rows) {
        class_groundGold* gold = nullptr;
        Place([&](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0}, row.tiles);
            gold = p.Sprite<class_groundGold>(kGoldActor, "obj_groundGold", kStart);
            gold->SetVisible(!row.hidden);
        });
        Start();
        const int frames = StepUntilGone("obj_groundGold", 300);
        if (row.framesToGo < 0) {
            EXPECT_EQ(frames, 300) << row.what;
            EXPECT_EQ(gold->GetTimeLeft(), 4.0f) << row.what << ": hidden gold does not age";
        } else {
            EXPECT_NEAR(frames, row.framesToGo, 1) << row.what;
        }
    }
}

TEST_F(ProjectileTest, GroundGoldOpacityIsItsTimeLeft) {
    class_groundGold* gold = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0});
        gold = p.Sprite<class_groundGold>(kGoldActor, "obj_groundGold", kStart);
    });
    Start();
    Step(120);
    EXPECT_NEAR(gold->GetOpacity(), 0.5f, 0.01f);
    EXPECT_NEAR(gold->GetTimeLeft(), 2.0f, 0.05f);
    Step(115);
    EXPECT_LT(gold->GetOpacity(), 0.05f);
}

// ---------------------------------------------------------------- the exit

TEST_F(ProjectileTest, AnExitShownWhilePausedAsksOnceWhenPlayResumes) {
    class_endObject* exit = nullptr;
    Place([&](wt::Placer& p) {
        exit = p.Sprite<class_endObject>(kExitActor, "obj_bridge", Vector2D(300.0f, 300.0f));
        exit->SetVisible(false);
    });
    Start();
    Step(3);
    ASSERT_NE(game->GetRegisteredCamera(), nullptr);
    game->SetPaused(true);
    exit->SetVisible(true);
    Step(5);
    EXPECT_FALSE(exit->IsRequested());
    EXPECT_FALSE(game->IsFadeChangePending());
    game->SetPaused(false);
    Step();
    EXPECT_TRUE(exit->IsRequested());
    EXPECT_TRUE(game->IsFadeChangePending());
    EXPECT_EQ(game->GetPendingLevelName(), MyGame::kNextStage);
}

TEST_F(ProjectileTest, AnExitVisibleFromTheStartSpendsItsRequestBeforeTheCameraStarts) {
    // finalS4b's bridge: the request of its first frame finds no camera and
    // is refused; the stage runs on.
    class_endObject* exit = nullptr;
    Place([&](wt::Placer& p) { exit = p.Sprite<class_endObject>(kExitActor, "obj_bridge", Vector2D(300.0f, 300.0f)); });
    Start();
    Step(120);
    EXPECT_TRUE(exit->IsRequested());
    EXPECT_FALSE(game->IsFadeChangePending());
    EXPECT_EQ(game->GetCurrentLevelIndex(), wt::kStage);
}

}  // namespace
