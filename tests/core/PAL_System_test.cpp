/*
 * Tests the platform layer through its public calls. It covers the running program's name and
 * folder, file attributes and directory listing with either path separator, and the text, exit
 * code and message box of a failed system or SDL call. It also checks the button sets of message
 * boxes, sleeps to a duration or to a deadline on the engine clock, and heap preparation. Tests
 * that need a box install their own handler through PAL::SetMessageBoxHandler. The death tests run
 * the failing check in a child process that prints the box on stderr for the parent to match.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core_Clock.h"
#include "PAL_System.h"
#include "TestFiles.h"

namespace {

// Makes a fresh folder under gtest's temporary folder and returns its path, or an empty string if
// mkdtemp fails. mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a
// writable, NUL-terminated buffer.
std::string MakeTempFolder() {
    std::string pattern = testing::TempDir() + "pal_system_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = ::mkdtemp(buffer.data());
    return made ? made : "";
}

// Records what the message box handler received. calls counts invocations, and -1 in icon and
// buttons means the handler never ran.
struct Box {
    int calls = 0;
    std::string caption, text;
    int icon = -1, buttons = -1;
};

}  // namespace

TEST(ExecutablePath, NameAndFolderOfTheRunningProgram) {
    std::string name = PAL::GetExecutableName();
    std::string folder = PAL::GetExecutableDirectory();
    EXPECT_EQ(name, "core_PAL_System_test");
    ASSERT_GE(folder.size(), 10u);
    // The ten characters "/tests/bin" are compared against the folder's tail, which the size check
    // above makes safe to take.
    EXPECT_EQ(folder.substr(folder.size() - 10), "/tests/bin");
    // A backslash separator must resolve like a slash.
    EXPECT_TRUE(PAL::IsDirectory(folder + "\\Resources"));  // folder + engine path
    struct stat st;
    // Joining folder and name with a slash must name an existing file, the program itself.
    EXPECT_EQ(::stat((folder + "/" + name).c_str(), &st), 0);
}

TEST(FileAttributes, DirectoryAndSystemBits) {
    std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    std::string file = folder + "/plain.bin";
    ASSERT_NO_FATAL_FAILURE(TestSupport::WriteFile(file, {}));

    struct Case {
        std::string path;
        bool directory;
        bool system;
    };
    // /dev/null is the only case reported as a system file. A missing path is neither a directory
    // nor a system file.
    const Case cases[] = {
        {folder, true, false},
        {file, false, false},
        {folder + "\\plain.bin", false, false},  // engine separators
        {folder + "/missing", false, false},     // a missing path is neither
        {"/dev/null", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PAL::IsDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(PAL::IsSystemFile(c.path), c.system) << c.path;
    }
    // Cleanup runs only if every ASSERT above passed.
    std::remove(file.c_str());
    ::rmdir(folder.c_str());
}

TEST(ListDirectory, AppendsEveryEntryWithDotAndDotDot) {
    std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());

    // The vector starts with "kept" to show ListDirectory appends rather than clears. Entries are
    // sorted because directory order is unspecified.
    std::vector<std::string> names{"kept"};
    PAL::ListDirectory(folder, names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "kept"}));

    std::string file = folder + "/save1";
    ASSERT_NO_FATAL_FAILURE(TestSupport::WriteFile(file, {}));
    names.clear();
    // A trailing backslash on the folder must list the same entries as a plain path.
    PAL::ListDirectory(folder + "\\", names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "save1"}));

    names.clear();
    // A folder that does not exist adds nothing and does not fail.
    PAL::ListDirectory(folder + "/missing", names);
    EXPECT_TRUE(names.empty());
    std::remove(file.c_str());
    ::rmdir(folder.c_str());
}

TEST(ApiCallCheck, MessageShowsTheCallSiteWithTheLineAfterTheGivenOne) {
    PAL::SetApiCallContext("wglMakeCurrent", "PAL::Window::Destory", 669, "PAL_Window");
    // The reported line is one past the given one, so 669 appears as 670.
    EXPECT_EQ(PAL::FormatApiCallError(5, "Access is denied."),
              "The \"wglMakeCurrent\" function failed with error 5:\nAccess is denied.\n"
              "Enclosing Function: PAL::Window::Destory\nFile: PAL_Window\nLine: 670");
    std::string longText(2000, 'x');
    // A 2000-character reason is cut so that the whole message is 511 characters.
    EXPECT_EQ(PAL::FormatApiCallError(5, longText.c_str()).size(), 511u);
}

// The box is as wide as its longest line: the error text stands on lines of
// its own, none longer than kMessageLineWidth, so that a small display shows
// the whole box. The words stay the message's.
TEST(ApiCallCheck, MessageLinesFitTheBox) {
    const std::string eighty(80, 'e');
    const struct {
        const char* what;
        std::string api;
        std::string reason;
        // The expected breaks follow from a width of 80. A run of 70 'a', a space and 9 'b' is
        // exactly 80 characters, so the next space breaks there. With 10 'b' the run would be 81,
        // so the break falls back to the space after the 'a's.
        std::string lines;  // what stands between "...error -1:\n" and "\nEnclosing Function"
    } rows[] = {
        {"a short reason: one line", "SDL_GL_CreateContext", "BadDrawable", "BadDrawable"},
        {"a reason of exactly the width: one line", "SDL_GL_CreateContext", eighty, eighty},
        {"a window that cannot be made under the dummy driver: broken at the last space within 80", "SDL_CreateWindow",
         "Could not initialize OpenGL / GLES library: the video driver \"dummy\" that SDL_VIDEODRIVER names "
         "cannot open the window",
         "Could not initialize OpenGL / GLES library: the video driver \"dummy\" that\n"
         "SDL_VIDEODRIVER names cannot open the window"},
        {"a reason three lines long", "SDL_InitSubSystem",
         "x11 not available: the video driver \"x11,wayland,kmsdrm\" that SDL_VIDEODRIVER names cannot open the "
         "window; the X display \"remote-host.example.org:12.0\" cannot be opened",
         "x11 not available: the video driver \"x11,wayland,kmsdrm\" that SDL_VIDEODRIVER\n"
         "names cannot open the window; the X display \"remote-host.example.org:12.0\"\n"
         "cannot be opened"},
        {"one word longer than the width: cut at the width", "SDL_InitSubSystem", eighty + "ff gg", eighty + "\nff gg"},
        {"a space at the width: the line before it is exactly the width", "SDL_InitSubSystem",
         std::string(70, 'a') + " " + std::string(9, 'b') + " ccccc",
         std::string(70, 'a') + " " + std::string(9, 'b') + "\nccccc"},
        {"a space one past the width: the break is the space before it", "SDL_InitSubSystem",
         std::string(70, 'a') + " " + std::string(10, 'b') + " c",
         std::string(70, 'a') + "\n" + std::string(10, 'b') + " c"},
        {"a reason with a line break of its own: each line on its own", "SDL_InitSubSystem",
         "first\n" + std::string(50, 'w') + " " + std::string(40, 'v'),
         "first\n" + std::string(50, 'w') + "\n" + std::string(40, 'v')},
        {"a call's name that overflows the first line", std::string(90, 'N'), "reason", "reason"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PAL::SetApiCallContext(row.api.c_str(), "PAL::Window::Window", 179, "PAL_Window");
        const std::string text = PAL::FormatApiCallError(PAL::kSdlCallError, row.reason.c_str());
        const std::string head = "The \"" + row.api + "\" function failed with error -1:\n";
        const std::string tail = "\nEnclosing Function: PAL::Window::Window\nFile: PAL_Window\nLine: 180";
        ASSERT_GT(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        const std::size_t lines = text.find("\nEnclosing Function:");
        // Ten is the length of "error -1:\n", so reason indexes the first character of the wrapped
        // reason.
        const std::size_t reason = text.find("error -1:\n") + 10;
        EXPECT_EQ(text.substr(reason, lines - reason), row.lines);
        // head ends in '\n', so a head of width plus one characters still fits on one line. A call
        // name long enough to overflow (the 90-'N' row) is itself broken, so only the reason and
        // the line widths are checked for it.
        if (head.size() <= PAL::kMessageLineWidth + 1) {
            EXPECT_EQ(text.substr(0, head.size()), head);  // a longer one is broken itself
        }
        // Walks every line of the message, the last one without a trailing newline, and checks
        // each against the width.
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            EXPECT_LE(end - start, PAL::kMessageLineWidth) << text.substr(start, end - start);
            start = end + 1;
        }
    }
}

TEST(ApiCallCheck, ExitCodeIsNeverSuccess) {
    // The exit code is the error's low byte, with zero replaced by 1. So 1000 gives 232, -1 gives
    // 255, and 256 and 512 give 1, because a code of 0 would read as success.
    const std::pair<int, int> cases[] = {{2, 2}, {255, 255}, {256, 1}, {512, 1}, {0, 1}, {-1, 255}, {1000, 232}};
    for (auto [error, code] : cases) EXPECT_EQ(PAL::ApiCallExitCode(error), code) << error;
}

TEST(ApiCallCheck, SuccessOrFailureWithoutAnErrorDoesNothing) {
    PAL::SetApiCallContext("SomeCall", "Caller", 1, "File");
    // A call that reports success is ignored, even with errno set.
    PAL::CheckApiCall(false);
    errno = 7;
    PAL::CheckApiCall(false);
    PAL::SetApiCallContext("SomeCall", "Caller", 1, "File");  // clears errno and SDL's error
    EXPECT_EQ(errno, 0);
    // If the failure check runs with neither errno nor SDL's error set, nothing happens.
    PAL::CheckApiCall(true);  // no box (the test's handler would fail), no exit
    // An SDL call's failure is SDL's error: errno alone is not one.
    PAL::SetApiCallContext("SDL_GL_CreateContext", "Caller", 1, "File");
    // Under an SDL call's name, errno alone does not count as a failure, so this returns without a
    // box.
    errno = EAGAIN;
    PAL::CheckApiCall(true);
}

namespace {
// Inside the death-test child: report the box on stderr so the parent can match it.
void ReportBoxes() {
    // The handler returns kResultOk, so the check goes on to its exit after the box is printed.
    PAL::SetMessageBoxHandler([](const std::string& caption, const std::string& text, int icon, int buttons) {
        std::fprintf(stderr, "BOX[%s|%d|%d] %s\n", caption.c_str(), icon, buttons, text.c_str());
        return PAL::kResultOk;
    });
}
}  // namespace

TEST(ApiCallCheckDeathTest, FailureShowsTheErrorBoxAndExitsWithTheErrorNumber) {
    // The threadsafe style runs the child as a fresh run of the test program rather than a plain
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The box has the caption Error, icon 3 and button set 32. The exit code equals errno, which
    // is 2 for ENOENT here.
    EXPECT_EXIT(
        {
            ReportBoxes();
            PAL::SetApiCallContext("open", "Loader::Open", 41, "Loader");
            errno = ENOENT;
            PAL::CheckApiCall(true);
        },
        testing::ExitedWithCode(ENOENT),
        "BOX\\[Error\\|3\\|32\\] The \"open\" function failed with error 2:\nNo such file or directory\n"
        "Enclosing Function: Loader::Open\nFile: Loader\nLine: 42");
}

TEST(ApiCallCheckDeathTest, ErrorNumbersThatLookLikeSuccessStillExitWithFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // errno 256 has a zero low byte, so the exit code becomes 1.
    EXPECT_EXIT(
        {
            ReportBoxes();
            PAL::SetApiCallContext("ioctl", "Device::Set", 1, "Device");
            errno = 256;
            PAL::CheckApiCall(true);
        },
        testing::ExitedWithCode(1), "failed with error 256");
    // An SDL failure is reported as error -1 with SDL's message and exits with 255.
    EXPECT_EXIT(
        {
            ReportBoxes();
            PAL::SetApiCallContext("SDL_GL_MakeCurrent", "PAL::Window::Destory", 1, "PAL_Window");
            SDL_SetError("no current display");
            PAL::CheckApiCall(true);
        },
        testing::ExitedWithCode(255), "failed with error -1:\nno current display\n");
}

// errno left over from the system calls SDL makes is not the SDL call's error.
TEST(ApiCallCheckDeathTest, SdlCallsReportSdlsErrorWhateverErrnoHolds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SDL's message is shown and the exit code is 255 even though errno holds EAGAIN.
    EXPECT_EXIT(
        {
            ReportBoxes();
            PAL::SetApiCallContext("SDL_GL_CreateContext", "Adapter::MakeContext", 1, "Adapter");
            SDL_SetError("BadDrawable");
            errno = EAGAIN;
            PAL::CheckApiCall(true);
        },
        testing::ExitedWithCode(255), "The \"SDL_GL_CreateContext\" function failed with error -1:\nBadDrawable\n");
}

TEST(MessageBox, GoesThroughTheHandlerWithItsArguments) {
    Box box;
    // The handler returns kResultNo so the test can see ShowMessageBox pass the handler's result
    // back unchanged.
    PAL::SetMessageBoxHandler([&](const std::string& caption, const std::string& text, int icon, int buttons) {
        ++box.calls;
        box.caption = caption;
        box.text = text;
        box.icon = icon;
        box.buttons = buttons;
        return PAL::kResultNo;
    });
    // The caption, text, icon and button value 272 must reach the handler as given.
    EXPECT_EQ(PAL::ShowMessageBox("Script Error", "line 3: bad", PAL::kIconWarning, 272), PAL::kResultNo);
    EXPECT_EQ(box.calls, 1);
    EXPECT_EQ(box.caption, "Script Error");
    EXPECT_EQ(box.text, "line 3: bad");
    EXPECT_EQ(box.icon, PAL::kIconWarning);
    EXPECT_EQ(box.buttons, 272);
}

TEST(MessageBox, ButtonSetsAndTheResultOfClosingTheBox) {
    struct Case {
        int set;
        std::vector<int> buttons;
        int closed;
    };
    // A set is split into its buttons, for example 274 into {256, 16, 2}, and closing that box
    // yields 2. Sets 272 and 72 yield 32 on close, which none of their buttons equals. The
    // unlisted values 0 and 999 fall back to {32}.
    const Case cases[] = {
        {32, {32}, 32},   {34, {32, 2}, 2},      {72, {0, 64, 8}, 32}, {274, {256, 16, 2}, 2}, {272, {256, 16}, 32},
        {66, {64, 2}, 2}, {134, {2, 128, 4}, 2}, {0, {32}, 32},        {999, {32}, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PAL::MessageBoxButtons(c.set), c.buttons) << c.set;
        EXPECT_EQ(PAL::MessageBoxClosedResult(c.set), c.closed) << c.set;
    }
}

TEST(SystemSleep, ZeroYieldsAndOtherValuesSleepAtLeastThatLong) {
    // A zero sleep must return; its duration is not measured.
    PAL::SleepMilliseconds(0);
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    PAL::SleepMilliseconds(20);
    clock_gettime(CLOCK_MONOTONIC, &b);
    // Elapsed milliseconds on the monotonic clock, joining the seconds and nanoseconds parts.
    double ms = (b.tv_sec - a.tv_sec) * 1000.0 + (b.tv_nsec - a.tv_nsec) / 1e6;
    EXPECT_GE(ms, 20.0);
}

// The sleep to a deadline on the engine clock never returns before the
// deadline, and a deadline passed or out of range returns at once (a frame
// limiter never waits for ever).
TEST(SystemSleep, ASleepToADeadlineEndsAtItAndNotBefore) {
    // The 0.3 ms case checks a deadline finer than a whole millisecond.
    for (double ahead : {0.0, 0.3, 2.0, 7.5}) {
        const double deadline = Core::GetTimeMilliseconds() + ahead;
        PAL::SleepUntilMilliseconds(deadline);
        EXPECT_GE(Core::GetTimeMilliseconds(), deadline) << ahead << " ms ahead";
    }
    const double now = Core::GetTimeMilliseconds();
    // Passed, NaN and infinite deadlines are only required to return. A hang here would stall the
    // test instead of failing an expectation.
    for (double deadline : {now - 1000.0, 0.0, -5.0, std::nan(""), 1e300, -1e300, HUGE_VAL})
        PAL::SleepUntilMilliseconds(deadline);  // each returns at once
}

// Where the system offers no large pages, the heap's reserve is faulted in
// page by page: blocks taken after it find every page of theirs resident.
// (Under the address sanitizer the heap is the sanitizer's: nothing to do.)
TEST(PrepareHeap, WithoutLargePagesTheReserveIsFaultedInPageByPage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps a heap of its own";
#else
    // The reserve is 8 blocks of 24 MiB. Only 7 are taken, so allocator bookkeeping cannot push
    // them past the prepared space.
    constexpr std::size_t kBlock = 24u << 20;
    constexpr std::size_t kBlocks = 8;
    PAL::PrepareHeap(kBlock * kBlocks, false);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<void*> blocks;
    std::size_t pages = 0, resident = 0;
    for (std::size_t i = 0; i < kBlocks - 1; ++i) {
        void* block = std::malloc(kBlock);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
        // begin rounds up and end rounds down to page boundaries, so only pages wholly inside the
        // block are checked.
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + kBlock) & ~(page - 1);
        std::vector<unsigned char> in((end - begin) / page);
        // mincore writes one byte per page. Bit 0 set means the page is resident.
        ASSERT_EQ(::mincore(reinterpret_cast<void*>(begin), end - begin, in.data()), 0);
        pages += in.size();
        for (unsigned char p : in) resident += p & 1;
    }
    // The blocks are freed after all of them are measured, so each malloc is served while the
    // earlier blocks are still held.
    for (void* block : blocks) std::free(block);
    EXPECT_EQ(resident, pages) << "of " << pages << " pages";
#endif
}
