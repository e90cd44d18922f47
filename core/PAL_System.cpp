#include "PAL_System.h"

#include <SDL.h>
#include <dirent.h>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "PAL_Path.h"

namespace PAL {

namespace {

constexpr std::size_t kPathBuffer = 1024;

// The executable's file name and folder, read once: a process keeps its
// executable, and every resource path asks for the folder (a level build
// makes hundreds).
struct ExecutablePath {
    char name[kPathBuffer] = {};
    char directory[kPathBuffer] = {};

    ExecutablePath() {
        char path[kPathBuffer] = {};
        if (::readlink("/proc/self/exe", path, sizeof path - 1) < 0) path[0] = '\0';
        char* slash = std::strrchr(path, '/');
        std::snprintf(name, sizeof name, "%s", slash ? slash + 1 : path);
        if (slash) *slash = '\0';
        std::snprintf(directory, sizeof directory, "%s", path);
    }
};

const ExecutablePath& Executable() {
    static const ExecutablePath path;
    return path;
}

struct CallContext {
    const char* api = "";
    const char* function = "";
    const char* file = "";
    int line = 0;
} g_context;

std::mutex g_boxMutex;
MessageBoxHandler g_boxHandler;
LogHandler g_logHandler;  // under g_boxMutex too

bool Stat(const std::string& path, struct stat& st) { return ::stat(ToHostPath(path).c_str(), &st) == 0; }

const char* ButtonText(int code) {
    switch (code) {
        case kResultOk: return "OK";
        case kResultCancel: return "Cancel";
        case kResultAbort: return "Abort";
        case kResultRetry: return "Retry";
        case kResultIgnore: return "Ignore";
        case kResultYes: return "Yes";
        case kResultNo: return "No";
        case kResultTryAgain: return "Try Again";
        case kResultContinue: return "Continue";
        default: return "OK";
    }
}

Uint32 IconFlags(int iconKind) {
    switch (iconKind) {
        case kIconInformation:
        case kIconQuestion: return SDL_MESSAGEBOX_INFORMATION;
        case kIconWarning: return SDL_MESSAGEBOX_WARNING;
        case kIconError: return SDL_MESSAGEBOX_ERROR;
        default: return 0;
    }
}

// Where no box is shown: the caption and text on the standard error stream.
void WriteBoxText(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

// Whether SDL may be asked for a box: its video does not run (SDL then asks
// the desktop itself, and fails at once where there is none), or runs under
// a driver that shows windows on a desktop. Under any other ("dummy",
// "offscreen") SDL asks the desktop behind its driver's back, from a
// process of its own that has been seen to crash there.
bool BoxesCanShow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || IsDesktopVideoDriver(driver);
}

// Breaks every line of `text` longer than `width` characters at its last
// space that keeps it within the width (the space goes); a word longer than
// the width is cut at the width.
std::string WrapLines(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        while (end - start > width) {
            const std::size_t space = text.rfind(' ', start + width);
            const bool atSpace = space != std::string::npos && space > start;
            const std::size_t cut = atSpace ? space : start + width;
            out.append(text, start, cut - start).push_back('\n');
            start = atSpace ? cut + 1 : cut;
        }
        out.append(text, start, end - start);
        if (end < text.size()) out.push_back('\n');
        start = end + 1;
    }
    return out;
}

int ShowSystemBox(const std::string& caption, const std::string& text, int iconKind, int buttonSet) {
    std::vector<int> codes = MessageBoxButtons(buttonSet);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        b.buttonid = codes[i];
        b.text = ButtonText(codes[i]);
        if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (codes[i] == kResultCancel || codes.size() == 1) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(b);
    }
    SDL_MessageBoxData data{};
    data.flags = IconFlags(iconKind) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // No box can be shown (no display): the text still reaches the user.
        WriteBoxText(caption, text);
        return kResultOk;
    }
    for (int code : codes)
        if (code == pressed) return code;
    return MessageBoxClosedResult(buttonSet);
}

}  // namespace

bool IsDesktopVideoDriver(const char* driver) {
    return driver && (SDL_strcasecmp(driver, "x11") == 0 || SDL_strcasecmp(driver, "wayland") == 0);
}

const char* GetExecutableName() { return Executable().name; }

const char* GetExecutableDirectory() { return Executable().directory; }

bool IsDirectory(const std::string& path) {
    struct stat st;
    return Stat(path, st) && S_ISDIR(st.st_mode);
}

bool IsSystemFile(const std::string& path) {
    struct stat st;
    return Stat(path, st) && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
}

void ListDirectory(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(ToHostPath(folder).c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
}

namespace {

// Whether the system backs a region with large pages when asked to (unused
// in the sanitizer builds, which keep their own heap).
[[maybe_unused]] bool LargePagesOnRequest() {
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f) return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
}

}  // namespace

void PrepareHeap(std::size_t reserveBytes) { PrepareHeap(reserveBytes, LargePagesOnRequest()); }

void PrepareHeap(std::size_t reserveBytes, bool largePages) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // Blocks below the largest threshold the C library takes come from the
    // heap, and up to 256 MiB free at its top stay there.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Blocks taken one after the other lie one after the other at the top of
    // the heap; they are faulted in (their large-page parts on large pages
    // where the system offers them, else every page), then all are freed
    // back to the heap, which keeps them.
    constexpr std::size_t kBlock = 24u << 20;  // below the threshold
    constexpr uintptr_t kLargePage = 2u << 20;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const uintptr_t page = pageSize > 0 ? static_cast<uintptr_t>(pageSize) : 4096u;
    std::vector<void*> blocks;
    for (std::size_t taken = 0; taken < reserveBytes; taken += kBlock) {
        void* block = std::malloc(kBlock);
        if (!block) break;
        blocks.push_back(block);
        const uintptr_t start = reinterpret_cast<uintptr_t>(block);
        const uintptr_t step = largePages ? kLargePage : page;
        const uintptr_t begin = (start + step - 1) & ~(step - 1);
        const uintptr_t end = (start + kBlock) & ~(step - 1);
        if (end <= begin) continue;
        if (largePages) {
            if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) continue;
        } else {
#if defined(MADV_POPULATE_WRITE)
            // Every page at once where the system can (Linux 5.14 on).
            if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0) continue;
#endif
        }
        for (uintptr_t at = begin; at < end; at += step) *reinterpret_cast<volatile char*>(at) = 0;
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
#else
    (void)reserveBytes;
    (void)largePages;
#endif
}

void SetApiCallContext(const char* apiName, const char* function, int line, const char* sourceFile) {
    g_context.api = apiName ? apiName : "";
    g_context.function = function ? function : "";
    g_context.file = sourceFile ? sourceFile : "";
    g_context.line = line + 1;
    errno = 0;
    SDL_ClearError();
}

std::string FormatApiCallError(int error, const char* errorText) {
    char message[512];
    std::snprintf(message, sizeof message,
                  "The \"%s\" function failed with error %d:\n%s\nEnclosing Function: %s\nFile: %s\nLine: %d",
                  g_context.api, error, errorText ? errorText : "", g_context.function, g_context.file, g_context.line);
    std::string text = WrapLines(message, kMessageLineWidth);
    if (text.size() >= sizeof message) text.resize(sizeof message - 1);
    return text;
}

int ApiCallExitCode(int error) {
    int code = error & 0xFF;
    return code != 0 ? code : 1;
}

void CheckApiCall(bool failed) {
    if (!failed) return;
    // SDL reports its failures through its error text; errno then holds
    // whatever the system calls SDL made on the way left there.
    const bool sdlCall = std::strncmp(g_context.api, "SDL_", 4) == 0;
    int error = 0;
    std::string text;
    if (sdlCall) {
        const char* sdlError = SDL_GetError();
        if (!sdlError || sdlError[0] == '\0') return;  // a failure without an error
        error = kSdlCallError;
        text = sdlError;
    } else {
        error = errno;
        if (error == 0) return;  // a failure without an error code
        text = std::strerror(error);
    }
    ShowMessageBox("Error", FormatApiCallError(error, text.c_str()), kIconError, kResultOk);
    std::_Exit(ApiCallExitCode(error));
}

std::vector<int> MessageBoxButtons(int buttonSet) {
    switch (buttonSet) {
        case kResultOk + kResultCancel: return {kResultOk, kResultCancel};
        case kResultAbort + kResultRetry + kResultIgnore: return {kResultAbort, kResultRetry, kResultIgnore};
        case kResultYes + kResultNo + kResultCancel: return {kResultYes, kResultNo, kResultCancel};
        case kResultYes + kResultNo: return {kResultYes, kResultNo};
        case kResultRetry + kResultCancel: return {kResultRetry, kResultCancel};
        case kResultCancel + kResultTryAgain + kResultContinue:
            return {kResultCancel, kResultTryAgain, kResultContinue};
        default: return {kResultOk};
    }
}

int MessageBoxClosedResult(int buttonSet) {
    for (int code : MessageBoxButtons(buttonSet))
        if (code == kResultCancel) return kResultCancel;
    return kResultOk;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_boxMutex);
    g_boxHandler = std::move(handler);
}

int ShowMessageBox(const std::string& caption, const std::string& text, int iconKind, int buttonSet) {
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_boxMutex);
        handler = g_boxHandler;
    }
    if (!BoxesCanShow()) {
        WriteBoxText(caption, text);
        return kResultOk;
    }
    if (handler) return handler(caption, text, iconKind, buttonSet);
    return ShowSystemBox(caption, text, iconKind, buttonSet);
}

void SetLogHandler(LogHandler handler) {
    std::lock_guard<std::mutex> lock(g_boxMutex);
    g_logHandler = std::move(handler);
}

void WriteLog(const std::string& line) {
    LogHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_boxMutex);
        handler = g_logHandler;
    }
    if (handler) {
        handler(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void SleepMilliseconds(unsigned int milliseconds) {
    if (milliseconds == 0) {
        ::sched_yield();
        return;
    }
    SleepMicroseconds(uint64_t{milliseconds} * 1000);
}

void SleepMicroseconds(uint64_t microseconds) {
    if (microseconds == 0) return;
    timespec left{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void SleepUntilMilliseconds(double deadline) {
    // Beyond about 30,000 years of uptime: no deadline the clock will read.
    if (!(deadline > 0.0) || deadline > 1e15) return;
    thread_local bool fineSlack = false;
    if (!fineSlack) {
        ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
        fineSlack = true;
    }
    const double seconds = std::floor(deadline / 1000.0);
    const long nanoseconds = std::lround((deadline - seconds * 1000.0) * 1e6);
    timespec at{static_cast<time_t>(seconds), std::min(std::max(nanoseconds, 0L), 999999999L)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace PAL
