#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "PAL_System.h"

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

}  // namespace

// The built game opens its 800 by 600 window, titled "Ambleroot" until its
// second frame and "Amble Root!" from then on; closing the window ends the
// program with exit code 0. The game asks for full screen: the window turns
// borderless at (0, 0), and where the display has no 800 x 600 mode it takes
// the mode the display has.
TEST(AmblerootExecutable, OpensItsWindowAndExitsWithZeroWhenTheWindowIsClosed) {
    std::string game = std::string(PAL::GetExecutableDirectory()) + "/../../ambleroot";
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
    std::string command =
        "timeout 60 sh -c 'while :; do"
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
    pid_t done = 0;
    for (int i = 0; i < 6000 && done == 0; ++i) {  // up to about 60 s
        done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0) PAL::SleepMilliseconds(10);
    }
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the game did not end after its window was closed";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
