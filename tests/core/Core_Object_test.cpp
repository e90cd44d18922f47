#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "Core_ClassRegistry.h"
#include "Core_Memory.h"
#include "Core_Object.h"

namespace {

int g_destroyed = 0;
class Counted : public Core::Object {
public:
    ~Counted() override { ++g_destroyed; }
};

}  // namespace

TEST(Ref, CountsFollowCopiesAssignmentsAndReleases) {
    g_destroyed = 0;
    auto* raw = new Counted();
    EXPECT_EQ(raw->GetRefCount(), 0);
    {
        Core::Ref<Counted> a = raw;
        EXPECT_EQ(raw->GetRefCount(), 1);
        Core::Ref<Counted> b = a;
        EXPECT_EQ(raw->GetRefCount(), 2);
        b = a;  // same object
        a = a;  // self
        EXPECT_EQ(raw->GetRefCount(), 2);
        b.Reset();
        EXPECT_EQ(raw->GetRefCount(), 1);
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_destroyed, 1);
}

TEST(Ref, AssigningAnObjectKeptAliveOnlyByTheOldOneIsSafe) {
    struct Holder : Core::Object {
        Core::Ref<Core::Object> child;
    };
    g_destroyed = 0;
    Core::Ref<Core::Object> r = new Holder();
    static_cast<Holder*>(r.Get())->child = new Counted();
    r = static_cast<Holder*>(r.Get())->child;  // holder dies, child survives
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_EQ(g_destroyed, 0);
    r.Reset();
    EXPECT_EQ(g_destroyed, 1);
}

TEST(Ref, DropsItsCountEvenWhenTheClassHasAReleaseOfItsOwn) {
    // Game objects name an unbinding operation Release; references must
    // still drop the count, and never call that operation.
    struct Unbinding : Counted {
        int unbound = 0;
        void Release() { ++unbound; }
    };
    g_destroyed = 0;
    auto* raw = new Unbinding();
    {
        Core::Ref<Unbinding> a = raw;
        Core::Ref<Unbinding> b = a;
        b = nullptr;
        Core::Ref<Unbinding> c = std::move(a);
        EXPECT_EQ(raw->unbound, 0);
        EXPECT_EQ(raw->GetRefCount(), 1);
    }
    EXPECT_EQ(g_destroyed, 1);
}

TEST(Object, DefaultsCloneAndRegistry) {
    Core::Ref<Core::Object> o = Core::Object::Create();
    EXPECT_STREQ(o->GetClassName(), "Object");
    EXPECT_EQ(o->GetSize(), 8);
    Core::Ref<Core::Object> c = o->Clone();
    EXPECT_NE(c.Get(), o.Get());
    EXPECT_EQ(c->GetRefCount(), 1);
    Core::Object* made = Core::ClassRegistry::Create("Object");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRefCount(), 0);
    Core::Ref<Core::Object> take = made;
    EXPECT_EQ(Core::ClassRegistry::Create("Nope"), nullptr);
}

TEST(MemoryPool, PoolHeapSplitChunksAndReuse) {
    EXPECT_EQ(Core::MemoryPool::BlockStride(0), 16u);
    EXPECT_EQ(Core::MemoryPool::BlockStride(3), 16u);
    EXPECT_EQ(Core::MemoryPool::BlockStride(17), 32u);

    void* big = Core::MemoryPool::Allocate(4096);
    EXPECT_EQ(Core::MemoryPool::ChunkCount(4096), 0u);
    Core::MemoryPool::Free(big, 4096);
    void* edge = Core::MemoryPool::Allocate(4095);
    EXPECT_EQ(Core::MemoryPool::ChunkCount(4095), 1u);
    Core::MemoryPool::Free(edge, 4095);

    const std::size_t size = 1234;  // a size no other test uses
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) blocks.push_back(Core::MemoryPool::Allocate(size));
    EXPECT_EQ(Core::MemoryPool::ChunkCount(size), 1u);
    for (void* b : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    blocks.push_back(Core::MemoryPool::Allocate(size));
    EXPECT_EQ(Core::MemoryPool::ChunkCount(size), 2u);

    void* last = blocks.back();
    Core::MemoryPool::Free(last, size);
    EXPECT_EQ(Core::MemoryPool::Allocate(size), last);  // last freed, first reused
    for (void* b : blocks) Core::MemoryPool::Free(b, size);
}

// A size class gives freed blocks first (the last freed first), then the
// blocks of its newest chunk that were never handed out, in address order
// a stride apart; a new chunk comes only when both run out.
TEST(MemoryPool, FreedBlocksFirstThenTheUnusedOnesInAddressOrder) {
    const std::size_t size = 2345;  // a size no other test uses
    const uintptr_t stride = Core::MemoryPool::BlockStride(size);
    auto at = [](void* p) { return reinterpret_cast<uintptr_t>(p); };
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(Core::MemoryPool::Allocate(size));
    EXPECT_EQ(at(blocks[1]), at(blocks[0]) + stride);
    EXPECT_EQ(at(blocks[2]), at(blocks[1]) + stride);
    Core::MemoryPool::Free(blocks[0], size);
    Core::MemoryPool::Free(blocks[1], size);
    EXPECT_EQ(Core::MemoryPool::Allocate(size), blocks[1]) << "the last freed";
    EXPECT_EQ(Core::MemoryPool::Allocate(size), blocks[0]) << "then the one freed before it";
    void* next = Core::MemoryPool::Allocate(size);
    EXPECT_EQ(at(next), at(blocks[2]) + stride) << "then the first never handed out";
    blocks.push_back(next);
    while (blocks.size() < Core::MemoryPool::kBlocksPerChunk) {
        blocks.push_back(Core::MemoryPool::Allocate(size));
        EXPECT_EQ(at(blocks.back()), at(blocks[blocks.size() - 2]) + stride) << "block " << blocks.size() - 1;
    }
    EXPECT_EQ(Core::MemoryPool::ChunkCount(size), 1u);
    blocks.push_back(Core::MemoryPool::Allocate(size));
    EXPECT_EQ(Core::MemoryPool::ChunkCount(size), 2u) << "the 257th block";
    for (void* b : blocks) Core::MemoryPool::Free(b, size);
}

// Blocks of four cache lines or more start on a line, so that an object's
// fields lie on the same lines in every block (node walks read a few fields
// of many objects); smaller blocks keep the 16-byte steps.
TEST(MemoryPool, LargeBlocksStartOnCacheLines) {
    const struct {
        std::size_t size;
        std::size_t stride;
    } rows[] = {
        {240, 240},    // below the threshold: a multiple of 16 only
        {255, 256},    // rounds up to the threshold, still by 16
        {256, 256},    // at the threshold, already whole lines
        {257, 320},    // just above: the next whole line
        {1112, 1152},  // node-sized blocks
        {4095, 4096},  // the largest pooled size
    };
    for (const auto& row : rows) EXPECT_EQ(Core::MemoryPool::BlockStride(row.size), row.stride) << row.size;

    for (std::size_t size : {std::size_t(300), std::size_t(1201)}) {  // sizes no other test uses
        void* first = Core::MemoryPool::Allocate(size);
        void* second = Core::MemoryPool::Allocate(size);
        const auto a = reinterpret_cast<uintptr_t>(first);
        const auto b = reinterpret_cast<uintptr_t>(second);
        EXPECT_EQ(a % Core::MemoryPool::kCacheLine, 0u) << size;
        EXPECT_EQ(b % Core::MemoryPool::kCacheLine, 0u) << size;
        // No block overlaps another.
        EXPECT_GE(a > b ? a - b : b - a, Core::MemoryPool::BlockStride(size)) << size;
        Core::MemoryPool::Free(second, size);
        Core::MemoryPool::Free(first, size);
    }
}

TEST(MemoryPool, FailedAllocationThrowsWithTheLockReleased) {
    static int locks = 0, unlocks = 0;
    int token = 0;
    Core::MemoryLockHooks hooks{[](void*) { ++locks; }, [](void*) { ++unlocks; }, &token};
    Core::SetMemoryLock(&hooks);
    try {
        Core::AllocateObject(static_cast<std::size_t>(1) << 62);
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    Core::SetMemoryLock(nullptr);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(unlocks, 1);
}

// At process exit the pool frees its chunks; statics destroyed after that
// still free their objects, which must not touch the released memory. The
// child ends with _Exit so only the sanitizer's use-after-free check counts.
TEST(MemoryPoolDeathTest, BlocksFreedAfterThePoolIsReleasedAreLeftAlone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            void* early = Core::MemoryPool::Allocate(40);
            Core::MemoryPool::ReleaseAll();
            if (!Core::MemoryPool::IsReleased()) std::_Exit(2);
            Core::MemoryPool::Free(early, 40);
            void* late = Core::MemoryPool::Allocate(40);  // from the heap now
            std::memset(late, 1, 40);
            Core::MemoryPool::Free(late, 40);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

#if defined(__SANITIZE_ADDRESS__)
namespace {
// Objects whose count never drops to zero again: the caller keeps nothing.
__attribute__((noinline)) void LeakObjects(int count) {
    for (int i = 0; i < count; ++i) (new Core::Object())->AddRef();
}
}  // namespace

// In sanitizer builds every engine object is its own heap block, so a
// reference-count leak is a leak LeakSanitizer reports, not a block of a
// pool chunk that stays reachable until exit.
TEST(MemoryPoolDeathTest, SanitizerBuildsReportLeakedObjects) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LeakObjects(1000);
            std::_Exit(__lsan_do_recoverable_leak_check() != 0 ? 3 : 0);
        },
        testing::ExitedWithCode(3), "detected memory leaks");
}
#endif

TEST(Allocator, EngineContainersUseThePool) {
    Core::Vector<int> v;
    for (int i = 0; i < 1000; ++i) v.push_back(i);
    EXPECT_EQ(v[999], 999);
    Core::Map<int, int> m;
    m[3] = 4;
    EXPECT_EQ(m.at(3), 4);
}

namespace {
Core::Object* MakeObject() { return new Core::Object(); }
Core::Object* MakeNothing() { return nullptr; }
}  // namespace

TEST(ClassRegistry, RegisterFillsTheRecordAndANameKeepsItsFirstFactory) {
    const char* name = "ClassRegistryTest::Registered";
    Core::ClassRecord first(name, &MakeObject);
    EXPECT_EQ(first.name, name);
    EXPECT_EQ(first.factory, &MakeObject);
    Core::ClassRecord second(name, &MakeNothing);
    EXPECT_EQ(second.factory, &MakeNothing);
    Core::Ref<Core::Object> made = Core::ClassRegistry::Create(name);
    EXPECT_TRUE(made);  // still the first factory
    Core::ClassRegistry::Register(second, "ClassRegistryTest::Other", &MakeObject);
    EXPECT_STREQ(second.name, "ClassRegistryTest::Other");
    EXPECT_EQ(second.factory, &MakeObject);
    EXPECT_TRUE(Core::ClassRegistry::IsRegistered("ClassRegistryTest::Other"));
}

TEST(ClassRegistry, EachCreateMakesANewObjectAndUnknownNamesStayUnknown) {
    Core::Ref<Core::Object> a = Core::ClassRegistry::Create("Object");
    Core::Ref<Core::Object> b = Core::ClassRegistry::Create("Object");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetRefCount(), 1);
    std::size_t entries = Core::ClassRegistry::Get().size();
    EXPECT_EQ(Core::ClassRegistry::Create("NoSuchClassAnywhere"), nullptr);
    EXPECT_EQ(Core::ClassRegistry::Create(""), nullptr);
    EXPECT_EQ(Core::ClassRegistry::Get().size(), entries);
}
