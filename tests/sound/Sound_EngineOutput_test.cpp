// What the engine really plays, recorded by OpenAL Soft's wave-file output
// (16-bit stereo at 44.1 kHz, no dither: a stereo 16-bit source at gain 1
// reaches the file bit-exact). The sounds are frames that carry their own
// index (TestSupport::IndexedStereo), so the recording shows every gap,
// jump, repeat or foreign sample.
//
// The output runs in real time. Tests wait for content (the recording's
// size, the source's own flags), never for a fixed time, and the streams
// keep a second or so queued so that a busy machine does not starve them.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "SoundTestSupport.h"
#include "Sound_Engine.h"

using Sound::SoundEngine;
using Sound::SoundFile;
using Sound::SoundSource;
using SoundTest::WaitFor;

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;

// One output folder per process: OpenAL reads its settings once, at the
// process's first call, so every test of the process records to this file.
class WaveOutput : public ::testing::Environment {
public:
    static WaveOutput& Get() {
        static WaveOutput* output = [] {
            auto* made = new WaveOutput;
            ::testing::AddGlobalTestEnvironment(made);  // gtest owns it
            return made;
        }();
        return *output;
    }
    const std::string& Path() const { return path_; }
    void TearDown() override { std::filesystem::remove_all(folder_); }

private:
    WaveOutput() {
        char pattern[] = "/tmp/amble-sound-out-XXXXXX";
        if (::mkdtemp(pattern)) folder_ = pattern;
        path_ = folder_ + "/out.wav";
        const std::string config = folder_ + "/alsoft.conf";
        std::ofstream(config) << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\n"
                                 "sample-type = int16\ndither = false\n[wave]\nfile = "
                              << path_ << "\n";
        ::setenv("ALSOFT_CONF", config.c_str(), 1);
        ::unsetenv("ALSOFT_DRIVERS");  // it would override the file
    }

    std::string folder_;
    std::string path_;
};

// The frame indexes of a finished recording (WAVE_FORMAT_EXTENSIBLE, 16-bit
// stereo), 0 for silence; frames that no indexed sound holds are counted.
std::vector<int> ReadRecording(const std::string& path, int& foreignFrames) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> left;
    foreignFrames = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            const std::size_t end = std::min(bytes.size(), at + 8 + size);
            for (std::size_t f = at + 8; f + kFrameBytes <= end; f += kFrameBytes) {
                int16_t l, r;
                std::memcpy(&l, &bytes[f], 2);
                std::memcpy(&r, &bytes[f + 2], 2);
                const int index = TestSupport::IndexOfFrame(l, r);
                left.push_back(index);
                foreignFrames += index < 0;
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return left;
}

// A stretch of consecutive indexes in the recording.
struct IndexRun {
    int first;
    int last;
    bool afterSilence;  // zero frames came before it
};

std::vector<IndexRun> RunsOf(const std::vector<int>& left) {
    std::vector<IndexRun> runs;
    bool silence = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] == 0) {
            silence = true;
            continue;
        }
        if (!runs.empty() && !silence && left[i] == runs.back().last + 1) {
            runs.back().last = left[i];
        } else {
            runs.push_back({left[i], left[i], silence});
        }
        silence = false;
    }
    return runs;
}

// The runs as text, at most the first 40.
std::string Describe(const std::vector<IndexRun>& runs) {
    std::string text = std::to_string(runs.size()) + " runs:";
    if (runs.size() > 40) return text + " (too many to show)";
    for (const IndexRun& r : runs)
        text += (r.afterSilence ? " ~ " : " ") + std::to_string(r.first) + ".." + std::to_string(r.last);
    return text;
}

class EngineOutputTest : public SoundTest::SoundFolder {
protected:
    void SetUp() override {
        output_ = &WaveOutput::Get();
        SoundFolder::SetUp();
        engine_ = std::make_unique<SoundEngine>();
        ASSERT_TRUE(engine_->Init(-1, 30));
    }

    std::string IndexedWav(const std::string& name, int frames) {
        TestSupport::WavSpec spec;
        spec.data = TestSupport::PcmBytes(TestSupport::IndexedStereo(frames));
        return WriteWav(name, spec);
    }

    long RecordedBytes() const {
        struct stat info {};
        return ::stat(output_->Path().c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
    }
    // Waits until the recording holds `frames` more frames than now, counted
    // from wherever a source started meanwhile (the writer's buffer and one
    // mixing step lie between the mixed and the written position).
    void WaitForRecorded(int frames) {
        const long target = RecordedBytes() + 16384 + static_cast<long>(frames) * kFrameBytes;
        ASSERT_TRUE(WaitFor([&] { return RecordedBytes() >= target; }, std::chrono::seconds(60)));
    }
    // Closes the device (which completes the file) and returns its runs.
    std::vector<IndexRun> FinishRecording() {
        engine_.reset();
        int foreign = 0;
        const std::vector<int> left = ReadRecording(output_->Path(), foreign);
        EXPECT_EQ(foreign, 0) << "every frame is one of the source's own";
        return RunsOf(left);
    }

    WaveOutput* output_ = nullptr;
    std::unique_ptr<SoundEngine> engine_;
};

TEST_F(EngineOutputTest, LoopingStreamWrapsWithoutAGap) {
    const int frames = 26460;  // 0.6 s: every wrap falls inside a chunk
    // Eight chunks keep 2 s queued: a loaded machine can hold the worker off
    // for more than a second, and a starved queue is a gap no loop can avoid.
    SoundFile* file = engine_->LoadStreamedSound(IndexedWav("loop.wav", frames), 0.25f, 8);
    ASSERT_NE(file, nullptr);
    SoundSource* source = engine_->Play(file, true, true);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(engine_->PlaySource(source));
    WaitForRecorded(frames * 5 / 2);
    const std::vector<IndexRun> runs = FinishRecording();

    SCOPED_TRACE(Describe(runs));
    ASSERT_GE(runs.size(), 3u);
    int wraps = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, 1) << "run " << i << " starts at the file's start";
        if (i > 0) {
            EXPECT_FALSE(runs[i].afterSilence) << "run " << i << " follows a gap";
        }
        if (i + 1 < runs.size()) {
            EXPECT_EQ(runs[i].last, frames) << "run " << i << " plays to the file's end";
            ++wraps;
        }
    }
    EXPECT_GE(wraps, 2);
}

TEST_F(EngineOutputTest, OneShotStreamPlaysOnceAndAgainFromItsStart) {
    const int frames = 39690;  // 0.9 s, more than the queue holds at first
    SoundFile* file = engine_->LoadStreamedSound(IndexedWav("once.wav", frames), 0.25f, 3);
    ASSERT_NE(file, nullptr);
    SoundSource* source = engine_->Play(file, true, false);
    ASSERT_NE(source, nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(engine_->PlaySource(source));
        ASSERT_TRUE(WaitFor([&] { return !engine_->GetSourcePlayFlag(source); }, std::chrono::seconds(60)));
    }
    WaitForRecorded(0);
    const std::vector<IndexRun> runs = FinishRecording();

    SCOPED_TRACE(Describe(runs));
    ASSERT_EQ(runs.size(), 2u);
    for (const IndexRun& run : runs) {
        EXPECT_EQ(run.first, 1);
        EXPECT_EQ(run.last, frames);
    }
}

// A one-shot stream destroyed part-way, its file played again by a new
// source: the second source plays the whole file from its first frame.
TEST_F(EngineOutputTest, AStreamPlayedAgainAfterItsSourceWentAwayPlaysFromItsStart) {
    const int frames = 39690;  // 0.9 s, more than the queue holds at first
    SoundFile* file = engine_->LoadStreamedSound(IndexedWav("again.wav", frames), 0.25f, 3);
    ASSERT_NE(file, nullptr);
    SoundSource* first = engine_->Play(file, true, false);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine_->PlaySource(first));
    WaitForRecorded(frames / 2);
    ASSERT_TRUE(engine_->DestroySource(first));
    SoundSource* second = engine_->Play(file, true, false);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(engine_->PlaySource(second));
    ASSERT_TRUE(WaitFor([&] { return !engine_->GetSourcePlayFlag(second); }, std::chrono::seconds(60)));
    WaitForRecorded(0);
    const std::vector<IndexRun> runs = FinishRecording();

    SCOPED_TRACE(Describe(runs));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 1);
    EXPECT_LT(runs[0].last, frames) << "the first source went away part-way";
    EXPECT_EQ(runs[1].first, 1) << "the second from the file's start";
    EXPECT_EQ(runs[1].last, frames);
}

TEST_F(EngineOutputTest, IntroPlaysOnceThenOnlyTheLoopAndAgainAfterStop) {
    const int frames = 44100;  // 1 s in all: the intro takes the first 0.2 s, the loop the rest
    const int introFrames = 8820;
    SoundFile* file = engine_->LoadStaticSound(IndexedWav("intro.wav", frames), 0.2f);
    ASSERT_NE(file, nullptr);
    SoundSource* source = engine_->Play(file, true, true);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetMode(), SoundSource::kIntroLoop);
    ASSERT_TRUE(engine_->PlaySource(source));
    WaitForRecorded(frames + 2 * (frames - introFrames) + 4410);
    ASSERT_TRUE(engine_->StopSource(source));
    ASSERT_TRUE(engine_->PlaySource(source));
    WaitForRecorded(introFrames + 4410);
    const std::vector<IndexRun> runs = FinishRecording();

    SCOPED_TRACE(Describe(runs));
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[0].first, 1);
    EXPECT_EQ(runs[0].last, frames) << "intro and looping part, once";
    std::size_t i = 1;
    for (; i < runs.size() && runs[i].first != 1; ++i) {
        EXPECT_EQ(runs[i].first, introFrames + 1) << "run " << i << ": only the looping part repeats";
        EXPECT_FALSE(runs[i].afterSilence) << "run " << i;
        if (runs[i + 1].first != 1) {
            EXPECT_EQ(runs[i].last, frames) << "run " << i;
        }
    }
    EXPECT_GE(i, 3u) << "the looping part played at least twice";
    ASSERT_EQ(i, runs.size() - 1) << "after stop and play, one run from the start";
    EXPECT_GT(runs[i].last, introFrames) << "the intro again, then the looping part";
}

}  // namespace
