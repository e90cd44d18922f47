// The GUI under real X input: xdotool finds the window by its title, gives
// it the keyboard focus, and through XTEST clicks a button and drags a
// scroll bar's thumb; keys are tapped (XKeyTap.h) to type into a text edit,
// move the focus with Tab and press Return, while the program pumps its
// messages and runs GUI frames on the system input source. Every click and
// key falls between two input updates, and xdotool's pointer motion is
// absolute: the test sees what a user of a remote desktop or a virtual
// machine sees. A tap's press and release reach the X server together, so no
// key is ever held, however long the machine holds the test off (the text
// edit would repeat a held key). Every step waits for the state it causes
// (with a bound that only a hang reaches).
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Core_Clock.h"
#include "GuiHarness.h"
#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Gui_ScrollBar.h"
#include "Gui_TextEdit.h"
#include "HangBound.h"
#include "PAL_Window.h"
#include "Scratch.h"

// Last: the X11 headers define macros that clash with engine names.
#include <SDL_syswm.h>

#include "XKeyTap.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const char* const kTitle = "Ambleroot GUI input test";

struct ClickCount {
    int clicks = 0;
    void OnClick(GUI::Control*) { ++clicks; }
};

// One xdotool command run in the background (the program keeps pumping
// meanwhile); its output and exit status land in files of its own.
class Xdotool {
public:
    explicit Xdotool(const std::string& arguments) {
        static int serial = 0;
        const std::string stem = TestSupport::Scratch("gui-xdotool-" + std::to_string(serial++));
        out_ = stem + ".out";
        status_ = stem + ".status";
        std::remove(out_.c_str());
        std::remove(status_.c_str());
        // The status file appears whole: written aside, then renamed.
        const std::string command = "(timeout " + std::to_string(TestSupport::kHangSeconds) + " xdotool " + arguments +
                                    " >" + out_ + " 2>&1; echo $? >" + status_ + ".part; mv " + status_ + ".part " +
                                    status_ + ") &";
        started_ = std::system(command.c_str()) == 0;
    }
    ~Xdotool() {
        std::remove(out_.c_str());
        std::remove(status_.c_str());
    }
    bool Started() const { return started_; }
    // The exit status once the command has ended, else -1.
    int ExitCode() const {
        std::ifstream in(status_);
        int status = -1;
        return in >> status ? status : -1;
    }
    std::string Output() const {
        std::ifstream in(out_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string out_, status_;
    bool started_ = false;
};

unsigned long XWindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

class RealGuiInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(gui_.Open(kWidth, kHeight)) << "no window or assets (is an X server running?)";
        gui_.UseSystemInput();
        gui_.Window().SetTitle(kTitle);

        form_ = new GUI::Form();
        form_->SetControlSize(Math::Vector2D(600, 440));
        form_->SetPosition(Math::Vector2D(20, 20));
        edit_ = new GUI::TextEdit();  // tab order: the edit, then the button, then the bar
        edit_->SetControlSize(Math::Vector2D(300, 150));
        edit_->SetPosition(Math::Vector2D(20, 200));
        form_->AddControl(edit_);
        button_ = new GUI::Button();
        button_->SetControlSize(Math::Vector2D(100, 30));
        button_->SetPosition(Math::Vector2D(400, 300));
        button_->SetText("OK");
        GUI::AddCallback(button_->Click, &count_, &ClickCount::OnClick);
        form_->AddControl(button_);
        bar_ = new GUI::ScrollBar(GUI::ScrollBar::Horizontal);
        bar_->SetControlSize(Math::Vector2D(300, 16));
        bar_->SetPosition(Math::Vector2D(20, 60));
        bar_->SetMaximum(100);
        form_->AddControl(bar_);
        gui_.Hud().AddForm(form_);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "no X display for the key taps";
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    // GUI frames until `done` holds; false for a hang.
    bool FramesUntil(const std::function<bool()>& done, double deadlineMs = TestSupport::kHangMs) {
        Core::Stopwatch watch;
        watch.Start();
        for (;;) {
            PAL::PumpMessages();
            gui_.Frame(1.0f / 60.0f);
            if (done()) return true;
            if (watch.GetElapsedMilliseconds() > deadlineMs) return false;
            SDL_Delay(5);
        }
    }
    // Runs an xdotool command to its end while the frames go on.
    ::testing::AssertionResult Run(const std::string& arguments) {
        Xdotool command(arguments);
        if (!command.Started()) return ::testing::AssertionFailure() << "xdotool did not start";
        if (!FramesUntil([&] { return command.ExitCode() >= 0; }))
            return ::testing::AssertionFailure() << "xdotool " << arguments << " did not end";
        if (command.ExitCode() != 0)
            return ::testing::AssertionFailure() << "xdotool " << arguments << ": " << command.Output();
        return ::testing::AssertionSuccess();
    }
    // The window's point of a GUI point (y up from the bottom row).
    std::string At(float x, float y) const {
        return std::to_string(static_cast<int>(x)) + " " + std::to_string(kHeight - 1 - static_cast<int>(y));
    }
    // Puts the pointer on the control's point and waits until the GUI hovers
    // the control there, so a press that follows goes down over it.
    ::testing::AssertionResult Point(GUI::Control* control, float x, float y) {
        ::testing::AssertionResult moved = Run("mousemove --window " + window_ + " " + At(x, y));
        if (!moved) return moved;
        const Math::Vector2D target(std::floor(x), std::floor(y));
        if (!FramesUntil([&] { return gui_.Hud().GetHovered() == control && GUI::GetMousePosition().IsEqual(target); }))
            return ::testing::AssertionFailure()
                   << "the pointer did not come over the control: at (" << GUI::GetMousePosition().x << ", "
                   << GUI::GetMousePosition().y << "), hovered " << gui_.Hud().GetHovered();
        return ::testing::AssertionSuccess();
    }
    // A tap of the key named by its keysym ("h", "Tab") on the focused window.
    ::testing::AssertionResult Key(const std::string& key) {
        if (!gt::TapKey(display_, key.c_str())) return ::testing::AssertionFailure() << "could not tap " << key;
        return ::testing::AssertionSuccess();
    }

    TestSupport::GuiHarness gui_;
    GUI::Form* form_ = nullptr;
    GUI::TextEdit* edit_ = nullptr;
    GUI::Button* button_ = nullptr;
    GUI::ScrollBar* bar_ = nullptr;
    ClickCount count_;
    std::string window_;
    Display* display_ = nullptr;
};

}  // namespace

TEST_F(RealGuiInput, ClickTypeTabAndDragWithXdotool) {
    // The window by its title: xdotool waits until it is mapped (bounded),
    // and it is this test's own window.
    {
        Xdotool search(std::string("search --sync --onlyvisible --name '^") + kTitle + "$'");
        ASSERT_TRUE(search.Started());
        ASSERT_TRUE(FramesUntil([&] { return search.ExitCode() >= 0; })) << "xdotool search did not end";
        ASSERT_EQ(search.ExitCode(), 0) << search.Output();
        std::istringstream ids(search.Output());
        unsigned long id = 0;
        ASSERT_TRUE(ids >> id) << search.Output();
        ASSERT_EQ(id, XWindowId(gui_.Window().GetHandle())) << "another window has this title";
        window_ = std::to_string(id);
    }
    ASSERT_TRUE(Run("windowraise " + window_ + " windowfocus --sync " + window_));

    // A click on the button: pressed and released between two frames.
    const GUI::NRectangle button = button_->GetRectangle();
    ASSERT_TRUE(Point(button_, button.x + 50, button.y + 15));
    ASSERT_TRUE(Run("click 1"));
    ASSERT_TRUE(FramesUntil([&] { return count_.clicks == 1; })) << count_.clicks << " clicks";

    // Typing into the text edit after a click on it.
    const GUI::NRectangle edit = edit_->GetRectangle();
    ASSERT_TRUE(Point(edit_, edit.x + 100, edit.y + 100));
    ASSERT_TRUE(Run("click 1"));
    ASSERT_TRUE(FramesUntil([&] { return gui_.Hud().IsSelected(edit_) && edit_->GetFocused(); }));
    // One key at a time: the text edit types one new key a frame, and two
    // keys could fall into one frame of a slow (sanitizer) build.
    for (const char* typed : {"h", "hi"}) {
        const std::string text = typed;
        ASSERT_TRUE(Key(text.substr(text.size() - 1)));
        ASSERT_TRUE(FramesUntil([&] { return edit_->GetText() == text; })) << '"' << edit_->GetText() << '"';
    }

    // Tab takes the focus to the button; Return then clicks it, and the
    // text edit takes neither key.
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(FramesUntil([&] { return button_->GetFocused(); }));
    EXPECT_FALSE(edit_->GetFocused());
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(FramesUntil([&] { return count_.clicks == 2; })) << count_.clicks << " clicks";
    for (int i = 0; i < 5; ++i) FramesUntil([] { return true; });
    EXPECT_EQ(edit_->GetText(), "hi");

    // Dragging the thumb 60 pixels to the right moves the value in
    // proportion: the thumb's travel spans the whole range.
    const Math::Vector2D thumb = bar_->GetThumbPosition();
    const float thumbX = thumb.x + bar_->GetThumbWidth() / 2.0f, thumbY = thumb.y + bar_->GetThumbHeight() / 2.0f;
    const float travel = bar_->GetWidth() - 32.0f - bar_->GetThumbLength();
    ASSERT_GT(travel, 60.0f);
    ASSERT_TRUE(Point(bar_, thumbX, thumbY));
    ASSERT_TRUE(Run("mousedown 1"));
    ASSERT_TRUE(FramesUntil([&] { return bar_->IsDragging(); }));
    ASSERT_TRUE(Run("mousemove --window " + window_ + " " + At(thumbX + 60, thumbY)));
    const float expected = 100.0f * 60.0f / travel;
    ASSERT_TRUE(FramesUntil([&] { return std::abs(bar_->GetValue() - expected) < 0.5f; }))
        << bar_->GetValue() << " instead of " << expected;
    ASSERT_TRUE(Run("mouseup 1"));
    ASSERT_TRUE(FramesUntil([&] { return !bar_->IsDragging(); }));
    EXPECT_NEAR(bar_->GetValue(), expected, 0.5f);
    EXPECT_EQ(count_.clicks, 2);
    gui_.Draw();
}
