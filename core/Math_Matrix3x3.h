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

    // The products, the plain transforms and the point transform are defined
    // below the class, so that the collision tests, which build and apply
    // them for every sub-step, can inline them.
    void SetIdentity();
    Matrix3x3& Assign(const Matrix3x3& other);
    // out = this x other (other applies first to a point); out may be this
    // or other. Returns out.
    Matrix3x3& Multiply(Matrix3x3& out, const Matrix3x3& other) const;

    static Matrix3x3& MakeTranslation(Matrix3x3& out, float tx, float ty);
    static Matrix3x3& MakeTranslationFromVector(Matrix3x3& out, const Vector2D& v);
    // Counter-clockwise for positive angles.
    static Matrix3x3& MakeRotation(Matrix3x3& out, float degrees);
    // The same from the cosine and sine of the angle.
    static Matrix3x3& MakeRotation(Matrix3x3& out, float cosine, float sine);
    // translation(tx, ty) x rotation(degrees): element for element what
    // Multiply gives for the two matrices, without building them.
    static Matrix3x3& MakeTranslationTimesRotation(Matrix3x3& out, float tx, float ty, float degrees);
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

inline void Matrix3x3::SetIdentity() {
    for (float& v : m) v = 0.0f;
    m[0] = m[4] = m[8] = 1.0f;
}

// Element (r, c) = a(r, 0) b(0, c) + a(r, 1) b(1, c) + a(r, 2) b(2, c), summed
// in that order. Spelled out in locals (no array), so that once inlined the
// products stay in registers.
inline Matrix3x3& Matrix3x3::Multiply(Matrix3x3& out, const Matrix3x3& other) const {
    const float* a = m;
    const float* b = other.m;
    const float r0 = a[0] * b[0] + a[1] * b[3] + a[2] * b[6];
    const float r1 = a[0] * b[1] + a[1] * b[4] + a[2] * b[7];
    const float r2 = a[0] * b[2] + a[1] * b[5] + a[2] * b[8];
    const float r3 = a[3] * b[0] + a[4] * b[3] + a[5] * b[6];
    const float r4 = a[3] * b[1] + a[4] * b[4] + a[5] * b[7];
    const float r5 = a[3] * b[2] + a[4] * b[5] + a[5] * b[8];
    const float r6 = a[6] * b[0] + a[7] * b[3] + a[8] * b[6];
    const float r7 = a[6] * b[1] + a[7] * b[4] + a[8] * b[7];
    const float r8 = a[6] * b[2] + a[7] * b[5] + a[8] * b[8];
    out.m[0] = r0;
    out.m[1] = r1;
    out.m[2] = r2;
    out.m[3] = r3;
    out.m[4] = r4;
    out.m[5] = r5;
    out.m[6] = r6;
    out.m[7] = r7;
    out.m[8] = r8;
    return out;
}

inline Matrix3x3& Matrix3x3::MakeTranslation(Matrix3x3& out, float tx, float ty) {
    out.SetIdentity();
    out.m[2] = tx;
    out.m[5] = ty;
    return out;
}

inline Matrix3x3& Matrix3x3::MakeRotation(Matrix3x3& out, float cosine, float sine) {
    for (float& v : out.m) v = 0.0f;
    out.m[0] = cosine;
    out.m[1] = -sine;
    out.m[3] = sine;
    out.m[4] = cosine;
    out.m[8] = 1.0f;
    return out;
}

inline Matrix3x3& Matrix3x3::MakeRotation(Matrix3x3& out, float degrees) {
    const float t = degrees * 0.017453292f;
    // No turn is the common case: cos(+-0) is 1 and sin(+-0) is +-0 exactly.
    if (t == 0.0f) return MakeRotation(out, 1.0f, t);
    return MakeRotation(out, std::cos(t), std::sin(t));
}

// The sums of Multiply with the elements of both matrices written in: the
// constant terms fold where that is exact and stay where they are not
// (0 x s is not 0 when s is not finite).
inline Matrix3x3& Matrix3x3::MakeTranslationTimesRotation(Matrix3x3& out, float tx, float ty, float degrees) {
    const float t = degrees * 0.017453292f;
    const float c = t == 0.0f ? 1.0f : std::cos(t);
    const float s = t == 0.0f ? t : std::sin(t);
    out.m[0] = 1.0f * c + 0.0f * s + tx * 0.0f;
    out.m[1] = 1.0f * -s + 0.0f * c + tx * 0.0f;
    out.m[2] = 1.0f * 0.0f + 0.0f * 0.0f + tx * 1.0f;
    out.m[3] = 0.0f * c + 1.0f * s + ty * 0.0f;
    out.m[4] = 0.0f * -s + 1.0f * c + ty * 0.0f;
    out.m[5] = 0.0f * 0.0f + 1.0f * 0.0f + ty * 1.0f;
    out.m[6] = 0.0f * c + 0.0f * s + 1.0f * 0.0f;
    out.m[7] = 0.0f * -s + 0.0f * c + 1.0f * 0.0f;
    out.m[8] = 0.0f * 0.0f + 0.0f * 0.0f + 1.0f * 1.0f;
    return out;
}

inline Vector2D& Matrix3x3::TransformPoint(Vector2D& out, const Matrix3x3& m, const Vector2D& v) {
    const float x = m.m[0] * v.x + m.m[1] * v.y + m.m[2];
    const float y = m.m[3] * v.x + m.m[4] * v.y + m.m[5];
    out = Vector2D(x, y);
    return out;
}

}  // namespace Math
