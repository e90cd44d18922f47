// The game from boot to quit in process, on the real levels 0-3:
// the fake input source plays one script at 1/60 s a frame (boot, splash
// skipped by a key, title, the options round trip, start, the stage,
// its pause menu back to the title, exit), and the state digest at the
// script's fixed frames must equal the recorded values. The script runs
// twice in one process: state that leaks from one game into the next shows
// as a different digest.
//
// A recorded digest changes only with a stated reason (a change of what a
// player sees, or of the digest's lines); a failure prints the lines.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_class_camera.h"
#include "FakeInput.h"
#include "GameDigest.h"
#include "GameFixtures.h"
#include "InputScript.h"
#include "Orvane_Sound.h"
#include "PAL_Window.h"

namespace {

using Input::KeyDown;
using Input::KeyEscape;
using Input::KeyReturn;
using Input::KeySpace;
using Input::KeyUp;

// The corner the script parks the mouse in, where no button lies.
constexpr int32_t kCorner = 0;

// Script v1. Frame numbers leave every fade time to end: a fade takes about
// 31 frames each way, and a switch runs two frames after the screen is
// black.
is::Script ScriptV1() {
    is::Script script;
    // 1. Boot on splash 0; Space skips it to the title.
    script.Key(60, KeySpace, 2).Check(140, "title");
    // 2. The options round trip: Down, Down, Enter, Escape.
    script.MoveTo(141, kCorner, kCorner);
    script.Key(145, KeyDown, 1).Key(150, KeyDown, 1).Check(153, "selection 2");
    script.Key(155, KeyReturn, 1).Check(158, "options");
    script.Key(160, KeyEscape, 1).Check(165, "main page");
    // 3. Up to "startB", Enter: the stage.
    script.Key(170, KeyUp, 1).Key(175, KeyReturn, 1).Check(250, "stage");
    // 4. The pause menu back to the title: Escape, Up, Enter, Down, Enter.
    script.MoveTo(251, kCorner, kCorner);
    script.Key(255, KeyEscape, 1).Check(257, "paused");
    script.Key(260, KeyUp, 1).Key(265, KeyReturn, 1).Key(270, KeyDown, 1).Key(275, KeyReturn, 1);
    script.Check(350, "title again");
    // 5. Exit: Escape, Down, Down, Enter.
    script.MoveTo(351, kCorner, kCorner);
    script.Key(355, KeyEscape, 1).Key(360, KeyDown, 1).Key(365, KeyDown, 1).Key(370, KeyReturn, 1);
    script.Check(373, "quit");
    return script;
}

// The recorded digests, by check. "stage" and "paused" were recorded again
// when the script moved from the menu fixture onto the real levels: the
// stage now holds finalS1's whole content (its six chunks, the party and
// the mechanisms of its Main layer) besides the same HUD; the splash
// screens and the title build exactly what the fixture built, so their
// digests stayed.
const std::map<std::string, uint64_t> kRecorded = {
    {"title", 0x7b5e2a1ef1371281ull},       {"selection 2", 0xde931b98b679f864ull},
    {"options", 0xdf9637e29d9fe84bull},     {"main page", 0xf8f1bbecd9928052ull},
    {"stage", 0xc9c4221096909ad7ull},       {"paused", 0xe8539053e176a375ull},
    {"title again", 0x735a50f506af37ccull}, {"quit", 0xf61dcec1de9d2d19ull},
};

float MusicVolume() {
    const Orvane::Sound* music = Ambleroot::FindObject<Orvane::Sound>("music1");
    return music ? music->GetVolume() : -1.0f;
}

// One game through the script: the digest at every check, and what the
// checks assert on the way.
std::map<std::string, uint64_t> RunScriptV1() {
    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    Ambleroot::InstallLevelContent();
    EXPECT_TRUE(PAL::PumpMessages());  // no quit left from before
    Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, 0);
    std::map<std::string, uint64_t> digests;
    ScriptV1().Run(*game, input, [&](const is::Row& row) {
        SCOPED_TRACE(row.label);
        const std::vector<std::string> lines = gd::DigestLines(*game);
        digests[row.label] = gd::Digest(lines);
        const auto recorded = kRecorded.find(row.label);
        if (recorded == kRecorded.end() || recorded->second != digests[row.label]) {
            char text[32];
            std::snprintf(text, sizeof text, "0x%016" PRIx64, digests[row.label]);
            ADD_FAILURE() << "digest " << text << " at frame " << row.frame << ":\n" << gd::Joined(lines);
        }
        const std::string fade =
            game->GetRegisteredCamera() ? game->GetRegisteredCamera()->GetFadeMachine()->GetCurrentStateName() : "";
        if (row.label == "title" || row.label == "title again") {
            EXPECT_EQ(game->GetCurrentLevelIndex(), 2u);
            EXPECT_EQ(fade, "State_Visible");
            EXPECT_FALSE(game->IsPaused());
            EXPECT_EQ(MusicVolume(), 1.0f);  // also after leaving through the pause menu
        } else if (row.label == "selection 2") {
            EXPECT_EQ(gd::DigestLines(*game)[3], "menu pages 01 selected 2");
        } else if (row.label == "options") {
            EXPECT_EQ(Ambleroot::FindObject<Orvane::Sprite>("volBar")->GetCurrentFrameIndex(), 10);
        } else if (row.label == "stage") {
            EXPECT_EQ(game->GetCurrentLevelIndex(), 3u);
            EXPECT_EQ(fade, "State_Visible");
            EXPECT_EQ(MusicVolume(), 1.0f);
        } else if (row.label == "paused") {
            EXPECT_TRUE(game->IsPaused());
            EXPECT_EQ(MusicVolume(), 0.5f);
        } else if (row.label == "quit") {
            EXPECT_FALSE(PAL::PumpMessages());
        }
    });
    return digests;
}

TEST(EndToEndTest, BootToQuitThroughTheMenusGivesTheRecordedDigestsTwice) {
    const std::map<std::string, uint64_t> first = RunScriptV1();
    EXPECT_EQ(first.size(), kRecorded.size());
    const std::map<std::string, uint64_t> second = RunScriptV1();
    EXPECT_EQ(first, second);
}

}  // namespace
