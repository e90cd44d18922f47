// The game program under real X: ambleroot itself (which installs the level
// content of every level) is started, driven with real key events (xdotool,
// XTEST) and watched through its window's pixels (XGetImage): boot, splash
// skipped by a key, title (its first Down after the pointer jumped across
// "startB"), stage, pause menu, title, and the exit through "yesB", which
// must end the process with exit code 0.
//
// Every wait polls up to a bound that only a hang reaches; a key that may
// have fallen while the game was busy is pressed again after a few seconds
// without its effect. The pointer is moved with XWarpPointer
// (xdotool's pointer commands have no effect under this Xvfb). Sample points
// come from the window's own geometry, full screen or not.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "HangBound.h"
#include "PAL_System.h"

// Last: the X11 headers define macros that clash with other names.
#include "XPixel.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

using gt::Rgb;

std::string Shell(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// Polls `done` every 50 ms until it holds or `seconds` have passed.
bool WaitFor(double seconds, const std::function<bool()>& done) {
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class Game {
public:
    ~Game() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (display_) XCloseDisplay(display_);
    }

    bool Start(std::string path) {
        char* argv[] = {&path[0], nullptr};
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
        display_ = XOpenDisplay(nullptr);
        return display_ != nullptr;
    }

    // The game's window by its pid and one of its exact titles (xdotool's
    // --name match ignores case).
    bool FindWindow() {
        return WaitFor(TestSupport::kHangSeconds, [this] {
            std::istringstream ids(Shell("xdotool search --all --pid " + std::to_string(pid_) +
                                         " --name '^(Ambleroot|Amble Root!)$' 2>/dev/null"));
            for (std::string id; ids >> id;) {
                std::string title = Shell("xdotool getwindowname " + id + " 2>/dev/null");
                while (!title.empty() && title.back() == '\n') title.pop_back();
                if (title == "Ambleroot" || title == "Amble Root!") {
                    window_ = std::stoul(id);
                    return true;
                }
            }
            return false;
        });
    }

    void Focus() {
        const std::string id = std::to_string(window_);
        Shell("timeout " + std::to_string(TestSupport::kHangSeconds) + " xdotool windowraise " + id +
              " windowfocus --sync " + id + " >/dev/null 2>&1");
    }

    // The pointer near the client area's lower left corner, where no button lies.
    void Park() {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) return;
        Warp(2, attributes.height - 3);
    }

    // The pointer on the far side of the view's centre from where Park puts
    // it, a third of the way out: no button lies there, and the jump to the
    // parked place crosses "startB" at the centre. The view is the game's
    // 800 x 600 drawn at the window's lower left.
    void PointAcrossTheCentre() {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) return;
        const int centreX = 400;
        const int centreY = attributes.height - 1 - 300;
        Warp(centreX + (centreX - 2) / 3, centreY - (attributes.height - 3 - centreY) / 3);
    }

    // A press that lasts several frames.
    void Key(const char* key) {
        Focus();
        Shell(std::string("xdotool keydown ") + key + " sleep 0.1 keyup " + key + " >/dev/null 2>&1");
    }

    // The colour at a fraction of the window's size (0, 0: top left).
    Rgb Sample(double fx, double fy) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) return {};
        const int x = static_cast<int>(fx * attributes.width);
        const int y = static_cast<int>(fy * attributes.height);
        return gt::ReadXPixel(display_, window_, x, y);
    }

    // Whether any point of a 5 x 4 grid over the view (above the icon bar)
    // passes the test; `seen` gets the last colour sampled.
    bool AnyPoint(const std::function<bool(const Rgb&)>& test, Rgb& seen) {
        for (double fy : {0.1, 0.3, 0.5, 0.7}) {
            for (double fx : {0.06, 0.25, 0.5, 0.75, 0.94}) {
                if (test(seen = Sample(fx, fy))) return true;
            }
        }
        return false;
    }

    // Waits up to `seconds` for the process to end; its exit code, or -1.
    int WaitForExit(double seconds) {
        int status = 0;
        bool ended = WaitFor(seconds, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    void Warp(int x, int y) {
        XWarpPointer(display_, None, window_, 0, 0, 0, 0, x, y);
        XSync(display_, False);
    }

    pid_t pid_ = -1;
    Display* display_ = nullptr;
    Window window_ = 0;
};

std::string Text(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A point of the view away from every button and HUD piece: left of the
// middle.
constexpr double kPointX = 0.06;
constexpr double kPointY = 0.45;

// The title's sky: light blue, shading from top to bottom (so told by its
// hue, not one colour); no stage floor and no darkened floor is so blue.
bool IsTitle(const Rgb& c) { return c.b >= 225 && c.b - c.r >= 25 && c.g > c.r; }

// The stage is told by finalS1's floor (6fa35a, speckled, its tiles' edges
// shaded) at one of a grid of points above the icon bar: the camera keeps
// the view on the level's tiles, but an object or a wall may stand on any
// one point.
bool Within(const Rgb& c, int r, int g, int b, int tolerance) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}
bool IsFloor(const Rgb& c) { return Within(c, 0x6f, 0xa3, 0x5a, 30); }
// The pause menu's overlay, black at alpha a0 (0.63), over the floor.
bool IsDarkenedFloor(const Rgb& c) { return Within(c, 0x29, 0x3d, 0x22, 10); }

}  // namespace

TEST(AmblerootSmoke, BootTitleStagePauseTitleAndQuitWithRealKeys) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    const std::string path = std::string(PAL::GetExecutableDirectory()) + "/../../ambleroot";
    ASSERT_EQ(::access(path.c_str(), X_OK), 0) << "build the ambleroot target first: " << path;

    Game game;
    ASSERT_TRUE(game.Start(path));
    ASSERT_TRUE(game.FindWindow()) << "no window titled \"Ambleroot\" or \"Amble Root!\"";
    game.Focus();
    game.Park();

    // The splash screen: a key after about a second goes to the title.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Rgb seen;
    ASSERT_TRUE(WaitFor(TestSupport::kHangSeconds,
                        [&] {
                            game.Key("space");
                            return WaitFor(3.0, [&] { return IsTitle(seen = game.Sample(kPointX, kPointY)); });
                        }))
        << "title colour, last seen " << Text(seen);

    // Down selects "startB"; Enter starts the stage. The pointer first jumps
    // across "startB" to the parked place: passing over a button does not
    // select it, so the first Down still lands on "startB".
    game.PointAcrossTheCentre();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Park();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Key("Down");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Key("Return");
    ASSERT_TRUE(WaitFor(TestSupport::kHangSeconds, [&] { return game.AnyPoint(IsFloor, seen); }))
        << "stage colour, last seen " << Text(seen);

    // Escape: the pause menu's overlay darkens the stage.
    game.Park();  // the title's warp left the pointer over the pause menu's "controlsB"
    ASSERT_TRUE(WaitFor(TestSupport::kHangSeconds,
                        [&] {
                            game.Key("Escape");
                            return WaitFor(3.0, [&] { return game.AnyPoint(IsDarkenedFloor, seen); });
                        }))
        << "pause overlay, last seen " << Text(seen);

    // Up to "exitB", Enter, Down to "yesB", Enter: back to the title. An
    // arrow warps the pointer onto its button, and the menu cursor sweeping
    // there hovers what it crosses; a key that comes while it settles can act
    // on another button. A sequence that misses starts again from a menu
    // opened afresh (Escape closes it until the stage shows, then opens it).
    const auto exitToTitle = [&] {
        game.Key("Up");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        game.Key("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        game.Key("Down");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        game.Key("Return");
        if (WaitFor(10.0, [&] { return IsTitle(seen = game.Sample(kPointX, kPointY)); })) return true;
        game.Park();
        WaitFor(30.0, [&] {
            if (game.AnyPoint(IsFloor, seen)) return true;
            game.Key("Escape");
            return WaitFor(3.0, [&] { return game.AnyPoint(IsFloor, seen); });
        });
        WaitFor(30.0, [&] {
            game.Key("Escape");
            return WaitFor(3.0, [&] { return game.AnyPoint(IsDarkenedFloor, seen); });
        });
        return false;
    };
    ASSERT_TRUE(WaitFor(TestSupport::kHangSeconds, exitToTitle)) << "title colour again, last seen " << Text(seen);

    // Escape, Down, Down, Enter on "yesB": the program ends with 0.
    game.Park();
    game.Key("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Key("Down");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Key("Down");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Key("Return");
    EXPECT_EQ(game.WaitForExit(TestSupport::kHangSeconds), 0);
}
