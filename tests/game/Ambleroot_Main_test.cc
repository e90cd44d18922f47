#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "PAL_System.h"

extern char** environ;

// The built game opens its 800 by 600 window, titled "Ambleroot" until its
// second frame and "Amble Root!" from then on; closing the window ends the
// program with exit code 0. The game asks for full screen: the window may
// turn borderless at (0, 0), and its client area keeps the settings' size.
TEST(AmblerootExecutable, OpensItsWindowAndExitsWithZeroWhenTheWindowIsClosed) {
    std::string game = std::string(PAL::GetExecutableDirectory()) + "/../../ambleroot";
    ASSERT_EQ(::access(game.c_str(), X_OK), 0) << "build the ambleroot target first: " << game;

    pid_t pid = -1;
    char* argv[] = {&game[0], nullptr};
    ASSERT_EQ(posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv, environ), 0);

    // The window is closed only once it carries one of its exact titles,
    // which the game sets after its renderer exists: xdotool's --name match
    // ignores case. xdotool dies on an X error when another test's window
    // disappears while it walks the window tree, so it is retried.
    std::string command = "timeout 60 sh -c 'while :; do"
                          " for id in $(xdotool search --pid " + std::to_string(pid) +
                          " --name \"^(Ambleroot|Amble Root!)$\" 2>/dev/null); do"
                          "  title=\"$(xdotool getwindowname $id 2>/dev/null)\";"
                          "  { [ \"$title\" = Ambleroot ] || [ \"$title\" = \"Amble Root!\" ]; } &&"
                          "  xdotool getwindowgeometry --shell $id windowclose $id 2>/dev/null && exit 0;"
                          " done; sleep 0.1; done'";
    std::FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string shell;
    char line[256];
    while (std::fgets(line, sizeof line, out)) shell += line;
    int closer = ::pclose(out);
    EXPECT_EQ(closer, 0) << shell;
    EXPECT_NE(shell.find("WIDTH=800\n"), std::string::npos) << shell;
    EXPECT_NE(shell.find("HEIGHT=600\n"), std::string::npos) << shell;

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
