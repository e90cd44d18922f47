#pragma once
// Rotation quaternion, w first.
namespace Math {

class Matrix4x4;
class Vector3D;

class Quaternion {
public:
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Quaternion() = default;
    Quaternion(float qw, float qx, float qy, float qz) : w(qw), x(qx), y(qy), z(qz) {}

    Quaternion& Assign(const Quaternion& other);
    // this = this x other (Hamilton product).
    Quaternion& MultiplyAssign(const Quaternion& other);
    // Unit length; unchanged when the length is exactly 0.
    void Normalize();

    static Matrix4x4& ToMatrix(const Quaternion& q, Matrix4x4& out);
    // Rotation of `degrees` about axis. Normalizes the caller's axis in place.
    static Quaternion& FromAxisAngle(Quaternion& out, Vector3D& axis, float degrees);
};

}  // namespace Math
