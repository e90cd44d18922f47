// Guards, cannon fodder and the spawner on a real stage: when a guard
// chases, gives up, is lured and eats, how a blocked way turns it without
// moving it, its fall and its bubble; the fodder's walk; the spawner's
// countdown, waves and interval with the game's random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Ambleroot_class_enemy.h"
#include "Ambleroot_class_enemySpawner.h"
#include "Ambleroot_class_groundGold.h"
#include "Core_String.h"
#include "Orvane_Random.h"
#include "WorldFixtures.h"

namespace {

using Math::Vector2D;
using wt::TileAt;

constexpr int32_t kGuardActor = 69;       // enemy_idle: hot spot (0, 0), circle code 75
constexpr int32_t kControllerActor = 50;  // spr_playerTest
constexpr int32_t kBubbleActor = 72;      // spr_emote_bubble: 6 frames
constexpr int32_t kGoldActor = 61;
constexpr int32_t kFenceActor = 29;  // box edges 101-104
constexpr int32_t kTrapActor = 51;   // env_trap_active: circle code 7
constexpr int32_t kArrowActor = 63;  // circle code 105
constexpr int32_t kBoxActor = 53;

const Vector2D kHome(200.0f, 200.0f);

class GuardTest : public wt::WorldTest {};

// Each row builds a fresh stage with a guard whose home is kHome, then moves the guard to its
// row's spot. The flags, sight, move and bubble frame are checked after the row's frames. Chasing
// or luring shows as a move of 1 px an update toward the party or gold.
TEST_F(GuardTest, WhatAGuardDoesWithThePartyAndGold) {
    struct Row {
        const char* what;
        Vector2D guard;  // where it stands after its start (home is kHome)
        Vector2D party;  // the controller; x < 0: none
        Vector2D gold;   // ground gold; x < 0: none
        std::vector<TileAt> tiles;
        bool fence;  // a fence at (230, 220)
        // Updates counted after the extra collision step; `moved` is measured over these alone, so
        // 10 frames at 1 px an update give 10 px.
        int frames;
        bool chasing, lured;
        // The guard's sight distance squared: 14400 is 120 x 120, and 0 means it has given up and
        // sees nothing.
        int sight2;
        Vector2D moved;  // the guard's move over the frames (within 0.5 px)
        int emote;       // -1: not checked
    };
    // The party at 110 px is 12100 squared, inside 14400, so the guard chases 10 px; at 130 px,
    // 16900 is beyond it. A guard 220 px from home with the party farther has sight 0 and walks
    // back 10 px. 4 px from home it stays put, 6 px from home it steps 1 px back.
    const Row rows[] = {
        {"the party at 110 px", kHome, {310, 200}, {-1, 0}, {}, false, 10, true, false, 14400, {10, 0}, 1},
        {"the party at 130 px", kHome, {330, 200}, {-1, 0}, {}, false, 10, false, false, 14400, {0, 0}, 0},
        {"no controller", kHome, {-1, 0}, {-1, 0}, {}, false, 10, false, false, 14400, {0, 0}, 0},
        {"ground gold far away stops a chase",
         kHome,
         {250, 200},
         {600, 600},
         {},
         false,
         10,
         false,
         false,
         14400,
         {0, 0},
         0},
        {"gold within 100 px lures", kHome, {-1, 0}, {290, 200}, {}, false, 10, false, true, 14400, {10, 0}, 3},
        {"beyond the leash with the party farther",
         {420, 200},
         {460, 200},
         {-1, 0},
         {},
         false,
         10,
         false,
         false,
         0,
         {-10, 0},
         -1},
        {"4 px from home it stands", {204, 200}, {-1, 0}, {-1, 0}, {}, false, 10, false, false, 14400, {0, 0}, 0},
        {"6 px from home it walks back", {206, 200}, {-1, 0}, {-1, 0}, {}, false, 1, false, false, 14400, {-1, 0}, 0},
        {"a wall segment on the way", kHome, {260, 240}, {-1, 0}, {}, true, 10, true, false, 14400, {0, 0}, 2},
        {"a cell that is no floor",
         kHome,
         {260, 240},
         {-1, 0},
         {{14, 13, 3}},
         false,
         10,
         true,
         false,
         14400,
         {0, 0},
         2},
    };
    for (const Row& row : rows) {
        class_enemy* guard = nullptr;
        // The bubble template is parked far off screen at (-900, -900). Every guard takes its
        // bubble from it, and without it GetBubble stays null.
        Place([&](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0}, row.tiles);
            p.Sprite<Orvane::Sprite>(kBubbleActor, "cobj_emoteBubble", Vector2D(-900.0f, -900.0f));
            if (row.party.x >= 0.0f) p.Sprite<Orvane::Sprite>(kControllerActor, "obj_controller", row.party);
            if (row.gold.x >= 0.0f) p.Sprite<class_groundGold>(kGoldActor, "obj_groundGold", row.gold);
            if (row.fence) p.Sprite<Orvane::Sprite>(kFenceActor, "obj_fence", Vector2D(230.0f, 220.0f));
            guard = p.Sprite<class_enemy>(kGuardActor, "obj_enemy1", kHome);
        });
        Start();
        EXPECT_EQ(guard->GetHome(), kHome) << row.what;
        // Moved only after Start, so the home recorded at placement stays kHome.
        guard->SetPosition(row.guard);
        Step();  // the collision step sees it where it stands
        // Taken after the collision step, so the extra update is not part of the measured move.
        const Vector2D before = guard->GetPosition();
        Step(row.frames);
        EXPECT_EQ(guard->IsChasing(), row.chasing) << row.what;
        EXPECT_EQ(guard->IsLured(), row.lured) << row.what;
        EXPECT_EQ(guard->GetSightDistance2(), row.sight2) << row.what;
        // A half-pixel tolerance absorbs float drift over the frames.
        EXPECT_NEAR(guard->GetPositionX() - before.x, row.moved.x, 0.5f) << row.what;
        EXPECT_NEAR(guard->GetPositionY() - before.y, row.moved.y, 0.5f) << row.what;
        ASSERT_NE(guard->GetBubble(), nullptr) << row.what;
        if (row.emote >= 0) {
            EXPECT_EQ(guard->GetBubble()->GetCurrentFrameIndex(), row.emote) << row.what;
        }
        // Placed at the start of the update, before the step.
        EXPECT_NEAR(guard->GetBubble()->GetPositionX(), guard->GetPositionX() + 16.0f, 1.0f) << row.what;
        EXPECT_NEAR(guard->GetBubble()->GetPositionY(), guard->GetPositionY() + 16.0f, 1.0f) << row.what;
        // Only the blocked rows, the fence and the non-floor cell, chase without moving.
        if (row.moved.x == 0.0f && row.chasing) {
            // Turned toward the party all the same: its image faces -x, so
            // the angle is that of start - target.
            const Vector2D party = row.party;
            // In degrees. For the party at (260, 240) seen from (200, 200): atan2(-40, -60) is
            // about -146.31.
            const double angle = std::atan2(before.y - party.y, before.x - party.x) * 180.0 / M_PI;
            EXPECT_NEAR(guard->GetRotationAngle(), angle, 0.01) << row.what;
        }
    }
}

// The guard starts 220 px from home with the party 40 px past it, so after two updates it has
// given up, with sight 0.
TEST_F(GuardTest, AGuardThatGaveUpSeesAgainNearHome) {
    class_enemy* guard = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0});
        p.Sprite<Orvane::Sprite>(kControllerActor, "obj_controller", Vector2D(460.0f, 200.0f));
        guard = p.Sprite<class_enemy>(kGuardActor, "obj_enemy1", kHome);
    });
    Start();
    guard->SetPosition(Vector2D(420.0f, 200.0f));
    Step(2);
    ASSERT_EQ(guard->GetSightDistance2(), 0);
    // It walks home 1 px an update; within 120 px of home it sees again.
    int frames = 0;
    // The 300-frame cap turns a guard that never sees again into a failure instead of a hang.
    while (guard->GetSightDistance2() == 0 && frames < 300) {
        Step();
        ++frames;
    }
    EXPECT_EQ(guard->GetSightDistance2(), 14400);
    // From 220 px out at 1 px an update, sight returns about 100 updates later, near 120 px from
    // home. The party at 460 is then about 140 px off, beyond 120.
    EXPECT_NEAR(guard->GetPositionX() - kHome.x, 120.0f, 2.0f);
    EXPECT_FALSE(guard->IsChasing()) << "the party is 140 px from it";
}

// The gold lies 30 px from home, inside the 100 px lure range, so the guard walks to it.
TEST_F(GuardTest, ALuredGuardEatsTheGoldAndStandsStillForASecond) {
    class_enemy* guard = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0});
        p.Sprite<class_groundGold>(kGoldActor, "obj_groundGold", Vector2D(230.0f, 200.0f));
        guard = p.Sprite<class_enemy>(kGuardActor, "obj_enemy1", kHome);
    });
    Start();
    int frames = 0;
    while (!guard->IsEating() && frames < 100) {
        Step();
        ++frames;
    }
    ASSERT_TRUE(guard->IsEating());
    // 30 px at 1 px an update, one of them in the start frame.
    EXPECT_NEAR(frames, 28, 2);
    // The update after eating begins is the one that removes the gold.
    Step();
    EXPECT_EQ(Count("obj_groundGold"), 0);
    const Vector2D ate = guard->GetPosition();
    // 59 updates after eating began it still stands where it ate; by 64 it has stopped. That
    // brackets one second of 60 updates.
    Step(58);
    EXPECT_TRUE(guard->IsEating());
    EXPECT_EQ(guard->GetPosition(), ate);
    Step(5);
    EXPECT_FALSE(guard->IsEating());
}

// The trap and the arrow are placed under the same name. Each removes the guard and plays exactly
// one sound, and the bubble stays alive at the guard's last spot.
TEST_F(GuardTest, ATrapOrAnArrowRemovesAGuardAndLeavesItsBubble) {
    // The circles cross: the trap's (radius 7) 15 px right of the guard's
    // (radius 12); the arrow's (radius 3, 12 px behind its position) 12 px.
    const struct {
        int32_t actor;
        float dx;
    } rows[] = {{kTrapActor, 15.0f}, {kArrowActor, 24.0f}};
    for (const auto& row : rows) {
        const int32_t actor = row.actor;
        class_enemy* guard = nullptr;
        Place([&](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0});
            p.Sprite<Orvane::Sprite>(kBubbleActor, "cobj_emoteBubble", Vector2D(-900.0f, -900.0f));
            guard = p.Sprite<class_enemy>(kGuardActor, "obj_enemy1", kHome);
            p.Sprite<Orvane::Sprite>(actor, "obj_trap1", Vector2D(kHome.x + row.dx, kHome.y));
        });
        Start();
        // The bubble is held in a Ref taken before the guard's removal, so it can still be checked
        // afterward.
        Core::Ref<Orvane::Sprite> bubble(guard->GetBubble());
        ASSERT_NE(bubble, nullptr);
        Step(3);
        EXPECT_EQ(Count("obj_enemy1"), 0) << actor;
        EXPECT_EQ(Sounds(), std::vector<std::string>{"drop_into_hole.ogg"}) << actor;
        EXPECT_TRUE(bubble->IsAlive()) << actor;
        EXPECT_EQ(bubble->GetCurrentFrameIndex(), class_enemy::kEmoteGone) << actor;
        EXPECT_EQ(bubble->GetPosition(), kHome) << actor;
    }
}

// With no bubble template the guard has no bubble, yet a trap still removes it.
TEST_F(GuardTest, AGuardWithoutABubbleTemplateGoesOnWithout) {
    class_enemy* guard = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0});
        guard = p.Sprite<class_enemy>(kGuardActor, "obj_enemy1", kHome);
        p.Sprite<Orvane::Sprite>(kTrapActor, "obj_trap1", Vector2D(kHome.x + 15.0f, kHome.y));
    });
    Start();
    EXPECT_EQ(guard->GetBubble(), nullptr);
    Step(3);
    EXPECT_EQ(Count("obj_enemy1"), 0);
}

// ---------------------------------------------------------------- cannon fodder

TEST_F(GuardTest, CannonFodderWalksUpOrDownUntilAHoleOrAnEdge) {
    // The fodder's box spans 284..316 each way; each obstacle's shapes
    // cross its edges, or lie in its way up.
    const struct {
        const char* what;
        bool flipped;
        int32_t obstacle;  // -1: none
        Vector2D at;
        float dy;  // over 60 updates
        bool gone;
    } rows[] = {
        {"up at 30 px/s", false, -1, {}, 30.0f, false},
        {"flipped, down at 20 px/s", true, -1, {}, -20.0f, false},
        {"a trap's circle (7)", false, kTrapActor, {300.0f, 310.0f}, 0.0f, true},
        {"an arrow's circle (105)", false, kArrowActor, {328.0f, 300.0f}, 0.0f, true},
        {"a fence's bottom edge 14 px above", false, kFenceActor, {300.0f, 376.0f}, 0.0f, true},
        {"a box of code 0", false, kBoxActor, {300.0f, 310.0f}, 30.0f, false},
    };
    for (const auto& row : rows) {
        class_cannonFodder* fodder = nullptr;
        Place([&](wt::Placer& p) {
            // The fodder uses the controller's actor for its image and box.
            fodder = p.Sprite<class_cannonFodder>(kControllerActor, "obj_cannonFodder", Vector2D(300.0f, 300.0f));
            // Set before Start, so the direction holds from the first update.
            fodder->SetFlipVertical(row.flipped);
            if (row.obstacle >= 0) p.Sprite<Orvane::Sprite>(row.obstacle, "obj_obstacle", row.at);
        });
        Start();
        Step(60);
        EXPECT_EQ(Count("obj_cannonFodder"), row.gone ? 0 : 1) << row.what;
        if (!row.gone) {
            EXPECT_NEAR(fodder->GetPositionY() - 300.0f, row.dy, 1.0f) << row.what;
        }
    }
}

// ---------------------------------------------------------------- spawner

class SpawnerTest : public wt::WorldTest {
protected:
    // The two templates are hidden and parked off screen; a wave copies them. Passing false leaves
    // a spawner whose waves make nothing.
    void PlaceSpawner(bool templates) {
        Place([this, templates](wt::Placer& p) {
            if (templates) {
                p.Sprite<class_cannonFodder>(kControllerActor, "cobj_cannonFodder", Vector2D(-900.0f, -900.0f))
                    ->SetVisible(false);
                p.Sprite<class_bossBattleArrow>(kArrowActor, "cobj_enemyArrow", Vector2D(-900.0f, -800.0f))
                    ->SetVisible(false);
            }
            spawner = p.Sprite<class_enemySpawner>(kBoxActor, "obj_spawner", kAt);
        });
        Start();
    }
    // (column, offset) of every attacker of the name made since the last
    // call, in order.
    std::vector<std::pair<int, int>> NewAttackers(const char* name) {
        std::vector<Orvane::GameObject*> list;
        Main()->GetGameObjectsByName(name, list);
        std::vector<std::pair<int, int>> made;
        for (Orvane::GameObject* object : list) {
            // insert's second member is false for an object met in an earlier call.
            if (!seen.insert(object).second) continue;
            const float drop = std::string(name) == "obj_enemyArrow" ? 80.0f : 0.0f;
            made.emplace_back(static_cast<int>((object->GetPositionX() - kAt.x) / 16.0f),
                              static_cast<int>(kAt.y - drop - object->GetPositionY()));
        }
        return made;
    }

    const Vector2D kAt{100.0f, 700.0f};
    class_enemySpawner* spawner = nullptr;
    std::set<Orvane::GameObject*> seen;
};

TEST_F(SpawnerTest, TheTitleCountsDownWithSixDecimals) {
    PlaceSpawner(true);
    // Up to the spawner's first update (the frame its layer starts it).
    for (int frames = 0; game->GetTitle() != "3.000000" && frames < 3; ++frames) Step();
    EXPECT_EQ(game->GetTitle(), "3.000000");
    Step();
    // 3 - 1/60 printed with six decimals is 2.983333.
    EXPECT_EQ(game->GetTitle(), Core::FloatToString(3.0f - gt::kFrame));
    EXPECT_EQ(game->GetTitle(), "2.983333");
    Step();
    EXPECT_EQ(game->GetTitle(), Core::FloatToString(3.0f - gt::kFrame - gt::kFrame));
}

// Each row forces the random draws LaunchWave makes and checks the fodder and arrows it creates,
// in creation order.
TEST_F(SpawnerTest, EachDrawMakesItsWave) {
    PlaceSpawner(true);
    using Wave = std::vector<std::pair<int, int>>;
    struct Row {
        int first, second, third;  // the draws; third -1: none
        Wave fodder, arrows;
    };
    const Row rows[] = {
        {0, 0, -1, {{2, 0}, {4, 0}, {6, 0}, {8, 0}}, {}},   {0, 1, -1, {{2, 0}, {4, 0}, {8, 0}, {6, 0}}, {}},
        {0, 2, -1, {{10, 0}, {6, 0}, {2, 0}}, {}},          {0, 3, -1, {{10, 0}, {8, 0}, {6, 0}, {4, 0}, {2, 0}}, {}},
        {1, 0, 0, {}, {{0, 0}, {2, 0}, {4, 0}, {6, 0}}},    {1, 0, 1, {}, {{2, 0}, {4, 0}, {6, 0}, {8, 0}}},
        {1, 1, -1, {}, {{0, 0}, {2, 0}, {8, 96}, {6, 96}}}, {1, 2, -1, {}, {{10, 320}, {6, 192}, {2, 64}}},
    };
    for (const Row& row : rows) {
        // The first generator state whose draws are the row's.
        uint32_t state = 1;
        for (; state < 100000; ++state) {
            Orvane::Random::SetState(state);
            if (Orvane::RandomInteger(1) != row.first) continue;
            if (Orvane::RandomInteger(row.first == 0 ? 3 : 2) != row.second) continue;
            if (row.third < 0 || Orvane::RandomInteger(1) == row.third) break;
        }
        // The search fails the test if no state under 100000 yields the row's draws.
        ASSERT_LT(state, 100000u);
        // Resetting to the found state makes LaunchWave draw those same values.
        Orvane::Random::SetState(state);
        spawner->LaunchWave();
        EXPECT_EQ(NewAttackers("obj_cannonFodder"), row.fodder) << row.first << row.second << row.third;
        EXPECT_EQ(NewAttackers("obj_enemyArrow"), row.arrows) << row.first << row.second << row.third;
    }
}

TEST_F(SpawnerTest, WavesComeFasterUntilTheIntervalSettlesNearOneAndAHalf) {
    PlaceSpawner(true);
    // The first entry is the starting interval, 3.0.
    std::vector<float> intervals{spawner->GetInterval()};
    for (int i = 0; i < 80; ++i) {
        spawner->Update(10.0f);  // a countdown update, then a wave
        // Only changes are recorded, so the list ends when the interval stops shrinking.
        if (spawner->GetInterval() != intervals.back()) intervals.push_back(spawner->GetInterval());
    }
    // In floats 3.0 - 28 x 0.05 is 1.6000013, still above the minimum, so a
    // 29th decrease leaves 1.5500014 for good.
    ASSERT_EQ(intervals.size(), 30u) << "29 decreases from 3.0";
    EXPECT_GT(intervals[28], 1.6f);
    EXPECT_NEAR(intervals[28], 1.6f, 0.00001f);
    EXPECT_NEAR(intervals[29], 1.55f, 0.00001f);
    // After the last wave the countdown restarts from the settled interval.
    EXPECT_EQ(spawner->GetCountdown(), intervals[29]);
}

// Thirty-nine different states cover every wave kind, and none may create an attacker without
// templates.
TEST_F(SpawnerTest, WithoutTemplatesAWaveMakesNothing) {
    PlaceSpawner(false);
    for (uint32_t state = 1; state < 40; ++state) {
        Orvane::Random::SetState(state);
        spawner->LaunchWave();
    }
    EXPECT_TRUE(NewAttackers("obj_cannonFodder").empty());
    EXPECT_TRUE(NewAttackers("obj_enemyArrow").empty());
}

}  // namespace
