#include "PAL_Display.h"

#include <SDL.h>

#include "PAL_WindowX11.h"

namespace PAL {

namespace {

DisplayMode FromSdl(const SDL_DisplayMode& m) {
    return {m.w, m.h, static_cast<int32_t>(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate};
}

SDL_GLattr ToSdl(GLAttribute attribute) {
    switch (attribute) {
        case GLAttribute::RedBits: return SDL_GL_RED_SIZE;
        case GLAttribute::GreenBits: return SDL_GL_GREEN_SIZE;
        case GLAttribute::BlueBits: return SDL_GL_BLUE_SIZE;
        case GLAttribute::AlphaBits: return SDL_GL_ALPHA_SIZE;
        case GLAttribute::BufferBits: return SDL_GL_BUFFER_SIZE;
        case GLAttribute::DepthBits: return SDL_GL_DEPTH_SIZE;
        case GLAttribute::StencilBits: return SDL_GL_STENCIL_SIZE;
        case GLAttribute::MultisampleBuffers: return SDL_GL_MULTISAMPLEBUFFERS;
        case GLAttribute::MultisampleSamples: return SDL_GL_MULTISAMPLESAMPLES;
    }
    return SDL_GL_RED_SIZE;
}

}  // namespace

bool IsVideoStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::vector<DisplayMode> ListDisplayModes() {
    std::vector<DisplayMode> modes;
    if (!IsVideoStarted()) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back(FromSdl(m));
    }
    return modes;
}

bool GetDesktopDisplayMode(DisplayMode& out) {
    SDL_DisplayMode m;
    if (!IsVideoStarted() || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    out = FromSdl(m);
    return true;
}

bool SetFullScreenMode(SDL_Window* window, const DisplayMode& mode) {
    // The system's own record of the mode (its pixel format).
    SDL_DisplayMode target{};
    const int count = SDL_GetNumDisplayModes(0);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0 && FromSdl(m) == mode) {
            target = m;
            found = true;
        }
    }
    if (!found) {
        target.w = mode.width;
        target.h = mode.height;
        target.refresh_rate = mode.refreshRate;
    }
    if (SDL_SetWindowDisplayMode(window, &target) != 0) return false;
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) return false;
    // A window manager has answered for a shown window by now (SDL waits for
    // it a while). Where the window still lies elsewhere (none runs, or the
    // window is hidden), it is put over the whole display here, so that the
    // picture is scaled to fit it as with one; a window manager takes that
    // as a request for the place it gives a full-screen window anyway.
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0)
        X11::CoverArea(window, bounds.x, bounds.y, bounds.w, bounds.h);
    return true;
}

bool SetWindowed(SDL_Window* window) { return SDL_SetWindowFullscreen(window, 0) == 0; }

GLContext CreateGLContext(SDL_Window* window) { return SDL_GL_CreateContext(window); }

void DeleteGLContext(GLContext context) { SDL_GL_DeleteContext(context); }

bool MakeGLContextCurrent(SDL_Window* window, GLContext context) { return SDL_GL_MakeCurrent(window, context) == 0; }

GLContext GetCurrentGLContext() { return SDL_GL_GetCurrentContext(); }

void SwapGLWindow(SDL_Window* window) { SDL_GL_SwapWindow(window); }

int GetSwapInterval() { return SDL_GL_GetSwapInterval(); }

bool SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void* GetGLProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

bool GetGLAttribute(GLAttribute attribute, int& value) {
    int v = 0;
    if (SDL_GL_GetAttribute(ToSdl(attribute), &v) != 0) return false;
    value = v;
    return true;
}

}  // namespace PAL
