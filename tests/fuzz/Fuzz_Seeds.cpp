// Writes the seed corpora of the sound-file fuzz targets: a few small valid
// WAV layouts and Ogg streams (mono, stereo, 5.1).
// Usage: fuzz_seeds WAV_FOLDER OGG_FOLDER
#include <cstdio>
#include <string>

#include "SoundFixtures.h"

namespace {

// A file that cannot be opened is skipped without any report, so a missing folder leaves that seed
// out.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Both folders must be given and must already exist, because fopen creates files but not
    // folders.
    if (argc < 3) return 2;
    const std::string wav = argv[1], ogg = argv[2];
    using TestSupport::WavSpec;
    WavSpec stereo;
    stereo.data = TestSupport::PcmBytes(TestSupport::IndexedStereo(300));
    // A 5-byte LIST chunk ahead of the data makes the reader pass over a chunk it does not use.
    stereo.chunksBeforeData = {{"LIST", 5}};
    Write(wav + "/stereo16.wav", TestSupport::WavBytes(stereo));
    WavSpec mono8;
    mono8.channels = 1;
    mono8.bits = 8;
    // 500 bytes of 128, the midpoint of unsigned 8-bit PCM, so the mono seed is silence.
    mono8.data.assign(500, 128);
    Write(wav + "/mono8.wav", TestSupport::WavBytes(mono8));
    WavSpec extensible;
    // Tag 0xFFFE is the extensible WAV format with its 40-byte format chunk; mask 0x3F sets the
    // low six speaker bits, one for each of the six channels.
    extensible.tag = 0xFFFE;
    extensible.formatBytes = 40;
    extensible.channels = 6;
    extensible.channelMask = 0x3F;
    extensible.data.assign(1200, 3);
    Write(wav + "/surround.wav", TestSupport::WavBytes(extensible));

    // One Ogg seed per channel count, named 1ch.ogg, 2ch.ogg and 6ch.ogg.
    for (int channels : {1, 2, 6}) {
        const std::vector<int16_t> signal = TestSupport::NoisySignal(channels, 8000, 4000, 5);
        Write(ogg + "/" + std::to_string(channels) + "ch.ogg", TestSupport::EncodeOgg(signal, channels, 8000, 0.0f));
    }
    return 0;
}
