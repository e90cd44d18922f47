#pragma once
// The whole game played once through, in process, at 1/60 s a frame, on
// the game's own application (MyGame on MyLevelFactory with the level
// content installed as CreateApplication installs it; the scene drawn into
// the recording renderer, display switches recorded): boot, a key skips
// the splash screen, the title's "startB", every stage along its route
// (RouteDriver.h), the ending without input, the title again with the game
// won, its credits page, and out through the exit confirmation. Checks
// along the way are gtest expectations.
//
//   fr::RunResult result = fr::PlayTheGame(levelsFolder, "Resources");
//   result.order, result.digests (first visible frame), result.frames
//
// `onFrame`, when given, gets every frame's time in milliseconds on the
// calling thread's CPU clock (only the game's frame is timed, not the
// driver; other programs' load moves it far less than the wall clock), its
// level visit, and whether the frame switched levels.
//
// Played (Frames::kPlayed) the run takes the path a player's start takes
// instead: the scene drawn on the game's own window and presented every
// frame (Frames::kPlayedFullScreen: that window full screen, as the game
// sets it, filling the display and drawn scaled when the display is larger), each frame timed on the wall clock from its start to its
// presentation, and the splash screens played through without a key at
// 60 frames a second of real time, as a player sees them (what the game
// does in the background meanwhile has the time it has in play). From the
// title on, frames follow each other without waiting.
//
// A player reads the title for seconds, time in which the game makes the
// first stage's pictures ahead: the run gives the title that time before
// its first key, at a player's pace when played and, recorded, without a
// frame (so the recorded frames stay the same).
//
// Route::kExits plays a shorter run for the level switches: each stage
// runs at a player's pace until the game has made the next level's
// pictures ahead (at least kExitAfterFrames), then takes its exit, the
// request the party's exit rule makes ("NextStage"), without walking there.
//
// `routes`, when given, are the stages the routes are planned on and the
// route searches kept for them (rd::KeptSearches), read before the run:
// the run then searches only where no search is kept. Without, the run
// reads the stages and searches every step as it plans it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "FakeInput.h"
#include "GameDigest.h"
#include "GameFixtures.h"
#include "HangBound.h"
#include "InputScript.h"
#include "Orvane_Sound.h"
#include "PAL_Window.h"
#include "ProcessCpu.h"
#include "RouteDriver.h"

namespace fr {

enum class Frames { kRecorded, kPlayed, kPlayedFullScreen };
// Every stage along its route, or straight to its exit.
enum class Route { kFull, kExits };
constexpr int kExitAfterFrames = 60;

inline bool IsPlayed(Frames frames) { return frames != Frames::kRecorded; }

using FrameHook = std::function<void(double ms, const std::string& visit, bool switched)>;

struct RunResult {
    std::vector<std::string> order;           // the levels as visited
    std::map<std::string, uint64_t> digests;  // by visit ("2 Title", ...)
    std::map<std::string, int> frames;        // frames spent, by visit
    int total = 0;
};

class FullRun {
public:
    explicit FullRun(FrameHook hook, Frames frames = Frames::kRecorded) : hook_(std::move(hook)), frames_(frames) {
        renderer.logging = false;          // nothing reads it, and over 8,000 frames its growth would cost seconds
        Ambleroot::InstallLevelContent();  // what CreateApplication calls
        EXPECT_TRUE(PAL::PumpMessages());
        game = gt::MakeMyGame(IsPlayed(frames) ? nullptr : &renderer, 0,
                              frames == Frames::kPlayedFullScreen ? gt::FullScreenSettings() : gt::WindowSettings());
        // Played frames are paced here, outside their timing.
        if (IsPlayed(frames)) game->SetFrameLimiterEnabled(false);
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
        const double ms = IsPlayed(frames_) ? PlayedFrame() : RecordedFrame();
        ++result.total;
        const uint32_t index = game->GetCurrentLevelIndex();
        const bool switched = visits_.empty() || index != current_;
        if (switched) {
            current_ = index;
            std::string visit = std::to_string(index) + " " + MyLevelFactory::GetLevelName(static_cast<int32_t>(index));
            if (result.frames.count(visit)) visit += " again";
            visits_.push_back(visit);
            result.order.push_back(visits_.back());
            seenVisible_ = false;
        }
        ++result.frames[visits_.back()];
        if (hook_) hook_(ms, visits_.back(), switched);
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
    // Played, steps at a player's pace while the game makes the next
    // level's pictures ahead; recorded, waits for its thread without a
    // frame (what is left needs frames). False when it is still at it after
    // `seconds`.
    bool UntilMadeAhead(double seconds) {
        using namespace std::chrono;
        const auto end = Clock::now() + duration_cast<Clock::duration>(duration<double>(seconds));
        while (IsPlayed(frames_) ? game->IsLoadingAhead() : game->IsPreloadRunning()) {
            if (Clock::now() > end) return false;
            if (IsPlayed(frames_)) {
                Step();
            } else {
                std::this_thread::sleep_for(milliseconds(2));
            }
        }
        return true;
    }
    void Key(int32_t key, int frames = 1) {
        input.Hold(Input::KeyToVirtualKey[key]);
        Steps(frames);
        input.Hold(Input::KeyToVirtualKey[key], false);
    }
    void ParkMouse() { is::Script::Apply({0, is::Action::MoveTo, 0, 0, ""}, input); }
    // Played: the frames from here on follow each other without waiting.
    void StopPacing() { paced_ = false; }
    Frames GetFrames() const { return frames_; }

    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    Core::Ref<gt::TestMyGame> game;
    RunResult result;

private:
    using Clock = std::chrono::steady_clock;

    double RecordedFrame() {
        const double begin = TestSupport::ThreadCpuSeconds();
        gt::StepFrame(*game, gt::kFrame);
        return (TestSupport::ThreadCpuSeconds() - begin) * 1000.0;
    }
    double PlayedFrame() {
        const Clock::time_point now = Clock::now();
        if (paced_ && next_ > now) std::this_thread::sleep_until(next_);
        const Clock::time_point begin = Clock::now();
        next_ = std::max(next_, begin - kFramePeriod) + kFramePeriod;
        game->BeginFrame();
        gt::StepFrame(*game, gt::kFrame);
        game->EndFrame();
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    }

    static constexpr Clock::duration kFramePeriod = std::chrono::microseconds(16667);
    FrameHook hook_;
    Frames frames_;
    bool paced_ = true;
    Clock::time_point next_{};
    std::vector<std::string> visits_;
    uint32_t current_ = 0;
    bool seenVisible_ = false;
};

// What the routes are planned on, and the searches kept for them.
struct Routes {
    Routes(const std::string& levelsFolder, const std::string& resources) : stages(levelsFolder, resources) {}
    rd::Stages stages;
    rd::KeptSearches kept;
};

// `resources`: the generated Resources folder the routes are searched on.
inline RunResult PlayTheGame(const std::string& levelsFolder, const std::string& resources = "Resources",
                             FrameHook hook = {}, Frames frames = Frames::kRecorded, Route route = Route::kFull,
                             Routes* routes = nullptr) {
    std::unique_ptr<rd::Stages> own;
    if (route == Route::kFull && !routes) own = std::make_unique<rd::Stages>(levelsFolder, resources);
    const rd::Stages* stages = routes ? &routes->stages : own.get();
    rd::KeptSearches* kept = routes ? &routes->kept : nullptr;
    const uint32_t title = gt::LevelNamed(Ambleroot::kTitleLevel), ending = gt::LevelNamed(Ambleroot::kEndingLevel);
    const Ambleroot::LevelEntry& titleEntry = Ambleroot::kLevelList[title];
    FullRun run(std::move(hook), frames);
    // Boot: level 0 made in frame 1.
    run.Step();
    EXPECT_EQ(run.game->GetCurrentLevelIndex(), 0u);
    if (IsPlayed(frames)) {
        // The splash screens played through.
        EXPECT_TRUE(run.UntilVisible(title, 1200)) << "the title after the splash screens";
    } else {
        // A key skips to the title (keys held since boot are ignored for the
        // first frames, so it comes once the splash screen shows).
        run.Steps(58);
        run.Key(Input::KeySpace, 2);
        EXPECT_TRUE(run.UntilVisible(title, 200)) << "the title after the skip";
    }
    EXPECT_TRUE(run.UntilMadeAhead(TestSupport::kHangSeconds))
        << "the first stage's pictures made while the title shows";
    if (route == Route::kFull) run.StopPacing();
    EXPECT_NE(run.Music().find(titleEntry.music), std::string::npos) << run.Music();
    // Start: the mouse in a corner, Down selects "startB", Enter.
    run.ParkMouse();
    run.Steps(2);
    run.Key(Input::KeyDown);
    run.Steps(2);
    EXPECT_EQ(run.Menu(), "menu pages 01 selected 1");
    run.Key(Input::KeyReturn);
    // The stages along their routes, each exit to the next level.
    for (const int32_t stageLevel : gt::StageLevels()) {
        const auto level = static_cast<uint32_t>(stageLevel);
        const std::string name = MyLevelFactory::GetLevelName(static_cast<int32_t>(level));
        SCOPED_TRACE(name);
        if (!run.UntilVisible(level, 300)) {
            ADD_FAILURE() << "never reached, in level " << run.game->GetCurrentLevelIndex();
            return run.result;
        }
        run.input.ReleaseAll();
        if (route == Route::kExits) {
            for (int i = 0; i < kExitAfterFrames || run.game->IsLoadingAhead(); ++i) {
                if (i == 3600) {
                    ADD_FAILURE() << "the next level's pictures still made after " << i << " frames";
                    break;
                }
                run.Step();
            }
            EXPECT_TRUE(run.game->RequestLevelChange(Ambleroot::GameShell::kNextStage));
            for (int i = 0; i < 300 && run.game->GetCurrentLevelIndex() == level; ++i) run.Step();
            EXPECT_EQ(run.game->GetCurrentLevelIndex(), level + 1);
            continue;
        }
        const rd::Stage* stage = stages->Get(name);
        rd::Driver driver(*stage, kept);
        const int limit = rd::DryRun(*stage, kept).frames + 300;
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
    EXPECT_TRUE(run.UntilVisible(ending, 200));
    EXPECT_TRUE(run.UntilVisible(title, 400)) << "the title after the ending";
    EXPECT_TRUE(run.game->IsGameWon());
    EXPECT_NE(run.Music().find(titleEntry.musicWon), std::string::npos) << run.Music();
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

}  // namespace fr
