#pragma once
// A FIFO where a reader or a writer expects a file. A reader that opens it
// before it checks what it is waits for a writer, for good when none comes;
// a writer waits for a reader. Run the load (or the write) through
// ReturnsByItself: should it still run after a bound, the test opens the
// FIFO's write end itself and closes it, so that a reader's open returns
// and its read meets the end of the file, and holds its read end open and
// drains it, so that a writer's open returns and its writes go through.
// Code that blocks then fails its test instead of hanging the suite.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "HangBound.h"

namespace TestSupport {

class FifoInPlace {
public:
    // Far above what a refusal takes even on a loaded machine; only a load
    // that blocks reaches it.
    static constexpr std::chrono::seconds kBound{kHangSeconds};

    explicit FifoInPlace(std::string path) : path_(std::move(path)) {
        ::unlink(path_.c_str());
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    }
    ~FifoInPlace() { ::unlink(path_.c_str()); }
    FifoInPlace(const FifoInPlace&) = delete;
    FifoInPlace& operator=(const FifoInPlace&) = delete;

    bool Made() const { return made_; }
    const std::string& Path() const { return path_; }

    // Runs `load` on a thread of its own. True when it returned within the
    // bound; false when the test had to open the write end to end it.
    bool ReturnsByItself(const std::function<void()>& load) const {
        std::atomic<bool> done{false};
        std::thread loader([&] {
            load();
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool byItself = done;
        // A writer that opens and closes releases a reader waiting in open()
        // (or in read()) with the end of the file. With no reader waiting,
        // the open fails and is tried again until the load is over. A
        // reader that stays until then releases a writer waiting in open(),
        // takes what it writes, and spares it SIGPIPE.
        int drain = -1;
        while (!done) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            if (drain < 0) drain = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char bytes[4096];
            while (drain >= 0 && ::read(drain, bytes, sizeof bytes) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (drain >= 0) ::close(drain);
        loader.join();
        return byItself;
    }

private:
    std::string path_;
    bool made_ = false;
};

}  // namespace TestSupport
