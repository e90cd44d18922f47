#pragma once
// Shared fixture of the sound tests: a private folder for the sound files a
// test writes, the OpenAL output a test process uses (set before the
// process's first OpenAL call, since OpenAL reads its settings once), what
// a loopback device makes heard, and a hold of the worker inside a read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HangBound.h"
#include "SoundFixtures.h"
#include "Sound_File.h"
#include "Sound_Loopback.h"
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

// ------------------------------------------------------------ what is heard

// A stretch of consecutive frame indexes heard.
struct IndexRun {
    int first;
    int last;
    bool afterSilence;  // zero frames came before it
};

// The runs of `heard` (frame indexes, 0 for silence).
inline std::vector<IndexRun> RunsOf(const std::vector<int>& heard) {
    std::vector<IndexRun> runs;
    bool silence = false;
    for (const int index : heard) {
        if (index == 0) {
            silence = true;
            continue;
        }
        if (!runs.empty() && !silence && index == runs.back().last + 1) {
            runs.back().last = index;
        } else {
            runs.push_back({index, index, silence});
        }
        silence = false;
    }
    return runs;
}

// The runs as text, at most the first 40.
inline std::string Describe(const std::vector<IndexRun>& runs) {
    std::string text = std::to_string(runs.size()) + " runs:";
    if (runs.size() > 40) return text + " (too many to show)";
    for (const IndexRun& r : runs)
        text += (r.afterSilence ? " ~ " : " ") + std::to_string(r.first) + ".." + std::to_string(r.last);
    return text;
}

// What the engine plays into a loopback device (Sound_Loopback.h), heard as
// the frame indexes of TestSupport::IndexedStereo sounds (played at gain 1
// and relative to the listener, which the mix leaves exact): 0 for silence,
// -1 for a frame that no indexed sound holds. The test mixes: a step now
// (Mix), or steps each after a worker pass (Play), which is what a machine
// that never holds the worker off would play.
class Output {
public:
    explicit Output(Sound::LoopbackDevice& device) : device_(device) {}

    // Waits until a worker pass that began after now has ended: the pass
    // that ends first may have begun before. False on a hang.
    bool AwaitPass() {
        const uint32_t now = device_.GetPasses();
        return WaitFor([&] { return device_.GetPasses() >= now + 2; });
    }
    // Mixes `frames` frames now, whatever the worker is doing.
    void Mix(int frames) {
        const std::vector<float> mixed = device_.Mix(frames);
        for (std::size_t i = 0; i + 1 < mixed.size(); i += 2) heard_.push_back(IndexOf(mixed[i], mixed[i + 1]));
    }
    // `steps` steps of `frames` frames, each after a worker pass; false on a
    // hang.
    bool Play(int steps, int frames) {
        for (int i = 0; i < steps; ++i) {
            if (!AwaitPass()) return false;
            Mix(frames);
        }
        return true;
    }
    // Steps of `frames` frames, each after a worker pass, until `done` holds
    // after a pass; false when it does not within `steps` steps.
    template <class Done>
    bool PlayUntil(Done done, int steps, int frames) {
        for (int i = 0; i <= steps; ++i) {
            if (!AwaitPass()) return false;
            if (done()) return true;
            if (i < steps) Mix(frames);
        }
        return false;
    }

    // Everything heard, frame by frame, and its size (a mark for Since).
    const std::vector<int>& Heard() const { return heard_; }
    std::size_t Mark() const { return heard_.size(); }
    std::vector<int> Since(std::size_t mark) const {
        return std::vector<int>(heard_.begin() + static_cast<std::ptrdiff_t>(mark), heard_.end());
    }
    // Frames since the mark that are neither silence nor an indexed frame.
    int ForeignSince(std::size_t mark) const {
        return static_cast<int>(std::count(heard_.begin() + static_cast<std::ptrdiff_t>(mark), heard_.end(), -1));
    }
    // The last frame index heard before the mark; 0 for none.
    int LastHeardBefore(std::size_t mark) const {
        for (std::size_t i = mark; i > 0; --i)
            if (heard_[i - 1] != 0) return heard_[i - 1];
        return 0;
    }

private:
    // A mixed frame, in [-1, 1], back to the 16-bit samples it came from.
    static int IndexOf(float left, float right) {
        const float l = left * 32768.0f;
        const float r = right * 32768.0f;
        if (l != std::nearbyint(l) || r != std::nearbyint(r)) return -1;
        return TestSupport::IndexOfFrame(static_cast<int16_t>(l), static_cast<int16_t>(r));
    }

    Sound::LoopbackDevice& device_;
    std::vector<int> heard_;
};

// ------------------------------------------------------------ the worker held

// Holds the first chunk that a thread other than the main one reads (of one
// file, when asked) until the main thread lets it go, or a bound passes
// that only ends a test that would hang. It lives as long as the process,
// so a read that comes after a test's scope still finds it.
struct DecodeHold {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id main;
    const Sound::SoundFile* file = nullptr;  // null: any file
    bool armed = false;
    bool inside = false;
    bool released = false;
    bool timedOut = false;
    bool done = false;
};
inline DecodeHold g_hold;

inline void HoldDecode(const Sound::SoundFile& file) {
    DecodeHold& hold = g_hold;
    std::unique_lock<std::mutex> lock(hold.mutex);
    if (std::this_thread::get_id() == hold.main) return;
    if (!hold.armed || (hold.file && &file != hold.file)) return;
    hold.armed = false;
    hold.inside = true;
    hold.changed.notify_all();
    hold.timedOut =
        !hold.changed.wait_for(lock, std::chrono::seconds(TestSupport::kHangSeconds), [&] { return hold.released; });
    hold.done = true;
    hold.changed.notify_all();
}

// Lets the worker go, and waits until it has left the held read when it is
// inside (bounded); a read begun later is not held.
inline void LetTheWorkerGo() {
    std::unique_lock<std::mutex> lock(g_hold.mutex);
    g_hold.released = true;
    g_hold.changed.notify_all();
    if (!g_hold.inside) return;
    g_hold.changed.wait_for(lock, std::chrono::seconds(2 * TestSupport::kHangSeconds), [] { return g_hold.done; });
}

// What became of the last hold's read.
struct HoldOutcome {
    bool entered;   // the worker came inside
    bool left;      // and has left
    bool timedOut;  // on the bound, not let go
};
inline HoldOutcome LastHold() {
    std::lock_guard<std::mutex> lock(g_hold.mutex);
    return {g_hold.inside, g_hold.done, g_hold.timedOut};
}

// The DecodeHold for one scope: the worker's next read (once a stream
// plays) of `file` (of any file when null) stops inside until Release, or
// until the scope ends: a test that returns early (a failed assertion) lets
// the worker go at once, not when the hold's bound has passed.
class HeldDecode {
public:
    explicit HeldDecode(const Sound::SoundFile* file = nullptr) {
        {
            std::lock_guard<std::mutex> lock(g_hold.mutex);
            g_hold.main = std::this_thread::get_id();
            g_hold.file = file;
            g_hold.armed = true;
            g_hold.inside = g_hold.released = g_hold.timedOut = g_hold.done = false;
        }
        Sound::SoundFile::SetChunkObserver(&HoldDecode);
    }
    ~HeldDecode() {
        Sound::SoundFile::SetChunkObserver(nullptr);
        LetTheWorkerGo();
    }
    HeldDecode(const HeldDecode&) = delete;
    HeldDecode& operator=(const HeldDecode&) = delete;

    bool WorkerInside() {
        std::unique_lock<std::mutex> lock(g_hold.mutex);
        return g_hold.changed.wait_for(lock, std::chrono::seconds(TestSupport::kHangSeconds),
                                       [&] { return g_hold.inside; });
    }
    // The same, but false as soon as `givenUp` holds (polled every 5 ms).
    template <class GivenUp>
    bool WorkerInside(GivenUp givenUp) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
        std::unique_lock<std::mutex> lock(g_hold.mutex);
        while (!g_hold.inside) {
            if (givenUp() || std::chrono::steady_clock::now() > end) return false;
            g_hold.changed.wait_for(lock, std::chrono::milliseconds(5));
        }
        return true;
    }
    // The worker has not left its read (nobody waited for it to).
    bool StillInside() {
        std::lock_guard<std::mutex> lock(g_hold.mutex);
        return !g_hold.done;
    }
    // Lets the worker go; false when it was never inside, or its read had
    // ended on the bound.
    bool Release() {
        LetTheWorkerGo();
        const HoldOutcome outcome = LastHold();
        return outcome.left && !outcome.timedOut;
    }
};

// Waits until the worker is inside the held read that its pass after a mix
// makes (the mix played a buffer of the held stream, which that pass reads
// again); false when a pass that began after the call ended without it.
inline bool WorkerHeldByItsNextPass(HeldDecode& hold, const Sound::LoopbackDevice& device) {
    const uint32_t now = device.GetPasses();
    return hold.WorkerInside([&] { return device.GetPasses() >= now + 2; });
}

}  // namespace SoundTest
