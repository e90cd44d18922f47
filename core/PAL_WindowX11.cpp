#include "PAL_WindowX11.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// Last, for XESetCloseDisplay: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace PAL {
namespace X11 {

namespace {

struct Watched {
    SDL_Window* window;
    ::Window id;
    Display* display;
    bool destroyedElsewhere;
};

std::mutex g_mutex;
// Made on first use and never destroyed: windows may be made before, and
// outlive, this file's statics.
std::vector<Watched>& WatchedWindows() {
    static auto* watched = new std::vector<Watched>();
    return *watched;
}
// X ids of our windows, live or destroyed by another client: errors on them
// come only from requests on a window another client destroyed.
std::vector<::Window>& OwnIds() {
    static auto* ids = new std::vector<::Window>();
    return *ids;
}
int (*g_previousHandler)(Display*, XErrorEvent*) = nullptr;
bool g_handlerInstalled = false;

// Errors on our windows, and BadWindow / BadDrawable on any window (SDL
// follows a dead window to its parent and beyond), are dropped; anything else
// goes to the handler that was there before.
int ErrorHandler(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (std::find(OwnIds().begin(), OwnIds().end(), error->resourceid) != OwnIds().end()) return 0;
    }
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

// The watch thread and the thread whose X call failed may both get here: the
// first says why and ends the process once the line is written; any later
// one waits for that end.
[[noreturn]] void EndForLostDisplay(const char* name) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) ::pause();
    }
    char line[512];
    const int length =
        std::snprintf(line, sizeof line, "The connection to the X server \"%s\" was lost: the program ends.\n", name);
    std::size_t left = length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1) : 0;
    for (const char* at = line; left > 0;) {
        const ssize_t written = ::write(STDERR_FILENO, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    ::_exit(kLostDisplayExitCode);
}

// Xlib's IO-error handler, called on the thread whose X call found the
// connection broken. Never returns (Xlib would call exit if it did).
int OnLostDisplay(Display* display) { EndForLostDisplay(display ? DisplayString(display) : ""); }

// The connection of our windows, watched by a thread of its own: the main
// thread learns of a lost connection only at its next X call, which a level
// load or a long frame puts off. The thread only polls the connection's
// socket for the server's hang-up (it reads nothing and makes no X call),
// and stops when the display is closed, before its socket is. Main thread
// only, as SDL's X calls are.
struct ConnectionWatch {
    Display* display = nullptr;
    int wake[2] = {-1, -1};
    std::thread* thread = nullptr;
    pid_t process = 0;  // a child made by fork has no watching thread
    char name[256] = {};
};
ConnectionWatch g_watch;

void WaitForHangUp(int connection, int wake, const char* name) {
    pollfd fds[2] = {{connection, POLLRDHUP, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0 || (fds[0].revents & POLLNVAL) != 0) return;
        if ((fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) EndForLostDisplay(name);
    }
}

int StopWatching(Display* display, XExtCodes*) {
    if (display != g_watch.display) return 0;
    if (g_watch.process == ::getpid()) {
        const char byte = 0;
        while (::write(g_watch.wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
        g_watch.thread->join();
        delete g_watch.thread;
    }
    ::close(g_watch.wake[0]);
    ::close(g_watch.wake[1]);
    g_watch = ConnectionWatch();
    return 0;
}

void WatchConnection(Display* display) {
    if (!display || g_watch.display) return;
    // An extension record of our own tells us when the display closes.
    XExtCodes* codes = XAddExtension(display);
    if (!codes || ::pipe2(g_watch.wake, O_CLOEXEC) != 0) return;
    XESetCloseDisplay(display, codes->extension, &StopWatching);
    g_watch.display = display;
    g_watch.process = ::getpid();
    std::snprintf(g_watch.name, sizeof g_watch.name, "%s", DisplayString(display));
    g_watch.thread = new std::thread(&WaitForHangUp, ConnectionNumber(display), g_watch.wake[0], g_watch.name);
}

bool Info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void EndProcessOnLostDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(&OnLostDisplay);
}

void Watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!Info(window, info)) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_handlerInstalled) {
            g_previousHandler = XSetErrorHandler(&ErrorHandler);
            g_handlerInstalled = true;
        }
        WatchedWindows().push_back({window, info.info.x11.window, info.info.x11.display, false});
        OwnIds().push_back(info.info.x11.window);
    }
    WatchConnection(info.info.x11.display);
}

void DestroyWindow(SDL_Window* window) {
    Watched watched{nullptr, 0, nullptr, false};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = std::find_if(WatchedWindows().begin(), WatchedWindows().end(),
                               [&](const Watched& w) { return w.window == window; });
        if (it != WatchedWindows().end()) {
            watched = *it;
            WatchedWindows().erase(it);
        }
    }
    if (watched.window && watched.destroyedElsewhere) {
        // SDL hides a shown window before destroying it and waits for the
        // unmap event, which a dead window never sends: queue one for it.
        XEvent unmap{};
        unmap.xunmap.type = UnmapNotify;
        unmap.xunmap.display = watched.display;
        unmap.xunmap.event = watched.id;
        unmap.xunmap.window = watched.id;
        XPutBackEvent(watched.display, &unmap);
    }
    SDL_DestroyWindow(window);
    if (!watched.window || !SDL_WasInit(SDL_INIT_VIDEO)) return;  // no display left to sync
    XSync(watched.display, False);
    // The id of a window another client destroyed stays ignored: SDL may
    // still hold requests for it.
    if (watched.destroyedElsewhere) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto id = std::find(OwnIds().begin(), OwnIds().end(), watched.id);
    if (id != OwnIds().end()) OwnIds().erase(id);
}

SDL_Window* DestroyedWindow(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return nullptr;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (Watched& w : WatchedWindows()) {
        if (w.id == x.xdestroywindow.window && !w.destroyedElsewhere) {
            w.destroyedElsewhere = true;
            return w.window;
        }
    }
    return nullptr;
}

void SetClassName(SDL_Window* window, const char* name) {
    SDL_SysWMinfo info;
    if (!Info(window, info)) return;
    XClassHint hint;
    hint.res_name = const_cast<char*>(name);
    hint.res_class = const_cast<char*>(name);
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
    XFlush(info.info.x11.display);
}

bool GetScreenArea(SDL_Window* window, int& left, int& top, int& width, int& height) {
    SDL_SysWMinfo info;
    if (!Info(window, info)) return false;
    // Two round trips: the size (and the root), then the corner on the root.
    Display* display = info.info.x11.display;
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) return false;
    if (!XTranslateCoordinates(display, info.info.x11.window, root, 0, 0, &x, &y, &child)) return false;
    left = x;
    top = y;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool CoverArea(SDL_Window* window, int left, int top, int width, int height) {
    int x = 0, y = 0, w = 0, h = 0;
    if (width <= 0 || height <= 0 || !GetScreenArea(window, x, y, w, h)) return false;
    if (x == left && y == top && w == width && h == height) return false;
    SDL_SysWMinfo info;
    if (!Info(window, info)) return false;
    // A window manager that runs after all takes this as a request (for the
    // place a full-screen window has anyway).
    Display* display = info.info.x11.display;
    XMoveResizeWindow(display, info.info.x11.window, left, top, static_cast<unsigned int>(width),
                      static_cast<unsigned int>(height));
    XRaiseWindow(display, info.info.x11.window);
    XSync(display, False);
    return true;
}

bool PointerOnScreen(SDL_Window* window, int& x, int& y) {
    SDL_SysWMinfo info;
    if (!Info(window, info)) return false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask))
        return false;
    x = rootX;
    y = rootY;
    return true;
}

void ClearIcon(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!Info(window, info)) return;
    Display* display = info.info.x11.display;
    XDeleteProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False));
    XFlush(display);
}

}  // namespace X11
}  // namespace PAL
