// The floor plans on the generated ground: from its first checkpoint, the
// start party of every stage walks to the stage's exit (read from the
// generated Main layer file), and in finalS4a, which ends through the bridge
// its lever shows, to a point from which a rock thrown up reaches it, with
// the stage's mechanism solved (gates.tsv); and each row of gates.tsv holds:
// the mechanism closed keeps a lone member (or the party, where only its size
// does) from the exit, solved lets the party through. The search
// (FloorPlan.h) plays the game's movement rule frame by frame; boulders stay
// put, and closed doors and guards' sight are kept clear of (in a row
// whose guards are played, the game plays them instead).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "FloorPlan.h"
#include "GameFixtures.h"
#include "RouteDriver.h"
#include "TestFiles.h"

namespace {

// The controller's positions the search reached, one pixel each (white),
// for a person to look at.
void WriteExplored(const std::string& path, const FloorPlan::SearchResult& found) {
    const int w = found.width, h = w ? static_cast<int>(found.seen.size()) / w : 0;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!found.seen[static_cast<std::size_t>(y) * w + x]) continue;
            const std::size_t at = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
            rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
        }
    TestSupport::WritePng(path, w, h, rgba);
}

TEST(FloorPlans, EveryStageReachesItsExitFromTheFirstCheckpoint) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    ASSERT_EQ(stages.All().size(), gt::StageLevels().size()) << "a floor plan for every stage";
    for (const rd::Stage& stage : stages.All()) {
        const FloorPlan::Plan& plan = stage.plan;
        SCOPED_TRACE(plan.name);
        EXPECT_EQ(stage.exits.size(), plan.exit.size());
        const FloorPlan::Row* start = stage.level.Find("obj_checkpoint0");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(FloorPlan::Number(*start, "x"), plan.startX);  // the plan names where the search starts
        EXPECT_EQ(FloorPlan::Number(*start, "y"), plan.startY);

        const FloorPlan::SearchResult found =
            FloorPlan::SearchExit(stage.level, plan, stage.exits, *stage.ground, stage.solved);
        if (!found.reached) {
            const std::string picture = "level" + std::to_string(plan.level) + "_explored.png";
            WriteExplored(picture, found);
            ADD_FAILURE() << plan.name << ": no way from (" << plan.startX << "," << plan.startY << ") to the "
                          << (stage.exits.empty() ? "throw point" : "exit") << " after " << found.states
                          << " positions; see " << picture;
            continue;
        }
        std::printf("%s: from %g,%g reached at %g,%g, path %d frames, %ld poses\n", plan.name.c_str(), plan.startX,
                    plan.startY, found.at.x, found.at.y, found.depth, found.states);
    }
}

// Every row of gates.tsv: a lone member (the first of the stage's party),
// the whole party, or the party kept out of the square, from the first
// checkpoint, reaches the exit or not as the row says, in the row's state,
// moved by the game's own movement rule. A stage's closed row fails without
// the ground that shuts its mechanism's way (its rows of ground.tsv), its
// solved row without the search's formations or the state's edits, and a
// line-row row when the search forms the square. A row whose walking
// guards are played ("played") is searched with them left out, and must
// find a way: the row says what play along it gives, which the stage tests
// play in the game, run past and led over the guards' traps
// (StageGates.PlayedGuardsCatchWhoRunsPastAndFallWhenLedOverTheirTraps).
TEST(StageGates, ClosedKeepsTheExitShutAndSolvedOpensIt) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    const std::vector<rd::Gate> gates = rd::ReadGates(AMBLE_LEVELS);
    std::set<std::string> closed, solved;
    for (const rd::Gate& gate : gates) {
        SCOPED_TRACE(gate.stage + ", " + gate.which);
        const rd::Stage* stage = stages.Get(gate.stage);
        ASSERT_NE(stage, nullptr);
        FloorPlan::Plan plan = stage->plan;
        if (gate.lone) plan.party.resize(1);
        const FloorPlan::SearchResult found = FloorPlan::SearchExit(stage->level, plan, stage->exits, *stage->ground,
                                                                    gate.state, nullptr, gate.formations, gate.guards);
        if (gate.which == "closed" && !gate.reaches) closed.insert(gate.stage);
        if (gate.which == "solved" && !gate.lone && gate.reaches) solved.insert(gate.stage);
        if (gate.guards == FloorPlan::Obstacles::Guards::Played) {
            EXPECT_TRUE(found.reached) << "no way with the guards left out, after " << found.states << " positions";
            std::printf("%s, %s: a way past the guards, played in the stage tests\n", gate.stage.c_str(),
                        gate.which.c_str());
            continue;
        }
        EXPECT_EQ(found.reached, gate.reaches)
            << "after " << found.states << " positions"
            << (found.reached ? ", reached at " + std::to_string(found.at.x) + "," + std::to_string(found.at.y)
                              : std::string());
    }
    EXPECT_EQ(closed, solved) << "every stage in the table has a closed and a solved row";
}

// A party that respawns at a checkpoint past a stage's mechanism can still
// reach the exit, in the state play has left (the checkpoint's row; "-" the
// level as it starts), where the stage's hazards still stand.
TEST(StageGates, ACheckpointPastTheMechanismStillReachesTheExit) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    struct Case {
        const char* stage;
        const char* checkpoint;
        const char* state;
        bool reaches;
    } cases[] = {
        // Before the gallery the lanes still bar the way (they are crossed
        // between volleys); past it the way to the exit crosses no lane.
        {"finalS5b", "obj_checkpoint0", "open obj_door@-543,-1000", false},
        {"finalS5b", "obj_checkpoint1", "open obj_door@-543,-1000", true},
        {"finalS5b", "obj_checkpoint2", "open obj_door@-543,-1000", true},
        {"finalS5b", "obj_checkpoint3", "open obj_door@-543,-1000", true},
        {"finalS5b", "obj_checkpoint4", "open obj_door@-543,-1000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + ", " + c.checkpoint);
        const rd::Stage* stage = stages.Get(c.stage);
        ASSERT_NE(stage, nullptr);
        const FloorPlan::Row* checkpoint = stage->level.Find(c.checkpoint);
        ASSERT_NE(checkpoint, nullptr);
        // A respawned party stands in a row on the checkpoint.
        const FloorPlan::Pose from{FloorPlan::Number(*checkpoint, "x"), FloorPlan::Number(*checkpoint, "y"),
                                   FloorPlan::kH};
        const FloorPlan::SearchResult found = FloorPlan::SearchExit(
            stage->level, stage->plan, stage->exits, *stage->ground, FloorPlan::ParseState(c.state), &from);
        EXPECT_EQ(found.reached, c.reaches) << "after " << found.states << " positions";
    }
}

// An open door's leaves still stand in the way, on the side it swung to;
// the gap between them and the other side are free. finalS4b's door
// (560,196) is 64 wide in a wall band y 176..224; its open leaves are 8 px
// wide and 33 long.
TEST(StageGates, AnOpenDoorsLeavesBlockOnTheSideItSwungTo) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    const rd::Stage* stage = stages.Get("finalS4b");
    ASSERT_NE(stage, nullptr);
    struct Case {
        const char* state;
        FloorPlan::Box box;
        bool blocked;
    } cases[] = {
        {"-", {544, 180, 576, 212}, true},                         // the shut door
        {"open obj_door@560,196", {544, 180, 576, 212}, false},    // between the leaves
        {"open obj_door@560,196", {528, 150, 560, 182}, true},     // on the left leaf, swung down
        {"open obj_door@560,196", {528, 226, 560, 258}, false},    // above: nothing there
        {"open obj_door@560,196 2", {528, 226, 560, 258}, true},   // the leaf swung up
        {"open obj_door@560,196 2", {528, 150, 560, 182}, false},  // and nothing below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.box.x0) + "," + std::to_string(c.box.y0));
        const FloorPlan::Level edited = FloorPlan::Applied(stage->level, FloorPlan::ParseState(c.state));
        EXPECT_EQ(FloorPlan::Obstacles(edited, *stage->ground).Blocked(c.box), c.blocked);
    }
}

// A party that respawns at any of finalS5a's checkpoints, or whose boulder
// went astray, still reaches the exit once the boulder holds switch 1 down
// (the other doors open as the monkey leaves them): checkpoint 1 stands off
// the 8 px line of the push shaft, checkpoint 2 beyond the north door, and
// boulder 2 can do boulder 1's work.
TEST(StageGates, FinalS5aIsReachedFromEveryCheckpointAndAfterAStrayBoulder) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    const rd::Stage* stage = stages.Get("finalS5a");
    ASSERT_NE(stage, nullptr);
    const std::string doors = "gone obj_lever2Destroy; open obj_door@993,-1000; gone obj_switch1Disappear; ";
    const std::string onSwitch = "moved obj_boulder1 400,-976; ";
    struct Case {
        const char* checkpoint;
        std::string state;
    } cases[] = {
        {"obj_checkpoint1", doors + onSwitch + "open obj_door@416,-702"},
        {"obj_checkpoint2", doors + onSwitch + "open obj_door@416,-702; open obj_door@98,-368 2"},
        // The bridge door opened from the shaft below (swung up), the north
        // door from the north (swung down).
        {"obj_checkpoint2", doors + onSwitch + "open obj_door@416,-702 2; open obj_door@98,-368"},
        // Boulder 1 pushed down off the line into the gallery, or into the
        // boulder room's corner by the fence; boulder 2 on the switch.
        {"obj_checkpoint0", doors + "open obj_door@416,-702; moved obj_boulder1 416,-896; moved obj_boulder2 400,-976"},
        {"obj_checkpoint1", doors + "open obj_door@416,-702; moved obj_boulder1 720,-384; moved obj_boulder2 400,-976"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.checkpoint) + ": " + c.state);
        const FloorPlan::Row* checkpoint = stage->level.Find(c.checkpoint);
        ASSERT_NE(checkpoint, nullptr);
        const FloorPlan::Pose from{FloorPlan::Number(*checkpoint, "x"), FloorPlan::Number(*checkpoint, "y"),
                                   FloorPlan::kH};
        const FloorPlan::SearchResult found = FloorPlan::SearchExit(
            stage->level, stage->plan, stage->exits, *stage->ground, FloorPlan::ParseState(c.state), &from);
        if (!found.reached) {
            const std::string picture = std::string("finalS5a_") + c.checkpoint + "_explored.png";
            WriteExplored(picture, found);
            ADD_FAILURE() << "not reached after " << found.states << " poses; see " << picture;
        }
    }
}

}  // namespace

// finalS4a's throw, as the search sees it: a rock thrown up reaches the
// lever (496, 352) from any line across its box and the rock's radius,
// within the rock's range, over a clear flight. From below the water window
// (x 464..496) the boulder, where the level puts it (480, 160), stands in
// every such line, and the band's wall east of the window in the rest;
// pushed aside, the window's lines west of x 492 reach the lever. The game
// itself throws from every line in the stage ground test.
TEST(StageGates, FinalS4asBoulderStandsInEveryThrowLineToTheLever) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources", "finalS4a");
    const rd::Stage* stage = stages.Get("finalS4a");
    ASSERT_NE(stage, nullptr);
    const FloorPlan::Row* lever = stage->level.Find("obj_lever1");
    ASSERT_NE(lever, nullptr);
    const double lx = FloorPlan::Number(*lever, "x"), ly = FloorPlan::Number(*lever, "y");
    struct Case {
        const char* state;
        double x, y;  // the gob, facing up
        bool reaches;
    } cases[] = {
        {"-", 486, 125, false},                           // the boulder
        {"-", 505, 125, false},                           // the wall east of the window
        {"moved obj_boulder1 400,160", 486, 125, true},   // pushed aside
        {"moved obj_boulder1 400,160", 505, 125, false},  // the wall still
        {"moved obj_boulder1 400,160", 470, 125, false},  // beside the lever's box
        {"moved obj_boulder1 400,160", 486, 100, false},  // beyond the rock's range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " from " + std::to_string(c.x) + "," + std::to_string(c.y));
        const FloorPlan::Obstacles obstacles(FloorPlan::Applied(stage->level, FloorPlan::ParseState(c.state)),
                                             *stage->ground);
        const FloorPlan::Goal goal = FloorPlan::RockReachGoal(obstacles, lx, ly, "Up", 0, 1);
        EXPECT_EQ(goal({c.x, c.y, FloorPlan::kH}), c.reaches);
    }
}
