// The ground of the real stages (game/levels/ground.tsv) under the game's
// own rules: an arrow held into a wall, the ring or an inner one, stops the
// party at the wall; a river takes a member who walks in (a respawn at the
// checkpoint); a boulder pushed toward water stays where it is, and so does
// finalS3b's, pushed down its corridor; a fence that finalS6a's switch
// hid keeps no formation from the neck; a wall met in a formation change
// refuses no later press; the arrows held toward a door the monkey opens
// walk the party through it, and every input that once left it standing in
// an open doorway takes it through; a party along a wall onto an open
// leaf's hinge end goes through the doorway, and one leaving a doorway
// along the wall onto a leaf's inner side goes on; a body at the end of an
// ease off a door's end leaves the party standing, and an arrow flying past
// one takes no ease back and forth; at every door, with and
// without a body at an ease's end, no held arrows step the party back and
// forth; a door opens with no leaf in a member;
// the stage start swings each door its gate row opens the way the row says;
// and the party on a stage's lowest row is drawn above the HUD bar. Each
// stage is started with its checkpoint 0 moved (StageStart.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Ambleroot_Doors.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_PartyMovement.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_class_enemy.h"
#include "Ambleroot_class_lever.h"
#include "Ambleroot_class_projectile.h"
#include "Collision_DynamicObject.h"
#include "Collision_Utilities.h"
#include "FakeInput.h"
#include "GameFixtures.h"
#include "Internal_Keyboard.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector2D.h"
#include "Math_Vector4D.h"
#include "Orvane_Layer.h"
#include "PartyStage.h"
#include "RecordingRenderer.h"
#include "StageStart.h"

namespace {

using gt::kFrame;

class StageGroundTest : public ::testing::Test {
protected:
    StageGroundTest() { renderer.logging = false; }  // nothing reads it
    void TearDown() override { ss::Restore(); }

    // The stage of that name made with the party at `start`, once its
    // fade-in is over.
    const class_controller* Start(const char* stage, const Math::Vector2D& start, const FloorPlan::State& state = {}) {
        input.ReleaseAll();
        game = nullptr;
        const uint32_t level = gt::LevelNamed(stage);
        if (!ss::StartAt(static_cast<int32_t>(level), start, state)) return nullptr;
        game = gt::MakeMyGame(&renderer, level);
        startDoors.clear();
        for (int i = 0; i < 120; ++i) {
            gt::StepFrame(*game, kFrame);
            if (i == 0) KeepDoorFrames();
            class_camera* camera = game->GetRegisteredCamera();
            if (camera && camera->GetFadeMachine() &&
                camera->GetFadeMachine()->GetCurrentStateName() == "State_Visible")
                return Ambleroot::FindObject<class_controller>("obj_controller");
        }
        return nullptr;
    }

    // The doors of the level made in the first frame, and their frames then.
    void KeepDoorFrames() {
        std::vector<Orvane::GameObject*> found;
        if (auto* controller = Ambleroot::FindObject<class_controller>("obj_controller"))
            controller->GetLayer()->GetGameObjectsByName("obj_door", found);
        for (Orvane::GameObject* object : found)
            if (auto* door = dynamic_cast<Orvane::Sprite*>(object))
                startDoors.emplace_back(door, door->GetCurrentFrameIndex());
    }

    // A party held toward doors: the holds in turn (keys, frames), the last
    // until the party is through (`through`; none: the stage ends) or 600
    // frames are over. A play that ends kStands holds its last keys for their
    // frames (240 for 0), and passes when the party stood still over the last
    // 60 of them with `through` (if any) true at the end; one that ends
    // kAnywhere holds them as long, and passes wherever the party is; one
    // that ends kSettles holds them as long or until the party is through,
    // and passes through or standing still over the last 60 frames. A play
    // with a body ends when a member joins the party (and passes). Every
    // play fails with a member in a wall or a door, or a step back and
    // forth: back to where the party stood two to four frames before, with
    // the same keys held, the doors, boulders and the play's body as they
    // were and no fall between (the wall response's undoing of a step that
    // met a wall or a body, such as a shut door's face, whose touch opens
    // the door, is no such step).
    struct DoorPlay {
        using Test = std::function<bool(const class_controller&)>;
        static constexpr int kUntilOpen = -1;  // frames: until a door opens
        struct Hold {
            std::vector<int32_t> keys;
            int frames;
        };
        std::string what;
        const char* stage;
        std::string state;
        Math::Vector2D start;
        std::vector<Hold> holds;
        Test through;
        enum class End { kThrough, kStands, kAnywhere, kSettles } end = End::kThrough;
        // A body put on the stage for the play, centred at `bodyAt`: a
        // boulder, a guard, a member who waits to join the party, or an
        // arrow flying west (as a shooter fires it).
        enum class Body { kNone, kBoulder, kGuard, kMember, kArrow } body = Body::kNone;
        Math::Vector2D bodyAt = Math::Vector2D();
    };
    // The plays in turn, each on a stage started afresh; with `respawn`, a
    // play on the stage and state of the play before it puts the party at
    // its start as a fall does (RespawnAtCheckpoint), every door back in the
    // frame it showed when the stage started.
    void PlayThroughDoors(const std::vector<DoorPlay>& plays, bool respawn = false);
    // The party of the stage that runs put back at `start` as a fall puts it
    // at its checkpoint, each door in the frame it showed when the stage was
    // made; then the party rests 10 frames. Null when that stage is not the
    // level that runs, or is left meanwhile.
    class_controller* Respawn(const char* stage, const Math::Vector2D& start);
    // The body put on the running stage's Main layer, which starts at the
    // next frame; null for none.
    Orvane::Sprite* PlaceBody(DoorPlay::Body body, const Math::Vector2D& at);

    // The doors of the started stage and their frames when it was made.
    std::vector<std::pair<Orvane::Sprite*, int32_t>> startDoors;
    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    Core::Ref<gt::TestMyGame> game;
};

// The controller's coordinate along the arrow's axis, signed so that the
// arrow moves it up.
double Along(const class_controller& c, int32_t key) {
    switch (key) {
        case Input::KeyUp: return c.GetPositionY();
        case Input::KeyDown: return -c.GetPositionY();
        case Input::KeyRight: return c.GetPositionX();
        default: return -c.GetPositionX();
    }
}

// Each row holds the arrow for 240 frames (the farthest wall is 236 px
// away, at 2 px a frame). A member's 32 px body may come up to the wall's
// cells and not into them: the limit is the wall's edge less 16 px, as
// signed by Along. Those are the rows' sums; the party must end within 2
// px of it (it walked up to the wall and was not stopped short), never
// pass it, and stand still over the last 30 frames.
TEST_F(StageGroundTest, AnArrowHeldIntoAWallStopsThePartyAtTheWall) {
    struct Case {
        const char* what;
        const char* stage;
        Math::Vector2D start;
        int32_t key;
        double limit;
    } cases[] = {
        // finalS4a's line of three, west of the window: the band's cells
        // start at y 176, so the party stops at y 176 - 16.
        {"finalS4a, up into the wall band", "finalS4a", {400, 96}, Input::KeyUp, 160},
        // The ring's lowest row is y -256..-240: -240 + 16 = -224.
        {"finalS4a, down into the ring", "finalS4a", {400, 96}, Input::KeyDown, 224},
        // finalS4b's monkey, north of the band between the doors (and south
        // of the stream): the band ends at y 224, so 224 + 16.
        {"finalS4b, down into the wall band", "finalS4b", {700, 400}, Input::KeyDown, -240},
        // North of the stream, which ends at y 464: the chunks end at y
        // 768, the ring's row is 752..768: 752 - 16.
        {"finalS4b, up into the ring", "finalS4b", {700, 500}, Input::KeyUp, 736},
        // finalS1's gob, from its checkpoint, west into the ring's hedge,
        // thickened to x 288 over the hidden fence: 288 + 16.
        {"finalS1, left from the start into the hedge", "finalS1", {395, -388}, Input::KeyLeft, -304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const class_controller* controller = Start(c.stage, c.start);
        ASSERT_NE(controller, nullptr);
        double farthest = Along(*controller, c.key), settled = 0;
        input.Hold(Input::KeyToVirtualKey[c.key]);
        for (int frame = 0; frame < 240; ++frame) {
            gt::StepFrame(*game, kFrame);
            farthest = std::max(farthest, Along(*controller, c.key));
            if (frame == 210) settled = Along(*controller, c.key);
        }
        input.Hold(Input::KeyToVirtualKey[c.key], false);
        const double end = Along(*controller, c.key);
        EXPECT_LE(farthest, c.limit) << "the party went into the wall";
        EXPECT_GE(end, c.limit - 2) << "the party stopped short of the wall";
        EXPECT_EQ(end, settled) << "the party still moves";
    }
}

// finalS1's gob walks down from its checkpoint into river A (y -1040 to
// -944 at x 395, 556 px away): it falls and is back at the checkpoint.
TEST_F(StageGroundTest, AMemberWhoWalksIntoARiverFalls) {
    const Math::Vector2D checkpoint(395, -388);
    const class_controller* controller = Start("finalS1", checkpoint);
    ASSERT_NE(controller, nullptr);
    input.Hold(Input::KeyToVirtualKey[Input::KeyDown]);
    double lowest = controller->GetPositionY();
    bool respawned = false;
    for (int frame = 0; frame < 400 && !respawned; ++frame) {
        const double before = controller->GetPositionY();
        gt::StepFrame(*game, kFrame);
        lowest = std::min(lowest, static_cast<double>(controller->GetPositionY()));
        respawned = controller->GetPositionY() - before > 8;
    }
    input.Hold(Input::KeyToVirtualKey[Input::KeyDown], false);
    EXPECT_TRUE(respawned);
    EXPECT_EQ(controller->GetPosition(), checkpoint);
    // The fall is read in the update that moves the centre past the bank
    // (y -944), so the last place seen is the bank itself.
    EXPECT_LE(lowest, -944) << "it fell over the river, not before it";
}

// finalS4a's boulder (480, 160) stands under the water window (x 464 to
// 496, y 176 to 224): the golem (the line's left member, at 480) walks up
// into it from below and pushes, and the boulder, whose way up is water,
// stays.
TEST_F(StageGroundTest, ABoulderPushedTowardWaterStays) {
    const class_controller* controller = Start("finalS4a", {544, 127});
    ASSERT_NE(controller, nullptr);
    const auto* boulder = Ambleroot::FindObject<Orvane::Sprite>("obj_boulder1");
    ASSERT_NE(boulder, nullptr);
    ASSERT_EQ(boulder->GetPosition(), Math::Vector2D(480, 160));
    input.Hold(Input::KeyToVirtualKey[Input::KeyUp]);
    for (int frame = 0; frame < 60; ++frame) gt::StepFrame(*game, kFrame);
    input.Hold(Input::KeyToVirtualKey[Input::KeyUp], false);
    EXPECT_EQ(boulder->GetPosition(), Math::Vector2D(480, 160));
    EXPECT_LT(controller->GetPositionY(), 160 - 16) << "the party stands below the boulder";
}

// finalS4a's lever (496, 352) stands north of the wall band, the party
// south of it. The gob, the line's first member, respawns at every x across
// the lines a rock thrown up could meet the lever's box on (its box and the
// rock's radius, with a margin), just below the boulder, faces up and
// throws. With the boulder where the level puts it (480, 160) no rock
// reaches the lever: the boulder stands across the window's lines, the
// band's wall east of the window across the rest. Pushed aside, the window
// lets through the rocks of x 479 (the box's west edge less the rock's
// radius) to the last line whose rock clears the wall at x 496.
TEST_F(StageGroundTest, FinalS4asLeverIsReachedOnlyWithTheBoulderPushedAside) {
    struct Case {
        const char* state;
        int firstReach, lastReach;  // the lines a rock reaches the lever on; none when first > last
    } cases[] = {
        {"-", 1, 0},
        {"moved obj_boulder1 400,160", 479, 491},
    };
    const float y = 125;  // the row's top at 141, below the boulder's box (145)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const FloorPlan::State state = FloorPlan::ParseState(c.state);
        const class_lever* lever = nullptr;
        class_controller* controller = nullptr;
        int first = 1, last = 0;
        for (int x = 456; x <= 536; ++x) {
            SCOPED_TRACE("from x " + std::to_string(x));
            if (!lever || lever->GetCurrentFrameIndex() != 0) {
                // A new stage for the first line and after each hit, whose
                // bridge ends the stage.
                controller = const_cast<class_controller*>(Start("finalS4a", {static_cast<float>(x), y}, state));
                ASSERT_NE(controller, nullptr);
                lever = Ambleroot::FindObject<class_lever>("obj_lever1");
                ASSERT_NE(lever, nullptr);
            } else {
                // As after a fall: the party back at its checkpoint, moved here.
                auto* checkpoint = Ambleroot::FindObject<Orvane::Sprite>("obj_checkpoint0");
                ASSERT_NE(checkpoint, nullptr);
                checkpoint->SetPosition({static_cast<float>(x), y});
                controller->RespawnAtCheckpoint();
                for (int frame = 0; frame < 3; ++frame) gt::StepFrame(*game, kFrame);
            }
            ASSERT_EQ(controller->GetPosition(), Math::Vector2D(static_cast<float>(x), y));
            for (int32_t key : {Input::KeyUp, Input::KeySpace}) {
                input.Hold(Input::KeyToVirtualKey[key]);
                gt::StepFrame(*game, kFrame);
                input.Hold(Input::KeyToVirtualKey[key], false);
                gt::StepFrame(*game, kFrame);
            }
            ASSERT_EQ(controller->GetPositionX(), x);
            // The rock flies its 224 px in 75 frames; the gob throws again
            // a second after the last throw.
            for (int frame = 0; frame < 80 && lever->GetCurrentFrameIndex() == 0; ++frame) gt::StepFrame(*game, kFrame);
            if (lever->GetCurrentFrameIndex() == 0) continue;
            if (first > last) first = x;
            EXPECT_TRUE(last == 0 || last == x - 1) << "a gap in the lines that reach the lever";
            last = x;
        }
        EXPECT_EQ(first, c.firstReach);
        EXPECT_EQ(last, c.lastReach);
    }
}
}  // namespace

// finalS3a's shooters stand in the wall above the gallery and fire down
// through it every two seconds. The pair walks in from the west along
// y -32 and stands: under two lanes an arrow takes it back to its
// checkpoint within one period; under the rock (x 480..544), which shields
// the lanes at 496 and 528, it stands through three periods.
TEST_F(StageGroundTest, AShooterInAWallHitsTheLaneBelowAndARockShieldsIt) {
    struct Case {
        const char* what;
        double stopX;
        int frames;
        bool hit;
    } cases[] = {
        {"under the lanes at 432 and 464", 464, 200, true},
        {"in the rock's shadow, lanes 496 and 528", 528, 400, false},
    };
    const Math::Vector2D start(300, -32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const class_controller* controller = Start("finalS3a", start);
        ASSERT_NE(controller, nullptr);
        input.Hold(Input::KeyToVirtualKey[Input::KeyRight]);
        for (int frame = 0; frame < 200 && controller->GetPositionX() < c.stopX; ++frame) {
            ASSERT_GT(controller->GetPositionX(), start.x - 1) << "hit on the way";
            gt::StepFrame(*game, kFrame);
        }
        input.Hold(Input::KeyToVirtualKey[Input::KeyRight], false);
        ASSERT_EQ(controller->GetPositionX(), c.stopX);
        bool hit = false;
        for (int frame = 0; frame < c.frames && !hit; ++frame) {
            gt::StepFrame(*game, kFrame);
            hit = controller->GetPosition() == start;
        }
        EXPECT_EQ(hit, c.hit);
    }
}

// finalS3b's golem walks down into the boulder (400, 96), the first push a
// player tries: below the boulder the corridor is one member wide and west
// of its line, so the boulder stays and the way south is not lost. From
// the pocket west of it the golem pushes it right, out of the corridor,
// lines up with the corridor and walks down past it.
TEST_F(StageGroundTest, FinalS3bsBoulderPushedDownTheCorridorStays) {
    const class_controller* controller = Start("finalS3b", {400, 192});
    ASSERT_NE(controller, nullptr);
    const auto* boulder = Ambleroot::FindObject<Orvane::Sprite>("obj_boulder1");
    ASSERT_NE(boulder, nullptr);
    ASSERT_EQ(boulder->GetPosition(), Math::Vector2D(400, 96));
    // Holds the arrow until `done` or the frames are over.
    const auto hold = [&](int32_t key, int frames, const std::function<bool()>& done) {
        input.Hold(Input::KeyToVirtualKey[key]);
        for (int frame = 0; frame < frames && !done(); ++frame) gt::StepFrame(*game, kFrame);
        input.Hold(Input::KeyToVirtualKey[key], false);
        gt::StepFrame(*game, kFrame);
    };
    const auto never = [] { return false; };
    hold(Input::KeyDown, 120, never);
    EXPECT_EQ(boulder->GetPosition(), Math::Vector2D(400, 96)) << "pushed down";
    EXPECT_GE(controller->GetPositionY(), 96 + 32) << "the golem stands above the boulder";

    hold(Input::KeyLeft, 60, [&] { return controller->GetPositionX() <= 352; });
    hold(Input::KeyDown, 60, [&] { return controller->GetPositionY() <= 96; });
    ASSERT_EQ(controller->GetPosition(), Math::Vector2D(352, 96)) << "in the pocket";
    hold(Input::KeyRight, 120, [&] { return boulder->GetPositionX() >= 432; });
    EXPECT_EQ(boulder->GetPosition(), Math::Vector2D(432, 96)) << "pushed out into the gallery's top row";
    hold(Input::KeyLeft, 60, [&] { return controller->GetPositionX() <= 384; });
    // Down to the south room's top (the exit zone lies 80 px below it).
    hold(Input::KeyDown, 200, [&] { return controller->GetPositionY() < -48; });
    ASSERT_EQ(game->GetCurrentLevelIndex(), gt::LevelNamed("finalS3b"));
    EXPECT_LT(controller->GetPositionY(), -48) << "the golem went down the corridor";
}

// finalS6a's switch hides the fence across the neck (763, -416) while the
// boulder holds it down. A party in a row at (769, -386), where the fence
// stood, closes up in a square there: what a hidden fence no longer stops
// (the members' bodies) it does not stop in the formation probe either.
// With the switch up the fence stands in the probe's way.
TEST_F(StageGroundTest, AFenceTheSwitchHidKeepsNoFormationFromTheNeck) {
    struct Case {
        const char* what;
        const char* state;
        bool square;
    } cases[] = {
        {"the boulder on the switch", "moved obj_boulder1 912,-352", true},
        {"the switch up", "-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const class_controller* controller = Start("finalS6a", {769, -386}, FloorPlan::ParseState(c.state));
        ASSERT_NE(controller, nullptr);
        const auto* fence = Ambleroot::FindObject<Orvane::Sprite>("obj_switch1Disappear");
        ASSERT_NE(fence, nullptr);
        EXPECT_EQ(fence->GetVisible(), !c.square);
        ASSERT_EQ(controller->GetFormation(), class_controller::kHorizontal);
        input.Hold(Input::KeyToVirtualKey[Input::KeyW]);
        gt::StepFrame(*game, kFrame);
        input.Hold(Input::KeyToVirtualKey[Input::KeyW], false);
        for (int frame = 0; frame < 3; ++frame) gt::StepFrame(*game, kFrame);
        EXPECT_EQ(controller->GetFormation() == class_controller::kCube, c.square);
    }
}

// finalS4c, solved, the party of four in a row at (544, 512): E stands it
// in a column whose lower members touch the wall below for one collision
// step. That touch, on a side no arrow pushed toward, keeps nothing
// refused: Down then walks the column down, and so do a release and a
// fresh press.
TEST_F(StageGroundTest, AWallMetInAFormationChangeRefusesNoLaterPress) {
    const FloorPlan::State solved = FloorPlan::ParseState(
        "open obj_door@415,516; open obj_door@608,336; open obj_door@988,697; moved obj_boulder1 1104,560; "
        "gone obj_switch1Disappear; open obj_door@863,521");
    const class_controller* controller = Start("finalS4c", {544, 512}, solved);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->GetPartyCount(), 4);
    const int e = Input::KeyToVirtualKey[Input::KeyE], down = Input::KeyToVirtualKey[Input::KeyDown];
    input.Hold(e);
    gt::StepFrame(*game, kFrame);
    input.Hold(e, false);
    for (int frame = 0; frame < 30; ++frame) gt::StepFrame(*game, kFrame);
    ASSERT_EQ(controller->GetFormation(), class_controller::kVertical);
    ASSERT_EQ(controller->GetPosition(), Math::Vector2D(544, 512));
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press == 0 ? "the first press" : "a fresh press");
        const float before = controller->GetPositionY();
        input.Hold(down);
        for (int frame = 0; frame < 5; ++frame) gt::StepFrame(*game, kFrame);
        input.Hold(down, false);
        gt::StepFrame(*game, kFrame);
        EXPECT_EQ(controller->GetPositionY(), before - 10) << "Down was refused";
    }
}

// The monkey opens a door by walking into it, and the arrows held toward
// the door walk the party through it, as a player holds them: each row
// holds its first arrows until the row's moment (the door open, or the
// monkey in the doorway), then the second ones until the party has gone
// through or 600 frames are over. In finalS4b's doors' 48 px gap between
// the open leaves a 32 px member passes only within 8 px of the middle;
// the monkey, a few pixels off it, is eased into the gap. The party never
// jumps (no fall), and from the door's opening on it never steps back to
// where it stood two frames before (no shaking; meeting the shut door is
// a step undone, as at every wall). On finalS4b no member's centre ever
// comes into the band's wall beside the windows (x 528-592, 816-880) nor,
// the door open, across a leaf (8 px at each side of the window, y 167-200).
TEST_F(StageGroundTest, ArrowsHeldTowardAnOpeningDoorWalkThePartyThrough) {
    const int32_t R = Input::KeyRight, D = Input::KeyDown, U = Input::KeyUp;
    using Keys = std::vector<int32_t>;
    using Test = std::function<bool(const class_controller&)>;
    // No test: the stage ends, its level is no longer the current one. No
    // moment: the door opens.
    const Test stageEnds, doorOpens;
    const struct Case {
        const char* what;
        const char* stage;
        Math::Vector2D start;
        bool monkeyFirst;  // R once before the arrows: the monkey leads
        float doorX;       // the door the monkey opens
        Keys first;
        Test moment;
        Keys then;
        Test through;
        int pause = 0;  // frames with no arrow held at the moment: a fresh press
    } cases[] = {
        // From the stage's start (550, 499), 10 px west of the west door's
        // middle: the door opens, the monkey is eased 3 px east into the gap,
        // goes through and on down into the exit.
        {"finalS4b, Down alone from the start", "finalS4b", {550, 499}, false, 560, {D}, doorOpens, {D}, stageEnds},
        // Down+Right slides the monkey to the window's east side, against the
        // right leaf: it is eased back west into the gap while the Right arrow
        // waits, then goes down through the west door into the exit.
        {"finalS4b, Down+Right into the west window",
         "finalS4b",
         {544, 242},
         false,
         560,
         {D, R},
         doorOpens,
         {D, R},
         stageEnds},
        // The east door leads into the field south of the band, 16 px below
        // the leaves' lower end (y 167).
        {"finalS4b, Down+Right into the east window",
         "finalS4b",
         {832, 242},
         false,
         848,
         {D, R},
         doorOpens,
         {D, R},
         [](const class_controller& c) { return c.GetPositionY() < 151; }},
        // Right is let go with the monkey inside the doorway, in the part of
        // the gap it fits through; Down alone walks it on.
        {"finalS4b, Down+Right, then Down alone in the doorway",
         "finalS4b",
         {536, 242},
         false,
         560,
         {D, R},
         [](const class_controller& c) { return c.GetPositionY() <= 213; },
         {D},
         stageEnds},
        // Down held alone from the start, let go once the door is open, and
        // pressed again with the monkey still 10 px west of the middle.
        {"finalS4b, a fresh Down press at x 550",
         "finalS4b",
         {550, 499},
         false,
         560,
         {D},
         doorOpens,
         {D},
         stageEnds,
         10},
        // Down into the doorway, then Up: the monkey turns back the way it
        // came, out of the window's top (y 224) by its half.
        {"finalS4b, Down into the doorway, then Up",
         "finalS4b",
         {550, 499},
         false,
         560,
         {D},
         [](const class_controller& c) { return c.GetPositionY() <= 205; },
         {U},
         [](const class_controller& c) { return c.GetPositionY() >= 240 + 16; }},
        // finalS4c's big door (415, 516) east of the start, the monkey leading
        // the row: Right opens it, then Right+Down takes the row down onto the
        // open lower leaf's top (y 468) and east along it, every member past
        // the leaves' east end (x 474).
        {"finalS4c, the big door, Right then Right+Down",
         "finalS4c",
         {272, 512},
         true,
         415,
         {R},
         doorOpens,
         {R, D},
         [](const class_controller& c) {
             for (int32_t i = 0; i < c.GetPartyCount(); ++i)
                 if (c.GetMember(i)->GetPositionX() - 16 <= 474) return false;
             return true;
         }},
    };
    Keys keys, held;  // the arrows held, and those of the step before
    const auto hold = [&](const Keys& next) {
        keys = next;
        for (int32_t key : {Input::KeyLeft, Input::KeyRight, Input::KeyUp, Input::KeyDown}) {
            input.Hold(Input::KeyToVirtualKey[key], std::find(next.begin(), next.end(), key) != next.end());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const class_controller* controller = Start(c.stage, c.start);
        ASSERT_NE(controller, nullptr);
        const uint32_t level = game->GetCurrentLevelIndex();
        const Orvane::Sprite* door = nullptr;
        std::vector<Orvane::GameObject*> doors;
        controller->GetLayer()->GetGameObjectsByName("obj_door", doors);
        for (Orvane::GameObject* object : doors)
            if (object->GetPositionX() == c.doorX) door = dynamic_cast<const Orvane::Sprite*>(object);
        ASSERT_NE(door, nullptr);
        if (c.monkeyFirst) {
            const int r = Input::KeyToVirtualKey[Input::KeyR];
            input.Hold(r);
            gt::StepFrame(*game, kFrame);
            input.Hold(r, false);
            gt::StepFrame(*game, kFrame);
            ASSERT_EQ(controller->GetLead()->GetKindName(), "monkey");
        }
        std::vector<Math::Vector2D> seen{controller->GetPosition()};
        std::vector<bool> open{false}, turned{false};
        bool moment = false, through = false;
        int pauseEnd = -1;
        hold(c.first);
        held = keys;
        for (int frame = 0; frame < 600 && !through; ++frame) {
            if (!moment && (c.moment ? c.moment(*controller) : door->GetCurrentFrameIndex() != 0)) {
                moment = true;
                hold(c.pause > 0 ? Keys{} : c.then);
            }
            if (moment && c.pause > 0 && frame == pauseEnd) {
                EXPECT_LT(controller->GetPositionX(), 552) << "pressed again off the doorway's middle";
                hold(c.then);
            }
            if (moment && c.pause > 0 && pauseEnd < 0) pauseEnd = frame + c.pause;
            gt::StepFrame(*game, kFrame);
            if (game->GetCurrentLevelIndex() != level) {
                through = !c.through;
                break;
            }
            const Math::Vector2D at = controller->GetPosition();
            ASSERT_LE(std::abs(at.x - seen.back().x) + std::abs(at.y - seen.back().y), 8)
                << "a jump at frame " << frame;
            seen.push_back(at);
            open.push_back(door->GetCurrentFrameIndex() != 0);
            turned.push_back(keys != held);
            held = keys;
            if (std::string(c.stage) == "finalS4b")
                for (int32_t i = 0; i < controller->GetPartyCount(); ++i) {
                    const Math::Vector2D m = controller->GetMember(i)->GetPosition();
                    const auto within = [&](float x0, float x1) { return m.x > x0 && m.x < x1; };
                    if (m.y > 176 && m.y < 224) {
                        ASSERT_TRUE(within(528, 592) || within(816, 880))
                            << "member " << i << " at " << m.x << "," << m.y << ", frame " << frame;
                    }
                    if (open.back() && m.y > 167 && m.y < 200 && std::abs(m.x - c.doorX) < 64) {
                        ASSERT_TRUE(within(c.doorX - 24, c.doorX + 24))
                            << "member " << i << " at " << m.x << "," << m.y << ", frame " << frame;
                    }
                }
            through = moment && c.through && c.through(*controller);
        }
        hold({});
        EXPECT_TRUE(moment) << "the door did not open";
        EXPECT_TRUE(through) << "the party stands at " << seen.back().x << "," << seen.back().y;
        // Frames back where the party stood, the door open, two frames before
        // (but for a step the player turned back with other arrows).
        int returns = 0;
        for (std::size_t i = 2; i < seen.size(); ++i)
            returns += open[i - 2] && !turned[i] && seen[i] == seen[i - 2] && seen[i] != seen[i - 1];
        EXPECT_EQ(returns, 0);
    }
}

// The cells of the stage's shooters' lane stoppers (which stop only the
// lane's direction).
const std::set<std::pair<int32_t, int32_t>>& LaneStoppers(const std::string& stage) {
    static std::map<std::string, std::set<std::pair<int32_t, int32_t>>> byStage;
    if (byStage.empty())
        for (const FloorPlan::Level& level : FloorPlan::ReadLevels(AMBLE_LEVELS))
            for (const FloorPlan::Shooter& s : FloorPlan::Shooters(level))
                byStage[level.name].insert({Ambleroot::WorldCell(static_cast<float>(s.StopX())),
                                            Ambleroot::WorldCell(static_cast<float>(s.StopY()))});
    return byStage[stage];
}

// What is wrong with a member centred at `m` on the stage's layer, "" for
// nothing: a hot spot (8 px from its centre on both axes, what the ground
// rule reads) in a cell that stops a move (a wall, not a lane's stopper) or
// outside the map, or its box (the open square 16 px about its centre)
// across a leaf of an open door or into the box of a shut one.
std::string PlaceFault(const std::string& stage, const Orvane::Layer& layer, const Math::Vector2D& m) {
    const std::set<std::pair<int32_t, int32_t>>& stoppers = LaneStoppers(stage);
    const Ambleroot::LayerGround& ground = Ambleroot::GroundOf(&layer);
    for (const float dx : {-8.0f, 8.0f})
        for (const float dy : {-8.0f, 8.0f}) {
            const Math::Vector2D spot = m + Math::Vector2D(dx, dy);
            if (stoppers.count({Ambleroot::WorldCell(spot.x), Ambleroot::WorldCell(spot.y)})) continue;
            const int32_t tile = Ambleroot::TileUnder(ground, spot);
            bool wall = tile == Ambleroot::GroundCells::kOutside;
            for (int32_t way = Ambleroot::kWayLeft; way <= Ambleroot::kWayDown; ++way)
                wall = wall || Ambleroot::StopsMove(tile, way);
            if (wall) return "in a wall";
        }
    const float left = m.x - 16, right = m.x + 16, bottom = m.y - 16, top = m.y + 16;
    std::vector<Orvane::GameObject*> doors;
    layer.GetGameObjectsByName("obj_door", doors);
    for (const Orvane::GameObject* object : doors) {
        const auto* door = dynamic_cast<const Orvane::Sprite*>(object);
        if (!door) continue;
        const std::string where = std::to_string(door->GetPositionX()) + "," + std::to_string(door->GetPositionY());
        Ambleroot::WallEdge edges[16];
        const int32_t n = Ambleroot::OpenDoorEdges(*door, edges, 16);
        for (int32_t e = 0; e < n; ++e)
            if (edges[e].x0 < right && edges[e].x1 > left && edges[e].y0 < top && edges[e].y1 > bottom)
                return "across a leaf of the door at " + where;
        // A shut door's sides: the box between its left and right ones.
        if (Ambleroot::ShutDoorEdges(*door, edges, 16) == 4 && edges[0].x0 < right && edges[1].x0 > left &&
            edges[0].y0 < top && edges[0].y1 > bottom)
            return "in the shut door at " + where;
    }
    return "";
}

// What is wrong with where member i stands (PlaceFault), "" for nothing.
std::string MemberFault(const std::string& stage, const class_controller& c, int32_t i) {
    const Math::Vector2D m = c.GetMember(i)->GetPosition();
    const std::string fault = PlaceFault(stage, *c.GetLayer(), m);
    return fault.empty()
               ? ""
               : "member " + std::to_string(i) + " at " + std::to_string(m.x) + "," + std::to_string(m.y) + " " + fault;
}

class_controller* StageGroundTest::Respawn(const char* stage, const Math::Vector2D& start) {
    input.ReleaseAll();
    const uint32_t level = gt::LevelNamed(stage);
    auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
    if (game->GetCurrentLevelIndex() != level || !controller || controller->GetCheckpointCount() == 0) return nullptr;
    // The checkpoint a fall returns to, whichever the plays before reached.
    const int32_t current = std::clamp(controller->GetCurrentCheckpoint(), 0, controller->GetCheckpointCount() - 1);
    controller->GetCheckpoint(current)->SetPosition(start);
    controller->RespawnAtCheckpoint();
    // The doors are put back once the party's contacts are those of its new
    // place: the monkey's of the frame before would open a door again.
    for (int frame = 0; frame < 11; ++frame) {
        gt::StepFrame(*game, kFrame);
        if (game->GetCurrentLevelIndex() != level) return nullptr;
        if (frame == 0)
            for (const auto& [door, shown] : startDoors) door->SetCurrentFrameIndex(shown);
    }
    return controller;
}

Orvane::Sprite* StageGroundTest::PlaceBody(DoorPlay::Body body, const Math::Vector2D& at) {
    wt::Placer p(*game->GetCurrentLevel()->GetLayer(ss::kMainLayer));
    switch (body) {
        case DoorPlay::Body::kBoulder: return p.Sprite<class_movableObject>(ps::kBoulderActor, "obj_boulder9", at);
        case DoorPlay::Body::kGuard: return p.Sprite<class_enemy>(ps::kGuardActor, "obj_enemy9", at);
        case DoorPlay::Body::kMember: return ps::Member<class_character_gob>(p, "obj_character7Unactivated", at, true);
        case DoorPlay::Body::kArrow: {
            // A copy of the stage's arrow, as a shooter fires it.
            const auto* source = Ambleroot::FindObject<class_arrow>("cobj_arrow");
            if (!source) return nullptr;
            Core::Ref<class_arrow> arrow(source->Clone());
            arrow->SetVisible(true);
            arrow->SetName("obj_arrow");
            arrow->SetDirection(class_projectile::kLeft);
            arrow->SetPosition(at);
            game->GetCurrentLevel()->GetLayer(ss::kMainLayer)->AddGameObject(arrow.Get());
            return arrow.Get();
        }
        default: return nullptr;
    }
}

void StageGroundTest::PlayThroughDoors(const std::vector<DoorPlay>& plays, bool respawn) {
    const auto hold = [&](const std::vector<int32_t>& keys) {
        for (int32_t key : {Input::KeyLeft, Input::KeyRight, Input::KeyUp, Input::KeyDown})
            input.Hold(Input::KeyToVirtualKey[key], std::find(keys.begin(), keys.end(), key) != keys.end());
    };
    int passes = 0, faults = 0, shaken = 0, unplaced = 0;
    const DoorPlay* before = nullptr;  // the play on the stage as it runs, when it can be played on
    for (const DoorPlay& p : plays) {
        SCOPED_TRACE(p.what);
        const class_controller* controller = nullptr;
        if (respawn && before && std::string(before->stage) == p.stage && before->state == p.state)
            controller = Respawn(p.stage, p.start);
        // A new stage, or the level left while the party rested.
        if (!controller) controller = Start(p.stage, p.start, FloorPlan::ParseState(p.state));
        before = nullptr;
        ASSERT_NE(controller, nullptr);
        const uint32_t level = game->GetCurrentLevelIndex();
        std::vector<Orvane::GameObject*> doors;
        controller->GetLayer()->GetGameObjectsByName("obj_door", doors);
        const auto openDoors = [&] {
            int open = 0;
            for (const Orvane::GameObject* d : doors)
                open += dynamic_cast<const Orvane::Sprite*>(d)->GetCurrentFrameIndex() != 0;
            return open;
        };
        const int openAtStart = openDoors();
        // A probe's start where the party, at rest, stands wrong is no place to
        // play from.
        if (p.end == DoorPlay::End::kAnywhere) {
            std::string wrong;
            for (int32_t i = 0; i < controller->GetPartyCount() && wrong.empty(); ++i)
                wrong = MemberFault(p.stage, *controller, i);
            if (!wrong.empty()) {
                ++unplaced;
                std::printf("%s: no place (%s)\n", p.what.c_str(), wrong.c_str());
                before = &p;
                continue;
            }
        }
        // The play's body, started in a frame the party rests.
        const int32_t members = controller->GetPartyCount();
        const Core::Ref<Orvane::Sprite> body = PlaceBody(p.body, p.bodyAt);
        if (body) gt::StepFrame(*game, kFrame);
        // Where the boulders and the play's body stand: a golem's push moves
        // a boulder, a guard walks, a member who joins comes into the party.
        // An arrow is no body a step meets: it flies on, and the party's
        // steps are judged as if it were not there.
        std::vector<Orvane::GameObject*> boulders;
        controller->GetLayer()->GetGameObjects(boulders);
        const bool flies = p.body == DoorPlay::Body::kArrow;
        boulders.erase(std::remove_if(boulders.begin(), boulders.end(),
                                      [&](const Orvane::GameObject* o) {
                                          return (o != body.Get() || flies) &&
                                                 !FloorPlan::StartsWith(o->GetName(), "obj_boulder");
                                      }),
                       boulders.end());
        const auto bouldersAt = [&] {
            std::vector<Math::Vector2D> at;
            for (const Orvane::GameObject* b : boulders) at.push_back(b->GetPosition());
            return at;
        };
        std::vector<Math::Vector2D> seen{controller->GetPosition()};
        std::vector<std::size_t> holdOf{0};  // the hold of each frame seen
        std::vector<int> open{openAtStart};  // doors open then
        std::vector<std::vector<Math::Vector2D>> pushed{bouldersAt()};
        std::vector<bool> walled{controller->IsPartyBlocked(class_controller::kAny)};
        std::vector<bool> fell{false};  // the party put back at its checkpoint then
        const auto falls = [&] {
            for (int32_t i = 0; i < controller->GetPartyCount(); ++i)
                if (controller->GetMember(i)->IsResetRequested()) return true;
            return false;
        };
        bool through = false, ended = false, joined = false;
        std::string fault;
        for (std::size_t h = 0; h < p.holds.size() && !through && !ended && !joined && fault.empty(); ++h) {
            const DoorPlay::Hold& now = p.holds[h];
            hold(now.keys);
            const bool last = h + 1 == p.holds.size();
            const bool timed = p.end != DoorPlay::End::kThrough;
            const int frames = !last   ? (now.frames == DoorPlay::kUntilOpen ? 300 : now.frames)
                               : timed ? (now.frames > 0 ? now.frames : 240)
                                       : 600;
            for (int frame = 0; frame < frames; ++frame) {
                if (!last && now.frames == DoorPlay::kUntilOpen && openDoors() > openAtStart) break;
                gt::StepFrame(*game, kFrame);
                if (game->GetCurrentLevelIndex() != level) {
                    ended = true;
                    break;
                }
                // A member who joins ends the play: the party goes on as
                // another, its members where the formation puts them.
                if (controller->GetPartyCount() != members) {
                    joined = true;
                    break;
                }
                seen.push_back(controller->GetPosition());
                holdOf.push_back(h);
                open.push_back(openDoors());
                pushed.push_back(bouldersAt());
                walled.push_back(controller->IsPartyBlocked(class_controller::kAny));
                fell.push_back(falls());
                for (int32_t i = 0; i < controller->GetPartyCount() && fault.empty(); ++i)
                    fault = MemberFault(p.stage, *controller, i);
                if (!fault.empty()) {
                    fault += ", frame " + std::to_string(seen.size() - 1);
                    break;
                }
                through = p.end != DoorPlay::End::kStands && p.end != DoorPlay::End::kAnywhere && p.through &&
                          p.through(*controller);
                if (through) break;
            }
        }
        hold({});
        EXPECT_EQ(fault, "");
        const bool still = seen.size() > 60 && std::all_of(seen.end() - 60, seen.end(),
                                                           [&](const Math::Vector2D& at) { return at == seen.back(); });
        const bool stands = p.end == DoorPlay::End::kStands;
        const bool passed = stands                              ? still && (!p.through || p.through(*controller))
                            : p.end == DoorPlay::End::kAnywhere ? true
                            : p.end == DoorPlay::End::kSettles  ? through || still || joined
                            : p.through                         ? through
                                                                : ended;
        EXPECT_TRUE(passed) << "the party " << (stands ? "ends at " : "stands at ") << seen.back().x << ","
                            << seen.back().y;
        // Frames back where the party stood two to four frames before, round
        // and round a few places or back and forth: the same keys held, the
        // doors and boulders as they were, no fall between; but for the
        // wall response's undoing of a step that met a wall or a body (a
        // shut door's face, whose touch opens the door, among them).
        const auto unchanged = [&](std::size_t j, std::size_t i) {
            for (std::size_t k = j + 1; k <= i; ++k)
                if (holdOf[k] != holdOf[j] || open[k] != open[j] || pushed[k] != pushed[j] || fell[k] ||
                    (k < i && walled[k]))
                    return false;
            return !fell[j];
        };
        std::string returns;
        int count = 0;
        for (std::size_t i = 2; i < seen.size(); ++i) {
            if (seen[i] == seen[i - 1]) continue;
            for (std::size_t back = 2; back <= std::min<std::size_t>(4, i); ++back) {
                if (seen[i - back] != seen[i] || !unchanged(i - back, i)) continue;
                if (++count <= 4)
                    returns += " " + std::to_string(i) + " (" + std::to_string(seen[i - 1].x) + "," +
                               std::to_string(seen[i - 1].y) + ")";
                break;
            }
        }
        if (count > 4) returns += " and " + std::to_string(count - 4) + " more";
        EXPECT_EQ(returns, "") << "the party stepped back and forth at frames";
        passes += passed && fault.empty() && returns.empty();
        faults += !fault.empty();
        shaken += !returns.empty();
        std::printf("%s: %s%s%s\n", p.what.c_str(),
                    passed ? (p.end != DoorPlay::End::kThrough && !through
                                  ? "ends at " + std::to_string(seen.back().x) + "," + std::to_string(seen.back().y)
                                  : "through after " + std::to_string(seen.size() - 1) + " frames")
                                 .c_str()
                           : ("stands at " + std::to_string(seen.back().x) + "," + std::to_string(seen.back().y) +
                              (fault.empty() ? "" : " (" + fault + ")"))
                                 .c_str(),
                    joined ? ", a member joined" : "", returns.empty() ? "" : ", back and forth");
        // The body taken away again, with a guard's bubble; a stage whose
        // party a member joined is started afresh.
        if (body && !ended && !joined) {
            Orvane::Layer* layer = controller->GetLayer();
            if (const auto* guard = dynamic_cast<const class_enemy*>(body.Get()); guard && guard->GetBubble())
                layer->RemoveGameObject(guard->GetBubble());
            layer->RemoveGameObject(body.Get());
        }
        if (!ended && !joined) before = &p;
    }
    std::printf("%zu plays: %d pass, %d back and forth, %d with a member in a wall or a door, %d with no place\n",
                plays.size(), passes, shaken, faults, unplaced);
}

// The inputs that once left the party standing in an open doorway with its
// arrows held, each swept over the hold lengths and start places around it
// and played through the keys (PlayThroughDoors): each goes through the
// door, with no hot spot of a member in a wall nor its box across a leaf in
// any frame, and no step back to where the party stood two frames before
// while the same arrows are held.

// finalS4b from the start (550, 499): Down held 118-142 frames, then Right
// added. The west door opens as the monkey comes to it; Down+Right slides it
// to the window's east side, whence it is eased back west into the gap, and
// goes down into the exit. And Left 7-10 frames from the start, then Down:
// the monkey comes to the door with its side a quarter on the west leaf.
TEST_F(StageGroundTest, FinalS4bsStartRowsPassTheWestDoor) {
    const int32_t L = Input::KeyLeft, R = Input::KeyRight, D = Input::KeyDown;
    std::vector<DoorPlay> plays;
    for (int frames = 118; frames <= 142; ++frames)
        plays.push_back({"finalS4b: Down " + std::to_string(frames) + " frames, then Down+Right",
                         "finalS4b",
                         "-",
                         {550, 499},
                         {{{D}, frames}, {{D, R}, 0}},
                         nullptr});
    for (int frames = 7; frames <= 10; ++frames)
        plays.push_back({"finalS4b: Left " + std::to_string(frames) + " frames, then Down",
                         "finalS4b",
                         "-",
                         {550, 499},
                         {{{L}, frames}, {{}, 2}, {{D}, 0}},
                         nullptr});
    PlayThroughDoors(plays);
}

// finalS4b's windows (x 528-592 and 816-880) have 8 px leaves at their
// sides, and the ground lets a member into them where its hot spots (8 px
// from its centre) are over floor or water: the west window from x 528
// (water lies west of it), the east one from x 824. The monkey held toward
// a door with a quarter of its side or less on the leaf (x 528-536 at the
// west door, from the north: Down held, and Down let go once the door is
// open and pressed again; x 824-832 at the east door, Down from the north
// and Up from the south field) is eased into the gap and goes through: the
// west door into the exit, the east door across the band.
TEST_F(StageGroundTest, AMemberOverANarrowLeafIsEasedThroughFinalS4bsDoors) {
    const int32_t U = Input::KeyUp, D = Input::KeyDown;
    std::vector<DoorPlay> plays;
    for (float x = 528; x <= 536; ++x) {
        const std::string at = " at x " + std::to_string(static_cast<int>(x));
        plays.push_back({"the west door, Down" + at, "finalS4b", "-", {x, 242}, {{{D}, 0}}, nullptr});
        plays.push_back({"the west door, Down let go at the open door and pressed again" + at,
                         "finalS4b",
                         "-",
                         {x, 242},
                         {{{D}, DoorPlay::kUntilOpen}, {{}, 10}, {{D}, 0}},
                         nullptr});
    }
    for (float x = 824; x <= 832; ++x) {
        const std::string at = " at x " + std::to_string(static_cast<int>(x));
        plays.push_back({"the east door, Down from the north" + at,
                         "finalS4b",
                         "-",
                         {x, 242},
                         {{{D}, 0}},
                         [](const class_controller& c) { return c.GetPositionY() < 151; }});
        plays.push_back({"the east door, Up from the south field" + at,
                         "finalS4b",
                         "-",
                         {x, 120},
                         {{{U}, 0}},
                         [](const class_controller& c) { return c.GetPositionY() >= 240; }});
    }
    PlayThroughDoors(plays);
}

// finalS4b's east door from the south field, Up+Right from x 812-823: the
// door opens upward, Right slides the monkey to the window's east side,
// whence it is eased back west into the gap, and goes up across the band.
TEST_F(StageGroundTest, UpRightIntoFinalS4bsEastDoorPassesIt) {
    std::vector<DoorPlay> plays;
    for (float x = 812; x <= 823; ++x)
        plays.push_back({"Up+Right from the south field at x " + std::to_string(static_cast<int>(x)),
                         "finalS4b",
                         "-",
                         {x, 120},
                         {{{Input::KeyUp, Input::KeyRight}, 0}},
                         [](const class_controller& c) { return c.GetPositionY() >= 240; }});
    PlayThroughDoors(plays);
}

// finalS5a's big door (993, -1000) open: its upper leaf's lower end lies at
// y -952, the corridor's top at -944. The row of four held Right toward it
// from x 945 at every y with 1 to 15 px of its top side over the leaf (y
// -967 to -953) is eased down into the gap and passes the leaves' east end
// (x 1052); so does the row 36 px lower than -956, at y -992, clear of the
// leaves from the start.
TEST_F(StageGroundTest, FinalS5asRowHeldRightPassesTheBigDoor) {
    std::vector<float> ys{-992};
    for (float y = -967; y <= -953; ++y) ys.push_back(y);
    std::vector<DoorPlay> plays;
    for (const float y : ys)
        plays.push_back({"Right toward the big door at y " + std::to_string(static_cast<int>(y)),
                         "finalS5a",
                         "open obj_door@993,-1000",
                         {945, y},
                         {{{Input::KeyRight}, 0}},
                         [](const class_controller& c) {
                             for (int32_t i = 0; i < c.GetPartyCount(); ++i)
                                 if (c.GetMember(i)->GetPositionX() - 16 <= 1052) return false;
                             return true;
                         }});
    PlayThroughDoors(plays);
}

// finalS4c, the big door open, the monkey alone in the room east of it,
// along the wall below the door at (608, 688) (shut: its faces at x 601 and
// 609, its ends at y 656 and 720; open toward the east, leaves at x 604-637,
// y 656-665 and 712-720). The wall lets the monkey's box 0-7 px over the
// door's line (to x 591). Held Right+Up from any start x 580-599, y
// 596-604, or Up for 10-30 frames and then Right+Up from x 584-595: Up
// brings it to the door's lower end, off which it is eased west, beside
// the face; Right then meets the face, and the door opens with no leaf in
// the monkey's box. No member's box enters the shut door's box in any
// frame, and the monkey goes through the door east.
const char* const kMonkeyAlone = "open obj_door@415,516; gone obj_character0; gone obj_character1; gone obj_character2";
bool PastTheDoorEast(const class_controller& c) { return c.GetPositionX() - 16 >= 640; }

TEST_F(StageGroundTest, AnOpeningDoorLeavesNoLeafInTheMonkey) {
    std::vector<DoorPlay> plays;
    for (float x = 580; x <= 599; ++x)
        for (float y = 596; y <= 604; ++y)
            plays.push_back(
                {"Right+Up from " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)),
                 "finalS4c",
                 kMonkeyAlone,
                 {x, y},
                 {{{Input::KeyRight, Input::KeyUp}, 0}},
                 PastTheDoorEast});
    PlayThroughDoors(plays);
}

TEST_F(StageGroundTest, UpOntoAShutDoorsEndThenRightPassesTheDoor) {
    std::vector<DoorPlay> plays;
    for (const float x : {584.0f, 588.0f, 591.0f, 595.0f})
        for (int frames = 10; frames <= 30; frames += 2)
            plays.push_back({"Up " + std::to_string(frames) + " frames from " + std::to_string(static_cast<int>(x)) +
                                 ",600, then Right+Up",
                             "finalS4c",
                             kMonkeyAlone,
                             {x, 600},
                             {{{Input::KeyUp}, frames}, {{Input::KeyRight, Input::KeyUp}, 0}},
                             PastTheDoorEast});
    PlayThroughDoors(plays);
}

// The same door from its east side: the monkey held Left along the corridor
// east of it, at every height from its centre on the door's middle to 12 px
// off it either way, and from 650 and 700 px across, opens the door west
// (frame 2), with no member's box in the shut door or across a leaf, and
// goes through it west.
TEST_F(StageGroundTest, LeftIntoTheShutDoorFromTheEastPassesIt) {
    std::vector<DoorPlay> plays;
    for (const float x : {650.0f, 700.0f})
        for (float y = 676; y <= 700; ++y)
            plays.push_back(
                {"Left from " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)),
                 "finalS4c",
                 kMonkeyAlone,
                 {x, y},
                 {{{Input::KeyLeft}, 0}},
                 [](const class_controller& c) { return c.GetPositionX() + 16 <= 576; }});
    PlayThroughDoors(plays);
}

// finalS4c's level door at (-176, 198), shut (its box x -208..-144, y
// 197..205), stands on open floor west of the stage's west wall. The
// stage's row of four (the gob at its east end, the monkey at its west end)
// held Down+Left from above the door, or Down and then Left added, comes to
// the door's top face with its west end against the ring (x -240): the gob
// stands at x -128, its west side on the line of the door's east end. The
// monkey's touch opens the door, and the row, too wide for the doorway,
// stands still, never stepping back to where it stood two frames before.
bool WestDoorOpen(const class_controller& c) {
    std::vector<Orvane::GameObject*> doors;
    c.GetLayer()->GetGameObjectsByName("obj_door", doors);
    for (const Orvane::GameObject* d : doors)
        if (d->GetPosition() == Math::Vector2D(-176, 198))
            return dynamic_cast<const Orvane::Sprite*>(d)->GetCurrentFrameIndex() != 0;
    return false;
}

TEST_F(StageGroundTest, FinalS4csRowHeldDownLeftOverTheWestDoorStandsStill) {
    const int32_t L = Input::KeyLeft, D = Input::KeyDown;
    const auto at = [](float x, float y) {
        return " from " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    };
    std::vector<DoorPlay> plays;
    for (float x = -128; x <= -104; x += 4)
        for (const float y : {221.0f, 222.0f, 223.0f, 224.0f, 226.0f, 230.0f, 240.0f})
            plays.push_back(
                {"Down+Left" + at(x, y), "finalS4c", "-", {x, y}, {{{D, L}, 0}}, WestDoorOpen, DoorPlay::End::kStands});
    for (float x = -128; x <= -104; x += 8)
        for (const int frames : {1, 2, 3, 4, 5, 8, 16})
            plays.push_back({"Down " + std::to_string(frames) + " frames" + at(x, 230) + ", then Down+Left",
                             "finalS4c",
                             "-",
                             {x, 230},
                             {{{D}, frames}, {{D, L}, 0}},
                             WestDoorOpen,
                             DoorPlay::End::kStands});
    PlayThroughDoors(plays, true);
}

// finalS4c's upright doors stand just west of their walls: opened from the
// west, their leaves lie east of the hinge (x 604 at the small doors at x
// 608, 856 and 408 at the big ones at 863 and 415), across the line of the
// wall's west face (608, 864, 416). Along the wall a member's box reaches
// that line less a pixel: 3 px (small) or 7 px (big) under the hinge end
// of the leaf ahead.
const struct UprightDoor {
    float x, y;
    float wall;          // the centre's most x along the wall's west face
    float east;          // the wall's east face: through once the member's box is past it
    float below, above;  // the centre's y touching the lower leaf from below and the upper from above; 0: no floor
} kUprightDoors[] = {
    {608, 336, 591, 640, 0, 384},
    {863, 521, 847, 896, 441, 601},
    {415, 516, 399, 448, 436, 596},
    {608, 688, 591, 640, 640, 0},
};

std::string PointText(const Math::Vector2D& at) {
    return FloorPlan::NumberText(at.x) + "," + FloorPlan::NumberText(at.y);
}

// The monkey alone, the door open, held Right+Up along the wall below the
// door from starts 0-12 px off the wall and 2-24 px short of the leaf, or
// Up for 1-24 frames and then Right+Up, is eased west off the leaf's hinge
// end, goes up beside the leaves and through the doorway east; Right+Down
// and Down then Right+Down from above, where floor lies beside the upper
// leaf, the same.
TEST_F(StageGroundTest, AlongTheWallOntoAnOpenLeafsHingeEndPassesTheDoor) {
    const int32_t R = Input::KeyRight, U = Input::KeyUp, D = Input::KeyDown;
    std::vector<DoorPlay> plays;
    for (const UprightDoor& d : kUprightDoors) {
        const std::string door = std::to_string(static_cast<int>(d.x)) + "," + std::to_string(static_cast<int>(d.y));
        const std::string state = std::string(kMonkeyAlone) + "; open obj_door@" + door;
        const float east = d.east;
        const DoorPlay::Test through = [east](const class_controller& c) { return c.GetPositionX() - 16 >= east; };
        for (const bool fromBelow : {true, false}) {
            const float touch = fromBelow ? d.below : d.above;
            if (touch == 0) continue;
            const int32_t way = fromBelow ? U : D;
            const float sign = fromBelow ? -1.0f : 1.0f;
            const std::string side = " the door at " + door + (fromBelow ? ", below" : ", above");
            for (const float off : {0.0f, 3.0f, 6.0f, 12.0f})
                for (const float gap : {2.0f, 7.0f, 24.0f}) {
                    const Math::Vector2D start(d.wall - off, touch + sign * gap);
                    plays.push_back({std::string(fromBelow ? "Right+Up" : "Right+Down") + side + ", from " +
                                         std::to_string(static_cast<int>(start.x)) + "," +
                                         std::to_string(static_cast<int>(start.y)),
                                     "finalS4c",
                                     state,
                                     start,
                                     {{{R, way}, 0}},
                                     through});
                }
            for (const float off : {0.0f, 4.0f})
                for (const int frames : {1, 2, 4, 8, 12, 24}) {
                    const Math::Vector2D start(d.wall - off, touch + sign * 24);
                    plays.push_back({std::string(fromBelow ? "Up " : "Down ") + std::to_string(frames) +
                                         " frames, then Right too," + side + ", from " +
                                         std::to_string(static_cast<int>(start.x)) + "," +
                                         std::to_string(static_cast<int>(start.y)),
                                     "finalS4c",
                                     state,
                                     start,
                                     {{{way}, frames}, {{R, way}, 0}},
                                     through});
                }
        }
    }
    PlayThroughDoors(plays, true);
}

// The same doors from their doorways: the monkey alone in a door's west
// mouth, its box up to 7 px over the leaves' hinge ends or clear of them
// (on the door's middle, or 6 px nearer the leaf ahead), held Down toward
// the lower leaf's inner side (or Up toward the upper one) where floor
// lies beside the leaf, is eased west off the hinge end and goes on along
// the wall past the leaf; so with Left held too. With Right held, at once
// or after 2 or 6 frames, it goes east through the doorway instead, along
// the leaf.
TEST_F(StageGroundTest, LeavingADoorwayAlongTheWallOntoALeafsInnerSideGoesOn) {
    const int32_t L = Input::KeyLeft, R = Input::KeyRight, U = Input::KeyUp, D = Input::KeyDown;
    std::vector<DoorPlay> plays;
    for (const UprightDoor& d : kUprightDoors) {
        const std::string door = PointText({d.x, d.y});
        const std::string state = std::string(kMonkeyAlone) + "; open obj_door@" + door;
        for (const bool down : {true, false}) {
            const float past = down ? d.below : d.above;  // the centre's y past the leaf
            if (past == 0) continue;
            const int32_t way = down ? D : U;
            const float sign = down ? -1.0f : 1.0f;
            const DoorPlay::Test along = [down, past](const class_controller& c) {
                return down ? c.GetPositionY() <= past : c.GetPositionY() >= past;
            };
            const float east = d.east;
            const DoorPlay::Test through = [east](const class_controller& c) { return c.GetPositionX() - 16 >= east; };
            const std::string keys = down ? "Down" : "Up";
            for (const float off : {0.0f, 3.0f, 6.0f})
                for (const float nearer : {0.0f, 6.0f}) {
                    const Math::Vector2D start(d.wall - off, d.y + sign * nearer);
                    const std::string where = " in the door at " + door + ", from " + PointText(start);
                    plays.push_back({keys + where, "finalS4c", state, start, {{{way}, 0}}, along});
                    plays.push_back({keys + "+Left" + where, "finalS4c", state, start, {{{way, L}, 0}}, along});
                    plays.push_back({keys + "+Right" + where, "finalS4c", state, start, {{{way, R}, 0}}, through});
                    for (const int frames : {2, 6})
                        plays.push_back({keys + " " + std::to_string(frames) + " frames, then Right too" + where,
                                         "finalS4c",
                                         state,
                                         start,
                                         {{{way}, frames}, {{way, R}, 0}},
                                         through});
                }
        }
    }
    PlayThroughDoors(plays, true);
}

// finalS4c's door at (608, 688), open east or shut: the monkey alone held
// Right+Up along the wall below it from (591, 600) for 150 frames, or Up
// for 10 frames first, comes to the lower leaf's hinge end or the door's
// end. A boulder west of the wall at y 638, x 548-560 (a guard or a member
// who waits at every third x), cuts the ease off that end short or stands
// where it ends: the party then stands below the end, or, eased past the
// body, goes through the door. A boulder or a member: through, standing
// still, or the member joins; a guard (which comes for the party):
// anywhere. Never back and forth. The first rows put the boulder where it
// cuts the ease's last 2 px (open, x 555-557; shut, x 553 and 556): the
// party stands still.
TEST_F(StageGroundTest, ABodyAtTheEndOfAnEaseOffADoorsEndLeavesThePartyStanding) {
    const int32_t R = Input::KeyRight, U = Input::KeyUp;
    using Body = DoorPlay::Body;
    using End = DoorPlay::End;
    const struct Row {
        bool open;
        Body body;
        float x;
        End end;
    } cut[] = {
        {true, Body::kBoulder, 555, End::kStands},  {true, Body::kBoulder, 556, End::kStands},
        {true, Body::kBoulder, 557, End::kStands},  {false, Body::kBoulder, 553, End::kStands},
        {false, Body::kBoulder, 556, End::kStands},
    };
    std::vector<Row> rows(std::begin(cut), std::end(cut));
    for (const bool open : {true, false})
        for (float x = 548; x <= 560; ++x) {
            rows.push_back({open, Body::kBoulder, x, End::kSettles});
            if (static_cast<int>(x) % 3 != 0) continue;
            rows.push_back({open, Body::kGuard, x, End::kAnywhere});
            rows.push_back({open, Body::kMember, x, End::kSettles});
        }
    std::vector<DoorPlay> plays;
    for (const Row& row : rows) {
        const std::string state = std::string(kMonkeyAlone) + (row.open ? "; open obj_door@608,688" : "");
        const char* body = row.body == Body::kBoulder ? "a boulder" : row.body == Body::kGuard ? "a guard" : "a member";
        const std::string what = std::string(row.open ? "the door open, " : "the door shut, ") + body + " at " +
                                 PointText({row.x, 638}) + ": ";
        const std::pair<std::string, std::vector<DoorPlay::Hold>> holds[] = {
            {"Right+Up", {{{R, U}, 150}}},
            {"Up 10 frames, then Right too", {{{U}, 10}, {{R, U}, 150}}},
        };
        for (const auto& [keys, hold] : holds) {
            DoorPlay play{what + keys, "finalS4c", state, {591, 600}, hold, nullptr, row.end};
            if (row.end == End::kSettles) play.through = PastTheDoorEast;
            play.body = row.body, play.bodyAt = {row.x, 638};
            plays.push_back(play);
        }
    }
    PlayThroughDoors(plays, true);
}

// finalS4c's door at (988, 328), swung down, lies in the lane of the
// shooter at (1151, 336), whose arrows fly west through the doorway. A lone
// member held at a leaf's end, toward the doorway and along it, each play
// on the stage started afresh, with an arrow put on the lane at x 1000-1060
// (ahead of the member, beside it or behind it) flying west: from
// (1039, 336), Left+Down, or Left for 6 frames first; from (962, 348),
// Right+Up, or Right for 6 frames first. An arrow strikes the member it
// touches but stops no step, so it neither refuses the ease off the end
// nor grants it as it flies: the party never steps back and forth, nor
// enters a wall or a door.
TEST_F(StageGroundTest, AnArrowFlyingPastADoorsEndTakesNoEaseBackAndForth) {
    const int32_t L = Input::KeyLeft, R = Input::KeyRight, U = Input::KeyUp, D = Input::KeyDown;
    const std::string state = "gone obj_character1; gone obj_character2; gone obj_character3; open obj_door@988,328 1";
    const struct {
        Math::Vector2D from;
        const char* keys;
        std::vector<DoorPlay::Hold> holds;
    } starts[] = {
        {{1039, 336}, "Left+Down", {{{L, D}, 60}}},
        {{1039, 336}, "Left 6 frames, then Down too", {{{L}, 6}, {{L, D}, 60}}},
        {{962, 348}, "Right+Up", {{{R, U}, 60}}},
        {{962, 348}, "Right 6 frames, then Up too", {{{R}, 6}, {{R, U}, 60}}},
    };
    std::vector<DoorPlay> plays;
    for (const auto& start : starts)
        for (float x = 1000; x <= 1060; ++x) {
            DoorPlay play{
                "from " + PointText(start.from) + ", " + start.keys + ", an arrow from " + PointText({x, 336}),
                "finalS4c",
                state,
                start.from,
                start.holds,
                nullptr,
                DoorPlay::End::kAnywhere};
            play.body = DoorPlay::Body::kArrow, play.bodyAt = {x, 336};
            plays.push_back(play);
        }
    PlayThroughDoors(plays);
}

// Every door of every stage, in each frame it can show (shut, where it
// starts shut, and swung either way), met by a lone member of the stage's
// party (one that opens no door, where the party has one) and by the
// stage's party in its row. For each edge of the door's box or of its
// leaves, the member (the row's east or west end) starts 6 px short of the
// edge with its leading side over one of the edge's ends by 0, 5 or 12 px
// (the row: 0 or 5), where every member stands on floor, clear of doors and
// bodies; it holds for 60 frames the arrow toward the edge with the arrow
// across toward the edge's middle, or the first alone for 6 frames and then
// both; a lone member also the first alone and with the arrow across away
// from the edge. A lone member over the end by 5 px holds both arrows for
// 30 frames with a body put at the end of the ease off that end, where
// there is floor: a boulder, a guard or a member who waits to join beside
// it, where it cuts the ease's last 2 px, and a boulder in front of the
// spot the ease comes to. No step takes the party back and forth
// (PlayThroughDoors), and no member enters a wall or a door. Under the
// sanitizers every third play is played.
class DoorSweep : public StageGroundTest, public ::testing::WithParamInterface<std::string> {};

// The stages whose level tables hold doors, by name.
std::vector<std::string> StagesWithDoors() {
    const std::string folder = AMBLE_LEVELS;
    std::vector<std::string> stages;
    const std::vector<FloorPlan::Level> levels = FloorPlan::ReadLevels(folder);
    for (const FloorPlan::Plan& plan : FloorPlan::ReadPlans(folder))
        for (const FloorPlan::Level& level : levels)
            if (level.name == plan.name && level.Find("obj_door")) stages.push_back(plan.name);
    return stages;
}

// A body a formation counts as solid (the controller's IsAreaObstructed)
// meets the box.
bool SolidBodyIn(const Orvane::Layer& layer, const Collision2D::VyxRect& box) {
    std::vector<Orvane::GameObject*> objects;
    layer.GetGameObjects(objects);
    for (const Orvane::GameObject* object : objects) {
        const Collision2D::DynamicObject* body = object ? object->GetCollisionObject() : nullptr;
        if (!body || !object->GetVisible() || body->GetCollisionType() == 0) continue;
        const std::string& name = object->GetName();
        bool passable = Ambleroot::IsOpenDoor(*object) || FloorPlan::StartsWith(name, "obj_door");
        for (const char* prefix : {"obj_col", "obj_controller", "obj_groundGold", "obj_checkpoint", "obj_airGold",
                                   "obj_rock", "obj_character", "obj_lever"})
            passable = passable || FloorPlan::StartsWith(name, prefix);
        if (!passable && Collision2D::VyxRect::Intersects(body->GetCurrentBoundingRectangle(), box)) return true;
    }
    return false;
}

TEST_P(DoorSweep, NoHeldArrowStepsThePartyBackAndForthAtADoor) {
    const std::string stage = GetParam();
    const std::string folder = AMBLE_LEVELS;
    Math::Vector2D from;
    for (const FloorPlan::Plan& plan : FloorPlan::ReadPlans(folder))
        if (plan.name == stage) from = {static_cast<float>(plan.startX), static_cast<float>(plan.startY)};
    const class_controller* controller = Start(stage.c_str(), from);
    ASSERT_NE(controller, nullptr);
    // The lone member: the first that opens no door, else the first.
    int32_t lone = 0;
    while (lone + 1 < controller->GetPartyCount() && controller->GetMember(lone)->GetKindName() == "monkey") ++lone;
    std::string gone;
    for (int32_t i = 0; i < controller->GetPartyCount(); ++i)
        if (i != lone) gone += (gone.empty() ? "gone " : "; gone ") + controller->GetMember(i)->GetName();
    const Orvane::Layer& layer = *controller->GetLayer();
    std::vector<Orvane::GameObject*> found;
    layer.GetGameObjectsByName("obj_door", found);
    static const int32_t kArrowOf[4] = {Input::KeyLeft, Input::KeyRight, Input::KeyUp, Input::KeyDown};
    // A place for a member or a body, centred at `at`: on floor, clear of
    // the doors (as they stand), of holes and of solid bodies.
    const auto canStand = [&](const Math::Vector2D& at) {
        return PlaceFault(stage, layer, at).empty() &&
               Ambleroot::TileUnder(Ambleroot::GroundOf(&layer), at) != Ambleroot::kHoleTile &&
               !SolidBodyIn(layer, Collision2D::VyxRect(at.y + 16, at.x - 16, at.x + 16, at.y - 16));
    };
    std::vector<DoorPlay> plays;
    int noPlace = 0;
    for (Orvane::GameObject* object : found) {
        auto* door = dynamic_cast<Orvane::Sprite*>(object);
        if (!door || !door->GetVisible() || Ambleroot::DoorAxisOf(*door) == Ambleroot::DoorAxis::kNone) continue;
        const int32_t atStart = door->GetCurrentFrameIndex();
        const std::string name = "obj_door@" + FloorPlan::NumberText(door->GetPositionX()) + "," +
                                 FloorPlan::NumberText(door->GetPositionY());
        for (const int32_t frame : atStart == 0 ? std::vector<int32_t>{0, 1, 2} : std::vector<int32_t>{atStart}) {
            Ambleroot::WallEdge edges[16];
            const int32_t n =
                frame == 0 ? Ambleroot::ShutDoorEdges(*door, edges, 16) : Ambleroot::DoorEdges(*door, frame, edges, 16);
            // Where the members may start is read with the door in that frame.
            door->SetCurrentFrameIndex(frame);
            const std::string opened = frame == 0 ? "" : "open " + name + " " + std::to_string(frame);
            // The lone member, then the stage's party in its row (where it has
            // more than one member), its east or west end at the start.
            std::vector<int32_t> parties{1};
            if (controller->GetPartyCount() > 1) parties.push_back(controller->GetPartyCount());
            for (const int32_t members : parties) {
                const bool row = members > 1;
                const std::string state = row ? opened : gone + (opened.empty() || gone.empty() ? "" : "; ") + opened;
                for (int32_t k = 0; k < n; ++k) {
                    const Ambleroot::WallEdge& e = edges[k];
                    const bool level = e.way == Ambleroot::kWayUp || e.way == Ambleroot::kWayDown;
                    for (const bool lowEnd : {true, false})
                        for (const float over : row ? std::vector<float>{0, 5} : std::vector<float>{0, 5, 12})
                            for (const int32_t place :
                                 row ? std::vector<int32_t>{0, members - 1} : std::vector<int32_t>{0}) {
                                // The member's centre: 6 px short of the edge's line, its side over the end by `over`.
                                Math::Vector2D c;
                                const float along =
                                    lowEnd ? (level ? e.x0 : e.y0) + over - 16 : (level ? e.x1 : e.y1) - over + 16;
                                switch (e.way) {
                                    case Ambleroot::kWayLeft: c = {e.x1 + 22, along}; break;
                                    case Ambleroot::kWayRight: c = {e.x0 - 22, along}; break;
                                    case Ambleroot::kWayUp: c = {along, e.y0 - 22}; break;
                                    default: c = {along, e.y1 + 22}; break;
                                }
                                // The row stands west of its lead, 32 px apart.
                                const Math::Vector2D lead = c + Math::Vector2D(32.0f * static_cast<float>(place), 0);
                                bool placed = true;
                                for (int32_t m = 0; m < members && placed; ++m) {
                                    const Math::Vector2D at = lead - Math::Vector2D(32.0f * static_cast<float>(m), 0);
                                    placed = canStand(at);
                                }
                                if (!placed) {
                                    ++noPlace;
                                    continue;
                                }
                                const int32_t ahead = kArrowOf[e.way];
                                // The arrows across: toward the edge's range from this end, and away.
                                const int32_t toward = level ? (lowEnd ? Input::KeyRight : Input::KeyLeft)
                                                             : (lowEnd ? Input::KeyUp : Input::KeyDown);
                                const int32_t away = level ? (lowEnd ? Input::KeyLeft : Input::KeyRight)
                                                           : (lowEnd ? Input::KeyDown : Input::KeyUp);
                                const std::string what = stage + ", " + name + " in frame " + std::to_string(frame) +
                                                         (row ? ", the row from " : ", from ") +
                                                         FloorPlan::NumberText(lead.x) + "," +
                                                         FloorPlan::NumberText(lead.y) + ": ";
                                std::vector<std::pair<std::string, std::vector<DoorPlay::Hold>>> holds = {
                                    {"ahead+toward", {{{ahead, toward}, 60}}},
                                    {"ahead, then toward too", {{{ahead}, 6}, {{ahead, toward}, 60}}},
                                };
                                if (!row) {
                                    holds.push_back({"ahead", {{{ahead}, 60}}});
                                    holds.push_back({"ahead+away", {{{ahead, away}, 60}}});
                                }
                                for (const auto& [keys, play] : holds)
                                    plays.push_back(
                                        {what + keys, nullptr, state, lead, play, nullptr, DoorPlay::End::kAnywhere});
                                if (row || over != 5) continue;
                                // A body at the end of the ease off the end the member's side is
                                // over (which goes a step's length clear of it, the arrow across
                                // held): beside the member, where it cuts the ease's last 2 px,
                                // and in front of the spot the ease comes to, on the edge's line.
                                const float out = lowEnd ? -1.0f : 1.0f;  // the ease's way along the edge
                                const float end = lowEnd ? (level ? e.x0 : e.y0) : (level ? e.x1 : e.y1);
                                const float line = e.way == Ambleroot::kWayLeft    ? e.x1
                                                   : e.way == Ambleroot::kWayRight ? e.x0
                                                   : e.way == Ambleroot::kWayUp    ? e.y0
                                                                                   : e.y1;
                                const float on =
                                    e.way == Ambleroot::kWayRight || e.way == Ambleroot::kWayUp ? 1.0f : -1.0f;
                                const auto point = [&](float along, float across) {
                                    return level ? Math::Vector2D(along, across) : Math::Vector2D(across, along);
                                };
                                const struct {
                                    const char* where;
                                    Math::Vector2D at;
                                    bool every;  // each kind of body, or a boulder alone
                                } spots[] = {
                                    {"beside", point(end + out * 49, level ? c.y : c.x), true},
                                    {"in front of", point(end + out * 19, line + on * 16), false},
                                };
                                const std::pair<const char*, DoorPlay::Body> bodies[] = {
                                    {"a boulder", DoorPlay::Body::kBoulder},
                                    {"a guard", DoorPlay::Body::kGuard},
                                    {"a member who waits", DoorPlay::Body::kMember},
                                };
                                for (const auto& [where, at, every] : spots) {
                                    if ((std::abs(at.x - c.x) < 32 && std::abs(at.y - c.y) < 32) || !canStand(at)) {
                                        ++noPlace;
                                        continue;
                                    }
                                    for (const auto& [name, body] : bodies) {
                                        if (!every && body != DoorPlay::Body::kBoulder) continue;
                                        DoorPlay play{what + "ahead+toward, " + name + " " + where +
                                                          " the ease's end at " + FloorPlan::NumberText(at.x) + "," +
                                                          FloorPlan::NumberText(at.y),
                                                      nullptr,
                                                      state,
                                                      lead,
                                                      {{{ahead, toward}, 30}},
                                                      nullptr,
                                                      DoorPlay::End::kAnywhere};
                                        play.body = body, play.bodyAt = at;
                                        plays.push_back(play);
                                    }
                                }
                            }
                }
            }
            door->SetCurrentFrameIndex(atStart);
        }
    }
    for (DoorPlay& p : plays) p.stage = stage.c_str();
#if defined(__SANITIZE_ADDRESS__)
    // The rule is the same code in both builds, and the release build plays
    // every play; under the sanitizers, which watch what the game's frames
    // touch, every third is enough and keeps the suite's time (a start's
    // two or four holds come in turn, so each kind of hold is played).
    std::vector<DoorPlay> every;
    for (std::size_t i = 0; i < plays.size(); i += 3) every.push_back(std::move(plays[i]));
    plays = std::move(every);
#endif
    std::printf("%s: %zu plays, %d starts off the floor\n", stage.c_str(), plays.size(), noPlace);
    PlayThroughDoors(plays, true);
}

INSTANTIATE_TEST_SUITE_P(StagesWithDoors, DoorSweep, ::testing::ValuesIn(StagesWithDoors()),
                         [](const auto& info) { return info.param; });

// Each door that a row of gates.tsv opens is built by the stage start
// (StageStart.h) in the frame the row names: swung down or right (frame 1),
// or with "... 2" up or left (finalS6a's rows), its leaves on that side of
// the door's position. A stage is started once with every door its rows
// open.
TEST_F(StageGroundTest, TheStageStartSwingsEachDoorAsItsGateRowSays) {
    const std::string levels = AMBLE_LEVELS;
    std::map<std::string, Math::Vector2D> starts;
    for (const FloorPlan::Plan& plan : FloorPlan::ReadPlans(levels))
        starts[plan.name] = Math::Vector2D(static_cast<float>(plan.startX), static_cast<float>(plan.startY));
    std::map<std::string, FloorPlan::State> opened;  // by stage, in the order of the rows
    for (const FloorPlan::Row& row : FloorPlan::ReadTable(levels + "/gates.tsv"))
        for (const FloorPlan::Edit& e : FloorPlan::ParseState(row.at("state"))) {
            FloorPlan::State& doors = opened[row.at("stage")];
            const auto same = [&](const FloorPlan::Edit& d) { return d.x == e.x && d.y == e.y; };
            if (e.kind == FloorPlan::Edit::Kind::Open && e.name == "obj_door" &&
                std::none_of(doors.begin(), doors.end(), same))
                doors.push_back(e);
        }
    int swungUpOrLeft = 0;
    for (const auto& [stage, doors] : opened) {
        if (doors.empty()) continue;
        SCOPED_TRACE(stage);
        const class_controller* controller = Start(stage.c_str(), starts.at(stage), doors);
        ASSERT_NE(controller, nullptr);
        std::vector<Orvane::GameObject*> found;
        controller->GetLayer()->GetGameObjectsByName("obj_door", found);
        for (const FloorPlan::Edit& e : doors) {
            SCOPED_TRACE("the door at " + std::to_string(e.x) + "," + std::to_string(e.y));
            const Orvane::Sprite* door = nullptr;
            for (const Orvane::GameObject* object : found)
                if (object->GetPositionX() == e.x && object->GetPositionY() == e.y)
                    door = dynamic_cast<const Orvane::Sprite*>(object);
            ASSERT_NE(door, nullptr);
            EXPECT_EQ(door->GetCurrentFrameIndex(), e.frame);
            // The leaves' edges' middle along the door's way through.
            const bool level = Ambleroot::DoorAxisOf(*door) == Ambleroot::DoorAxis::kLevel;
            Ambleroot::WallEdge edges[16];
            const int32_t n = Ambleroot::OpenDoorEdges(*door, edges, 16);
            ASSERT_GT(n, 0);
            double middle = 0;
            for (int32_t i = 0; i < n; ++i)
                middle += (level ? edges[i].y0 + edges[i].y1 : edges[i].x0 + edges[i].x1) / (2.0 * n);
            const double at = level ? door->GetPositionY() : door->GetPositionX();
            // Down or left lies below the door's position on its axis.
            const bool downOrLeft = level ? e.frame == 1 : e.frame == 2;
            EXPECT_EQ(middle < at, downOrLeft) << "the leaves' middle at " << middle;
            swungUpOrLeft += e.frame == 2;
        }
    }
    EXPECT_GT(swungUpOrLeft, 0) << "a row swings a door up or left";
}

// Where a point of a draw's quad (-0.5 to 0.5 on each axis, scaled by the
// draw's world matrix) comes on an 800 x 600 screen, in pixels from its
// bottom left corner.
Math::Vector2D OnScreen(const rt::DrawRecord& draw, float x, float y) {
    Math::Matrix4x4 viewWorld, all;
    draw.view.Multiply(viewWorld, draw.world);
    draw.projection.Multiply(all, viewWorld);
    Math::Vector4D clip;
    Math::Matrix4x4::TransformVector4(clip, all, Math::Vector4D().Set(x, y, 0, 1));
    return Math::Vector2D((clip.x / clip.w + 1) * 400, (clip.y / clip.w + 1) * 300);
}

// finalS1's party on the map's lowest free row (y -1248, the ring's row
// below it ends at -1280), under the HUD bar's middle and at its left end:
// once the camera has come to rest, the drawn members stand wholly above
// the bar, as the drawn frame shows them.
TEST_F(StageGroundTest, ThePartyAtAStagesSouthEdgeIsDrawnAboveTheHudBar) {
    for (const float x : {567.0f, 855.0f}) {
        SCOPED_TRACE(x);
        const class_controller* controller = Start("finalS1", {x, -1248});
        ASSERT_NE(controller, nullptr);
        for (int frame = 0; frame < 200; ++frame) gt::StepFrame(*game, kFrame);
        renderer.logging = true;
        renderer.ClearLog();
        gt::StepFrame(*game, kFrame);
        renderer.logging = false;
        const class_character* member = controller->GetMember(0);
        ASSERT_NE(member, nullptr);
        const rt::DrawRecord* bar = nullptr;
        const rt::DrawRecord* picture = nullptr;
        for (const rt::DrawRecord& d : renderer.draws) {
            const std::string file = d.texture ? d.texture->GetFileName() : "";
            if (file.find("ui_bottomBar") != std::string::npos) bar = &d;
            if (file.find(member->GetCurrentAnimationName()) != std::string::npos &&
                d.world.m[12] == member->GetPositionX() && d.world.m[13] == member->GetPositionY())
                picture = &d;
        }
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(picture, nullptr);
        const Math::Vector2D barLeft = OnScreen(*bar, -0.5f, 0.5f), barRight = OnScreen(*bar, 0.5f, 0.5f);
        const Math::Vector2D left = OnScreen(*picture, -0.5f, -0.5f), right = OnScreen(*picture, 0.5f, -0.5f);
        ASSERT_TRUE(right.x > barLeft.x && left.x < barRight.x) << "the member stands over the bar";
        EXPECT_GE(left.y, barLeft.y) << "the member's feet are drawn under the bar";
    }
}
