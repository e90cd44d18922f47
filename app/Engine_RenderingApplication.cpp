/*
 * Builds the window, the mouse, the keyboard and the renderer in that order, then registers this
 * object as the global instance, the bitmap-font cache and the base-path source. The destructor
 * drops each registration only while it still points here. A frame is BeginFrame, the drawing,
 * then EndFrame, which presents, can sleep to the limiter's schedule and derives the frame rate.
 * The schedule lives in due_, which NextFrameWait moves on by one period a frame.
 */
#include "Engine_RenderingApplication.h"

#include <algorithm>

#include "Engine_LoadPaths.h"
#include "PAL_Image.h"
#include "PAL_System.h"

namespace Engine {

namespace {

RenderingApplication* g_renderingApplication = nullptr;

}  // namespace

// Runs before the window is made: the window system fixes the framebuffer
// when the window is created.
int32_t RenderingApplication::PrepareWindowSystem(const ApplicationSettings& settings) {
    PAL::GLSettings gl;
    gl.depthBits = 24;
    gl.stencilBits = 8;
    gl.doubleBuffer = true;
    gl.multisampleCount = settings.samples;
    PAL::SetGLSettings(gl);
    PAL::Window::SetIconLoader(&PAL::LoadIconSurface);
    // The width is returned so that this call can sit in window_'s initializer and the GL settings
    // take effect before the window exists.
    return settings.width;
}

RenderingApplication::RenderingApplication(const ApplicationSettings& settings)
    : window_(PrepareWindowSystem(settings), settings.height) {
    g_renderingApplication = this;
    BitmapFont::SetCache(&fontCache_);
    SetBasePathSource(&basePath_);

    if (settings.fullScreen) {
        window_.SetDecorated(false);
        window_.SetPosition(0, 0);
        window_.SetClientSize(settings.width, settings.height);
        window_.SetTopMost(true);
    }
    window_.SetResizable(false);
    window_.SetMaximizeBox(false);
    window_.SetVisible(true);
    window_.SetCloseCallback(&OnWindowClose);

    // The mouse is created after the window so that SetWindow gets the window's real handle.
    Input::Mouse::CreateLocal(mouse_);
    mouse_->SetWindow(window_.GetHandle());
    Input::Keyboard::CreateLocal(keyboard_);

    Renderer::DisplaySettings display(settings.width, settings.height);
    display.refreshRate = settings.refreshRate;
    display.samples = settings.samples;
    display.window = &window_;
    display.fullScreen = settings.fullScreen;
    display.vsync = settings.vsync;
    // display.window points at window_, which is declared before renderer_ and so outlives it.
    renderer_ = Renderer::IRenderer::Create(display);
}

RenderingApplication::~RenderingApplication() {
    // Fonts hold textures: they go while the renderer and its context live.
    fontCache_.clear();
    // Another application may have installed its own cache since; that one is left in place.
    if (BitmapFont::GetCache() == &fontCache_) BitmapFont::SetCache(nullptr);
    if (GetBasePathSource() == &basePath_) SetBasePathSource(nullptr);
    basePath_.clear();
    renderer_.Reset();
    keyboard_.Reset();
    mouse_.Reset();
    if (g_renderingApplication == this) g_renderingApplication = nullptr;
}

RenderingApplication* RenderingApplication::GetInstance() { return g_renderingApplication; }

void RenderingApplication::SetTargetFPS(double fps) {
    if (!(fps > 0.0)) return;  // an endless period would make the limiter wait for ever
    targetFps_ = fps;
    framePeriod_ = 1000.0 / fps;
}

void RenderingApplication::SetVSync(bool enabled) { renderer_->SetVSyncEnabled(enabled); }

bool RenderingApplication::GetVSync() { return renderer_->IsVSyncEnabled(); }

bool RenderingApplication::IsFullScreen() { return renderer_->GetDisplaySettings().fullScreen; }

void RenderingApplication::SetFullScreen(bool on) {
    if (on != IsFullScreen()) renderer_->ToggleFullScreen();
}

void RenderingApplication::ToggleFullScreen() { renderer_->ToggleFullScreen(); }

void RenderingApplication::BeginFrame() { frameStopwatch_.Start(); }

void RenderingApplication::EndFrame() {
    renderer_->Present();
    // A stopwatch that was not started stays at 0 ms: no wait would ever end.
    if (frameLimiter_ && frameStopwatch_.IsRunning()) WaitForFramePeriod();
    // The elapsed time is read after the limiter's sleep, so the sleep counts: a 16.67 ms frame
    // gives 60.
    fps_ = 1000.0 / frameStopwatch_.GetElapsedMilliseconds();
    frameStopwatch_.Reset();
}

RenderingApplication::FrameWait RenderingApplication::NextFrameWait(double lastDue, double start, double period) {
    double due = lastDue + period;
    // Example with period 16.67: lastDue 100 and start 100.1 keep due 116.67. A start of 90 resets
    // due to 106.67, because 116.67 is more than a period after it.
    if (!(due > start && due <= start + period)) due = start + period;
    // With lastDue 100 and start 110, due is 116.67, but wakeAt is max(116.67, 126.42) = 126.42,
    // so the frame is cut at most 0.25 ms short.
    return {due, std::max(due, start + period - kCatchUpMilliseconds)};
}

void RenderingApplication::WaitForFramePeriod() {
    const FrameWait wait = NextFrameWait(due_, frameStopwatch_.GetStartMilliseconds(), framePeriod_);
    due_ = wait.due;
    // due_ moves on even when the frame already ran past wakeAt and no sleep happens.
    if (Core::GetTimeMilliseconds() < wait.wakeAt) SleepUntil(wait.wakeAt);
}

void RenderingApplication::SleepUntil(double wakeAt) { PAL::SleepUntilMilliseconds(wakeAt); }

void RenderingApplication::OnWindowClose(PAL::Window*, bool&) {
    // The veto flag is left as it was passed.
    if (Application* application = Application::GetInstance()) application->Quit();
}

}  // namespace Engine
