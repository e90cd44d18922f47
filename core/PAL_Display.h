#pragma once
// The display and the OpenGL contexts of windows, over SDL2: the display
// modes of the first display and full-screen switches of a window; creating,
// making current and deleting a window's OpenGL context, swapping its
// buffers, the swap interval, the framebuffer attributes of the current
// context and OpenGL entry points by name. The video subsystem is the one
// the platform window starts (EnsureVideo).
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace PAL {

// A display mode: size, colour bits per pixel and refresh rate.
struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorBits = 0;
    int32_t refreshRate = 0;

    bool operator==(const DisplayMode& o) const {
        return width == o.width && height == o.height && colorBits == o.colorBits && refreshRate == o.refreshRate;
    }
    bool operator!=(const DisplayMode& o) const { return !(*this == o); }
};

// True once the video subsystem runs.
bool IsVideoStarted();
// The modes of the first display, in the order the system lists them (none
// before the video subsystem runs).
std::vector<DisplayMode> ListDisplayModes();
// The first display's desktop mode; false (out untouched) when the system
// cannot tell.
bool GetDesktopDisplayMode(DisplayMode& out);
// Gives the window the listed mode equal to `mode` (or, when none is, a mode
// of its size and rate) and switches it to full screen, over the whole
// display also where no window manager does that; false when either step
// fails.
bool SetFullScreenMode(SDL_Window* window, const DisplayMode& mode);
// Switches the window back from full screen; false when that fails.
bool SetWindowed(SDL_Window* window);

// An OpenGL context handle (null is none).
using GLContext = void*;
// A new context for the window (made current on it); null on failure.
GLContext CreateGLContext(SDL_Window* window);
void DeleteGLContext(GLContext context);
// Makes the context current on the window; a null context releases the
// current one. False on failure.
bool MakeGLContextCurrent(SDL_Window* window, GLContext context);
GLContext GetCurrentGLContext();
void SwapGLWindow(SDL_Window* window);
int GetSwapInterval();
// False when the current context cannot take the interval.
bool SetSwapInterval(int interval);
// The entry point of an OpenGL function of the current implementation, or
// null.
void* GetGLProcAddress(const char* name);

// Framebuffer attributes of the current context.
enum class GLAttribute {
    RedBits,
    GreenBits,
    BlueBits,
    AlphaBits,
    BufferBits,
    DepthBits,
    StencilBits,
    MultisampleBuffers,
    MultisampleSamples,
};
// False (value untouched) when the system cannot tell.
bool GetGLAttribute(GLAttribute attribute, int& value);

}  // namespace PAL
