#include "Core_Memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define AMBLE_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define AMBLE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
// Sanitizer builds give every engine allocation its own heap block: a pooled
// chunk stays reachable until exit, so LeakSanitizer would never report an
// object whose count did not reach zero, and AddressSanitizer could not tell
// a freed block from a reused one. The pool itself keeps its own tests.
constexpr bool kEngineBlocksOnHeap = true;
#else
constexpr bool kEngineBlocksOnHeap = false;
#define AMBLE_POISON(p, n) ((void)(p), (void)(n))
#define AMBLE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Core {

namespace {

MemoryLockHooks g_lock{nullptr, nullptr, nullptr};

struct Chunk {
    unsigned char* blocks;
    Chunk* next;
};

// Blocks come from the free list (freed ones, the last freed first), else
// from the newest chunk's blocks never handed out, in address order. A new
// chunk is not written to: threading all its blocks onto the free list
// touched every page of it at once, so the one allocation that crossed a
// multiple of 256 blocks of a size paid for them all (frames that cloned
// objects took milliseconds).
struct SizeClass {
    Chunk* chunks = nullptr;
    void* freeList = nullptr;
    unsigned char* unused = nullptr;     // the newest chunk's first block never handed out
    unsigned char* unusedEnd = nullptr;  // the end of that chunk
    std::size_t stride = 0;
    std::size_t chunkCount = 0;
};

SizeClass** g_table = nullptr;
bool g_released = false;

// Blocks of several cache lines start on a line and lie a whole number of
// lines apart. A walk that reads the same few fields of many objects of one
// size (the scene graph's update and draw of thousands of nodes) then reads
// lines at one fixed distance, which the memory system serves far better
// than distances that alternate between two line counts.
std::size_t AlignmentFor(std::size_t size) {
    return size >= MemoryPool::kLineAlignedSize ? MemoryPool::kCacheLine : MemoryPool::kAlignment;
}

std::size_t StrideFor(std::size_t size) {
    const std::size_t s = size < sizeof(void*) ? sizeof(void*) : size;
    const std::size_t alignment = AlignmentFor(size);
    return (s + alignment - 1) & ~(alignment - 1);
}

SizeClass** Table() {
    if (!g_table && !g_released) {
        g_table = static_cast<SizeClass**>(std::calloc(MemoryPool::kPooledLimit, sizeof(SizeClass*)));
        if (g_table) std::atexit(&MemoryPool::ReleaseAll);
    }
    return g_table;
}

bool AddChunk(SizeClass& cls) {
    auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk)));
    if (!chunk) return false;
    auto* mem = static_cast<unsigned char*>(
        std::aligned_alloc(AlignmentFor(cls.stride), cls.stride * MemoryPool::kBlocksPerChunk));
    if (!mem) {
        std::free(chunk);
        return false;
    }
    AMBLE_POISON(mem, cls.stride * MemoryPool::kBlocksPerChunk);
    chunk->blocks = mem;
    chunk->next = cls.chunks;
    cls.chunks = chunk;
    cls.unused = mem;
    cls.unusedEnd = mem + cls.stride * MemoryPool::kBlocksPerChunk;
    ++cls.chunkCount;
    return true;
}

// A block of the class, or null when memory is exhausted.
void* TakeBlock(SizeClass& cls) {
    if (void* block = cls.freeList) {
        AMBLE_UNPOISON(block, cls.stride);
        std::memcpy(&cls.freeList, block, sizeof(void*));
        return block;
    }
    if (cls.unused == cls.unusedEnd && !AddChunk(cls)) return nullptr;
    void* block = cls.unused;
    cls.unused += cls.stride;
    AMBLE_UNPOISON(block, cls.stride);
    return block;
}

// Unlocks the memory lock when it leaves scope.
struct ScopedMemoryLock {
    ScopedMemoryLock() { LockMemory(); }
    ~ScopedMemoryLock() { UnlockMemory(); }
    ScopedMemoryLock(const ScopedMemoryLock&) = delete;
    ScopedMemoryLock& operator=(const ScopedMemoryLock&) = delete;
};

}  // namespace

void SetMemoryLock(const MemoryLockHooks* hooks) {
    if (hooks)
        g_lock = *hooks;
    else
        g_lock = MemoryLockHooks{nullptr, nullptr, nullptr};
}

bool HasMemoryLock() { return g_lock.handle != nullptr; }

void LockMemory() {
    if (g_lock.handle && g_lock.lock) g_lock.lock(g_lock.handle);
}

void UnlockMemory() {
    if (g_lock.handle && g_lock.unlock) g_lock.unlock(g_lock.handle);
}

void* MemoryPool::Allocate(std::size_t size) {
    if (size >= kPooledLimit) return std::malloc(size);
    SizeClass** table = Table();
    if (!table) return std::malloc(size ? size : 1);  // pool released at exit
    SizeClass*& entry = table[size];
    if (!entry) {
        entry = static_cast<SizeClass*>(std::malloc(sizeof(SizeClass)));
        if (!entry) return nullptr;
        new (entry) SizeClass();
        entry->stride = StrideFor(size);
    }
    return TakeBlock(*entry);
}

void MemoryPool::Free(void* block, std::size_t size) {
    if (!block) return;
    if (size >= kPooledLimit) {
        std::free(block);
        return;
    }
    if (g_released || !g_table) return;  // its chunk is gone already
    SizeClass* entry = g_table[size];
    if (!entry) return;
    std::memcpy(block, &entry->freeList, sizeof(void*));
    entry->freeList = block;
    AMBLE_POISON(block, entry->stride);
}

std::size_t MemoryPool::ChunkCount(std::size_t size) {
    if (size >= kPooledLimit || !g_table || !g_table[size]) return 0;
    return g_table[size]->chunkCount;
}

std::size_t MemoryPool::BlockStride(std::size_t size) { return size >= kPooledLimit ? size : StrideFor(size); }

void MemoryPool::ReleaseAll() {
    if (!g_table) return;
    for (std::size_t i = 0; i < kPooledLimit; ++i) {
        SizeClass* cls = g_table[i];
        if (!cls) continue;
        for (Chunk* c = cls->chunks; c;) {
            Chunk* next = c->next;
            AMBLE_UNPOISON(c->blocks, cls->stride * kBlocksPerChunk);
            std::free(c->blocks);
            std::free(c);
            c = next;
        }
        std::free(cls);
    }
    std::free(g_table);
    g_table = nullptr;
    g_released = true;
}

bool MemoryPool::IsReleased() { return g_released; }

void* AllocateObject(std::size_t size, const char* /*file*/, int /*line*/) {
    void* p;
    {
        ScopedMemoryLock lock;
        p = kEngineBlocksOnHeap ? std::malloc(size ? size : 1) : MemoryPool::Allocate(size);
    }
    if (!p) throw BadAllocation();
    return p;
}

void FreeObject(void* block, std::size_t size) {
    if (!block) return;
    ScopedMemoryLock lock;
    if (kEngineBlocksOnHeap)
        std::free(block);
    else
        MemoryPool::Free(block, size);
}

void* AllocateBytes(std::size_t size, const char* /*file*/, int /*line*/) {
    void* p;
    {
        ScopedMemoryLock lock;
        p = std::malloc(size ? size : 1);
    }
    if (!p) throw BadAllocation();
    return p;
}

void FreeBytes(void* block) {
    if (!block) return;
    ScopedMemoryLock lock;
    std::free(block);
}

}  // namespace Core
