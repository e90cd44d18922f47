// The party's kinds and rules on a real stage: throws and their cooldown,
// the golem's drags, the monkey's doors; joins, checkpoints, exits, deaths
// and respawns; floor switches, trigger areas and traps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Ambleroot_class_object.h"
#include "Ambleroot_class_projectile.h"
#include "Ambleroot_class_switch.h"
#include "Ambleroot_class_trap.h"
#include "PartyStage.h"

namespace {

using Math::Vector2D;
using ps::kStart;
using wt::TileAt;

// Fixture for the rule tests: it builds a stage on a chosen level, then offers sound probes and
// the hidden projectile templates that the throw tests need.
class RulesTest : public ps::PartyTest {
protected:
    // The party stage made as level `level` (its Main layer).
    void StartOnLevel(uint32_t level, const std::vector<TileAt>& tiles, const wt::PlaceFunction& more) {
        // The world builder must be registered for this level's Main layer before the game below
        // is made with the same level; otherwise the pieces that Place records are not built
        // there.
        builders.Set(level, wt::kMainLayer, &wt::PlaceWorld);
        // The [=] capture copies `tiles` and `more`, so the recorded function does not rely on the
        // caller's arguments after StartOnLevel returns; `controller` is reached through the
        // captured `this`.
        Place([=](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0}, tiles);
            ps::PartyPieces(p);
            ps::Checkpoint(p, "obj_checkpoint0", kStart, true);
            ps::Member<class_character_gob>(p, "obj_character0", kStart);
            // `more` is optional: an empty function adds nothing beyond the start checkpoint, the
            // gob and the controller.
            if (more) more(p);
            controller = ps::Controller(p, kStart);
        });
        // Three updates run before the test drives the party, so the caller starts from a settled
        // stage.
        game = gt::MakeMyGame(&renderer, level);
        Step(3);
    }
    // Steps until a sound plays (at most `frames`); its file, or "".
    std::string StepUntilSound(int frames) {
        // Returns the front sound of the first update that plays any. For example, a sound in the
        // third update returns after three steps. If `frames` updates pass silently, it returns an
        // empty string.
        for (int i = 0; i < frames; ++i) {
            Step();
            const std::vector<std::string> sounds = Sounds();
            if (!sounds.empty()) return sounds.front();
        }
        return std::string();
    }
    // Checks only what Sounds() reports at the moment of the call, so a test must ask right after
    // the update it cares about.
    bool Played(const std::string& file) const {
        const std::vector<std::string> sounds = Sounds();
        return std::find(sounds.begin(), sounds.end(), file) != sounds.end();
    }
    // The rock and the air gold are placed away from the stage and hidden. The throw tests expect
    // each thrown one to be visible and named with a running number.
    void Templates(wt::Placer& p) {
        p.Sprite<class_rock>(ps::kRockActor, "cobj_rock", ps::Away(2))->SetVisible(false);
        p.Sprite<class_airGold>(ps::kAirGoldActor, "cobj_airGold", ps::Away(3))->SetVisible(false);
    }
};

// ---------------------------------------------------------------- kinds

TEST_F(RulesTest, ThrowsStartBehindOrAheadByTheFacing) {
    class_character_lep* lep = nullptr;
    StartParty({}, [&](wt::Placer& p) {
        Templates(p);
        lep = ps::Member<class_character_lep>(p, "obj_character1", {300, 300});
    });
    auto* gob = static_cast<class_character_gob*>(Member(0));
    const Vector2D gobAt = gob->GetPosition();
    const Vector2D lepAt = lep->GetPosition();
    // Each row pairs a facing with two offsets. The rock lands 10 px against the facing and the
    // gold 10 px along it, and y grows upward. For example, kUp puts the rock at the gob plus (0,
    // -10) and the gold at the lep plus (0, 10), rotated 90 degrees.
    const struct {
        int32_t facing;
        Vector2D rock;  // from the gob: 10 px behind it
        Vector2D gold;  // from the lep: 10 px ahead
        float rotation;
    } rows[] = {
        {class_projectile::kUp, {0, -10}, {0, 10}, 90.0f},
        {class_projectile::kDown, {0, 10}, {0, -10}, -90.0f},
        {class_projectile::kLeft, {10, 0}, {-10, 0}, 180.0f},
        {class_projectile::kRight, {-10, 0}, {10, 0}, 0.0f},  // the template's
    };
    // `n` counts the throws so far, which are named obj_rock0, obj_rock1 and so on. It is read
    // before it is incremented to build this row's names.
    int n = 0;
    for (const auto& row : rows) {
        gob->Attack(row.facing, "0");
        lep->Attack(row.facing, "0");
        const std::string number = std::to_string(n++);
        auto* rock = Find<class_rock>("obj_rock" + number);
        auto* gold = Find<class_airGold>("obj_airGold" + number);
        ASSERT_NE(rock, nullptr) << number;
        ASSERT_NE(gold, nullptr) << number;
        EXPECT_EQ(rock->GetPosition(), gobAt + row.rock) << number;
        EXPECT_EQ(rock->GetDirection(), row.facing);
        EXPECT_TRUE(rock->GetVisible());
        EXPECT_EQ(gold->GetPosition(), lepAt + row.gold) << number;
        EXPECT_EQ(gold->GetRotationAngle(), row.rotation) << number;
        EXPECT_EQ(gold->GetDirection(), row.facing);
        EXPECT_TRUE(Played("Pickup_Coins05.wav"));
        // Cooling down: a second attack does nothing.
        gob->Attack(row.facing, "0");
        // `n` has already been incremented, so the count equals the throws made; the second attack
        // added none.
        EXPECT_EQ(gob->GetRockCount(), n);
        // The cooldown does not run while paused.
        game->SetPaused(true);
        // Ninety paused updates must leave the timer above 0.9, which shows that a pause does not
        // run the cooldown down.
        Step(90);
        EXPECT_GT(gob->GetTimer(), 0.9f);
        game->SetPaused(false);
        // Thirty running updates, half a second, are not enough: the gob still cannot throw.
        Step(30);
        gob->Attack(row.facing, "0");
        EXPECT_EQ(gob->GetRockCount(), n) << "half a second";
        // Thirty-one more updates end the cooldown, so the next row's first attack throws. Both
        // throwers are put back in case the throws moved them.
        Step(31);
        gob->SetPosition(gobAt);
        lep->SetPosition(lepAt);
    }
    // One gold per row, four in all.
    EXPECT_EQ(lep->GetGoldCount(), 4);
}

TEST_F(RulesTest, SpaceMakesTheThrowersThrowAndTheGolemWait) {
    StartParty({}, [&](wt::Placer& p) {
        Templates(p);
        ps::Member<class_character_golem>(p, "obj_character1", {300, 300});
        ps::Member<class_character_lep>(p, "obj_character2", {300, 300});
    });
    // One Space tap throws exactly one rock and one gold (index 0) while the golem adds nothing.
    // The rock flies in the facing the party starts with.
    input.Tap(ps::Vk(Input::KeySpace));
    Step();
    EXPECT_EQ(Count("obj_rock0"), 1);
    EXPECT_EQ(Count("obj_airGold0"), 1);
    EXPECT_EQ(Find<class_rock>("obj_rock0")->GetDirection(), class_projectile::kDown) << "the start facing";
}

// Each row places a single boulder near the golem and walks toward it for 12 updates, then judges
// the drag by direction only.
TEST_F(RulesTest, TheGolemDragsABoulderInItsRowOrColumn) {
    const struct {
        const char* what;
        Vector2D boulder;  // the golem stands at kStart
        int32_t key;       // walked toward it
        // The tolerance across the row lies between 20 and 25 px: a boulder 20 px off the row is
        // dragged, one 25 px off is not.
        Vector2D way;      // the push's direction; (0, 0): none
    } rows[] = {
        {"right, in the row", {232, 200}, Input::KeyRight, {1, 0}},
        {"right, 20 px above the row", {232, 220}, Input::KeyRight, {1, 0}},
        {"right, 25 px off the row and not in the column", {232, 225}, Input::KeyRight, {0, 0}},
        {"left", {168, 200}, Input::KeyLeft, {-1, 0}},
        {"above, in the column", {200, 232}, Input::KeyUp, {0, 1}},
        {"below", {200, 168}, Input::KeyDown, {0, -1}},
    };
    for (const auto& row : rows) {
        class_movableObject* boulder = nullptr;
        Place([&](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0});
            ps::PartyPieces(p);
            ps::Checkpoint(p, "obj_checkpoint0", kStart, true);
            ps::Member<class_character_golem>(p, "obj_character0", kStart);
            boulder = p.Sprite<class_movableObject>(ps::kBoulderActor, "obj_boulder1", row.boulder);
            controller = ps::Controller(p, kStart);
        });
        Start();
        Step(2);
        Hold(row.key);
        Step(12);
        // `moved` is the boulder's offset from where it was placed. For example, (18, 0) against
        // way (1, 0) gives a dot of 18 (at least 16) and a cross of 18*0 - 0*1 = 0, meaning no
        // sideways drift.
        const Vector2D moved = boulder->GetPosition() - row.boulder;
        if (row.way.IsZero()) {
            EXPECT_TRUE(moved.IsZero()) << row.what;
            EXPECT_FALSE(Played("rock_drag.ogg")) << row.what;
        } else {
            EXPECT_GE(moved.Dot(row.way), 16.0f) << row.what;
            EXPECT_EQ(moved.x * row.way.y - moved.y * row.way.x, 0.0f) << row.what;
            EXPECT_TRUE(Played("rock_drag.ogg")) << row.what;
        }
        Hold(row.key, false);
        // The game is dropped after each row, so the next Place and Start build a fresh stage with
        // no boulder or sounds left over.
        game.Reset();
    }
}

TEST_F(RulesTest, TheGolemDragsNothingButBouldersNorWhileReset) {
    class_movableObject* boulder = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0});
        ps::PartyPieces(p);
        ps::Checkpoint(p, "obj_checkpoint0", kStart, true);
        ps::Member<class_character_golem>(p, "obj_character0", kStart);
        p.Sprite<Orvane::Sprite>(ps::kFenceActor, "obj_fence", {240, 200});
        boulder = p.Sprite<class_movableObject>(ps::kBoulderActor, "obj_boulder1", {200, 232});
        controller = ps::Controller(p, kStart);
    });
    Start();
    Step(2);
    Hold(Input::KeyRight);
    // The fence at x 240 lies in the golem's path to the right. No drag sound after ten updates
    // shows that only boulders are dragged.
    Step(10);
    EXPECT_FALSE(Played("rock_drag.ogg")) << "a fence is no boulder";
    Hold(Input::KeyRight, false);
    auto* golem = static_cast<class_character_golem*>(Member(0));
    // The golem and the controller are moved back together so the party body and its leader agree
    // before the respawn.
    golem->SetPosition(kStart);
    controller->SetPosition(kStart);
    Step();
    // The respawn raises the reset flag. The Up press in the next update must find the drag delay
    // held at 2 rather than counting down.
    controller->RespawnAtCheckpoint();
    Hold(Input::KeyUp);
    Step();
    EXPECT_EQ(golem->GetDragDelay(), 2) << "held while the reset flag is up";
    Step(2);
    // Two more updates with Up held still leave the boulder in place, above the golem.
    EXPECT_EQ(boulder->GetPosition(), Vector2D(200, 232)) << "no drag yet";
}

// Each row checks which frame a door ends on when the monkey walks into it, and then that the
// monkey passes through.
TEST_F(RulesTest, TheMonkeyOpensClosedDoorsAwayFromItself) {
    const struct {
        const char* what;
        int32_t actor;
        Vector2D door;
        int32_t key;
        int startFrame;
        int frame;  // after
        // Only whether `released` is non-zero is used: it says whether the door-open sound must
        // play.
        uint8_t released;
    } rows[] = {
        {"horizontal, below", ps::kHorizontalDoorActor, {200, 170}, Input::KeyDown, 0, 1, class_controller::kDownBit},
        {"horizontal, above", ps::kHorizontalDoorActor, {200, 230}, Input::KeyUp, 0, 2, class_controller::kUpBit},
        {"vertical, right", ps::kVerticalDoorActor, {225, 200}, Input::KeyRight, 0, 1, class_controller::kRightBit},
        {"vertical, left", ps::kVerticalDoorActor, {180, 200}, Input::KeyLeft, 0, 2, class_controller::kLeftBit},
        {"already open", ps::kVerticalDoorActor, {225, 200}, Input::KeyRight, 1, 1, 0},
    };
    for (const auto& row : rows) {
        Orvane::Sprite* door = nullptr;
        Place([&](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0});
            ps::PartyPieces(p);
            ps::Checkpoint(p, "obj_checkpoint0", kStart, true);
            ps::Member<class_character_monkey>(p, "obj_character0", kStart);
            door = p.Sprite<Orvane::Sprite>(row.actor, "obj_door", row.door);
            door->SetCurrentFrameIndex(row.startFrame);
            controller = ps::Controller(p, kStart);
        });
        Start();
        Step(2);
        Hold(row.key);
        Step(12);
        EXPECT_EQ(door->GetCurrentFrameIndex(), row.frame) << row.what;
        EXPECT_EQ(Played("Door_SmallMetalFlapOpen1.wav"), row.released != 0) << row.what;
        // The arrow still held walks the monkey on through the door, which
        // stands with its middle on the monkey's line.
        const Vector2D at = controller->GetPosition();
        Step(30);
        // Down is negative y and Up positive, matching the y-up world the door rows use.
        const Vector2D way = row.key == Input::KeyDown   ? Vector2D(0, -1)
                             : row.key == Input::KeyUp   ? Vector2D(0, 1)
                             : row.key == Input::KeyLeft ? Vector2D(-1, 0)
                                                         : Vector2D(1, 0);
        // Thirty updates with the arrow held must carry the monkey at least 50 px further along
        // its way.
        EXPECT_GE((controller->GetPosition() - at).Dot(way), 50.0f) << row.what;
        Hold(row.key, false);
        game.Reset();
    }
}

// ---------------------------------------------------------------- joins and checkpoints

TEST_F(RulesTest, AWaitingMemberJoinsOnePerUpdate) {
    class_character_lep* lep = nullptr;
    class_character_monkey* monkey = nullptr;
    StartParty({}, [&](wt::Placer& p) {
        // The trailing `true` places these members as waiting, under names ending in Unactivated.
        lep = ps::Member<class_character_lep>(p, "obj_character1Unactivated", {244, 200}, true);
        monkey = ps::Member<class_character_monkey>(p, "obj_character2Unactivated", {244, 200}, true);
    });
    EXPECT_EQ(controller->GetPartyCount(), 1) << "waiting members are not found by number";
    Hold(Input::KeyRight);
    int count = 1;
    // The loop ends once all three have joined, or after 30 updates. Each update may raise the
    // count by one at most.
    for (int i = 0; i < 30 && count < 3; ++i) {
        Step();
        const int now = controller->GetPartyCount();
        EXPECT_LE(now - count, 1) << "at most one joins per update";
        count = now;
    }
    ASSERT_EQ(controller->GetPartyCount(), 3);
    // Joining drops the Unactivated ending from the names.
    EXPECT_EQ(lep->GetName(), "obj_character1");
    EXPECT_EQ(monkey->GetName(), "obj_character2");
    EXPECT_EQ(lep->GetPartyIndex(), 1);
    EXPECT_EQ(lep->GetCurrentAnimationName(), "lep_idle_right") << "turned to the facing";
    // With three in the party, the shared body is the three-member horizontal one.
    EXPECT_EQ(controller->GetPartyBody()->GetName(), "obj_col_horizontal3");
}

TEST_F(RulesTest, ACheckpointActivatesOnce) {
    Orvane::Sprite* checkpoint = nullptr;
    StartParty({}, [&](wt::Placer& p) { checkpoint = ps::Checkpoint(p, "obj_checkpoint1", {260, 200}, false); });
    Hold(Input::KeyRight);
    // Twenty updates walking right reach the checkpoint at (260, 200); it becomes checkpoint 1.
    Step(20);
    EXPECT_EQ(checkpoint->GetCurrentAnimationName(), "env_checkpoint_active");
    EXPECT_EQ(controller->GetCurrentCheckpoint(), 1);
    EXPECT_TRUE(Played("checkPt.ogg"));
}

TEST_F(RulesTest, ASkipAndAStepOffInTheLastCheckpointStillRespawnThere) {
    // Two checkpoints: L jumps to checkpoint 1, which the party then
    // activates by standing on it (current 2, past the list); falling into
    // the hole below it respawns the party at the last checkpoint found.
    const Vector2D second(360.0f, 200.0f);
    StartParty({}, [&](wt::Placer& p) {
        ps::Checkpoint(p, "obj_checkpoint1", second, false);
        p.Sprite<Orvane::Sprite>(ps::kWaterHoleActor, "obj_waterHole", {360, 120});
    });
    input.Tap(ps::Vk(Input::KeyL));
    Step();
    EXPECT_EQ(controller->GetPosition(), second);
    EXPECT_EQ(controller->GetCurrentCheckpoint(), 1);
    Step(2);
    EXPECT_EQ(controller->GetCurrentCheckpoint(), 2) << "activated by the party standing on it";
    Hold(Input::KeyDown);
    // With Down held, the first sound within 40 updates must be checkPt.ogg. The drop sound
    // follows within 20 more.
    const std::string sound = StepUntilSound(40);
    EXPECT_EQ(sound, "checkPt.ogg");
    Step(20);
    EXPECT_TRUE(Played("drop_into_river.ogg"));
    // Only x is compared: the respawn returns to the last checkpoint's column.
    EXPECT_EQ(controller->GetPositionX(), second.x);
    // A skip past the last checkpoint finds nothing.
    Hold(Input::KeyDown, false);
    input.Tap(ps::Vk(Input::KeyL));
    Step();
    // A second L past the last checkpoint leaves the current index at 2.
    EXPECT_EQ(controller->GetCurrentCheckpoint(), 2);
}

// ---------------------------------------------------------------- exits and deaths

TEST_F(RulesTest, ExitSegmentsChangeTheLevelUnlessTheScreenIsBlack) {
    const struct {
        uint32_t code;
        bool hud;  // with the HUD's fade screen the level fades in; without
                   // it the screen stays black
        const char* level;
    } rows[] = {{250, true, "NextStage"}, {251, true, "Title"}, {250, false, ""}, {251, false, ""}};
    for (const auto& row : rows) {
        // The HUD is installed only for rows that expect a fade.
        if (row.hud) ps::InstallHud();
        StartParty({});
        // Facing west: a segment reports contacts from its left side.
        Main()->AddStaticLineSegment(Vector2D(240, 150), Vector2D(240, 250), 0, row.code);
        Hold(Input::KeyRight);
        // Stepping stops as soon as a fade change is pending, so the pending name is read in that
        // same state.
        for (int i = 0; i < 30 && !game->IsFadeChangePending(); ++i) Step();
        EXPECT_EQ(game->GetPendingLevelName(), row.level) << row.code;
        EXPECT_EQ(game->IsFadeChangePending(), row.hud) << row.code;
        Hold(Input::KeyRight, false);
        game.Reset();
        // The default layer builders are restored so that one row's HUD does not carry into the
        // next. The world builder for the stage's Main layer is then set again, because StartParty
        // needs it.
        Ambleroot::RestoreDefaultLayerBuilders();
        builders.Set(wt::kStage, wt::kMainLayer, &wt::PlaceWorld);
    }
}

TEST_F(RulesTest, DeathsPlayTheirSoundAndRespawn) {
    enum Hazard { kHole, kTrap, kArrow, kGuard, kHoleTile };
    const struct {
        const char* what;
        const char* stage;  // the level's name
        Hazard hazard;
        const char* sound;
    } rows[] = {
        {"water in finalS1", "finalS1", kHole, "drop_into_river.ogg"},
        {"water in finalS2b", "finalS2b", kHole, "drop_into_river.ogg"},
        {"water in finalS3a", "finalS3a", kHole, "drop_into_hole.ogg"},
        {"an open obj_trap1", "finalS1", kTrap, "drop_into_hole.ogg"},
        {"an arrow", "finalS1", kArrow, "hit_by_arrow.ogg"},
        {"a guard", "finalS1", kGuard, "hit_by_guard.ogg"},
        {"tile 4 in finalS1", "finalS1", kHoleTile, "drop_into_river.ogg"},
        {"tile 4 in finalS3a", "finalS3a", kHoleTile, "drop_into_hole.ogg"},
    };
    for (const auto& row : rows) {
        std::vector<TileAt> tiles;
        // Cell (14, 12) spans x 224..240 with 16 px cells, directly to the right of the start.
        if (row.hazard == kHoleTile) tiles.push_back({14, 12, 4});  // x 224..240
        StartOnLevel(gt::LevelNamed(row.stage), tiles, [&](wt::Placer& p) {
            switch (row.hazard) {
                case kHole: p.Sprite<Orvane::Sprite>(ps::kWaterHoleActor, "obj_waterHole", {260, 200}); break;
                case kTrap: {
                    auto* trap = p.Sprite<class_trap>(ps::kTrapActor, "obj_trap1", {235, 200});
                    trap->SetCurrentAnimationName("env_trap_open");
                    trap->SetCurrentFrameIndex(0);
                    break;
                }
                case kArrow: p.Sprite<Orvane::Sprite>(ps::kArrowActor, "obj_arrow", {235, 200}); break;
                case kGuard: p.Sprite<Orvane::Sprite>(ps::kGuardActor, "obj_enemy1", {240, 200}); break;
                case kHoleTile: break;
            }
        });
        Hold(Input::KeyRight);
        EXPECT_EQ(StepUntilSound(30), row.sound) << row.what;
        // The death respawns the party at kStart in the same update that plays the sound.
        EXPECT_EQ(controller->GetPosition(), kStart) << row.what;
        // Held arrows are cleared, so Right must be pressed again. Steps 372 and 373 show that
        // keeping it held does not move the party.
        EXPECT_EQ(controller->GetHeldDirections(), 0) << row.what << ": pressed again after a death";
        Step(5);
        EXPECT_EQ(controller->GetPosition(), kStart) << row.what << ": held through the death";
        Hold(Input::KeyRight, false);
        game.Reset();
    }
}

// ---------------------------------------------------------------- switches and traps

TEST_F(RulesTest, BouldersPressFloorSwitchesButNotTriggerAreas) {
    class_switch* floor = nullptr;
    class_switch* area = nullptr;
    Orvane::Sprite* appear = nullptr;
    Orvane::GameObject* trigger = nullptr;
    class_movableObject* boulder = nullptr;
    StartParty({}, [&](wt::Placer& p) {
        // Both switches share a class. The one named obj_tutMsg_1 acts as a trigger area, which
        // the boulder does not press.
        floor = p.Sprite<class_switch>(ps::kSwitchActor, "obj_switch1", {400, 400});
        appear = p.Sprite<Orvane::Sprite>(ps::kBoulderActor, "obj_switch1Appear", {450, 450});
        trigger = p.Sprite<Orvane::Sprite>(ps::kArrowActor, "obj_switch1Trigger", {100, 450});
        area = p.Sprite<class_switch>(ps::kSwitchActor, "obj_tutMsg_1", {400, 300});
        boulder = p.Sprite<class_movableObject>(ps::kBoulderActor, "obj_boulder1", {300, 400});
    });
    EXPECT_FALSE(appear->GetVisible()) << "hidden from the start";
    EXPECT_FALSE(floor->IsPressed());
    // The boulder's rectangle (x 400..430) reaches the shrunk one (394..406).
    boulder->SetPosition(Vector2D(415, 400));
    Step(2);
    EXPECT_TRUE(floor->IsPressed());
    EXPECT_EQ(floor->GetCurrentFrameIndex(), 1);
    EXPECT_TRUE(appear->GetVisible());
    // Pressing the switch renames its trigger by adding Triggered. Three more updates show that
    // the ending is not added again.
    EXPECT_EQ(trigger->GetName(), "obj_switch1TriggerTriggered");
    Step(3);
    EXPECT_EQ(trigger->GetName(), "obj_switch1TriggerTriggered") << "renamed once";
    // The same boulder on the trigger area does nothing.
    boulder->SetPosition(Vector2D(415, 300));
    Step(2);
    EXPECT_FALSE(area->IsPressed());
    EXPECT_FALSE(floor->IsPressed());
    EXPECT_EQ(floor->GetCurrentFrameIndex(), 0);
    EXPECT_FALSE(appear->GetVisible());
    EXPECT_EQ(trigger->GetName(), "obj_switch1Trigger") << "renamed back";
    EXPECT_FALSE(floor->IsTriggerArmed());
    // The party presses both.
    controller->SetPosition(Vector2D(400, 300));
    // Applying the formation places the members at the area, so the next updates see the party on
    // it.
    controller->SendCommand("ChangeFormation", "Horizontal", 1.0f);
    Step(2);
    EXPECT_TRUE(area->IsPressed());
}

TEST_F(RulesTest, TrapsRustleAndOpen) {
    // The party body's rectangle (col_lone's) is x 176..224; the trap's
    // 32 px.
    const struct {
        const char* what;
        Vector2D trap;
        bool guard;  // a guard's circle touching the trap
        int frames;
        const char* animation;
        int frame;  // -1: not checked
    } rows[] = {
        {"party 5 px away: rustling", {245, 200}, false, 3, "env_trap_rustling", -1},
        {"rustling runs out after 0.75 s", {245, 200}, false, 50, "env_trap_open", -1},
        {"overlapping: open at frame 0", {235, 200}, false, 3, "env_trap_open", 0},
        {"a guard: open at frame 1", {400, 400}, true, 3, "env_trap_open", 1},
        {"far: armed", {400, 400}, false, 3, "env_trap_active", -1},
    };
    for (const auto& row : rows) {
        class_trap* trap = nullptr;
        StartParty({}, [&](wt::Placer& p) {
            trap = p.Sprite<class_trap>(ps::kTrapActor, "obj_trap1", row.trap);
            // The guard is placed 16 px left of the trap so that its circle touches it, far from
            // the party.
            if (row.guard) p.Sprite<Orvane::Sprite>(ps::kGuardActor, "obj_enemy1", row.trap - Vector2D(16, 0));
        });
        Step(row.frames);
        EXPECT_EQ(trap->GetCurrentAnimationName(), row.animation) << row.what;
        if (row.frame >= 0) {
            EXPECT_EQ(trap->GetCurrentFrameIndex(), row.frame) << row.what;
        }
        // Traps named obj_trap... take the prefix env_trap_, and obj_itrap... take env_in_trap_.
        EXPECT_EQ(trap->GetPrefix(), "env_trap_");
        game.Reset();
    }
    EXPECT_STREQ(class_trap::PrefixFor("obj_itrap1"), "env_in_trap_");
}

TEST_F(RulesTest, ATrapRustlesAtMostThreeQuartersOfASecond) {
    class_trap* trap = nullptr;
    StartParty({}, [&](wt::Placer& p) { trap = p.Sprite<class_trap>(ps::kTrapActor, "obj_trap1", {245, 200}); });
    int rustling = 0;
    // Counts the updates that show the rustling animation until the trap opens, up to 80 updates.
    for (int i = 0; i < 80 && trap->GetCurrentAnimationName() != "env_trap_open"; ++i) {
        Step();
        rustling += trap->GetCurrentAnimationName() == "env_trap_rustling" ? 1 : 0;
    }
    // 0.75 s at 60 frames a second: 45 updates counting down, then open.
    EXPECT_GE(rustling, 45);
    // The upper bound of 47 allows for a couple of updates between the end of the countdown and
    // the open animation.
    EXPECT_LE(rustling, 47);
    EXPECT_LE(trap->GetRustleTimer(), 0.0f);
}

}  // namespace
