// The level change with fade on MyGame and its factory (every level with a
// fade screen), the camera's fade machine, follow, pan, bounds, music and
// relink, and the splash screens' timeline at 1/60 s a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_splashScreen.h"
#include "Core_ClassRegistry.h"
#include "FakeInput.h"
#include "GameFixtures.h"
#include "Internal_Keyboard.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Sound.h"

namespace {

using gt::kFrame;

// The levels by their names in the level list.
const uint32_t kTitle = gt::LevelNamed(Ambleroot::kTitleLevel);
const uint32_t kFinalS1 = gt::LevelNamed(Ambleroot::kFirstStageLevel);
const uint32_t kFinalS2a = gt::LevelNamed("finalS2a");
const uint32_t kEnding = gt::LevelNamed(Ambleroot::kEndingLevel);
// PAL virtual keys of the mouse buttons.
constexpr int kVirtualMiddleButton = 4;
constexpr int kVirtualRightButton = 2;

class LevelChangeTest : public ::testing::Test {
protected:
    LevelChangeTest() { builders.SetRange(0, Ambleroot::kLevelCount - 1, 0, &gt::PlaceFadeScreen); }

    void Start(uint32_t level) { game = gt::MakeMyGame(&renderer, level); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) gt::StepFrame(*game, kFrame);
    }
    class_camera* Camera() const { return game->GetRegisteredCamera(); }
    std::string FadeState() const {
        return Camera() ? Camera()->GetFadeMachine()->GetCurrentStateName() : std::string("no camera");
    }
    // Steps until the fade machine is in `state`; the frames it took (a
    // deadline of `limit` frames).
    int StepUntilState(const std::string& state, int limit = 200) {
        int frames = 0;
        while (FadeState() != state && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
    // Steps until the current level is `index`; the frames it took.
    int StepUntilLevel(uint32_t index, int limit = 1000) {
        int frames = 0;
        while (game->GetCurrentLevelIndex() != index && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
    Orvane::Sprite* FadeScreen() const { return Ambleroot::FindObject<Orvane::Sprite>("obj_fadeScreen"); }

    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    Core::Ref<gt::TestMyGame> game;
};

// ---------------------------------------------------------------- fades

TEST_F(LevelChangeTest, TheFadeInTakesHalfASecondAndRaisesTheMusicWithIt) {
    Start(kFinalS1);
    Step(2);  // frame 2: the camera starts and its machine enters "State_Black"
    ASSERT_EQ(FadeState(), "State_Black");
    Orvane::Sound* music = Camera()->GetMusic();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetFileName(), game->GetDirectory() + "\\Resources\\Sounds\\outdoor_edit2.ogg");
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.0f);
    EXPECT_TRUE(FadeScreen()->GetVisible());

    int fading = 0;
    for (Step(); FadeState() == "State_FadeToVisible"; Step()) {
        ++fading;
        const float opacity = FadeScreen()->GetOpacity();
        if (opacity <= 1.0f) {
            EXPECT_FLOAT_EQ(music->GetVolume(), 1.0f - opacity) << fading;
        }
        ASSERT_LT(fading, 100);
    }
    EXPECT_EQ(FadeState(), "State_Visible");
    EXPECT_NEAR(fading, 30, 1);
    EXPECT_FALSE(FadeScreen()->GetVisible());
    Step();
    EXPECT_FLOAT_EQ(music->GetVolume(), 1.0f);
    EXPECT_TRUE(game->IsGameplayActive());
}

TEST_F(LevelChangeTest, ARequestFadesOutThenSwitchesAndTheNewLevelFadesIn) {
    Start(kFinalS1);
    Step(2);
    StepUntilState("State_Visible");
    ASSERT_TRUE(game->RequestLevelChange("finalS2a"));
    EXPECT_FALSE(game->RequestLevelChange("finalS3a"));  // the first request wins
    EXPECT_FALSE(game->IsGameplayActive());
    Orvane::Sound* music = Camera()->GetMusic();
    Step();
    EXPECT_EQ(FadeState(), "State_FadeToBlack");
    EXPECT_TRUE(FadeScreen()->GetVisible());
    int fading = 1;
    for (; FadeState() == "State_FadeToBlack"; Step()) {
        const float opacity = FadeScreen()->GetOpacity();
        if (opacity <= 1.0f) {
            EXPECT_FLOAT_EQ(music->GetVolume(), 1.0f - opacity) << fading;
        }
        ++fading;
        ASSERT_LT(fading, 100);
    }
    EXPECT_NEAR(fading, 31, 1);
    ASSERT_EQ(FadeState(), "State_Black");
    // The next pre-level hook requests the level, the frame after switches.
    Step();
    EXPECT_TRUE(game->IsLevelChangePending());
    EXPECT_FALSE(game->IsFadeChangePending());
    EXPECT_EQ(game->GetCurrentLevelIndex(), kFinalS1);
    Step();
    EXPECT_EQ(game->GetCurrentLevelIndex(), kFinalS2a);
    EXPECT_EQ(FadeState(), "State_Black");
    EXPECT_TRUE(game->IsGameplayActive());
    EXPECT_NEAR(StepUntilState("State_Visible"), 31, 1);
}

TEST_F(LevelChangeTest, ARequestDuringTheFadeInFinishesItFirst) {
    Start(kFinalS1);
    Step(2);
    Step(10);
    ASSERT_EQ(FadeState(), "State_FadeToVisible");
    ASSERT_TRUE(game->RequestLevelChange("Title"));
    std::vector<std::string> states;
    while (game->GetCurrentLevelIndex() == kFinalS1 && states.size() < 200) {
        Step();
        if (game->GetCurrentLevelIndex() == kFinalS1) states.push_back(FadeState());
    }
    // Still fading in, one step visible, fading out, black.
    const auto visible = std::find(states.begin(), states.end(), "State_Visible");
    ASSERT_NE(visible, states.end());
    EXPECT_TRUE(std::all_of(states.begin(), visible, [](const std::string& s) { return s == "State_FadeToVisible"; }));
    EXPECT_EQ(*(visible + 1), "State_FadeToBlack");
    EXPECT_EQ(std::count(states.begin(), states.end(), "State_Visible"), 1);
    EXPECT_EQ(states.back(), "State_Black");
    EXPECT_EQ(game->GetCurrentLevelIndex(), kTitle);
}

TEST_F(LevelChangeTest, ARequestWhileStillBlackSwitchesWithoutShowingTheLevel) {
    Start(kFinalS1);
    Step(2);
    ASSERT_EQ(FadeState(), "State_Black");
    ASSERT_TRUE(game->RequestLevelChange("NextStage"));
    Step();
    EXPECT_EQ(FadeState(), "State_Black");
    EXPECT_TRUE(FadeScreen()->GetVisible());
    EXPECT_FLOAT_EQ(FadeScreen()->GetOpacity(), 1.0f);
    Step();
    EXPECT_EQ(game->GetCurrentLevelIndex(), kFinalS2a);
}

TEST_F(LevelChangeTest, FadesRunWhilePausedAndTheMusicPlaysAtHalfVolume) {
    Start(kFinalS1);
    Step();
    game->SetPaused(true);
    Step();
    EXPECT_NEAR(StepUntilState("State_Visible"), 31, 1);
    Step();
    EXPECT_FLOAT_EQ(Camera()->GetMusic()->GetVolume(), 0.5f);
    ASSERT_TRUE(game->RequestLevelChange("finalS2a"));
    EXPECT_NEAR(StepUntilState("State_Black"), 32, 1);
    EXPECT_EQ(StepUntilLevel(kFinalS2a), 2);
    EXPECT_FALSE(game->IsPaused());  // the play level's start
}

TEST_F(LevelChangeTest, RequestsForNoLevelAreRefusedBeforeAnyFade) {
    Start(kEnding);
    Step(2);
    StepUntilState("State_Visible");
    for (const char* name : {"NextStage", "finalS6C", "", "nowhere"}) {
        EXPECT_FALSE(game->RequestLevelChange(name)) << name;
        EXPECT_FALSE(game->IsFadeChangePending()) << name;
    }
    Step(5);
    EXPECT_EQ(FadeState(), "State_Visible");
    EXPECT_FALSE(FadeScreen()->GetVisible());
    EXPECT_EQ(game->GetCurrentLevelIndex(), kEnding);
    EXPECT_TRUE(game->RequestLevelChange("Title"));
}

// A request made in the first frame of a level by an object of an earlier
// layer than the camera's (the camera has not started yet).
struct Probe {
    static inline int asked = 0;
    static inline bool taken = true;
};

class RequestingObject : public Orvane::GameObject {
public:
    void Update(float) override {
        if (Probe::asked++ == 0) Probe::taken = Ambleroot::GetMyGame()->RequestLevelChange("Title");
    }
};

void PlaceRequestingObject(MyLevelFactory&, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    Core::Ref<RequestingObject> object = new RequestingObject();
    object->SetName("obj_bridge");
    layer.AddGameObject(object.Get());
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

TEST_F(LevelChangeTest, ARequestBeforeTheNewCameraStartsIsRefused) {
    builders.Set(kFinalS2a, 2, &PlaceRequestingObject);
    Start(kFinalS1);
    Step(2);
    StepUntilState("State_Visible");
    const int32_t oldCamera = Camera()->GetHandle();
    ASSERT_TRUE(game->RequestLevelChange("finalS2a"));
    StepUntilLevel(kFinalS2a);
    // The switch frame: the old camera ended with its level and is gone; the
    // object's request found no camera and was spent.
    EXPECT_EQ(Probe::asked, 1);
    EXPECT_FALSE(Probe::taken);
    EXPECT_EQ(Ambleroot::Resolve<class_camera>(oldCamera), nullptr);
    EXPECT_FALSE(game->IsFadeChangePending());
    ASSERT_NE(Camera(), nullptr);
    EXPECT_NE(Camera()->GetHandle(), oldCamera);
    // The level goes on.
    EXPECT_NEAR(StepUntilState("State_Visible"), 31, 1);
    EXPECT_EQ(game->GetCurrentLevelIndex(), kFinalS2a);
}

TEST_F(LevelChangeTest, NoCameraMeansNoRequestAndNoBlackScreen) {
    Start(kFinalS1);
    EXPECT_FALSE(game->RequestLevelChange("Title"));
    EXPECT_FALSE(game->IsScreenBlack());
    Step();  // the level exists; its camera starts with the first tick
    EXPECT_EQ(Camera(), nullptr);
    EXPECT_FALSE(game->RequestLevelChange("Title"));
    Step();
    EXPECT_NE(Camera(), nullptr);
    EXPECT_TRUE(game->IsScreenBlack());
}

// ---------------------------------------------------------------- splash screens

TEST_F(LevelChangeTest, TheSplashScreensRunOnTheirTimersToTheTitle) {
    Start(0);
    Step();  // frame 1
    // Each splash counts its 3 s down from its first tick; in 1/60 s steps
    // (float) that takes 181 ticks. Its request in the next tick fades out
    // in 30 steps, the next pre-level hook hands the level to the framework
    // and the frame after switches. The first screen's first tick is frame
    // 2, the second's the frame of its switch.
    const int toSecond = StepUntilLevel(1);
    const int toTitle = StepUntilLevel(kTitle);
    EXPECT_EQ(toSecond, 181 + 1 + 30 + 2);
    EXPECT_EQ(toTitle, 181 + 30 + 2);
    EXPECT_EQ(1 + toSecond + toTitle, 428);
    EXPECT_FALSE(game->IsGameWon());
}

TEST_F(LevelChangeTest, AKeyHeldFromTheFirstFrameSkipsToTheTitle) {
    input.Hold(Input::KeyToVirtualKey[Input::KeySpace]);
    Start(0);
    std::vector<uint32_t> levels;
    for (int frame = 1; frame <= 200 && game->GetCurrentLevelIndex() != kTitle; ++frame) {
        Step();
        levels.push_back(game->GetCurrentLevelIndex());
    }
    ASSERT_EQ(levels.back(), kTitle);
    EXPECT_EQ(std::count(levels.begin(), levels.end(), 1u), 0);
    // The keyboard ignores a key held since its creation for 120 updates
    // (frames 2 to 121) and takes it in the 121st; the request of frame 122
    // fades out in 30 steps, is handed over in frame 153 and switches in
    // frame 154.
    EXPECT_EQ(levels.size(), 154u);
}

TEST_F(LevelChangeTest, TheRightButtonSkipsAndTheMiddleButtonDoesNot) {
    Start(0);
    Step(40);
    auto* splash = dynamic_cast<class_splashScreen*>(game->GetCurrentLevel());
    ASSERT_NE(splash, nullptr);
    input.Hold(kVirtualMiddleButton);
    Step();
    input.ReleaseAll();
    Step(3);
    EXPECT_FALSE(splash->IsRequestMade());
    input.Hold(kVirtualRightButton);
    Step();
    input.ReleaseAll();
    EXPECT_TRUE(splash->IsRequestMade());
    EXPECT_EQ(game->GetPendingLevelName(), "Title");
}

TEST_F(LevelChangeTest, AKeyInTheFirstTickIsAskedAgainOnceTheCameraHasStarted) {
    input.Hold(Input::KeyToVirtualKey[Input::KeySpace]);
    Start(0);
    Step();
    Input::Keyboard::GetInstance()->ClearResetState();
    auto* splash = dynamic_cast<class_splashScreen*>(game->GetCurrentLevel());
    ASSERT_NE(splash, nullptr);
    Step();  // frame 2: the level's update runs before the camera starts
    EXPECT_FALSE(splash->IsRequestMade());
    EXPECT_FALSE(game->IsFadeChangePending());
    ASSERT_NE(Camera(), nullptr);
    Step();  // frame 3: asked again and taken
    EXPECT_TRUE(splash->IsRequestMade());
    EXPECT_EQ(game->GetPendingLevelName(), "Title");
}

TEST_F(LevelChangeTest, TheEndingRunOutWinsTheGameAndTheTitlePlaysItsMusic) {
    Start(kEnding);
    Step();
    const auto* ending = dynamic_cast<class_splashScreen*>(game->GetCurrentLevel());
    ASSERT_NE(ending, nullptr) << "the ending is a splash screen";
    EXPECT_FLOAT_EQ(ending->GetTimeLeft(), 5.0f);
    EXPECT_NE(StepUntilLevel(kTitle), 1000);
    EXPECT_TRUE(game->IsGameWon());
    Step();  // the title's camera starts
    ASSERT_NE(Camera(), nullptr);
    ASSERT_NE(Camera()->GetMusic(), nullptr);
    EXPECT_EQ(Camera()->GetMusic()->GetFileName(), game->GetDirectory() + "\\Resources\\Sounds\\won_edit5.ogg");
}

TEST_F(LevelChangeTest, SkippingTheEndingDoesNotWinTheGame) {
    Start(kEnding);
    Step(40);
    input.Hold(Input::KeyToVirtualKey[Input::KeyReturn]);
    Step();
    input.ReleaseAll();
    EXPECT_EQ(game->GetPendingLevelName(), "Title");
    StepUntilLevel(kTitle);
    EXPECT_FALSE(game->IsGameWon());
    Step();
    ASSERT_NE(Camera(), nullptr);
    ASSERT_NE(Camera()->GetMusic(), nullptr);
    EXPECT_EQ(Camera()->GetMusic()->GetFileName(), game->GetDirectory() + "\\Resources\\Sounds\\title.ogg");
}

// ---------------------------------------------------------------- camera

Math::Vector2D g_target;

void PlaceTarget(MyLevelFactory&, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    layer.AddGameObject(gt::MakeSprite("spr_target", "obj_target", 0, g_target).Get());
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

TEST_F(LevelChangeTest, TheEndingsCameraEasesOntoItsTargetAndSnaps) {
    g_target = Math::Vector2D(516.0f + 300.0f, -604.0f - 120.0f);
    builders.Set(kEnding, 2, &PlaceTarget);
    Start(kEnding);
    Step();
    Step();  // the camera starts and makes its first follow step
    class_camera* camera = Camera();
    ASSERT_TRUE(camera->IsFollowing());
    ASSERT_NE(camera->GetTarget(), nullptr);
    // The first step does not move; then each step covers ramp / 5 of the
    // distance, the ramp growing by dt while the goal stays over 1 away.
    Math::Vector2D position(516.0f, -604.0f);
    float ramp = kFrame;
    EXPECT_EQ(camera->GetPosition(), position);
    EXPECT_FLOAT_EQ(camera->GetRampTime(), ramp);
    int frames = 0;
    while (true) {
        Step();
        ++frames;
        ASSERT_LT(frames, 200);
        const float dx = g_target.x - position.x;
        const float dy = g_target.y - position.y;
        const bool away = std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f;
        if (!away) break;
        if (std::fabs(dx) > 1.0f) position.x = position.x + ramp * dx / 5.0f;
        if (std::fabs(dy) > 1.0f) position.y = position.y + ramp * dy / 5.0f;
        ramp += kFrame;
        EXPECT_FLOAT_EQ(camera->GetPositionX(), position.x) << frames;
        EXPECT_FLOAT_EQ(camera->GetPositionY(), position.y) << frames;
        EXPECT_FLOAT_EQ(camera->GetRampTime(), ramp) << frames;
    }
    EXPECT_EQ(camera->GetPositionX(), g_target.x);
    EXPECT_EQ(camera->GetPositionY(), g_target.y);
    EXPECT_EQ(camera->GetRampTime(), 0.0f);
}

// A machine that holds the game off makes frames of seconds (a stage's first
// frame also counts the time its load took). The camera still arrives from
// every side, and no step takes it farther from its goal than it was. A frame
// of 0.1 s or less adds its whole length to the ramp, as a player's frames
// always did. The ending's camera eases onto "obj_target"; the rows run only
// the camera's own update (the ending's timer would end the level).
TEST_F(LevelChangeTest, TheCameraArrivesThroughFramesOfSeconds) {
    const struct {
        float first, then;
        const char* why;
    } frames[] = {
        {kFrame, kFrame, "a player's frames"},
        {0.02f, 0.02f, "a slow player's frames"},
        {0.05f, 0.05f, "frames of a machine at 20 frames a second"},
        {0.1f, 0.1f, "the longest frame whose time the ramp counts in full"},
        {0.2f, 0.2f, "just past it"},
        {0.5f, 0.5f, "a machine at two frames a second"},
        {1.0f, 1.0f, "counted in full, the ramp reaches 5 (a step onto the goal) before 10"},
        {2.0f, 2.0f, "counted in full, the ramp passed 10 while the camera was still away: it swung off"},
        {3.0f, 3.0f, "the same, sooner"},
        {12.0f, kFrame, "one frame of 12 s (a stage's load held off), then a player's frames"},
        {3.0f, kFrame, "one frame of 3 s, then a player's frames"},
        {30.0f, 30.0f, "a game held off for half a minute a frame"},
    };
    const struct {
        float x, y;
        const char* why;
    } sides[] = {
        {300.0f, -120.0f, "right and down"},
        {-300.0f, 120.0f, "left and up"},
        {300.0f, 120.0f, "right and up"},
        {-300.0f, -120.0f, "left and down"},
        {0.0f, 200.0f, "straight up: the other axis stays put"},
        {-250.0f, 0.0f, "straight left"},
    };
    for (const auto& side : sides) {
        g_target = Math::Vector2D(516.0f + side.x, -604.0f + side.y);
        builders.Set(kEnding, 2, &PlaceTarget);
        for (const auto& row : frames) {
            SCOPED_TRACE(std::string(side.why) + "; " + row.why);
            Start(kEnding);
            Step(2);  // the camera starts and makes its first follow step
            class_camera* camera = Camera();
            ASSERT_TRUE(camera->IsFollowing());
            const Math::Vector2D goal = camera->ClampToBounds(*camera->GetTarget());
            const float awayX = std::fabs(goal.x - camera->GetPositionX());
            const float awayY = std::fabs(goal.y - camera->GetPositionY());
            ASSERT_GT(std::max(awayX, awayY), 100.0f);
            int count = 0;
            while (camera->GetPosition() != goal) {
                const float frame = count == 0 ? row.first : row.then;
                const float ramp = camera->GetRampTime();
                camera->Update(frame);
                ++count;
                ASSERT_LE(std::fabs(goal.x - camera->GetPositionX()), awayX) << "frame " << count;
                ASSERT_LE(std::fabs(goal.y - camera->GetPositionY()), awayY) << "frame " << count;
                if (frame <= 0.1f && camera->GetPosition() != goal)
                    ASSERT_EQ(camera->GetRampTime(), ramp + frame) << "frame " << count;
                ASSERT_LT(count, 200);
            }
            EXPECT_EQ(camera->GetRampTime(), 0.0f);
        }
    }
}

TEST_F(LevelChangeTest, APanReturnsToThePreviousTargetAfterItsTime) {
    g_target = Math::Vector2D(516.0f, -604.0f);
    builders.Set(kEnding, 2, &PlaceTarget);
    Start(kEnding);
    Step(2);
    class_camera* camera = Camera();
    Orvane::GameObject* party = camera->GetTarget();
    ASSERT_NE(party, nullptr);
    Core::Ref<Orvane::Sprite> lever = gt::MakeSprite("spr_lever", "lever0", 2, Math::Vector2D(900.0f, -300.0f));
    game->GetCurrentLevel()->GetLayer(2)->AddGameObject(lever.Get());
    camera->SetTarget(lever.Get(), false, true, 2.0f);
    EXPECT_EQ(camera->GetPreviousTarget(), party);
    float timer = 2.0f;
    int frames = 0;
    while (timer > 0.0f) {
        EXPECT_EQ(camera->GetTarget(), lever.Get()) << frames;
        Step();
        timer -= kFrame;
        ++frames;
    }
    EXPECT_EQ(camera->GetTarget(), party);
    EXPECT_NEAR(frames, 120, 1);
    EXPECT_GT(camera->GetPositionX(), 516.0f);  // it went some way toward the lever
    // Moving now puts the camera on its target at once.
    camera->SetTarget(lever.Get(), true, false, 0.0f);
    EXPECT_EQ(camera->GetPosition(), Math::Vector2D(900.0f, -300.0f));
}

std::vector<Math::Vector2D> g_tiles;

void PlaceTileMaps(MyLevelFactory&, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    for (std::size_t i = 0; i < g_tiles.size(); ++i) {
        layer.AddGameObject(gt::MakeSprite("spr_floor", "tileMap" + std::to_string(i), -1, g_tiles[i]).Get());
    }
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

TEST_F(LevelChangeTest, TheBoundsAreTheTileMapsLessTheHalfView) {
    // tan(22.5 taken as radians) x 724.264, as 800 x 600 halves: 404.03
    // across and 303.02 up.
    const float h = std::tan(0.5f * 45.0f) * 724.264f;
    ASSERT_NEAR(h, 404.03f, 0.01f);
    const float across = 800.0f * h / 800.0f;
    const float up = 600.0f * h / 800.0f;
    struct Row {
        std::vector<Math::Vector2D> tiles;
        class_camera::Bounds bounds;  // top, left, right, bottom
    };
    const Row rows[] = {
        // Two chunks: x 0..1536, y -512..512.
        {{{0, 0}, {1024, -512}}, {512 - up, 0 + across, 1536 - across, -512 + up}},
        // One chunk, narrower and lower than the view: both pairs swapped.
        {{{0, 0}}, {0 + up, 512 - across, 0 + across, 512 - up}},
        // None: the start values, shrunk and swapped.
        {{}, {9999 + up, -9999 - across, 9999 + across, -9999 - up}},
    };
    builders.Set(kFinalS1, 2, &PlaceTileMaps);
    Start(kFinalS1);
    for (const Row& row : rows) {
        g_tiles = row.tiles;
        game->GoToLevel(kFinalS1);
        Step(2);
        const class_camera::Bounds& bounds = Camera()->GetBounds();
        EXPECT_FLOAT_EQ(bounds.top, row.bounds.top) << row.tiles.size();
        EXPECT_FLOAT_EQ(bounds.left, row.bounds.left) << row.tiles.size();
        EXPECT_FLOAT_EQ(bounds.right, row.bounds.right) << row.tiles.size();
        EXPECT_FLOAT_EQ(bounds.bottom, row.bounds.bottom) << row.tiles.size();
        EXPECT_FALSE(Camera()->IsFollowing());
    }
    EXPECT_NEAR(Camera()->GetBounds().right, 10403.03f, 0.01f);
}

TEST(LevelMusicTest, EachLevelNameHasItsTrack) {
    struct Row {
        const char* level;
        bool won;
        const char* track;  // null: no music
    };
    const Row rows[] = {
        {"Title", false, "title.ogg"},
        {"Title", true, "won_edit5.ogg"},
        {"finalS1", false, "outdoor_edit2.ogg"},
        {"finalS2b", true, "outdoor_edit2.ogg"},
        {"finalS3c", false, "cave_edit.ogg"},
        {"finalS4a", false, "castle_edit.ogg"},
        {"finalS5b", false, "castle_edit.ogg"},
        {"finalS6a", false, "grabbed_jewel_edit3.ogg"},
        {"finalS6b", false, "grabbed_jewel_edit3.ogg"},
        {"finalS6c", false, "won_edit5.ogg"},
        {"SplashScreen_Kelvaro", true, nullptr},
        {"SplashScreen_Orvane", false, nullptr},
        {"finalS6", false, nullptr},
        {"title", false, nullptr},
    };
    for (const Row& row : rows) {
        const char* track = Ambleroot::LevelMusic(row.level, row.won);
        EXPECT_EQ(std::string(track ? track : "-"), std::string(row.track ? row.track : "-")) << row.level;
    }
}

TEST_F(LevelChangeTest, SplashScreensHaveNoMusic) {
    Start(0);
    Step(2);
    EXPECT_FALSE(Camera()->IsMusicOn());
    EXPECT_EQ(Camera()->GetMusic(), nullptr);
}

TEST_F(LevelChangeTest, ACameraMadeByTheRegistryRelinksInARunningLevelWithoutMoving) {
    Start(kFinalS1);
    Step(2);
    StepUntilState("State_Visible");
    class_camera* levelCamera = Camera();
    Core::Ref<class_camera> loaded = dynamic_cast<class_camera*>(Core::ClassRegistry::Create("class_camera"));
    ASSERT_NE(loaded, nullptr);
    loaded->SetPosition(Math::Vector2D(123.0f, 45.0f));
    loaded->Relink();
    EXPECT_EQ(Camera(), loaded.Get());
    EXPECT_EQ(loaded->GetFadeScreen(), FadeScreen());
    EXPECT_EQ(loaded->GetMusic(), levelCamera->GetMusic());
    EXPECT_TRUE(loaded->IsMusicOn());
    EXPECT_TRUE(loaded->IsFadeInRequested(0.0f));
    EXPECT_FALSE(loaded->IsFadeOutRequested(0.0f));
    EXPECT_EQ(loaded->GetPosition(), Math::Vector2D(123.0f, 45.0f));
    EXPECT_EQ(loaded->GetFadeMachine()->GetCurrentStateName(), "State_Black");
    // Its end gives the registration up.
    loaded.Reset();
    EXPECT_EQ(Camera(), nullptr);
    EXPECT_FALSE(game->RequestLevelChange("Title"));
}

}  // namespace
