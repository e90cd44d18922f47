#pragma once
// Row-major 3x3 matrix: the 2D affine transform of collision and physics
// objects. Element (r, c) is m[3r + c]; points are columns (x, y, 1)
// multiplied from the right, so the translation sits in m[2] and m[5].
#include "Math_Vector2D.h"

namespace Math {

class Matrix3x3 {
public:
    float m[9];

    Matrix3x3() { SetIdentity(); }
    Matrix3x3(const Matrix3x3&) = default;
    Matrix3x3& operator=(const Matrix3x3&) = default;

    void SetIdentity();
    Matrix3x3& Assign(const Matrix3x3& other);
    // out = this x other (other applies first to a point); out may be this
    // or other. Returns out.
    Matrix3x3& Multiply(Matrix3x3& out, const Matrix3x3& other) const;

    static Matrix3x3& MakeTranslation(Matrix3x3& out, float tx, float ty);
    static Matrix3x3& MakeTranslationFromVector(Matrix3x3& out, const Vector2D& v);
    // Counter-clockwise for positive angles.
    static Matrix3x3& MakeRotation(Matrix3x3& out, float degrees);
    static Matrix3x3& MultiplyScalar(Matrix3x3& out, const Matrix3x3& m, float s);
    static Matrix3x3& ScalarMultiply(Matrix3x3& out, float s, const Matrix3x3& m);
    // Writes the inverse of source into destination; when the determinant
    // lies strictly within the tolerance of 0 the destination keeps its
    // value. Returns destination.
    static Matrix3x3& Inverse(const Matrix3x3& source, Matrix3x3& destination);
    // (m0 x + m1 y + m2, m3 x + m4 y + m5)
    static Vector2D& TransformPoint(Vector2D& out, const Matrix3x3& m, const Vector2D& v);
    // (m0 x + m1 y + m6, m3 x + m4 y + m7): for matrices that keep the
    // translation in the bottom row.
    static Vector2D& TransformPointRowTranslation(Vector2D& out, const Matrix3x3& m, const Vector2D& v);

    // 36 bytes: m0 to m8, little-endian floats.
    void Write(Core::File& file) const;
    void Read(Core::File& file);
};

}  // namespace Math
