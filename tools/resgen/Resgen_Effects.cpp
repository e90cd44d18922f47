// Sound effects: short mono sounds mixed from the voices of sounds.tsv (a
// wave gliding between two frequencies under an attack-and-decay envelope,
// optionally with tremolo), written as WAV or Ogg Vorbis by the file's
// extension.
#include <cmath>
#include <map>

#include "Resgen_Generators.h"
#include "Resgen_Output.h"
#include "Resgen_Sound.h"
#include "Resgen_Table.h"

namespace Resgen {

namespace {

constexpr double kMaxSeconds = 1.5;
// Frequencies in hertz, up to the half of the sample rate, and the
// tremolo's rate.
constexpr double kMinFrequency = 1;
constexpr double kMaxFrequency = kSampleRate / 2;
constexpr double kMaxTremolo = 100;
constexpr float kPeak = 0.89f;  // about -1 dB

struct Voice {
    Wave wave;
    double f0, f1, start, length, attack, volume, tremolo;
};

// Adds one voice into the mix.
void Render(const Voice& v, uint32_t seed, std::vector<float>& mix) {
    Oscillator osc(v.wave, seed);
    // The voice's start is rounded to the nearest sample index, and the loop below stops at the
    // mix's end, so rounding can never write past it.
    const auto first = static_cast<std::size_t>(std::lround(v.start * kSampleRate));
    const auto count = static_cast<std::size_t>(std::lround(v.length * kSampleRate));
    const double decay = v.length - v.attack;
    for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = t / v.length;
        // The pitch glides geometrically rather than linearly. For example, with f0 = 200 and f1 =
        // 800, halfway through (u = 0.5) the pitch is 200 · 4^0.5 = 400 Hz.
        const double frequency = v.f0 * std::pow(v.f1 / v.f0, u);
        double envelope;
        // When attack is 0, t < 0 is never true, so the voice starts at full envelope and there is
        // no division by zero.
        if (t < v.attack) {
            envelope = t / v.attack;
        } else {
            // Row validation keeps attack below length, so decay is always positive here and the
            // 1.0 fallback is only a guard.
            const double d = decay > 0 ? (t - v.attack) / decay : 1.0;
            envelope = std::exp(-4.0 * d) * (1.0 - d);  // falls to exactly 0 at the end
        }
        // Tremolo swings the envelope between 0.2 and 1.0 of its value.
        if (v.tremolo > 0) envelope *= 0.6 + 0.4 * std::cos(kTwoPi * v.tremolo * t);
        mix[first + i] += static_cast<float>(v.volume * envelope) * osc.Next(static_cast<float>(frequency));
    }
}

}  // namespace

int GenerateEffects(const Inputs& in, Output& out) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<Voice>> effects;
    const Table table(in.dataFolder, "sounds.tsv");
    for (const Table::Row& row : table.Rows()) {
        Voice v{};
        if (!ParseWave(row.Text("wave"), v.wave)) row.Fail("wave", "unknown wave");
        v.f0 = row.Number("f0", kMinFrequency, kMaxFrequency), v.f1 = row.Number("f1", kMinFrequency, kMaxFrequency);
        v.start = row.Number("start", 0, kMaxSeconds), v.length = row.Number("length", 0, kMaxSeconds);
        v.attack = row.Number("attack", 0, kMaxSeconds), v.volume = row.Number("volume", 0, 1);
        v.tremolo = row.Number("tremolo", 0, kMaxTremolo);
        // Requiring attack < length keeps the decay span positive for Render.
        if (v.length <= 0 || v.attack >= v.length) row.Fail("length", "bad timing");
        if (v.start + v.length > kMaxSeconds) row.Fail("length", "effects last at most 1.5 s");
        const std::string& file = row.Text("file");
        // The order list keeps files in the order they first appear, because the map alone would
        // visit them sorted by name.
        if (!effects.count(file)) order.push_back(file);
        effects[file].push_back(v);
    }
    for (const std::string& file : order) {
        double end = 0;
        // The mix lasts until the latest voice ends, which the row checks cap at kMaxSeconds.
        for (const Voice& v : effects[file]) end = std::max(end, v.start + v.length);
        std::vector<float> mix(static_cast<std::size_t>(std::lround(end * kSampleRate)), 0.0f);
        // Seeds are derived from the file name and incremented per voice, so each voice gets its
        // own reproducible seed.
        uint32_t seed = NameHash(file);
        for (const Voice& v : effects[file]) Render(v, seed++, mix);
        const std::vector<int16_t> pcm = ToPcm16(mix, kPeak);
        // The extension is the last four characters, compared case-sensitively. A name of four
        // characters or fewer yields an empty extension and reaches the throw.
        const std::string extension = file.size() > 4 ? file.substr(file.size() - 4) : "";
        if (extension == ".wav")
            out.Write("Sounds\\" + file, WavFile(pcm));
        else if (extension == ".ogg")
            out.Write("Sounds\\" + file, OggVorbisFile(pcm, 0.4f, NameHash(file)));
        else
            throw Error(file + ": neither .wav nor .ogg");
    }
    // The count returned is the number of distinct files written.
    return static_cast<int>(order.size());
}

}  // namespace Resgen
