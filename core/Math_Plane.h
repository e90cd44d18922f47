#pragma once
// Plane a x + b y + c z + d = 0 with a reference point and its (not
// necessarily unit) normal (a, b, c).
#include "Math_Vector3D.h"

namespace Math {

class Plane {
public:
    Vector3D point;
    Vector3D normal;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    Plane() = default;

    // Stores the coefficients and normal (a, b, c); puts the reference point
    // on the first axis, in the order z, y, x, whose coefficient is at least
    // the tolerance in size (the point keeps its value when none is).
    void SetCoefficients(float pa, float pb, float pc, float pd);
    // The normal is stored as given, not normalized.
    void SetPointNormal(const Vector3D& p, const Vector3D& n);
};

}  // namespace Math
