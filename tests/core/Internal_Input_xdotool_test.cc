// Real input on a real window: xdotool (XTEST) focuses the window, presses
// a key and releases it while the program pumps messages and updates its
// keyboard and mouse through the system input source; the pointer is warped
// through SDL (the GUI's real-input test moves it with xdotool). Each step
// waits for the program to see the last: the key goes down once SDL has the
// keyboard focus, and up once the keyboard has reported it held in an update
// after the one it went down in, however long the machine holds the test off.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Core_Clock.h"
#include "GLDriverPin.h"
#include "HangBound.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "OwnXServer.h"
#include "PAL_Window.h"

// Last: the X11 headers define macros that clash with engine names.
#include <SDL_syswm.h>

namespace {

unsigned long XWindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

struct Seen {
    bool trigger = false, held = false, up = false, position = false, inWindow = false;
};

// Spawn actions that send a child's output and errors to /dev/null.
struct QuietOutput {
    QuietOutput() {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    ~QuietOutput() { posix_spawn_file_actions_destroy(&actions); }
    posix_spawn_file_actions_t actions;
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

    Seen seen;
    // One pass of the program: its messages, the pointer warped into the
    // window until the mouse reads it there, an update of the keyboard and
    // the mouse, and what they reported. Every pass reads Left, those that
    // run while xdotool does too: the press may come in any of them.
    const auto pass = [&] {
        PAL::PumpMessages();
        if (!seen.position) {  // the window manager may still move the window
            int left = 0, top = 0;
            SDL_GetWindowPosition(window.GetHandle(), &left, &top);
            SDL_WarpMouseGlobal(left + 50, top + 60);
        }
        keyboard->Update();
        mouse->Update();
        // Held: triggered in one update, still pressed and no longer
        // triggered in a later one.
        if (keyboard->IsTriggered(Input::KeyLeft)) {
            seen.trigger = true;
        } else if (seen.trigger && keyboard->IsPressed(Input::KeyLeft)) {
            seen.held = true;
        }
        if (seen.held && keyboard->IsUp(Input::KeyLeft)) seen.up = true;
        int32_t x = -1, y = -1;
        mouse->GetPositionXY(x, y);
        if (x == 50 && y == 240 - 1 - 60) seen.position = true;
        if (mouse->IsInWindow()) seen.inWindow = true;
        SDL_Delay(5);
    };
    // Passes until `done` holds after one; false for a hang.
    const auto passUntil = [&](const std::function<bool()>& done) {
        Core::Stopwatch watch;
        watch.Start();
        do {
            if (watch.GetElapsedMilliseconds() > TestSupport::kHangMs) return false;
            pass();
        } while (!done());
        return true;
    };
    // Runs xdotool to its end while the passes go on; false for a hang or a
    // failed command.
    QuietOutput quiet;
    const auto xdotool = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        gt::ChildProcess command;
        if (!command.Start(arguments, &quiet.actions)) return false;
        return passUntil([&] { return command.Ended(); }) && WIFEXITED(command.WaitStatus()) &&
               WEXITSTATUS(command.WaitStatus()) == 0;
    };
    const auto focused = [&] { return SDL_GetKeyboardFocus() == window.GetHandle(); };

    // By window id: a search walks every window of the display, and fails
    // when another test's window goes away meanwhile. Another window may take
    // the focus (SDL then lets every key go): a few attempts.
    const std::string id = std::to_string(XWindowId(window.GetHandle()));
    for (int attempt = 0; attempt < 3 && !(seen.trigger && seen.held && seen.up); ++attempt) {
        seen.trigger = seen.held = seen.up = false;
        if (!xdotool({"windowraise", id, "windowfocus", "--sync", id})) continue;
        ASSERT_TRUE(passUntil(focused)) << "SDL never saw the keyboard focus come";
        ASSERT_TRUE(xdotool({"keydown", "Left"}));
        // Up only once held, or once another window took the focus (SDL
        // then lets every key go).
        const bool settled = passUntil([&] { return seen.held || !focused(); });
        ASSERT_TRUE(xdotool({"keyup", "Left"}));
        ASSERT_TRUE(settled);
        ASSERT_TRUE(passUntil([&] { return seen.up || !keyboard->IsPressed(Input::KeyLeft); }));
    }
    // The pointer: passes until the mouse has read it in the window.
    EXPECT_TRUE(passUntil([&] { return seen.position && seen.inWindow; }));
    EXPECT_TRUE(seen.trigger) << "Left went down";
    EXPECT_TRUE(seen.held) << "Left stayed held";
    EXPECT_TRUE(seen.up) << "Left went up";
    EXPECT_TRUE(seen.position) << "the cursor at client (50, 60) reads as (50, 179)";
    EXPECT_TRUE(seen.inWindow);
}
