#pragma once
// Shared fixture of the sound tests: a private folder for the sound files a
// test writes, and the OpenAL output a test process uses (set before the
// process's first OpenAL call, since OpenAL reads its settings once).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "HangBound.h"
#include "SoundFixtures.h"
#include "TestFiles.h"

namespace SoundTest {

class SoundFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/amble-sound-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes a file into the folder; returns its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder_ + "/" + name;
        TestSupport::WriteFile(path, bytes);
        return path;
    }
    std::string WriteWav(const std::string& name, const TestSupport::WavSpec& spec) {
        return Write(name, TestSupport::WavBytes(spec));
    }

    std::string folder_;
};

// Waits (polling every 5 ms) until `done` holds or `limit` passes; the limit
// only ends a test that would otherwise hang, it is never a measurement.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = std::chrono::seconds(TestSupport::kHangSeconds)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The no-device path: the wave backend without a file to write opens nothing.
inline void UseNoDevice() {
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    ::unsetenv("ALSOFT_CONF");
}

}  // namespace SoundTest
