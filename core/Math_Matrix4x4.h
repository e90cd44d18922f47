#pragma once
// Column-major 4x4 matrix of the renderer: element (r, c) is m[4c + r];
// points are columns multiplied from the right; translation in m12..m14.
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
    static Vector4D& TransformVector4(Vector4D& out, const Matrix4x4& m, const Vector4D& v);

    // 64 bytes, m0 to m15 as little-endian floats, moved in one transfer.
    static Core::File& Write(Core::File& file, const Matrix4x4& m);
    static Core::File& Read(Core::File& file, Matrix4x4& m);

private:
    // The 16 cofactors, transposed (the adjugate), and the determinant.
    float Adjugate(float adjugate[16]) const;
};

}  // namespace Math
