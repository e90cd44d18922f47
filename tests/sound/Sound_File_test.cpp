// Sound files: the type rule, the WAV reader against damaged and unusual
// headers, chunked reads, and the Ogg decoder against libvorbisfile itself.
#include <AL/al.h>
#include <AL/alext.h>

#include <cstring>

#include "FifoInPlace.h"
#include "SoundTestSupport.h"
#include "Sound_File.h"

using Sound::SoundFile;
using TestSupport::WavSpec;

namespace {

class SoundFileTest : public SoundTest::SoundFolder {
protected:
    // Runs the folder setup before taking Ogg support, and TearDown gives the support back before
    // the folder goes, in the reverse order; a test that releases the support itself must acquire
    // it again before it ends so that this release stays matched.
    void SetUp() override {
        SoundFolder::SetUp();
        SoundFile::AcquireOggSupport();  // as a live engine does
    }
    void TearDown() override {
        SoundFile::ReleaseOggSupport();
        SoundFolder::TearDown();
    }
};

// The rows pin the rule: the last three characters decide, in any letter case and whatever comes
// before them (a backslash path, or nothing at all as in "wav"). Fewer than three characters gives
// kCannotOpen, and an unknown ending such as "mp3" gives kBadFile.
TEST(SoundFileType, ComesFromTheLastThreeCharacters) {
    struct Row {
        const char* name;
        int32_t code;
        int32_t type;
    } rows[] = {
        {"x.OGG", 0, SoundFile::kOgg},  {"a\\b.wav", 0, SoundFile::kWav}, {"song.Ogg", 0, SoundFile::kOgg},
        {"a.mp3", Sound::kBadFile, -1}, {"ab", Sound::kCannotOpen, -1},   {"wav", 0, SoundFile::kWav},
        {"", Sound::kCannotOpen, -1},
    };
    for (const Row& row : rows) {
        // Starts at -1 so that a row that succeeds must really write the type.
        int32_t type = -1;
        EXPECT_EQ(SoundFile::TypeOf(row.name, type), row.code) << row.name;
        // The type is compared only when TypeOf succeeds, since a refused name leaves nothing
        // defined to check.
        if (row.code == 0) {
            EXPECT_EQ(type, row.type) << row.name;
        }
    }
}

// A fixed pattern of bytes: first + 7 * i, cut to 8 bits. With first = 1 it goes 1, 8, 15, ...,
// and i = 37 gives 260, kept as 4. Because 7 is odd the pattern repeats only every 256 bytes, so a
// byte read from the wrong place shows up in a comparison.
std::vector<uint8_t> Bytes(std::size_t n, uint8_t first = 1) {
    std::vector<uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i * 7);
    return out;
}

TEST_F(SoundFileTest, WavHeadersAreReadOrRefused) {
    struct Row {
        const char* what;
        WavSpec spec;
        int32_t code;
        ALenum format;  // when code is 0
        uint32_t size;  // data size after Open
    };
    // Each row starts from the default spec, which the "16-bit stereo" row shows is 16-bit stereo,
    // gives it 400 data bytes, and applies only its own change.
    auto spec = [](auto change) {
        WavSpec s;
        s.data = Bytes(400);
        change(s);
        return s;
    };
    // The worked sizes: 10002 bytes of 4-byte stereo frames is 2500.5 frames, so it is cut to
    // 10000. A declared size beyond the file is kept as declared, because Open only streams.
    const Row rows[] = {
        {"16-bit stereo", spec([](WavSpec&) {}), 0, AL_FORMAT_STEREO16, 400},
        {"8-bit mono", spec([](WavSpec& s) { s.channels = 1, s.bits = 8; }), 0, AL_FORMAT_MONO8, 400},
        {"16-bit quad", spec([](WavSpec& s) { s.channels = 4; }), 0, AL_FORMAT_QUAD16, 400},
        {"8-bit quad is not played", spec([](WavSpec& s) { s.channels = 4, s.bits = 8; }), -2, 0, 0},
        {"24-bit is refused, not played as noise", spec([](WavSpec& s) { s.bits = 24; }), -2, 0, 0},
        {"block alignment 0 would divide by zero", spec([](WavSpec& s) { s.blockAlignment = 0; }), -2, 0, 0},
        {"block alignment that does not match the channels", spec([](WavSpec& s) { s.blockAlignment = 2; }), -2, 0, 0},
        {"fmt of 46 bytes is skipped as if absent", spec([](WavSpec& s) { s.formatBytes = 46; }), -2, 0, 0},
        {"fmt of 14 bytes leaves fields unread", spec([](WavSpec& s) { s.formatBytes = 14; }), -2, 0, 0},
        {"rate 0", spec([](WavSpec& s) { s.rate = 0; }), -2, 0, 0},
        {"rate above 384 kHz", spec([](WavSpec& s) { s.rate = 384001; }), -2, 0, 0},
        {"format tag 3 (float)", spec([](WavSpec& s) { s.tag = 3, s.bits = 16; }), -2, 0, 0},
        {"odd LIST chunk before data: pad byte skipped", spec([](WavSpec& s) {
             // A LIST of 27 bytes is odd, and RIFF pads a chunk to an even length. The reader must
             // skip that pad byte to find "fact" and then "data".
             s.chunksBeforeData = {{"LIST", 27}, {"fact", 4}};
         }),
         0, AL_FORMAT_STEREO16, 400},
        {"extensible stereo, mask 0x30: rear pair",
         spec([](WavSpec& s) { s.tag = 0xFFFE, s.formatBytes = 40, s.channelMask = 0x30; }), 0, AL_FORMAT_REAR16, 400},
        {"extensible 5.1", spec([](WavSpec& s) {
             // Six 16-bit channels make 12-byte frames. 480 is 40 whole frames, while the default
             // 400 would not divide evenly.
             s.tag = 0xFFFE, s.formatBytes = 40, s.channels = 6, s.channelMask = 0x3F, s.data = Bytes(480);
         }),
         0, AL_FORMAT_51CHN16, 480},
        {"extensible 8-bit mono, mask 0x4",
         spec([](WavSpec& s) { s.tag = 0xFFFE, s.formatBytes = 40, s.channels = 1, s.bits = 8, s.channelMask = 4; }), 0,
         AL_FORMAT_MONO8, 400},
        {"extensible stereo with an unknown mask",
         spec([](WavSpec& s) { s.tag = 0xFFFE, s.formatBytes = 40, s.channelMask = 0x5; }), -2, 0, 0},
        {"extensible with a float sub-format",
         spec([](WavSpec& s) { s.tag = 0xFFFE, s.formatBytes = 40, s.channelMask = 0x3, s.pcmSubFormat = false; }), -2,
         0, 0},
        {"odd 16-bit stereo data size is cut to whole frames", spec([](WavSpec& s) { s.data = Bytes(10002); }), 0,
         AL_FORMAT_STEREO16, 10000},
        {"no data chunk", spec([](WavSpec& s) { s.omitData = true; }), -2, 0, 0},
        {"no fmt chunk", spec([](WavSpec& s) { s.omitFormat = true; }), -2, 0, 0},
        {"data declared larger than the file opens (for streaming)",
         spec([](WavSpec& s) { s.declaredDataSize = 0x7FFFFF00; }), 0, AL_FORMAT_STEREO16, 0x7FFFFF00},
    };
    // Every row rewrites the same "t.wav" and uses a fresh SoundFile, so no state carries from one
    // row to the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = WriteWav("t.wav", row.spec);
        SoundFile file;
        // ASSERT stops at the first row whose code is wrong, so the checks that follow never run
        // on a file in the wrong state.
        ASSERT_EQ(file.Open(path), row.code);
        EXPECT_EQ(file.IsOpen(), row.code == 0);
        // A refused Open must leave nothing behind: no data size and no file name.
        if (row.code != 0) {
            EXPECT_EQ(file.GetDataSize(), 0u);
            EXPECT_TRUE(file.GetFileName().empty());
            continue;
        }
        EXPECT_EQ(file.GetALFormat(), row.format);
        EXPECT_EQ(file.GetDataSize(), row.size);
        EXPECT_EQ(file.GetFileName(), path);
    }
}

// Each damaged file must fail both Open and LoadAll with the same code, and must not stay open.
TEST_F(SoundFileTest, BrokenFilesGiveCodes) {
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* name;
        int32_t code;
    } rows[] = {
        {"empty WAV", {}, "e.wav", -2},
        {"RIFF without WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "a.wav", -2},
        {"header alone", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "h.wav", -2},
        {"garbage Ogg", Bytes(4000), "g.ogg", -2},
        {"empty Ogg", {}, "z.ogg", -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SoundFile file;
        EXPECT_EQ(file.Open(Write(row.name, row.bytes)), row.code);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.LoadAll(folder_ + "/" + row.name), row.code);
    }
    SoundFile file;
    // A file that is missing gives kCannotOpen, unlike the unreadable contents above, which give
    // -2.
    EXPECT_EQ(file.Open(folder_ + "/missing.wav"), Sound::kCannotOpen);
    EXPECT_EQ(file.Open(folder_ + "/missing.ogg"), Sound::kCannotOpen);
    // A FIFO in a sound's place is refused at once, not waited on.
    for (const char* name : {"/fifo.wav", "/fifo.ogg"}) {
        TestSupport::FifoInPlace fifo(folder_ + name);
        ASSERT_TRUE(fifo.Made());
        // Captured by reference so that the results can be checked once the lambda has run under
        // the watch.
        int32_t opened = 0, loaded = 0;
        EXPECT_TRUE(fifo.ReturnsByItself([&] {
            opened = file.Open(fifo.Path());
            loaded = SoundFile().LoadAll(fifo.Path());
        })) << name;
        EXPECT_EQ(opened, Sound::kCannotOpen) << name;
        EXPECT_EQ(loaded, Sound::kCannotOpen) << name;
    }
    // Preset to a nonzero value so the test shows that ReadChunk clears it to 0 when nothing is
    // open.
    int32_t bytes = 99;
    EXPECT_EQ(file.ReadChunk(bytes), Sound::kNotOpen);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(file.Rewind(), Sound::kNotOpen);
}

TEST_F(SoundFileTest, LoadAllReadsTheDataOrRefusesWithoutAllocating) {
    WavSpec spec;
    spec.data = Bytes(1000);
    // An odd 3-byte LIST before the data checks that LoadAll skips the pad byte too.
    spec.chunksBeforeData = {{"LIST", 3}};
    SoundFile file;
    ASSERT_EQ(file.LoadAll(WriteWav("ok.wav", spec)), 0);
    // LoadAll reads everything into memory and leaves no file open for streaming.
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.GetDataSize(), 1000u);
    EXPECT_EQ(std::memcmp(file.GetData(), spec.data.data(), 1000), 0);
    // Duration is bytes over bytes per second: 1000 / (44100 Hz * 4 bytes per stereo frame), about
    // 0.00567 s.
    EXPECT_DOUBLE_EQ(file.GetDuration(), 1000.0 / (44100 * 4));

    // A size the file cannot hold: refused before the buffer is made (an
    // allocation of 4 GiB would end the process).
    spec.declaredDataSize = 0xFFFFFFF0;
    EXPECT_EQ(file.LoadAll(WriteWav("big.wav", spec)), Sound::kBadFile);
    // The refused load also drops the data left from ok.wav.
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_FALSE(file.IsOpen());
    // A file cut short by a few bytes is refused too.
    spec.declaredDataSize = 1004;
    EXPECT_EQ(file.LoadAll(WriteWav("short.wav", spec)), Sound::kBadFile);
}

TEST_F(SoundFileTest, ChunksEndWithZeroBytesAndRewindStartsAgain) {
    WavSpec spec;
    spec.channels = 1;
    spec.data = Bytes(1000);  // 500 frames
    SoundFile file;
    ASSERT_EQ(file.Open(WriteWav("c.wav", spec)), 0);
    // In chunks of 400 bytes, 1000 bytes read as 400, 400 and 200, so the third read reports 200
    // and the fourth reports 0.
    file.SetChunkSize(400);
    std::vector<uint8_t> read;
    int32_t bytes = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(file.ReadChunk(bytes), 0);
        read.insert(read.end(), file.GetData(), file.GetData() + bytes);
    }
    EXPECT_EQ(bytes, 200);
    EXPECT_EQ(read, spec.data);
    EXPECT_EQ(file.ReadChunk(bytes), 0);
    EXPECT_EQ(bytes, 0);
    // After Rewind the next chunk starts again at the first data byte.
    ASSERT_EQ(file.Rewind(), 0);
    ASSERT_EQ(file.ReadChunk(bytes), 0);
    ASSERT_EQ(bytes, 400);
    EXPECT_EQ(std::memcmp(file.GetData(), spec.data.data(), 400), 0);

    // A file cut inside its data still reads whole frames.
    spec.declaredDataSize = 2000;
    // The header declares 2000 bytes but holds only 1000. Dropping the last byte leaves 999, and
    // whole 2-byte mono frames make 998. Open still accepts the file because it streams.
    std::vector<uint8_t> cut = TestSupport::WavBytes(spec);
    cut.pop_back();
    ASSERT_EQ(file.Open(Write("cut.wav", cut)), 0);
    file.SetChunkSize(2000);
    ASSERT_EQ(file.ReadChunk(bytes), 0);
    EXPECT_EQ(bytes, 998);
}

// AtEnd holds from the read that takes the last of the data (a whole chunk
// or a part of one) until a rewind, and only then: what the engine goes by
// to tell a stream played to its end from one starved of its next chunk.
TEST_F(SoundFileTest, AtEndHoldsFromTheLastChunkUntilARewind) {
    WavSpec spec;
    spec.channels = 1;
    spec.data = Bytes(1000);  // 500 frames
    const std::string exact = WriteWav("exact.wav", spec);
    spec.declaredDataSize = 2000;  // the file holds 1,000 of them
    const std::string cut = WriteWav("cut.wav", spec);
    const int rate = 8000;
    const std::string ogg =
        Write("e.ogg", TestSupport::EncodeOgg(TestSupport::NoisySignal(1, rate, rate * 3 / 2, 5), 1, rate));
    struct Row {
        const char* what;
        std::string name;
        uint32_t chunk;
        int chunksWithData;
    } rows[] = {
        {"chunks that end with the data", exact, 500, 2},
        {"a last chunk shorter than the others", exact, 400, 3},
        {"a file that ends before its declared data", cut, 400, 3},
        {"Ogg: chunks of 0.5 s end with 1.5 s of data", ogg, rate, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SoundFile file;
        // A SoundFile with nothing open already counts as at its end.
        EXPECT_TRUE(file.AtEnd()) << "nothing open";
        ASSERT_EQ(file.Open(row.name), 0);
        file.SetChunkSize(row.chunk);
        // The second round, after Rewind, checks that AtEnd turns false again and that the same
        // number of chunks comes back.
        for (int round = 0; round < 2; ++round) {
            int32_t bytes = 0;
            // Worked counts: 1000 bytes in chunks of 500 is 2 chunks; in chunks of 400 it is 3.
            // For the Ogg row, 8000 bytes is 4000 mono frames, 0.5 s, so 1.5 s is 3 chunks.
            for (int i = 0; i < row.chunksWithData; ++i) {
                EXPECT_FALSE(file.AtEnd()) << "before chunk " << i;
                ASSERT_EQ(file.ReadChunk(bytes), 0);
                EXPECT_GT(bytes, 0);
            }
            EXPECT_TRUE(file.AtEnd()) << "after the last chunk";
            ASSERT_EQ(file.ReadChunk(bytes), 0);
            EXPECT_EQ(bytes, 0);
            EXPECT_TRUE(file.AtEnd());
            ASSERT_EQ(file.Rewind(), 0);
        }
    }
}

// libvorbisfile's own decode of a whole stream (16-bit signed little-endian).
std::vector<uint8_t> DirectDecode(const std::string& path) {
    // Stays empty if libvorbisfile cannot open the file, so the caller's size check fails rather
    // than comparing against nothing.
    std::vector<uint8_t> out;
    OggVorbis_File ogg;
    if (ov_fopen(path.c_str(), &ogg) != 0) return out;
    char buffer[4096];
    int bitstream = 0;
    long got;
    // ov_read arguments: 0 for little-endian, 2 bytes per sample, 1 for signed. A return of 0 (end
    // of stream) or a negative value (error) ends the loop.
    while ((got = ov_read(&ogg, buffer, sizeof buffer, 0, 2, 1, &bitstream)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    ov_clear(&ogg);
    return out;
}

TEST_F(SoundFileTest, OggDecodesLikeLibvorbisfileWholeAndInChunks) {
    const int rate = 22050;
    const std::string path =
        Write("m.OGG", TestSupport::EncodeOgg(TestSupport::NoisySignal(2, rate, rate * 3 / 2, 7), 2, rate, 0.3f));
    const std::vector<uint8_t> direct = DirectDecode(path);
    // 1.5 s at 22050 Hz is 33075 frames of 4 bytes, 132300 bytes in all.
    ASSERT_EQ(direct.size(), static_cast<std::size_t>(rate * 3 / 2) * 4);

    SoundFile whole;
    ASSERT_EQ(whole.LoadAll(path), 0);
    EXPECT_FALSE(whole.IsOpen());
    EXPECT_EQ(whole.GetALFormat(), AL_FORMAT_STEREO16);
    EXPECT_NEAR(whole.GetDuration(), 1.5, 1e-9);
    ASSERT_EQ(whole.GetDataSize(), direct.size());
    EXPECT_EQ(std::memcmp(whole.GetData(), direct.data(), direct.size()), 0);

    SoundFile streamed;
    ASSERT_EQ(streamed.Open(path), 0);
    EXPECT_EQ(streamed.GetDataSize(), direct.size());
    // 44100 bytes per chunk, so the 132300 bytes take exactly three chunks and a fourth read
    // returns 0, which ends the do-while.
    streamed.SetChunkSize(rate * 2);  // half a second
    // Two passes check that Rewind restarts the decode to the same bytes.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint8_t> read;
        int32_t bytes = 0;
        do {
            ASSERT_EQ(streamed.ReadChunk(bytes), 0);
            read.insert(read.end(), streamed.GetData(), streamed.GetData() + bytes);
        } while (bytes > 0);
        EXPECT_EQ(read, direct) << "pass " << pass;
        ASSERT_EQ(streamed.Rewind(), 0);
    }
}

TEST_F(SoundFileTest, SixChannelOggIsReorderedForOpenAL) {
    // Each channel its own tone, so that a wrong position shows.
    const int rate = 8000, frames = 4000;
    // Channel c gets a tone of 200 + 150c Hz with amplitude 3000(c + 1); c = 5 gives 950 Hz at
    // 18000, still within int16.
    std::vector<int16_t> samples(frames * 6);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 6; ++c)
            samples[i * 6 + c] =
                static_cast<int16_t>(3000 * (c + 1) * std::sin(6.2831853 * (200 + 150 * c) * i / rate));
    const std::string path = Write("six.ogg", TestSupport::EncodeOgg(samples, 6, rate, 0.5f));
    const std::vector<uint8_t> direct = DirectDecode(path);
    // 4000 frames of 6 channels at 2 bytes each is 48000 bytes, frames * 12.
    ASSERT_EQ(direct.size(), static_cast<std::size_t>(frames) * 12);

    SoundFile file;
    ASSERT_EQ(file.LoadAll(path), 0);
    EXPECT_EQ(file.GetALFormat(), AL_FORMAT_51CHN16);
    ASSERT_EQ(file.GetDataSize(), direct.size());
    const auto* ours = reinterpret_cast<const int16_t*>(file.GetData());
    const auto* theirs = reinterpret_cast<const int16_t*>(direct.data());
    // Position c of the output takes decoded channel from[c]. This moves the Vorbis 5.1 order
    // (front left, centre, front right, rear left, rear right, LFE) to OpenAL's (front left, front
    // right, centre, LFE, rear left, rear right).
    const int from[6] = {0, 2, 1, 5, 3, 4};
    int differing = 0;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < 6; ++c)
            ASSERT_EQ(ours[i * 6 + c], theirs[i * 6 + from[c]]) << "frame " << i << " position " << c;
        // Counts frames where decoded channels 1 and 2 differ. Without that, swapping two equal
        // channels would pass the comparison unnoticed.
        differing += theirs[i * 6 + 1] != theirs[i * 6 + 2];
    }
    EXPECT_GT(differing, frames / 2);  // the decoded channels are told apart
}

TEST_F(SoundFileTest, OggLayoutsAndSupport) {
    const std::vector<int16_t> three = TestSupport::NoisySignal(3, 8000, 2000, 3);
    const std::string threePath = Write("three.ogg", TestSupport::EncodeOgg(three, 3, 8000));
    SoundFile file;
    // Three channels have no matching OpenAL format, so the file is refused.
    EXPECT_EQ(file.Open(threePath), Sound::kBadFile);
    EXPECT_FALSE(file.IsOpen());

    const std::string mono =
        Write("mono.ogg", TestSupport::EncodeOgg(TestSupport::NoisySignal(1, 8000, 2000, 4), 1, 8000));
    ASSERT_EQ(file.Open(mono), 0);
    EXPECT_EQ(file.GetALFormat(), AL_FORMAT_MONO16);
    EXPECT_EQ(file.GetFormat().blockAlignment, 2);
    // 8000 Hz times 2-byte mono frames is 16000 bytes per second.
    EXPECT_EQ(file.GetFormat().bytesPerSecond, 16000u);

    // Without a live engine there is no Ogg support.
    SoundFile::ReleaseOggSupport();
    SoundFile later;
    EXPECT_EQ(later.Open(mono), Sound::kNoOggSupport);
    EXPECT_EQ(later.LoadAll(mono), Sound::kNoOggSupport);
    // Restores the support that the fixture's TearDown releases. The same object, refused a moment
    // ago, then opens the file.
    SoundFile::AcquireOggSupport();
    EXPECT_EQ(later.Open(mono), 0);
}

}  // namespace

namespace {

TEST_F(SoundFileTest, AWholeLoadStopsAtItsCap) {
    // 16-bit mono whose data the file really holds (a sparse file of zeros):
    // up to kMaxLoadBytes loads, two bytes more is refused before the buffer
    // is made.
    for (const uint32_t size : {SoundFile::kMaxLoadBytes, SoundFile::kMaxLoadBytes + 2}) {
        SCOPED_TRACE(size);
        WavSpec spec;
        spec.channels = 1;
        spec.declaredDataSize = size;
        const std::vector<uint8_t> header = TestSupport::WavBytes(spec);
        const std::string path = Write("sparse.wav", header);
        // Extends the file with zeros up to the declared size, so the refusal cannot come from a
        // short file.
        std::filesystem::resize_file(path, header.size() + size);
        SoundFile file;
        const bool fits = size <= SoundFile::kMaxLoadBytes;
        EXPECT_EQ(file.LoadAll(path), fits ? 0 : Sound::kBadFile);
        // A refused load reports a data size of 0.
        EXPECT_EQ(file.GetDataSize(), fits ? size : 0u);
        EXPECT_FALSE(file.IsOpen());
        // Opened for streaming, any size that fits in the header is taken.
        EXPECT_EQ(file.Open(path), 0);
    }
}

TEST_F(SoundFileTest, EveryLinkOfAChainedOggSharesTheFirstOnesLayout) {
    // Each link is half a second of signal (rate / 2 frames) whose serial is also the stream's
    // serial, so two links chain to 1.0 s.
    auto link = [](int channels, int rate, int serial) {
        return TestSupport::EncodeOgg(TestSupport::NoisySignal(channels, rate, rate / 2, serial), channels, rate, 0.4f,
                                      serial);
    };
    // A chained Ogg stream is its links' bytes one after another.
    auto chain = [](std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    const struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t code;
    } rows[] = {
        {"mono, then mono at the same rate", chain(link(1, 8000, 1), link(1, 8000, 2)), 0},
        {"mono, then stereo", chain(link(1, 8000, 1), link(2, 8000, 2)), Sound::kBadFile},
        {"mono at 8 kHz, then at 11 kHz", chain(link(1, 8000, 1), link(1, 11025, 2)), Sound::kBadFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SoundFile file;
        // Each row rewrites the same "chain.ogg". A second link with a different channel count or
        // rate must be refused as a whole.
        EXPECT_EQ(file.Open(Write("chain.ogg", row.bytes)), row.code);
        EXPECT_EQ(file.IsOpen(), row.code == 0);
        if (row.code == 0) {
            EXPECT_NEAR(file.GetDuration(), 1.0, 1e-6);
        }
    }
}

}  // namespace
