#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "GLDriverPin.h"
#include "HangBound.h"
#include "OwnXServer.h"
#include "PAL_System.h"
#include "PAL_Window.h"
#include "PAL_WindowX11.h"

namespace {

::Window XId(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

bool HasIconProperty(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info)) return false;
    Display* d = info.info.x11.display;
    XSync(d, False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    int rc = XGetWindowProperty(d, info.info.x11.window, XInternAtom(d, "_NET_WM_ICON", False), 0, 16, False,
                                AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return rc == Success && type != None;
}

// The window's X11 class hint as "instance/class".
std::string ClassHint(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return "";
    XClassHint hint{};
    if (!XGetClassHint(info.info.x11.display, info.info.x11.window, &hint)) return "";
    std::string text = std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return text;
}

// Pumps until the pump reports the quit message, at most `passes` times.
bool PumpUntilQuit(int passes) {
    for (int i = 0; i < passes; ++i) {
        if (!PAL::PumpMessages()) return true;
        SDL_Delay(5);
    }
    return false;
}

void PushClose(PAL::Window& w) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(w.GetHandle());
    SDL_PushEvent(&e);
}

int g_closeCalls = 0;
bool g_veto = false;
void CountingClose(PAL::Window*, bool& veto) {
    ++g_closeCalls;
    EXPECT_FALSE(veto);
    veto = g_veto;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_closeCalls = 0;
        g_veto = false;
        while (PAL::PumpMessages()) {
            if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) break;
        }
    }
};

}  // namespace

TEST_F(WindowTest, CreatedHiddenForOpenGLAndCentredWhenItFits) {
    PAL::Window w(320, 200);
    ASSERT_NE(w.GetHandle(), nullptr) << SDL_GetError();
    EXPECT_TRUE(PAL::Window::IsClassRegistered());
    Uint32 flags = SDL_GetWindowFlags(w.GetHandle());
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(w.GetTitle(), "");
    EXPECT_EQ(w.GetPixelFormat(), 0);
    // The class is the engine's window class, not the executable's name, so
    // a search for an application's title cannot match an untitled window.
    EXPECT_EQ(ClassHint(w.GetHandle()), "VYX3DRenderingWindow/VYX3DRenderingWindow");

    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &screen), 0);
    int x, y, cw, ch;
    SDL_GetWindowPosition(w.GetHandle(), &x, &y);
    w.GetClientSize(cw, ch);
    EXPECT_EQ(x, screen.x + (screen.w - 320) / 2);
    EXPECT_EQ(y, screen.y + (screen.h - 200) / 2);
    EXPECT_EQ(cw, 320);
    EXPECT_EQ(ch, 200);

    PAL::Window big(screen.w, 100);  // does not fit: top-left corner
    SDL_GetWindowPosition(big.GetHandle(), &x, &y);
    EXPECT_EQ(x, screen.x);
    EXPECT_EQ(y, screen.y);
}

// A window moved and resized elsewhere goes back to where a new window of
// its client size is made: the middle of the screen, or the corner.
TEST_F(WindowTest, CentrePutsTheClientAreaWhereANewWindowOfItsSizeGoes) {
    PAL::Window w(320, 200);
    ASSERT_NE(w.GetHandle(), nullptr);
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &screen), 0);
    const struct {
        int width, height, x, y;
    } cases[] = {
        {400, 250, screen.x + (screen.w - 400) / 2, screen.y + (screen.h - 250) / 2},
        {screen.w, 100, screen.x, screen.y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        w.SetPosition(30, 40);
        w.SetClientSize(c.width, c.height);
        w.Centre();
        int x, y;
        SDL_GetWindowPosition(w.GetHandle(), &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        int cw, ch;
        w.GetClientSize(cw, ch);
        EXPECT_EQ(cw, c.width);
        EXPECT_EQ(ch, c.height);
    }
}

TEST_F(WindowTest, TitleStyleVisibilityAndSizes) {
    PAL::Window w(300, 200);
    ASSERT_NE(w.GetHandle(), nullptr);
    w.SetTitle("Ambleroot test");
    EXPECT_EQ(w.GetTitle(), "Ambleroot test");
    EXPECT_STREQ(SDL_GetWindowTitle(w.GetHandle()), "Ambleroot test");

    w.SetDecorated(false);
    w.SetResizable(false);
    w.SetMaximizeBox(false);
    Uint32 flags = SDL_GetWindowFlags(w.GetHandle());
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    int cw, ch;
    w.GetClientSize(cw, ch);
    EXPECT_EQ(cw, 300);  // style changes keep the client size
    EXPECT_EQ(ch, 200);
    w.SetDecorated(true);
    EXPECT_FALSE(SDL_GetWindowFlags(w.GetHandle()) & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(SDL_GetWindowFlags(w.GetHandle()) & SDL_WINDOW_RESIZABLE);  // still not resizable

    w.SetVisible(true);
    EXPECT_TRUE(SDL_GetWindowFlags(w.GetHandle()) & SDL_WINDOW_SHOWN);
    w.SetClientSize(400, 250);
    w.GetClientSize(cw, ch);
    EXPECT_EQ(cw, 400);
    EXPECT_EQ(ch, 250);
    w.SetVisible(false);
    EXPECT_TRUE(SDL_GetWindowFlags(w.GetHandle()) & SDL_WINDOW_HIDDEN);

    w.SetTopMost(true);
    EXPECT_TRUE(SDL_GetWindowFlags(w.GetHandle()) & SDL_WINDOW_ALWAYS_ON_TOP);
    w.SetTopMost(false);
    EXPECT_FALSE(SDL_GetWindowFlags(w.GetHandle()) & SDL_WINDOW_ALWAYS_ON_TOP);

    w.SetPosition(30, 40);
    int x, y;
    w.GetPosition(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);

    EXPECT_TRUE(w.SetPixelFormat(3));
    EXPECT_EQ(w.GetPixelFormat(), 3);
}

namespace {
SDL_Surface* LoadOnlyKnownIcon(const std::string& hostPath) {
    if (hostPath.find("known.ico") == std::string::npos) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff0000ff);
    return s;
}
}  // namespace

TEST_F(WindowTest, IconThatDoesNotLoadClearsTheIcon) {
    PAL::Window w(100, 100);
    ASSERT_NE(w.GetHandle(), nullptr);
    PAL::Window::SetIconLoader(&LoadOnlyKnownIcon);
    w.SetIcon("\\Resources\\GameIcon\\known.ico");
    EXPECT_EQ(w.GetIcon(), "\\Resources\\GameIcon\\known.ico");
    EXPECT_TRUE(HasIconProperty(w.GetHandle()));
    w.SetIcon("\\Resources\\GameIcon\\missing.ico");
    EXPECT_EQ(w.GetIcon(), "\\Resources\\GameIcon\\missing.ico");
    EXPECT_FALSE(HasIconProperty(w.GetHandle()));
    PAL::Window::SetIconLoader(nullptr);
}

TEST_F(WindowTest, CloseRequestPostsQuitUnlessTheCallbackVetoes) {
    PAL::Window w(100, 100);
    ASSERT_NE(w.GetHandle(), nullptr);

    PushClose(w);  // no callback: quit
    EXPECT_FALSE(PAL::PumpMessages());
    EXPECT_TRUE(PAL::PumpMessages());

    w.SetCloseCallback(&CountingClose);
    g_veto = true;
    PushClose(w);
    EXPECT_TRUE(PAL::PumpMessages());
    EXPECT_EQ(g_closeCalls, 1);

    g_veto = false;
    PushClose(w);
    EXPECT_FALSE(PAL::PumpMessages());
    EXPECT_EQ(g_closeCalls, 2);
    EXPECT_NE(w.GetHandle(), nullptr);  // closing does not destroy the window
    EXPECT_TRUE(PAL::PumpMessages());
}

TEST_F(WindowTest, QuitStopsThePumpBeforeLaterMessagesOnce) {
    PAL::Quit();
    PAL::Quit();  // one quit message, however often posted
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    EXPECT_FALSE(PAL::PumpMessages());
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
    EXPECT_TRUE(PAL::PumpMessages());
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 0);
}

TEST_F(WindowTest, WindowDestroyedByAnotherClientAsksToCloseAndTearsDownQuietly) {
    PAL::Window w(200, 150);
    ASSERT_NE(w.GetHandle(), nullptr);
    w.SetTitle("destroyed elsewhere");
    w.SetVisible(true);
    w.SetCloseCallback(&CountingClose);
    ::Window id = XId(w.GetHandle());
    ASSERT_NE(id, 0u);

    Display* other = XOpenDisplay(nullptr);  // another client, as xdotool windowclose is
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, id);
    XSync(other, False);
    XCloseDisplay(other);

    EXPECT_TRUE(PumpUntilQuit(400));
    EXPECT_EQ(g_closeCalls, 1);
    EXPECT_TRUE(w.IsDestroyedElsewhere());
    // Requests on the dead window neither end the process nor block.
    w.SetTitle("still here");
    EXPECT_EQ(w.GetTitle(), "still here");
    w.SetIcon("\\Resources\\GameIcon\\missing.ico");
    EXPECT_EQ(w.GetIcon(), "\\Resources\\GameIcon\\missing.ico");
    w.SetClientSize(120, 90);
    w.SetVisible(false);
    w.SetVisible(true);
    w.Destory();
    EXPECT_EQ(w.GetHandle(), nullptr);
}

TEST_F(WindowTest, DestoryReleasesTheCurrentContextAndIsRepeatable) {
    PAL::GLSettings settings;
    settings.depthBits = 24;
    settings.stencilBits = 8;
    PAL::SetGLSettings(settings);
    PAL::Window w(64, 64);
    ASSERT_NE(w.GetHandle(), nullptr);
    SDL_GLContext context = SDL_GL_CreateContext(w.GetHandle());
    ASSERT_NE(context, nullptr) << SDL_GetError();
    TestSupport::PinGLDriver();
    int stencil = 0, depth = 0;
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    EXPECT_GE(stencil, 8);
    EXPECT_GE(depth, 24);
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), w.GetHandle());

    w.SetPixelFormat(5);
    w.Destory();
    EXPECT_EQ(w.GetPixelFormat(), 0);
    EXPECT_EQ(w.GetHandle(), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    w.Destory();  // nothing left to destroy: only the pixel format resets
    SDL_GL_DeleteContext(context);
}

namespace {

enum class Before { Nothing, ClosingTheDisplay };
enum class MainThread { Sleeps, Pumps };

// In a process of its own: a shown window on an X server of the process's
// own, then the server stopped under it. From the stop the main thread
// either makes no X call (as in a level load) or pumps messages; a process
// still there after that ends with exit code 0. The process waits 2 s where
// it must go on, and where it must end, until a bound only a hang reaches.
[[noreturn]] void StopTheServer(Before before, MainThread mainThread) {
    gt::OwnXServer server;
    const std::string name = server.Start(320, 240);
    if (name.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        std::_Exit(3);
    }
    ::setenv("DISPLAY", name.c_str(), 1);
    ::unsetenv("XAUTHORITY");
    auto window = std::make_unique<PAL::Window>(64, 48);
    if (!window->GetHandle()) std::_Exit(4);
    window->SetVisible(true);
    PAL::PumpMessages();
    if (before == Before::ClosingTheDisplay) {
        window.reset();
        SDL_Quit();
    }
    const auto stopped = std::chrono::steady_clock::now();
    const auto linger =
        before == Before::ClosingTheDisplay ? std::chrono::seconds(2) : std::chrono::seconds(TestSupport::kHangSeconds);
    server.Stop();
    while (std::chrono::steady_clock::now() - stopped < linger) {
        if (mainThread == MainThread::Pumps && before == Before::Nothing) PAL::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::_Exit(0);
}

constexpr const char* kLostMessage = "connection to the X server \":[0-9]+\" was lost";

}  // namespace

TEST(LostDisplayDeathTest, TheProcessEndsByItselfWhileTheMainThreadMakesNoXCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StopTheServer(Before::Nothing, MainThread::Sleeps),
                testing::ExitedWithCode(PAL::X11::kLostDisplayExitCode), kLostMessage);
}

TEST(LostDisplayDeathTest, TheProcessEndsByItselfWhileTheMainThreadPumps) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StopTheServer(Before::Nothing, MainThread::Pumps),
                testing::ExitedWithCode(PAL::X11::kLostDisplayExitCode), kLostMessage);
}

// A display the process closed itself no longer ends it with its server.
TEST(LostDisplayDeathTest, AServerStoppedAfterTheDisplayWasClosedEndsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StopTheServer(Before::ClosingTheDisplay, MainThread::Sleeps), testing::ExitedWithCode(0), "");
}

namespace {

// In a process of its own: a window asked for with SDL_VIDEODRIVER set to
// `driver` and DISPLAY to `display`. The box of the call check goes to the
// standard error stream. A box that blames the X display where no driver
// tried one ends the process with code 5 instead; a box asked for at all
// where none may be (`boxed` false), with code 6; a box with a line wider
// than the width boxes take, with code 7.
[[noreturn]] void MakeAWindowWith(const char* driver, const std::string& display, bool blamesDisplay, bool boxed) {
    PAL::SetMessageBoxHandler([=](const std::string& caption, const std::string& text, int, int) {
        std::fprintf(stderr, "BOX[%s] %s\n", caption.c_str(), text.c_str());
        if (!blamesDisplay && text.find("X display") != std::string::npos) std::_Exit(5);
        if (!boxed) std::_Exit(6);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end - start > PAL::kMessageLineWidth) std::_Exit(7);
            start = end + 1;
        }
        return PAL::kResultOk;
    });
    ::setenv("SDL_VIDEODRIVER", driver, 1);
    ::setenv("DISPLAY", display.c_str(), 1);
    PAL::Window window(64, 48);
    std::fprintf(stderr, "made under %s\n", SDL_GetCurrentVideoDriver());
    std::_Exit(4);  // the window was made
}

// A regular expression of words that a message may break onto lines at any
// of their spaces.
std::string BreakableAtSpaces(const std::string& words) {
    std::string pattern;
    for (char c : words) pattern += c == ' ' ? std::string("[ \n]") : std::string(1, c);
    return pattern;
}

}  // namespace

// A video driver the user named that cannot open the window is what the
// reason names, not a working display; where the named drivers hold x11,
// the display it could not open goes with it. An empty SDL_VIDEODRIVER names
// none: the window's own choice of desktop drivers applies, and blames the
// display (SDL alone would try every driver, and draw off the screen). Under
// a driver that shows no window the reason goes to the standard error stream
// without a box: SDL would ask the desktop for one behind its driver's back.
TEST(NoWindowDeathTest, TheReasonNamesTheVideoDriverTheUserNamed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* working = std::getenv("DISPLAY");
    const std::string display = working ? working : "";
    // A display number that no server of this machine serves.
    int number = 311;
    struct stat st;
    while (::stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &st) == 0) ++number;
    const std::string unserved = ":" + std::to_string(number);
    const std::string box = "BOX\\[Error\\] ";
    const struct {
        const char* what;
        const char* driver;
        std::string display;
        bool blamesDisplay;
        bool boxed;
        std::string said;  // a regular expression
    } rows[] = {
        {"dummy: it starts, and cannot make an OpenGL window; it shows no window, so no box either", "dummy", display,
         false, false,
         "^Error: The \"SDL_CreateWindow\" function failed with error -1:\n.*" +
             BreakableAtSpaces(": the video driver \"dummy\" that SDL_VIDEODRIVER names cannot open the window") +
             "\nEnclosing Function: PAL::Window::Window\n"},
        {"a driver SDL does not know: video does not start", "no-such-driver", display, false, true,
         box + "The \"SDL_InitSubSystem\" function failed with error -1:\n.*" +
             BreakableAtSpaces(
                 ": the video driver \"no-such-driver\" that SDL_VIDEODRIVER names cannot open the window") +
             "\n"},
        {"x11 named, on a display no server serves", "x11", unserved, true, true,
         box + "The \"SDL_InitSubSystem\" function failed with error -1:\n.*" +
             BreakableAtSpaces(": the video driver \"x11\" that SDL_VIDEODRIVER names cannot open the window; the X "
                               "display \":[0-9]+\" cannot be opened") +
             "\n"},
        {"empty, on a display no server serves: as unset", "", unserved, true, true,
         box + "The \"SDL_InitSubSystem\" function failed with error -1:\n.*" +
             BreakableAtSpaces(": the X display \":[0-9]+\" cannot be opened") + "\n"},
        {"empty, with no display named: as unset", "", "", true, true,
         box + "The \"SDL_InitSubSystem\" function failed with error -1:\n.*" +
             BreakableAtSpaces(": no X display is named \\(DISPLAY is not set\\)") + "\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EXIT(MakeAWindowWith(row.driver, row.display, row.blamesDisplay, row.boxed),
                    testing::ExitedWithCode(PAL::ApiCallExitCode(PAL::kSdlCallError)), row.said);
    }
}
