#pragma once
// Engine memory: the pooled allocator for engine objects, the process-wide
// memory lock and the engine's container allocator.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace Core {

// The exception every engine allocation throws when memory runs out.
class BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

// The memory lock. It is installed by the first Core::Initializer (through the
// main thread manager) and removed by the last; while none is installed,
// LockMemory and UnlockMemory do nothing.
struct MemoryLockHooks {
    void (*lock)(void* handle);
    void (*unlock)(void* handle);
    void* handle;
};
void SetMemoryLock(const MemoryLockHooks* hooks);  // null removes it
bool HasMemoryLock();
void LockMemory();
void UnlockMemory();

// Fixed-size blocks per exact byte size (0..4095); 256 blocks a chunk; larger
// sizes come from the heap. Blocks are 16-byte aligned with a stride that is a
// multiple of 16; blocks of kLineAlignedSize bytes or more are aligned to a
// cache line, with a stride that is a multiple of it. Takes no lock of its own.
class MemoryPool {
public:
    static constexpr std::size_t kPooledLimit = 4096;  // sizes below this are pooled
    static constexpr std::size_t kBlocksPerChunk = 256;
    static constexpr std::size_t kAlignment = 16;
    static constexpr std::size_t kCacheLine = 64;
    static constexpr std::size_t kLineAlignedSize = 256;

    // Null when memory is exhausted.
    static void* Allocate(std::size_t size);
    // The block must be freed with the size it was allocated with.
    static void Free(void* block, std::size_t size);

    // Introspection for tests and benchmarks.
    static std::size_t ChunkCount(std::size_t size);
    static std::size_t BlockStride(std::size_t size);

    // Frees every chunk (run once at process exit). Afterwards pooled frees
    // are ignored and allocations go to the heap, so statics destroyed later
    // never touch released memory.
    static void ReleaseAll();
    static bool IsReleased();
};

// Locked engine allocation (the class operators of Core::Base use these):
// pool blocks, or one heap block each in sanitizer builds so that the
// sanitizers see every object. Throw BadAllocation, with the lock released,
// when memory runs out.
void* AllocateObject(std::size_t size, const char* file = "unknown", int line = -1);
void FreeObject(void* block, std::size_t size);
// Locked general-purpose heap allocation for engine byte buffers.
void* AllocateBytes(std::size_t size, const char* file = "unknown", int line = -1);
void FreeBytes(void* block);

// The engine's container allocator: pool blocks under the memory lock, so
// worker threads may use engine containers.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw BadAllocation();
        return static_cast<T*>(AllocateObject(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeObject(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const Allocator<U>&) const noexcept {
        return false;
    }
};

template <class T>
using Vector = std::vector<T, Allocator<T>>;
template <class T>
using List = std::list<T, Allocator<T>>;
template <class K, class V, class Less = std::less<K>>
using Map = std::map<K, V, Less, Allocator<std::pair<const K, V>>>;

}  // namespace Core
