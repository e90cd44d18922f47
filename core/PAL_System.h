#pragma once
// Executable name and folder, file-attribute tests and directory listing, the
// platform call check, message boxes, the log and the system sleep.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace PAL {

// The executable's file name (after its last '/').
const char* GetExecutableName();
// The executable's folder, without a trailing separator. Resource paths are
// this folder followed by an engine path such as "\Resources\Animations\".
const char* GetExecutableDirectory();

// Engine paths (backslashes allowed). Both are false for a missing path.
bool IsDirectory(const std::string& path);
// A "system file" is an entry that is neither a regular file nor a folder
// (device, socket, pipe).
bool IsSystemFile(const std::string& path);
// Appends the name of every entry of the folder, "." and ".." included.
// A folder that cannot be opened appends nothing.
void ListDirectory(const std::string& folder, std::vector<std::string>& names);

// Readies the heap for a game that frees and makes again megabytes of
// decoded images and textures at every level switch: freed blocks stay in
// the heap instead of going back to the system (which would fault their
// pages in again, page by page), and the first `reserveBytes` of the heap
// are faulted in now, so that later frames do not pay for it: on large
// pages where the system backs memory with them on request, else page by
// page. Where the C library has no such setting (or under the address
// sanitizer, which keeps a heap of its own) it does nothing. Core::Initializer
// calls it.
void PrepareHeap(std::size_t reserveBytes);
// The same with the system's answer given: `largePages` when it backs a
// region with large pages on request.
void PrepareHeap(std::size_t reserveBytes, bool largePages);
// The game's heap holds about 130 MiB by the end of a play-through (the
// decoded images kept, the title's textures, the level in play): the
// reserve covers it, since every page faulted in during a level switch
// made the switches into the large stages stall.
constexpr std::size_t kGameHeapReserve = 160u * 1024 * 1024;

// Platform call check. A guarded call site records which call it makes where,
// makes the call, then reports whether it failed:
//   PAL::SetApiCallContext("SDL_GL_MakeCurrent", "PAL::Window::Destory", __LINE__, "PAL_Window");
//   PAL::CheckApiCall(SDL_GL_MakeCurrent(w, nullptr) != 0);
// The line is stored as line + 1 (the line of the call itself). Clears the
// error state (errno and SDL's error text).
void SetApiCallContext(const char* apiName, const char* function, int line, const char* sourceFile);
// On failure with an error, shows the "Error" box and ends the process with
// a non-zero exit code. Calls whose name starts with "SDL_" report SDL's
// error text under the number kSdlCallError; other calls report errno. A
// failure with no error at all is ignored.
void CheckApiCall(bool failed);
constexpr int kSdlCallError = -1;  // exit code 255
// The text the call check shows for an error number and text (at most 511
// characters), and the exit code it ends the process with (never 0 and never
// a multiple of 256, which the host would report as success). The error text
// stands on a line of its own, and every line longer than kMessageLineWidth
// characters is broken at its last space within that width (a word longer
// than the width is cut), so that the box shows it whole on a small display:
//   The "SDL_CreateWindow" function failed with error -1:
//   <SDL's reason, on as many lines as it takes>
//   Enclosing Function: PAL::Window::Window
//   File: PAL_Window
//   Line: 180
std::string FormatApiCallError(int error, const char* errorText);
constexpr std::size_t kMessageLineWidth = 80;
int ApiCallExitCode(int error);

// Message boxes. Icon kinds and the engine's button and result codes.
enum MessageBoxIcon { kIconNone = 0, kIconInformation = 1, kIconWarning = 2, kIconError = 3, kIconQuestion = 4 };
enum MessageBoxResult {
    kResultAbort = 0,
    kResultCancel = 2,
    kResultContinue = 4,
    kResultIgnore = 8,
    kResultNo = 16,
    kResultOk = 32,
    kResultRetry = 64,
    kResultTryAgain = 128,
    kResultYes = 256,
};
// Button sets are sums of result codes: 34 OK/Cancel, 72 Abort/Retry/Ignore,
// 274 Yes/No/Cancel, 272 Yes/No, 66 Retry/Cancel, 134 Cancel/Try Again/
// Continue; any other value shows OK alone.
std::vector<int> MessageBoxButtons(int buttonSet);
// The result of a box closed without a button: Cancel when the set has one,
// else OK.
int MessageBoxClosedResult(int buttonSet);

// The video drivers that show windows on a desktop, in the order SDL tries
// them: the window's choice where SDL_VIDEODRIVER names none, and the only
// drivers under which SDL shows message boxes.
constexpr const char* kDesktopVideoDrivers = "x11,wayland";
// Whether `driver` is one of kDesktopVideoDrivers (in any case).
bool IsDesktopVideoDriver(const char* driver);

// Shows a box with no owner window and returns the engine result code of the
// button pressed. When no box can be shown, the caption, ": " and the text
// go to the standard error stream and the result is OK: where SDL cannot
// show one (no display), and, without asking SDL, while SDL's video runs
// under a driver that is not a desktop's ("dummy", "offscreen"; SDL would
// ask the desktop behind its driver's back, from a process that has been
// seen to crash there).
int ShowMessageBox(const std::string& caption, const std::string& text, int iconKind, int buttonSet);

// The one seam of message boxes: while a handler is set, ShowMessageBox calls
// it instead of showing a box and returns its result (where a box would be
// asked for: not under a driver that shows no window). Null restores the box.
using MessageBoxHandler =
    std::function<int(const std::string& caption, const std::string& text, int iconKind, int buttonSet)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// The engine's log: one line for whoever runs the game, on the standard
// error stream. For problems found once (a level whose shapes cannot take
// part), never for every frame.
void WriteLog(const std::string& line);
// The one seam of the log: while a handler is set, WriteLog passes the line
// to it instead. Null restores the standard error stream.
using LogHandler = std::function<void(const std::string& line)>;
void SetLogHandler(LogHandler handler);

// The system sleep: 0 gives up the rest of the time slice; otherwise sleeps
// at least `milliseconds` (signals do not cut it short).
void SleepMilliseconds(unsigned int milliseconds);
// Sleeps at least `microseconds` (0 returns at once).
void SleepMicroseconds(uint64_t microseconds);
// Sleeps until the monotonic clock (Core::GetTimeMilliseconds) reads
// `deadline` milliseconds, in one wait however long the sleep; a deadline
// passed (or not a number) returns at once, and signals do not cut the
// sleep short. The calling thread's timer slack is 1 us from its first call
// on, so the sleep ends at the deadline rather than up to the system's
// default 50 us after it.
void SleepUntilMilliseconds(double deadline);

}  // namespace PAL
