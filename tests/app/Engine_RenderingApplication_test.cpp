#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "Core_Clock.h"
#include "Engine_LoadPaths.h"
#include "Engine_RenderingApplication.h"
#include "GLDriverPin.h"
#include "PAL_Window.h"
#include "Scratch.h"

// Last: the X11 headers define macros (AnyKey, FillSolid, ...) that clash
// with engine names.
#include <SDL_syswm.h>

using Engine::ApplicationSettings;
using Engine::RenderingApplication;

namespace {

ApplicationSettings Windowed(int width, int height) {
    ApplicationSettings s;
    s.width = width;
    s.height = height;
    s.fullScreen = false;
    s.vsync = false;
    return s;
}

// A new application of that class; keeps the OpenGL driver loaded.
template <class App = RenderingApplication>
Core::Ref<App> Open(const ApplicationSettings& settings) {
    Core::Ref<App> app(new App(settings));
    TestSupport::PinGLDriver();
    return app;
}

// Counts the limiter's waits and keeps the times they end at; a wait past the
// limit throws, so a limiter that would wait for ever fails the test
// instead of hanging it.
class CountingApplication : public RenderingApplication {
public:
    explicit CountingApplication(const ApplicationSettings& s) : RenderingApplication(s) {}
    void SleepUntil(double wakeAt) override {
        if (++sleeps > sleepLimit) throw std::runtime_error("the frame limiter does not stop waiting");
        wakeTimes.push_back(wakeAt);
        asked += std::max(0.0, wakeAt - Core::GetTimeMilliseconds());
        RenderingApplication::SleepUntil(wakeAt);
    }
    int sleeps = 0;
    int sleepLimit = INT_MAX;
    std::vector<double> wakeTimes;
    double asked = 0.0;  // ms of waiting asked for, from each wait's start
};

bool HasIconProperty(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = info.info.x11.display;
    XSync(d, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int rc = XGetWindowProperty(d, info.info.x11.window, XInternAtom(d, "_NET_WM_ICON", False), 0, 16, False,
                                AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return rc == Success && type != None;
}

// A 2 x 2 icon file with one 32-bit DIB image.
void WriteIcon(const char* path) {
    std::vector<uint8_t> b = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0};
    const uint32_t size = 40 + 16 + 8, offset = 22;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(size >> (8 * i)));
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(offset >> (8 * i)));
    const uint8_t header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
    b.insert(b.end(), header, header + 40);
    for (int i = 0; i < 4; ++i) b.insert(b.end(), {0, 0, 255, 255});
    b.insert(b.end(), 8, 0);
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Takes every pending message; true when the quit message was among them.
bool QuitPending() {
    for (int i = 0; i < 20; ++i) {
        if (!PAL::PumpMessages()) return true;
        SDL_Delay(2);
    }
    return false;
}

}  // namespace

TEST(RenderingApplicationTest, OwnsTheWindowTheInputDevicesTheFontCacheAndTheRenderer) {
    {
        Core::Ref<RenderingApplication> app = Open(Windowed(160, 120));
        EXPECT_EQ(RenderingApplication::GetInstance(), app.Get());
        EXPECT_EQ(Engine::Application::GetInstance(), app.Get());
        ASSERT_NE(app->GetRenderer(), nullptr);
        EXPECT_EQ(Renderer::IRenderer::GetInstance().Get(), app->GetRenderer());
        EXPECT_EQ(Input::Keyboard::GetInstance(), app->GetKeyboard());
        EXPECT_EQ(Input::Mouse::GetInstance(), app->GetMouse());
        EXPECT_EQ(app->GetMouse()->GetWindow(), app->GetWindow().GetHandle());
        EXPECT_NE(Engine::BitmapFont::GetCache(), nullptr);

        ASSERT_NE(app->GetWindow().GetHandle(), nullptr);
        EXPECT_TRUE(SDL_GetWindowFlags(app->GetWindow().GetHandle()) & SDL_WINDOW_SHOWN);
        EXPECT_FALSE(SDL_GetWindowFlags(app->GetWindow().GetHandle()) & SDL_WINDOW_RESIZABLE);
        int w = 0, h = 0;
        app->GetWindow().GetClientSize(w, h);
        EXPECT_EQ(w, 160);
        EXPECT_EQ(h, 120);

        Renderer::DisplaySettings display = app->GetRenderer()->GetDisplaySettings();
        EXPECT_EQ(display.width, 160);
        EXPECT_EQ(display.height, 120);
        EXPECT_EQ(display.refreshRate, 60);
        EXPECT_EQ(display.window, &app->GetWindow());
        EXPECT_EQ(display.depthBits, 24);
        EXPECT_EQ(display.stencilBits, 8);
        EXPECT_FALSE(app->IsFullScreen());
        app->SetFullScreen(false);  // already windowed: nothing happens
        EXPECT_FALSE(app->IsFullScreen());
        app->SetVSync(true);
        EXPECT_TRUE(app->GetVSync());

        EXPECT_EQ(app->GetFPS(), 0.0);
        EXPECT_EQ(app->GetTargetFPS(), 1000.0);
        EXPECT_EQ(app->GetFramePeriod(), 1.0);
        EXPECT_FALSE(app->IsFrameLimiterEnabled());
        EXPECT_TRUE(app->GetBasePath().empty());
        EXPECT_EQ(Engine::GetBasePathSource(), &app->GetBasePath());  // what sprite loading reads
    }
    EXPECT_EQ(RenderingApplication::GetInstance(), nullptr);
    EXPECT_FALSE(Renderer::IRenderer::GetInstance());
    EXPECT_EQ(Input::Keyboard::GetInstance(), nullptr);
    EXPECT_EQ(Input::Mouse::GetInstance(), nullptr);
    EXPECT_EQ(Engine::BitmapFont::GetCache(), nullptr);
    EXPECT_EQ(Engine::GetBasePathSource(), nullptr);
}

TEST(RenderingApplicationTest, TheFrameLimiterHoldsSixtyFramesPerSecond) {
    Core::Ref<CountingApplication> app = Open<CountingApplication>(Windowed(64, 48));
    app->SetTargetFPS(60.0);
    EXPECT_NEAR(app->GetFramePeriod(), 16.6667, 1e-3);
    app->SetFrameLimiterEnabled(true);

    // About a second of frames. Each ends at its wait's end or after it, and
    // none is cut shorter than the period less kCatchUpMilliseconds: the
    // waits end at least that far apart, and the rate measured over a frame
    // stays below what that shortest frame gives. Frames are due a period
    // apart, so the run lasts at least its frames' periods, and no wait ends
    // later than a period after its frame's start, so the waits add up to no
    // more than the frames' periods (however slow the frames themselves).
    const double shortest = 1000.0 / 60.0 - RenderingApplication::kCatchUpMilliseconds;
    const int frames = 60;
    Core::Stopwatch total;
    total.Start();
    for (int i = 0; i < frames; ++i) {
        app->BeginFrame();
        app->GetRenderer()->ClearColorBuffer(Renderer::Color(0, 0, 1, 1));
        app->EndFrame();
        EXPECT_LE(app->GetFPS(), 1000.0 / shortest + 1e-6) << "frame " << i;
        if (app->wakeTimes.empty()) continue;
        EXPECT_GE(Core::GetTimeMilliseconds(), app->wakeTimes.back()) << "frame " << i;
    }
    for (std::size_t i = 1; i < app->wakeTimes.size(); ++i)
        EXPECT_GE(app->wakeTimes[i] - app->wakeTimes[i - 1], shortest - 1e-6) << "wait " << i;
    const double elapsed = total.GetElapsedMilliseconds();
    EXPECT_GE(elapsed, frames * (1000.0 / 60.0) - 1.0);
    EXPECT_LE(app->asked, frames * (1000.0 / 60.0) + 1e-6) << "more waiting than the frames' periods";
    EXPECT_GT(app->sleeps, 0);
    EXPECT_LE(app->sleeps, frames) << "one wait a frame at most";
}

TEST(RenderingApplicationTest, WithoutTheLimiterAFrameNeverYields) {
    Core::Ref<CountingApplication> app = Open<CountingApplication>(Windowed(64, 48));
    app->SetTargetFPS(1.0);  // a period of a second, which the limiter would wait for
    for (int i = 0; i < 3; ++i) {
        app->BeginFrame();
        SDL_Delay(2);
        app->EndFrame();
        EXPECT_GT(app->GetFPS(), 1.0);
        EXPECT_LE(app->GetFPS(), 500.0 + 1e-6) << "at least the 2 ms of the frame are measured";
    }
    EXPECT_EQ(app->sleeps, 0);
}

TEST(RenderingApplicationTest, TheFrameLimiterNeverWaitsForEver) {
    Core::Ref<CountingApplication> app = Open<CountingApplication>(Windowed(64, 48));
    app->SetTargetFPS(1.0);
    app->SetFrameLimiterEnabled(true);
    app->sleepLimit = 1000;

    // Rates that would make the period endless or negative are refused.
    const double refused[] = {0.0, -60.0, std::nan("")};
    for (double fps : refused) {
        app->SetTargetFPS(fps);
        EXPECT_EQ(app->GetTargetFPS(), 1.0) << fps;
        EXPECT_EQ(app->GetFramePeriod(), 1000.0) << fps;
    }

    // EndFrame without BeginFrame: the stopwatch never runs, so there is
    // nothing to wait for.
    app->SetTargetFPS(1.0);
    EXPECT_NO_THROW(app->EndFrame());
    EXPECT_EQ(app->sleeps, 0);
}

// The limiter waits once a frame, to an absolute time. The first frame's
// wait ends at its start (read from the clock just before BeginFrame and
// just after it) plus the period; a later frame's no earlier than its
// start plus the period less kCatchUpMilliseconds, and no later than its
// start plus the period. A frame that outlasts its due time does not wait;
// the one after it, a period or more behind, waits from its own start.
//
// A busy machine may hold the test's thread off a core for longer than a
// frame between BeginFrame and the limiter's look at the clock; the frame
// is then really past its due time and rightly does not wait. Such a run
// proves nothing either way, so it is played again, up to a few times.
TEST(RenderingApplicationTest, TheFrameLimiterSleepsOnceAFrameToAnAbsoluteTime) {
    const double catchUp = RenderingApplication::kCatchUpMilliseconds;
    bool undisturbed = false;
    for (int attempt = 0; attempt < 5 && !undisturbed; ++attempt) {
        Core::Ref<CountingApplication> app = Open<CountingApplication>(Windowed(64, 48));
        app->SetTargetFPS(20.0);  // 50 ms frames
        app->SetFrameLimiterEnabled(true);
        bool disturbed = false;
        // A frame timed from just before its BeginFrame to just after it.
        // False when it did not wait because it was held past its due time.
        auto frame = [&](const char* which, double earliest) {
            const int sleeps = app->sleeps;
            const double before = Core::GetTimeMilliseconds();
            app->BeginFrame();
            const double after = Core::GetTimeMilliseconds();
            app->EndFrame();
            const double end = Core::GetTimeMilliseconds();
            if (app->sleeps == sleeps) {
                EXPECT_GE(end, before + earliest) << which << " neither waited nor lasted its period";
                disturbed = true;
                return;
            }
            EXPECT_EQ(app->sleeps, sleeps + 1) << which;
            EXPECT_GE(app->wakeTimes.back(), before + earliest) << which;
            EXPECT_LE(app->wakeTimes.back(), after + 50.0) << which;
            EXPECT_GE(end, app->wakeTimes.back()) << which << " ended before its wait";
        };
        frame("the first frame", 50.0);
        frame("the second frame", 50.0 - catchUp);
        frame("the third frame", 50.0 - catchUp);
        // 120 ms of work: past its due time, no wait.
        const int sleeps = app->sleeps;
        app->BeginFrame();
        SDL_Delay(120);
        app->EndFrame();
        EXPECT_EQ(app->sleeps, sleeps) << "a frame past its due time does not wait";
        frame("the frame after a long one", 50.0);
        undisturbed = !disturbed;
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(undisturbed) << "every run was held off the processor past a frame's due time";
}

// The schedule (times in ms, frames 16 ms apart): when a frame is due and
// when its wait ends, from the last frame's due time and the frame's start.
TEST(RenderingApplicationTest, FramesAreDueAPeriodApartAndCatchUpAtMostALittleEach) {
    const double c = RenderingApplication::kCatchUpMilliseconds;
    const struct {
        double lastDue, start, due, wakeAt;
        const char* why;
    } rows[] = {
        {100.0, 100.0, 116.0, 116.0, "on time: due a period after the last"},
        {100.0, 100.0 + c / 2, 116.0, 116.0, "a little late: the frame after is that much shorter"},
        {100.0, 100.0 + c, 116.0, 116.0, "late by as much as a frame may catch up"},
        {100.0, 103.0, 116.0, 119.0 - c, "later: the frame is cut short by no more than that"},
        {100.0, 115.9, 116.0, 131.9 - c, "nearly a period behind, still on the schedule"},
        {100.0, 116.0, 132.0, 132.0, "a period behind: the schedule starts again at the frame's start"},
        {100.0, 500.0, 516.0, 516.0, "long behind"},
        {0.0, 5000.0, 5016.0, 5016.0, "the first frame"},
        {200.0, 100.0, 116.0, 116.0, "a last frame due after the start (a longer period before): starts again"},
        {100.0, 90.0, 106.0, 106.0, "due a period after its start at most (it started before the last was due)"},
        {std::nan(""), 100.0, 116.0, 116.0, "no last due time: starts again"},
    };
    for (const auto& row : rows) {
        const RenderingApplication::FrameWait wait = RenderingApplication::NextFrameWait(row.lastDue, row.start, 16.0);
        EXPECT_DOUBLE_EQ(wait.due, row.due) << row.why;
        EXPECT_DOUBLE_EQ(wait.wakeAt, row.wakeAt) << row.why;
    }
}

TEST(RenderingApplicationTest, ClosingTheWindowAsksToQuit) {
    Core::Ref<RenderingApplication> app = Open(Windowed(64, 48));
    EXPECT_FALSE(QuitPending());
    bool veto = false;
    RenderingApplication::OnWindowClose(&app->GetWindow(), veto);
    EXPECT_FALSE(veto);
    EXPECT_TRUE(QuitPending());
}

TEST(RenderingApplicationTest, TheWindowIconIsReadFromAnIcoFileAndClearedWhenItDoesNotLoad) {
    Core::Ref<RenderingApplication> app = Open(Windowed(64, 48));
    const std::string icon = TestSupport::Scratch("app-icon.ico");
    WriteIcon(icon.c_str());
    app->GetWindow().SetIcon(icon);
    EXPECT_TRUE(HasIconProperty(app->GetWindow().GetHandle()));
    EXPECT_EQ(app->GetWindow().GetIcon(), icon);
    app->GetWindow().SetIcon(TestSupport::Scratch("app-icon-missing.ico"));
    EXPECT_FALSE(HasIconProperty(app->GetWindow().GetHandle()));
}
