// Saved games and replays on a level shaped like the busiest stage (the
// frame benchmark's, plus 116 collision actors, a 32 x 32 tile map and a
// HUD form): Game::Save to memory, the atomic write of those bytes (its
// fsync reported apart), UnloadLevel + Load from memory, the whole guarded
// load request (snapshot included) and the memory 2,000 of them leave held;
// the replay recording per frame, and the write and validated read of a
// one-hour input file.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "AllocationCount.h"
#include "BusiestStage.h"
#include "Collision_CollisionActor.h"
#include "Collision_Engine.h"
#include "Collision_TileMap.h"
#include "Core_File.h"
#include "Gui_Form.h"
#include "Gui_HUD.h"
#include "Orvane_TileBank.h"
#include "Orvane_TileMap.h"
#include "PAL_File.h"
#include "PAL_System.h"
#include "Physics_Engine.h"

namespace {

using namespace bs;

constexpr int kActors = 116;
constexpr int kHourFrames = 216000;

// The stage with the game's full asset list, a 32 x 32 tile map over a
// collision map and a HUD form; bodies on, scripts off.
struct SaveWorld {
    StageGame world{false, true};
    Core::Ref<Orvane::TileBank> bank = new Orvane::TileBank(new rt::FakeTexture("bank.png", 256, 256));

    SaveWorld() {
        Orvane::Game& game = *world.game;
        while (game.GetCollisionAssetsCount() < kActors) game.AddCollisionAsset(ca::NewBoxActor());
        Layer& main = *game.GetCurrentLevel()->GetLayerByName("Main");
        Core::Ref<Orvane::TileMap> map = new Orvane::TileMap(32, 32, bank, "");
        std::string text = "w: 32\nh: 32\ndim: 16\nnumOfTiles: 2\n\n";
        for (int k = 0; k < 2; ++k) {
            const std::string n = std::to_string(k);
            text += "tile " + n + "\nnum: 1\ndurations: 0\nimageIds:    " + n + "\nids:" + n + "\n\n";
        }
        auto* collisionMap = new Collision2D::TileMap();
        collisionMap->ReadInformationText(text + "usedCells:  0\n");
        main.AddGameObject(map.Get());
        map->AddCollision(collisionMap, main.GetCollisionLayerIndex());
        for (int32_t c = 0; c < 32; ++c) {
            for (int32_t r = 0; r < 32; ++r) {
                map->SetTile(c, r, Orvane::TileBankEntry(static_cast<uint8_t>((c + r) % 2), 0));
                map->SetVisibleTile(c, r, true);
            }
        }
        game.GetHUD()->AddForm(new GUI::Form());
        game.Tick(kDt);
        std::filesystem::create_directories(world.stage.directory + "/Saves");
    }
    std::string SavePath() const { return world.stage.directory + "\\Saves\\bench"; }
};

std::vector<uint8_t> SaveBytes(Orvane::Game& game) {
    Core::MemoryFile file;
    game.Save(file);
    return file.Bytes();
}

void BM_Save(benchmark::State& state) {
    SaveWorld w;
    Orvane::Game& game = *w.world.game;
    // Bytes per part: assets, collision engine, level, the rest (the game's
    // fields, HUD, title, camera, physics engine and random state).
    Core::MemoryFile parts;
    parts.WriteInt32(game.GetCollisionAssetsCount());
    for (int32_t i = 0; i < game.GetCollisionAssetsCount(); ++i) game.GetCollisionAsset(i)->Save(parts);
    const double assets = static_cast<double>(parts.GetSize());
    game.GetCollisionEngine()->Save(parts);
    const double collision = static_cast<double>(parts.GetSize()) - assets;
    parts.WriteObject(game.GetCurrentLevel());
    const double level = static_cast<double>(parts.GetSize()) - assets - collision;
    Core::MemoryFile physics;
    physics.WriteObject(game.GetPhysicsEngine());
    std::size_t size = 0, allocations = 0;
    for (auto _ : state) {
        g_allocations = 0;
        g_countAllocations = true;
        Core::MemoryFile file;
        game.Save(file);
        g_countAllocations = false;
        allocations = g_allocations;
        size = file.GetSize();
        benchmark::DoNotOptimize(file.GetData());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["bytes_assets"] = assets;
    state.counters["bytes_collision"] = collision;
    state.counters["bytes_level"] = level;
    state.counters["bytes_physics"] = static_cast<double>(physics.GetSize());
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetLabel("Game::Save into memory");
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_SaveAtomicWrite(benchmark::State& state) {
    SaveWorld w;
    const std::vector<uint8_t> bytes = SaveBytes(*w.world.game);
    double sync = 0.0;
    for (auto _ : state) {
        if (!PAL::WriteFileAtomically(w.SavePath(), bytes.data(), bytes.size())) state.SkipWithError("write failed");
        sync += PAL::LastAtomicWriteSyncMicroseconds();
    }
    state.counters["fsync_ms"] = sync / 1000.0 / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.SetLabel("WriteFileAtomically of the save; fsync_ms: its share");
}
BENCHMARK(BM_SaveAtomicWrite)->Unit(benchmark::kMillisecond);

void BM_UnloadAndLoad(benchmark::State& state) {
    SaveWorld w;
    Orvane::Game& game = *w.world.game;
    const std::vector<uint8_t> bytes = SaveBytes(game);
    std::size_t allocations = 0;
    for (auto _ : state) {
        g_allocations = 0;
        g_countAllocations = true;
        game.UnloadLevel();
        Core::MemoryFile in(bytes.data(), bytes.size());
        game.Load(in);
        g_countAllocations = false;
        allocations = g_allocations;
        if (in.HasFailed()) state.SkipWithError("the load failed");
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetLabel("UnloadLevel + Load from memory");
}
BENCHMARK(BM_UnloadAndLoad)->Unit(benchmark::kMillisecond);

void BM_LoadRequest(benchmark::State& state) {
    SaveWorld w;
    Orvane::Game& game = *w.world.game;
    const std::vector<uint8_t> bytes = SaveBytes(game);
    PAL::WriteFileAtomically(w.SavePath(), bytes.data(), bytes.size());
    // The frame the request runs in, without the request, is taken off.
    double frame = 0.0;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        game.Tick(kDt);
        frame += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    for (auto _ : state) {
        game.RequestLoad("bench");
        game.Tick(kDt);
        if (game.GetLastFileResult() != Orvane::Game::FileResult::Loaded) state.SkipWithError("the load failed");
    }
    state.counters["frame_ms"] = frame / 20.0;
    state.SetLabel("a frame with the guarded load request (read, snapshot, unload, load); frame_ms: one without");
}
BENCHMARK(BM_LoadRequest)->Unit(benchmark::kMillisecond);

// What the process holds after load requests: the heap in use and the
// resident set, as the kernel and the C library report them.
struct HeldMemory {
    double heapKb = 0.0;
    double residentKb = 0.0;
};

HeldMemory ReadHeldMemory() {
    HeldMemory held;
    held.heapKb = static_cast<double>(mallinfo2().uordblks) / 1024.0;
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) == 2)
            held.residentKb = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
        std::fclose(statm);
    }
    return held;
}

// 2,000 guarded load requests of one file, good or cut short (each failed
// one loads the snapshot back): what the process holds after the first 100
// and after all of them. Memory levels off after the first loads: the
// growth per load past the 100th stays near 0.
void BM_LoadRequestMemory(benchmark::State& state) {
    constexpr int kEarly = 100, kLoads = 2000;
    SaveWorld w;
    Orvane::Game& game = *w.world.game;
    std::vector<uint8_t> bytes = SaveBytes(game);
    const bool cut = state.range(0) != 0;
    if (cut) bytes.resize(bytes.size() - 2);
    PAL::WriteFileAtomically(w.SavePath(), bytes.data(), bytes.size());
    const Orvane::Game::FileResult expected =
        cut ? Orvane::Game::FileResult::Damaged : Orvane::Game::FileResult::Loaded;
    PAL::SetLogHandler([](const std::string&) {});  // the failed loads' lines
    HeldMemory early, late;
    for (auto _ : state) {
        for (int i = 1; i <= kLoads; ++i) {
            game.RequestLoad("bench");
            game.Tick(kDt);
            if (game.GetLastFileResult() != expected) state.SkipWithError("unexpected load result");
            w.world.game->log.clear();  // the test game's record of its hooks, two lines a frame
            if (i == kEarly) early = ReadHeldMemory();
        }
        late = ReadHeldMemory();
    }
    PAL::SetLogHandler(nullptr);
    const double later = kLoads - kEarly;
    state.counters["heap_kb_100"] = early.heapKb;
    state.counters["heap_kb_2000"] = late.heapKb;
    state.counters["heap_b_per_load"] = (late.heapKb - early.heapKb) * 1024.0 / later;
    state.counters["rss_kb_100"] = early.residentKb;
    state.counters["rss_kb_2000"] = late.residentKb;
    state.counters["rss_b_per_load"] = (late.residentKb - early.residentKb) * 1024.0 / later;
    state.SetLabel(cut ? "2,000 failing load requests (cut file, rolled back)" : "2,000 load requests");
}
BENCHMARK(BM_LoadRequestMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// RecordInput for one frame with one key held and the mouse moving.
void BM_RecordInput(benchmark::State& state) {
    SaveWorld w;
    Orvane::Game& game = *w.world.game;
    game.StartReplayRecording("bench");
    game.Tick(kDt);
    if (!game.IsRecordingActive()) state.SkipWithError("the recording did not start");
    int64_t frames = 0;
    for (auto _ : state) {
        game.RecordInput(kDt);
        if (++frames % 100000 == 0) {
            state.PauseTiming();
            game.StopReplayRecording();  // keeps the list from growing without end
            game.StartReplayRecording("bench");
            game.Tick(kDt);
            state.ResumeTiming();
        }
    }
    state.SetLabel("per frame");
}
BENCHMARK(BM_RecordInput)->Unit(benchmark::kMicrosecond);

// An hour of frames: idle (14 bytes an entry) or one key held and the mouse
// moving (36 bytes).
std::vector<Orvane::Game::ReplayFrame> HourOfFrames(bool key) {
    std::vector<Orvane::Game::ReplayFrame> frames(kHourFrames + 1);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Orvane::Game::ReplayFrame& f = frames[i];
        f.dt = kDt;
        f.motion.x = static_cast<int32_t>(i % 800);
        f.motion.y = 300;
        if (key) {
            f.keyboard = true;
            f.keys.push_back(static_cast<uint8_t>(Input::KeyRight));
            Input::KeyState held;
            held.pressed = held.held = 1;
            f.keyStates.push_back(held);
            f.mouse = true;
        }
    }
    return frames;
}

void BM_ReplayWrite(benchmark::State& state) {
    SaveWorld w;
    const std::vector<Orvane::Game::ReplayFrame> frames = HourOfFrames(state.range(0) != 0);
    double sync = 0.0;
    std::size_t size = 0;
    for (auto _ : state) {
        Core::MemoryFile file;
        Orvane::Game::WriteReplayInput(file, frames);
        size = file.GetSize();
        if (!PAL::WriteFileAtomically(w.SavePath() + "_replayData", file.GetData(), file.GetSize())) {
            state.SkipWithError("write failed");
        }
        sync += PAL::LastAtomicWriteSyncMicroseconds();
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["fsync_ms"] = sync / 1000.0 / static_cast<double>(state.iterations());
    state.SetLabel(state.range(0) ? "one hour, a key held; fsync_ms: its share"
                                  : "one hour, idle; fsync_ms: its share");
}
BENCHMARK(BM_ReplayWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReplayRead(benchmark::State& state) {
    SaveWorld w;
    Core::MemoryFile file;
    Orvane::Game::WriteReplayInput(file, HourOfFrames(state.range(0) != 0));
    PAL::WriteFileAtomically(w.SavePath() + "_replayData", file.GetData(), file.GetSize());
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        std::vector<Orvane::Game::ReplayFrame> frames;
        if (!PAL::ReadWholeFile(w.SavePath() + "_replayData", Orvane::Game::kMaxFileBytes, bytes)) {
            state.SkipWithError("read failed");
        }
        Core::MemoryFile in(bytes.data(), bytes.size());
        if (!Orvane::Game::ReadReplayInput(in, frames) || frames.size() != kHourFrames) {
            state.SkipWithError("the file did not read whole");
        }
    }
    state.counters["bytes"] = static_cast<double>(file.GetSize());
    state.SetLabel(state.range(0) ? "one hour, a key held, read and checked" : "one hour, idle, read and checked");
}
BENCHMARK(BM_ReplayRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
