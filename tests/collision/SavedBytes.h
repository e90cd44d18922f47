#pragma once
// Builders of expected saved records: little-endian fields appended in order.
#include <cstdint>
#include <cstring>
#include <vector>

namespace saved_bytes {

struct Bytes {
    std::vector<uint8_t> v;
    Bytes& I32(int32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
        return *this;
    }
    Bytes& U8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& F(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return I32(static_cast<int32_t>(bits));
    }
    Bytes& Zeros(std::size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
};

}  // namespace saved_bytes
