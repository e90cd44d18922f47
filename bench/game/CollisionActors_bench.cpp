// The game's collision actors: building all 116 and freeing them (once per
// level creation), and saving and loading the whole list (its count, then
// every actor, as a saved game holds it).
#include <benchmark/benchmark.h>

#include "Ambleroot_CollisionActors.h"
#include "CollisionActorList.h"
#include "Core_File.h"

namespace {

using Ambleroot::CollisionActorTable;
using TestSupport::CollisionActorList;

// Each iteration builds a fresh list, with BuildCollisionActors handing every actor to
// CollisionActorList::Adopt along with &list; the list's destruction at the end of the iteration
// falls inside the timed loop.
void BM_BuildAndFreeAll(benchmark::State& state) {
    CollisionActorTable table{};
    for (auto _ : state) {
        CollisionActorList list;
        Ambleroot::BuildCollisionActors(table, &CollisionActorList::Adopt, &list);
        benchmark::DoNotOptimize(list.actors.data());
    }
    state.SetItemsProcessed(state.iterations() * Ambleroot::kCollisionActorCount);
}
BENCHMARK(BM_BuildAndFreeAll);

// Writes the count as an int32, then each actor in list order; BM_LoadAndFreeAll reads exactly
// this layout back.
void SaveList(const CollisionActorList& list, Core::File& file) {
    file.WriteInt32(static_cast<int32_t>(list.actors.size()));
    for (const Collision2D::CollisionActor* actor : list.actors) actor->Save(file);
}

void BM_SaveAll(benchmark::State& state) {
    CollisionActorTable table{};
    CollisionActorList list;
    Ambleroot::BuildCollisionActors(table, &CollisionActorList::Adopt, &list);
    for (auto _ : state) {
        Core::MemoryFile file;
        SaveList(list, file);
        benchmark::DoNotOptimize(file.GetData());
    }
    state.SetItemsProcessed(state.iterations() * Ambleroot::kCollisionActorCount);
}
BENCHMARK(BM_SaveAll);

void BM_LoadAndFreeAll(benchmark::State& state) {
    CollisionActorTable table{};
    Core::MemoryFile saved;
    {
        CollisionActorList list;
        Ambleroot::BuildCollisionActors(table, &CollisionActorList::Adopt, &list);
        SaveList(list, saved);
    }
    for (auto _ : state) {
        // A new MemoryFile over saved's bytes each iteration, so every pass reads from the start.
        Core::MemoryFile file(saved.GetData(), saved.GetSize());
        CollisionActorList list;
        int32_t count = 0;
        if (!file.ReadCount(count, 4)) state.SkipWithError("unreadable count");
        for (int32_t i = 0; i < count; ++i) {
            list.actors.push_back(new (CORE_HERE) Collision2D::CollisionActor());
            list.actors.back()->Load(file);
        }
        // Unread bytes left over also count as an error, not just a failed read.
        if (file.HasFailed() || file.BytesLeft() != 0) state.SkipWithError("the list did not read back whole");
    }
    state.SetItemsProcessed(state.iterations() * Ambleroot::kCollisionActorCount);
}
BENCHMARK(BM_LoadAndFreeAll);

}  // namespace
