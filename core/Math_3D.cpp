// 3D math of the renderer and the scene graph: vectors, quaternions, 4x4
// matrices, planes, bounding boxes and the view frustum.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Core_File.h"
#include "Math_Frustum.h"
#include "Math_Matrix4x4.h"
#include "Math_Plane.h"
#include "Math_Quaternion.h"
#include "Math_Vector2D.h"
#include "Math_Vector3D.h"
#include "Math_Vector4D.h"
#include "Orvane_ViewFrustum.h"

namespace Math {

// ---------------------------------------------------------------- Vector3D

float Vector3D::Length() const { return std::sqrt(x * x + y * y + z * z); }

// A zero-length vector is left as it is rather than divided by zero, so the result is not always
// unit length.
void Vector3D::Normalize() {
    float length = Length();
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
}

// A point within 0.05 of plane.point counts as Intersecting whatever its side; otherwise the sign
// of the dot with the normal decides, and only the sign is used, so the normal need not be unit
// length.
int Vector3D::ClassifyToPlane(const Plane& plane) const {
    Vector3D v = Subtract(plane.point);
    if (v.Length() < 0.05f) return Intersecting;
    float s = v.Dot(plane.normal);
    if (s > 0.0f) return InFront;
    if (s < 0.0f) return Behind;
    return Intersecting;
}

// ---------------------------------------------------------------- Vector4D

Core::File& WriteFloat4(Core::File& file, const float values[4]) {
    for (int i = 0; i < 4; ++i) file.WriteFloat(values[i]);
    return file;
}

Core::File& ReadFloat4(Core::File& file, float values[4]) {
    for (int i = 0; i < 4; ++i) values[i] = file.ReadFloat();
    return file;
}

// -------------------------------------------------------------- Quaternion

Quaternion& Quaternion::Assign(const Quaternion& other) {
    if (this != &other) {
        w = other.w;
        x = other.x;
        y = other.y;
        z = other.z;
    }
    return *this;
}

// Hamilton product this * q, stored into this; the components are copied first because w is
// overwritten before the x, y and z lines read it. Example: i * j gives z = 1 and the rest 0, that
// is k.
Quaternion& Quaternion::MultiplyAssign(const Quaternion& q) {
    const float w1 = w, x1 = x, y1 = y, z1 = z;
    const float w2 = q.w, x2 = q.x, y2 = q.y, z2 = q.z;
    w = w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2;
    x = w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2;
    y = w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2;
    z = w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2;
    return *this;
}

void Quaternion::Normalize() {
    float n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n == 0.0f) return;
    float inverse = 1.0f / n;
    w *= inverse;
    x *= inverse;
    y *= inverse;
    z *= inverse;
}

// Does no normalizing of its own, so q should be unit length; the fourth row and column are the
// identity's, so the result holds no translation.
Matrix4x4& Quaternion::ToMatrix(const Quaternion& q, Matrix4x4& out) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    float* m = out.m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (x * z + w * y);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y + w * z);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z - w * x);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z - w * y);
    m[9] = 2.0f * (y * z + w * x);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return out;
}

Quaternion& Quaternion::FromAxisAngle(Quaternion& out, Vector3D& axis, float degrees) {
    // 0.008726646 is pi / 360, giving half the angle in radians: 90 degrees gives h = pi / 4, so w
    // = cos(h) ≈ 0.7071 and the axis part is scaled by sin(h) ≈ 0.7071.
    float h = degrees * 0.008726646f;
    // The caller's axis is normalized in place and so changes; a zero axis stays zero, leaving
    // only w.
    axis.Normalize();
    float s = std::sin(h);
    out.w = std::cos(h);
    out.x = s * axis.x;
    out.y = s * axis.y;
    out.z = s * axis.z;
    out.Normalize();
    return out;
}

// --------------------------------------------------------------- Matrix4x4

Matrix4x4& Matrix4x4::MakeIdentity(Matrix4x4& out) {
    out.SetIdentity();
    return out;
}

// Only the upper triangle (c > r) is visited, six swaps in all; visiting every c would swap each
// pair back.
void Matrix4x4::Transpose() {
    for (int r = 0; r < 4; ++r) {
        for (int c = r + 1; c < 4; ++c) {
            float t = m[4 * c + r];
            m[4 * c + r] = m[4 * r + c];
            m[4 * r + c] = t;
        }
    }
}

// Fills inv with the adjugate, so inv divided by the returned determinant is the inverse;
// Determinant, Invert and Inverse all get their results from here.
float Matrix4x4::Adjugate(float inv[16]) const {
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // Expansion along the first column.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

float Matrix4x4::Determinant() const {
    float adjugate[16];
    return Adjugate(adjugate);
}

Matrix4x4& Matrix4x4::MultiplyScalar(Matrix4x4& out, const Matrix4x4& m, float s) {
    for (int i = 0; i < 16; ++i) out.m[i] = m.m[i] * s;
    return out;
}

// Only an exactly zero determinant leaves the matrix unchanged; a nearly singular one is still
// inverted, unlike in Inverse, which uses a tolerance.
void Matrix4x4::Invert() {
    float adjugate[16];
    float det = Adjugate(adjugate);
    if (det == 0.0f) return;
    float inverse = 1.0f / det;
    for (int i = 0; i < 16; ++i) m[i] = adjugate[i] * inverse;
}

// A determinant within plus or minus kTolerance makes out a copy of source; since the adjugate
// goes to a local array before out is written, out may be source itself.
Matrix4x4& Matrix4x4::Inverse(Matrix4x4& out, const Matrix4x4& source) {
    float adjugate[16];
    float det = source.Adjugate(adjugate);
    if (-kTolerance < det && det < kTolerance) {
        if (&out != &source) out = source;
        return out;
    }
    float inverse = 1.0f / det;
    for (int i = 0; i < 16; ++i) out.m[i] = adjugate[i] * inverse;
    return out;
}

Matrix4x4& Matrix4x4::MakeRotationZ(Matrix4x4& out, float degrees) {
    // 0.017453292 is pi / 180. With the column-major indexing of TransformVector4, m[1] = s puts
    // sin into row 1 of column 0, so 90 degrees takes the x axis (1, 0) to the y axis (0, 1).
    float t = degrees * 0.017453292f;
    float c = std::cos(t);
    float s = std::sin(t);
    for (float& v : out.m) v = 0.0f;
    out.m[0] = c;
    out.m[1] = s;
    out.m[4] = -s;
    out.m[5] = c;
    out.m[10] = 1.0f;
    out.m[15] = 1.0f;
    return out;
}

Matrix4x4& Matrix4x4::MakePerspective(Matrix4x4& out, float fovY, float aspect, float zNear, float zFar) {
    // f is the cotangent of half fovY, given in degrees: fovY 90 gives f = 1. The layout is the
    // OpenGL gluPerspective matrix, where z = -zNear ends at -1 after division by w and z = -zFar
    // at +1.
    const float f = static_cast<float>(1.0 / std::tan(static_cast<double>(fovY) * 0.5 * 0.017453292519943295));
    for (float& v : out.m) v = 0.0f;
    out.m[0] = f / aspect;
    out.m[5] = f;
    out.m[10] = (zNear + zFar) / (zNear - zFar);
    out.m[11] = -1.0f;
    out.m[14] = 2.0f * zNear * zFar / (zNear - zFar);
    return out;
}

// The glOrtho matrix with near -1 and far 1: left 0, right 640 gives m[0] = 2 / 640 and m[12] =
// -1, so x = 0 maps to -1 and x = 640 to 1.
Matrix4x4& Matrix4x4::MakeOrtho2D(Matrix4x4& out, float left, float right, float bottom, float top) {
    for (float& v : out.m) v = 0.0f;
    out.m[0] = 2.0f / (right - left);
    out.m[5] = 2.0f / (top - bottom);
    out.m[10] = -1.0f;
    out.m[12] = (right + left) / (left - right);
    out.m[13] = (top + bottom) / (bottom - top);
    out.m[15] = 1.0f;
    return out;
}

// Column-major: row r, column c is m[4 * c + r]; results go to locals first, so out may be the
// same vector as v.
Vector4D& Matrix4x4::TransformVector4(Vector4D& out, const Matrix4x4& m, const Vector4D& v) {
    const float* e = m.m;
    float x = e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12] * v.w;
    float y = e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13] * v.w;
    float z = e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14] * v.w;
    float w = e[3] * v.x + e[7] * v.y + e[11] * v.z + e[15] * v.w;
    out.Set(x, y, z, w);
    return out;
}

// Each float's bit pattern goes out as four little-endian bytes, low byte first, 64 bytes in all,
// so the file does not depend on the host's byte order.
Core::File& Matrix4x4::Write(Core::File& file, const Matrix4x4& m) {
    uint8_t bytes[64];
    for (int i = 0; i < 16; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &m.m[i], 4);
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    file.Write(bytes, sizeof bytes);
    return file;
}

Core::File& Matrix4x4::Read(Core::File& file, Matrix4x4& m) {
    uint8_t bytes[64];
    file.Read(bytes, sizeof bytes);  // zero-filled when the file is short
    for (int i = 0; i < 16; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
        std::memcpy(&m.m[i], &bits, 4);
    }
    return file;
}

// ------------------------------------------------------------------- Plane

void Plane::SetCoefficients(float pa, float pb, float pc, float pd) {
    a = pa;
    b = pb;
    c = pc;
    d = pd;
    normal.Set(pa, pb, pc);
    // The stored point is the one on the plane with two coordinates zero, trying z, then y, then
    // x: (0, 0, 1, -5) gives point (0, 0, 5). With all three below kTolerance, point keeps its
    // earlier value.
    if (std::fabs(pc) >= kTolerance)
        point.Set(0.0f, 0.0f, -pd / pc);
    else if (std::fabs(pb) >= kTolerance)
        point.Set(0.0f, -pd / pb, 0.0f);
    else if (std::fabs(pa) >= kTolerance)
        point.Set(-pd / pa, 0.0f, 0.0f);
}

void Plane::SetPointNormal(const Vector3D& p, const Vector3D& n) {
    point = p;
    normal = n;
    a = n.x;
    b = n.y;
    c = n.z;
    // d = -dot(p, n), so a*x + b*y + c*z + d is zero at p: p (0, 0, 5) with n (0, 0, 1) gives d =
    // -5. The normal is not normalized.
    d = -(p.x * n.x + p.y * n.y + p.z * n.z);
}

// ----------------------------------------------------------------- Frustum

namespace {

// Two heap Frustum records owned here, made by CreateFrustumScratch and freed by
// FreeFrustumScratch; MergePair overwrites both on each call.
FrustumList* gScratch = nullptr;

inline Vector3D CrossOf(const Vector3D& u, const Vector3D& v) { return Vector3D::Cross(u.x, u.y, u.z, v.x, v.y, v.z); }

}  // namespace

Frustum& Frustum::MergeList(Frustum& result, const FrustumList& list, float margin) {
    // Built apart from result, which may be one of the listed records.
    Frustum out;
    // An empty list, or one whose first entry is null, gives a default Frustum; nulls later in the
    // list are skipped.
    if (list.empty() || list.front() == nullptr) {
        result = out;
        return result;
    }
    Vector3D lo = list.front()->corners[0];
    Vector3D hi = lo;
    for (const Frustum* box : list)
        if (box != nullptr) Extend(lo, hi, box->corners, 8);
    // A negative margin counts as zero, so the box never shrinks inside its corners.
    out.SetAxisAlignedCorners(lo, hi, margin < 0.0f ? 0.0f : margin);
    out.SetFacePlanes();
    result = out;
    return result;
}

// Corners 0 to 3 lie on the high-y face and 4 to 7 on the low-y face, in the order ViewFrustum
// uses; the center is taken without the margin g.
void Frustum::SetAxisAlignedCorners(const Vector3D& lo, const Vector3D& hi, float g) {
    center.Set((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
    const float xp = hi.x + g, xm = lo.x - g;
    const float yp = hi.y + g, ym = lo.y - g;
    const float zp = hi.z + g, zm = lo.z - g;
    Vector3D* c = corners;
    c[0].Set(xp, yp, zp);
    c[1].Set(xm, yp, zp);
    c[2].Set(xm, yp, zm);
    c[3].Set(xp, yp, zm);
    c[4].Set(xp, ym, zp);
    c[5].Set(xm, ym, zp);
    c[6].Set(xm, ym, zm);
    c[7].Set(xp, ym, zm);
}

// Each plane passes through a corner with the cross product of two edges as normal. Traced through
// the corner order, the normals point out of the box, in the order +y, -y, +z, -z, +x, -x, and are
// not unit length.
void Frustum::SetFacePlanes() {
    const Vector3D* c = corners;
    planes[0].SetPointNormal(c[0], CrossOf(c[3].Subtract(c[0]), c[1].Subtract(c[0])));
    planes[1].SetPointNormal(c[4], CrossOf(c[5].Subtract(c[4]), c[7].Subtract(c[4])));
    planes[2].SetPointNormal(c[4], CrossOf(c[0].Subtract(c[4]), c[5].Subtract(c[4])));
    planes[3].SetPointNormal(c[6], CrossOf(c[2].Subtract(c[6]), c[7].Subtract(c[6])));
    planes[4].SetPointNormal(c[4], CrossOf(c[7].Subtract(c[4]), c[0].Subtract(c[4])));
    planes[5].SetPointNormal(c[5], CrossOf(c[1].Subtract(c[5]), c[6].Subtract(c[5])));
}

// With a scratch list, first and second are copied into its two records; either way out may be
// first or second, because MergeList builds into its own local before assigning.
Frustum& Frustum::MergePair(Frustum& out, const Frustum& first, const Frustum& second, float margin) {
    if (gScratch == nullptr || gScratch->size() < 2) {
        // No scratch list: merge through a local one.
        Frustum a = first;
        Frustum b = second;
        FrustumList local;
        local.push_back(&a);
        local.push_back(&b);
        return MergeList(out, local, margin);
    }
    *(*gScratch)[0] = first;
    *(*gScratch)[1] = second;
    return MergeList(out, *gScratch, margin);
}

void CreateFrustumScratch() {
    if (gScratch != nullptr) return;
    FrustumList* list = new FrustumList();
    list->push_back(new Frustum());
    list->push_back(new Frustum());
    gScratch = list;
}

// Afterwards gScratch is null, so MergePair takes its local path and a second call does nothing.
void FreeFrustumScratch() {
    if (gScratch == nullptr) return;
    for (Frustum* box : *gScratch) delete box;
    delete gScratch;
    gScratch = nullptr;
}

FrustumList* GetFrustumScratch() { return gScratch; }

}  // namespace Math

namespace Orvane {

using Math::Matrix4x4;
using Math::Plane;
using Math::Vector3D;
using Math::Vector4D;

namespace {

// (a, b, c, d) / |(a, b, c)| into the plane.
void SetNormalized(Plane& plane, float a, float b, float c, float d) {
    // Dividing all four by the length of (a, b, c) makes a*x + b*y + c*z + d the signed distance
    // from the plane.
    float length = std::sqrt(a * a + b * b + c * c);
    plane.SetCoefficients(a / length, b / length, c / length, d / length);
}

}  // namespace

void ViewFrustum::SetFromProjection(const Matrix4x4& p) {
    projection = p;
    const float* e = p.m;
    // Near and far come back from e[10] = (n + f) / (n - f) and e[14] = 2nf / (n - f).
    // MakePerspective(90, 1, 1, 100) gives n = 1 and f = 100, then r = t = 1, and 100 at the far
    // plane.
    float n = e[14] / (e[10] - 1.0f);
    float f = e[14] / (e[10] + 1.0f);
    float r = n * (e[8] + 1.0f) / e[0];
    float t = n * (e[9] + 1.0f) / e[5];
    float farR = r * f / n;
    float farT = t * f / n;

    // Same layout as SetAxisAlignedCorners: 0 and 1 on the near face at +t, 2 and 3 on the far
    // face, then the same four at -t.
    corners[0].Set(r, t, -n);
    corners[1].Set(-r, t, -n);
    corners[2].Set(-farR, farT, -f);
    corners[3].Set(farR, farT, -f);
    corners[4].Set(r, -t, -n);
    corners[5].Set(-r, -t, -n);
    corners[6].Set(-farR, -farT, -f);
    corners[7].Set(farR, -farT, -f);

    // Row i of P is (P[i], P[4 + i], P[8 + i], P[12 + i]).
    auto row = [e](int i, int k) { return e[4 * k + i]; };
    // Each plane is row 3 plus or minus row i, the clip test -w <= x_i <= w taken back before
    // projection; points inside give positive values, so they lie InFront of every plane.
    auto combine = [&](Plane& plane, int i, float sign) {
        SetNormalized(plane, row(3, 0) + sign * row(i, 0), row(3, 1) + sign * row(i, 1), row(3, 2) + sign * row(i, 2),
                      row(3, 3) + sign * row(i, 3));
    };
    combine(planes[0], 1, -1.0f);  // top
    combine(planes[1], 1, 1.0f);   // bottom
    combine(planes[2], 2, 1.0f);   // near
    combine(planes[3], 2, -1.0f);  // far
    combine(planes[4], 0, -1.0f);  // right
    combine(planes[5], 0, 1.0f);   // left
}

// Plane coefficients move by the inverse transpose of matrix while the corners move by matrix
// itself; each call moves the frustum from where it stands, so calls compose.
void ViewFrustum::SetPlanes(const Matrix4x4& matrix) {
    Matrix4x4 l = matrix;
    l.Invert();
    l.Transpose();
    for (Plane& plane : planes) {
        Vector4D v;
        v.Set(plane.a, plane.b, plane.c, plane.d);
        Vector4D moved;
        Matrix4x4::TransformVector4(moved, l, v);
        SetNormalized(plane, moved.x, moved.y, moved.z, moved.w);
    }
    for (Vector3D& corner : corners) {
        Vector3D moved;
        Matrix4x4::TransformPoint(moved, matrix, corner);
        corner = moved;
    }
}

// Outside as soon as all eight corners are Behind one plane, Intersecting if some plane has only
// part of them Behind, otherwise Inside.
int ViewFrustum::ClassifyBox(const Math::Frustum& box) const {
    // Four corners a vector, by coordinate, so that each plane tests all
    // eight at once.
    using Math::Lanes;
    const Vector3D* c = box.corners;
    const Lanes xs[2] = {{c[0].x, c[1].x, c[2].x, c[3].x}, {c[4].x, c[5].x, c[6].x, c[7].x}};
    const Lanes ys[2] = {{c[0].y, c[1].y, c[2].y, c[3].y}, {c[4].y, c[5].y, c[6].y, c[7].y}};
    const Lanes zs[2] = {{c[0].z, c[1].z, c[2].z, c[3].z}, {c[4].z, c[5].z, c[6].z, c[7].z}};
    int result = Math::Inside;
    for (const Plane& plane : planes) {
        const Vector3D& p = plane.point;
        const Vector3D& n = plane.normal;
        // A corner is Behind only on the back side (ClassifyToPlane's
        // Subtract and Dot, in their order): a plane with no corner there
        // has none Behind.
        Math::LaneMasks backSide = {0, 0, 0, 0};
        for (int h = 0; h < 2; ++h)
            backSide |= ((xs[h] - p.x) * n.x + (ys[h] - p.y) * n.y) + (zs[h] - p.z) * n.z < 0.0f;
        // No lane on the back side means no corner can be Behind this plane, so the exact count is
        // skipped.
        if (!Math::AnyLane(backSide)) continue;
        int behind = 0;
        // The exact count applies ClassifyToPlane's 0.05 rule as well, so a corner the lanes put
        // on the back side may still not count as Behind.
        for (const Vector3D& corner : box.corners) behind += corner.ClassifyToPlane(plane) == Math::Behind;
        if (behind == 8) return Math::Outside;
        if (behind > 0) result = Math::Intersecting;
    }
    return result;
}

}  // namespace Orvane
