// Music loops: each track of music.txt played from its note patterns by a
// few voices and a drum kit, mixed into a buffer exactly as long as the song
// (notes that ring past the end continue at the start, so the loop has no
// seam), and written as Ogg Vorbis. Every track the level table
// (game/levels/levels.tsv) names must be one of them.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "../gen_support/LevelList.h"
#include "Resgen_Generators.h"
#include "Resgen_Output.h"
#include "Resgen_Sound.h"
#include "Resgen_Table.h"

namespace Resgen {

namespace {

// A rendered song must last between 24 and 32 seconds (checked in Render). After scaling, its
// loudest sample is at most kPeak (see ToPcm16).
constexpr double kMinSeconds = 24, kMaxSeconds = 32;
constexpr float kPeak = 0.85f;

// One voice of a track. A kit voice plays drum letters instead of notes, and its wave stays
// value-initialised and unused.
struct Instrument {
    std::string name;
    bool kit;
    Wave wave;
    double volume;
};

// One track as read: file is the output name and line is where its "track" line stood, used in
// every later error. patterns maps each pattern name to each voice's step words, and song lists
// pattern names in play order.
struct Track {
    std::string file;
    int line = 0;
    double tempo = 0;
    std::vector<Instrument> voices;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> patterns;  // pattern -> voice -> steps
    std::vector<std::string> song;
};

[[noreturn]] void Fail(int line, const std::string& what) {
    throw Error("music.txt:" + std::to_string(line) + ": " + what);
}

// Each line is a keyword followed by words; "|" words are dropped, so they can mark bars. "track"
// opens a new track and forgets the current pattern, so each track must name a pattern before its
// step lines. Every other keyword applies to the last track opened.
std::vector<Track> ReadTracks(const std::string& text) {
    gen::RefuseByteOrderMark(text, "music.txt");
    std::vector<Track> tracks;
    std::string pattern;
    const std::vector<std::string_view> lines = gen::Split(text, "\n");
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int line = static_cast<int>(n + 1);
        std::istringstream words{std::string(lines[n])};
        std::string key;
        // Only a first word beginning with '#' makes a comment; a note such as "F#4" starts with a
        // letter.
        if (!(words >> key) || key[0] == '#') continue;  // blank or a comment ("F#4" is a note)
        std::vector<std::string> rest;
        for (std::string w; words >> w;)
            if (w != "|") rest.push_back(w);
        if (key == "track") {
            if (rest.size() != 1) Fail(line, "track FILE");
            tracks.push_back(Track{rest[0], line, 0, {}, {}, {}});
            pattern.clear();
            continue;
        }
        if (tracks.empty()) Fail(line, "\"" + key + "\" before the first track");
        Track& t = tracks.back();
        if (key == "tempo") {
            if (rest.size() != 1) Fail(line, "tempo 30..300");
            // The tempo is read in the range 30 to 300.
            t.tempo = gen::Number(rest[0], {"music.txt", line}, "tempo", 30, 300);
        } else if (key == "voice") {
            Instrument v{};
            if (rest.size() != 3) Fail(line, "voice NAME WAVE VOLUME");
            // The volume is read in the range 0 to 1.
            v.volume = gen::Number(rest[2], {"music.txt", line}, "volume", 0, 1);
            v.name = rest[0];
            v.kit = rest[1] == "kit";
            // Kit voices skip ParseWave, since their steps name drums, not pitches.
            if (!v.kit && !ParseWave(rest[1], v.wave)) Fail(line, "unknown wave " + rest[1]);
            t.voices.push_back(v);
        } else if (key == "pattern") {
            if (rest.size() != 1) Fail(line, "pattern NAME");
            pattern = rest[0];
            // This creates the entry, so a pattern exists even before any step line. A repeated
            // pattern name reopens the same entry.
            t.patterns[pattern];
        } else if (key == "song") {
            // A later "song" line replaces an earlier one.
            t.song = rest;
        } else {
            // Any other first word is a voice name, and that voice must be declared earlier in the
            // same track.
            if (pattern.empty()) Fail(line, "steps outside a pattern");
            bool known = false;
            for (const Instrument& v : t.voices) known = known || v.name == key;
            if (!known) Fail(line, "no voice " + key);
            // Repeating a voice's line within a pattern replaces its steps.
            t.patterns[pattern][key] = rest;
        }
    }
    return tracks;
}

// MIDI note number of "C4", "F#3", "Bb2"; -1 when the text is not a note.
int NoteNumber(const std::string& text) {
    // Semitones above C for each letter. "F#3" gives 5 + 1 = 6 and 12 * (3 + 1) + 6 = 54; "A4"
    // gives 12 * 5 + 9 = 69, the note PlayNote tunes to 440 Hz.
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Rejects "-" and "." as well, though Render skips those before calling this.
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return -1;
    int note = kBase[text[0] - 'A'];
    std::size_t i = 1;
    if (text[i] == '#')
        ++note, ++i;
    else if (text[i] == 'b')
        --note, ++i;
    // One digit, octaves 0 to 8.
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '8') return -1;
    return 12 * (text[i] - '0' + 1) + note;
}

// Adds `count` samples of `sample(i)` at `at`, wrapping around the loop.
template <class Sample>
void Mix(std::vector<float>& mix, std::size_t at, std::size_t count, Sample sample) {
    // The modulo wraps a tail that runs past the end back onto the start. mix is never empty here,
    // because Render refuses songs under 24 seconds.
    for (std::size_t i = 0; i < count; ++i) mix[(at + i) % mix.size()] += sample(i);
}

// Equal-tempered pitch relative to note 69 at 440 Hz; note 60 gives about 261.6 Hz. The envelope
// rises over a hundredth of a second, falls to 0.7 over the next 0.08 s and holds there. After the
// held samples, a tenth of a second of release fades it linearly to zero.
void PlayNote(std::vector<float>& mix, const Instrument& v, std::size_t at, std::size_t held, int note, uint32_t seed) {
    const double frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    const std::size_t release = kSampleRate / 10, attack = kSampleRate / 100, decay = kSampleRate * 8 / 100;
    Oscillator osc(v.wave, seed);
    Mix(mix, at, held + release, [&](std::size_t i) {
        double envelope;
        if (i < attack)
            envelope = static_cast<double>(i) / attack;
        else if (i < attack + decay)
            envelope = 1.0 - 0.3 * (i - attack) / decay;
        else
            envelope = 0.7;
        if (i >= held) envelope *= 1.0 - static_cast<double>(i - held) / release;
        const double t = static_cast<double>(i) / kSampleRate;
        // After 0.15 s, a 5 Hz vibrato bends the pitch by up to 0.3 percent.
        const double vibrato = t > 0.15 ? 1.0 + 0.003 * std::sin(kTwoPi * 5.0 * t) : 1.0;
        return static_cast<float>(v.volume * envelope) * osc.Next(static_cast<float>(frequency * vibrato));
    });
}

// 'k' is a kick: a sine sweeping down from 120 Hz toward 45 Hz for a quarter second. 's' is a
// snare: filtered noise plus a 185 Hz triangle for a fifth of a second. 'h' is a short, bright
// noise burst of a twelfth of a second. Other letters add nothing; Render refuses them beforehand.
void PlayDrum(std::vector<float>& mix, const Instrument& v, std::size_t at, char drum, uint32_t seed) {
    if (drum == 'k') {
        Oscillator body(Wave::Sine, seed);
        Mix(mix, at, kSampleRate / 4, [&](std::size_t i) {
            const double t = static_cast<double>(i) / kSampleRate;
            return static_cast<float>(v.volume * std::exp(-t * 16.0)) *
                   body.Next(static_cast<float>(45.0 + 75.0 * std::exp(-t * 30.0)));
        });
    } else if (drum == 's') {
        Oscillator noise(Wave::Noise, seed), tone(Wave::Triangle, seed);
        Mix(mix, at, kSampleRate / 5, [&](std::size_t i) {
            const double t = static_cast<double>(i) / kSampleRate;
            return static_cast<float>(v.volume * std::exp(-t * 22.0)) * (0.8f * noise.Next(6000.0f)) +
                   static_cast<float>(v.volume * 0.4 * std::exp(-t * 35.0)) * tone.Next(185.0f);
        });
    } else if (drum == 'h') {
        Oscillator noise(Wave::Noise, seed);
        Mix(mix, at, kSampleRate / 12, [&](std::size_t i) {
            const double t = static_cast<double>(i) / kSampleRate;
            return static_cast<float>(v.volume * 0.45 * std::exp(-t * 70.0)) * noise.Next(10000.0f);
        });
    }
}

std::vector<float> Render(const Track& t) {
    // Samples per step: 30 / tempo seconds, half a beat. At tempo 120 a step lasts a quarter
    // second, so 24 to 32 seconds takes 96 to 128 steps.
    const auto perStep = static_cast<std::size_t>(std::lround(kSampleRate * 30.0 / t.tempo));
    // First pass: every song entry must be a known pattern, holding a line for every voice, with
    // all lines the same length. Errors report the track's line, because patterns keep no line of
    // their own. A track with no voices counts 0 steps and fails the length check.
    std::size_t steps = 0;
    for (const std::string& name : t.song) {
        const auto p = t.patterns.find(name);
        if (p == t.patterns.end()) Fail(t.line, t.file + ": no pattern " + name);
        std::size_t length = 0;
        for (const Instrument& v : t.voices) {
            const auto line = p->second.find(v.name);
            if (line == p->second.end()) Fail(t.line, t.file + ": pattern " + name + " has no " + v.name);
            if (length && line->second.size() != length)
                Fail(t.line, t.file + ": pattern " + name + " voices differ in length");
            length = line->second.size();
        }
        steps += length;
    }
    const double seconds = static_cast<double>(steps * perStep) / kSampleRate;
    if (seconds < kMinSeconds || seconds > kMaxSeconds)
        Fail(t.line, t.file + " lasts " + std::to_string(seconds) + " s, not 24 to 32");

    std::vector<float> mix(steps * perStep, 0.0f);
    // Each note or drum hit takes the next seed, starting from a hash of the file name, so hits
    // differ but every run repeats.
    uint32_t seed = NameHash(t.file);
    for (const Instrument& v : t.voices) {
        // The steps are joined across patterns, so a "-" at the start of a pattern extends a note
        // from the one before.
        std::vector<std::string> all;  // the voice's steps over the whole song
        for (const std::string& name : t.song) {
            const auto& line = t.patterns.at(name).at(v.name);
            all.insert(all.end(), line.begin(), line.end());
        }
        for (std::size_t s = 0; s < all.size(); ++s) {
            const std::string& step = all[s];
            // "-" extends an earlier note (counted below as held) and "." is a rest. A "-" with no
            // note before it stays silent.
            if (step == "-" || step == ".") continue;
            if (v.kit) {
                // A step may combine drums, such as "kh" for kick and hat together. Every letter
                // is checked before any is played.
                for (char drum : step)
                    if (drum != 'k' && drum != 's' && drum != 'h') Fail(t.line, t.file + ": unknown drum " + step);
                for (char drum : step) PlayDrum(mix, v, s * perStep, drum, seed++);
                continue;
            }
            const int note = NoteNumber(step);
            if (note < 0) Fail(t.line, t.file + ": not a note: " + step);
            // Example: "C4 - - ." holds for 3 steps. Ties stop at the song's end, but the release
            // still wraps to the start through Mix.
            std::size_t held = 1;
            while (s + held < all.size() && all[s + held] == "-") ++held;
            PlayNote(mix, v, s * perStep, held * perStep, note, seed++);
        }
    }
    return mix;
}

// Every track the level table names is one of music.txt's.
void CheckLevelMusic(const std::vector<Track>& tracks, const std::string& levelsFolder) {
    const auto check = [&tracks](const gen::LevelRow& level, const char* column, const std::string& track) {
        const auto made = [&track](const Track& t) { return t.file == track; };
        // An empty column means the level has no music; otherwise the name must match a track's
        // file exactly, ".ogg" included.
        if (!track.empty() && std::none_of(tracks.begin(), tracks.end(), made))
            gen::Fail(level.where, std::string(column) + ": no track " + track + " in music.txt");
    };
    for (const gen::LevelRow& level : gen::ReadLevelList(levelsFolder, std::string(gen::kLevelListFile))) {
        check(level, "music", level.music);
        check(level, "music_won", level.musicWon);
    }
}

}  // namespace

int GenerateMusic(const Inputs& in, Output& out) {
    const std::vector<Track> tracks = ReadTracks(ReadFile(in.dataFolder + "/music.txt", "music.txt"));
    // The level check runs before any rendering, so a table mistake stops the run before the slow
    // encoding.
    CheckLevelMusic(tracks, in.levelsFolder);
    for (const Track& t : tracks) {
        // At least five characters, so a name must precede ".ogg".
        if (t.file.size() < 5 || t.file.compare(t.file.size() - 4, 4, ".ogg") != 0)
            Fail(t.line, "tracks are .ogg files");
        // The mix is scaled to kPeak, converted to 16-bit and encoded at quality 0.3. The Ogg
        // stream serial comes from the file name, so the bytes repeat from run to run.
        out.Write("Sounds\\" + t.file, OggVorbisFile(ToPcm16(Render(t), kPeak), 0.3f, NameHash(t.file)));
    }
    // One file per track.
    return static_cast<int>(tracks.size());
}

}  // namespace Resgen
