// Reading one tile-map chunk as a level does: a 32 x 32 rendering file of 16
// definitions and 1,024 placements, from memory, into a new Orvane::TileMap
// with its engine map and no collision map (the bank's animations, SetTile
// and the visible flag for every placement); the same into a map already
// made; and the parse alone.
#include <benchmark/benchmark.h>

#include <string>

#include "Orvane_TileMap.h"
#include "Orvane_TileMapFile.h"
#include "RecordingRenderer.h"
#include "TileMapChunkText.h"

namespace {

const std::string& Chunk() {
    static const std::string text = tmtext::SyntheticChunk();
    return text;
}

Core::Ref<Orvane::TileBank> Bank() {
    return new Orvane::TileBank(new rt::FakeTexture("Resources\\TileMaps\\bench\\bank.png", 256, 256));
}

void BM_TileMapChunkIntoNewMap(benchmark::State& state) {
    Core::Ref<Orvane::TileBank> bank = Bank();
    for (auto _ : state) {
        Core::Ref<Orvane::TileMap> map = new Orvane::TileMap(32, 32, bank, "");
        if (!map->ReadRendering(Chunk(), bank.Get())) state.SkipWithError("the chunk did not read whole");
        benchmark::DoNotOptimize(map.Get());
    }
    state.SetLabel("32x32, 16 definitions, 1,024 placements");
}
BENCHMARK(BM_TileMapChunkIntoNewMap)->Unit(benchmark::kMicrosecond);

void BM_TileMapChunkIntoMap(benchmark::State& state) {
    Core::Ref<Orvane::TileBank> bank = Bank();
    Core::Ref<Orvane::TileMap> map = new Orvane::TileMap(32, 32, bank, "");
    for (auto _ : state) {
        if (!map->ReadRendering(Chunk(), bank.Get())) state.SkipWithError("the chunk did not read whole");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TileMapChunkIntoMap)->Unit(benchmark::kMicrosecond);

void BM_TileMapChunkParse(benchmark::State& state) {
    for (auto _ : state) {
        Orvane::TileMapRendering rendering;
        if (!Orvane::ParseTileMapRendering(Chunk(), rendering)) state.SkipWithError("the chunk did not read whole");
        benchmark::DoNotOptimize(rendering.placements.data());
    }
}
BENCHMARK(BM_TileMapChunkParse)->Unit(benchmark::kMicrosecond);

}  // namespace
