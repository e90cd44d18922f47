#pragma once
// Running a host program from a test, waiting for a child, and splitting
// its text.
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

struct CommandResult {
    int status;          // the exit status, -1 when it did not exit normally
    std::string output;  // standard output (and whatever the command redirects there)
};

// Runs a shell command line built by the test from its own paths.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult run{-1, ""};
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Waits until `deadline` (a bound only a hang reaches) for a child process;
// a child still running then is killed. waitpid's answer: 0 when the child
// was still running at the deadline.
inline pid_t WaitForChild(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
    pid_t done;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done != 0) return done;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return 0;
}

// Every part between separators, empty ones included.
inline std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace TestSupport
