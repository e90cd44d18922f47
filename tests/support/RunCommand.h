#pragma once
// Running a host program from a test, and splitting its text.
#include <sys/wait.h>

#include <cstdio>
#include <string>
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
