#pragma once
// Sound fixtures shared by the sound tests, the decode benchmark and the
// fuzz corpus: WAV files built field by field, Ogg Vorbis streams encoded in
// the process with libvorbisenc, and PCM signals (frames that carry their own
// index, seeded noise).
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "LittleEndian.h"

namespace TestSupport {

inline void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The fields of a WAV file. Defaults: 16-bit stereo PCM at 44.1 kHz.
struct WavSpec {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int32_t blockAlignment = -1;  // -1: channels * bits / 8
    uint32_t formatBytes = 16;    // size of the "fmt " chunk (extensible: 40)
    uint32_t channelMask = 0;     // extensible only
    bool pcmSubFormat = true;     // extensible only
    std::vector<uint8_t> data;
    int64_t declaredDataSize = -1;  // -1: data.size()
    // Chunks before "fmt " / between "fmt " and "data": id and size (odd
    // sizes get their pad byte).
    std::vector<std::pair<std::string, uint32_t>> chunksBeforeData;
    bool omitFormat = false;
    bool omitData = false;
};

inline uint16_t BlockAlignmentOf(const WavSpec& s) {
    return s.blockAlignment >= 0 ? static_cast<uint16_t>(s.blockAlignment)
                                 : static_cast<uint16_t>(s.channels * s.bits / 8);
}

inline std::vector<uint8_t> WavBytes(const WavSpec& s) {
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    PutUInt32(out, 0);  // patched below
    PutId(out, "WAVE");
    if (!s.omitFormat) {
        PutId(out, "fmt ");
        PutUInt32(out, s.formatBytes);
        std::vector<uint8_t> record;
        PutUInt16(record, s.tag);
        PutUInt16(record, s.channels);
        PutUInt32(record, s.rate);
        PutUInt32(record, s.rate * BlockAlignmentOf(s));
        PutUInt16(record, BlockAlignmentOf(s));
        PutUInt16(record, s.bits);
        PutUInt16(record, 22);  // extra size
        PutUInt16(record, s.bits);
        PutUInt32(record, s.channelMask);
        const uint8_t pcm[16] = {0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        const uint8_t other[16] = {0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        record.insert(record.end(), s.pcmSubFormat ? pcm : other, (s.pcmSubFormat ? pcm : other) + 16);
        record.resize(s.formatBytes, 0);
        out.insert(out.end(), record.begin(), record.end());
        if (s.formatBytes & 1) out.push_back(0);
    }
    for (const auto& chunk : s.chunksBeforeData) {
        PutId(out, chunk.first.c_str());
        PutUInt32(out, chunk.second);
        out.insert(out.end(), chunk.second + (chunk.second & 1), 0x5A);
    }
    if (!s.omitData) {
        PutId(out, "data");
        PutUInt32(out, static_cast<uint32_t>(s.declaredDataSize >= 0 ? s.declaredDataSize : s.data.size()));
        out.insert(out.end(), s.data.begin(), s.data.end());
    }
    std::vector<uint8_t> riff;
    PutUInt32(riff, static_cast<uint32_t>(out.size() - 8));
    std::copy(riff.begin(), riff.end(), out.begin() + 4);
    return out;
}

// Interleaved 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

// Stereo frames that carry their own index i: left (i % 4096) + 1, right
// i / 4096 + 1. Both channels are never zero (silence and gaps show) and
// stay small, so a mixer's float rounding cannot move them.
constexpr int kIndexLow = 4096;
inline std::vector<int16_t> IndexedStereo(int frames) {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<int16_t>(i % kIndexLow + 1));
        samples.push_back(static_cast<int16_t>(i / kIndexLow + 1));
    }
    return samples;
}
// The 1-based index of an indexed frame; 0 for silence, -1 for a frame that
// no indexed sound holds.
inline int IndexOfFrame(int16_t left, int16_t right) {
    if (left == 0 && right == 0) return 0;
    if (left < 1 || left > kIndexLow || right < 1) return -1;
    return (right - 1) * kIndexLow + left;
}

// Noise-rich music-like content: seeded pink-ish noise with a 440 Hz tone,
// about -12 dB, `channels` interleaved.
inline std::vector<int16_t> NoisySignal(int channels, int rate, int frames, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    std::vector<int16_t> samples(static_cast<std::size_t>(frames) * channels);
    for (int c = 0; c < channels; ++c) {
        float b0 = 0, b1 = 0, b2 = 0;
        for (int i = 0; i < frames; ++i) {
            const float w = white(random);
            b0 = 0.99765f * b0 + w * 0.0990460f;
            b1 = 0.96300f * b1 + w * 0.2965164f;
            b2 = 0.57000f * b2 + w * 1.0526913f;
            const float pink = (b0 + b1 + b2 + w * 0.1848f) * 0.11f;
            const float tone = 0.3f * std::sin(6.2831853f * 440.0f * i / rate + c);
            samples[static_cast<std::size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, 0.25f * (pink + tone))) * 32767));
        }
    }
    return samples;
}

// Encodes interleaved 16-bit samples as an Ogg Vorbis stream (VBR quality
// -0.1 .. 1) with the given stream serial (two streams of different serials,
// one after the other, make a chained file). Deterministic for the same input.
inline std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality = 0.4f,
                                      int serial = 20240601) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_page page;
    auto append = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) append();
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append();
            }
        }
    };
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (std::size_t at = 0; at < frames; at += 1024) {
        const int n = static_cast<int>(std::min<std::size_t>(1024, frames - at));
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(at + static_cast<std::size_t>(i)) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace TestSupport
