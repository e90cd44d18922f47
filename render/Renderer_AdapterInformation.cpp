/*
 * Gathers what the graphics adapter offers and runs the OpenGL context of the renderer's window.
 * DisplayModes keeps each mode twice: once in listing order, and once in a table keyed by colour
 * bits, then resolution, then refresh rate, which FindBestMode walks one level at a time. The
 * Adapter records itself in a file-wide pointer when it is made, so each later AdapterHandle takes
 * a reference to it through GetInstance instead of making another. Each successful
 * RenderingContext::MakeCurrent refills the one shared entry-point table and the swap-control
 * entry.
 */
#include "Renderer_AdapterInformation.h"

#include <algorithm>
#include <cstring>

#include "PAL_Display.h"
#include "PAL_System.h"
#include "PAL_Window.h"

namespace Renderer {

namespace {

// Set by the Adapter constructor. It is cleared by the destructor only while it still points at
// that adapter. An AdapterHandle made while it is null makes a new Adapter.
Adapter* g_adapter = nullptr;
// Counts live handles for GetCount only; nothing here reads it to decide when the adapter goes.
int32_t g_handleCount = 0;
ExtensionEntryPoints g_entryPoints;

constexpr const char* kSource = "Renderer_AdapterInformation";
// SplitExtensionString keeps at most this many characters of a name, e.g. a 300-character name
// keeps its first 255.
constexpr std::size_t kMaxExtensionName = 255;

template <class F>
void Load(F& slot, const char* name) {
    // The slot takes whatever address PAL::GetGLProcAddress gives for the name, cast to the slot's
    // own function-pointer type.
    slot = reinterpret_cast<F>(PAL::GetGLProcAddress(name));
}

// The format of the current context's window.
PixelFormatDescription DescribeCurrentFormat() {
    PixelFormatDescription d;
    int v = 0;
    // The window system fixed the format when the window was made, so the description always
    // carries the one index ChoosePixelFormat hands out.
    d.index = Adapter::kWindowPixelFormat;
    using PAL::GLAttribute;
    PAL::GetGLAttribute(GLAttribute::RedBits, d.redBits);
    PAL::GetGLAttribute(GLAttribute::GreenBits, d.greenBits);
    PAL::GetGLAttribute(GLAttribute::BlueBits, d.blueBits);
    PAL::GetGLAttribute(GLAttribute::AlphaBits, d.alphaBits);
    PAL::GetGLAttribute(GLAttribute::BufferBits, d.colorBits);
    // A buffer size read as 0 becomes the sum of the channel bits, e.g. 8+8+8+8 gives 32.
    if (d.colorBits == 0) d.colorBits = d.redBits + d.greenBits + d.blueBits + d.alphaBits;
    PAL::GetGLAttribute(GLAttribute::DepthBits, d.depthBits);
    PAL::GetGLAttribute(GLAttribute::StencilBits, d.stencilBits);
    // Multisampling changes only when the query succeeds; otherwise it stays false.
    if (PAL::GetGLAttribute(GLAttribute::MultisampleBuffers, v)) d.multisampling = v != 0;
    PAL::GetGLAttribute(GLAttribute::MultisampleSamples, d.samples);
    // 1 is "exchange" in PixelFormatDescription's swapMethod codes.
    d.swapMethod = 1;
    return d;
}

}  // namespace

// ---------------------------------------------------------------- display modes

void DisplayModes::Add(const DisplayMode& mode) {
    all_.push_back(mode);
    // A duplicate mode is appended to all_ again, but the table's set keeps its refresh rate once.
    table_[mode.colorBits][Resolution(mode.width, mode.height)].insert(mode.refreshRate);
}

DisplayModes DisplayModes::FromSystem() {
    DisplayModes modes;
    for (const DisplayMode& m : PAL::ListDisplayModes()) modes.Add(m);
    // An empty system list still yields one mode, the desktop one, so a table built here is never
    // empty.
    if (modes.all_.empty()) modes.Add(GetCurrentDisplayMode());
    return modes;
}

DisplayMode DisplayModes::GetCurrentDisplayMode() {
    DisplayMode m;
    if (PAL::GetDesktopDisplayMode(m)) return m;
    return {100, 100, 16, 60};
}

DisplayMode DisplayModes::FindBestMode(const DisplayMode& requested) const {
    if (table_.empty()) return requested;
    // lower_bound picks the first depth at least the requested one, e.g. 24 among {16, 32} gives
    // 32; past the end, 48 falls back to the largest, 32.
    auto depth = table_.lower_bound(requested.colorBits);
    if (depth == table_.end()) depth = std::prev(table_.end());
    const auto& resolutions = depth->second;

    auto resolution = resolutions.end();
    for (auto it = resolutions.begin(); it != resolutions.end(); ++it) {
        const Resolution& r = it->first;
        // Resolutions are ordered by width, then height, so this finds the first pair not below
        // the request. E.g. 800x600 among {640x480, 800x480, 1024x768} gives 1024x768, because
        // 800x480 is too low.
        if (r.first > requested.width || (r.first == requested.width && r.second >= requested.height)) {
            resolution = it;
            break;
        }
    }
    if (resolution == resolutions.end()) resolution = std::prev(resolutions.end());

    const auto& rates = resolution->second;
    // Same rule as the depth: the first rate at least the requested one, else the largest.
    auto rate = rates.lower_bound(requested.refreshRate);
    if (rate == rates.end()) rate = std::prev(rates.end());
    return {resolution->first.first, resolution->first.second, depth->first, *rate};
}

bool DisplayModes::Contains(const DisplayMode& mode) const {
    return std::find(all_.begin(), all_.end(), mode) != all_.end();
}

std::vector<int32_t> DisplayModes::GetColorDepths() const {
    std::vector<int32_t> depths;
    for (const auto& d : table_) depths.push_back(d.first);
    return depths;
}

std::vector<DisplayModes::Resolution> DisplayModes::GetResolutions(int32_t colorBits) const {
    std::vector<Resolution> resolutions;
    auto d = table_.find(colorBits);
    if (d != table_.end())
        for (const auto& r : d->second) resolutions.push_back(r.first);
    return resolutions;
}

std::vector<int32_t> DisplayModes::GetRefreshRates(int32_t colorBits, const Resolution& resolution) const {
    std::vector<int32_t> rates;
    auto d = table_.find(colorBits);
    if (d == table_.end()) return rates;
    auto r = d->second.find(resolution);
    if (r != d->second.end()) rates.assign(r->second.begin(), r->second.end());
    return rates;
}

// ---------------------------------------------------------------- adapter

Adapter::Adapter() {
    g_adapter = this;
    PAL::EnsureVideo();
    modes_ = DisplayModes::FromSystem();
    desktop_ = DisplayModes::GetCurrentDisplayMode();
}

void Adapter::DescribeCurrentContext(const std::vector<std::string>& windowSystemExtensions) {
    // Only the first call that finds a current context records anything. Later calls, and calls
    // made without a context, return unchanged.
    if (!pixelFormats_.empty() || !PAL::GetCurrentGLContext()) return;
    extensions_ = windowSystemExtensions;
    // Swap control is known only through this one name, which OpenGLExtensions::Fill adds.
    swapControl_ = std::find(extensions_.begin(), extensions_.end(), "WGL_EXT_swap_control") != extensions_.end();
    PixelFormatDescription format = DescribeCurrentFormat();
    multisampling_ = format.multisampling;
    if (multisampling_) sampleCounts_.push_back(format.samples);
    pixelFormats_.push_back(format);
}

Adapter::~Adapter() {
    if (g_adapter == this) g_adapter = nullptr;
}

Core::Ref<Adapter> Adapter::GetInstance() { return Core::Ref<Adapter>(g_adapter); }

// With an empty table FindBestMode returns the request itself, so this then tests the request
// against all_.
bool Adapter::TestRequestedMode() { return modes_.Contains(modes_.FindBestMode(requested_)); }

bool Adapter::ApplyMode(const DisplayMode& mode) {
    // Refuses without a window from SetWindow, or for a mode the system did not list.
    if (!window_ || !modes_.Contains(mode)) return false;
    return PAL::SetFullScreenMode(window_, mode);
}

void Adapter::SetFullScreen(bool on) {
    if (on) {
        // The flag is set only after the switch succeeds, so after a failure the next call tries
        // again.
        if (!fullScreen_ && ApplyMode(modes_.FindBestMode(requested_))) fullScreen_ = true;
    } else if (fullScreen_) {
        // Likewise, the flag stays set when the return to windowed mode fails.
        if (window_ && PAL::SetWindowed(window_)) fullScreen_ = false;
    }
}

int32_t Adapter::ChoosePixelFormat(const PixelFormatDescription&) { return kWindowPixelFormat; }

AdapterHandle::AdapterHandle() {
    ++g_handleCount;
    adapter_ = g_adapter ? Adapter::GetInstance() : Core::Ref<Adapter>(new (CORE_HERE) Adapter());
}

AdapterHandle::~AdapterHandle() {
    --g_handleCount;
    adapter_.Reset();
}

int32_t AdapterHandle::GetCount() { return g_handleCount; }

// ---------------------------------------------------------------- extensions

void SplitExtensionString(const char* text, std::vector<std::string>& names) {
    if (!text) return;
    const char* start = text;
    while (*start) {
        const char* end = std::strchr(start, ' ');
        // The last name runs to the terminator. E.g. "A  B" gives "A", "", "B", and a trailing
        // space adds no empty name.
        std::size_t length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
        names.emplace_back(start, std::min(length, kMaxExtensionName));
        if (!end) break;
        start = end + 1;
    }
}

bool CanSetSwapInterval() {
    if (!PAL::GetCurrentGLContext()) return false;
    // Sets the interval that is already current, so a success leaves the interval as it was.
    return PAL::SetSwapInterval(PAL::GetSwapInterval());
}

void OpenGLExtensions::Fill() {
    windowSystem.clear();
    // Holds at most this one name; gl stays empty.
    if (CanSetSwapInterval()) windowSystem.emplace_back("WGL_EXT_swap_control");
}

const ExtensionEntryPoints& GetEntryPoints() { return g_entryPoints; }

void LoadExtensionEntryPoints() {
    ExtensionEntryPoints& e = g_entryPoints;
    Load(e.activeTexture, "glActiveTextureARB");
    Load(e.clientActiveTexture, "glClientActiveTextureARB");
    Load(e.secondaryColorPointer, "glSecondaryColorPointer");
    Load(e.fogCoordPointer, "glFogCoordPointer");
    Load(e.secondaryColorPointerEXT, "glSecondaryColorPointerEXT");
    Load(e.bindBuffer, "glBindBufferARB");
    Load(e.bufferData, "glBufferDataARB");
    Load(e.bufferSubData, "glBufferSubDataARB");
    Load(e.deleteBuffers, "glDeleteBuffersARB");
    Load(e.genBuffers, "glGenBuffersARB");
    Load(e.mapBuffer, "glMapBufferARB");
    Load(e.unmapBuffer, "glUnmapBufferARB");
}

// ---------------------------------------------------------------- rendering context

RenderingContext::RenderingContext(SDL_Window* window, int32_t pixelFormat)
    : window_(window), pixelFormat_(pixelFormat) {
    // Recorded before the call, so CheckApiCall can report a failure with this call's name and
    // place.
    PAL::SetApiCallContext("SDL_GL_CreateContext", "Renderer::RenderingContext::RenderingContext", __LINE__, kSource);
    // Without a window the call fails with SDL's reason, which the check shows.
    context_ = PAL::CreateGLContext(window);
    PAL::CheckApiCall(context_ == nullptr);
#if defined(__SANITIZE_ADDRESS__)
    if (context_) PAL::PinGLDriverModules();
#endif
}

RenderingContext::~RenderingContext() {
    if (!context_) return;
    // Releases the context from its window before deleting it, when it is still current.
    if (PAL::GetCurrentGLContext() == context_) {
        PAL::SetApiCallContext("SDL_GL_MakeCurrent", "Renderer::RenderingContext::~RenderingContext", __LINE__,
                               kSource);
        PAL::CheckApiCall(!PAL::MakeGLContextCurrent(window_, nullptr));
    }
    PAL::DeleteGLContext(context_);
}

bool RenderingContext::MakeCurrent(SDL_Window* window) {
    if (!context_) return false;
    if (window) {
        // Switching windows first releases the context from the old window, then the context is
        // made current on the new one below.
        if (PAL::GetCurrentGLContext() == context_) PAL::MakeGLContextCurrent(window_, nullptr);
        window_ = window;
    }
    PAL::SetApiCallContext("SDL_GL_MakeCurrent", "Renderer::RenderingContext::MakeCurrent", __LINE__, kSource);
    bool failed = !PAL::MakeGLContextCurrent(window_, context_);
    PAL::CheckApiCall(failed);
    if (failed) return false;
    // Each success overwrites the one shared table with addresses looked up while this context is
    // current.
    LoadExtensionEntryPoints();
    extensions_.gl.clear();
    extensions_.Fill();
    return true;
}

}  // namespace Renderer
