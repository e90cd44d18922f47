#pragma once
// Matrices that tests and benchmarks of the scene build.
#include "Math_Matrix4x4.h"

namespace rt {

inline Math::Matrix4x4 Translation(float x, float y, float z) {
    Math::Matrix4x4 m;
    Math::Matrix4x4::MakeTranslation(m, x, y, z);
    return m;
}

}  // namespace rt
