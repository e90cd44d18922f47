#pragma once
// The platform window over SDL2: one top-level window made for OpenGL,
// created hidden and centred for a client size, with its style flags, title,
// icon and close callback; the picture drawn into it and where that picture
// lands on the window's real surface; and the message pump of the main loop.
#include <cstdint>
#include <string>

#include "Core_PictureFit.h"

struct SDL_Window;
struct SDL_Surface;

namespace PAL {

// Starts SDL's video subsystem once (shut down at exit); false when it fails.
bool EnsureVideo();

// Framebuffer attributes every window is created with (X11 fixes the pixel
// format when the window is made). The renderer fills them before it creates
// its window.
struct GLSettings {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 0;
    int depthBits = 24;
    int stencilBits = 8;
    bool doubleBuffer = true;
    int multisampleCount = 0;  // 0: off
};
void SetGLSettings(const GLSettings& settings);
const GLSettings& GetGLSettings();

// Keeps the OpenGL driver modules loaded (once a context exists) until the
// process ends; returns how many it found. The window system unloads the
// driver when the last window closes, before a leak checker runs, and what
// the driver leaked could then not be told apart from the program's own
// leaks. Sanitizer builds pin the driver whenever an OpenGL window or a
// context is made.
int PinGLDriverModules();

class Window {
public:
    // Close callback: `veto` starts false; setting it keeps the window open
    // and posts no quit message.
    using CloseCallback = void (*)(Window* window, bool& veto);
    // Loads a window icon from a host path; null when the file does not load.
    // The window frees the surface.
    using IconLoader = SDL_Surface* (*)(const std::string& hostPath);

    static constexpr const char* kClassName = "VYX3DRenderingWindow";

    // Creates the window hidden, with the client area centred on the screen
    // when it fits (else at the screen's top-left corner). When the video
    // subsystem does not start or the window cannot be made, the process ends
    // through the call check (PAL_System.h) with SDL's reason and the X
    // display it tried.
    Window(int width, int height);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return title_; }
    // Stores the name and sets the icon loaded from that engine path; a file
    // that does not load clears the icon.
    void SetIcon(const std::string& fileName);
    const std::string& GetIcon() const { return icon_; }
    static void SetIconLoader(IconLoader loader);

    void SetMaximizeBox(bool on);
    void SetDecorated(bool on);
    void SetResizable(bool on);
    void SetVisible(bool on);
    void SetTopMost(bool on);

    // Client area size; the window's top-left corner stays.
    void SetClientSize(int width, int height);
    void GetClientSize(int& width, int& height) const;
    // Top-left corner of the window (frame included), in screen coordinates.
    void SetPosition(int x, int y);
    void GetPosition(int& x, int& y) const;
    // Puts the client area in the middle of the display as a new window is
    // (at the display's top-left corner when it does not fit).
    void Centre();

    // The client area as the window system has it (which need not be what
    // was asked for: without a window manager a full-screen window keeps its
    // size): top-left corner in screen pixels, and size. Taken again by every
    // message pump and by RefreshSurfaceArea.
    void GetSurfaceArea(int& left, int& top, int& width, int& height) const;
    void RefreshSurfaceArea();
    // The picture drawn into the window (the renderer's display size), and
    // whether it is scaled to fit the surface (full screen) or shown at
    // scale 1; until set, the size the window was made with, unscaled.
    void SetPicture(int width, int height, bool scaleToFit);
    // Where the picture lands on the surface now: the one rule the renderer
    // draws by and the pointer reads by.
    Core::PictureFit GetPictureFit() const;
    // Before a change of the window's place, size or picture (a display
    // switch): the picture pixel under the pointer stays under it. While the
    // window settles (a window manager answers later), each message pump
    // that finds that pixel elsewhere on the screen puts the pointer on it
    // again, and SDL's record of the pointer with it (the system sends no
    // motion for a window that moves under a resting pointer); the first
    // pump after the call always does, as SDL may move the pointer itself
    // during a switch. It stops at the player's first move of the pointer,
    // or once the pixel has stayed put for kSettlePumps pumps. Nothing when
    // the pointer is off the picture.
    void KeepPointerOnPicture();
    static constexpr int kSettlePumps = 120;
    // The window of this handle (null for a window made elsewhere).
    static const Window* FromHandle(SDL_Window* handle);

    void SetCloseCallback(CloseCallback callback) { onClose_ = callback; }
    // True once another client destroyed the system window; the setters then
    // only store their values.
    bool IsDestroyedElsewhere() const { return destroyedElsewhere_; }

    // The pixel format is fixed when the window is made; the index is kept
    // for the renderer's queries.
    bool SetPixelFormat(int index);
    int GetPixelFormat() const { return pixelFormat_; }

    // Null once the window was destroyed.
    SDL_Window* GetHandle() const { return window_; }
    // The window the renderer makes its OpenGL context current on.
    SDL_Window* GetDeviceContext() const { return window_; }

    // Releases a current OpenGL context of this window, then destroys it.
    void Destory();

    // True once the first window registered the window class.
    static bool IsClassRegistered();

private:
    friend bool PumpMessages();
    // A close request from the system (close button, window manager, or the
    // X window destroyed by another client).
    void OnCloseRequest();
    void UpdateStyle();
    // The system window exists and may be changed.
    bool Live() const { return window_ && !destroyedElsewhere_; }

    struct Area {
        int left = 0, top = 0, width = 0, height = 0;
    };
    // The picture pixel kept under the pointer, and where the pointer was
    // last put for it (in the window, and on the screen).
    struct KeptPointer {
        bool on = false;
        bool placed = false;  // put there by a pump since the call
        int64_t pictureX = 0, pictureY = 0;
        int windowX = 0, windowY = 0;
        int screenX = 0, screenY = 0;
        int steadyPumps = 0;
    };
    void CarryPointer();

    SDL_Window* window_ = nullptr;
    Area surface_;
    KeptPointer keptPointer_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    bool scaleToFit_ = false;
    std::string title_;
    std::string icon_;
    bool maximizeBox_ = true;
    bool caption_ = true;
    bool decorated_ = true;
    bool visible_ = false;
    bool resizable_ = true;
    CloseCallback onClose_ = nullptr;
    int pixelFormat_ = 0;
    bool destroyedElsewhere_ = false;
};

// Takes every pending message. False when the quit message was taken (the
// messages behind it stay queued); true when the queue is empty.
bool PumpMessages();
// Posts the quit message.
void Quit();

}  // namespace PAL
