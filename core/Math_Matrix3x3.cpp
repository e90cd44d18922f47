/*
 * Out-of-line members of the row-major 3x3 matrix: the copy, the scalar products, the inverse as
 * adjugate over determinant, a point transform that reads the translation from the bottom row, and
 * the nine-float file form. Each static writes into its out or destination argument and returns
 * it, so calls can chain.
 */
#include "Math_Matrix3x3.h"

#include <cmath>

#include "Core_File.h"

namespace Math {

Matrix3x3& Matrix3x3::Assign(const Matrix3x3& other) {
    if (this != &other) {
        for (int i = 0; i < 9; ++i) m[i] = other.m[i];
    }
    return *this;
}

Matrix3x3& Matrix3x3::MakeTranslationFromVector(Matrix3x3& out, const Vector2D& v) {
    return MakeTranslation(out, v.x, v.y);
}

Matrix3x3& Matrix3x3::MultiplyScalar(Matrix3x3& out, const Matrix3x3& m, float s) {
    for (int i = 0; i < 9; ++i) out.m[i] = m.m[i] * s;
    return out;
}

Matrix3x3& Matrix3x3::ScalarMultiply(Matrix3x3& out, float s, const Matrix3x3& m) {
    for (int i = 0; i < 9; ++i) out.m[i] = s * m.m[i];
    return out;
}

Matrix3x3& Matrix3x3::Inverse(const Matrix3x3& source, Matrix3x3& destination) {
    const float* m = source.m;
    // The determinant by cofactor expansion along row 0; c is the (0, 0) cofactor, which the
    // adjugate below works out again.
    float c = m[8] * m[4] - m[7] * m[5];
    float det = c * m[0] - (m[8] * m[3] - m[5] * m[6]) * m[1] + (m[7] * m[3] - m[4] * m[6]) * m[2];
    if (-kTolerance < det && det < kTolerance) return destination;
    // The cofactors transposed: entry (r, c) holds the cofactor of element (c, r).
    float adjugate[9] = {
        m[4] * m[8] - m[7] * m[5], m[2] * m[7] - m[8] * m[1], m[5] * m[1] - m[2] * m[4],
        m[6] * m[5] - m[8] * m[3], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[5] * m[0],
        m[7] * m[3] - m[6] * m[4], m[6] * m[1] - m[7] * m[0], m[0] * m[4] - m[3] * m[1],
    };
    // One reciprocal, then nine products, which can round differently from nine divisions by det.
    float inverseDet = 1.0f / det;
    for (int i = 0; i < 9; ++i) destination.m[i] = adjugate[i] * inverseDet;
    return destination;
}

Vector2D& Matrix3x3::TransformPointRowTranslation(Vector2D& out, const Matrix3x3& m, const Vector2D& v) {
    float x = m.m[0] * v.x + m.m[1] * v.y + m.m[6];
    float y = m.m[3] * v.x + m.m[4] * v.y + m.m[7];
    out = Vector2D(x, y);
    return out;
}

void Matrix3x3::Write(Core::File& file) const {
    for (float v : m) file.WriteFloat(v);
}

void Matrix3x3::Read(Core::File& file) {
    for (float& v : m) v = file.ReadFloat();
}

}  // namespace Math
