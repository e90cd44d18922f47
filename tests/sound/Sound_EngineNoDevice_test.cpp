// What a player's terminal shows when no sound device opens: the engine's
// one line, and none of the sound libraries' own (OpenAL and the system's
// audio library would print about nine). A user who set OpenAL's log level
// gets the libraries' lines as well.
//
// The libraries read their settings once per process, at their first call:
// each case runs in a child process of its own, with its standard error
// stream going to a file. ALSA_CARD names a card that no machine has, so
// the ALSA backend fails the same way with or without a sound card.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Sound_Engine.h"

namespace {

enum class Said { kNothing, kOnlyTheEngine, kTheEngineAndTheLibraries };

struct Case {
    const char* reason;
    const char* drivers;   // ALSOFT_DRIVERS
    const char* logLevel;  // ALSOFT_LOGLEVEL as the user set it; null: unset
    bool opens;
    Said said;
};

struct ChildRun {
    bool initialised = false;
    std::string stderrText;
};

ChildRun RunEngineInChild(const Case& c) {
    char path[] = "/tmp/amble-sound-stderr-XXXXXX";
    const int file = ::mkstemp(path);
    ChildRun run;
    if (file < 0) return run;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("ALSOFT_DRIVERS", c.drivers, 1);
        ::setenv("ALSA_CARD", "amble-no-such-card", 1);
        ::unsetenv("ALSOFT_CONF");
        if (c.logLevel)
            ::setenv("ALSOFT_LOGLEVEL", c.logLevel, 1);
        else
            ::unsetenv("ALSOFT_LOGLEVEL");
        ::dup2(file, STDERR_FILENO);
        auto* engine = new Sound::SoundEngine();
        const bool initialised = engine->Init(-1, 30);
        std::fflush(stderr);
        ::_exit(initialised ? 0 : 1);  // the engine stays: the process ends here
    }
    ::close(file);
    int status = -1;
    if (child > 0) ::waitpid(child, &status, 0);
    run.initialised = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(path);
    run.stderrText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::unlink(path);
    return run;
}

}  // namespace

TEST(SoundEngineNoDevice, SaysOneLineOfItsOwnAndKeepsTheLibrariesQuiet) {
    const std::string ours = std::string(Sound::SoundEngine::kNoDeviceLine) + "\n";
    const Case cases[] = {
        {"the ALSA backend finds no card: the engine's line alone", "alsa", nullptr, false, Said::kOnlyTheEngine},
        {"the wave backend without a file opens nothing: the same", "wave", nullptr, false, Said::kOnlyTheEngine},
        {"the user asked for OpenAL's errors: they come, the engine's line too", "alsa", "1", false,
         Said::kTheEngineAndTheLibraries},
        {"a device opens (null output): nothing to say", "null", nullptr, true, Said::kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const ChildRun run = RunEngineInChild(c);
        EXPECT_EQ(run.initialised, c.opens);
        switch (c.said) {
            case Said::kNothing: EXPECT_EQ(run.stderrText, ""); break;
            case Said::kOnlyTheEngine: EXPECT_EQ(run.stderrText, ours); break;
            case Said::kTheEngineAndTheLibraries:
                EXPECT_NE(run.stderrText.find(ours), std::string::npos) << run.stderrText;
                EXPECT_GT(run.stderrText.size(), ours.size()) << run.stderrText;
                break;
        }
    }
}
