#pragma once
// FNV-1a, the one hash of the engine, its tools, tests and benchmarks: the
// digests tests pin (saved bytes, table lines, game states, collision
// results), hash-table keys, and the seeds resgen derives from names. A hash
// runs over any number of Add calls; `value` is the hash of every byte added
// so far. Header only, standard library only, so host tools use it too.
//
//   Core::Fnv1a64 hash;               // or Core::Fnv1a32
//   hash.Add(bytes, size).Add("\n");
//   uint64_t digest = hash.value;
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace Core {

template <typename Word>
struct Fnv1a {
    static_assert(std::is_same_v<Word, uint32_t> || std::is_same_v<Word, uint64_t>, "FNV-1a is 32 or 64 bits");
    static constexpr bool kWide = sizeof(Word) == sizeof(uint64_t);
    // The published offset basis and prime of each width.
    static constexpr Word kOffsetBasis = kWide ? static_cast<Word>(14695981039346656037ull) : Word(2166136261u);
    static constexpr Word kPrime = kWide ? static_cast<Word>(1099511628211ull) : Word(16777619u);

    Word value = kOffsetBasis;

    Fnv1a& Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * kPrime;
        return *this;
    }
    Fnv1a& Add(std::string_view text) { return Add(text.data(), text.size()); }
};

using Fnv1a32 = Fnv1a<uint32_t>;
using Fnv1a64 = Fnv1a<uint64_t>;

}  // namespace Core
