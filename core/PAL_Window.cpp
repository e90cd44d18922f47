#include "PAL_Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <string>

#include "PAL_Input.h"
#include "PAL_Path.h"
#include "PAL_System.h"
#include "PAL_WindowX11.h"

namespace PAL {

namespace {

GLSettings g_glSettings;
Window::IconLoader g_iconLoader = nullptr;
bool g_classRegistered = false;
std::atomic<bool> g_quitPending{false};
// Windows by SDL window id, for the pump (main thread only). Never
// destroyed, so a window that outlives static destruction can still leave it.
std::map<Uint32, Window*>& Windows() {
    static auto* windows = new std::map<Uint32, Window*>();
    return *windows;
}

void QuitSdlAtExit() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(&SDL_Quit);
    }
}

bool EnsureEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) return true;
    QuitSdlAtExit();
    return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

void ApplyGLSettings(const GLSettings& s, bool multisample) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, s.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, s.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, s.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, s.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, s.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, s.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, s.doubleBuffer ? 1 : 0);
    bool on = multisample && s.multisampleCount > 0;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, on ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, on ? s.multisampleCount : 0);
}

// Frame sizes around the client area; 0 when the system knows none.
void Borders(SDL_Window* w, int& top, int& left) {
    int bottom = 0, right = 0;
    top = left = 0;
    if (!w || SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) top = left = 0;
}

// The top-left corner of a client area of this size in the middle of the
// first display's usable area, or that area's corner when it does not fit;
// (0, 0) when the system cannot tell.
void CentredCorner(int width, int height, int& x, int& y) {
    x = y = 0;
    SDL_Rect screen{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &screen) != 0) return;
    x = screen.x;
    y = screen.y;
    if (width < screen.w && height < screen.h) {
        x += (screen.w - width) / 2;
        y += (screen.h - height) / 2;
    }
}

// Whether a list of video drivers as SDL_VIDEODRIVER gives it ("x11",
// "wayland,x11") names x11, in any case.
bool NamesX11(const std::string& drivers) {
    std::size_t start = 0;
    while (start <= drivers.size()) {
        std::size_t end = drivers.find(',', start);
        if (end == std::string::npos) end = drivers.size();
        if (end - start == 3 && SDL_strncasecmp(drivers.c_str() + start, "x11", 3) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The video drivers SDL_VIDEODRIVER names; null when it names none (unset
// or empty).
const char* NamedVideoDrivers() {
    const char* named = std::getenv("SDL_VIDEODRIVER");
    return named && named[0] != '\0' ? named : nullptr;
}

// The X display the x11 driver tried, as the end of a reason.
std::string DisplayTried(const char* display) {
    if (!display || display[0] == '\0') return "no X display is named (DISPLAY is not set)";
    return std::string("the X display \"") + display + "\" cannot be opened";
}

// Ends the process through the call check for a call of the window's
// constructor that failed. SDL's reasons do not say what it tried: the video
// driver the user named in SDL_VIDEODRIVER (and the X display, when x11 is
// among them), else the X display of the game's own choice of drivers. It
// goes with the reason, as the call's error text.
[[noreturn]] void EndWithoutWindow(const char* apiName, int line) {
    const std::string reason = SDL_GetError();
    SetApiCallContext(apiName, "PAL::Window::Window", line, "PAL_Window");
    const char* named = NamedVideoDrivers();
    const char* display = std::getenv("DISPLAY");
    std::string tried;
    if (named) {
        tried = std::string("the video driver \"") + named + "\" that SDL_VIDEODRIVER names cannot open the window";
        if (NamesX11(named)) tried += "; " + DisplayTried(display);
    } else {
        tried = DisplayTried(display);
    }
    SDL_SetError("%s: %s", reason.c_str(), tried.c_str());
    CheckApiCall(true);
    std::_Exit(ApiCallExitCode(kSdlCallError));  // the check ends it; this only says so
}

}  // namespace

bool EnsureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    QuitSdlAtExit();
    // Closing the last window asks the application (its close callback may
    // veto); it never quits behind the application's back.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Unless SDL_VIDEODRIVER names one, only drivers that show a window on
    // a desktop: SDL would otherwise fall back to drawing off the screen,
    // and the program would run where nobody can see it. SDL reads the
    // variable before a hint of lower priority, an empty one too (and then
    // tries every driver), so the hint overrides it with what it names.
    const char* named = NamedVideoDrivers();
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, named ? named : kDesktopVideoDrivers, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    X11::EndProcessOnLostDisplay();
    return true;
}

void SetGLSettings(const GLSettings& settings) { g_glSettings = settings; }
const GLSettings& GetGLSettings() { return g_glSettings; }

int PinGLDriverModules() {
    int pinned = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* count) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos ||
                name.find("libGLX_mesa") != std::string::npos) {
                if (dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ++*static_cast<int*>(count);
            }
            return 0;
        },
        &pinned);
    return pinned;
}

bool Window::IsClassRegistered() { return g_classRegistered; }

void Window::SetIconLoader(IconLoader loader) { g_iconLoader = loader; }

// Without its window the program can show nothing: a video subsystem that
// does not start, or a window that cannot be made, ends the process through
// the call check with SDL's reason and the display it tried.
Window::Window(int width, int height) : pictureWidth_(width), pictureHeight_(height) {
    if (!EnsureVideo()) EndWithoutWindow("SDL_InitSubSystem", __LINE__);

    int x = 0, y = 0;
    CentredCorner(width, height, x, y);
    g_classRegistered = true;

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    ApplyGLSettings(g_glSettings, true);
    window_ = SDL_CreateWindow("", x, y, width, height, flags);
    if (!window_ && g_glSettings.multisampleCount > 0) {
        ApplyGLSettings(g_glSettings, false);  // no multisampled visual: carry on without
        window_ = SDL_CreateWindow("", x, y, width, height, flags);
    }
    if (!window_) EndWithoutWindow("SDL_CreateWindow", __LINE__);
#if defined(__SANITIZE_ADDRESS__)
    PinGLDriverModules();  // making an OpenGL window loaded the driver to probe it
#endif
    Windows()[SDL_GetWindowID(window_)] = this;
    X11::Watch(window_);
    X11::SetClassName(window_, kClassName);
    RefreshSurfaceArea();
    if (visible_) SetVisible(true);
}

Window::~Window() { Destory(); }

void Window::SetTitle(const std::string& title) {
    title_ = title;
    if (Live()) SDL_SetWindowTitle(window_, title_.c_str());
}

void Window::SetIcon(const std::string& fileName) {
    icon_ = fileName;
    if (!Live()) return;
    SDL_Surface* surface = g_iconLoader ? g_iconLoader(ToHostPath(fileName)) : nullptr;
    if (surface) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    } else {
        X11::ClearIcon(window_);
    }
}

void Window::SetMaximizeBox(bool on) {
    maximizeBox_ = on;
    UpdateStyle();
}

void Window::SetDecorated(bool on) {
    decorated_ = on;
    UpdateStyle();
}

void Window::SetResizable(bool on) {
    resizable_ = on;
    UpdateStyle();
}

// The frame follows the flags; the client size stays what it was. (There is
// no separate maximize box: a window that cannot be resized cannot be
// maximized either.)
void Window::UpdateStyle() {
    if (!Live()) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_SetWindowBordered(window_, decorated_ && caption_ ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window_, decorated_ && resizable_ ? SDL_TRUE : SDL_FALSE);
    int nw = 0, nh = 0;
    SDL_GetWindowSize(window_, &nw, &nh);
    if (nw != w || nh != h) SDL_SetWindowSize(window_, w, h);
    RefreshSurfaceArea();
}

void Window::SetVisible(bool on) {
    visible_ = on;
    if (!Live()) return;
    if (on)
        SDL_ShowWindow(window_);
    else
        SDL_HideWindow(window_);
}

void Window::SetTopMost(bool on) {
    if (Live()) SDL_SetWindowAlwaysOnTop(window_, on ? SDL_TRUE : SDL_FALSE);
}

void Window::SetClientSize(int width, int height) {
    if (!Live()) return;
    SDL_SetWindowSize(window_, width, height);
    RefreshSurfaceArea();
}

void Window::GetClientSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void Window::SetPosition(int x, int y) {
    if (!Live()) return;
    int top, left;
    Borders(window_, top, left);
    SDL_SetWindowPosition(window_, x + left, y + top);
    RefreshSurfaceArea();
}

void Window::Centre() {
    if (!Live()) return;
    int width = 0, height = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &width, &height);
    CentredCorner(width, height, x, y);
    SDL_SetWindowPosition(window_, x, y);
    RefreshSurfaceArea();
}

void Window::GetPosition(int& x, int& y) const {
    x = y = 0;
    if (!window_) return;
    int top, left;
    Borders(window_, top, left);
    SDL_GetWindowPosition(window_, &x, &y);
    x -= left;
    y -= top;
}

void Window::GetSurfaceArea(int& left, int& top, int& width, int& height) const {
    left = surface_.left;
    top = surface_.top;
    width = surface_.width;
    height = surface_.height;
}

void Window::RefreshSurfaceArea() {
    if (!Live()) return;
    Area a;
    if (!X11::GetScreenArea(window_, a.left, a.top, a.width, a.height)) {
        SDL_GetWindowPosition(window_, &a.left, &a.top);
        SDL_GetWindowSize(window_, &a.width, &a.height);
    }
    surface_ = a;
}

void Window::KeepPointerOnPicture() {
    keptPointer_ = KeptPointer();
    if (!Live() || SDL_GetMouseFocus() != window_) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const Core::PictureFit fit = GetPictureFit();
    int64_t pictureX = 0, pictureY = 0;
    fit.PointToPicture(x, y, pictureX, pictureY);
    if (pictureX < 0 || pictureY < 0 || pictureX >= fit.GetPictureWidth() || pictureY >= fit.GetPictureHeight()) return;
    keptPointer_.on = true;
    keptPointer_.pictureX = pictureX;
    keptPointer_.pictureY = pictureY;
    keptPointer_.windowX = x;
    keptPointer_.windowY = y;
    keptPointer_.screenX = surface_.left + x;
    keptPointer_.screenY = surface_.top + y;
}

void Window::CarryPointer() {
    KeptPointer& kept = keptPointer_;
    if (!kept.on) return;
    if (!Live()) {
        kept.on = false;
        return;
    }
    // The middle of the surface pixels that show the picture pixel.
    const Core::PictureFit fit = GetPictureFit();
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    fit.PointToSurface(kept.pictureX, kept.pictureY, left, top);
    fit.PointToSurface(kept.pictureX + 1, kept.pictureY + 1, right, bottom);
    const int x = static_cast<int>((left + std::max(left, right - 1)) / 2);
    const int y = static_cast<int>((top + std::max(top, bottom - 1)) / 2);
    if (kept.placed && x == kept.windowX && y == kept.windowY && surface_.left + x == kept.screenX &&
        surface_.top + y == kept.screenY) {
        // The pixel stayed put. Done once the player moved the pointer away
        // from where it was put on the screen, or once the window has
        // settled. Until then SDL's record is set again where motion events
        // from before the last put (read only now) took it elsewhere.
        int atX = kept.screenX, atY = kept.screenY;
        if (!X11::PointerOnScreen(window_, atX, atY)) SDL_GetGlobalMouseState(&atX, &atY);
        if (atX != kept.screenX || atY != kept.screenY || ++kept.steadyPumps >= kSettlePumps) {
            kept.on = false;
            return;
        }
        int recordX = 0, recordY = 0;
        SDL_GetMouseState(&recordX, &recordY);
        if (recordX != x || recordY != y) SDL_WarpMouseInWindow(window_, x, y);
        return;
    }
    kept.windowX = x;
    kept.windowY = y;
    kept.screenX = surface_.left + x;
    kept.screenY = surface_.top + y;
    kept.steadyPumps = 0;
    kept.placed = true;
    SDL_WarpMouseInWindow(window_, x, y);
}

void Window::SetPicture(int width, int height, bool scaleToFit) {
    pictureWidth_ = width;
    pictureHeight_ = height;
    scaleToFit_ = scaleToFit;
}

Core::PictureFit Window::GetPictureFit() const {
    return Core::PictureFit::Make(pictureWidth_, pictureHeight_, surface_.width, surface_.height, scaleToFit_);
}

const Window* Window::FromHandle(SDL_Window* handle) {
    if (!handle) return nullptr;
    auto it = Windows().find(SDL_GetWindowID(handle));
    return it != Windows().end() ? it->second : nullptr;
}

bool Window::SetPixelFormat(int index) {
    pixelFormat_ = index;
    return window_ != nullptr;
}

void Window::Destory() {
    pixelFormat_ = 0;
    if (!window_) return;
    if (SDL_GL_GetCurrentWindow() == window_ && SDL_GL_GetCurrentContext()) {
        SetApiCallContext("SDL_GL_MakeCurrent", "PAL::Window::Destory", __LINE__, "PAL_Window");
        CheckApiCall(SDL_GL_MakeCurrent(window_, nullptr) != 0);
    }
    Windows().erase(SDL_GetWindowID(window_));
    X11::DestroyWindow(window_);
    window_ = nullptr;
}

void Window::OnCloseRequest() {
    bool veto = false;
    if (onClose_) onClose_(this, veto);
    if (veto) return;
    Quit();
}

bool PumpMessages() {
    if (!EnsureEvents()) return true;
    // Messages posted while the pump dispatches (the quit message of a close
    // request) are taken in the same pass, until the queue is empty.
    SDL_PumpEvents();
    // The windows' real areas, once a frame: a window manager (or none)
    // decides them after the requests that asked for them.
    for (auto& entry : Windows()) {
        entry.second->RefreshSurfaceArea();
        entry.second->CarryPointer();
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        NoteInputEvent(event);
        if (event.type == SDL_QUIT) {
            g_quitPending = false;
            return false;
        }
        Window* target = nullptr;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            auto it = Windows().find(event.window.windowID);
            if (it != Windows().end()) target = it->second;
        } else if (SDL_Window* gone = X11::DestroyedWindow(event)) {
            auto it = Windows().find(SDL_GetWindowID(gone));
            if (it != Windows().end()) {
                target = it->second;
                target->destroyedElsewhere_ = true;
            }
        }
        if (target) target->OnCloseRequest();
    }
    return true;
}

// One quit message at a time, however often it is posted before the pump
// takes it.
void Quit() {
    if (!EnsureEvents() || g_quitPending.exchange(true)) return;
    SDL_Event event{};
    event.type = SDL_QUIT;
    event.quit.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&event) != 1) g_quitPending = false;
}

}  // namespace PAL
