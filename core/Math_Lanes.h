#pragma once
// Four floats computed side by side (GCC and Clang vector extensions). Each
// lane rounds exactly as the same scalar operation would, so code written on
// lanes keeps the results of the scalar code it replaces, operation for
// operation; only the order of operations written decides them.
#include <cstdint>
#include <cstring>

#include "Math_Vector3D.h"

namespace Math {

typedef float Lanes __attribute__((vector_size(16)));
// Comparison results: all bits set in lanes where the comparison holds.
typedef int32_t LaneMasks __attribute__((vector_size(16)));

inline Lanes LoadLanes(const float* values) {
    Lanes out;
    std::memcpy(&out, values, sizeof out);
    return out;
}

// x, y, z and 0.
inline Lanes PointLanes(const Vector3D& p) { return Lanes{p.x, p.y, p.z, 0.0f}; }

inline Vector3D& StorePoint(Vector3D& out, const Lanes& lanes) { return out.Set(lanes[0], lanes[1], lanes[2]); }

inline bool AnyLane(const LaneMasks& masks) { return (masks[0] | masks[1] | masks[2] | masks[3]) != 0; }

}  // namespace Math
