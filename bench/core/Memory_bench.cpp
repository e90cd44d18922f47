// Engine object allocation (pool under the memory mutex) against malloc, for
// block sizes from 16 to 4096 bytes; Threads(2) runs a second thread that
// contends for the same lock.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Core_Initializer.h"
#include "Core_Memory.h"

namespace {

// The engine entry's set-up: the memory mutex is installed.
Core::Initializer g_initializer;

constexpr int kBatch = 256;

void BM_PoolAllocateFree(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = Core::AllocateObject(size);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i) Core::FreeObject(blocks[i], size);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocFree(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = std::malloc(size);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i) std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_PoolAllocateFree)->RangeMultiplier(4)->Range(16, 4096)->Arg(4095)->Threads(1)->Threads(2);
BENCHMARK(BM_MallocFree)->RangeMultiplier(4)->Range(16, 4096)->Arg(4095)->Threads(1)->Threads(2);
