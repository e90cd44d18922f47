#pragma once
// 3D vector of the renderer and the scene graph.
#include "Math_Vector2D.h"  // Math::Classification

namespace Math {

class Plane;

class Vector3D {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3D() = default;
    Vector3D(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    Vector3D& Set(float vx, float vy, float vz) {
        x = vx;
        y = vy;
        z = vz;
        return *this;
    }
    Vector3D& Assign(const Vector3D& o) { return Set(o.x, o.y, o.z); }
    Vector3D Subtract(const Vector3D& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3D& AddAssign(const Vector3D& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3D Scale(float s) const { return {x * s, y * s, z * s}; }
    float Dot(const Vector3D& o) const { return x * o.x + y * o.y + z * o.z; }
    float Length() const;
    // Divides by the length unless the length is exactly 0.
    void Normalize();

    // (a, b, c) x (d, e, f)
    static Vector3D Cross(float a, float b, float c, float d, float e, float f) {
        return {b * f - c * e, c * d - a * f, a * e - b * d};
    }

    // Intersecting when this point lies within 0.05 of the plane's reference
    // point; otherwise InFront or Behind by the side the normal points to
    // (Intersecting when exactly on the plane).
    int ClassifyToPlane(const Plane& plane) const;
};

}  // namespace Math
