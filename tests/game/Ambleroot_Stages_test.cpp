// The stages played along their routes on the game's own levels: each
// stage of the level table, and the ending, is its own test (they run in
// parallel). A stage is reached
// with GoToLevelByName from a fresh game, the driver (RouteDriver.h) plays
// the stage's route (game/levels/routes.tsv: throws, pushes, doors,
// formations, and the walk into the exit) from checkpoint 0, and the next
// level must come within the frames the route's dry run counts and 300
// more. The ending returns to the title by itself within 360 frames,
// the game won and the winning music on. The routes' dry runs are written
// to level_routes.tsv for people to read (in the working folder: every
// process that writes it writes the same bytes, whole, by a rename).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_class_enemy.h"
#include "FakeInput.h"
#include "GameFixtures.h"
#include "Orvane_Sound.h"
#include "RouteDriver.h"
#include "Scratch.h"
#include "TestFiles.h"

namespace {

using gt::kFrame;

const rd::Stages& AllStages() {
    static const rd::Stages stages(AMBLE_LEVELS, "Resources");
    return stages;
}

std::string MusicFile() {
    const Orvane::Sound* music = Ambleroot::FindObject<Orvane::Sound>("music1");
    return music ? music->GetFileName() : "";
}

const char* ActionName(rd::Action::Kind kind) {
    switch (kind) {
        case rd::Action::Kind::Walk: return "walk";
        case rd::Action::Kind::Tap: return "tap";
        case rd::Action::Kind::HoldFor: return "hold";
        case rd::Action::Kind::HoldUntil: return "hold until";
        default: return "wait";
    }
}

// Every stage's route plays on the tables (each step planned where the last
// left the party, its effect made), and every walk runs along an axis or at
// 45 degrees (two arrows held).
TEST(StageRoutes, EveryStagesRoutePlaysOnTheTables) {
    ASSERT_EQ(AllStages().All().size(), gt::StageLevels().size()) << "a floor plan for every stage";
    std::ostringstream out;
    out << "stage\tstep\taction\tx\ty\tkey\n";
    for (const rd::Stage& stage : AllStages().All()) {
        SCOPED_TRACE(stage.plan.name);
        std::vector<std::string> party = rd::TableParty(stage.level), plan = stage.plan.party;
        std::sort(party.begin(), party.end()), std::sort(plan.begin(), plan.end());
        EXPECT_EQ(party, plan) << "the level table's party is the floor plan's";
        const rd::DryRunResult run = rd::DryRun(stage);
        ASSERT_EQ(run.failure, "");
        ASSERT_EQ(run.steps.size(), stage.route.size());
        const FloorPlan::Row* start = stage.level.Find("obj_checkpoint0");
        double x = FloorPlan::Number(*start, "x"), y = FloorPlan::Number(*start, "y");
        for (std::size_t i = 0; i < run.steps.size(); ++i) {
            for (const rd::Action& a : run.steps[i].actions) {
                out << stage.plan.name << '\t' << stage.route[i].kind << '\t' << ActionName(a.kind) << '\t' << a.x
                    << '\t' << a.y << '\t' << a.key << '\n';
                if (a.kind != rd::Action::Kind::Walk) continue;
                EXPECT_TRUE(a.x == x || a.y == y || std::abs(a.x - x) == std::abs(a.y - y))
                    << "a leg to " << a.x << "," << a.y << " neither along an axis nor at 45 degrees";
                x = a.x, y = a.y;
            }
            x = run.steps[i].end.x, y = run.steps[i].end.y;
        }
        std::printf("%s: %zu steps, %d frames\n", stage.plan.name.c_str(), stage.route.size(), run.frames);
    }
    const std::string text = out.str();
    TestSupport::WriteFile("level_routes.tsv", std::vector<uint8_t>(text.begin(), text.end()));
}

// A boulder the dry run pushes as near a switch as the game presses it
// (the boulder's box on the switch's core) holds the switch down, so the
// switch's fence goes; finalS5a's boulder ends 16 px beside switch 1's
// centre. The golem, last of the line one behind the other, pushes it down
// the shaft.
TEST(StageRoutes, TheDryRunPressesASwitchAsNearAsTheGameDoes) {
    const rd::Stage& stage = *AllStages().Get("finalS5a");
    const std::vector<std::string> party = {"monkey", "gob", "lep", "golem"};
    const char* const shaft = "gone obj_lever2Destroy; open obj_door@416,-702; moved obj_boulder1 400,-928";
    struct Case {
        const char* what;
        const char* to;  // where the boulder is pushed
        bool fenceGone;
    } cases[] = {
        {"onto the switch, 16 px beside its centre: pressed", "400,-976", true},
        {"a cell short of it, 30 px off: not pressed", "400,-944", false},
    };
    const FloorPlan::Row* start = stage.level.Find("obj_checkpoint0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rd::World w{&stage,
                          FloorPlan::Applied(stage.level, FloorPlan::ParseState(shaft)),
                          {FloorPlan::Number(*start, "x"), FloorPlan::Number(*start, "y"), FloorPlan::kH},
                          party};
        const rd::Planned planned = rd::PlanStep({"push", {"obj_boulder1", "Down", c.to}, "push"}, w);
        ASSERT_EQ(planned.failure, "");
        const bool gone = std::any_of(planned.effect.begin(), planned.effect.end(), [](const FloorPlan::Edit& e) {
            return e.kind == FloorPlan::Edit::Kind::Gone && e.name == "obj_switch1Disappear";
        });
        EXPECT_EQ(gone, c.fenceGone);
    }
}

// A kept search is found only for the step and in the world it was made
// in: the key of a step's search changes with the step's place, kind and
// arguments and with every part of the world the search reads.
TEST(KeptSearches, TheKeyTellsEveryPartOfTheWorld) {
    const rd::Stage& stage = *AllStages().Get("finalS2b");
    const FloorPlan::Row* start = stage.level.Find("obj_checkpoint0");
    const rd::World w{&stage,
                      stage.level,
                      {FloorPlan::Number(*start, "x"), FloorPlan::Number(*start, "y"), FloorPlan::kH},
                      rd::TableParty(stage.level)};
    const rd::RouteStep& step = stage.route.front();
    const std::string key = rd::KeptSearches::Key(step, 0, w);
    EXPECT_EQ(rd::KeptSearches::Key(step, 0, rd::World(w)), key) << "the same world";
    struct Case {
        const char* what;
        std::function<void(rd::World&, rd::RouteStep&, int&)> change;
    } cases[] = {
        {"the party a pixel right", [](rd::World& c, rd::RouteStep&, int&) { c.pose.x += 1; }},
        {"the party a pixel down", [](rd::World& c, rd::RouteStep&, int&) { c.pose.y -= 1; }},
        {"another formation", [](rd::World& c, rd::RouteStep&, int&) { c.pose.formation = FloorPlan::kV; }},
        {"the order turned", [](rd::World& c, rd::RouteStep&, int&) { c.pose.turns = 1; }},
        {"the members in another order",
         [](rd::World& c, rd::RouteStep&, int&) { std::reverse(c.party.begin(), c.party.end()); }},
        {"the lever's hole gone",
         [&](rd::World& c, rd::RouteStep&, int&) {
             c.level = FloorPlan::Applied(stage.level, FloorPlan::ParseState("gone obj_lever1Destroy"));
         }},
        {"a row moved by a pixel",
         [](rd::World& c, rd::RouteStep&, int&) {
             FloorPlan::Row& row = c.level.objects.back();
             row["x"] = FloorPlan::NumberText(FloorPlan::Number(row, "x") + 1);
         }},
        {"another step", [&](rd::World&, rd::RouteStep& s, int&) { s = stage.route[1]; }},
        {"another kind of step at the same place", [](rd::World&, rd::RouteStep& s, int&) { s.kind = "cross"; }},
        {"another argument at the same place", [](rd::World&, rd::RouteStep& s, int&) { s.args.back() += "0"; }},
        {"the arguments split otherwise",
         [](rd::World&, rd::RouteStep& s, int&) {
             s.args.front() += " " + s.args.back();
             s.args.pop_back();
         }},
        {"the step's second search", [](rd::World&, rd::RouteStep&, int& turn) { turn = 1; }},
    };
    for (const Case& c : cases) {
        rd::World changed = w;
        rd::RouteStep other = step;
        int turn = 0;
        c.change(changed, other, turn);
        EXPECT_NE(rd::KeptSearches::Key(other, turn, changed), key) << c.what;
    }
}

// Kept searches written and read back give what was searched, without a
// search; a file that is not Save's keeps nothing.
TEST(KeptSearches, AFileGivesBackWhatWasSearched) {
    FloorPlan::SearchResult found;
    found.reached = true, found.depth = 3;
    found.path = {{100, -20, FloorPlan::kH, 0}, {102, -20, FloorPlan::kH, 0}, {102, -20, FloorPlan::kV, 1}};
    found.at = found.path.back();
    found.seen.assign(64, 1);
    rd::KeptSearches kept;
    EXPECT_EQ(kept.Find("finalS1 routes.tsv:9 0 00ff", [&] { return found; }).depth, 3);
    EXPECT_EQ(kept.Find("finalS1 routes.tsv:9 1 00ff", [] { return FloorPlan::SearchResult{}; }).reached, false);
    EXPECT_EQ(kept.Made(), 2);
    kept.Save(TestSupport::Scratch("kept_searches.txt"));

    rd::KeptSearches read;
    ASSERT_TRUE(read.Load(TestSupport::Scratch("kept_searches.txt")));
    EXPECT_EQ(read.Size(), 2u);
    const auto noSearch = [] {
        ADD_FAILURE() << "searched although kept";
        return FloorPlan::SearchResult{};
    };
    const FloorPlan::SearchResult again = read.Find("finalS1 routes.tsv:9 0 00ff", noSearch);
    EXPECT_TRUE(again.reached);
    EXPECT_EQ(again.depth, 3);
    ASSERT_EQ(again.path.size(), 3u);
    for (std::size_t i = 0; i < again.path.size(); ++i) {
        EXPECT_EQ(again.path[i].x, found.path[i].x);
        EXPECT_EQ(again.path[i].y, found.path[i].y);
        EXPECT_EQ(again.path[i].formation, found.path[i].formation);
        EXPECT_EQ(again.path[i].turns, found.path[i].turns);
    }
    EXPECT_EQ(again.at.x, 102);
    EXPECT_EQ(again.at.formation, FloorPlan::kV);
    EXPECT_FALSE(read.Find("finalS1 routes.tsv:9 1 00ff", noSearch).reached);
    EXPECT_EQ(read.Made(), 0);
    read.Find("finalS1 routes.tsv:9 2 00ff", [] { return FloorPlan::SearchResult{}; });
    EXPECT_EQ(read.Made(), 1) << "a search not kept is made";
    read.ForgetUnused();
    EXPECT_EQ(read.Size(), 3u) << "all three were asked for";

    const struct {
        const char* what;
        const char* text;
    } faulty[] = {
        {"a word for a number", "finalS1 routes.tsv:9 0 00ff 1 x 1 100 -20 0 0\n"},
        {"fewer poses than it counts", "finalS1 routes.tsv:9 0 00ff 1 3 2 100 -20 0 0\n"},
        {"a count no path reaches", "finalS1 routes.tsv:9 0 00ff 1 3 99999999999 100 -20 0 0\n"},
        {"a formation the party has not", "finalS1 routes.tsv:9 0 00ff 1 0 1 100 -20 3 0\n"},
        {"a good line, then a short one", "finalS1 routes.tsv:9 0 00ff 1 0 1 100 -20 0 0\nfinalS1 routes.tsv:9\n"},
    };
    for (const auto& f : faulty) {
        std::ofstream(TestSupport::Scratch("kept_searches.txt"), std::ios::binary) << f.text;
        rd::KeptSearches bad;
        EXPECT_FALSE(bad.Load(TestSupport::Scratch("kept_searches.txt"))) << f.what;
        EXPECT_EQ(bad.Size(), 0u) << f.what;
    }
    rd::KeptSearches none;
    EXPECT_FALSE(none.Load(TestSupport::Scratch("no_such_kept_searches.txt")));
}

namespace {

// Two dry runs of a stage plan alike: the failure, every action, end and
// effect.
void ExpectSameRun(const rd::Stage& stage, const rd::DryRunResult& a, const rd::DryRunResult& b) {
    EXPECT_EQ(a.failure, b.failure);
    EXPECT_EQ(a.frames, b.frames);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        SCOPED_TRACE(stage.route[i].place);
        const rd::Planned &x = a.steps[i], &y = b.steps[i];
        EXPECT_EQ(std::make_tuple(x.end.x, x.end.y, x.end.formation, x.effect.size()),
                  std::make_tuple(y.end.x, y.end.y, y.end.formation, y.effect.size()));
        ASSERT_EQ(x.actions.size(), y.actions.size());
        for (std::size_t k = 0; k < x.actions.size(); ++k)
            EXPECT_EQ(std::make_tuple(x.actions[k].kind, x.actions[k].x, x.actions[k].y, x.actions[k].key),
                      std::make_tuple(y.actions[k].kind, y.actions[k].x, y.actions[k].y, y.actions[k].key));
    }
}

// The file at `from` copied to `to` with its first `was` made `now`.
void CopyEdited(const std::string& from, const std::string& to, const std::string& was, const std::string& now) {
    std::string text = rd::ReadText(from);
    const std::size_t at = text.find(was);
    ASSERT_NE(at, std::string::npos) << from << " holds no \"" << was << "\"";
    text.replace(at, was.size(), now);
    std::ofstream(to, std::ios::binary) << text;
}

}  // namespace

// A stage's dry run planned from kept searches is the dry run searched:
// every action, end and effect the same, and no search made.
TEST(KeptSearches, ARoutePlannedFromKeptSearchesIsTheRouteSearched) {
    const rd::Stage& stage = *AllStages().Get("finalS2b");
    rd::KeptSearches kept;
    const rd::DryRunResult searched = rd::DryRun(stage, &kept);
    ASSERT_EQ(searched.failure, "");
    EXPECT_GT(kept.Made(), 0);
    kept.Save(TestSupport::Scratch("kept_searches.txt"));
    rd::KeptSearches read;
    ASSERT_TRUE(read.Load(TestSupport::Scratch("kept_searches.txt")));
    const rd::DryRunResult fromKept = rd::DryRun(stage, &read);
    EXPECT_EQ(read.Made(), 0);
    ExpectSameRun(stage, fromKept, searched);
}

// What the searches read at run time, edited in place, is searched afresh:
// a step of routes.tsv (the dry run of the edited stage from the searches
// kept before the edit is its dry run searched anew; the step before it
// stays kept), a cell of the stage's generated ground or its exit (which
// every search reads: none is kept).
TEST(KeptSearches, AnEditInPlaceIsSearchedAfresh) {
    namespace fs = std::filesystem;
    const rd::Stage& stage = *AllStages().Get("finalS2b");
    // The copies the edits are made in: the level tables, and the stage's
    // generated files (its chunks' maps and its Main layer's collisions).
    const std::string levels = TestSupport::Scratch("kept_levels"), resources = TestSupport::Scratch("kept_resources");
    const std::string layer = "/Layers Collisions/level" + std::to_string(stage.plan.level) + "_layer2.txt";
    fs::remove_all(levels), fs::remove_all(resources);
    fs::copy(AMBLE_LEVELS, levels);
    fs::create_directories(resources + "/Layers Collisions");
    fs::copy_file("Resources" + layer, resources + layer);
    fs::create_directories(resources + "/TileMaps");
    fs::copy("Resources/TileMaps/" + stage.level.name, resources + "/TileMaps/" + stage.level.name,
             fs::copy_options::recursive);
    // The first cell of the stage's first chunk, another wall tile.
    const FloorPlan::Row* chunk = nullptr;
    for (const FloorPlan::Row& row : stage.level.objects)
        if (!chunk && row.at("kind") == "tilemap") chunk = &row;
    ASSERT_NE(chunk, nullptr);
    const std::string map = "/TileMaps/" + stage.level.name + "/" + chunk->at("resource") + "/collision_tileMap" +
                            chunk->at("name").substr(std::string("tileMap").size()) + ".txt";
    const std::string mapText = rd::ReadText("Resources" + map);
    const std::size_t cellAt = mapText.find('(', mapText.find("usedCells:"));
    ASSERT_NE(cellAt, std::string::npos);
    const std::string cell = mapText.substr(cellAt, mapText.find(')', cellAt) + 1 - cellAt);
    const int tile = std::stoi(cell.substr(cell.rfind(',') + 1));
    const std::string otherCell = cell.substr(0, cell.rfind(',') + 1) + std::to_string(tile ^ 1) + ")";
    // The exit's segment 16 px longer at its first end.
    ASSERT_FALSE(stage.exits.empty());
    const FloorPlan::Segment& exit = stage.exits.front();
    const auto segment = [](double x1, double y1, double x2, double y2) {
        return FloorPlan::NumberText(x1) + "," + FloorPlan::NumberText(y1) + "," + FloorPlan::NumberText(x2) + "," +
               FloorPlan::NumberText(y2) + ",";
    };
    const double lengthen = 16;
    const std::string longer =
        exit.x1 == exit.x2 ? segment(exit.x1, exit.y1 + (exit.y1 < exit.y2 ? -lengthen : lengthen), exit.x2, exit.y2)
                           : segment(exit.x1 + (exit.x1 < exit.x2 ? -lengthen : lengthen), exit.y1, exit.x2, exit.y2);

    // The searches kept from the stage as committed.
    rd::KeptSearches committed;
    ASSERT_EQ(rd::DryRun(stage, &committed).failure, "");
    committed.Save(TestSupport::Scratch("kept_before_edits.txt"));

    struct Edit {
        const char* what;
        std::string file;  // under the copies
        std::string from;  // its committed source
        std::string was, now;
        bool everySearch;  // read by every search: none kept
    } const edits[] = {
        {"a walk's point moved 16 px, on its own line", levels + "/routes.tsv", AMBLE_LEVELS "/routes.tsv",
         "finalS2b\twalk\t480,120", "finalS2b\twalk\t464,120", false},
        {"a walk made a cross to the same point", levels + "/routes.tsv", AMBLE_LEVELS "/routes.tsv",
         "finalS2b\twalk\t480,120", "finalS2b\tcross\t480,120", false},
        {"a cell of the ground another tile", resources + map, "Resources" + map, cell, otherCell, true},
        {"the exit longer", resources + layer, "Resources" + layer, segment(exit.x1, exit.y1, exit.x2, exit.y2), longer,
         true},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        for (const Edit& other : edits) fs::copy_file(other.from, other.file, fs::copy_options::overwrite_existing);
        CopyEdited(e.from, e.file, e.was, e.now);
        const rd::Stages edited(levels, resources, stage.plan.name);
        const rd::Stage& changed = *edited.Get(stage.plan.name);
        rd::KeptSearches before;
        ASSERT_TRUE(before.Load(TestSupport::Scratch("kept_before_edits.txt")));
        const rd::DryRunResult fromBefore = rd::DryRun(changed, &before);
        if (e.everySearch) {
            EXPECT_EQ(static_cast<std::size_t>(before.Made()), before.Asked()) << "a search kept from before";
            continue;
        }
        rd::KeptSearches none;
        ExpectSameRun(changed, fromBefore, rd::DryRun(changed, &none));
        EXPECT_GT(before.Made(), 0) << "nothing searched afresh";
        EXPECT_LT(static_cast<std::size_t>(before.Made()), before.Asked())
            << "the throw before the edit searched again";
    }
}

// The kinds of step no stage's route plays yet, each played in the game on
// a real stage from its first checkpoint (the stage's route replaced by the
// row's steps), then checked where the game shows what the step did.
TEST(RouteSteps, StepsOfEveryKindPlayInTheGame) {
    const auto lead = [] {
        const auto* c = Ambleroot::FindObject<class_controller>("obj_controller");
        return c && c->GetLead() ? c->GetLead()->GetKindName() : std::string();
    };
    const auto formation = [] {
        const auto* c = Ambleroot::FindObject<class_controller>("obj_controller");
        return c ? c->GetFormation() : -1;
    };
    struct Case {
        const char* stage;
        std::vector<rd::RouteStep> steps;
        std::function<bool()> shows;
        const char* what;
    } cases[] = {
        // E puts the pair one behind the other; R makes the lep the lead.
        {"finalS2b", {{"formation", {"V"}, "V"}}, [&] { return formation() == FloorPlan::kV; }, "the pair in V"},
        {"finalS2b", {{"rotate", {}, "R"}}, [&] { return lead() == "lep"; }, "the lep leading"},
        // The lep throws gold left from 180 px east of the guard and 41 px
        // below it (beyond its 120 px sight); the gold lands 106 px on, 85 px
        // from the guard, within its 100 px lure. The step itself waits for
        // the guard to be lured.
        {"finalS2a",
         {{"lure", {"obj_enemy1@86,-949", "266,-990", "Left"}, "lure"}},
         [] { return rd::LiveGuard("obj_enemy1", 86, -949) != nullptr; },
         "the guard there"},
        // The step waits for the shot; its arrow is in flight.
        {"finalS3a",
         {{"volley", {"obj_shooter1", "0"}, "volley"}},
         [] { return Ambleroot::FindObject<Orvane::Sprite>("obj_arrow") != nullptr; },
         "an arrow in flight"},
    };
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + ", " + c.steps.front().kind);
        Ambleroot::InstallLevelContent();
        ft::FakeInput input;
        rt::RecordingRenderer renderer;
        renderer.logging = false;  // nothing reads it
        rd::Stage stage = *stages.Get(c.stage);
        Core::Ref<gt::TestMyGame> game = gt::MakeVisibleGame(&renderer, static_cast<uint32_t>(stage.plan.level));
        stage.route = c.steps;
        rd::Driver driver(stage);
        for (int frames = 0; frames < 600 && !driver.Finished(); ++frames) {
            ASSERT_TRUE(driver.BeforeFrame(input)) << driver.Failure();
            gt::StepFrame(*game, kFrame);
        }
        ASSERT_TRUE(driver.Finished());
        EXPECT_TRUE(c.shows()) << c.what;
    }
}

// Each gated stage stays finishable after a death: part of its route is
// played, the party walks into water (or a hole) and falls, and from the
// checkpoint it respawns at, the whole route again (passing the throws and
// pushes whose effect still shows) ends the stage.
TEST(StageRespawn, AGatedStageIsFinishedAfterAFall) {
    struct Case {
        const char* stage;
        std::vector<rd::RouteStep> before;        // played, then the fall
        int32_t fall;                             // the arrow held into the water
        const char* respawn = "obj_checkpoint0";  // the checkpoint passed last
    } cases[] = {
        // Both levers thrown, then down into river A west of bridge 1.
        {"finalS1",
         {{"throw", {"obj_lever1", "Down"}, "1"}, {"throw", {"obj_lever2", "Down"}, "2"}, {"walk", {"395,-700"}, "3"}},
         Input::KeyDown},
        // The first guard lured over its trap; the lep walks up the next
        // corridor into its trap and its guard.
        {"finalS2a",
         {{"lure", {"obj_enemy1@86,-949", "266,-990", "Left"}, "1"}, {"wait", {"90"}, "2"}, {"walk", {"96,-900"}, "3"}},
         Input::KeyUp},
        // The lever thrown; the pair walks into the river south of the bridge.
        {"finalS2b", {{"throw", {"obj_lever1", "Right"}, "1"}, {"walk", {"150,-200"}, "2"}}, Input::KeyRight},
        // The boulder pushed out of the corridor; the golem walks into the
        // second lane of the gallery and up it, into the next volley.
        {"finalS3b", {{"push", {"obj_boulder1", "Right", "432,96"}, "1"}, {"cross", {"464,-24"}, "2"}}, Input::KeyUp},
        // The golem put in the lead, the boulder pushed up out of the shaft
        // and the order given back; one behind the other, the party runs up
        // the corridor's west side past the walking guard, which catches it
        // and is left resting a few pixels off its home.
        {"finalS3c",
         {{"rotate", {}, "1"},
          {"formation", {"V"}, "2"},
          {"push", {"obj_boulder5", "Up", "608,480"}, "3"},
          {"rotate", {}, "4"},
          {"rotate", {}, "5"},
          {"formation", {"V"}, "6"},
          {"walk", {"544,720"}, "7"}},
         Input::KeyUp},
        // The boulder pushed; the line one behind the other, the gob on top,
        // walks up into the window (in a row its neighbours meet the wall).
        {"finalS4a",
         {{"push", {"obj_boulder1", "Left", "400,160"}, "1"}, {"formation", {"V"}, "2"}, {"walk", {"480,120"}, "3"}},
         Input::KeyUp},
        // The monkey crosses the bridge over the stream and walks down into
        // the window from the north.
        {"finalS4b", {{"walk", {"496,360"}, "1"}}, Input::KeyDown},
        // The first door opened; the party, in a square (the one formation
        // that turns down the room's east arm), walks down into the pool
        // south of it.
        {"finalS4c",
         {{"open", {"obj_door@415,516", "Right"}, "1"},
          {"walk", {"584,512"}, "2"},
          {"formation", {"C"}, "3"},
          {"walk", {"584,344"}, "4"}},
         Input::KeyDown},
        // Up the west shaft past checkpoint 1 into the boulder room, then
        // the line side by side walks down into lever 2's hole.
        {"finalS5a", {{"walk", {"416,-472"}, "1"}}, Input::KeyDown, "obj_checkpoint1"},
        // The monkey leads and opens the door; the line walks into the
        // first field and down into its lanes until an arrow hits it (at
        // the field's lower wall it stands in the lowest lane).
        {"finalS5b",
         {{"rotate", {}, "1"}, {"open", {"obj_door@-543,-1000", "Right"}, "2"}, {"walk", {"-112,-953"}, "3"}},
         Input::KeyDown},
    };
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        Ambleroot::InstallLevelContent();
        ft::FakeInput input;
        rt::RecordingRenderer renderer;
        renderer.logging = false;  // nothing reads it
        const rd::Stage& stage = *stages.Get(c.stage);
        const auto level = static_cast<uint32_t>(stage.plan.level);
        Core::Ref<gt::TestMyGame> game = gt::MakeVisibleGame(&renderer, level);
        rd::Stage part = stage;
        part.route = c.before;
        rd::Driver first(part);
        for (int frames = 0; frames < 3000 && !first.Finished(); ++frames) {
            ASSERT_TRUE(first.BeforeFrame(input)) << first.Failure();
            gt::StepFrame(*game, kFrame);
        }
        ASSERT_TRUE(first.Finished());
        const auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        const Math::Vector2D checkpoint = Ambleroot::FindObject<Orvane::Sprite>(c.respawn)->GetPosition();
        // The driver's last key went up in the last frame: a key pressed again
        // in the next update reads as gone up once more.
        gt::StepFrame(*game, kFrame);
        input.Hold(Input::KeyToVirtualKey[c.fall]);
        for (int frames = 0; frames < 200 && controller->GetPosition() != checkpoint; ++frames)
            gt::StepFrame(*game, kFrame);
        input.Hold(Input::KeyToVirtualKey[c.fall], false);
        ASSERT_EQ(controller->GetPosition(), checkpoint) << "the party fell and respawned";
        // A fallen party respawns once more in the next update, which drops
        // the keys held then.
        for (int frames = 0; frames < rd::Driver::kRespawnRest; ++frames) gt::StepFrame(*game, kFrame);
        rd::Driver again(stage);
        const int limit = rd::DryRun(stage).frames + 300;
        for (int frames = 0; frames < limit && game->GetCurrentLevelIndex() == level; ++frames) {
            ASSERT_TRUE(again.BeforeFrame(input)) << again.Failure();
            gt::StepFrame(*game, kFrame);
        }
        EXPECT_EQ(game->GetCurrentLevelIndex(), level + 1);
    }
}

// finalS2a's guards are lured (or led over their traps), not outrun: from
// the start, with no gold thrown, the lep runs for the gob's meadow past
// the guards at home, by the arrows alone, as a player would, and the
// stage goes on. The first
// run is the way that outran the guards up C2's east side when C2 was
// 160 px wide (the next level came at frame 533); the second goes up C2's
// line into its guards. The guards chase at 1 px a frame against the
// lep's 2; in C2, 64 px wide, a chasing guard turns onto the lep's line
// before it can go round.
TEST(StageChase, FinalS2asGuardsAreNotOutrun) {
    using Keys = std::vector<int32_t>;
    const int32_t L = Input::KeyLeft, R = Input::KeyRight, U = Input::KeyUp, D = Input::KeyDown;
    const struct Run {
        const char* what;
        std::vector<std::pair<Keys, int>> holds;  // arrows, frames
    } runs[] = {
        {"up C2's east side",
         {{{L}, 93},
          {{L, U}, 40},
          {{U}, 188},
          {{R, D}, 1},
          {{U}, 1},
          {{R, U}, 43},
          {{R}, 1},
          {{R, U}, 12},
          {{U}, 121}}},
        {"up C2's line", {{{L}, 170}, {{U}, 330}}},
    };
    const uint32_t level = gt::LevelNamed("finalS2a");
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        Ambleroot::InstallLevelContent();
        ft::FakeInput input;
        rt::RecordingRenderer renderer;
        renderer.logging = false;  // nothing reads it
        Core::Ref<gt::TestMyGame> game = gt::MakeVisibleGame(&renderer, level);
        ASSERT_EQ(gt::FadeState(*game), "State_Visible");
        const auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        ASSERT_NE(controller, nullptr);
        const Math::Vector2D start = controller->GetPosition();
        int frame = 0, respawns = 0;
        Math::Vector2D last = start;
        const auto step = [&] {
            gt::StepFrame(*game, kFrame);
            ++frame;
            if (game->GetCurrentLevelIndex() != level) return;
            const Math::Vector2D at = controller->GetPosition();
            if (std::abs(at.x - last.x) + std::abs(at.y - last.y) > 8) ++respawns;
            last = at;
        };
        for (const auto& hold : run.holds) {
            for (int32_t key : hold.first) input.Hold(Input::KeyToVirtualKey[key]);
            for (int i = 0; i < hold.second && game->GetCurrentLevelIndex() == level; ++i) step();
            for (int32_t key : hold.first) input.Hold(Input::KeyToVirtualKey[key], false);
        }
        // A stage that ended would switch within a fade-out.
        for (int i = 0; i < 120 && game->GetCurrentLevelIndex() == level; ++i) step();
        ASSERT_EQ(game->GetCurrentLevelIndex(), level) << "the next level came at frame " << frame;
        std::printf("finalS2a, %s: %d respawns; the lep at %g,%g\n", run.what, respawns, controller->GetPositionX(),
                    controller->GetPositionY());
    }
}

// How a played way ended: caught (a respawn), at the exit (the next
// level), or stuck; the frame and where the controller stood last.
enum class Played { Caught, Exited, Stuck };
struct PlayedWay {
    Played end;
    int frame;
    double x, y;
};

const char* PlayedName(Played p) {
    return p == Played::Caught ? "caught" : p == Played::Exited ? "at the exit" : "stuck";
}

// The state's "gone" edits made on the live stage: a guard (by its home)
// or another row's object destroyed. A played row edits by "gone" only.
void MakeLive(const FloorPlan::State& state) {
    for (const FloorPlan::Edit& e : state) {
        ASSERT_EQ(e.kind, FloorPlan::Edit::Kind::Gone) << e.name << ": a played row's edit that is not \"gone\"";
        std::vector<Orvane::GameObject*> found;
        if (e.placed) {
            Orvane::GameObject* guard = rd::LiveGuard(e.name, e.x, e.y);
            found.push_back(guard ? guard : rd::LiveAt(e.name, e.x, e.y));
        } else {
            Orvane::GetCurrentLevelObjectsByName(e.name, found);
        }
        for (Orvane::GameObject* o : found) {
            ASSERT_NE(o, nullptr) << e.name;
            o->Destroy();
        }
    }
}

// A lone member played on the live stage through the game's input, a
// frame at a time. A jump of the controller of more than 8 px is a respawn
// (caught), the next level the exit.
class LonePlay {
public:
    LonePlay(gt::TestMyGame& game, ft::FakeInput& input, const rd::Stage& stage)
        : game_(game),
          input_(input),
          stage_(stage),
          controller_(Ambleroot::FindObject<class_controller>("obj_controller")),
          last_(controller_->GetPosition()) {}
    ~LonePlay() { Hold({}); }

    // One frame with the arrows held; false once the play has ended.
    bool Step(const std::vector<int32_t>& keys) {
        Hold(keys);
        gt::StepFrame(game_, kFrame);
        ++frame_;
        if (game_.GetCurrentLevelIndex() != static_cast<uint32_t>(stage_.plan.level)) return Ended(Played::Exited);
        const Math::Vector2D at = controller_->GetPosition();
        if (std::abs(at.x - last_.x) + std::abs(at.y - last_.y) > 8) return Ended(Played::Caught);
        last_ = at;
        return frame_ < kFrames || Ended(Played::Stuck);
    }
    // The arrows toward the first leg from `leg` not yet reached (within
    // a pixel on each axis; two at once on a diagonal leg); none past the
    // last.
    std::vector<int32_t> Toward(const std::vector<rd::Step>& legs, std::size_t& leg) const {
        const double x = controller_->GetPositionX(), y = controller_->GetPositionY();
        std::vector<int32_t> keys;
        for (; leg < legs.size(); ++leg) {
            const rd::Step& s = legs[leg];
            if (std::abs(s.x - x) > FloorPlan::kReached) keys.push_back(s.x > x ? Input::KeyRight : Input::KeyLeft);
            if (std::abs(s.y - y) > FloorPlan::kReached) keys.push_back(s.y > y ? Input::KeyUp : Input::KeyDown);
            if (!keys.empty()) break;
        }
        return keys;
    }
    // The play stopped where it stands (no exit, no catch).
    PlayedWay Stuck() {
        Ended(Played::Stuck);
        return end_;
    }
    // How the play ended.
    PlayedWay End() const { return end_; }
    double X() const { return controller_->GetPositionX(); }
    double Y() const { return controller_->GetPositionY(); }
    // Where the member stands, as a search starts from it (whole pixels).
    FloorPlan::Pose Pose() const { return {std::round(X()), std::round(Y()), FloorPlan::kH}; }

private:
    static constexpr int kFrames = 6000;

    void Hold(const std::vector<int32_t>& keys) {
        for (int32_t k : held_) input_.Hold(Input::KeyToVirtualKey[k], false);
        for (int32_t k : keys) input_.Hold(Input::KeyToVirtualKey[k]);
        held_ = keys;
    }
    bool Ended(Played how) {
        Hold({});
        end_ = {how, frame_, last_.x, last_.y};
        return false;
    }

    gt::TestMyGame& game_;
    ft::FakeInput& input_;
    const rd::Stage& stage_;
    const class_controller* controller_;
    Math::Vector2D last_;
    std::vector<int32_t> held_;
    int frame_ = 0;
    PlayedWay end_{Played::Stuck, 0, 0, 0};
};

// A walking guard of the stage's mechanism, by its home, and the trap its
// route's lure step ends it in.
struct GuardTrap {
    FloorPlan::NameAt guard, trap;
};

// The pairs of the stage's lure steps (routes.tsv) whose guard `state`
// leaves at home.
std::vector<GuardTrap> GuardsAtHome(const rd::Stage& stage, const FloorPlan::State& state) {
    std::vector<GuardTrap> pairs;
    for (const rd::RouteStep& step : stage.route) {
        if (step.kind != "lure" || step.args.size() != 4) continue;
        const GuardTrap pair{FloorPlan::ParseNameAt(step.args[0]), FloorPlan::ParseNameAt(step.args[3])};
        const bool gone = std::any_of(state.begin(), state.end(), [&pair](const FloorPlan::Edit& e) {
            return e.kind == FloorPlan::Edit::Kind::Gone && e.name == pair.guard.name && e.placed &&
                   e.x == pair.guard.x && e.y == pair.guard.y;
        });
        if (!gone) pairs.push_back(pair);
    }
    return pairs;
}

bool Chasing(const GuardTrap& pair) {
    const class_enemy* guard = rd::LiveGuard(pair.guard.name, pair.guard.x, pair.guard.y);
    return guard && guard->IsChasing();
}

// A lone member's way (a search's path) played from the first checkpoint:
// each leg's arrows held until the controller stands within a pixel of its
// end (two at once on a diagonal leg), then the arrow into the exit. With a
// feint, the first time a walking guard starts to chase, the member turns
// and goes back along the way it came for `feint` frames (the arrows it
// held, reversed), drawing the guard out, then runs on along the way. Ends
// at the first respawn (caught), the next level, or 60 frames without
// progress.
PlayedWay PlayWay(LonePlay& play, const rd::Stage& stage, const FloorPlan::SearchResult& way, int feint = 0) {
    const std::vector<rd::Step> legs = rd::Legs(way);
    const int32_t into = rd::ArrowIntoExit(stage.exits, way.at, 1);
    const auto chased = [&stage] {
        for (const FloorPlan::Row* row : stage.level.Main()) {
            if (row->at("class") != "class_enemy") continue;
            std::vector<Orvane::GameObject*> guards;
            Orvane::GetCurrentLevelObjectsByName(row->at("name"), guards);
            for (Orvane::GameObject* g : guards)
                if (const auto* guard = dynamic_cast<const class_enemy*>(g); guard && guard->IsChasing()) return true;
        }
        return false;
    };
    const auto back = [](int32_t key) {
        return key == Input::KeyLeft    ? Input::KeyRight
               : key == Input::KeyRight ? Input::KeyLeft
               : key == Input::KeyUp    ? Input::KeyDown
                                        : Input::KeyUp;
    };
    std::size_t leg = 0;
    int stuck = 0, pushed = 0, retreat = -1;  // frames of the feint left; -1 before it
    double best = 1e18;
    std::vector<std::pair<std::vector<int32_t>, std::size_t>> came;  // each frame's arrows and leg
    for (;;) {
        std::vector<int32_t> keys;
        if (feint > 0 && retreat < 0 && chased()) retreat = feint;
        if (retreat > 0 && !came.empty()) {
            for (int32_t k : came.back().first) keys.push_back(back(k));
            leg = came.back().second, best = 1e18, stuck = 0;
            came.pop_back();
            --retreat;
        } else {
            if (retreat > 0) retreat = 0;
            const std::size_t from = leg;
            keys = play.Toward(legs, leg);
            if (leg != from) best = 1e18, stuck = 0;
            if (leg == legs.size()) {
                if (++pushed > 120) return play.Stuck();
                keys = {into};
            } else if (const double d = std::abs(legs[leg].x - play.X()) + std::abs(legs[leg].y - play.Y()); d < best) {
                best = d, stuck = 0;
            } else if (++stuck >= 60) {
                return play.Stuck();
            }
            came.push_back({keys, leg});
        }
        if (!play.Step(keys)) return play.End();
    }
}

// How near its trap a chasing guard comes before the member goes past the
// trap: a point 30 px past the trap is then well within its 120 px sight.
constexpr double kNearTrap = 60;
// A guard's circle (12 px) meets a trap's (7 px) within 19 px of its
// centre; a guard whose way passes within 16 px of it takes the trap.
constexpr double kOverTrap = 16;

// Where a member centred at a pose leads the guard at (gx, gy) over the
// trap at (tx, ty): within 110 px of the guard (its sight is 120), with the
// guard's straight way to it passing within kOverTrap of the trap's centre
// at least 30 px short of the member, so that the guard meets the trap
// before its circle reaches the member's box.
FloorPlan::Goal PastTheTrap(double gx, double gy, double tx, double ty) {
    return {[gx, gy, tx, ty](const FloorPlan::Pose& p) {
                const double dx = p.x - gx, dy = p.y - gy, length = std::hypot(dx, dy);
                if (length > 110 || length == 0) return false;
                const double along = ((tx - gx) * dx + (ty - gy) * dy) / length;  // the trap along the way
                if (along <= 0 || length - along < 30) return false;
                return std::abs((tx - gx) * dy - (ty - gy) * dx) / length <= kOverTrap;
            },
            false};
}

// The pose within 3 px of `p` nearest it whose footprint meets no body: a
// member the game lets stand against a trap's side meets the trap's box,
// in the search's terms, from where every move of the search is refused.
FloorPlan::Pose ClearOfBodies(const FloorPlan::Obstacles& obstacles, FloorPlan::Pose p) {
    const auto clear = [&obstacles](double x, double y) {
        return !obstacles.Hazard(FloorPlan::Footprint(FloorPlan::kH, 1, x, y));
    };
    for (int r = 0; r <= 3; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (std::max(std::abs(dx), std::abs(dy)) == r && clear(p.x + dx, p.y + dy))
                    return {p.x + dx, p.y + dy, p.formation};
    return p;
}

// Frames a guard stands before the member past its trap edges nearer.
constexpr int kStill = 10;

// The arrow that takes a member centred at (x, y) a step nearer the trap
// at (tx, ty), along the axis it is farther from it on; none where that
// step would bring its box (16 px from its centre) within a pixel of the
// trap's circle (7 px).
std::vector<int32_t> Nearer(double x, double y, double tx, double ty) {
    constexpr double kClear = 24;
    const double dx = tx - x, dy = ty - y;
    if (std::max(std::abs(dx), std::abs(dy)) - FloorPlan::kSpeed < kClear) return {};
    if (std::abs(dx) >= std::abs(dy)) return {dx > 0 ? Input::KeyRight : Input::KeyLeft};
    return {dy > 0 ? Input::KeyUp : Input::KeyDown};
}

// The way played as a player leads the guards of the mechanism: walked as
// PlayWay walks it until one of `pairs` gives chase; then the member
// stands while the guard comes within kNearTrap of its trap, walks (by the
// search, the guards left out) to the nearest point past the trap on the
// guard's way (PastTheTrap) and stands there until the guard is gone; a
// guard that stands still for kStill frames (it does not walk toward a
// member in another chunk of the ground) has the member edge a step
// nearer the trap (Nearer). Then it goes on by a way searched again from
// there, with the guard gone and its trap open to walk over. Ends at the
// exit, at a respawn (caught), or stuck: no way, or a guard that does not
// come or does not fall within 300 frames.
PlayedWay PlayLed(LonePlay& play, const rd::Stage& stage, FloorPlan::State state, const std::vector<GuardTrap>& pairs) {
    FloorPlan::Plan lone = stage.plan;
    lone.party.resize(1);
    std::vector<bool> led(pairs.size(), false);
    for (;;) {
        const FloorPlan::Pose from = play.Pose();
        const FloorPlan::SearchResult way =
            FloorPlan::SearchExit(stage.level, lone, stage.exits, *stage.ground, state, &from,
                                  FloorPlan::AllFormations(), FloorPlan::Obstacles::Guards::Played);
        if (!way.reached) return play.Stuck();
        const std::vector<rd::Step> legs = rd::Legs(way);
        const int32_t into = rd::ArrowIntoExit(stage.exits, way.at, 1);
        std::size_t leg = 0, chaser = pairs.size();
        for (int pushed = 0; chaser == pairs.size();) {
            for (std::size_t i = 0; i < pairs.size() && chaser == pairs.size(); ++i)
                if (!led[i] && Chasing(pairs[i])) chaser = i;
            if (chaser != pairs.size()) break;
            std::vector<int32_t> keys = play.Toward(legs, leg);
            if (keys.empty() && ++pushed > 120) return play.Stuck();
            if (keys.empty()) keys = {into};
            if (!play.Step(keys)) return play.End();
        }
        const GuardTrap& pair = pairs[chaser];
        const auto guard = [&pair] { return rd::LiveGuard(pair.guard.name, pair.guard.x, pair.guard.y); };
        const auto toTrap = [&] {
            return std::hypot(guard()->GetPositionX() - pair.trap.x, guard()->GetPositionY() - pair.trap.y);
        };
        for (int f = 0; guard() && toTrap() >= kNearTrap; ++f) {
            if (f == 300) return play.Stuck();
            if (!play.Step({})) return play.End();
        }
        if (guard()) {
            const FloorPlan::Obstacles obstacles(FloorPlan::Applied(stage.level, state), *stage.ground,
                                                 FloorPlan::Obstacles::kTouching, FloorPlan::Obstacles::Guards::Played);
            const FloorPlan::SearchResult past = FloorPlan::Search(
                obstacles, 1, ClearOfBodies(obstacles, play.Pose()),
                PastTheTrap(guard()->GetPositionX(), guard()->GetPositionY(), pair.trap.x, pair.trap.y));
            if (!past.reached) return play.Stuck();
            const std::vector<rd::Step> there = rd::Legs(past);
            std::size_t at = 0;
            Math::Vector2D was = guard()->GetPosition();
            for (int f = 0, still = 0; guard(); ++f) {
                if (f == 300) return play.Stuck();
                std::vector<int32_t> keys = play.Toward(there, at);
                still = guard()->GetPosition() == was ? still + 1 : 0;
                was = guard()->GetPosition();
                if (keys.empty() && still >= kStill) {
                    keys = Nearer(play.X(), play.Y(), pair.trap.x, pair.trap.y);
                    still = 0;
                }
                if (!play.Step(keys)) return play.End();
            }
        }
        led[chaser] = true;
        state.push_back({FloorPlan::Edit::Kind::Gone, pair.guard.name, true, pair.guard.x, pair.guard.y});
        FloorPlan::Edit open{FloorPlan::Edit::Kind::Open, pair.trap.name, true, pair.trap.x, pair.trap.y};
        open.frame = 1;  // a trap that took a guard
        state.push_back(open);
    }
}

// Every row of gates.tsv whose walking guards are played and that leaves
// a guard of the stage's mechanism (one its route lures into a trap) at
// home: the search, with the guards left out (and a closed trap met by
// its box), finds the way a lone member takes to the exit, played in the
// game from the first checkpoint in the row's state at the member's full
// speed.
// - Run past, straight on or with a feint (back along the way for 30, 60
//   or 90 frames once a guard gives chase, then on): the guards chase it
//   (the game's own guard) and catch it before the exit.
// - Led: each guard, once it chases, is led over its trap (PlayLed). The
//   row's exit says where that ends: at the exit ("reached"), or not. In
//   the closed row it works the whole mechanism with no gold, as the route
//   does with gold, and ends at the exit; the row's "not reached" is the
//   run past.
// - The same way with the walking guards gone reaches the exit: it is the
//   guards that hold it, not the way.
TEST(StageGates, PlayedGuardsCatchWhoRunsPastAndFallWhenLedOverTheirTraps) {
    int played = 0;
    for (const rd::Gate& gate : rd::ReadGates(AMBLE_LEVELS)) {
        if (gate.guards != FloorPlan::Obstacles::Guards::Played) continue;
        SCOPED_TRACE(gate.stage + ", " + gate.which);
        const rd::Stage& stage = *AllStages().Get(gate.stage);
        const std::vector<GuardTrap> pairs = GuardsAtHome(stage, gate.state);
        if (pairs.empty()) continue;
        ASSERT_TRUE(gate.lone) << "a played row plays one member";
        FloorPlan::Plan plan = stage.plan;
        plan.party.resize(1);
        const FloorPlan::SearchResult way = FloorPlan::SearchExit(stage.level, plan, stage.exits, *stage.ground,
                                                                  gate.state, nullptr, gate.formations, gate.guards);
        ASSERT_TRUE(way.reached) << "a way with the guards left out";
        FloorPlan::State unguarded = gate.state;
        const FloorPlan::Level edited = FloorPlan::Applied(stage.level, gate.state);
        for (const FloorPlan::Row* row : edited.Main())
            if (row->at("class") == "class_enemy")
                unguarded.push_back({FloorPlan::Edit::Kind::Gone, row->at("name"), true, FloorPlan::Number(*row, "x"),
                                     FloorPlan::Number(*row, "y")});
        const struct Run {
            const char* what;
            const FloorPlan::State& state;
            int feint;    // -1: led over the traps
            bool exits;   // ends at the exit
            bool caught;  // ends caught
        } runs[] = {{"run past", gate.state, 0, false, true},
                    {"run past", gate.state, 30, false, true},
                    {"run past", gate.state, 60, false, true},
                    {"run past", gate.state, 90, false, true},
                    {"led", gate.state, -1, gate.which == "closed" || gate.reaches, false},
                    {"unguarded", unguarded, 0, true, false}};
        for (const Run& r : runs) {
            const std::string what = std::string(r.what) + (r.feint >= 0 ? ", feint " + std::to_string(r.feint) : "");
            SCOPED_TRACE(what);
            Ambleroot::InstallLevelContent();
            ft::FakeInput input;
            rt::RecordingRenderer renderer;
            renderer.logging = false;  // nothing reads it
            Core::Ref<gt::TestMyGame> game = gt::MakeVisibleGame(&renderer, static_cast<uint32_t>(stage.plan.level));
            ASSERT_EQ(gt::FadeState(*game), "State_Visible");
            MakeLive(r.state);
            LonePlay play(*game, input, stage);
            const PlayedWay run =
                r.feint < 0 ? PlayLed(play, stage, r.state, pairs) : PlayWay(play, stage, way, r.feint);
            EXPECT_EQ(run.end == Played::Exited, r.exits)
                << PlayedName(run.end) << " at frame " << run.frame << ", " << run.x << "," << run.y;
            if (r.caught) {
                EXPECT_EQ(PlayedName(run.end), PlayedName(Played::Caught)) << "at frame " << run.frame;
            }
            std::printf("%s, %s, %s: %s at frame %d, %g,%g\n", gate.stage.c_str(), gate.which.c_str(), what.c_str(),
                        PlayedName(run.end), run.frame, run.x, run.y);
        }
        ++played;
    }
    EXPECT_GT(played, 0) << "a row whose guards are played";
}

// The steps of the party's fixture-stage script that the real finalS1
// allows (nobody joins there and it has one checkpoint): from checkpoint 0
// the gob walks to where it has obj_lever1 below it across the river, faces
// down and throws; the lever turns, its Appear target shows, its Destroy
// barrier goes and the camera pans there, then comes back to the party.
// Escape with Right held freezes the party; Escape again resumes it where
// it stood.
TEST(StageScript, TheLeverThrowAndThePauseOnTheRealFirstStage) {
    Ambleroot::InstallLevelContent();
    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    renderer.logging = false;  // nothing reads it
    const uint32_t finalS1 = gt::LevelNamed("finalS1");
    Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, finalS1);
    int frames = 0;
    for (; frames < 120 && gt::FadeState(*game) != "State_Visible"; ++frames) gt::StepFrame(*game, kFrame);
    ASSERT_EQ(gt::FadeState(*game), "State_Visible");
    auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetPosition(), Math::Vector2D(395.0f, -388.0f)) << "checkpoint 0";

    const rd::Stages first(AMBLE_LEVELS, "Resources", "finalS1");
    ASSERT_EQ(first.All().size(), 1u);
    rd::Stage toLever = first.All().front();
    toLever.route = {{"throw", {"obj_lever1", "Down"}, "the lever step"}};
    rd::Driver driver(toLever);
    for (frames = 0; frames < 2000 && !driver.Finished(); ++frames) {
        ASSERT_TRUE(driver.BeforeFrame(input)) << driver.Failure();
        gt::StepFrame(*game, kFrame);
    }
    ASSERT_TRUE(driver.Finished());
    class_camera* camera = game->GetRegisteredCamera();
    bool panned = false;
    for (frames = 0; frames < 90 && !panned; ++frames) {
        gt::StepFrame(*game, kFrame);
        panned = camera->GetTarget() != controller;
    }
    EXPECT_TRUE(panned) << "the camera pans to the lever's Appear target";
    EXPECT_EQ(Ambleroot::FindObject<Orvane::Sprite>("obj_lever1")->GetCurrentFrameIndex(), 1);
    const auto* appear = Ambleroot::FindObject<Orvane::Sprite>("obj_lever1Appear");
    EXPECT_TRUE(appear && appear->GetVisible());
    EXPECT_EQ(Ambleroot::FindObject<Orvane::Sprite>("obj_lever1Destroy"), nullptr);
    for (frames = 0; frames < 240 && camera->GetTarget() != controller; ++frames) gt::StepFrame(*game, kFrame);
    EXPECT_EQ(camera->GetTarget(), controller) << "back on the party";

    const Math::Vector2D before = controller->GetPosition();
    input.Hold(Input::KeyToVirtualKey[Input::KeyEscape]);
    gt::StepFrame(*game, kFrame);
    input.Hold(Input::KeyToVirtualKey[Input::KeyEscape], false);
    gt::StepFrame(*game, kFrame);
    EXPECT_TRUE(game->IsPaused());
    input.Hold(Input::KeyToVirtualKey[Input::KeyRight]);
    for (int i = 0; i < 20; ++i) gt::StepFrame(*game, kFrame);
    EXPECT_EQ(controller->GetPosition(), before) << "frozen while paused";
    input.Hold(Input::KeyToVirtualKey[Input::KeyRight], false);
    gt::StepFrame(*game, kFrame);
    input.Hold(Input::KeyToVirtualKey[Input::KeyEscape]);
    gt::StepFrame(*game, kFrame);
    input.Hold(Input::KeyToVirtualKey[Input::KeyEscape], false);
    gt::StepFrame(*game, kFrame);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(controller->GetPosition(), before);
    EXPECT_EQ(game->GetCurrentLevelIndex(), finalS1);
}

class StageRun : public ::testing::TestWithParam<int> {};

// One stage from a fresh game: reached by name, played along its route.
TEST_P(StageRun, TheRouteEndsTheStage) {
    const int level = GetParam();
    const std::string name = MyLevelFactory::GetLevelName(level);
    Ambleroot::InstallLevelContent();
    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    renderer.logging = false;  // nothing reads it
    Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, 0);
    gt::StepFrame(*game, kFrame);
    game->GoToLevelByName(name);
    int frame = 0;
    for (; frame < 200; ++frame) {
        gt::StepFrame(*game, kFrame);
        if (game->GetCurrentLevelIndex() == static_cast<uint32_t>(level) && gt::FadeState(*game) == "State_Visible")
            break;
    }
    ASSERT_EQ(game->GetCurrentLevelIndex(), static_cast<uint32_t>(level));
    ASSERT_EQ(gt::FadeState(*game), "State_Visible");

    if (name == Ambleroot::kEndingLevel) {
        const uint32_t title = gt::LevelNamed(Ambleroot::kTitleLevel);
        int frames = 0;
        while (frames < 360 && game->GetCurrentLevelIndex() != title) gt::StepFrame(*game, kFrame), ++frames;
        EXPECT_EQ(game->GetCurrentLevelIndex(), title) << "the title after the ending";
        EXPECT_TRUE(game->IsGameWon());
        gt::StepFrame(*game, kFrame);
        EXPECT_NE(MusicFile().find("won_edit5.ogg"), std::string::npos) << MusicFile();
        std::printf("%s: the title %d frames after the fade-in\n", name.c_str(), frames);
        return;
    }

    const rd::Stages stages(AMBLE_LEVELS, "Resources", name);
    const rd::Stage* stage = stages.Get(name);
    ASSERT_NE(stage, nullptr);
    rd::Driver driver(*stage);
    const rd::DryRunResult dry = rd::DryRun(*stage);
    ASSERT_EQ(dry.failure, "") << name << ": the route does not play on the tables";
    const int limit = dry.frames + 300;
    int frames = 0;
    for (; frames < limit && game->GetCurrentLevelIndex() == static_cast<uint32_t>(level); ++frames) {
        if (!driver.BeforeFrame(input)) {
            const auto* c = Ambleroot::FindObject<class_controller>("obj_controller");
            std::string members;
            for (int32_t i = 0; c && i < c->GetPartyCount(); ++i)
                members += " " + std::to_string(c->GetMember(i)->GetPositionX()) + "," +
                           std::to_string(c->GetMember(i)->GetPositionY());
            FAIL() << driver.Failure() << "; members" << members;
        }
        gt::StepFrame(*game, kFrame);
    }
    const auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
    EXPECT_EQ(game->GetCurrentLevelIndex(), static_cast<uint32_t>(level + 1))
        << driver.Describe("still in the stage after " + std::to_string(limit) + " frames",
                           controller ? controller->GetPositionX() : 0, controller ? controller->GetPositionY() : 0, 0);
    std::printf("%s: the next level after %d frames (limit %d), %d respawns\n", name.c_str(), frames, limit,
                driver.Respawns());
}

// Every stage, then the ending.
std::vector<int> StagesAndTheEnding() {
    std::vector<int> levels;
    for (int32_t stage : gt::StageLevels()) levels.push_back(stage);
    levels.push_back(static_cast<int>(gt::LevelNamed(Ambleroot::kEndingLevel)));
    return levels;
}

INSTANTIATE_TEST_SUITE_P(StagesAndTheEnding, StageRun, ::testing::ValuesIn(StagesAndTheEnding()),
                         [](const auto& info) { return MyLevelFactory::GetLevelName(info.param); });

}  // namespace
