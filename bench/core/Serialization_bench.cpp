// Writing and reading object graphs of N objects, each holding a reference
// to the object before it (a new object and a back reference per object).
// With an indexed object table the time per object stays flat as N grows.
#include <benchmark/benchmark.h>

#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Core_Initializer.h"

namespace {

Core::Initializer g_initializer;

class ChainNode : public Core::Object {
public:
    int32_t value = 0;
    ChainNode* previous = nullptr;

    const char* GetClassName() const override { return "BenchChainNode"; }
    // Load must read the fields back in this order: value first, then the reference.
    void Save(Core::File& f) override {
        f.WriteInt32(value);
        // Node 0 writes a null reference. Every later node refers to the node written just before
        // it.
        f.WriteObject(previous);
    }
    void Load(Core::File& f) override {
        value = f.ReadInt32();
        previous = static_cast<ChainNode*>(f.ReadObject());
    }
};
// This registered name is the one GetClassName returns.
CORE_REGISTER_CLASS("BenchChainNode", []() { return new ChainNode(); })

std::vector<Core::Ref<ChainNode>> MakeChain(int n) {
    std::vector<Core::Ref<ChainNode>> nodes;
    nodes.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Core::Ref<ChainNode> node = new ChainNode();
        node->value = i;
        // previous is a raw pointer. The Refs in nodes keep each node alive.
        node->previous = i ? nodes.back().Get() : nullptr;
        nodes.push_back(node);
    }
    return nodes;
}

void BM_WriteObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Core::Ref<ChainNode>> nodes = MakeChain(n);
    for (auto _ : state) {
        // A new file each iteration, so that every pass writes all n objects into an empty file.
        Core::MemoryFile file;
        for (auto& node : nodes) file.WriteObject(node.Get());
        benchmark::DoNotOptimize(file.GetSize());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

void BM_ReadObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Core::MemoryFile written;
    {
        // The nodes are freed after writing. Reading must therefore construct new objects from the
        // bytes alone.
        std::vector<Core::Ref<ChainNode>> nodes = MakeChain(n);
        for (auto& node : nodes) written.WriteObject(node.Get());
    }
    std::vector<Core::Ref<Core::Object>> read;
    // The reserve keeps vector growth out of the timed loop. read holds the Refs to the loaded
    // objects until the clear.
    read.reserve(static_cast<std::size_t>(n));
    for (auto _ : state) {
        Core::MemoryFile file(written.GetData(), written.GetSize());
        for (int i = 0; i < n; ++i) read.emplace_back(file.ReadObject());
        // The check and the release of the n loaded objects happen with timing paused.
        state.PauseTiming();
        if (file.HasFailed() || read.size() != static_cast<std::size_t>(n)) state.SkipWithError("bad read");
        read.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

}  // namespace

// Complexity(oN) fits the time per iteration against n, so the time per object can be compared
// across the sizes.
BENCHMARK(BM_WriteObjects)->Arg(1000)->Arg(10000)->Arg(50000)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadObjects)->Arg(1000)->Arg(10000)->Arg(50000)->Complexity(benchmark::oN);
