// The sound engine on OpenAL Soft's null output (real-time mixing, nothing
// heard): device set-up, source life cycle, the worker's end-of-sound and
// intro handling, the listener, and the loaders with their cache.
#include <AL/al.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "SoundTestSupport.h"
#include "Sound_Engine.h"

using Sound::SoundEngine;
using Sound::SoundFile;
using Sound::SoundSource;
using SoundTest::HeldDecode;
using SoundTest::WaitFor;
using TestSupport::WavSpec;

namespace {

ALint SourceInt(const SoundSource* source, ALenum what) {
    ALint value = -1;
    alGetSourcei(source->GetALSource(), what, &value);
    return value;
}

ALint BufferSize(ALuint buffer) {
    ALint size = -1;
    alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

class SoundEngineTest : public SoundTest::SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        ASSERT_TRUE(engine_.Init(-1, 30));
    }

    // A WAV file of `seconds` of 16-bit mono at 44.1 kHz (a quiet ramp).
    std::string MonoWav(const std::string& name, double seconds, uint32_t rate = 44100, uint16_t channels = 1) {
        WavSpec spec;
        spec.channels = channels;
        spec.rate = rate;
        const auto frames = static_cast<std::size_t>(seconds * rate);
        spec.data.resize(frames * 2 * channels);
        for (std::size_t i = 0; i < spec.data.size(); ++i) spec.data[i] = static_cast<uint8_t>(i % 13);
        return WriteWav(name, spec);
    }

    SoundEngine engine_;
};

TEST_F(SoundEngineTest, InitOpensTheDefaultDeviceOnce) {
    EXPECT_FALSE(engine_.GetDeviceNames().empty());
    EXPECT_LT(static_cast<std::size_t>(engine_.GetDefaultDeviceIndex()), engine_.GetDeviceNames().size());
    EXPECT_TRUE(engine_.IsInitialized());
    EXPECT_NEAR(engine_.GetSpeedOfSound(), 343.3f, 0.01f);
    EXPECT_FALSE(engine_.GetVendor().empty());
    EXPECT_FALSE(engine_.GetVersion().empty());
    EXPECT_EQ(engine_.GetSourceCount(), 1u);  // Init's own source
    EXPECT_FALSE(engine_.Init(-1, 30));
    EXPECT_EQ(engine_.GetSourceCount(), 1u);
}

TEST(SoundEngineDevice, IndexOutsideTheListOpensTheDefault) {
    for (int32_t index : {5, -7, 0}) {
        SoundEngine engine;
        EXPECT_TRUE(engine.Init(index, 10)) << index;
    }
}

TEST_F(SoundEngineTest, PlayPauseResumeAndStop) {
    SoundFile* file = engine_.LoadStaticSound(MonoWav("long.wav", 1.0), 0.0f);
    ASSERT_NE(file, nullptr);
    SoundSource* source = engine_.Play(file, true, true);  // looping: never ends by itself
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetMode(), SoundSource::kStatic);
    EXPECT_GT(source->GetSerialId(), 0);
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);
    EXPECT_FALSE(engine_.GetSourcePlayFlag(source));
    EXPECT_FALSE(engine_.IsSourcePlaying(source));

    ASSERT_TRUE(engine_.PlaySource(source));
    EXPECT_TRUE(engine_.IsSourcePlaying(source));
    EXPECT_FALSE(engine_.PlaySource(source)) << "a playing source is not restarted";

    ASSERT_TRUE(engine_.PauseSource(source));
    EXPECT_TRUE(engine_.GetSourcePlayFlag(source)) << "pause keeps the wish to play";
    EXPECT_FALSE(engine_.IsSourcePlaying(source));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);
    ASSERT_TRUE(engine_.PlaySource(source)) << "a paused source resumes";
    EXPECT_TRUE(engine_.IsSourcePlaying(source));

    ASSERT_TRUE(engine_.StopSource(source));
    EXPECT_FALSE(engine_.GetSourcePlayFlag(source));
    EXPECT_FALSE(engine_.IsSourcePlaying(source));
    EXPECT_TRUE(engine_.RewindSource(source));

    // Null handles never reach OpenAL.
    EXPECT_FALSE(engine_.PlaySource(nullptr));
    EXPECT_FALSE(engine_.StopSource(nullptr));
    EXPECT_FALSE(engine_.PauseSource(nullptr));
    EXPECT_FALSE(engine_.RewindSource(nullptr));
    EXPECT_FALSE(engine_.IsSourcePlaying(nullptr));
    EXPECT_FALSE(engine_.GetSourcePlayFlag(nullptr));
    EXPECT_FALSE(engine_.DestroySource(nullptr));
    EXPECT_EQ(engine_.Play(nullptr, false, false), nullptr);
}

TEST_F(SoundEngineTest, WorkerClearsTheFlagOfAnEndedSoundWhichPlaysAgain) {
    SoundFile* file = engine_.LoadStaticSound(MonoWav("short.wav", 0.2), 0.0f);
    ASSERT_NE(file, nullptr);
    SoundSource* source = engine_.Play(file, false, false);
    ASSERT_NE(source, nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(engine_.PlaySource(source)) << "round " << round;
        EXPECT_TRUE(engine_.GetSourcePlayFlag(source));
        ASSERT_TRUE(WaitFor([&] { return !engine_.GetSourcePlayFlag(source); })) << "round " << round;
        EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    }
}

TEST_F(SoundEngineTest, DestroyAndStopAllSounds) {
    SoundFile* file = engine_.LoadStaticSound(MonoWav("a.wav", 0.1), 0.0f);
    ASSERT_NE(file, nullptr);
    SoundSource* first = engine_.Play(file, false, false);
    SoundSource* second = engine_.Play(file, false, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->GetSerialId(), first->GetSerialId());
    EXPECT_EQ(engine_.GetSourceCount(), 3u);

    SoundSource foreign(engine_);
    EXPECT_FALSE(engine_.DestroySource(&foreign));
    const ALuint id = first->GetALSource();
    EXPECT_TRUE(engine_.DestroySource(first));
    EXPECT_FALSE(alIsSource(id));
    EXPECT_EQ(engine_.GetSourceCount(), 2u);
    EXPECT_EQ(engine_.GetSoundFileCount(), 1u) << "a source never owns its file";

    ASSERT_TRUE(engine_.PlaySource(second));
    engine_.StopAllSounds();
    EXPECT_EQ(engine_.GetSourceCount(), 0u) << "Init's own source goes too";
    EXPECT_EQ(engine_.GetSoundFileCount(), 0u);
    EXPECT_EQ(engine_.GetCacheSize(), 0u);
    EXPECT_EQ(engine_.FindCachedSound(folder_ + "/a.wav", 0.0f), nullptr);
}

TEST_F(SoundEngineTest, ListenerDistanceModelAndSettersKeepAcceptedValues) {
    EXPECT_EQ(engine_.GetDistanceModel(), 2);
    EXPECT_TRUE(engine_.SetDistanceModel(9));
    EXPECT_EQ(engine_.GetDistanceModel(), 9);
    EXPECT_TRUE(engine_.SetDistanceModel(4));
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE_CLAMPED);

    EXPECT_TRUE(engine_.SetListenerGain(0.5f));
    EXPECT_FALSE(engine_.SetListenerGain(std::nanf("")));
    EXPECT_EQ(engine_.GetListenerGain(), 0.5f);
    EXPECT_TRUE(engine_.SetListenerPosition({1, 2, 3}));
    EXPECT_FALSE(engine_.SetListenerPosition({INFINITY, 0, 0}));
    EXPECT_EQ(engine_.GetListenerPosition().y, 2.0f);

    SoundFile* file = engine_.LoadStaticSound(MonoWav("s.wav", 0.1), 0.0f);
    SoundSource* source = engine_.Play(file, false, false);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->SetGain(0.25f));
    EXPECT_FALSE(source->SetGain(std::nanf(""))) << "NaN never reaches OpenAL";
    EXPECT_FALSE(source->SetGain(-1.0f)) << "OpenAL refuses a negative gain";
    EXPECT_EQ(source->GetGain(), 0.25f);
    EXPECT_TRUE(source->SetPitch(1.5f));
    EXPECT_FALSE(source->SetPitch(INFINITY));
    EXPECT_EQ(source->GetPitch(), 1.5f);
    EXPECT_TRUE(source->SetReferenceDistance(3.0f));
    EXPECT_EQ(source->GetReferenceDistance(), 3.0f);
    EXPECT_TRUE(source->SetPosition({4, 5, 6}));
    EXPECT_EQ(source->GetPosition().z, 6.0f);
    EXPECT_TRUE(source->SetLooping(true));
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);
    EXPECT_EQ(source->GetSoundFile(), file);
}

TEST_F(SoundEngineTest, CacheKeysAreTheNameAndTheClampedFraction) {
    const std::string name = MonoWav("c.wav", 0.1);
    SoundFile* plain = engine_.LoadStaticSound(name, 0.0f);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetData(), nullptr) << "OpenAL keeps the only copy";
    struct Row {
        const char* what;
        std::string name;
        float fraction;
        SoundFile* expected;
    } before[] = {
        {"same name, fraction 0", name, 0.0f, plain},
        {"another fraction", name, 0.5f, nullptr},
        {"another spelling of the name", folder_ + "//c.wav", 0.0f, nullptr},
    };
    for (const Row& row : before) EXPECT_EQ(engine_.FindCachedSound(row.name, row.fraction), row.expected) << row.what;

    SoundFile* half = engine_.LoadStaticSound(name, 0.5f);
    SoundFile* over = engine_.LoadStaticSound(name, 1.5f);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(engine_.FindCachedSound(name, 0.5f), half);
    EXPECT_EQ(engine_.FindCachedSound(name, 1.0f), over) << "1.5 is stored as 1.0";
    EXPECT_EQ(engine_.FindCachedSound(name, 1.5f), nullptr);
    EXPECT_EQ(over->GetSplitFraction(), 1.0f);
    EXPECT_EQ(BufferSize(over->GetBuffers()[1]), 0) << "the looping part of fraction 1 is empty";
    EXPECT_EQ(engine_.GetCacheSize(), 3u);
}

TEST_F(SoundEngineTest, SplitIsWholeFramesAndFractionsAtOrBelowZeroArePlain) {
    WavSpec spec;
    spec.data.assign(100002, 1);  // 16-bit stereo: an odd size, cut to 100,000
    const std::string name = WriteWav("split.wav", spec);
    SoundFile* split = engine_.LoadStaticSound(name, 0.5f);
    ASSERT_NE(split, nullptr) << "OpenAL refuses a part that is not whole frames";
    ASSERT_EQ(split->GetBuffers().size(), 2u);
    EXPECT_EQ(BufferSize(split->GetBuffers()[0]), 50000);
    EXPECT_EQ(BufferSize(split->GetBuffers()[1]), 50000);
    SoundSource* introLoop = engine_.Play(split, false, true);
    ASSERT_NE(introLoop, nullptr);
    EXPECT_EQ(introLoop->GetMode(), SoundSource::kIntroLoop);

    // A negative or NaN fraction would leave two buffers with fraction 0: a
    // "stream" whose file is closed. They load as plain static sounds.
    for (float fraction : {-0.5f, std::nanf(""), -0.0f}) {
        SoundFile* file = engine_.LoadStaticSound(name, fraction);
        ASSERT_NE(file, nullptr) << fraction;
        EXPECT_EQ(file->GetBuffers().size(), 1u) << fraction;
        EXPECT_EQ(file->GetSplitFraction(), 0.0f);
        SoundSource* source = engine_.Play(file, false, false);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetMode(), SoundSource::kStatic) << fraction;
    }
    EXPECT_EQ(engine_.FindCachedSound(name, 0.0f), engine_.FindCachedSound(name, -0.0f));
}

TEST_F(SoundEngineTest, SizeThresholdChoosesStaticOrStreamed) {
    WavSpec spec;
    spec.data.assign(262144, 3);
    const std::string atThreshold = WriteWav("at.wav", spec);
    spec.data.assign(262140, 3);  // the largest whole-frame size below it
    const std::string below = WriteWav("below.wav", spec);

    SoundFile* streamed = engine_.LoadSound(atThreshold, SoundEngine::kStreamThreshold);
    ASSERT_NE(streamed, nullptr);
    EXPECT_TRUE(streamed->IsOpen());
    EXPECT_EQ(streamed->GetBuffers().size(), 2u);
    EXPECT_EQ(streamed->GetChunkSize(), 88200u);
    EXPECT_EQ(engine_.FindCachedSound(atThreshold, 0.0f), nullptr) << "streams are never cached";
    EXPECT_NE(engine_.LoadSound(atThreshold, SoundEngine::kStreamThreshold), streamed) << "a stream is made afresh";

    SoundFile* loaded = engine_.LoadSound(below, SoundEngine::kStreamThreshold);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsOpen());
    EXPECT_EQ(engine_.FindCachedSound(below, 0.0f), loaded);
    EXPECT_EQ(engine_.GetSoundFileCount(), 3u);

    EXPECT_EQ(engine_.LoadSound(folder_ + "/none.wav", SoundEngine::kStreamThreshold), nullptr);
    EXPECT_EQ(engine_.LoadStaticSound(folder_ + "/none.wav", 0.0f), nullptr);
    EXPECT_EQ(engine_.LoadStreamedSound(folder_ + "/none.wav", 0.5f, 2), nullptr);
    EXPECT_EQ(engine_.GetSoundFileCount(), 3u) << "a failed load leaves nothing behind";
}

TEST_F(SoundEngineTest, StreamChunksAreWholeFramesOfTheGivenTime) {
    struct Row {
        uint32_t rate;
        uint16_t channels;
        float seconds;
        int32_t count;
        uint32_t chunk;
        std::size_t buffers;
    } rows[] = {
        {44100, 1, 0.5f, 2, 44100, 2},  // 88,200 bytes/s
        {22050, 2, 0.5f, 2, 44100, 2},  // 88,200 bytes/s
        {44100, 2, 0.5f, 2, 88200, 2},  // 176,400 bytes/s
        {44100, 2, 0.1f, 1, 17640, 2},  // at least two buffers
        {11025, 2, 0.3f, 5, 13228, 5},  // 13,230 cut to whole 4-byte frames
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, " << row.channels << " ch, " << row.seconds << " s");
        const std::string name = MonoWav(std::to_string(&row - rows) + ".wav", 2.0, row.rate, row.channels);
        SoundFile* file = engine_.LoadStreamedSound(name, row.seconds, row.count);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetChunkSize(), row.chunk);
        ASSERT_EQ(file->GetBuffers().size(), row.buffers);
        for (uint32_t buffer : file->GetBuffers()) EXPECT_EQ(BufferSize(buffer), static_cast<ALint>(row.chunk));
    }
}

TEST_F(SoundEngineTest, OneShotStreamEndsRewoundAndReady) {
    SoundFile* file = engine_.LoadStreamedSound(MonoWav("stream.wav", 0.3), 0.1f, 2);
    ASSERT_NE(file, nullptr);
    SoundSource* source = engine_.Play(file, true, false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetMode(), SoundSource::kStreamed);
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(engine_.PlaySource(source));
        ASSERT_TRUE(WaitFor([&] { return !engine_.GetSourcePlayFlag(source); })) << "round " << round;
        EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL) << "rewound";
        EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2) << "refilled from the start";
    }
}

TEST_F(SoundEngineTest, IntroAndLoopDropsTheIntroAndGetsItBackOnStop) {
    // 4 s in all: the intro takes the first 0.05 s, the loop the rest.
    SoundFile* file = engine_.LoadStaticSound(MonoWav("intro.wav", 4.0), 0.0125f);
    ASSERT_NE(file, nullptr);
    SoundSource* source = engine_.Play(file, true, true);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetMode(), SoundSource::kIntroLoop);
    ASSERT_TRUE(engine_.PlaySource(source));
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source, AL_LOOPING) == AL_TRUE; }));
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 1) << "only the looping part stays";

    // Past the intro the loop flag reaches OpenAL.
    EXPECT_TRUE(source->SetLooping(false));
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
    EXPECT_TRUE(source->SetLooping(true));
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);

    ASSERT_TRUE(engine_.StopSource(source));
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2) << "the intro is queued again";
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
    ASSERT_TRUE(engine_.PlaySource(source));
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source, AL_LOOPING) == AL_TRUE; })) << "the intro plays again";
}

TEST_F(SoundEngineTest, TheWorkerDecodesOutsideTheEngineMutex) {
    // A stream of short chunks, which the worker soon refills, and a static
    // sound for the main thread to play meanwhile.
    SoundFile* streamed = engine_.LoadStreamedSound(MonoWav("stream.wav", 2.0), 0.05f, 2);
    SoundFile* still = engine_.LoadStaticSound(MonoWav("still.wav", 1.0), 0.0f);
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(still, nullptr);
    SoundSource* stream = engine_.Play(streamed, true, true);
    SoundSource* other = engine_.Play(still, true, true);
    HeldDecode hold;
    ASSERT_TRUE(engine_.PlaySource(stream));
    ASSERT_TRUE(hold.WorkerInside());

    // The worker is inside a decode: the main thread's source calls go on.
    EXPECT_TRUE(engine_.PlaySource(other));
    EXPECT_TRUE(other->SetGain(0.5f));
    EXPECT_TRUE(engine_.IsSourcePlaying(other));
    EXPECT_TRUE(engine_.PauseSource(other));
    EXPECT_NE(engine_.Play(still, true, false), nullptr);
    EXPECT_EQ(engine_.GetSourceCount(), 4u);
    ASSERT_TRUE(hold.Release()) << "the main thread waited for the decode";
    // The stream plays on from the chunk the worker read.
    EXPECT_TRUE(WaitFor([&] { return engine_.IsSourcePlaying(stream); }));
}

// The calls that stop, rewind or destroy a playing stream, each with what
// holds at once and what holds once the worker has done its part (its read
// ended, or the stream refilled): the two tests below make them in two
// moments of the worker, on a stream of `buffers` buffers.
struct StreamCall {
    const char* reason;
    std::function<void(SoundEngine&, SoundSource*)> call;
    std::function<void(SoundEngine&, SoundSource*)> atOnce;
    std::function<bool(SoundEngine&, SoundSource*, ALuint, int buffers)> ended;
};
const StreamCall kStreamCalls[] = {
    {"a stop: silent and flagged at once; standing at its start with every buffer once refilled",
     [](SoundEngine& e, SoundSource* s) { EXPECT_TRUE(e.StopSource(s)); },
     [](SoundEngine& e, SoundSource* s) {
         EXPECT_FALSE(e.GetSourcePlayFlag(s));
         EXPECT_FALSE(e.IsSourcePlaying(s));
     },
     [](SoundEngine&, SoundSource* s, ALuint, int buffers) {
         return SourceInt(s, AL_SOURCE_STATE) == AL_INITIAL && SourceInt(s, AL_BUFFERS_QUEUED) == buffers;
     }},
    {"a rewind: playing as far as the caller sees, and in OpenAL from the start once refilled",
     [](SoundEngine& e, SoundSource* s) { EXPECT_TRUE(e.RewindSource(s)); },
     [](SoundEngine& e, SoundSource* s) {
         EXPECT_TRUE(e.GetSourcePlayFlag(s));
         EXPECT_TRUE(e.IsSourcePlaying(s));
     },
     [](SoundEngine&, SoundSource* s, ALuint, int buffers) {
         return SourceInt(s, AL_SOURCE_STATE) == AL_PLAYING && SourceInt(s, AL_BUFFERS_QUEUED) == buffers;
     }},
    {"a stop, then a play: the play waits for the start, then the stream plays once refilled",
     [](SoundEngine& e, SoundSource* s) {
         EXPECT_TRUE(e.StopSource(s));
         EXPECT_TRUE(e.PlaySource(s));
     },
     [](SoundEngine& e, SoundSource* s) { EXPECT_TRUE(e.GetSourcePlayFlag(s)); },
     [](SoundEngine& e, SoundSource* s, ALuint, int) {
         return e.IsSourcePlaying(s) && SourceInt(s, AL_SOURCE_STATE) == AL_PLAYING;
     }},
    {"a destroy: out of the play list at once, its OpenAL source deleted",
     [](SoundEngine& e, SoundSource* s) { EXPECT_TRUE(e.DestroySource(s)); },
     [](SoundEngine& e, SoundSource* s) { EXPECT_FALSE(e.DestroySource(s)) << "still listed"; },
     [](SoundEngine&, SoundSource*, ALuint id, int) { return alIsSource(id) == AL_FALSE; }},
    {"stopping all sounds: nothing listed at once; the source and its file freed",
     [](SoundEngine& e, SoundSource*) { e.StopAllSounds(); },
     [](SoundEngine& e, SoundSource*) {
         EXPECT_EQ(e.GetSourceCount(), 0u);
         EXPECT_EQ(e.GetSoundFileCount(), 0u);
     },
     [](SoundEngine&, SoundSource*, ALuint id, int) { return alIsSource(id) == AL_FALSE; }},
};

// The calls of kStreamCalls, made while the worker reads the very stream
// they touch, return at once; the worker finishes them when its pass ends.
// Each case holds the worker inside a read of the stream's file, makes its
// call, checks what holds at once, lets the worker go, and checks what
// holds once the pass has ended. A call that waits for the worker's read
// returns only when the hold's bound has passed, and would in every case:
// the first such case ends the test.
TEST_F(SoundEngineTest, StopsDuringTheWorkersReadOfTheirStreamReturnAtOnce) {
    const std::string wav = MonoWav("stream.wav", 2.0);
    constexpr int kBuffers = 2;
    for (const StreamCall& c : kStreamCalls) {
        SCOPED_TRACE(c.reason);
        SoundFile* streamed = engine_.LoadStreamedSound(wav, 0.05f, kBuffers);
        ASSERT_NE(streamed, nullptr);
        SoundSource* stream = engine_.Play(streamed, true, true);
        ASSERT_NE(stream, nullptr);
        const ALuint id = stream->GetALSource();
        HeldDecode hold;
        ASSERT_TRUE(engine_.PlaySource(stream));
        ASSERT_TRUE(hold.WorkerInside());

        c.call(engine_, stream);
        c.atOnce(engine_, stream);
        ASSERT_TRUE(hold.StillInside()) << "the calls waited for the worker's read";
        ASSERT_TRUE(hold.Release());
        ASSERT_TRUE(WaitFor([&] { return c.ended(engine_, stream, id, kBuffers); }));
        engine_.StopAllSounds();
    }
}

// A stream starved on purpose: the worker is held inside its read of the
// stream's next chunk until OpenAL has played every buffer still queued and
// stopped the source for want of more (as a busy machine can hold the
// worker). The caller sees the stream playing, and a play does not restart
// it; a rewind keeps it playing, from its start once refilled. Let go, it
// plays on, and every answer meanwhile is "playing". Each case: a looping
// stream or one that plays once, of two or three buffers, rewound while
// starved or not. A fault that makes one case wait its bound would make
// every case wait: the first ends the test.
TEST_F(SoundEngineTest, AStarvedStreamAnswersPlayingAndPlaysOnOnceLetGo) {
    const std::string wav = MonoWav("stream.wav", 2.0);
    for (const bool loop : {true, false}) {
        for (const int buffers : {2, 3}) {
            for (const bool rewind : {false, true}) {
                SCOPED_TRACE(testing::Message() << (loop ? "looping" : "played once") << ", " << buffers << " buffers"
                                                << (rewind ? ", rewound while starved" : ""));
                SoundFile* streamed = engine_.LoadStreamedSound(wav, 0.05f, buffers);
                ASSERT_NE(streamed, nullptr);
                SoundSource* stream = engine_.Play(streamed, true, loop);
                ASSERT_NE(stream, nullptr);
                HeldDecode hold;
                ASSERT_TRUE(engine_.PlaySource(stream));
                ASSERT_TRUE(hold.WorkerInside());
                ASSERT_TRUE(WaitFor([&] { return SourceInt(stream, AL_SOURCE_STATE) == AL_STOPPED; }))
                    << "OpenAL never stopped the held stream";

                EXPECT_TRUE(engine_.GetSourcePlayFlag(stream));
                EXPECT_TRUE(engine_.IsSourcePlaying(stream)) << "starved";
                EXPECT_FALSE(engine_.PlaySource(stream)) << "a playing stream is not restarted";
                if (rewind) {
                    EXPECT_TRUE(engine_.RewindSource(stream));
                    EXPECT_TRUE(engine_.GetSourcePlayFlag(stream));
                    EXPECT_TRUE(engine_.IsSourcePlaying(stream)) << "rewound while starved";
                }
                ASSERT_TRUE(hold.StillInside()) << "the calls waited for the worker's read";
                ASSERT_TRUE(hold.Release());

                bool answeredNotPlaying = false;
                ASSERT_TRUE(WaitFor([&] {
                    answeredNotPlaying = answeredNotPlaying || !engine_.IsSourcePlaying(stream);
                    return SourceInt(stream, AL_SOURCE_STATE) == AL_PLAYING &&
                           (!rewind || SourceInt(stream, AL_BUFFERS_QUEUED) == buffers);
                })) << "it did not play on";
                EXPECT_FALSE(answeredNotPlaying) << "answered \"not playing\" until the worker fed it";
                EXPECT_TRUE(engine_.GetSourcePlayFlag(stream));
                engine_.StopAllSounds();
            }
        }
    }
}

// Chunks read on the thread that set the counter up (the main thread), and
// on any other (the worker).
std::atomic<int> g_mainThreadReads{0};
std::atomic<int> g_workerReads{0};
std::thread::id g_mainThread;
void CountReads(const SoundFile&) {
    if (std::this_thread::get_id() == g_mainThread)
        ++g_mainThreadReads;
    else
        ++g_workerReads;
}

// The calls of kStreamCalls read nothing on the caller's thread, even of a
// playing stream whose buffers have all played (the worker refills a
// stream that stays, and plays it again after a rewind). Each case plays a
// stream of short chunks until the worker has refilled it, makes its call
// with the reads counted, checks what holds at once, and what holds once
// the worker has done its part.
TEST_F(SoundEngineTest, StopsRewindsAndDestroysReadNothingOnTheCallersThread) {
    const std::string wav = MonoWav("stream.wav", 3.0);
    constexpr int kBuffers = 3;
    g_mainThread = std::this_thread::get_id();
    for (const StreamCall& c : kStreamCalls) {
        SCOPED_TRACE(c.reason);
        SoundFile* streamed = engine_.LoadStreamedSound(wav, 0.05f, kBuffers);
        ASSERT_NE(streamed, nullptr);
        SoundSource* stream = engine_.Play(streamed, true, true);
        ASSERT_NE(stream, nullptr);
        const ALuint id = stream->GetALSource();
        g_mainThreadReads = 0;
        g_workerReads = 0;
        SoundFile::SetChunkObserver(&CountReads);
        ASSERT_TRUE(engine_.PlaySource(stream));
        // Past the first three chunks: the worker has refilled every buffer.
        ASSERT_TRUE(WaitFor([&] { return g_workerReads >= kBuffers; }));
        EXPECT_EQ(g_mainThreadReads, 0) << "read on the caller's thread";

        c.call(engine_, stream);
        EXPECT_EQ(g_mainThreadReads, 0) << "read on the caller's thread";
        c.atOnce(engine_, stream);
        ASSERT_TRUE(WaitFor([&] { return c.ended(engine_, stream, id, kBuffers); }));
        SoundFile::SetChunkObserver(nullptr);
        EXPECT_EQ(g_mainThreadReads, 0) << "read on the caller's thread";
        engine_.StopAllSounds();
    }
}

// A stream file whose source went away while it played is refilled by the
// worker for the next source that plays it: nothing of where the first
// one was is queued (EngineOutputTest hears it start from the start).
TEST_F(SoundEngineTest, AStreamPlayedAgainAfterItsSourceWentAwayStartsFromItsStart) {
    SoundFile* streamed = engine_.LoadStreamedSound(MonoWav("stream.wav", 3.0), 0.05f, 3);
    ASSERT_NE(streamed, nullptr);
    SoundSource* first = engine_.Play(streamed, true, true);
    ASSERT_NE(first, nullptr);
    g_mainThread = std::this_thread::get_id();
    g_workerReads = 0;
    SoundFile::SetChunkObserver(&CountReads);
    ASSERT_TRUE(engine_.PlaySource(first));
    ASSERT_TRUE(WaitFor([&] { return g_workerReads >= 6; }));  // several chunks on
    ASSERT_TRUE(engine_.DestroySource(first));

    g_mainThreadReads = 0;
    SoundSource* second = engine_.Play(streamed, true, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SourceInt(second, AL_BUFFERS_QUEUED), 0) << "nothing from where the first source was";
    EXPECT_FALSE(engine_.IsSourcePlaying(second));
    ASSERT_TRUE(engine_.PlaySource(second));
    EXPECT_TRUE(engine_.IsSourcePlaying(second)) << "it plays once refilled";
    ASSERT_TRUE(WaitFor([&] { return SourceInt(second, AL_SOURCE_STATE) == AL_PLAYING; }));
    EXPECT_GT(SourceInt(second, AL_BUFFERS_QUEUED), 0);
    SoundFile::SetChunkObserver(nullptr);
    EXPECT_EQ(g_mainThreadReads, 0) << "read on the caller's thread";
}

}  // namespace
