// The game program under real X: ambleroot itself (which installs the level
// content of every level) is started, driven with real key events (XTEST
// taps, XKeyTap.h; xdotool finds and focuses the window) and watched through
// its window's pixels (XGetImage): boot, splash
// skipped by a key, title (its first Down after the pointer jumped across
// "startB"), stage, pause menu, title, and the exit through "yesB", which
// must end the process with exit code 0.
//
// The test steps by what the game shows: every key waits for its effect
// before the next (an arrow for the game's warp of the pointer onto the
// button it selects, Enter and Escape for the page, level or exit they
// cause, a pointer move for the game's cursor drawn there). Every key is a
// tap, never held: a key held down while the machine holds the test off
// would stay down through the level change it causes, and the keyboard,
// which waits for every key to go up after a level change, takes a key
// still held after 120 updates as a new press. A screen drops
// keys until it takes them (the splash for its first second, a level while
// the change away from the one before is under way): a key whose effect may
// not come there (the space that skips the splash, the title's Escape) is
// pressed again only once the frames after it are drawn without its effect
// (the game's cursor drawn where the pointer was moved after the key), so a
// key in flight never toggles a state back. The stage, which hides that
// cursor, takes its one Escape once it shows (its floor at several points of
// the view, which no frame of the title gives). Every wait polls up to a
// bound that only a hang reaches. The pointer is moved with XWarpPointer
// (xdotool's pointer commands have no effect under this Xvfb). Sample points
// come from the window's own geometry, full screen or not.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HangBound.h"
#include "PAL_System.h"

// Last: the X11 headers define macros that clash with other names.
#include "XKeyTap.h"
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
    // it, a third of the way out, once the game has drawn its cursor there:
    // no button lies there, and the jump to the parked place crosses
    // "startB" at the centre. The view is the game's 800 x 600 drawn at the
    // window's lower left. False for a hang.
    bool PointAcrossTheCentre() {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) return false;
        const int centreX = 400;
        const int centreY = attributes.height - 1 - 300;
        return PointAt(centreX + (centreX - 2) / 3, centreY - (attributes.height - 3 - centreY) / 3);
    }

    // A tap of the key (the game takes a press that went up between two of
    // its updates). False when it could not be sent.
    bool Key(const char* key) {
        Focus();
        return gt::TapKey(display_, key);
    }

    // Presses `key` until `done` holds, each press again only once the game
    // has drawn the frames after the last (Settle). False for a hang or a key
    // that could not be sent.
    bool PressUntil(const char* key, const std::function<bool()>& done) {
        bool sent = true;
        return WaitFor(TestSupport::kHangSeconds,
                       [&] {
                           if (done()) return true;
                           sent = Key(key);
                           return !sent || (Settle() && done());
                       }) &&
               sent;
    }

    // Once every key sent so far has been taken: the pointer moves to one of
    // two places near the lower left corner, where no button lies, and the
    // game draws its cursor there, twice: the frame that took the last key
    // and the one after it are drawn. False for a hang.
    bool Settle() {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) return false;
        for (int i = 0; i < 2; ++i) {
            probe_ = !probe_;
            if (!PointAt(probe_ ? 60 : 100, attributes.height - 60)) return false;
        }
        return true;
    }

    // An arrow, once the game has taken it: the game warps the pointer onto
    // the button the arrow selects. False for a hang.
    bool Arrow(const char* key) {
        const std::pair<int, int> before = Pointer();
        return Key(key) && WaitFor(TestSupport::kHangSeconds, [&] { return Pointer() != before; });
    }

    // Moves the pointer to (x, y) of the window and waits until the game has
    // drawn its cursor there: the pixels about the place change (the cursor
    // sprite, which follows the pointer, is drawn up and left of it). False
    // for a hang.
    bool PointAt(int x, int y) {
        const std::vector<unsigned long> before = Patch(x, y);
        Warp(x, y);
        return WaitFor(TestSupport::kHangSeconds, [&] { return Patch(x, y) != before; });
    }

    // The pointer's place in the window.
    std::pair<int, int> Pointer() {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &mask);
        return {x, y};
    }

    // The colour at a fraction of the window's size (0, 0: top left).
    Rgb Sample(double fx, double fy) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) return {};
        const int x = static_cast<int>(fx * attributes.width);
        const int y = static_cast<int>(fy * attributes.height);
        return gt::ReadXPixel(display_, window_, x, y);
    }

    // How many points of a 5 x 4 grid over the view (above the icon bar)
    // pass the test; `seen` gets the last colour that failed it.
    int CountPoints(const std::function<bool(const Rgb&)>& test, Rgb& seen) {
        int count = 0;
        for (double fy : {0.1, 0.3, 0.5, 0.7}) {
            for (double fx : {0.06, 0.25, 0.5, 0.75, 0.94}) {
                const Rgb colour = Sample(fx, fy);
                if (test(colour))
                    ++count;
                else
                    seen = colour;
            }
        }
        return count;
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

    // The window's pixels in the 40 x 40 square up and left of (x, y),
    // where the cursor sprite covers some; empty when none can be read.
    std::vector<unsigned long> Patch(int x, int y) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) return {};
        const int left = std::max(0, x - 40), top = std::max(0, y - 40);
        const int width = std::min(x, attributes.width) - left, height = std::min(y, attributes.height) - top;
        if (width <= 0 || height <= 0) return {};
        XImage* image = XGetImage(display_, window_, left, top, width, height, AllPlanes, ZPixmap);
        if (!image) return {};
        std::vector<unsigned long> pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) pixels.push_back(XGetPixel(image, column, row));
        XDestroyImage(image);
        return pixels;
    }

    pid_t pid_ = -1;
    Display* display_ = nullptr;
    Window window_ = 0;
    bool probe_ = false;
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
// shaded) at several points of a grid above the icon bar: the view the
// stage starts with shows the floor at 9 of the 20 (walls on the rest), 7
// of them beside the pause menu's buttons, and the view the camera eases
// to at 16. One point is not enough: the title's "startB", at the centre,
// has nearly the floor's colour, and its selected colour passes through it
// as the title fades out, so a single point took the title, whose change
// away drops keys, for the stage. No title frame, faded or not, shows the
// floor at more than 1 point, or the darkened floor at more than 4.
constexpr int kStagePoints = 5;
bool Within(const Rgb& c, int r, int g, int b, int tolerance) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}
bool IsFloor(const Rgb& c) { return Within(c, 0x6f, 0xa3, 0x5a, 30); }
// The pause menu's overlay, black at alpha a0 (0.63), over the floor.
bool IsDarkenedFloor(const Rgb& c) { return Within(c, 0x29, 0x3d, 0x22, 10); }
bool StageShows(Game& game, Rgb& seen) { return game.CountPoints(IsFloor, seen) >= kStagePoints; }
bool PauseOverlayShows(Game& game, Rgb& seen) { return game.CountPoints(IsDarkenedFloor, seen) >= kStagePoints; }
// The quit confirmation's note ("exitMSG"), paper coloured, over the
// middle of the view, on the title and in the pause menu alike.
bool IsNote(const Rgb& c) { return Within(c, 0xf2, 0xe7, 0xcb, 16); }
bool NoteShows(Game& game, Rgb& seen) {
    for (double fy : {0.4, 0.45})
        for (double fx : {0.4, 0.47, 0.6})
            if (IsNote(seen = game.Sample(fx, fy))) return true;
    return false;
}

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

    // The splash screen: a key goes to the title once the splash takes keys
    // (after about a second).
    Rgb seen;
    ASSERT_TRUE(game.PressUntil("space", [&] { return IsTitle(seen = game.Sample(kPointX, kPointY)); }))
        << "title colour, last seen " << Text(seen);
    // The title, with no button selected yet, is not taken for the stage.
    ASSERT_FALSE(StageShows(game, seen)) << "the title passes for the stage";

    // Down selects "startB"; Enter starts the stage. The pointer first jumps
    // across "startB" to the parked place: passing over a button does not
    // select it, so the first Down still lands on "startB".
    ASSERT_TRUE(game.PointAcrossTheCentre()) << "the game's cursor never came across the centre";
    game.Park();
    ASSERT_TRUE(game.Arrow("Down")) << "Down did not select a button";
    ASSERT_TRUE(game.Key("Return"));
    ASSERT_TRUE(WaitFor(TestSupport::kHangSeconds, [&] { return StageShows(game, seen); }))
        << "stage colour, last seen " << Text(seen);

    // Escape: the pause menu's overlay darkens the stage. The stage shows
    // once the change to it is done, and from then on it takes every key:
    // one press, which must open the menu (the stage hides the game's cursor
    // until then, so no frame is seen without the key's effect, and a second
    // press in flight would close the menu again). The pointer goes first
    // where no button lies: the title's warp left it over the pause menu's
    // "controlsB".
    game.Park();
    ASSERT_TRUE(game.Key("Escape"));
    ASSERT_TRUE(WaitFor(TestSupport::kHangSeconds, [&] { return PauseOverlayShows(game, seen); }))
        << "pause overlay, last seen " << Text(seen);

    // Up to "exitB", Enter: the confirmation; Down to "yesB", Enter: back
    // to the title. Each key waits for the last one's effect: a key that
    // came while the game had not yet taken the last would act on another
    // button.
    //
    // The menu opens with the button selected that the game's cursor touched
    // at the frame before, or with none. That frame may still have had the
    // cursor over "controlsB": when the machine holds the game off, the
    // pointer's move away and the key reach it together. So the test finds
    // "exitB" by where the pointer lands: the main page's buttons stand in a
    // column, "exitB" at its foot; Down from none selects the top one, and
    // Up walks the column upwards and wraps from the top to "exitB". Down,
    // then Up until the pointer, which the game moves onto the selected
    // button, lands lower than at the press before: one Up from none, at
    // most five (a round from the foot).
    ASSERT_TRUE(game.Arrow("Down")) << "Down did not select a button";
    int lastY = game.Pointer().second;
    bool onExit = false;
    for (int press = 0; press < 5 && !onExit; ++press) {
        ASSERT_TRUE(game.Arrow("Up")) << "Up did not select a button";
        const int y = game.Pointer().second;
        onExit = y > lastY;
        lastY = y;
    }
    ASSERT_TRUE(onExit) << "Up never wrapped to the foot of the column";
    ASSERT_TRUE(game.Key("Return"));
    ASSERT_TRUE(WaitFor(TestSupport::kHangSeconds, [&] { return NoteShows(game, seen); }))
        << "the quit confirmation, last seen " << Text(seen);
    ASSERT_TRUE(game.Arrow("Down")) << "Down did not select a button";
    ASSERT_TRUE(game.Key("Return"));
    ASSERT_TRUE(WaitFor(TestSupport::kHangSeconds, [&] { return IsTitle(seen = game.Sample(kPointX, kPointY)); }))
        << "title colour again, last seen " << Text(seen);

    // Escape: the confirmation; Down, Down to "yesB", Enter: the program
    // ends with 0. The pointer goes first where no button lies.
    ASSERT_TRUE(game.Settle());
    ASSERT_TRUE(game.PressUntil("Escape", [&] { return NoteShows(game, seen); }))
        << "the quit confirmation, last seen " << Text(seen);
    ASSERT_TRUE(game.Arrow("Down")) << "Down did not select a button";
    ASSERT_TRUE(game.Arrow("Down")) << "Down did not select a button";
    ASSERT_TRUE(game.Key("Return"));
    EXPECT_EQ(game.WaitForExit(TestSupport::kHangSeconds), 0);
}
