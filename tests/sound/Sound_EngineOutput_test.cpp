// What the engine really plays, heard through OpenAL Soft's loopback device
// (Sound_Loopback.h): float stereo at 44.1 kHz, which a stereo 16-bit
// source at gain 1 reaches exactly. The sounds are frames that carry their
// own index (TestSupport::IndexedStereo), so what is heard shows every gap,
// jump, repeat or foreign sample.
//
// Nothing is mixed on the wall clock: each test mixes the output itself, a
// step at a time, each step once a worker pass has ended (SoundTest::Output),
// so a machine that holds the worker off cannot starve a stream, and a gap
// the engine makes is heard: silence in the step where a sound ran dry. A
// sound that ran dry just at the end of a step would be played on by the
// worker's next pass before the next step, so no step here ends where a
// sound ends (its end, a wrap, the end of a second play).
//
// To make a moment that only a late worker would give (a stream run dry, an
// intro and its loop both played before the worker saw them), a test holds
// the worker inside a read (HeldDecode) and mixes meanwhile.
#include <AL/al.h>
#include <gtest/gtest-spi.h>

#include <functional>

#include "SoundTestSupport.h"
#include "Sound_Engine.h"

using Sound::LoopbackDevice;
using Sound::SoundEngine;
using Sound::SoundFile;
using Sound::SoundSource;
using SoundTest::Describe;
using SoundTest::HeldDecode;
using SoundTest::IndexRun;
using SoundTest::RunsOf;

namespace {

constexpr int kPeriodMs = 10;

ALint SourceInt(const SoundSource* source, ALenum what) {
    ALint value = -1;
    alGetSourcei(source->GetALSource(), what, &value);
    return value;
}

class EngineOutputTest : public SoundTest::SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        ASSERT_TRUE(device_.IsOpen()) << "OpenAL Soft's loopback device";
        ASSERT_TRUE(engine_.Init(device_, kPeriodMs));
    }

    std::string IndexedWav(const std::string& name, int frames) {
        TestSupport::WavSpec spec;
        spec.data = TestSupport::PcmBytes(TestSupport::IndexedStereo(frames));
        return WriteWav(name, spec);
    }
    std::string SilentWav(const std::string& name, int frames) {
        TestSupport::WavSpec spec;
        spec.data.assign(static_cast<std::size_t>(frames) * 4, 0);
        return WriteWav(name, spec);
    }

    // The runs heard since `mark`; every frame is one of the sources' own.
    std::vector<IndexRun> RunsSince(std::size_t mark) {
        EXPECT_EQ(output_.ForeignSince(mark), 0) << "every frame is one of the source's own";
        return RunsOf(output_.Since(mark));
    }

    // Holds the worker inside a read of `ticking`, played by a new source
    // (only when asked), and gives up through a failed assertion whose
    // message is `giveUp`.
    void HoldTheWorkerAndGiveUp(SoundFile* ticking, bool holdInside, const char* giveUp) {
        HeldDecode hold(ticking);
        if (holdInside) {
            SoundSource* clock = engine_.Play(ticking, true, true);
            ASSERT_NE(clock, nullptr);
            ASSERT_TRUE(engine_.PlaySource(clock));
            output_.Mix(441);  // a chunk played: the worker's next pass reads the next
            ASSERT_TRUE(SoundTest::WorkerHeldByItsNextPass(hold, device_)) << "the worker's next pass read nothing";
        }
        FAIL() << giveUp;
    }

    LoopbackDevice device_;  // outlives the engine
    SoundEngine engine_;
    SoundTest::Output output_{device_};
};

// Each row plays a looping stream for two and a half times its length and
// hears it from its first frame to its last, again and again, with no
// silence between: every wrap joins the file's end to its start. A step is
// at most what the queue holds after a pass however the chunks fall: the
// rest of the buffer playing and the other buffers' chunks, one of which
// may be the short one at the wrap. The file's ends fall inside steps.
TEST_F(EngineOutputTest, LoopingStreamWrapsWithoutAGap) {
    const int frames = 26460;  // 0.6 s
    struct Row {
        float seconds;  // a chunk
        int32_t buffers;
        int step;  // frames mixed after each pass
        const char* reason;
    } rows[] = {
        {0.25f, 3, 4096, "chunks of 11,025 frames: the wrap falls inside the third, which holds 4,410"},
        {0.25f, 2, 4000, "two buffers, at most the short chunk a step: the next buffer holds the file's start"},
        {0.05f, 2, 1000, "chunks of 2,205 frames: the file is twelve of them, the wrap falls between two"},
        {0.05f, 4, 6000, "four buffers, nearly three chunks a step"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        SoundFile* file = engine_.LoadStreamedSound(IndexedWav("loop.wav", frames), row.seconds, row.buffers);
        ASSERT_NE(file, nullptr);
        SoundSource* source = engine_.Play(file, true, true);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(engine_.PlaySource(source));
        const std::size_t mark = output_.Mark();
        ASSERT_TRUE(output_.Play(frames * 5 / 2 / row.step + 1, row.step));
        const std::vector<IndexRun> runs = RunsSince(mark);

        SCOPED_TRACE(Describe(runs));
        ASSERT_GE(runs.size(), 3u);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, 1) << "run " << i << " starts at the file's start";
            EXPECT_FALSE(runs[i].afterSilence) << "run " << i << " follows a gap";
            if (i + 1 < runs.size()) {
                EXPECT_EQ(runs[i].last, frames) << "run " << i << " plays to the file's end";
            }
        }
        engine_.StopAllSounds();
    }
}

// Each row plays a one-shot sound to its end, where the worker clears its
// playing flag, and plays it again: heard whole, from its first frame, twice.
// Its end falls inside a step.
TEST_F(EngineOutputTest, AOneShotSoundPlaysOnceAndAgainFromItsStart) {
    const int step = 4000;
    struct Row {
        int frames;
        bool streamed;  // else static: one buffer
        const char* reason;
    } rows[] = {
        {39690, true, "a stream of 0.9 s, more than its queue holds at first: refilled from its start"},
        {19845, false, "a static sound of 0.45 s: OpenAL plays it again from its start"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const std::string wav = IndexedWav("once.wav", row.frames);
        SoundFile* file = row.streamed ? engine_.LoadStreamedSound(wav, 0.25f, 3) : engine_.LoadStaticSound(wav, 0.0f);
        ASSERT_NE(file, nullptr);
        SoundSource* source = engine_.Play(file, true, false);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->GetMode(), row.streamed ? SoundSource::kStreamed : SoundSource::kStatic);
        const std::size_t mark = output_.Mark();
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(engine_.PlaySource(source)) << "round " << round;
            // It ends within the step that hears its end (and the worker's
            // pass after it), whatever the step; two more show that nothing
            // follows.
            ASSERT_TRUE(
                output_.PlayUntil([&] { return !engine_.GetSourcePlayFlag(source); }, row.frames / step + 2, step))
                << "round " << round;
            ASSERT_TRUE(output_.Play(2, step));
        }
        const std::vector<IndexRun> runs = RunsSince(mark);

        SCOPED_TRACE(Describe(runs));
        ASSERT_EQ(runs.size(), 2u);
        for (const IndexRun& run : runs) {
            EXPECT_EQ(run.first, 1);
            EXPECT_EQ(run.last, row.frames);
        }
        EXPECT_FALSE(runs[0].afterSilence) << "it plays at once";
        engine_.StopAllSounds();
    }
}

// A one-shot stream destroyed part-way, its file played again by a new
// source: the second source plays the whole file from its first frame.
TEST_F(EngineOutputTest, AStreamPlayedAgainAfterItsSourceWentAwayPlaysFromItsStart) {
    const int frames = 39690;  // 0.9 s, more than the queue holds at first
    const int step = 4000;
    SoundFile* file = engine_.LoadStreamedSound(IndexedWav("again.wav", frames), 0.25f, 3);
    ASSERT_NE(file, nullptr);
    SoundSource* first = engine_.Play(file, true, false);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine_.PlaySource(first));
    ASSERT_TRUE(output_.Play(frames / 2 / step, step));
    ASSERT_TRUE(engine_.DestroySource(first));
    SoundSource* second = engine_.Play(file, true, false);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(engine_.PlaySource(second));
    ASSERT_TRUE(output_.PlayUntil([&] { return !engine_.GetSourcePlayFlag(second); }, frames / step + 2, step));
    const std::vector<IndexRun> runs = RunsSince(0);

    SCOPED_TRACE(Describe(runs));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 1);
    EXPECT_EQ(runs[0].last, frames / 2 / step * step) << "the first source went away part-way";
    EXPECT_EQ(runs[1].first, 1) << "the second from the file's start";
    EXPECT_EQ(runs[1].last, frames);
}

TEST_F(EngineOutputTest, IntroPlaysOnceThenOnlyTheLoopAndAgainAfterStop) {
    const int frames = 44100;  // 1 s in all: the intro takes the first 0.2 s, the loop the rest
    const int introFrames = 8820;
    const int step = 2000;
    SoundFile* file = engine_.LoadStaticSound(IndexedWav("intro.wav", frames), 0.2f);
    ASSERT_NE(file, nullptr);
    SoundSource* source = engine_.Play(file, true, true);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetMode(), SoundSource::kIntroLoop);
    ASSERT_TRUE(engine_.PlaySource(source));
    ASSERT_TRUE(output_.Play((frames + 2 * (frames - introFrames) + 4410) / step, step));
    ASSERT_TRUE(engine_.StopSource(source));
    ASSERT_TRUE(engine_.PlaySource(source));
    ASSERT_TRUE(output_.Play((introFrames + 4410) / step, step));
    const std::vector<IndexRun> runs = RunsSince(0);

    SCOPED_TRACE(Describe(runs));
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[0].first, 1);
    EXPECT_EQ(runs[0].last, frames) << "intro and looping part, once";
    std::size_t i = 1;
    for (; i < runs.size() && runs[i].first != 1; ++i) {
        EXPECT_EQ(runs[i].first, introFrames + 1) << "run " << i << ": only the looping part repeats";
        EXPECT_FALSE(runs[i].afterSilence) << "run " << i;
        if (i + 1 < runs.size() && runs[i + 1].first != 1) {
            EXPECT_EQ(runs[i].last, frames) << "run " << i;
        }
    }
    EXPECT_GE(i, 3u) << "the looping part played at least twice";
    ASSERT_EQ(i, runs.size() - 1) << "after stop and play, one run from the start";
    EXPECT_FALSE(runs[i].afterSilence) << "the play follows the stop at once";
    EXPECT_GT(runs[i].last, introFrames) << "the intro again, then the looping part";
}

// The states in which OpenAL has stopped a stream whose playing flag is set
// and the worker has yet to act, each held open by holding the worker inside
// a read of the stream's file: starved (its queue heard to its end), right
// after a rewind of the playing stream (its restart from the start pending),
// and at its end (stopped after its last chunk, not yet stood ready: a
// stream whose buffers hold all of it, played once to its end, so that the
// worker's refill from the start found its end, and played again: the
// worker's first read then finds nothing left).
enum class Stopped { kStarved, kRewound, kAtEnd };
// What a test asks of a stream in such a state.
enum class Ask { kPause, kPlay, kFlipLoop };

// A pause in each of those states holds: nothing is heard while it is
// paused, over passes of the worker, nor does IsSourcePlaying say so; the
// stream stands (AL_INITIAL), and the playing flag stays (but for a stream
// at its end, which stands ready). The next PlaySource plays it on: from
// the frame after the last heard, or from its start after a rewind or at
// its end, to its end with no gap (and a looping one on from its start); a
// play asked at the end plays it again from its start. The loop flag
// changed while starved, it plays on from where it was as well, looping as
// the flag now says. Looping and one-shot streams, of two or three buffers
// where that matters (three: both buffers left in the queue have played).
TEST_F(EngineOutputTest, APauseHoldsInEveryStoppedStateAndAPlayAtTheEndPlaysFromTheStart) {
    // Chunks of 0.05 s: the stream is 20 of them; the short one fills its
    // two buffers exactly.
    constexpr float kChunk = 0.05f;
    constexpr int kChunkFrames = 2205;
    constexpr int kStep = 2000;
    constexpr int kPausedSteps = 4;
    const std::string wav = IndexedWav("stream.wav", 20 * kChunkFrames);
    const std::string shortWav = IndexedWav("short.wav", 2 * kChunkFrames);
    struct Row {
        Stopped state;
        bool loop;
        int buffers;
        Ask ask;
        const char* reason;
    } rows[] = {
        {Stopped::kStarved, true, 2, Ask::kPause, "paused while starved: plays on from where it was"},
        {Stopped::kStarved, true, 3, Ask::kPause, "paused while starved: plays on from where it was"},
        {Stopped::kStarved, false, 2, Ask::kPause, "paused while starved: plays on from where it was"},
        {Stopped::kStarved, false, 3, Ask::kPause, "paused while starved: plays on from where it was"},
        {Stopped::kRewound, true, 2, Ask::kPause, "paused right after a rewind: plays from its start"},
        {Stopped::kRewound, false, 2, Ask::kPause, "paused right after a rewind: plays from its start"},
        {Stopped::kAtEnd, false, 2, Ask::kPause, "paused at its end: stands ready, plays from its start"},
        {Stopped::kAtEnd, false, 2, Ask::kPlay, "played at its end: plays again from its start"},
        {Stopped::kStarved, false, 3, Ask::kFlipLoop, "made looping while starved: plays on, and loops"},
        {Stopped::kStarved, true, 3, Ask::kFlipLoop, "made one-shot while starved: plays on to its end"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.reason << " (" << (row.loop ? "looping" : "played once") << ", "
                                        << row.buffers << " buffers)");
        const bool atEnd = row.state == Stopped::kAtEnd;
        const bool pause = row.ask == Ask::kPause;
        const bool loops = row.loop != (row.ask == Ask::kFlipLoop);  // once asked
        const int chunks = atEnd ? 2 : 20;
        SoundFile* streamed = engine_.LoadStreamedSound(atEnd ? shortWav : wav, kChunk, row.buffers);
        ASSERT_NE(streamed, nullptr);
        SoundSource* stream = engine_.Play(streamed, true, row.loop);
        ASSERT_NE(stream, nullptr);
        if (atEnd) {
            ASSERT_TRUE(engine_.PlaySource(stream));
            ASSERT_TRUE(output_.PlayUntil([&] { return !engine_.GetSourcePlayFlag(stream); }, chunks + 2, kStep))
                << "the first play never ended";
        }
        // A chunk heard: the worker's next pass takes its buffer back, and
        // stops inside the read of the next.
        HeldDecode hold(streamed);
        ASSERT_TRUE(engine_.PlaySource(stream));
        output_.Mix(kChunkFrames);
        ASSERT_TRUE(SoundTest::WorkerHeldByItsNextPass(hold, device_)) << "the worker's next pass read nothing";
        if (row.state == Stopped::kRewound) {
            EXPECT_TRUE(engine_.RewindSource(stream));
        } else {
            // The rest of the queue and a chunk more: OpenAL stops the
            // stream at the end of its queue.
            output_.Mix(row.buffers * kChunkFrames);
            ASSERT_EQ(SourceInt(stream, AL_SOURCE_STATE), AL_STOPPED) << "OpenAL never stopped the held stream";
        }
        const int lastHeard = output_.LastHeardBefore(output_.Mark());
        // The worker plays a starved or rewound stream on; one at its end has
        // ended.
        EXPECT_TRUE(engine_.GetSourcePlayFlag(stream));
        EXPECT_EQ(engine_.IsSourcePlaying(stream), !atEnd);
        switch (row.ask) {
            case Ask::kPause:
                EXPECT_TRUE(engine_.PauseSource(stream));
                EXPECT_FALSE(engine_.IsSourcePlaying(stream));
                break;
            case Ask::kPlay:
                EXPECT_TRUE(engine_.PlaySource(stream)) << "the play was refused";
                EXPECT_TRUE(engine_.IsSourcePlaying(stream));
                break;
            case Ask::kFlipLoop:
                EXPECT_TRUE(stream->SetLooping(loops));
                EXPECT_TRUE(engine_.IsSourcePlaying(stream)) << "still starved";
                break;
        }
        EXPECT_TRUE(engine_.GetSourcePlayFlag(stream));
        // A call that waited for the worker's read came back only once the
        // hold's bound had passed: every row would wait as long.
        ASSERT_TRUE(hold.StillInside()) << "the calls waited for the worker's read";
        ASSERT_TRUE(hold.Release());

        if (pause) {
            const std::size_t pausedAt = output_.Mark();
            for (int i = 0; i < kPausedSteps; ++i) {
                ASSERT_TRUE(output_.Play(1, kStep));
                EXPECT_FALSE(engine_.IsSourcePlaying(stream)) << "answered \"playing\" while paused, step " << i;
                EXPECT_EQ(engine_.GetSourcePlayFlag(stream), !atEnd)
                    << "a pause keeps the playing flag; at its end it stands ready; step " << i;
            }
            const std::vector<int> paused = output_.Since(pausedAt);
            EXPECT_EQ(std::count(paused.begin(), paused.end(), 0), static_cast<long>(paused.size()))
                << "heard while paused: " << Describe(RunsOf(paused));
            EXPECT_EQ(SourceInt(stream, AL_SOURCE_STATE), AL_INITIAL) << "it stands";
            ASSERT_TRUE(engine_.PlaySource(stream)) << "the next play plays it";
            EXPECT_TRUE(engine_.IsSourcePlaying(stream));
            EXPECT_TRUE(engine_.GetSourcePlayFlag(stream));
        }
        // It plays: a looping stream to its file's end and on from its
        // start, a one-shot one to its end, where the worker stands it
        // ready.
        const std::size_t playedAt = output_.Mark();
        const int steps = chunks * kChunkFrames / kStep + 3;
        if (loops) {
            ASSERT_TRUE(output_.Play(steps, kStep));
        } else {
            ASSERT_TRUE(output_.PlayUntil([&] { return !engine_.GetSourcePlayFlag(stream); }, steps, kStep))
                << "it never ended";
        }
        const std::vector<IndexRun> runs = RunsSince(playedAt);
        SCOPED_TRACE(Describe(runs));
        // (Each row goes on to the next whatever it heard.)
        const IndexRun none{0, 0, false};
        const IndexRun& heard = runs.empty() ? none : runs[0];
        const IndexRun& wrapped = runs.size() < 2 ? none : runs[1];
        EXPECT_FALSE(runs.empty()) << "the play was lost";
        if (row.state == Stopped::kStarved) {
            EXPECT_EQ(heard.first, lastHeard + 1) << "it played on from where it was";
        } else {
            EXPECT_EQ(heard.first, 1) << "it played from its start";
        }
        EXPECT_EQ(heard.last, chunks * kChunkFrames) << "to its end with no gap";
        if (loops) {
            EXPECT_EQ(wrapped.first, 1) << "and on from its start";
            EXPECT_FALSE(wrapped.afterSilence);
        } else {
            EXPECT_EQ(runs.size(), 1u) << "once";
        }
        engine_.StopAllSounds();
    }
}

// An intro-and-loop source whose intro and looping part have both been
// heard before the worker's next pass saw the intro end. A looping one is in
// a moment that only a busy machine gives (it held the worker off): OpenAL
// has stopped it, and a call then does what it would a pass later, when the
// worker has looped the second part: the source answers playing, a rewind
// plays it from its intro, a play is refused and the loop goes on, a pause
// holds until the next play, which goes on with the loop; a stop stands it
// at its intro; the loop flag cleared, the looping part plays once to its
// end. A one-shot one has ended, keeping its playing flag: a play plays it
// again from its intro, and so does one made looping, whose looping part
// then repeats; made looping, it stands at its intro until played. To make
// the moment, a silent stream beside holds the worker inside its read, in a
// pass that saw the intro still playing, while the test mixes past both
// parts.
TEST_F(EngineOutputTest, ACallInTheMomentAnIntroLoopPlayedBothPartsActsAsAPassLater) {
    const int frames = 8820;  // 0.2 s: the intro takes the first half, the loop the rest
    const int introFrames = 4410;
    const int clockFrames = 441;  // a chunk of the silent stream, well within the intro
    const int step = 2000;        // within the looping part: the worker sees each part end
    using Call = std::function<void(SoundEngine&, SoundSource*)>;
    struct Row {
        const char* reason;
        bool loop;  // the source loops at first
        Call call;
        bool playing;    // IsSourcePlaying just after the call
        bool playLater;  // a play comes after passes of the worker, which hear nothing
        int heardFrom;
        bool loopsAfter;  // else heard once to its end, then silence
    } rows[] = {
        {"no call: the worker loops the looping part", true, [](SoundEngine&, SoundSource*) {}, true, false,
         introFrames + 1, true},
        {"a rewind plays it from its intro", true,
         [](SoundEngine& e, SoundSource* s) { EXPECT_TRUE(e.RewindSource(s)); }, true, false, 1, true},
        {"a play is refused: it plays, and goes on with the loop", true,
         [](SoundEngine& e, SoundSource* s) { EXPECT_FALSE(e.PlaySource(s)); }, true, false, introFrames + 1, true},
        {"a pause and a play: it goes on with the loop", true,
         [](SoundEngine& e, SoundSource* s) {
             EXPECT_TRUE(e.PauseSource(s));
             EXPECT_FALSE(e.IsSourcePlaying(s));
             EXPECT_TRUE(e.PlaySource(s));
         },
         true, false, introFrames + 1, true},
        {"a pause holds; the next play goes on with the loop", true,
         [](SoundEngine& e, SoundSource* s) { EXPECT_TRUE(e.PauseSource(s)); }, false, true, introFrames + 1, true},
        {"a stop and a play: from its intro", true,
         [](SoundEngine& e, SoundSource* s) {
             EXPECT_TRUE(e.StopSource(s));
             EXPECT_FALSE(e.IsSourcePlaying(s));
             EXPECT_TRUE(e.PlaySource(s));
         },
         true, false, 1, true},
        {"made looping again and played, as a script's Play does: refused, the loop goes on", true,
         [](SoundEngine& e, SoundSource* s) {
             EXPECT_TRUE(s->SetLooping(true));
             EXPECT_FALSE(e.PlaySource(s));
         },
         true, false, introFrames + 1, true},
        {"the loop flag cleared: the looping part once to its end, as a pass later", true,
         [](SoundEngine&, SoundSource* s) { EXPECT_TRUE(s->SetLooping(false)); }, true, false, introFrames + 1, false},
        {"a pause and the loop flag cleared: the next play plays the looping part once", true,
         [](SoundEngine& e, SoundSource* s) {
             EXPECT_TRUE(e.PauseSource(s));
             EXPECT_TRUE(s->SetLooping(false));
         },
         false, true, introFrames + 1, false},
        {"the loop flag cleared and set again: the loop goes on", true,
         [](SoundEngine&, SoundSource* s) {
             EXPECT_TRUE(s->SetLooping(false));
             EXPECT_TRUE(s->SetLooping(true));
         },
         true, false, introFrames + 1, true},
        {"a stop, the loop flag cleared and a play: intro and looping part once", true,
         [](SoundEngine& e, SoundSource* s) {
             EXPECT_TRUE(e.StopSource(s));
             EXPECT_TRUE(s->SetLooping(false));
             EXPECT_TRUE(e.PlaySource(s));
         },
         true, false, 1, false},
        {"one-shot, no call: it has ended; a play after passes plays it again from its intro", false,
         [](SoundEngine&, SoundSource*) {}, false, true, 1, false},
        {"one-shot, a play plays it again from its intro", false,
         [](SoundEngine& e, SoundSource* s) { EXPECT_TRUE(e.PlaySource(s)); }, true, false, 1, false},
        {"one-shot, made looping and played: from its intro, then the looping part repeats", false,
         [](SoundEngine& e, SoundSource* s) {
             EXPECT_TRUE(s->SetLooping(true));
             EXPECT_FALSE(e.IsSourcePlaying(s));
             EXPECT_TRUE(e.PlaySource(s));
         },
         true, false, 1, true},
        {"one-shot, made looping twice and played, as a script's sound:SetLooping(true) sound:Play() does", false,
         [](SoundEngine& e, SoundSource* s) {
             EXPECT_TRUE(s->SetLooping(true));
             EXPECT_TRUE(s->SetLooping(true));
             EXPECT_TRUE(e.PlaySource(s));
         },
         true, false, 1, true},
        {"one-shot, made looping: it stands at its intro until played", false,
         [](SoundEngine&, SoundSource* s) { EXPECT_TRUE(s->SetLooping(true)); }, false, true, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        SoundFile* file = engine_.LoadStaticSound(IndexedWav("intro.wav", frames), 0.5f);
        SoundFile* ticking = engine_.LoadStreamedSound(SilentWav("clock.wav", 44100), 0.01f, 2);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(ticking, nullptr);
        SoundSource* source = engine_.Play(file, true, row.loop);
        SoundSource* clock = engine_.Play(ticking, true, true);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(clock, nullptr);
        ASSERT_EQ(source->GetMode(), SoundSource::kIntroLoop);

        HeldDecode hold(ticking);
        ASSERT_TRUE(engine_.PlaySource(clock));
        ASSERT_TRUE(engine_.PlaySource(source));
        output_.Mix(clockFrames);
        ASSERT_TRUE(SoundTest::WorkerHeldByItsNextPass(hold, device_)) << "the worker's next pass read nothing";
        output_.Mix(frames);  // both parts, and silence after them
        ASSERT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED) << "both parts were heard";
        EXPECT_EQ(engine_.IsSourcePlaying(source), row.loop) << "the worker's next pass loops only a looping one";
        EXPECT_TRUE(engine_.GetSourcePlayFlag(source)) << "a one-shot one keeps its flag at its end";

        row.call(engine_, source);
        EXPECT_EQ(engine_.IsSourcePlaying(source), row.playing);
        EXPECT_TRUE(engine_.GetSourcePlayFlag(source));
        ASSERT_TRUE(hold.StillInside()) << "the calls waited for the worker's read";
        ASSERT_TRUE(hold.Release());

        if (row.playLater) {
            const std::size_t quietAt = output_.Mark();
            ASSERT_TRUE(output_.Play(4, step));
            const std::vector<int> quiet = output_.Since(quietAt);
            EXPECT_EQ(std::count(quiet.begin(), quiet.end(), 0), static_cast<long>(quiet.size()))
                << "heard before the play: " << Describe(RunsOf(quiet));
            EXPECT_FALSE(engine_.IsSourcePlaying(source));
            EXPECT_TRUE(engine_.PlaySource(source)) << "the next play plays it";
        }
        const std::size_t playedAt = output_.Mark();
        ASSERT_TRUE(output_.Play((frames + 3 * (frames - introFrames)) / step, step));
        EXPECT_EQ(engine_.IsSourcePlaying(source), row.loopsAfter);
        EXPECT_TRUE(engine_.GetSourcePlayFlag(source));
        const std::vector<IndexRun> runs = RunsSince(playedAt);

        SCOPED_TRACE(Describe(runs));
        // (Each row goes on to the next whatever it heard.)
        EXPECT_GE(runs.size(), row.loopsAfter ? 3u : 1u) << "it plays";
        EXPECT_EQ(runs.empty() ? 0 : runs[0].first, row.heardFrom);
        if (!row.loopsAfter) {
            EXPECT_EQ(runs.size(), 1u) << "once";
            EXPECT_EQ(runs.empty() ? 0 : runs[0].last, frames) << "to its end";
        }
        for (std::size_t i = 0; row.loopsAfter && i < runs.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(runs[i].first, introFrames + 1) << "run " << i << ": only the looping part repeats";
                EXPECT_FALSE(runs[i].afterSilence) << "run " << i;
            }
            if (i + 1 < runs.size()) {
                EXPECT_EQ(runs[i].last, frames) << "run " << i;
            }
        }
        engine_.StopAllSounds();
    }
}

// A test that fails while it holds the worker (an assertion returns from
// it) lets the worker go as the hold leaves its scope: when the test goes
// on, the held read has ended, let go, not on the hold's bound (a failed
// assertion would otherwise reach CTest only then). A hold that the worker
// never came inside lets the scope end at once too.
TEST_F(EngineOutputTest, AHoldLeftThroughAFailedAssertionLetsTheWorkerGo) {
    const char* giveUp = "given up while holding the worker";
    struct Row {
        bool inside;  // the worker is inside the held read when the test gives up
        const char* reason;
    } rows[] = {
        {true, "given up with the worker inside: let go, it has left its read"},
        {false, "given up before any read: the worker never came inside"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        SoundFile* ticking = engine_.LoadStreamedSound(SilentWav("clock.wav", 44100), 0.01f, 2);
        ASSERT_NE(ticking, nullptr);
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            HoldTheWorkerAndGiveUp(ticking, row.inside, giveUp);
        }
        const SoundTest::HoldOutcome outcome = SoundTest::LastHold();
        // A worker still held goes now, so that this test fails at once too.
        SoundTest::LetTheWorkerGo();

        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(giveUp), std::string::npos)
            << "it gave up where asked, not before";
        EXPECT_EQ(outcome.entered, row.inside) << "the worker came inside the held read";
        EXPECT_EQ(outcome.left, row.inside) << "the worker was still held when the test went on";
        EXPECT_FALSE(outcome.timedOut);
        engine_.StopAllSounds();
    }
}

}  // namespace
