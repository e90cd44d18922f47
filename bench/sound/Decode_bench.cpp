// Ogg Vorbis decode of one minute of noise-rich stereo music at 44.1 kHz
// (about 130 kbps, encoded once from a seeded signal): SoundFile::LoadAll,
// SoundFile::ReadChunk in 0.5 s chunks, and libvorbisfile's own
// ov_open_callbacks + ov_read loop, all from the same file in the page
// cache. Each reports MB/s of PCM, times real time, and a checksum of the
// PCM that must be equal for all three. The OpenAL upload of the decoded
// sound (null output) is measured apart, and so are the main thread's source
// calls while the engine's worker feeds streams of that minute: the calls
// that only wait for OpenAL, and the stops, rewinds and destroys, which
// also meet the worker's decoding.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core_Hash.h"
#include "SoundFixtures.h"
#include "Sound_Engine.h"
#include "Sound_File.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

// Holds Ogg support (and the OpenAL device of the upload) for the run.
Sound::SoundEngine& Engine() {
    static Sound::SoundEngine engine;
    return engine;
}

uint64_t Checksum(const uint8_t* bytes, std::size_t size) { return Core::Fnv1a64().Add(bytes, size).value; }

std::vector<uint8_t> DirectDecode(const std::string& path);

struct Fixture {
    std::string folder;
    std::string path;
    double kbps = 0;
    uint64_t directChecksum = 0;  // of libvorbisfile's own decode
    Fixture() {
        char pattern[] = "/tmp/amble-bench-sound-XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "/tmp";
        path = folder + "/music.ogg";
        const std::vector<uint8_t> ogg =
            TestSupport::EncodeOgg(TestSupport::NoisySignal(2, kRate, kRate * kSeconds, 2024), 2, kRate, 0.4f);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()), ogg.size());
        kbps = ogg.size() * 8.0 / 1000.0 / kSeconds;
        const std::vector<uint8_t> pcm = DirectDecode(path);
        directChecksum = Checksum(pcm.data(), pcm.size());
        Engine();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

const Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// libvorbisfile on its own: the same C-stream callbacks, one buffer for the
// whole sound, the same word size, byte order and sign.
size_t ReadStream(void* out, size_t size, size_t count, void* f) {
    return std::fread(out, size, count, static_cast<FILE*>(f));
}
int SeekStream(void* f, ogg_int64_t offset, int origin) { return fseeko(static_cast<FILE*>(f), offset, origin); }
int CloseStream(void* f) { return std::fclose(static_cast<FILE*>(f)); }
long TellStream(void* f) { return static_cast<long>(ftello(static_cast<FILE*>(f))); }

std::vector<uint8_t> DirectDecode(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    OggVorbis_File ogg;
    if (!f || ov_open_callbacks(f, &ogg, nullptr, 0, {&ReadStream, &SeekStream, &CloseStream, &TellStream}) != 0) {
        if (f) std::fclose(f);
        return out;
    }
    out.resize(static_cast<std::size_t>(ov_pcm_total(&ogg, -1)) * 4);
    std::size_t done = 0;
    int bitstream = 0;
    while (done < out.size()) {
        const long got =
            ov_read(&ogg, reinterpret_cast<char*>(out.data() + done),
                    static_cast<int>(std::min<std::size_t>(out.size() - done, 1 << 30)), 0, 2, 1, &bitstream);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    ov_clear(&ogg);
    return out;
}

std::vector<uint8_t> LoadAll(const std::string& path) {
    Sound::SoundFile file;
    if (file.LoadAll(path) != Sound::kOk) return {};
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetDataSize());
}

// Decodes in 0.5 s chunks; `each` sees every chunk.
template <class Each>
bool ReadChunks(const std::string& path, Each each) {
    Sound::SoundFile file;
    if (file.Open(path) != Sound::kOk) return false;
    file.SetChunkSize(file.GetFormat().bytesPerSecond / 2);
    for (int32_t bytes = 1; bytes > 0;) {
        if (file.ReadChunk(bytes) != Sound::kOk) return false;
        each(file.GetData(), static_cast<std::size_t>(bytes));
    }
    return true;
}

// Throughput counters; a checksum that differs from libvorbisfile's own
// decode fails the benchmark.
void Report(benchmark::State& state, std::size_t pcmBytes, uint64_t checksum) {
    if (checksum != TheFixture().directChecksum) state.SkipWithError("PCM differs from libvorbisfile's decode");
    state.counters["kbps"] = TheFixture().kbps;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pcmBytes));
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(pcmBytes) / (kRate * 4), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["checksum"] = static_cast<double>(checksum & 0xFFFFF);
}

void BM_DecodeLibvorbisfileDirect(benchmark::State& state) {
    const std::string& path = TheFixture().path;
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> pcm = DirectDecode(path);
        size = pcm.size();
        benchmark::DoNotOptimize(pcm.data());
    }
    const std::vector<uint8_t> pcm = DirectDecode(path);
    Report(state, size, Checksum(pcm.data(), pcm.size()));
}

void BM_DecodeSoundFileLoadAll(benchmark::State& state) {
    const std::string& path = TheFixture().path;
    std::size_t size = 0;
    for (auto _ : state) {
        Sound::SoundFile file;
        if (file.LoadAll(path) != Sound::kOk) state.SkipWithError("LoadAll failed");
        size = file.GetDataSize();
        benchmark::DoNotOptimize(file.GetData());
    }
    const std::vector<uint8_t> pcm = LoadAll(path);
    Report(state, size, Checksum(pcm.data(), pcm.size()));
}

void BM_DecodeSoundFileChunks(benchmark::State& state) {
    const std::string& path = TheFixture().path;
    std::size_t size = 0;
    for (auto _ : state) {
        size = 0;
        if (!ReadChunks(path, [&](const uint8_t* data, std::size_t bytes) {
                benchmark::DoNotOptimize(data);
                size += bytes;
            }))
            state.SkipWithError("ReadChunk failed");
    }
    Core::Fnv1a64 checksum;
    ReadChunks(path, [&](const uint8_t* data, std::size_t bytes) { checksum.Add(data, bytes); });
    Report(state, size, checksum.value);
}

// alBufferData of the decoded minute on OpenAL's null output.
void BM_UploadToOpenAL(benchmark::State& state) {
    Sound::SoundEngine& engine = Engine();
    if (!engine.IsInitialized() && !engine.Init(-1, 30)) {
        state.SkipWithError("no OpenAL device (set ALSOFT_DRIVERS=null)");
        return;
    }
    Sound::SoundFile file;
    if (file.LoadAll(TheFixture().path) != Sound::kOk || !file.CreateBuffers(1)) {
        state.SkipWithError("no sound to upload");
        return;
    }
    for (auto _ : state) {
        if (!file.FillBuffer(file.GetBuffers()[0], file.GetData(), file.GetDataSize())) state.SkipWithError("refused");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.GetDataSize()));
}

// One IsSourcePlaying (it takes the engine mutex) a time on the main thread,
// beside `range(0)` looping streamed sources of the minute above that the
// worker keeps fed in 0.5 s chunks, at the game's period of 30 ms. A worker
// that decodes under the mutex holds the call that meets a decode for as long
// as the decode: reported are the calls slower than 100 us per second and
// the time they took beyond it (ms per second), next to the same without
// streams (the machine's own stalls).
void BM_SourceCallsBesideStreams(benchmark::State& state) {
    Sound::SoundEngine& engine = Engine();
    if (!engine.IsInitialized() && !engine.Init(-1, 30)) {
        state.SkipWithError("no OpenAL device (set ALSOFT_DRIVERS=null)");
        return;
    }
    const std::string& path = TheFixture().path;
    // The probe: a stream that does not play, so the worker leaves it alone.
    Sound::SoundFile* probeFile = engine.LoadStreamedSound(path, 0.5f, 2);
    Sound::SoundSource* probe = probeFile ? engine.Play(probeFile, true, false) : nullptr;
    for (int64_t i = 0; probe && i < state.range(0); ++i) {
        Sound::SoundFile* file = engine.LoadStreamedSound(path, 0.5f, 2);
        Sound::SoundSource* source = file ? engine.Play(file, true, true) : nullptr;
        if (!source || !engine.PlaySource(source)) probe = nullptr;
    }
    if (!probe) {
        state.SkipWithError("no streamed source");
        engine.StopAllSounds();
        return;
    }
    constexpr double kSlow = 100.0;  // us
    double slow = 0, beyond = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.IsSourcePlaying(probe));
        const double micros =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (micros > kSlow) {
            slow += 1;
            beyond += micros - kSlow;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    engine.StopAllSounds();
    state.counters["slow_per_s"] = slow / seconds;
    state.counters["stalled_ms_per_s"] = beyond / 1000.0 / seconds;
}

// The calls that slept: a call that waits for a lock goes to sleep (a
// voluntary switch of its thread), one that only runs longer on a loaded
// machine is preempted (an involuntary one), so the count does not swing
// with the load as wall times do. Reported: the calls of a thousand that
// slept, and the median and longest wall time of those; and the median,
// 99th percentile and longest wall time of every call.
class Sleeps {
public:
    template <class Call>
    double Time(Call call) {
        const long before = VoluntarySwitches();
        const auto start = std::chrono::steady_clock::now();
        call();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++calls_;
        all_.push_back(wall * 1e6);
        if (VoluntarySwitches() != before) slept_.push_back(wall * 1e6);
        return wall;
    }
    void Report(benchmark::State& state) {
        std::sort(all_.begin(), all_.end());
        state.counters["call_median_us"] = all_.empty() ? 0.0 : all_[all_.size() / 2];
        state.counters["call_p99_us"] = all_.empty() ? 0.0 : all_[all_.size() * 99 / 100];
        state.counters["call_max_us"] = all_.empty() ? 0.0 : all_.back();
        std::sort(slept_.begin(), slept_.end());
        state.counters["slept_per_1000"] = calls_ ? 1000.0 * static_cast<double>(slept_.size()) / calls_ : 0.0;
        state.counters["slept_median_us"] = slept_.empty() ? 0.0 : slept_[slept_.size() / 2];
        state.counters["slept_max_us"] = slept_.empty() ? 0.0 : slept_.back();
    }

private:
    static long VoluntarySwitches() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    }
    std::vector<double> all_, slept_;
    int64_t calls_ = 0;
};

// `count` looping streamed sources of the minute, playing; the worker feeds
// each a 0.5 s chunk every 0.5 s at the game's period of 30 ms. Empty when
// one cannot be made.
std::vector<Sound::SoundSource*> PlayStreams(Sound::SoundEngine& engine, int64_t count) {
    std::vector<Sound::SoundSource*> sources;
    for (int64_t i = 0; i < count; ++i) {
        Sound::SoundFile* file = engine.LoadStreamedSound(TheFixture().path, 0.5f, 2);
        Sound::SoundSource* source = file ? engine.Play(file, true, true) : nullptr;
        if (!source || !engine.PlaySource(source)) return {};
        sources.push_back(source);
    }
    return sources;
}

enum StopCall : int64_t { kStop = 0, kRewind = 1, kDestroy = 2, kDestroyStream = 3 };

// Beside `range(1)` playing streams left alone: one StopSource or
// RewindSource of another playing stream (stopped, it plays again untimed),
// one DestroySource of a static source made untimed just before, or one
// DestroySource of a stream played untimed just before (its file loaded
// once, played again by a new source each time).
void BM_StopCallsBesideStreams(benchmark::State& state) {
    Sound::SoundEngine& engine = Engine();
    if (!engine.IsInitialized() && !engine.Init(-1, 30)) {
        state.SkipWithError("no OpenAL device (set ALSOFT_DRIVERS=null)");
        return;
    }
    const auto call = static_cast<StopCall>(state.range(0));
    Sound::SoundFile* still = engine.LoadStaticSound(TheFixture().path, 0.0f);
    const std::vector<Sound::SoundSource*> streams = PlayStreams(engine, state.range(1));
    const std::vector<Sound::SoundSource*> target = PlayStreams(engine, 1);
    if (!still || streams.empty() || target.empty()) {
        state.SkipWithError("no streamed source");
        engine.StopAllSounds();
        return;
    }
    Sound::SoundSource* stream = target.front();
    Sound::SoundFile* streamFile = stream->GetSoundFile();
    if (call == kDestroyStream) engine.DestroySource(stream);
    Sleeps sleeps;
    for (auto _ : state) {
        Sound::SoundSource* made = call == kDestroy ? engine.Play(still, true, false) : nullptr;
        if (call == kDestroyStream) {
            made = engine.Play(streamFile, true, true);
            engine.PlaySource(made);
            // Played past its first chunk, as a stream that goes away has.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        state.SetIterationTime(sleeps.Time([&] {
            if (call == kStop) benchmark::DoNotOptimize(engine.StopSource(stream));
            if (call == kRewind) benchmark::DoNotOptimize(engine.RewindSource(stream));
            if (call == kDestroy || call == kDestroyStream) benchmark::DoNotOptimize(engine.DestroySource(made));
        }));
        if (call == kStop) engine.PlaySource(stream);
    }
    engine.StopAllSounds();
    sleeps.Report(state);
}

// One StopAllSounds beside 8 streams that have played for about their first
// chunk, when the worker refills them all in one pass: the call comes at a
// random moment around it.
void BM_StopAllSoundsBesideStreams(benchmark::State& state) {
    Sound::SoundEngine& engine = Engine();
    if (!engine.IsInitialized() && !engine.Init(-1, 30)) {
        state.SkipWithError("no OpenAL device (set ALSOFT_DRIVERS=null)");
        return;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> around(480, 560);
    Sleeps sleeps;
    for (auto _ : state) {
        if (PlayStreams(engine, 8).empty()) state.SkipWithError("no streamed source");
        std::this_thread::sleep_for(std::chrono::milliseconds(around(random)));
        state.SetIterationTime(sleeps.Time([&] { engine.StopAllSounds(); }));
    }
    sleeps.Report(state);
}

BENCHMARK(BM_DecodeLibvorbisfileDirect)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeSoundFileLoadAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeSoundFileChunks)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UploadToOpenAL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceCallsBesideStreams)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_StopCallsBesideStreams)
    ->ArgNames({"call", "streams"})
    ->ArgsProduct({{kStop, kRewind, kDestroy}, {1, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);
// Each destroyed stream plays 40 ms first: a count of calls, not a time.
BENCHMARK(BM_StopCallsBesideStreams)
    ->ArgNames({"call", "streams"})
    ->ArgsProduct({{kDestroyStream}, {1, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100);
BENCHMARK(BM_StopAllSoundsBesideStreams)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(24);

}  // namespace
