#pragma once
// The application frame of every windowed program on the engine: it owns the
// window, the renderer, the keyboard, the mouse and the bitmap-font cache,
// presents every frame, limits the frame rate and measures it.
#include <cstdint>
#include <string>

#include "Core_Clock.h"
#include "Engine_Application.h"
#include "Engine_BitmapFont.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "PAL_Window.h"
#include "Renderer_AdapterInformation.h"
#include "Renderer_IRenderer.h"

namespace Engine {

// The application's window.
class RenderingWindow : public PAL::Window {
public:
    RenderingWindow(int width, int height) : PAL::Window(width, height) {}
};

// What CreateApplication asks for.
struct ApplicationSettings {
    int32_t width = 800;
    int32_t height = 600;
    int32_t refreshRate = 60;
    int32_t samples = 0;  // multisample count; 0 is off
    bool fullScreen = false;
    bool vsync = false;
};

class RenderingApplication : public Application {
public:
    explicit RenderingApplication(const ApplicationSettings& settings);
    ~RenderingApplication() override;

    // The rendering application made last (null once it is destroyed).
    static RenderingApplication* GetInstance();

    RenderingWindow& GetWindow() { return window_; }
    Renderer::IRenderer* GetRenderer() const { return renderer_.Get(); }
    Input::Keyboard* GetKeyboard() const { return keyboard_.Get(); }
    Input::Mouse* GetMouse() const { return mouse_.Get(); }

    void SetFrameLimiterEnabled(bool enabled) { frameLimiter_ = enabled; }
    bool IsFrameLimiterEnabled() const { return frameLimiter_; }
    // The target rate and the frame period 1000 / fps milliseconds. A rate
    // that is not above 0 (NaN included) is refused: both stay as they were.
    void SetTargetFPS(double fps);
    double GetTargetFPS() const { return targetFps_; }
    double GetFramePeriod() const { return framePeriod_; }
    // The rate measured over the last frame (0 before the first EndFrame).
    double GetFPS() const { return fps_; }

    void SetVSync(bool enabled);
    bool GetVSync();
    bool IsFullScreen();
    // Toggles when `on` differs from the current state.
    void SetFullScreen(bool on);
    void ToggleFullScreen();

    // Folder that loaders put before stored file names (set by the game
    // framework while it loads).
    const std::string& GetBasePath() const { return basePath_; }
    void SetBasePath(const std::string& path) { basePath_ = path; }

    // Starts the frame stopwatch.
    void BeginFrame() override;
    // Presents the frame, waits for the frame's deadline when the limiter is
    // on and BeginFrame started the frame, and measures the frame rate.
    void EndFrame() override;
    // The frame limiter's one wait a frame: sleeps until the monotonic clock
    // (Core::GetTimeMilliseconds) reads `wakeAt`, with
    // PAL::SleepUntilMilliseconds (see NextFrameWait).
    virtual void SleepUntil(double wakeAt);

    // The frame limiter's schedule. Frames are due one period apart, so
    // that a wake-up a little late is taken out of the frames after it and
    // the rate holds. But no frame is cut shorter than the period less
    // kCatchUpMilliseconds (about how late the sleep wakes on a machine not
    // short of cores): after a later wake-up, or a frame longer than the
    // period, the frames after it catch up that much each. A frame that
    // starts a period or more behind its due time (or ahead of the last,
    // after a change of period) puts the schedule at its own start.
    static constexpr double kCatchUpMilliseconds = 0.25;
    struct FrameWait {
        double due;     // when the frame is due on the schedule
        double wakeAt;  // when its wait ends: its due time, or later
    };
    // The frame that started at `start` (ms), after a frame due at
    // `lastDue`, with frames `period` ms apart.
    static FrameWait NextFrameWait(double lastDue, double start, double period);

    // The window's close callback: asks the application to quit.
    static void OnWindowClose(PAL::Window* window, bool& veto);

private:
    static int32_t PrepareWindowSystem(const ApplicationSettings& settings);
    // The limiter's wait for the rest of the frame period.
    void WaitForFramePeriod();

    Renderer::AdapterHandle adapter_;
    Core::Stopwatch frameStopwatch_;
    RenderingWindow window_;
    BitmapFont::Cache fontCache_;
    Core::Ref<Input::Mouse> mouse_;
    Core::Ref<Input::Keyboard> keyboard_;
    Core::Ref<Renderer::IRenderer> renderer_;
    std::string basePath_;
    double framePeriod_ = 1.0;
    double targetFps_ = 1000.0;
    double fps_ = 0.0;
    double due_ = 0.0;  // the frame limiter's last frame's due time
    bool frameLimiter_ = false;
};

}  // namespace Engine
