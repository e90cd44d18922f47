// One run of gen_level_content on the committed level tables, as the build
// runs it: a new process reads the 17 tables, the collision actors and the
// resources' sheet and tile-map tables, checks every row and writes its
// include (into a scratch folder).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

void BM_LevelContentGenerator(benchmark::State& state) {
    char pattern[] = "/tmp/amble-level-content-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string folder = pattern;
    std::string tool = AMBLE_GEN_LEVEL_CONTENT, levels = AMBLE_LEVELS, actors = AMBLE_ACTORS;
    std::string animations = std::string(AMBLE_RESGEN_DATA) + "/animations.tsv";
    std::string tilemaps = std::string(AMBLE_RESGEN_DATA) + "/tilemaps.tsv";
    std::string output = folder + "/Ambleroot_LevelContentData.inc";
    char* argv[] = {tool.data(),     levels.data(), actors.data(), animations.data(),
                    tilemaps.data(), output.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the generator failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LevelContentGenerator)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
