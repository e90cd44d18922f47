// The game on a display of its own: full screen on screens without an
// 800 x 600 mode, with and without a window manager; the window and the
// pointer after a round trip between full screen and a window; and the game
// ending by itself when its display goes away. Each test starts an X server
// of a given screen size (Xvfb, with or without a window manager) and runs
// the game's own application in this process, frame by frame as the
// engine's entry does, on the system input source; the pointer is warped on
// the screen, clicks come from xdotool (XTEST), and what a player sees is
// read from the screen's pixels. Expected places come from the screen and
// the window as the X server has them: the 800 x 600 picture scaled to fit a
// full screen (one factor, centred), unscaled in a window. The game whose
// display goes away runs in a process of its own (saving_game) and says why
// it ended.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_class_camera.h"
#include "Core_Initializer.h"
#include "Engine_Run.h"
#include "HangBound.h"
#include "Internal_Mouse.h"
#include "Math_Frustum.h"
#include "Orvane_Level.h"
#include "Orvane_Sprite.h"
#include "PAL_Display.h"
#include "PAL_System.h"
#include "PAL_Window.h"
#include "PAL_WindowX11.h"

// Last: the X11 headers define macros that clash with engine names.
#include <SDL_syswm.h>
#include "OwnXServer.h"
#include "XPixel.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;

using gt::Rgb;

std::string Text(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool Near(const Rgb& c, const Rgb& expected) {
    return std::abs(c.r - expected.r) <= 6 && std::abs(c.g - expected.g) <= 6 && std::abs(c.b - expected.b) <= 6;
}

// Colours of the title picture, with a point of each in the picture's pixels
// (y from the top) away from every label. The buttons are shaded top to
// bottom by about 1.5 levels a pixel, well within the match's margin.
const Rgb kStartGreen{116, 164, 104};   // the "Start" button
const Rgb kButtonPurple{107, 84, 171};  // the buttons below it
const Rgb kBlack{0, 0, 0};
constexpr int kStartPoint[2] = {360, 300};
constexpr int kOptionsPoint[2] = {300, 430};

// An X server of its own screen size, named by DISPLAY from then on (for
// this process and what it starts), with the window manager when asked.
class OwnDisplay {
public:
    ~OwnDisplay() { Stop(); }

    // Ends the server (this process's own connection first, which would
    // otherwise end this process with it), then the window manager.
    void Stop() {
        if (x_) XCloseDisplay(x_);
        x_ = nullptr;
        server_.Stop();
        windowManager_.Stop();
    }

    ::testing::AssertionResult Start(int width, int height, bool windowManager) {
        const std::string name = server_.Start(width, height);
        if (name.empty()) return ::testing::AssertionFailure() << "Xvfb did not start";
        ::setenv("DISPLAY", name.c_str(), 1);
        ::unsetenv("XAUTHORITY");
        x_ = XOpenDisplay(nullptr);
        if (!x_) return ::testing::AssertionFailure() << "cannot open display " << name;
        if (windowManager && !StartWindowManager()) return ::testing::AssertionFailure() << "no window manager";
        return ::testing::AssertionSuccess();
    }

    Display* X() const { return x_; }
    ::Window Root() const { return DefaultRootWindow(x_); }

    // The colour of a screen pixel.
    Rgb Pixel(int x, int y) const { return gt::ReadXPixel(x_, Root(), x, y); }

    void WarpPointer(int x, int y) const {
        XWarpPointer(x_, None, Root(), 0, 0, 0, 0, x, y);
        XSync(x_, False);
    }

private:
    // Started, then waited for until it announces itself on the root window.
    bool StartWindowManager() {
        if (!windowManager_.Start({"evilwm", "-fn", "fixed", "-bw", "0"})) return false;
        const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
        while (Clock::now() < end) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(x_, Root(), check, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
            if (data) XFree(data);
            if (type != None) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    gt::OwnXServer server_;
    gt::ChildProcess windowManager_;
    Display* x_ = nullptr;
};

// Where the picture lies on the screen: its corner and factor.
struct Placement {
    double left = 0.0, top = 0.0, scale = 1.0;

    // The screen pixel at the centre of a picture pixel (y from the top).
    void Screen(int pictureX, int pictureY, int& x, int& y) const {
        x = static_cast<int>(std::floor(left + (pictureX + 0.5) * scale));
        y = static_cast<int>(std::floor(top + (pictureY + 0.5) * scale));
    }
};

// The game's own application, run as the engine's entry runs it.
class DisplayTest : public ::testing::Test {
protected:
    // The application, then SDL's hold on the display, go before the display.
    void TearDown() override {
        if (app_) app_->Shutdown();
        app_.Reset();
        Math::FreeFrustumScratch();
        SDL_Quit();
    }

    ::testing::AssertionResult StartGame(int screenWidth, int screenHeight, bool windowManager) {
        if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
            return ::testing::AssertionFailure() << "xdotool and Xvfb are needed";
        ::testing::AssertionResult display = display_.Start(screenWidth, screenHeight, windowManager);
        if (!display) return display;
        Math::CreateFrustumScratch();
        app_ = CreateApplication("");
        if (!app_) return ::testing::AssertionFailure() << "no application";
        return ::testing::AssertionSuccess();
    }

    MyGame& Game() { return *Ambleroot::GetMyGame(); }

    bool Frame() {
        if (!PAL::PumpMessages()) return false;
        app_->BeginFrame();
        app_->Update();
        app_->EndFrame();
        return true;
    }

    // Frames until `done` holds; false for a hang.
    bool RunUntil(const std::function<bool()>& done) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
        while (Clock::now() < end) {
            if (!Frame()) return false;
            if (done()) return true;
        }
        return done();
    }

    // Up to `count` frames until `done` holds.
    bool FramesUntil(int count, const std::function<bool()>& done) {
        for (int i = 0; i < count; ++i) {
            if (!Frame()) return false;
            if (done()) return true;
        }
        return done();
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    bool OnVisibleTitle() {
        Orvane::Level* level = Game().GetCurrentLevel();
        class_camera* camera = Game().GetRegisteredCamera();
        return level && level->GetName() == "Title" && camera && camera->GetFadeMachine() &&
               camera->GetFadeMachine()->GetCurrentStateName() == std::string("State_Visible");
    }

    // The game's window as the X server has it: corner on the screen, size.
    void WindowArea(int& left, int& top, int& width, int& height) {
        left = top = width = height = 0;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(Game().GetWindow().GetHandle(), &info)) return;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_.X(), info.info.x11.window, &attributes)) return;
        ::Window child = 0;
        XTranslateCoordinates(display_.X(), info.info.x11.window, display_.Root(), 0, 0, &left, &top, &child);
        width = attributes.width;
        height = attributes.height;
    }

    // The picture in the window: scaled to fit it in full screen, unscaled
    // in a window; centred either way.
    Placement PictureOnScreen() {
        int left, top, width, height;
        WindowArea(left, top, width, height);
        Placement p;
        p.scale = Game().IsFullScreen() ? std::min(static_cast<double>(width) / kPictureWidth,
                                                   static_cast<double>(height) / kPictureHeight)
                                        : 1.0;
        p.left = left + std::floor((width - kPictureWidth * p.scale) / 2.0);
        p.top = top + std::ceil((height - kPictureHeight * p.scale) / 2.0);
        return p;
    }

    // The centre of a sprite of the title (the level's origin is the
    // picture's centre, y up), in the picture's pixels, y from the top.
    static void SpriteCentre(const char* name, int& x, int& y) {
        Orvane::Sprite* sprite = Ambleroot::FindObject<Orvane::Sprite>(name);
        ASSERT_NE(sprite, nullptr) << name;
        x = kPictureWidth / 2 + static_cast<int>(std::lround(sprite->GetPosition().x));
        y = kPictureHeight / 2 - static_cast<int>(std::lround(sprite->GetPosition().y));
    }

    // The pointer onto a picture pixel, frames until the game's cursor has
    // followed it.
    void PointAt(int pictureX, int pictureY) {
        int x = 0, y = 0;
        PictureOnScreen().Screen(pictureX, pictureY, x, y);
        display_.WarpPointer(x, y);
        RunFrames(10);
    }

    // A click of the left button by xdotool while the frames run, then a
    // few frames more.
    bool Click() {
        gt::ChildProcess xdotool;
        if (!xdotool.Start({"xdotool", "click", "1"})) return false;
        const bool ended = RunUntil([&] { return xdotool.Ended(); });
        RunFrames(5);
        return ended;
    }

    // Clicks a sprite's centre until `done` holds (a click can fall while
    // the menu is busy), at most three times. The click has reached the game
    // once xdotool has ended: the frames after it, not the time, say whether
    // it took.
    bool ClickSprite(const char* name, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            int x = 0, y = 0;
            SpriteCentre(name, x, y);
            PointAt(x, y);
            if (!Click()) return false;
            if (FramesUntil(180, done)) return true;
        }
        return false;
    }

    static bool Visible(const char* name) {
        Orvane::Sprite* sprite = Ambleroot::FindObject<Orvane::Sprite>(name);
        return sprite && sprite->GetVisible();
    }

    // The title in full screen on a WxH screen, with a window manager or
    // without (the game then covers the screen itself): the picture scaled
    // and centred, and a click on "optionsB" opens the options.
    void TitleFillsTheScreen(int screenWidth, int screenHeight, bool windowManager) {
        ASSERT_TRUE(StartGame(screenWidth, screenHeight, windowManager));
        // Off the buttons before the title comes up: a selection the pointer
        // left on "Start" would stay lit.
        display_.WarpPointer(1, 1);
        bool exact = false, sized = false;
        for (const PAL::DisplayMode& m : PAL::ListDisplayModes()) {
            exact = exact || (m.width == kPictureWidth && m.height == kPictureHeight);
            sized = sized || (m.width == screenWidth && m.height == screenHeight);
        }
        ASSERT_FALSE(exact) << "the screen offers an 800 x 600 mode";
        ASSERT_TRUE(sized) << "the screen's own mode is not listed";
        ASSERT_TRUE(Game().IsFullScreen());

        ASSERT_TRUE(RunUntil([&] {
            int left, top, width, height;
            WindowArea(left, top, width, height);
            return OnVisibleTitle() && width == screenWidth && height == screenHeight;
        })) << "no title on the whole screen";
        display_.WarpPointer(1, 1);  // over no button
        RunFrames(10);

        const Placement p = PictureOnScreen();
        const struct {
            const char* what;
            const int* point;
            Rgb colour;
        } pixels[] = {
            {"the Start button", kStartPoint, kStartGreen},
            {"the Options button", kOptionsPoint, kButtonPurple},
        };
        for (const auto& pixel : pixels) {
            int x = 0, y = 0;
            p.Screen(pixel.point[0], pixel.point[1], x, y);
            const Rgb seen = display_.Pixel(x, y);
            EXPECT_TRUE(Near(seen, pixel.colour))
                << pixel.what << " at screen (" << x << ", " << y << "): " << Text(seen);
        }
        if (p.left >= 1.0) {
            const Rgb left = display_.Pixel(0, screenHeight / 2);
            const Rgb right = display_.Pixel(screenWidth - 1, screenHeight / 2);
            EXPECT_TRUE(Near(left, kBlack)) << "left bar " << Text(left);
            EXPECT_TRUE(Near(right, kBlack)) << "right bar " << Text(right);
        }

        int x = 0, y = 0;
        SpriteCentre("optionsB", x, y);
        PointAt(x, y);
        Input::Mouse* mouse = Input::Mouse::GetInstance();
        ASSERT_NE(mouse, nullptr);
        EXPECT_EQ(mouse->GetPositionX(), x) << "the game reads the pointer on its picture";
        EXPECT_EQ(mouse->GetPositionY(), kPictureHeight - 1 - y);
        EXPECT_TRUE(ClickSprite("optionsB", [] { return Visible("fullScreenB"); })) << "the options did not open";
    }

    // The game in a process of its own on a 1024 x 768 display of its own,
    // with a window manager or without, saving into a slot before every
    // frame; at moments from its first save on (in frames that last up to a
    // second under the sanitizers on a busy machine), the display's server
    // is stopped under it. The game ends by itself (its exit made) with the
    // lost display's exit code, and each slot holds a whole save, which the
    // game loads. The waits for the game bound only a hang.
    void TheGameEndsWhenItsDisplayGoesAway(bool windowManager) {
        const std::string helper = std::string(PAL::GetExecutableDirectory()) + "/saving_game";
        ASSERT_EQ(::access(helper.c_str(), X_OK), 0) << "build the saving_game target first: " << helper;
        std::vector<std::string> slots;
        for (int delayMs : {0, 150, 400}) {
            SCOPED_TRACE("stopped " + std::to_string(delayMs) + " ms after the first save");
            // In the game's own Saves folder, named for this process.
            const std::string slot = std::string(windowManager ? "lostDisplayWithWM" : "lostDisplay") + "-" +
                                     std::to_string(delayMs) + "-" + std::to_string(::getpid());
            const std::string path = std::string(PAL::GetExecutableDirectory()) + "/Saves/" + slot;
            ::unlink(path.c_str());
            OwnDisplay lost;
            ASSERT_TRUE(lost.Start(1024, 768, windowManager));
            const std::string lostName = DisplayString(lost.X());
            // Its standard error, for the line that says why it ended.
            const std::string log = path + ".stderr";
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            gt::ChildProcess game;
            const bool started = game.Start({helper, slot}, &actions);
            posix_spawn_file_actions_destroy(&actions);
            ASSERT_TRUE(started);
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
            while (::access(path.c_str(), F_OK) != 0 && !game.Ended() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(::access(path.c_str(), F_OK), 0) << "the game saved nothing";
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

            const Clock::time_point stopped = Clock::now();
            lost.Stop();
            while (!game.Exiting() && Clock::now() - stopped < std::chrono::seconds(TestSupport::kHangSeconds))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
            ASSERT_TRUE(game.Exiting()) << "the game still runs " << seconds << " s after its display went away";
            const Clock::time_point exiting = Clock::now();
            while (!game.Ended() && Clock::now() - exiting < std::chrono::seconds(TestSupport::kHangSeconds))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(game.Ended()) << "the game's exit did not finish";
            EXPECT_TRUE(WIFEXITED(game.WaitStatus()) &&
                        WEXITSTATUS(game.WaitStatus()) == PAL::X11::kLostDisplayExitCode)
                << "wait status " << game.WaitStatus();
            std::ifstream in(log);
            const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ::unlink(log.c_str());
            EXPECT_NE(said.find("The connection to the X server \"" + lostName + "\" was lost: the program ends.\n"),
                      std::string::npos)
                << "it said: " << said;
            slots.push_back(slot);
        }

        ASSERT_TRUE(StartGame(1024, 768, false));
        ASSERT_TRUE(RunUntil([&] { return Game().GetCurrentLevel() != nullptr; })) << "no level";
        for (const std::string& slot : slots) {
            Game().RequestLoad(slot);
            ASSERT_TRUE(Frame());
            EXPECT_EQ(Game().GetLastFileResult(), Orvane::Game::FileResult::Loaded) << slot;
            // (A temporary file of a save the lost display cut short goes
            // with the folder's next save.)
            ::unlink((std::string(PAL::GetExecutableDirectory()) + "/Saves/" + slot).c_str());
        }
    }

    // The pointer's place on the screen.
    void PointerOnScreen(int& x, int& y) {
        ::Window root = 0, child = 0;
        int windowX = 0, windowY = 0;
        unsigned int mask = 0;
        x = y = -1;
        XQueryPointer(display_.X(), display_.Root(), &root, &child, &x, &y, &windowX, &windowY, &mask);
    }

    // The picture pixel under the pointer (y from the top), or false when
    // the pointer is off the picture.
    bool PicturePointUnderThePointer(int& pictureX, int& pictureY) {
        int x = 0, y = 0;
        PointerOnScreen(x, y);
        const Placement p = PictureOnScreen();
        pictureX = static_cast<int>(std::floor((x - p.left) / p.scale));
        pictureY = static_cast<int>(std::floor((y - p.top) / p.scale));
        return pictureX >= 0 && pictureY >= 0 && pictureX < kPictureWidth && pictureY < kPictureHeight;
    }

    // A click on "fullScreenB" where the pointer is: the display switches,
    // and once the window has settled (with no pointer motion of the
    // player's), the pointer still lies on the button's picture pixel it
    // was on, and the game reads that pixel and draws its cursor there.
    void SwitchWithThePointerResting(bool toFullScreen) {
        SCOPED_TRACE(toFullScreen ? "to full screen" : "to a window");
        int pictureX = 0, pictureY = 0;
        ASSERT_TRUE(PicturePointUnderThePointer(pictureX, pictureY));
        ASSERT_TRUE(Click());
        ASSERT_TRUE(RunUntil([&] { return Game().IsFullScreen() == toFullScreen; })) << "no switch";
        // Settled: the window's area unchanged over 30 frames.
        int area[4] = {}, last[4] = {-1, -1, -1, -1};
        for (int steady = 0, frames = 0; steady < 30 && frames < 3000; ++frames) {
            ASSERT_TRUE(Frame());
            WindowArea(area[0], area[1], area[2], area[3]);
            steady = std::equal(area, area + 4, last) ? steady + 1 : 0;
            std::copy(area, area + 4, last);
        }
        int x = -1, y = -1;
        EXPECT_TRUE(PicturePointUnderThePointer(x, y)) << "the pointer is off the picture";
        EXPECT_EQ(x, pictureX);
        EXPECT_EQ(y, pictureY);
        Input::Mouse* mouse = Input::Mouse::GetInstance();
        ASSERT_NE(mouse, nullptr);
        EXPECT_EQ(mouse->GetPositionX(), pictureX) << "the game reads another point";
        EXPECT_EQ(mouse->GetPositionY(), kPictureHeight - 1 - pictureY);
        Orvane::Sprite* cursor = Ambleroot::FindObject<Orvane::Sprite>("cursor");
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->GetPosition().x, static_cast<float>(pictureX - kPictureWidth / 2))
            << "the cursor is drawn elsewhere";
        EXPECT_EQ(cursor->GetPosition().y, static_cast<float>(kPictureHeight / 2 - 1 - pictureY));
    }

    // Under a window manager: from the title's options, full screen off and
    // on again by clicks on "fullScreenB" with the pointer left where the
    // click was.
    void ThePointerStaysOnThePictureAcrossSwitches(int screenWidth, int screenHeight) {
        ASSERT_TRUE(StartGame(screenWidth, screenHeight, true));
        ASSERT_TRUE(RunUntil([&] { return OnVisibleTitle(); })) << "no title";
        ASSERT_TRUE(ClickSprite("optionsB", [] { return Visible("fullScreenB"); })) << "the options did not open";
        int x = 0, y = 0;
        SpriteCentre("fullScreenB", x, y);
        PointAt(x, y);
        SwitchWithThePointerResting(false);
        SwitchWithThePointerResting(true);
    }

    OwnDisplay display_;
    Core::Initializer initializer_;
    Core::Ref<Engine::Application> app_;
};

}  // namespace

TEST_F(DisplayTest, TheTitleIsScaledToFillA1024x768Screen) { TitleFillsTheScreen(1024, 768, true); }

TEST_F(DisplayTest, TheTitleIsScaledAndCentredOnA1920x1080Screen) { TitleFillsTheScreen(1920, 1080, true); }

TEST_F(DisplayTest, TheTitleIsScaledToFillA1024x768ScreenWithoutAWindowManager) {
    TitleFillsTheScreen(1024, 768, false);
}

TEST_F(DisplayTest, TheTitleIsScaledAndCentredOnA1920x1080ScreenWithoutAWindowManager) {
    TitleFillsTheScreen(1920, 1080, false);
}

// Without a window manager: title, Options, full screen off, full screen on;
// then the pointer, the game's cursor sprite and the buttons agree.
TEST_F(DisplayTest, ThePointerAndTheCursorAgreeAfterAFullScreenRoundTripWithoutAWindowManager) {
    ASSERT_TRUE(StartGame(1024, 768, false));
    ASSERT_TRUE(RunUntil([&] { return OnVisibleTitle(); })) << "no title";

    ASSERT_TRUE(ClickSprite("optionsB", [] { return Visible("fullScreenB"); })) << "the options did not open";
    ASSERT_TRUE(ClickSprite("fullScreenB", [&] { return !Game().IsFullScreen(); })) << "still in full screen";
    // The window had no place of its own before (the game started in full
    // screen): it comes back in the middle of the screen.
    int left = 0, top = 0, width = 0, height = 0;
    EXPECT_TRUE(RunUntil([&] {
        WindowArea(left, top, width, height);
        return left == (1024 - kPictureWidth) / 2 && top == (768 - kPictureHeight) / 2 && width == kPictureWidth &&
               height == kPictureHeight;
    })) << "the window at ("
        << left << ", " << top << "), " << width << " x " << height;
    ASSERT_TRUE(ClickSprite("fullScreenB", [&] { return Game().IsFullScreen(); })) << "not back in full screen";
    RunFrames(10);

    // The pointer on a picture pixel: the game reads that pixel and its
    // cursor sprite stands there (the level's origin is the picture's centre).
    const int pointX = 123, pointY = 456;
    PointAt(pointX, pointY);
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->GetPositionX(), pointX);
    EXPECT_EQ(mouse->GetPositionY(), kPictureHeight - 1 - pointY);
    Orvane::Sprite* cursor = Ambleroot::FindObject<Orvane::Sprite>("cursor");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetPosition().x, static_cast<float>(pointX - kPictureWidth / 2));
    EXPECT_EQ(cursor->GetPosition().y, static_cast<float>(kPictureHeight / 2 - 1 - pointY));

    // And a click on "backB" takes the options page away.
    EXPECT_TRUE(ClickSprite("backB", [] { return !Visible("fullScreenB"); })) << "the options stayed open";
}

TEST_F(DisplayTest, ThePointerStaysOnThePictureAcrossFullScreenSwitchesOnA1024x768Screen) {
    ThePointerStaysOnThePictureAcrossSwitches(1024, 768);
}

TEST_F(DisplayTest, ThePointerStaysOnThePictureAcrossFullScreenSwitchesOnA1920x1080Screen) {
    ThePointerStaysOnThePictureAcrossSwitches(1920, 1080);
}

TEST_F(DisplayTest, TheGameEndsByItselfWhenItsDisplayGoesAway) { TheGameEndsWhenItsDisplayGoesAway(false); }

TEST_F(DisplayTest, TheGameEndsByItselfWhenItsDisplayGoesAwayUnderAWindowManager) {
    TheGameEndsWhenItsDisplayGoesAway(true);
}
