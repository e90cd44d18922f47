#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HangBound.h"
#include "PAL_System.h"
#include "RunCommand.h"
#include "Scratch.h"

extern char** environ;

namespace {

// The value of "NAME=value" on a line of the shell's output ("" when absent).
std::string Field(const std::string& shell, const std::string& name) {
    const std::string key = name + "=";
    for (std::size_t at = 0; at < shell.size();) {
        std::size_t end = shell.find('\n', at);
        if (end == std::string::npos) end = shell.size();
        if (shell.compare(at, key.size(), key) == 0) return shell.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return std::string();
}

std::string GamePath() { return std::string(PAL::GetExecutableDirectory()) + "/../../ambleroot"; }

// Waits up to about `seconds` (a bound only a hang reaches) for the child;
// a child still running then is killed. True when it ended by itself.
bool WaitFor(pid_t pid, int seconds, int& status) {
    return TestSupport::WaitForChild(pid, std::chrono::steady_clock::now() + std::chrono::seconds(seconds), status) !=
           0;
}

}  // namespace

// The built game opens its 800 by 600 window, titled "Ambleroot" until its
// second frame and "Amble Root!" from then on; closing the window ends the
// program with exit code 0. The game asks for full screen: the window turns
// borderless at (0, 0), and where the display has no 800 x 600 mode it takes
// the mode the display has.
TEST(AmblerootExecutable, OpensItsWindowAndExitsWithZeroWhenTheWindowIsClosed) {
    std::string game = GamePath();
    ASSERT_EQ(::access(game.c_str(), X_OK), 0) << "build the ambleroot target first: " << game;

    pid_t pid = -1;
    char* argv[] = {&game[0], nullptr};
    ASSERT_EQ(posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv, environ), 0);

    // The window is closed only once it carries one of its exact titles,
    // which the game sets after its renderer exists: xdotool's --name match
    // ignores case. Its conditions are or-ed unless --all is given, and the
    // game's in-process tests open windows of the same titles. xdotool dies
    // on an X error when another test's window disappears while it walks
    // the window tree, so it is retried.
    std::string command = "timeout " + std::to_string(TestSupport::kHangSeconds) +
                          " sh -c 'while :; do"
                          " for id in $(xdotool search --all --pid " +
                          std::to_string(pid) +
                          " --name \"^(Ambleroot|Amble Root!)$\" 2>/dev/null); do"
                          "  title=\"$(xdotool getwindowname $id 2>/dev/null)\";"
                          "  { [ \"$title\" = Ambleroot ] || [ \"$title\" = \"Amble Root!\" ]; } &&"
                          "  geometry=\"$(xdotool getwindowgeometry --shell $id 2>/dev/null)\" &&"
                          "  screen=\"$(xdotool getdisplaygeometry 2>/dev/null)\" &&"
                          "  xdotool windowclose $id 2>/dev/null &&"
                          "  printf \"%s\\nSCREEN_SIZE=%s\\n\" \"$geometry\" \"$screen\" && exit 0;"
                          " done; sleep 0.1; done'";
    std::FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string shell;
    char line[256];
    while (std::fgets(line, sizeof line, out)) shell += line;
    int closer = ::pclose(out);
    EXPECT_EQ(closer, 0) << shell;
    // 800 x 600, or, once full screen took the display's one mode (a test
    // display has only its screen size), the whole screen from (0, 0).
    const bool windowed = Field(shell, "WIDTH") == "800" && Field(shell, "HEIGHT") == "600";
    const bool wholeScreen = Field(shell, "X") == "0" && Field(shell, "Y") == "0" &&
                             Field(shell, "WIDTH") + " " + Field(shell, "HEIGHT") == Field(shell, "SCREEN_SIZE");
    EXPECT_TRUE(windowed || wholeScreen) << shell;

    int status = 0;
    if (!WaitFor(pid, TestSupport::kHangSeconds, status)) FAIL() << "the game did not end after its window was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Where no X display can be opened (none named, or one that no server
// serves), the built game says why on stderr, naming the display it tried,
// and ends by itself with a code other than 0; an empty SDL_VIDEODRIVER is
// as none. Under a video driver that shows no window it says so without
// asking for a box (SDL's box process crashed there). The reason starts a
// line of its own: what the libraries write before it (SDL's Wayland probe
// without XDG_RUNTIME_DIR) may stand above it.
TEST(AmblerootExecutable, EndsWithTheReasonWhenNoDisplayCanBeOpened) {
    const std::string game = GamePath();
    ASSERT_EQ(::access(game.c_str(), X_OK), 0) << "build the ambleroot target first: " << game;
    // A display number that no server of this machine serves.
    int number = 277;
    struct stat st;
    while (::stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &st) == 0) ++number;
    const std::string unserved = ":" + std::to_string(number);
    const char* working = std::getenv("DISPLAY");
    const struct {
        const char* what;
        std::string display;  // "" leaves DISPLAY unset
        const char* driver;   // SDL_VIDEODRIVER; null leaves it unset
        std::string first;    // how the message begins
        std::string named;    // what the message must say
    } cases[] = {
        {"DISPLAY unset", "", nullptr, "Error: The \"SDL_InitSubSystem\" function failed", "DISPLAY is not set"},
        {"DISPLAY naming no server", unserved, nullptr, "Error: The \"SDL_InitSubSystem\" function failed",
         "the X display \"" + unserved + "\" cannot be opened"},
        {"SDL_VIDEODRIVER empty and DISPLAY unset: as unset, not drawing off the screen", "", "",
         "Error: The \"SDL_InitSubSystem\" function failed", "DISPLAY is not set"},
        {"SDL_VIDEODRIVER naming dummy on a working display", working ? working : "", "dummy",
         "Error: The \"SDL_CreateWindow\" function failed", "the video driver \"dummy\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // As started from a desktop's shell: no video driver chosen (SDL
        // would otherwise fall back to drawing off the screen).
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER") env.push_back(entry);
        }
        if (!c.display.empty()) env.push_back("DISPLAY=" + c.display);
        if (c.driver) env.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);

        const std::string log = TestSupport::Scratch("no_display_stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        std::string program = game;
        char* argv[] = {&program[0], nullptr};
        const int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);

        int status = 0;
        const bool ended = WaitFor(pid, TestSupport::kHangSeconds, status);
        std::ifstream in(log);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ::unlink(log.c_str());
        ASSERT_TRUE(ended) << "the game still ran without a display; it said: " << said;
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "; it said: " << said;
        EXPECT_NE(WEXITSTATUS(status), 0) << said;
        std::size_t reason = said.find(c.first);
        while (reason != std::string::npos && reason != 0 && said[reason - 1] != '\n')
            reason = said.find(c.first, reason + 1);
        ASSERT_NE(reason, std::string::npos) << "no line begins with the reason; it said: " << said;
        EXPECT_NE(said.find(c.named, reason), std::string::npos) << said;
    }
}
