// Real input on a real window: xdotool (XTEST) focuses the window and presses
// a key while the program pumps messages and updates its keyboard and mouse
// through the system input source; the pointer is warped through SDL (the
// GUI's real-input test moves it with xdotool).
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "Core_Clock.h"
#include "GLDriverPin.h"
#include "HangBound.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "PAL_Window.h"

// Last: the X11 headers define macros that clash with engine names.
#include <SDL_syswm.h>

extern char** environ;

namespace {

unsigned long XWindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

struct Seen {
    bool trigger = false, held = false, up = false, position = false, inWindow = false;
    bool All() const { return trigger && held && up && position && inWindow; }
};

}  // namespace

TEST(RealInput, XdotoolDrivesTheKeyboardAndTheMouseOfTheWindow) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    // Top left, away from the centred windows of other tests.
    PAL::Window window(320, 240);
    ASSERT_NE(window.GetHandle(), nullptr);
    TestSupport::PinGLDriver();  // the window is made for OpenGL
    ASSERT_NE(XWindowId(window.GetHandle()), 0ul) << "an X11 window";
    window.SetTitle("Ambleroot input test");
    window.SetPosition(0, 0);
    window.SetVisible(true);

    Core::Ref<Input::Keyboard> keyboard;
    Core::Ref<Input::Mouse> mouse;
    Input::Keyboard::CreateLocal(keyboard);
    Input::Mouse::CreateLocal(mouse);
    mouse->SetWindow(window.GetHandle());

    // Other tests' windows may take the focus meanwhile: a few attempts.
    Seen seen;
    for (int attempt = 0; attempt < 3 && !seen.All(); ++attempt) {
        seen = Seen();
        // By window id: a search walks every window of the display, and fails
        // when another test's window goes away meanwhile.
        const std::string id = std::to_string(XWindowId(window.GetHandle()));
        std::string command = "xdotool windowraise " + id + " windowfocus --sync " + id +
                              " sleep 0.3 keydown Left sleep 0.8 keyup Left >/dev/null 2>&1";
        std::string shell = "sh", flag = "-c";
        char* argv[] = {&shell[0], &flag[0], &command[0], nullptr};
        pid_t xdotool = -1;
        ASSERT_EQ(posix_spawnp(&xdotool, "sh", nullptr, nullptr, argv, environ), 0);
        // Once xdotool has ended its events wait for the window: a few passes
        // more read them, however long xdotool took.
        int passesAfter = 0;
        Core::Stopwatch watch;
        watch.Start();
        while (!seen.All() && passesAfter < 20 && watch.GetElapsedMilliseconds() < TestSupport::kHangMs) {
            if (xdotool > 0 && ::waitpid(xdotool, nullptr, WNOHANG) == xdotool) xdotool = -1;
            if (xdotool < 0) ++passesAfter;
            PAL::PumpMessages();
            if (!seen.position) {  // the window manager may still move the window
                int left = 0, top = 0;
                SDL_GetWindowPosition(window.GetHandle(), &left, &top);
                SDL_WarpMouseGlobal(left + 50, top + 60);
            }
            keyboard->Update();
            mouse->Update();
            if (keyboard->IsTriggered(Input::KeyLeft)) seen.trigger = true;
            if (seen.trigger && keyboard->IsPressed(Input::KeyLeft) && !keyboard->IsTriggered(Input::KeyLeft))
                seen.held = true;
            if (seen.held && keyboard->IsUp(Input::KeyLeft)) seen.up = true;
            int32_t x = -1, y = -1;
            mouse->GetPositionXY(x, y);
            if (x == 50 && y == 240 - 1 - 60) seen.position = true;
            if (mouse->IsInWindow()) seen.inWindow = true;
            SDL_Delay(5);
        }
        if (xdotool > 0) {
            ::kill(xdotool, SIGKILL);
            ::waitpid(xdotool, nullptr, 0);
        }
    }
    EXPECT_TRUE(seen.trigger) << "Left went down";
    EXPECT_TRUE(seen.held) << "Left stayed held";
    EXPECT_TRUE(seen.up) << "Left went up";
    EXPECT_TRUE(seen.position) << "the cursor at client (50, 60) reads as (50, 179)";
    EXPECT_TRUE(seen.inWindow);
}
