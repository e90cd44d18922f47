#pragma once
// Builders of expected saved records: little-endian fields appended in order
// (with TestFiles.h's field writers), and a field overwritten in place.
#include <cstdint>
#include <cstring>
#include <vector>

#include "TestFiles.h"

namespace saved_bytes {

struct Bytes {
    std::vector<uint8_t> v;
    Bytes& I32(int32_t x) {
        TestSupport::PutInt32(v, x);
        return *this;
    }
    Bytes& U8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& F(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        TestSupport::PutUInt32(v, bits);
        return *this;
    }
    Bytes& Zeros(std::size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
};

// The int32 field at `offset` := value (little-endian).
inline void SetInt32(std::vector<uint8_t>& bytes, std::size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

}  // namespace saved_bytes
