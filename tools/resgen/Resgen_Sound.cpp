/*
 * Mono sound is built and packed here. Oscillator produces one sample per call from a phase it
 * carries between calls, with band-limited saw, square and triangle waves and filtered noise.
 * ParseWave turns a table's wave name into a Wave. ToPcm16 scales float samples down to a peak and
 * rounds them to 16-bit, and WavFile or OggVorbisFile then packs those samples into file bytes in
 * memory. NameHash gives callers repeatable seeds and stream serials derived from names.
 */
#include "Resgen_Sound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

#include "Core_Hash.h"
#include "Resgen_Output.h"
#include "Resgen_Table.h"

namespace Resgen {

namespace {

// The correction that takes the step out of a naive waveform's jump (t in
// 0..1 is the phase, dt the phase step): the jump then no longer aliases.
double PolyBlep(double t, double dt) {
    // Within one phase step after the jump, t' = t / dt runs from 0 to 1 and the result from -1 to
    // 0. Within one step before it, t' = (t - 1) / dt runs from -1 to 0 and the result from 0 to
    // 1. Both are zero one step away from the jump, and elsewhere nothing is added.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

bool ParseWave(const std::string& name, Wave& out) {
    static const std::pair<const char*, Wave> kNames[] = {{"sine", Wave::Sine},
                                                          {"square", Wave::Square},
                                                          {"triangle", Wave::Triangle},
                                                          {"saw", Wave::Saw},
                                                          {"noise", Wave::Noise}};
    for (const auto& n : kNames)
        if (name == n.first) {
            out = n.second;
            return true;
        }
    return false;
}

float Oscillator::Next(float frequency) {
    // The phase step is clamped to 0..0.5: a negative frequency holds the phase, and anything
    // above half the sample rate plays at half the sample rate.
    const double dt = std::min(0.5, std::max(0.0, static_cast<double>(frequency) / kSampleRate));
    const double t = phase_;
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    switch (wave_) {
        case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * t));
        // The ramp runs from -1 up to 1 and drops at the wrap; subtracting PolyBlep smooths that
        // drop.
        case Wave::Saw: return static_cast<float>(2.0 * t - 1.0 - PolyBlep(t, dt));
        case Wave::Square:
        case Wave::Triangle: {
            double square = t < 0.5 ? 1.0 : -1.0;
            // The square rises at phase 0 and falls at 0.5; the second correction, shifted half a
            // period, smooths the fall.
            square += PolyBlep(t, dt) - PolyBlep(std::fmod(t + 0.5, 1.0), dt);
            if (wave_ == Wave::Square) return static_cast<float>(square);
            // A leaky integral of the square is a band-limited triangle.
            triangle_ = static_cast<float>(dt * 4.0 * square + (1.0 - dt * 0.05) * triangle_);
            return triangle_;
        }
        case Wave::Noise: {
            // An xorshift step advances the noise state.
            random_ ^= random_ << 13;
            random_ ^= random_ >> 17;
            random_ ^= random_ << 5;
            const float white = static_cast<float>(random_) / 2147483648.0f - 1.0f;
            // One-pole low pass with its cutoff at frequency; the output is raised by 1.5 and
            // clamped to -1..1.
            const float a = 1.0f - std::exp(static_cast<float>(-kTwoPi) * frequency / kSampleRate);
            lowPass_ += a * (white - lowPass_);
            return std::min(1.0f, std::max(-1.0f, lowPass_ * 1.5f));
        }
    }
    return 0.0f;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples, float peak) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    // Gain only ever lowers the level: with loudest 1.7 and peak 0.85 it is 0.5, and quieter
    // buffers keep their level.
    const float gain = loudest > peak ? peak / loudest : 1.0f;
    std::vector<int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::max(-1.0f, std::min(1.0f, samples[i] * gain)) * 32767.0f));
    return pcm;
}

std::string WavFile(const std::vector<int16_t>& samples) {
    // Two bytes per mono sample. The RIFF size of 36 plus the data is the file length minus the 8
    // bytes of "RIFF" and the size field.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string b = "RIFF";
    PutU32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    PutU32(b, 16);
    PutU16(b, 1);  // PCM
    PutU16(b, 1);  // mono
    PutU32(b, kSampleRate);
    // Byte rate is the sample rate times 2 bytes, followed by a block alignment of 2 and 16 bits
    // per sample.
    PutU32(b, kSampleRate * 2);
    PutU16(b, 2);
    PutU16(b, 16);
    b += "data";
    PutU32(b, dataBytes);
    for (int16_t s : samples) PutU16(b, static_cast<uint16_t>(s));
    return b;
}

std::string OggVorbisFile(const std::vector<int16_t>& samples, float quality, uint32_t serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Mono VBR at the caller's quality; a nonzero return means the encoder refused the settings.
    if (vorbis_encode_init_vbr(&info, 1, kSampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw Error("libvorbisenc refused the settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The caller chooses the serial, so two runs write the same bytes.
    ogg_stream_init(&stream, static_cast<int>(serial));

    std::string out;
    ogg_page page;
    const auto append = [&out](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), static_cast<std::size_t>(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), static_cast<std::size_t>(p.body_len));
    };
    ogg_packet header, commentHeader, codeHeader;
    // Three header packets are flushed onto their own pages before any audio packet.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    constexpr std::size_t kChunk = 4096;
    std::size_t done = 0;
    bool ended = false;
    // Samples go in 4096 at a time. Once all are fed, writing 0 marks the end, and the encoder
    // then emits its last packets and the end-of-stream page. With no samples at all, the first
    // pass already marks the end.
    while (!ended) {
        const std::size_t count = std::min(kChunk, samples.size() - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // Dividing by 32768 returns the 16-bit samples to -1..1.
            for (std::size_t i = 0; i < count; ++i) buffer[0][i] = samples[done + i] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        if (count == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    // Clears every libvorbis and libogg state set up above.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The FNV-1a 32-bit hash of the name.
uint32_t NameHash(const std::string& name) { return Core::Fnv1a32().Add(name).value; }

}  // namespace Resgen
