#pragma once
// Column-major 4x4 matrix of the renderer: element (r, c) is m[4c + r];
// points are columns multiplied from the right; translation in m12..m14.
// The operations the scene graph runs per node and per frame are defined
// here, inline: the compiler keeps their operands in registers and folds
// multiplications by constant ones, which leaves every float as it was.
#include <cstring>

#include "Math_Lanes.h"
#include "Math_Vector3D.h"
#include "Math_Vector4D.h"

namespace Core {
class File;
}

namespace Math {

class Matrix4x4 {
public:
    float m[16];

    Matrix4x4() { SetIdentity(); }
    Matrix4x4(const Matrix4x4&) = default;
    Matrix4x4& operator=(const Matrix4x4&) = default;

    void SetIdentity();
    static Matrix4x4& MakeIdentity(Matrix4x4& out);

    // out = this x other (other applies first); out may be this or other.
    Matrix4x4& Multiply(Matrix4x4& out, const Matrix4x4& other) const;
    void Transpose();
    float Determinant() const;
    static Matrix4x4& MultiplyScalar(Matrix4x4& out, const Matrix4x4& m, float s);
    // In place; unchanged when the determinant is exactly 0.
    void Invert();
    // out = inverse of m, or a copy of m when |determinant| < 0.0005.
    static Matrix4x4& Inverse(Matrix4x4& out, const Matrix4x4& m);

    static Matrix4x4& MakeScale(Matrix4x4& out, float sx, float sy, float sz);
    static Matrix4x4& MakeTranslation(Matrix4x4& out, float tx, float ty, float tz);
    static Matrix4x4& MakeRotationZ(Matrix4x4& out, float degrees);
    static Matrix4x4& MakePerspective(Matrix4x4& out, float fovY, float aspect, float zNear, float zFar);
    // Depth range -1 to 1.
    static Matrix4x4& MakeOrtho2D(Matrix4x4& out, float left, float right, float bottom, float top);

    // x, y, z of m x (v, 1); no division by w.
    static Vector3D& TransformPoint(Vector3D& out, const Matrix4x4& m, const Vector3D& v);
    // TransformPoint of count points, the same floats; out may be in.
    static void TransformPoints(Vector3D* out, const Matrix4x4& m, const Vector3D* in, int count);
    static Vector4D& TransformVector4(Vector4D& out, const Matrix4x4& m, const Vector4D& v);

    // 64 bytes, m0 to m15 as little-endian floats, moved in one transfer.
    static Core::File& Write(Core::File& file, const Matrix4x4& m);
    static Core::File& Read(Core::File& file, Matrix4x4& m);

private:
    // The 16 cofactors, transposed (the adjugate), and the determinant.
    float Adjugate(float adjugate[16]) const;
};

inline void Matrix4x4::SetIdentity() {
    for (float& v : m) v = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

inline Matrix4x4& Matrix4x4::Multiply(Matrix4x4& out, const Matrix4x4& other) const {
    // Each element sums its four products in order, starting from 0 (the
    // renderer's batches rely on this order: it is the OpenGL driver's).
    // Written out per column so that the rows go four at a time.
    float r[16];
    for (int col = 0; col < 4; ++col) {
        const float* b = &other.m[4 * col];
        for (int row = 0; row < 4; ++row)
            r[4 * col + row] = (((0.0f + m[row] * b[0]) + m[4 + row] * b[1]) + m[8 + row] * b[2]) + m[12 + row] * b[3];
    }
    std::memcpy(out.m, r, sizeof r);
    return out;
}

inline Matrix4x4& Matrix4x4::MakeScale(Matrix4x4& out, float sx, float sy, float sz) {
    out.SetIdentity();
    out.m[0] = sx;
    out.m[5] = sy;
    out.m[10] = sz;
    return out;
}

inline Matrix4x4& Matrix4x4::MakeTranslation(Matrix4x4& out, float tx, float ty, float tz) {
    out.SetIdentity();
    out.m[12] = tx;
    out.m[13] = ty;
    out.m[14] = tz;
    return out;
}

inline Vector3D& Matrix4x4::TransformPoint(Vector3D& out, const Matrix4x4& m, const Vector3D& v) {
    const float* e = m.m;
    const float x = e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12];
    const float y = e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13];
    const float z = e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14];
    out.Set(x, y, z);
    return out;
}

inline void Matrix4x4::TransformPoints(Vector3D* out, const Matrix4x4& m, const Vector3D* in, int count) {
    // Lane j sums the products of row j in TransformPoint's order.
    const Lanes c0 = LoadLanes(m.m), c1 = LoadLanes(m.m + 4), c2 = LoadLanes(m.m + 8), c3 = LoadLanes(m.m + 12);
    for (int i = 0; i < count; ++i) {
        const Vector3D& v = in[i];
        StorePoint(out[i], ((c0 * v.x + c1 * v.y) + c2 * v.z) + c3);
    }
}

}  // namespace Math
