// The whole game once through, in process, at 1/60 s a frame: the game's
// own application (MyGame on MyLevelFactory with the level content
// installed as CreateApplication installs it; the scene drawn into the
// recording renderer, display switches recorded), from boot through the
// splash screens (skipped by a key), the title, every stage along its
// route (RouteDriver.h), the ending, the title again with the game won,
// its credits page, and out through the exit confirmation.
//
// The state digest at each level's first visible frame must equal the
// recorded value; a recorded digest changes only with a stated reason (a
// change of what a player sees or of the digest's lines). Two runs from
// fresh games in one process must agree in digests and in the frames each
// level took.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "FakeInput.h"
#include "GameDigest.h"
#include "GameFixtures.h"
#include "InputScript.h"
#include "Orvane_Sound.h"
#include "PAL_Window.h"
#include "RouteDriver.h"

namespace {

using gt::kFrame;

// The digests at the first visible frame of each level, in the order the
// run visits them ("Title" twice: before the start and after the ending).
// Recorded from this test's first run on the committed levels.
const std::map<std::string, uint64_t> kRecorded = {
    {"0 SplashScreen_Kelvaro", 0x39dc48ffeaf9394full},
    {"10 finalS4b", 0x4d1f0bec6fea44bull},
    {"11 finalS4c", 0x14d7b1db5a08b96bull},
    {"12 finalS5a", 0x1e1187c1193e7b40ull},
    {"13 finalS5b", 0x1af08317b6883668ull},
    {"14 finalS6a", 0xe13bf0bde9050016ull},
    {"15 finalS6b", 0xa5897a64b8ddbceaull},
    {"16 finalS6c", 0xa1bf4fef6f18b356ull},
    {"2 Title", 0xf6338caf7ff8ba18ull},
    {"2 Title again", 0xe5faf5ea4d0fcb8eull},
    {"3 finalS1", 0x8c8954cbd14082f6ull},
    {"4 finalS2a", 0x557069ce67024ad7ull},
    {"5 finalS2b", 0x1edae4cbace1425dull},
    {"6 finalS3a", 0xf39f69ac03ff8b2eull},
    {"7 finalS3b", 0xf3aea2f5f073ea91ull},
    {"8 finalS3c", 0xa671e2ae5379749eull},
    {"9 finalS4a", 0x7a267163c3e12125ull},
};

struct RunResult {
    std::vector<std::string> order;           // the levels as visited
    std::map<std::string, uint64_t> digests;  // by visit ("2 Title", ...)
    std::map<std::string, int> frames;        // frames spent, by visit
    int total = 0;
};

class FullRun {
public:
    FullRun() {
        Ambleroot::InstallLevelContent();  // what CreateApplication calls
        EXPECT_TRUE(PAL::PumpMessages());
        game = gt::MakeMyGame(&renderer, 0);
    }

    std::string Fade() const {
        class_camera* camera = game->GetRegisteredCamera();
        return camera && camera->GetFadeMachine() ? camera->GetFadeMachine()->GetCurrentStateName() : "";
    }
    std::string Menu() const {
        for (const std::string& line : gd::DigestLines(*game))
            if (line.rfind("menu pages", 0) == 0) return line;
        return "";
    }
    std::string Music() const {
        const Orvane::Sound* music = Ambleroot::FindObject<Orvane::Sound>("music1");
        return music ? music->GetFileName() : "";
    }

    // One frame; a new level's first visible frame records its digest.
    void Step() {
        gt::StepFrame(*game, kFrame);
        ++result.total;
        const uint32_t index = game->GetCurrentLevelIndex();
        if (visits_.empty() || index != current_) {
            current_ = index;
            std::string visit = std::to_string(index) + " " + MyLevelFactory::GetLevelName(static_cast<int32_t>(index));
            if (result.frames.count(visit)) visit += " again";
            visits_.push_back(visit);
            result.order.push_back(visits_.back());
            seenVisible_ = false;
        }
        ++result.frames[visits_.back()];
        if (!seenVisible_ && Fade() == "State_Visible") {
            seenVisible_ = true;
            result.digests[visits_.back()] = gd::Digest(gd::DigestLines(*game));
        }
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // Steps until the level is `index` and visible; false after `limit`.
    bool UntilVisible(uint32_t index, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (game->GetCurrentLevelIndex() == index && Fade() == "State_Visible") return true;
            Step();
        }
        return false;
    }
    void Key(int32_t key, int frames = 1) {
        input.Hold(Input::KeyToVirtualKey[key]);
        Steps(frames);
        input.Hold(Input::KeyToVirtualKey[key], false);
    }
    void ParkMouse() { is::Script::Apply({0, is::Action::MoveTo, 0, 0}, input); }

    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    Core::Ref<gt::TestMyGame> game;
    RunResult result;

private:
    std::vector<std::string> visits_;
    uint32_t current_ = 0;
    bool seenVisible_ = false;
};

RunResult PlayTheGame() {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    FullRun run;
    // Boot: level 0 made in frame 1.
    run.Step();
    EXPECT_EQ(run.game->GetCurrentLevelIndex(), 0u);
    // A key skips to the title (keys held since boot are ignored for the
    // first frames, so it comes once the splash screen shows).
    run.Steps(58);
    run.Key(Input::KeySpace, 2);
    EXPECT_TRUE(run.UntilVisible(2, 200)) << "the title after the skip";
    EXPECT_NE(run.Music().find("title.ogg"), std::string::npos) << run.Music();
    // Start: the mouse in a corner, Down selects "startB", Enter.
    run.ParkMouse();
    run.Steps(2);
    run.Key(Input::KeyDown);
    run.Steps(2);
    EXPECT_EQ(run.Menu(), "menu pages 01 selected 1");
    run.Key(Input::KeyReturn);
    // The stages along their routes.
    for (uint32_t level = 3; level <= 15; ++level) {
        const std::string name = MyLevelFactory::GetLevelName(static_cast<int32_t>(level));
        SCOPED_TRACE(name);
        if (!run.UntilVisible(level, 300)) {
            ADD_FAILURE() << "never reached, in level " << run.game->GetCurrentLevelIndex();
            return run.result;
        }
        run.input.ReleaseAll();
        const rd::Stage* stage = stages.Get(name);
        rd::Driver driver(*stage);
        const FloorPlan::Row* start = stage->level.Find("obj_checkpoint0");
        const int limit =
            rd::RouteFrames(driver.Route(), FloorPlan::Number(*start, "x"), FloorPlan::Number(*start, "y")) + 300;
        for (int i = 0; i < limit && run.game->GetCurrentLevelIndex() == level; ++i) {
            if (!driver.BeforeFrame(run.input)) {
                ADD_FAILURE() << driver.Failure();
                return run.result;
            }
            run.Step();
        }
        run.input.ReleaseAll();
        if (run.game->GetCurrentLevelIndex() != level + 1) {
            ADD_FAILURE() << "still in the stage after " << limit << " frames";
            return run.result;
        }
    }
    // The ending, without input, back to the title with the game won.
    EXPECT_TRUE(run.UntilVisible(16, 200));
    EXPECT_TRUE(run.UntilVisible(2, 400)) << "the title after the ending";
    EXPECT_TRUE(run.game->IsGameWon());
    EXPECT_NE(run.Music().find("won_edit5.ogg"), std::string::npos) << run.Music();
    // Credits: Down until "creditsB" (3), Enter.
    run.ParkMouse();
    run.Steps(2);
    for (int i = 0; i < 5 && run.Menu() != "menu pages 01 selected 3"; ++i) {
        run.Key(Input::KeyDown);
        run.Steps(2);
    }
    EXPECT_EQ(run.Menu(), "menu pages 01 selected 3");
    run.Key(Input::KeyReturn);
    run.Steps(2);
    const auto* credits = Ambleroot::FindObject<Orvane::Sprite>("creditsP");
    EXPECT_TRUE(credits && credits->GetVisible()) << run.Menu();
    // Quit: Escape closes the credits, Escape opens the confirmation, Down
    // twice ("noB", then "yesB"), Enter.
    run.Key(Input::KeyEscape);
    run.Steps(2);
    EXPECT_EQ(run.Menu().substr(0, 13), "menu pages 01");
    run.Key(Input::KeyEscape);
    run.Steps(2);
    EXPECT_EQ(run.Menu().substr(0, 13), "menu pages 02");
    run.Key(Input::KeyDown);
    run.Steps(2);
    EXPECT_EQ(run.Menu(), "menu pages 02 selected 7");
    run.Key(Input::KeyDown);
    run.Steps(2);
    EXPECT_EQ(run.Menu(), "menu pages 02 selected 6");
    run.Key(Input::KeyReturn);
    run.Steps(1);
    EXPECT_FALSE(PAL::PumpMessages()) << "the program ends";
    return run.result;
}

void CheckRecorded(const RunResult& result) {
    const std::vector<std::string> expected = {"0 SplashScreen_Kelvaro", "2 Title", "3 finalS1", "4 finalS2a",
                                               "5 finalS2b", "6 finalS3a", "7 finalS3b", "8 finalS3c",
                                               "9 finalS4a", "10 finalS4b", "11 finalS4c", "12 finalS5a",
                                               "13 finalS5b", "14 finalS6a", "15 finalS6b", "16 finalS6c",
                                               "2 Title again"};
    EXPECT_EQ(result.order, expected);
    for (const auto& digest : result.digests) {
        const auto recorded = kRecorded.find(digest.first);
        if (recorded == kRecorded.end() || recorded->second != digest.second)
            ADD_FAILURE() << "digest of " << digest.first << ": 0x" << std::hex << digest.second;
    }
}

void Print(const RunResult& result) {
    std::printf("frames by level (%d in all):\n", result.total);
    for (const std::string& visit : result.order) std::printf("  %-24s %6d\n", visit.c_str(), result.frames.at(visit));
}

TEST(FullRunTest, BootToTheCreditsAndOutThroughEveryStage) {
    const RunResult result = PlayTheGame();
    Print(result);
    CheckRecorded(result);
}

// Two fresh games in one process: nothing of the first leaks into the
// second.
TEST(FullRunTest, TwoRunsFromFreshGamesAgree) {
    const RunResult first = PlayTheGame();
    const RunResult second = PlayTheGame();
    EXPECT_EQ(first.digests, second.digests);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.total, second.total);
}

}  // namespace
