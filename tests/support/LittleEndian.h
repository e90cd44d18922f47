#pragma once
// Little-endian field writers of the files and records tests build.
#include <cstdint>
#include <vector>

namespace TestSupport {

inline void PutUInt16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutUInt32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutInt32(std::vector<uint8_t>& out, int32_t v) { PutUInt32(out, static_cast<uint32_t>(v)); }

}  // namespace TestSupport
