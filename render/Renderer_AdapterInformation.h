#pragma once
// What the graphics adapter offers (display modes, the pixel format of the
// rendering context, window-system extensions, the extension entry points)
// and the display-mode changes of full-screen play; the rendering context
// that owns the renderer's OpenGL context.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Core_Object.h"
#include "PAL_Display.h"

struct SDL_Window;

namespace Renderer {

// Width, height, colour bits, refresh rate.
using DisplayMode = PAL::DisplayMode;

class DisplayModes {
public:
    using Resolution = std::pair<int32_t, int32_t>;  // width, height

    DisplayModes() = default;
    // Appends a mode and enters it into the table.
    void Add(const DisplayMode& mode);
    // The system's modes of the first display, in the order it lists them.
    static DisplayModes FromSystem();
    // The current desktop mode of the first display ({100, 100, 16, 60} when
    // the system cannot tell).
    static DisplayMode GetCurrentDisplayMode();

    // Colour depth: the first at least the requested (else the largest);
    // resolution: the first wider, or as wide and at least as high (else the
    // largest); refresh rate: the first at least the requested (else the
    // largest). An empty table gives the requested mode.
    DisplayMode FindBestMode(const DisplayMode& requested) const;
    bool Contains(const DisplayMode& mode) const;

    std::vector<int32_t> GetColorDepths() const;
    std::vector<Resolution> GetResolutions(int32_t colorBits) const;
    std::vector<int32_t> GetRefreshRates(int32_t colorBits, const Resolution& resolution) const;
    const std::vector<DisplayMode>& GetAll() const { return all_; }

private:
    std::vector<DisplayMode> all_;
    std::map<int32_t, std::map<Resolution, std::set<int32_t>>> table_;
};

// A pixel format, or the requirement when choosing one.
struct PixelFormatDescription {
    int32_t index = 0;
    int32_t colorBits = 0;
    int32_t redBits = 0;
    int32_t greenBits = 0;
    int32_t blueBits = 0;
    int32_t alphaBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    int32_t samples = 0;
    bool multisampling = false;
    int32_t swapMethod = 0;  // 0 unspecified, 1 exchange, 2 copy, 3 undefined
};

// The shared description of the adapter. Made by the first AdapterHandle and
// deleted with the last.
class Adapter : public Core::Object {
public:
    Adapter();
    ~Adapter() override;

    static Core::Ref<Adapter> GetInstance();

    void SetRequestedMode(const DisplayMode& mode) { requested_ = mode; }
    const DisplayMode& GetRequestedMode() const { return requested_; }
    // True when the best match for the requested mode is one the system lists.
    bool TestRequestedMode();
    // Switches the window given to SetWindow to full screen in the best match
    // for the requested mode, or back to the desktop; calls in the state
    // already reached do nothing.
    void SetFullScreen(bool on);
    bool IsFullScreenActive() const { return fullScreen_; }
    // The window that full-screen modes apply to.
    void SetWindow(SDL_Window* window) { window_ = window; }

    // The window system fixes a window's format when the window is made (from
    // PAL::GLSettings): every requirement gets that format, index 1.
    static constexpr int32_t kWindowPixelFormat = 1;
    int32_t ChoosePixelFormat(const PixelFormatDescription& requirement);
    // Describes the format, the swap control and the multisampling of the
    // current OpenGL context from it and its window-system extension list
    // (the first call that finds one).
    void DescribeCurrentContext(const std::vector<std::string>& windowSystemExtensions);

    bool IsSwapControlAvailable() const { return swapControl_; }
    bool IsMultisamplingAvailable() const { return multisampling_; }
    const DisplayModes& GetDisplayModes() const { return modes_; }
    const DisplayMode& GetDesktopMode() const { return desktop_; }
    const std::vector<PixelFormatDescription>& GetPixelFormats() const { return pixelFormats_; }
    const std::vector<int32_t>& GetSampleCounts() const { return sampleCounts_; }
    const std::vector<std::string>& GetWindowSystemExtensions() const { return extensions_; }

private:
    bool ApplyMode(const DisplayMode& mode);

    bool swapControl_ = false;
    bool fullScreen_ = false;
    bool multisampling_ = false;
    DisplayModes modes_;
    DisplayMode requested_{100, 100, 16, 60};
    DisplayMode desktop_{100, 100, 16, 60};
    std::vector<PixelFormatDescription> pixelFormats_;
    std::vector<int32_t> sampleCounts_;
    std::vector<std::string> extensions_;
    SDL_Window* window_ = nullptr;
};

// One counted reference to the shared adapter.
class AdapterHandle {
public:
    AdapterHandle();
    ~AdapterHandle();
    AdapterHandle(const AdapterHandle&) = delete;
    AdapterHandle& operator=(const AdapterHandle&) = delete;

    Adapter* operator->() const { return adapter_.Get(); }
    Adapter& operator*() const { return *adapter_; }
    static int32_t GetCount();

private:
    Core::Ref<Adapter> adapter_;
};

// Window-system extension names. Linux lists no "WGL_" names; the name
// "WGL_EXT_swap_control" stands for "the current context can set a swap
// interval".
struct OpenGLExtensions {
    std::vector<std::string> gl;            // stays empty
    std::vector<std::string> windowSystem;  // swap control, when available
    void Fill();
};

// Splits an extension string at each space (two spaces give an empty name);
// names are cut at 255 characters.
void SplitExtensionString(const char* text, std::vector<std::string>& names);
// True when the current context accepts a swap interval.
bool CanSetSwapInterval();

// The OpenGL context of the renderer's window.
class RenderingContext : public Core::Object {
public:
    explicit RenderingContext(SDL_Window* window, int32_t pixelFormat = 0);
    ~RenderingContext() override;

    // Makes the context current on `window` (or on its window when null).
    // On success the extension entry points and lists are loaded again.
    bool MakeCurrent(SDL_Window* window);
    void* GetHandle() const { return context_; }
    SDL_Window* GetWindow() const { return window_; }
    int32_t GetPixelFormat() const { return pixelFormat_; }
    const OpenGLExtensions& GetExtensions() const { return extensions_; }

private:
    OpenGLExtensions extensions_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int32_t pixelFormat_ = 0;
};

// Extension entry points, loaded after a context is made current (null when
// the implementation has none).
struct ExtensionEntryPoints {
    void (*activeTexture)(unsigned int texture) = nullptr;
    void (*clientActiveTexture)(unsigned int texture) = nullptr;
    void (*secondaryColorPointer)(int size, unsigned int type, int stride, const void* pointer) = nullptr;
    void (*fogCoordPointer)(unsigned int type, int stride, const void* pointer) = nullptr;
    void (*secondaryColorPointerEXT)(int size, unsigned int type, int stride, const void* pointer) = nullptr;
    void (*bindBuffer)(unsigned int target, unsigned int buffer) = nullptr;
    void (*bufferData)(unsigned int target, std::ptrdiff_t size, const void* data, unsigned int usage) = nullptr;
    void (*bufferSubData)(unsigned int target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data) = nullptr;
    void (*deleteBuffers)(int n, const unsigned int* buffers) = nullptr;
    void (*genBuffers)(int n, unsigned int* buffers) = nullptr;
    void* (*mapBuffer)(unsigned int target, unsigned int access) = nullptr;
    unsigned char (*unmapBuffer)(unsigned int target) = nullptr;
};
const ExtensionEntryPoints& GetEntryPoints();
void LoadExtensionEntryPoints();

}  // namespace Renderer
