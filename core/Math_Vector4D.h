#pragma once
// Homogeneous 4D vector, and the four-float stream form used for colours.
namespace Core {
class File;
}

namespace Math {

class Vector4D {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Vector4D() = default;
    Vector4D(const Vector4D&) = default;
    Vector4D& operator=(const Vector4D&) = default;

    void SetZero() { x = y = z = w = 0.0f; }
    Vector4D& Set(float vx, float vy, float vz, float vw) {
        x = vx;
        y = vy;
        z = vz;
        w = vw;
        return *this;
    }
    Vector4D& Assign(const Vector4D& o) { return Set(o.x, o.y, o.z, o.w); }
};

// Four floats (e.g. red, green, blue, alpha), each a 4-byte little-endian float.
Core::File& WriteFloat4(Core::File& file, const float values[4]);
Core::File& ReadFloat4(Core::File& file, float values[4]);

}  // namespace Math
