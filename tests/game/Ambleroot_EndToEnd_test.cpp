// The game from boot to quit in process, on the real splash screens, title
// and first stage:
// the fake input source plays one script at 1/60 s a frame (boot, splash
// skipped by a key, title, the options round trip, start, the stage,
// its pause menu back to the title, exit), and the state digest at the
// script's fixed frames must equal the recorded values. The script runs
// twice in one process: state that leaks from one game into the next shows
// as a different digest. Script v2 plays the party on the fixture stage of
// PartyStage.h the same way, with the branch of its two-checkpoint variant.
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
#include "PartyStage.h"

namespace {

using Input::KeyDown;
using Input::KeyEscape;
using Input::KeyL;
using Input::KeyReturn;
using Input::KeyRight;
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
// digests stayed. "stage" and "paused" again when the digest took in the
// chunks' tiles, when every stage gained its margin map (layer 1), when
// finalS1's west wall was thickened over its hidden fence, and when the
// margin map left the cells under the chunks empty.
const std::map<std::string, uint64_t> kRecorded = {
    {"title", 0x7b5e2a1ef1371281ull},       {"selection 2", 0xde931b98b679f864ull}, {"options", 0xdf9637e29d9fe84bull},
    {"main page", 0xf8f1bbecd9928052ull},   {"stage", 0xa034e2a0f594cfbfull},       {"paused", 0x47168ce59a303459ull},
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
            EXPECT_EQ(game->GetCurrentLevelIndex(), gt::LevelNamed(Ambleroot::kTitleLevel));
            EXPECT_EQ(fade, "State_Visible");
            EXPECT_FALSE(game->IsPaused());
            EXPECT_EQ(MusicVolume(), 1.0f);  // also after leaving through the pause menu
        } else if (row.label == "selection 2") {
            EXPECT_EQ(gd::DigestLines(*game)[3], "menu pages 01 selected 2");
        } else if (row.label == "options") {
            EXPECT_EQ(Ambleroot::FindObject<Orvane::Sprite>("volBar")->GetCurrentFrameIndex(), 10);
        } else if (row.label == "stage") {
            EXPECT_EQ(game->GetCurrentLevelIndex(), gt::LevelNamed(Ambleroot::kFirstStageLevel));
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

// ---------------------------------------------------------------- v2: the party

// Script v2, on the fixture stage (PartyStage.h) reached from the title as
// in v1. From checkpoint 0 (x 104) the party walks right 80 frames (160 px)
// to checkpoint 1 (x 264), the lep joining on the way; up one frame and
// Space: the gob's rock hits the lever 100 px up, the camera pans to its
// Appear target for 2 s, the lep's gold lands; down into the water hole and
// back at checkpoint 1; Escape with Right held (frozen); Escape again; right
// to the exit segment (x 400), released before the fade-out ends.
is::Script ScriptV2() {
    is::Script script;
    script.Key(60, KeySpace, 2);
    script.MoveTo(141, kCorner, kCorner);
    script.Key(170, KeyDown, 1).Key(175, KeyReturn, 1).Check(250, "stage");
    script.Key(260, KeyRight, 80).Check(345, "joined, checkpoint 1");
    script.Key(350, KeyUp, 1).Key(355, KeySpace, 1).Check(400, "lever");
    script.Check(520, "camera back");
    script.Key(530, KeyDown, 30).Check(565, "respawned");
    script.Key(570, KeyEscape, 1).Key(575, KeyRight, 20).Check(590, "paused");
    script.Key(600, KeyEscape, 1).Check(605, "resumed");
    script.Key(610, KeyRight, 75).Check(780, "next stage");
    return script;
}

// The branch of the two-checkpoint variant: L, step off, die.
is::Script ScriptV2Branch() {
    is::Script script;
    script.Key(60, KeySpace, 2);
    script.MoveTo(141, kCorner, kCorner);
    script.Key(170, KeyDown, 1).Key(175, KeyReturn, 1).Check(250, "branch stage");
    script.Key(260, KeyL, 1).Check(265, "skipped");
    script.Key(270, KeyDown, 30).Check(310, "fell past the last checkpoint");
    return script;
}

// The recorded digests of v2 and its branch, by check; those on a stage
// recorded again when the digest took in the chunks' tiles; "lever" and
// "camera back" again when the camera came to go below the map by the HUD
// bar's height (the stage's one chunk is lower than the view, so the
// camera's swapped range of heights shrank, and the lever's pan stops
// lower).
const std::map<std::string, uint64_t> kRecordedV2 = {
    {"stage", 0x51b35df6c846f910ull},
    {"joined, checkpoint 1", 0x20fd98d47a1fd6cfull},
    {"lever", 0x7fa9c860d741bf26ull},
    {"camera back", 0x59ca17de87f36148ull},
    {"respawned", 0xadc298afa6adbff3ull},
    {"paused", 0xd79aeed24ae50d8cull},
    {"resumed", 0xc1d8aa479d6fb2a6ull},
    {"next stage", 0xbfa23f8409683255ull},
    {"branch stage", 0xc09845e0afbeed73ull},
    {"skipped", 0x29bb1edc80724d04ull},
    {"fell past the last checkpoint", 0xf1120f68d20a8f6aull},
};

bool SoundPlayed(MyGame& game, const std::string& file) {
    std::vector<Orvane::GameObject*> sounds;
    game.GetCurrentLevel()->GetLayer(1)->GetGameObjectsByName("sound1", sounds);
    for (Orvane::GameObject* object : sounds) {
        const auto* sound = dynamic_cast<Orvane::Sound*>(object);
        if (sound && sound->GetFileName().find(file) != std::string::npos) return true;
    }
    return false;
}

std::map<std::string, uint64_t> RunScriptV2(const is::Script& script, bool withJoin) {
    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    mc::InstallMenuContent();
    ps::InstallFixtureStage(builders, withJoin);
    EXPECT_TRUE(PAL::PumpMessages());
    Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, 0);
    std::map<std::string, uint64_t> digests;
    bool heldWhilePaused = false;
    float pausedX = 0.0f;
    script.Run(*game, input, [&](const is::Row& row) {
        SCOPED_TRACE(row.label);
        const std::vector<std::string> lines = gd::DigestLines(*game);
        digests[row.label] = gd::Digest(lines);
        const auto recorded = kRecordedV2.find(row.label);
        if (recorded == kRecordedV2.end() || recorded->second != digests[row.label]) {
            char text[32];
            std::snprintf(text, sizeof text, "0x%016" PRIx64, digests[row.label]);
            ADD_FAILURE() << "digest " << text << " at frame " << row.frame << ":\n" << gd::Joined(lines);
        }
        auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        auto* camera = game->GetRegisteredCamera();
        const ps::FixtureStage stage;
        if (row.label == "stage" || row.label == "branch stage") {
            EXPECT_EQ(game->GetCurrentLevelIndex(), gt::LevelNamed(Ambleroot::kFirstStageLevel));
            ASSERT_NE(controller, nullptr);
            EXPECT_EQ(controller->GetPosition(), stage.kCheckpoint0);
        } else if (row.label == "joined, checkpoint 1") {
            EXPECT_EQ(controller->GetPartyCount(), 2);
            EXPECT_NE(Ambleroot::FindObject<class_character_lep>("obj_character1"), nullptr);
            EXPECT_EQ(controller->GetCurrentCheckpoint(), 1);
            EXPECT_TRUE(SoundPlayed(*game, "checkPt.ogg"));
            EXPECT_EQ(controller->GetPosition(), stage.kCheckpoint1);
        } else if (row.label == "lever") {
            EXPECT_EQ(Ambleroot::FindObject<Orvane::Sprite>("obj_lever1")->GetCurrentFrameIndex(), 1);
            EXPECT_TRUE(Ambleroot::FindObject<Orvane::Sprite>("obj_lever1Appear")->GetVisible());
            EXPECT_EQ(Ambleroot::FindObject<Orvane::Sprite>("obj_lever1Destroy"), nullptr);
            EXPECT_NE(camera->GetTarget(), controller) << "panning to the Appear target";
        } else if (row.label == "camera back") {
            EXPECT_EQ(camera->GetTarget(), controller);
            EXPECT_NE(Ambleroot::FindObject<Orvane::Sprite>("obj_groundGold"), nullptr) << "the lep's gold landed";
        } else if (row.label == "respawned") {
            EXPECT_TRUE(SoundPlayed(*game, "drop_into_river.ogg"));
            EXPECT_EQ(controller->GetPositionX(), stage.kCheckpoint1.x);
            EXPECT_EQ(controller->GetPositionY(), stage.kCheckpoint1.y);
        } else if (row.label == "paused") {
            EXPECT_TRUE(game->IsPaused());
            heldWhilePaused = true;
            pausedX = controller->GetPositionX();
            EXPECT_EQ(pausedX, stage.kCheckpoint1.x) << "frozen while Right is held";
        } else if (row.label == "resumed") {
            EXPECT_FALSE(game->IsPaused());
            EXPECT_EQ(controller->GetPositionX(), pausedX);
        } else if (row.label == "next stage") {
            EXPECT_EQ(game->GetCurrentLevelIndex(), gt::LevelNamed(Ambleroot::kFirstStageLevel) + 1);
            EXPECT_EQ(game->GetCurrentLevel()->GetNameRef(), "finalS2a");
            EXPECT_EQ(game->GetLocalKeyboard()->IsPressed(KeyRight), false);
        } else if (row.label == "skipped") {
            EXPECT_EQ(controller->GetPosition(), stage.kCheckpoint1);
        } else if (row.label == "fell past the last checkpoint") {
            EXPECT_EQ(controller->GetCurrentCheckpoint(), 2) << "counted past the list";
            EXPECT_TRUE(SoundPlayed(*game, "drop_into_river.ogg"));
            EXPECT_EQ(controller->GetPositionX(), stage.kCheckpoint1.x);
        }
    });
    EXPECT_TRUE(heldWhilePaused || !withJoin);
    return digests;
}

TEST(EndToEndTest, ThePartyOnTheFixtureStageGivesTheRecordedDigestsTwice) {
    const std::map<std::string, uint64_t> first = RunScriptV2(ScriptV2(), true);
    const std::map<std::string, uint64_t> branch = RunScriptV2(ScriptV2Branch(), false);
    EXPECT_EQ(first.size() + branch.size(), kRecordedV2.size());
    EXPECT_EQ(RunScriptV2(ScriptV2(), true), first);
    EXPECT_EQ(RunScriptV2(ScriptV2Branch(), false), branch);
}

}  // namespace
