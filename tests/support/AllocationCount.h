#pragma once
// Counts heap allocations of a benchmark while `g_countAllocations` is set,
// by replacing the global operator new and delete. Include it in exactly
// one source file of an executable (the replacements are program-wide).
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
bool g_countAllocations = false;
std::size_t g_allocations = 0;
}  // namespace

// Never inlined: a caller that sees std::free under operator delete takes
// it for a mismatch with operator new (-Wmismatched-new-delete).
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (g_countAllocations) ++g_allocations;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
