#pragma once
// Exact comparisons for code that must keep the very floats of the code it
// replaced: equal bits, or NaN on both sides (a NaN's payload carries no
// result).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace rt {

inline ::testing::AssertionResult SameFloats(const float* a, const float* b, int count) {
    for (int i = 0; i < count; ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) continue;
        uint32_t x, y;
        std::memcpy(&x, &a[i], 4);
        std::memcpy(&y, &b[i], 4);
        if (x != y)
            return ::testing::AssertionFailure()
                   << "float " << i << ": " << a[i] << " (0x" << std::hex << x << ") != " << b[i] << " (0x" << y << ")";
    }
    return ::testing::AssertionSuccess();
}

// The same for records made of floats only (vectors, matrices, boxes).
template <typename T>
::testing::AssertionResult SameFloats(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(float) == 0, "a record of floats");
    return SameFloats(reinterpret_cast<const float*>(&a), reinterpret_cast<const float*>(&b),
                      static_cast<int>(sizeof(T) / sizeof(float)));
}

}  // namespace rt
