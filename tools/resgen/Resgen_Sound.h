#pragma once
// Sound synthesis and encoding shared by the effects and the music: band-
// limited oscillators, seeded noise through a one-pole low-pass, 16-bit
// mono PCM in a WAV file, and Ogg Vorbis through libvorbisenc with a fixed
// stream serial (so equal samples give equal bytes).
#include <cstdint>
#include <string>
#include <vector>

namespace Resgen {

constexpr int kSampleRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Saw, Noise };
// "sine", "square", "triangle", "saw", "noise"; false for anything else.
bool ParseWave(const std::string& name, Wave& out);

// One voice's waveform. For Noise the frequency is the low-pass corner.
class Oscillator {
public:
    Oscillator(Wave wave, uint32_t seed)
        : wave_(wave), triangle_(wave == Wave::Triangle ? -1.0f : 0.0f), random_(seed ? seed : 1) {}
    // The next sample (-1..1) at `frequency` Hz.
    float Next(float frequency);

private:
    Wave wave_;
    double phase_ = 0;  // 0..1
    float triangle_, lowPass_ = 0;
    uint32_t random_;
};

// Scales the samples so the loudest reaches `peak` (never louder than it
// came), then rounds them to 16 bits.
std::vector<int16_t> ToPcm16(const std::vector<float>& samples, float peak);

std::string WavFile(const std::vector<int16_t>& samples);
// Variable bit rate at `quality` (-0.1..1); `serial` names the stream.
std::string OggVorbisFile(const std::vector<int16_t>& samples, float quality, uint32_t serial);

// A stable 32-bit hash of a name (FNV-1a), for seeds and stream serials.
uint32_t NameHash(const std::string& name);

}  // namespace Resgen
