// The game's screens as a player sees them, written as PNG files for people
// to look at (`make screenshots`, not part of the suite): each level's first
// frame once its fade-in is over (the splash screens, the title, every stage
// and the ending), each stage while its camera still eases in from where
// the party starts ("<stage>_easing") and with its pause menu's "Really
// quit?" note ("<stage>_quit"), the title's options and controls pages, the
// title keeping the selection the pointer left ("title_kept"), and the
// pause menu over the first stage. The game is the real one (MyGame on its
// level factory with the level content), drawn by the window's OpenGL
// renderer at 800 x 600; keys and the mouse come through the fake input as
// in the menu tests.
//
//   AMBLE_SCREENSHOTS=FOLDER game_Ambleroot_Screenshots
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_playMenu.h"
#include "FakeInput.h"
#include "GLDriverPin.h"
#include "GameFixtures.h"
#include "InputScript.h"
#include "TestFiles.h"

namespace {

constexpr int kW = 800, kH = 600;
const uint32_t kTitle = gt::LevelNamed(Ambleroot::kTitleLevel);
const uint32_t kFirstStage = gt::LevelNamed(Ambleroot::kFirstStageLevel);
// Frames after a key for a menu page to open and settle.
constexpr int kSettle = 20;
// Steps of the Down key from nothing selected to the title's "How to play"
// and to the pause menu's "Options".
constexpr int kTitleControls = 4, kPauseOptions = 4;
// Frames from a stage's start to a picture of its camera easing in, under
// the fading black.
constexpr int kEasing = 20;
// The mouse (client pixels, y up) on the title's Start plate, and in a
// corner where nothing lies.
constexpr int32_t kOnStartX = 415, kOnStartY = 285;

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("AMBLE_SCREENSHOTS");
        ASSERT_NE(folder, nullptr) << "AMBLE_SCREENSHOTS names the output folder";
        folder_ = folder;
        Ambleroot::InstallLevelContent();
    }
    void TearDown() override { Ambleroot::RestoreDefaultLayerBuilders(); }

    // The game at `level`, run until its camera is visible; `easing`, when
    // given, is saved after kEasing frames, and the mouse starts at (x, y).
    void Open(uint32_t level, const std::string& easing = "", int32_t x = 0, int32_t y = 0) {
        game_ = Core::Ref<gt::TestMyGame>();
        input_.ReleaseAll();
        MoveMouse(x, y);
        game_ = gt::MakeMyGame(nullptr, level);
        TestSupport::PinGLDriver();
        for (int i = 0; i < 300 && FadeState() != "State_Visible"; ++i) {
            gt::StepFrame(*game_, gt::kFrame);
            if (i + 1 == kEasing && !easing.empty()) Save(easing);
        }
        ASSERT_EQ(FadeState(), "State_Visible") << MyLevelFactory::GetLevelName(static_cast<int32_t>(level));
    }
    void MoveMouse(int32_t x, int32_t y) { is::Script::Apply({0, is::Action::MoveTo, x, y, {}}, input_); }
    std::string FadeState() const {
        class_camera* camera = game_ ? game_->GetRegisteredCamera() : nullptr;
        return camera && camera->GetFadeMachine() ? camera->GetFadeMachine()->GetCurrentStateName() : "";
    }
    void Press(int32_t key, int settle = 3) {
        input_.Hold(Input::KeyToVirtualKey[key]);
        gt::StepFrame(*game_, gt::kFrame);
        input_.Hold(Input::KeyToVirtualKey[key], false);
        for (int i = 0; i < settle; ++i) gt::StepFrame(*game_, gt::kFrame);
    }
    // The frame the last step drew (the back buffer before the next swap).
    void Save(const std::string& name) {
        std::vector<uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4), topFirst(rgba.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        const std::size_t row = static_cast<std::size_t>(kW) * 4;
        for (int y = 0; y < kH; ++y)
            std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                        topFirst.begin() + static_cast<std::ptrdiff_t>((kH - 1 - y) * row));
        const std::string path = folder_ + "/" + name + ".png";
        EXPECT_TRUE(TestSupport::WritePng(path, kW, kH, topFirst)) << path;
        std::printf("screenshot: %s\n", path.c_str());
    }

    ft::FakeInput input_;
    Core::Ref<gt::TestMyGame> game_;
    std::string folder_;
};

TEST_F(Screenshots, EveryLevelAndTheMenuPages) {
    for (uint32_t level = 0; level < static_cast<uint32_t>(Ambleroot::kLevelCount); ++level) {
        const std::string name = MyLevelFactory::GetLevelName(static_cast<int32_t>(level));
        ASSERT_NO_FATAL_FAILURE(Open(level, level >= kFirstStage ? name + "_easing" : ""));
        Save(level < kTitle ? "splash" + std::to_string(level + 1) + "_" + name : name);
        if (level == kTitle) {
            Press(Input::KeyDown), Press(Input::KeyDown), Press(Input::KeyReturn, kSettle);  // "Options"
            Save("title_options");
            ASSERT_NO_FATAL_FAILURE(Open(level));  // the main page again, nothing selected
            for (int i = 0; i < kTitleControls; ++i) Press(Input::KeyDown);
            Press(Input::KeyReturn, kSettle);
            Save("title_controls");
            // The pointer rests on Start as the title comes up, then leaves.
            ASSERT_NO_FATAL_FAILURE(Open(level, "", kOnStartX, kOnStartY));
            MoveMouse(0, 0);
            for (int i = 0; i < 3; ++i) gt::StepFrame(*game_, gt::kFrame);
            Save("title_kept");
        }
        if (level == kFirstStage) {
            Press(Input::KeyEscape, kSettle);
            Save("pause");
            for (int i = 0; i < kPauseOptions; ++i) Press(Input::KeyDown);
            Press(Input::KeyReturn, kSettle);
            Save("pause_options");
            ASSERT_NO_FATAL_FAILURE(Open(level));
        }
        // Pause, Up to "Exit" (from nothing selected), Enter: the note.
        if (dynamic_cast<class_playMenu*>(game_->GetCurrentLevel())) {
            Press(Input::KeyEscape, kSettle);
            Press(Input::KeyUp);
            Press(Input::KeyReturn, kSettle);
            Save(name + "_quit");
        }
    }
    game_ = Core::Ref<gt::TestMyGame>();
}

}  // namespace
