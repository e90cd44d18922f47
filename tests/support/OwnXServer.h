// Programs that tests start in the background, and an X server of a test's
// own (Xvfb on a display number it picks itself, free of the suite's):
//
//   gt::OwnXServer server;
//   const std::string name = server.Start(1024, 768);   // ":N", "" on failure
//   ::setenv("DISPLAY", name.c_str(), 1);
//   ...
//   server.Stop();                                       // or when it goes
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HangBound.h"

extern char** environ;

namespace gt {

// A program started in the background (found on PATH, with this process's
// environment), ended (SIGTERM, SIGKILL when that does not end it within
// 10 s) and waited for when this goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    bool Start(std::vector<std::string> args, posix_spawn_file_actions_t* actions = nullptr) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        return posix_spawnp(&pid_, argv[0], actions, nullptr, argv.data(), environ) == 0;
    }
    // True once it has ended (its status taken).
    bool Ended() {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    // The wait status once it has ended.
    int WaitStatus() const { return status_; }
    // True once it has ended or runs its exit: the kernel marks every thread
    // of a process that called exit as exiting (PF_EXITING in the flags of
    // /proc/PID/stat) while it frees the process's memory, which can take
    // seconds for a large address space on a busy machine.
    bool Exiting() {
        if (Ended()) return true;
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t name = text.rfind(')');
        if (name == std::string::npos) return false;
        std::istringstream fields(text.substr(name + 1));
        std::string state, skip;
        unsigned long flags = 0;
        fields >> state >> skip >> skip >> skip >> skip >> skip >> flags;
        constexpr unsigned long kExiting = 0x4;
        return state == "Z" || state == "X" || (fields && (flags & kExiting) != 0);
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 1000 && !Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// Xvfb with one screen of the given size, on the first free display number
// (-displayfd), without fonts (a stray message box fails at once instead of
// blocking), without TCP and, as the suite's display, without key repeat.
class OwnXServer {
public:
    // The display's name (":N"), or "" when the server did not start.
    std::string Start(int width, int height) {
        int fds[2];
        if (::pipe(fds) != 0) return std::string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const bool started = server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                            std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                                            "tcp", "-fp", "built-ins", "-r"},
                                           &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        const std::string number = started ? ReadLine(fds[0], static_cast<int>(TestSupport::kHangMs)) : std::string();
        ::close(fds[0]);
        return number.empty() ? std::string() : ":" + number;
    }
    // Ends the server; its clients lose their connections.
    void Stop() { server_.Stop(); }

private:
    // A line that the server writes into the pipe (without its newline), or
    // "" after the timeout.
    static std::string ReadLine(int fd, int timeoutMs) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(fd, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return std::string();
    }

    ChildProcess server_;
};

}  // namespace gt
