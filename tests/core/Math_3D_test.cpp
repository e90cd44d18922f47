/*
 * Checks the 3D math types: vectors, planes, quaternions, 4 x 4 matrices and their file form,
 * axis-aligned boxes held as Frustum corners, and the view frustum built from a projection.
 * Matrices store element (row r, column c) at m[4 * c + r], which FromRows fills from rows written
 * as in print, and points transform as column vectors. Box and the view frustum's corners share
 * one order, four corners at high y then four at low y. That shared order lets ClassifyBox be
 * checked against a corner-by-corner rule built on Vector3D::ClassifyToPlane. Several tests feed
 * NaN, infinities and signed zeros to pin exact float results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "Core_File.h"
#include "Math_Frustum.h"
#include "Math_Matrix4x4.h"
#include "Math_Plane.h"
#include "Math_Quaternion.h"
#include "Math_Vector3D.h"
#include "Math_Vector4D.h"
#include "Orvane_ViewFrustum.h"
#include "RecordingFile.h"
#include "SameFloats.h"

namespace {

using Math::Frustum;
using Math::Matrix4x4;
using Math::Plane;
using Math::Quaternion;
using Math::Vector3D;
using Math::Vector4D;

::testing::AssertionResult Near(const Vector3D& a, const Vector3D& b, float eps = 1e-4f) {
    // Compares each component within an absolute eps, so eps 0 demands exact equality; a failure
    // prints both vectors.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") != (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

Matrix4x4 FromRows(std::initializer_list<std::initializer_list<float>> rows) {
    Matrix4x4 m;
    int r = 0;
    for (auto row : rows) {
        int c = 0;
        // Row r, column c lands at m[4 * c + r]: the first row {1, 2, 3, 4} fills m[0], m[4],
        // m[8], m[12], so the last column, the translation, is m[12..15].
        for (float v : row) m.m[4 * c++ + r] = v;
        ++r;
    }
    return m;
}

void ExpectMatrix(const Matrix4x4& m, const Matrix4x4& expected, float eps) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected.m[i], eps) << "element " << i;
}

// An axis-aligned box with its corners in the record's order.
Frustum Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    // Only the corners are set, 0 to 3 at y1 and 4 to 7 at y0, each four going (x1, z1), (x0, z1),
    // (x0, z0), (x1, z0); corner 0 is the high extreme and corner 6 the low one.
    Frustum box;
    box.corners[0].Set(x1, y1, z1);
    box.corners[1].Set(x0, y1, z1);
    box.corners[2].Set(x0, y1, z0);
    box.corners[3].Set(x1, y1, z0);
    box.corners[4].Set(x1, y0, z1);
    box.corners[5].Set(x0, y0, z1);
    box.corners[6].Set(x0, y0, z0);
    box.corners[7].Set(x1, y0, z0);
    return box;
}

}  // namespace

// ----------------------------------------------------------- vectors

TEST(Vector3D, BasicsAndCross) {
    Vector3D v;
    EXPECT_TRUE(Near(v, {0, 0, 0}, 0.0f));
    // Set and AddAssign return the vector itself, while Subtract and Scale return new vectors and
    // leave v at (1, 2, 3), which is why AddAssign then yields (2, 3, 4).
    EXPECT_EQ(&v.Set(1, 2, 3), &v);
    EXPECT_TRUE(Near(v.Subtract({0.5f, 1, -1}), {0.5f, 1, 4}, 0.0f));
    EXPECT_TRUE(Near(v.Scale(2), {2, 4, 6}, 0.0f));
    EXPECT_EQ(&v.AddAssign({1, 1, 1}), &v);
    EXPECT_TRUE(Near(v, {2, 3, 4}, 0.0f));
    EXPECT_TRUE(Near(Vector3D::Cross(1, 0, 0, 0, 1, 0), {0, 0, 1}, 0.0f));
    // Cross(2, 3, 4, 5, 6, 7) = (21 - 24, 20 - 14, 12 - 15) = (-3, 6, -3).
    EXPECT_TRUE(Near(Vector3D::Cross(2, 3, 4, 5, 6, 7), {3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5}, 0.0f));

    Vector3D n(0, 3, 4);
    n.Normalize();
    EXPECT_TRUE(Near(n, {0, 0.6f, 0.8f}, 1e-6f));
    Vector3D tiny(0.0001f, 0, 0);
    tiny.Normalize();  // only an exact zero length is left alone
    EXPECT_TRUE(Near(tiny, {1, 0, 0}, 1e-6f));
    Vector3D zero;
    zero.Normalize();
    EXPECT_TRUE(Near(zero, {0, 0, 0}, 0.0f));

    Vector4D h;
    // A default Vector4D has w = 1; SetZero clears w as well.
    EXPECT_EQ(h.w, 1.0f);
    h.SetZero();
    EXPECT_EQ(h.w, 0.0f);
    Vector4D k;
    k.Assign(h.Set(1, 2, 3, 4));
    EXPECT_EQ(k.z, 3.0f);
    EXPECT_EQ(k.w, 4.0f);
}

// The 0.05 tolerance is measured to the plane's reference point, not along the normal: (0, 0,
// 0.04) counts as on the plane, yet (10, 0, 0.01), only 0.01 off it, gets a side code; off the
// plane, 8 is the side the normal points to and 9 the other.
TEST(Plane, PointClassificationMeasuresToTheReferencePoint) {
    Plane plane;
    plane.SetPointNormal({0, 0, 0}, {0, 0, 1});
    struct Case {
        Vector3D point;
        int code;
    } cases[] = {
        {{0, 0, 0.04f}, 0},   {{0, 0, -0.06f}, 9}, {{10, 0, 0.01f}, 8},
        {{10, 0, -0.01f}, 9}, {{10, 0, 0}, 0},     {{0, 0, 5}, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(c.point.ClassifyToPlane(plane), c.code) << c.point.x << " " << c.point.z;
}

TEST(Plane, SetPointNormalAndSetCoefficients) {
    Plane p;
    // d = -(normal . point) = -(0 * 1 + 0 * 2 + 2 * 3) = -6, with the normal kept at length 2.
    p.SetPointNormal({1, 2, 3}, {0, 0, 2});
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.c, 2.0f);
    EXPECT_EQ(p.d, -6.0f);
    EXPECT_TRUE(Near(p.normal, {0, 0, 2}, 0.0f));  // not normalized

    struct Case {
        float a, b, c, d;
        Vector3D point;
    } cases[] = {
        {0, 2, 0.0001f, 4, {0, -2, 0}},  // c below the tolerance
        {1, 2, 4, 8, {0, 0, -2}},        // z first
        {4, 0.0004f, 0, 8, {-2, 0, 0}},
        {0, 0, -0.0005f, 1, {0, 0, 2000}},
    };
    for (const Case& c : cases) {
        Plane q;
        // The point solves a x + b y + c z + d = 0 along z when c is large enough (1, 2, 4, 8
        // gives z = -8 / 4 = -2; c = -0.0005 gives z = 2000), otherwise along another axis: y = -4
        // / 2 = -2 when c is 0.0001, x = -8 / 4 = -2 when b is 0.0004.
        q.SetCoefficients(c.a, c.b, c.c, c.d);
        EXPECT_TRUE(Near(q.point, c.point, 1e-3f));
        EXPECT_TRUE(Near(q.normal, {c.a, c.b, c.c}, 0.0f));
        EXPECT_EQ(q.d, c.d);
    }
    Plane keep;
    keep.SetPointNormal({7, 8, 9}, {1, 0, 0});
    // With an all-zero normal no axis qualifies, so the old point stays while the normal and d are
    // still replaced.
    keep.SetCoefficients(0, 0, 0, 5);
    EXPECT_TRUE(Near(keep.point, {7, 8, 9}, 0.0f));
    EXPECT_TRUE(Near(keep.normal, {0, 0, 0}, 0.0f));
    EXPECT_EQ(keep.d, 5.0f);
}

// ----------------------------------------------------------- quaternions

TEST(Quaternion, AxisAngleProductAndMatrix) {
    Vector3D axis(0, 0, 2);
    Quaternion q;
    // The angle is in degrees: half of 90 gives w = cos 45 and z = sin 45, both 0.70711, for the z
    // axis.
    EXPECT_EQ(&Quaternion::FromAxisAngle(q, axis, 90), &q);
    EXPECT_TRUE(Near(axis, {0, 0, 1}, 0.0f));  // the caller's axis is normalized
    EXPECT_NEAR(q.w, 0.70711f, 1e-5f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.70711f, 1e-5f);

    // Constructor order is (w, x, y, z); squaring a 90 degree turn about z gives the 180 degree
    // turn (0, 0, 0, 1).
    Quaternion p(0.70711f, 0, 0, 0.70711f);
    EXPECT_EQ(&p.MultiplyAssign(p), &p);  // every term from the values before the call
    EXPECT_NEAR(p.w, 0.0f, 1e-5f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);

    Quaternion a(1, 2, 3, 4), b(5, 6, 7, 8);
    a.MultiplyAssign(b);  // Hamilton product
    // w = 1*5 - 2*6 - 3*7 - 4*8 = -60; x = 1*6 + 2*5 + 3*8 - 4*7 = 12; y = 1*7 - 2*8 + 3*5 + 4*6 =
    // 30; z = 1*8 + 2*7 - 3*6 + 4*5 = 24.
    EXPECT_EQ(a.w, -60.0f);
    EXPECT_EQ(a.x, 12.0f);
    EXPECT_EQ(a.y, 30.0f);
    EXPECT_EQ(a.z, 24.0f);

    Quaternion n(0, 3, 0, 4);
    n.Normalize();
    EXPECT_NEAR(n.x, 0.6f, 1e-6f);
    EXPECT_NEAR(n.z, 0.8f, 1e-6f);
    Quaternion z(0, 0, 0, 0);
    z.Normalize();
    // A zero quaternion is left as it is rather than divided by its zero length.
    EXPECT_EQ(z.w, 0.0f);
    Quaternion c;
    c.Assign(n);
    // Assigning a quaternion to itself keeps its values.
    c.Assign(c);
    EXPECT_EQ(c.x, n.x);

    Matrix4x4 m;
    Quaternion::ToMatrix(q, m);
    Matrix4x4 r;
    Matrix4x4::MakeRotationZ(r, -90);  // the element layout of the record
    // The quaternion for a +90 degree turn gives the matrix MakeRotationZ builds for -90 degrees,
    // the transpose of the +90 one.
    ExpectMatrix(m, r, 1e-5f);
    EXPECT_EQ(m.m[15], 1.0f);
}

// ----------------------------------------------------------- matrices

TEST(Matrix4x4, ProjectionsMatchTheirFormulas) {
    Matrix4x4 p;
    // With f = 1 / tan(60 / 2) = 1.73205: m[5] = f, m[0] = f / (4 / 3) = 1.29904, m[10] = (100 +
    // 1) / (1 - 100) = -1.02020, m[14] = 2 * 100 * 1 / (1 - 100) = -2.02020, and m[11] = -1
    // carries -z into w.
    Matrix4x4::MakePerspective(p, 60, 4.0f / 3.0f, 1, 100);
    EXPECT_NEAR(p.m[5], 1.73205f, 1e-5f);
    EXPECT_NEAR(p.m[0], 1.29904f, 1e-5f);
    EXPECT_NEAR(p.m[10], -1.02020f, 1e-5f);
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_NEAR(p.m[14], -2.02020f, 1e-5f);
    EXPECT_EQ(p.m[15], 0.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(p.m[i], 0.0f) << i;

    Matrix4x4 o;
    Matrix4x4::MakeOrtho2D(o, 0, 800, 0, 600);
    Vector3D corner;
    // The top-right corner maps to (1, 1); z = 1 maps to -1, so depth comes out negated.
    Matrix4x4::TransformPoint(corner, o, {800, 600, 0});
    EXPECT_TRUE(Near(corner, {1, 1, 0}, 1e-6f));
    Matrix4x4::TransformPoint(corner, o, {0, 0, 1});
    EXPECT_TRUE(Near(corner, {-1, -1, -1}, 1e-6f));
}

TEST(Matrix4x4, ProductsTransposeAndTransforms) {
    Matrix4x4 t, r, s, tr;
    Matrix4x4::MakeTranslation(t, 1, 0, 0);
    Matrix4x4::MakeRotationZ(r, 90);
    // Multiply writes t * r into its argument and returns it; the point is turned by r first, (1,
    // 0, 0) to (0, 1, 0), then moved by t to (1, 1, 0).
    EXPECT_EQ(&t.Multiply(tr, r), &tr);
    Vector3D p;
    Matrix4x4::TransformPoint(p, tr, {1, 0, 0});
    EXPECT_TRUE(Near(p, {1, 1, 0}, 1e-6f));  // rotation first

    Matrix4x4::MakeScale(s, 2, 3, 4);
    Matrix4x4::TransformPoint(p, s, {1, 1, 1});
    EXPECT_TRUE(Near(p, {2, 3, 4}, 0.0f));

    Matrix4x4 g = FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    Vector4D v, out;
    v.Set(1, 0, 0, 1);
    // The vector is a column, so the result is column 0 plus column 3: (1 + 4, 5 + 8, 9 + 12, 13 +
    // 16).
    Matrix4x4::TransformVector4(out, g, v);
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(out.y, 13.0f);
    EXPECT_EQ(out.z, 21.0f);
    EXPECT_EQ(out.w, 29.0f);
    Matrix4x4::TransformPoint(p, g, {1, 0, 0});  // no division by w
    EXPECT_TRUE(Near(p, {5, 13, 21}, 0.0f));

    Matrix4x4 gt = g;
    gt.Transpose();
    ExpectMatrix(gt, FromRows({{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}}), 0.0f);

    Matrix4x4 doubled;
    Matrix4x4::MultiplyScalar(doubled, g, 2);
    EXPECT_EQ(doubled.m[7], 2 * g.m[7]);

    Matrix4x4 inPlace = t;
    // Writing the product into the left operand itself gives the same matrix as a separate output.
    inPlace.Multiply(inPlace, r);
    ExpectMatrix(inPlace, tr, 0.0f);
    Matrix4x4 id;
    // MakeIdentity returns the matrix it overwrote, here t.
    ExpectMatrix(Matrix4x4::MakeIdentity(t), id, 0.0f);
}

// Awkward floats: signed zeros, infinities, NaN, values whose products round.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// For every point, TransformPoints on a batch must give what TransformPoint gives for that point
// alone, as judged by rt::SameFloats, across identity, turned and scaled, perspective, awkward and
// cancelling matrices.
TEST(Matrix4x4, TransformPointsGivesTransformPointsFloats) {
    Matrix4x4 turned, scaled, placed, perspective;
    Matrix4x4::MakeRotationZ(turned, 33.3f);
    Matrix4x4::MakeScale(scaled, 32.0f, -0.1f, 1.0f);
    turned.Multiply(placed, scaled);
    placed.m[12] = 400.3f;
    placed.m[13] = -0.0f;
    Matrix4x4::MakePerspective(perspective, 45.0f, 4.0f / 3.0f, 1.0f, 10000.0f);
    Matrix4x4 awkward = FromRows({{-0.0f, 1e-30f, 3.0f, kInf},
                                  {0.1f, -0.0f, kNaN, 0.0f},
                                  {1e30f, 7.0f, 0.3f, -2.5f},
                                  {0.0f, 0.0f, -1.0f, 724.0f}});
    // Sums that cancel: each order of the additions gives another float.
    Matrix4x4 cancelling =
        FromRows({{1e20f, -1e20f, 1.0f, 0.5f}, {0.1f, 0.2f, 0.3f, 1e-9f}, {1, 1e8f, -1e8f, 1}, {0, 0, 0, 1}});
    const Matrix4x4 matrices[] = {Matrix4x4(), placed, perspective, awkward, cancelling};
    const Vector3D points[] = {{0.5f, -0.5f, 0.0f}, {-0.0f, 0.0f, -0.0f},  {1e20f, -3.7f, 0.1f}, {kNaN, 1.0f, 2.0f},
                               {-kInf, 0.0f, 0.0f}, {1e-40f, 5.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    for (int k = 0; k < 5; ++k) {
        Vector3D moved[7];
        Matrix4x4::TransformPoints(moved, matrices[k], points, 7);
        for (int i = 0; i < 7; ++i) {
            Vector3D one;
            Matrix4x4::TransformPoint(one, matrices[k], points[i]);
            EXPECT_TRUE(rt::SameFloats(moved[i], one)) << "matrix " << k << ", point " << i;
        }
    }
    // In place.
    Vector3D inPlace[6] = {points[0], points[1], points[2], points[3], points[4], points[5]};
    // The output array is the input array; point 2 must still match the single-point result for
    // its original value.
    Matrix4x4::TransformPoints(inPlace, placed, inPlace, 6);
    Vector3D expected;
    EXPECT_TRUE(rt::SameFloats(inPlace[2], Matrix4x4::TransformPoint(expected, placed, points[2])));
}

TEST(Matrix4x4, DeterminantAndBothInverses) {
    Matrix4x4 g = FromRows({{2, 0, 0, 1}, {0, 3, 1, 0}, {0, 0, 4, 2}, {1, 0, 0, 1}});
    EXPECT_NEAR(g.Determinant(), 12.0f, 1e-5f);
    // Each row is the previous one plus (4, 4, 4, 4), so the rows are dependent and the
    // determinant comes out exactly 0.
    EXPECT_EQ(FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}).Determinant(), 0.0f);

    Matrix4x4 inverse, product;
    Matrix4x4::Inverse(inverse, g);
    inverse.Multiply(product, g);
    // Inverse times g gives identity within 1e-5, and Invert in place gives the same inverse.
    ExpectMatrix(product, Matrix4x4(), 1e-5f);
    Matrix4x4 inverted = g;
    inverted.Invert();
    ExpectMatrix(inverted, inverse, 1e-6f);

    // Determinant 0.0001: the free form copies, the member inverts.
    Matrix4x4 small;
    // The determinant is 0.01 * 0.01 * 1 = 0.0001, and the inverted diagonal would be 1 / 0.01 =
    // 100.
    Matrix4x4::MakeScale(small, 0.01f, 0.01f, 1);
    Matrix4x4 copy;
    Matrix4x4::Inverse(copy, small);
    ExpectMatrix(copy, small, 0.0f);
    Matrix4x4 big = small;
    big.Invert();
    EXPECT_NEAR(big.m[0], 100.0f, 1e-3f);
    EXPECT_NEAR(big.m[5], 100.0f, 1e-3f);

    Matrix4x4 singular = FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    Matrix4x4 before = singular;
    singular.Invert();
    // Invert leaves a singular matrix unchanged.
    ExpectMatrix(singular, before, 0.0f);
}

TEST(Matrix4x4, SerializedFormIsOneTransferOf64Bytes) {
    Matrix4x4 m;
    Matrix4x4::MakeTranslation(m, 1, -2, 0.5f);
    RecordingFile out;
    // Write returns the file and makes one 64-byte write of the sixteen floats; bytes 48 to 63
    // hold elements 12 to 15, where the translation sits.
    EXPECT_EQ(&Matrix4x4::Write(out, m), &out);
    EXPECT_EQ(out.writes, std::vector<std::size_t>{64});
    ASSERT_EQ(out.GetSize(), 64u);
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().begin() + 4),
              (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin() + 48, out.Bytes().end()),
              (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00,
                                    0x80, 0x3F}));

    RecordingFile in(out.GetData(), out.GetSize());
    Matrix4x4 back = FromRows({{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}});
    // back starts filled with 9s, so every element must come from the read, which is a single
    // 64-byte read.
    Matrix4x4::Read(in, back);
    EXPECT_EQ(in.reads, std::vector<std::size_t>{64});
    ExpectMatrix(back, m, 0.0f);

    Core::MemoryFile shortFile(out.GetData(), 60);
    // A file holding only 60 of the 64 bytes makes the read fail, which the file reports through
    // HasFailed.
    Matrix4x4::Read(shortFile, back);
    EXPECT_TRUE(shortFile.HasFailed());
}

TEST(Float4, FourSeparateFloats) {
    const float colour[4] = {1, -2, 0.5f, 0};
    RecordingFile out;
    // Unlike the matrix, a float array goes out as four 4-byte writes and comes back as four
    // reads.
    EXPECT_EQ(&Math::WriteFloat4(out, colour), &out);
    EXPECT_EQ(out.writes, (std::vector<std::size_t>{4, 4, 4, 4}));
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F,
                                                 0x00, 0x00, 0x00, 0x00}));
    RecordingFile in(out.GetData(), out.GetSize());
    float back[4] = {9, 9, 9, 9};
    Math::ReadFloat4(in, back);
    EXPECT_EQ(in.reads, (std::vector<std::size_t>{4, 4, 4, 4}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], colour[i]);
}

// ----------------------------------------------------------- boxes

TEST(Frustum, MergeListBoundsEveryCornerAndAppliesTheMargin) {
    // a spans x 0..1, y 0..2, z 0..3 and b spans x -4..0.5, y 1..5, z 1..2, so the union is x
    // -4..1, y 0..5, z 0..3 with centre (-1.5, 2.5, 1.5).
    Frustum a = Box(0, 0, 0, 1, 2, 3);
    Frustum b = Box(-4, 1, 1, 0.5f, 5, 2);
    Math::FrustumList list;
    list.push_back(&a);
    list.push_back(&b);

    struct Case {
        float margin, grow;
    } cases[] = {{0, 0}, {-3, 0}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        // Prefilled with 9s so that every corner must be written.
        Frustum out = Box(9, 9, 9, 9, 9, 9);
        EXPECT_EQ(&Frustum::MergeList(out, list, c.margin), &out);
        Frustum expected = Box(-4 - c.grow, 0 - c.grow, 0 - c.grow, 1 + c.grow, 5 + c.grow, 3 + c.grow);
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(Near(out.corners[i], expected.corners[i], 0.0f)) << i;
        EXPECT_TRUE(Near(out.center, {-1.5f, 2.5f, 1.5f}, 0.0f));

        // Outward normals of the faces +y, -y, +z, -z, +x, -x, each through its face.
        const Vector3D outward[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
        for (int i = 0; i < 6; ++i) {
            Vector3D n = out.planes[i].normal;
            n.Normalize();
            EXPECT_TRUE(Near(n, outward[i], 0.0f)) << "plane " << i;
            // The planes face out, so the centre lies Behind each one.
            EXPECT_EQ(out.center.ClassifyToPlane(out.planes[i]), Math::Behind) << "plane " << i;
        }
    }
}

TEST(Frustum, MergePairUsesTheScratchListAndMayWriteOverAnInput) {
    Math::CreateFrustumScratch();
    ASSERT_NE(Math::GetFrustumScratch(), nullptr);
    EXPECT_EQ(Math::GetFrustumScratch()->size(), 2u);
    Frustum parent = Box(0, 0, 0, 1, 1, 1);
    Frustum child = Box(2, -1, 0, 3, 0, 1);
    // parent is both the output and the first input; the merge must still give x 0..3, y -1..1, z
    // 0..1 from parent's original corners.
    Frustum::MergePair(parent, parent, child, 0);
    Frustum expected = Box(0, -1, 0, 3, 1, 1);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Near(parent.corners[i], expected.corners[i], 0.0f)) << i;
    Math::FreeFrustumScratch();
    EXPECT_EQ(Math::GetFrustumScratch(), nullptr);
    Math::FreeFrustumScratch();  // a second free does nothing

    // Without the scratch list the merge still works.
    Frustum out;
    // corners[0] is the maximum (6, 6, 6) and corners[6] the minimum (2, -1, 0) of child and the
    // box at 5..6.
    Frustum::MergePair(out, child, Box(5, 5, 5, 6, 6, 6), 0);
    EXPECT_TRUE(Near(out.corners[0], {6, 6, 6}, 0.0f));
    EXPECT_TRUE(Near(out.corners[6], {2, -1, 0}, 0.0f));
}

// The cases show a value is compared with high first and with low only when not above it, and that
// a comparison involving NaN never widens a bound.
TEST(Frustum, ExtendTakesEachAxisOnItsOwn) {
    struct Case {
        const char* why;
        Vector3D low, high, point;
        Vector3D expectedLow, expectedHigh;
    } cases[] = {
        {"above on x, below on y, inside on z", {0, 0, 0}, {1, 1, 1}, {2, -1, 0.5f}, {0, -1, 0}, {2, 1, 1}},
        // Only a value not above high is compared with low.
        {"above high of a box whose low lies above its high", {5, 0, 0}, {1, 1, 1}, {2, 0, 0}, {5, 0, 0}, {2, 1, 1}},
        {"NaN changes nothing", {0, 0, 0}, {1, 1, 1}, {kNaN, kNaN, kNaN}, {0, 0, 0}, {1, 1, 1}},
        {"NaN bounds stay", {kNaN, 0, 0}, {kNaN, 1, 1}, {-9, 9, 0}, {kNaN, 0, 0}, {kNaN, 9, 1}},
        {"infinities", {0, 0, 0}, {1, 1, 1}, {kInf, -kInf, 0}, {0, -kInf, 0}, {kInf, 1, 1}},
    };
    for (const Case& c : cases) {
        Vector3D low = c.low, high = c.high;
        // One point; the last argument is the count.
        Frustum::Extend(low, high, &c.point, 1);
        EXPECT_TRUE(rt::SameFloats(low, c.expectedLow)) << c.why;
        EXPECT_TRUE(rt::SameFloats(high, c.expectedHigh)) << c.why;
    }
    // A zero of the other sign is not beyond a zero: the first one seen stays.
    Vector3D low(0.0f, -0.0f, 0.0f), high(0.0f, -0.0f, 0.0f);
    const Vector3D zeros[2] = {{-0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.0f}};
    Frustum::Extend(low, high, zeros, 2);
    EXPECT_TRUE(rt::SameFloats(low, Vector3D(0.0f, -0.0f, 0.0f)));
    EXPECT_TRUE(rt::SameFloats(high, Vector3D(0.0f, -0.0f, 0.0f)));
}

// ----------------------------------------------------------- view frustum

TEST(ViewFrustum, NewRecordHoldsIdentityAndZeros) {
    // Until SetFromProjection, a new ViewFrustum holds an identity projection and all-zero planes
    // and corners.
    Orvane::ViewFrustum v;
    ExpectMatrix(v.projection, Matrix4x4(), 0.0f);
    for (const Plane& p : v.planes) {
        EXPECT_TRUE(Near(p.normal, {0, 0, 0}, 0.0f));
        EXPECT_EQ(p.d, 0.0f);
    }
    for (const Vector3D& c : v.corners) EXPECT_TRUE(Near(c, {0, 0, 0}, 0.0f));
}

TEST(ViewFrustum, CornersAndPlanesFromAPerspectiveProjection) {
    Matrix4x4 p;
    // At 90 degrees with aspect 1 the half-width equals the depth: 1 at the near plane z = -1 and
    // 100 at the far plane z = -100, which gives the corner table below.
    Matrix4x4::MakePerspective(p, 90, 1, 1, 100);
    Orvane::ViewFrustum v;
    v.SetFromProjection(p);
    ExpectMatrix(v.projection, p, 0.0f);
    const Vector3D corners[8] = {{1, 1, -1},  {-1, 1, -1},  {-100, 100, -100},  {100, 100, -100},
                                 {1, -1, -1}, {-1, -1, -1}, {-100, -100, -100}, {100, -100, -100}};
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Near(v.corners[i], corners[i], 1e-3f)) << i;

    // Planes top, bottom, near, far, right, left, normals into the volume.
    const float s = std::sqrt(0.5f);
    const Vector3D normals[6] = {{0, -s, -s}, {0, s, -s}, {0, 0, -1}, {0, 0, 1}, {-s, 0, -s}, {s, 0, -s}};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Near(v.planes[i].normal, normals[i], 1e-4f)) << "plane " << i;
    // Planes satisfy normal . p + d = 0: with normal (0, 0, -1), -z - 1 = 0 gives z = -1; with (0,
    // 0, 1), z + 100 = 0 gives z = -100.
    EXPECT_NEAR(v.planes[2].d, -1.0f, 1e-4f);   // near plane z = -1
    EXPECT_NEAR(v.planes[3].d, 100.0f, 1e-2f);  // far plane z = -100
}

TEST(ViewFrustum, ClassifyBoxInViewAndWorldSpace) {
    Matrix4x4 p;
    Matrix4x4::MakePerspective(p, 90, 1, 1, 100);
    Orvane::ViewFrustum v;
    v.SetFromProjection(p);

    struct Case {
        const char* name;
        Frustum box;
        int code;
    } view[] = {
        {"inside", Box(-1, -1, -20, 1, 1, -10), 3},
        {"behind the near plane", Box(-1, -1, -0.8f, 1, 1, 5), 2},
        {"beyond the far plane", Box(-1, -1, -300, 1, 1, -200), 2},
        {"far to the right", Box(50, -1, -20, 60, 1, -10), 2},
        {"across the left plane", Box(-25, -1, -20, -5, 1, -10), 0},
        {"across the near and top planes", Box(-0.5f, 0, -10, 0.5f, 20, 0), 0},
    };
    // Expected codes by row: 3 for the box inside, 2 for boxes wholly outside one plane, 0 for
    // boxes across a plane.
    for (const Case& c : view) EXPECT_EQ(v.ClassifyBox(c.box), c.code) << c.name;

    // A camera 10 units up the z axis: world = translation x view.
    Matrix4x4 camera;
    Matrix4x4::MakeTranslation(camera, 0, 0, 10);
    // SetPlanes takes the corners and planes made by SetFromProjection into world space through
    // camera; the near corner (1, 1, -1) becomes (1, 1, 9).
    v.SetPlanes(camera);
    EXPECT_TRUE(Near(v.corners[0], {1, 1, 9}, 1e-4f));
    EXPECT_TRUE(Near(v.corners[6], {-100, -100, -90}, 1e-2f));
    EXPECT_NEAR(v.planes[2].normal.z, -1.0f, 1e-5f);
    EXPECT_NEAR(v.planes[2].d, 9.0f, 1e-4f);  // near plane z = 9

    struct Case world[] = {
        {"around the origin", Box(-1, -1, -1, 1, 1, 1), 3},
        {"behind the camera", Box(-1, -1, 12, 1, 1, 14), 2},
        {"across the near plane", Box(-0.5f, -0.5f, 8, 0.5f, 0.5f, 12), 0},
    };
    for (const Case& c : world) EXPECT_EQ(v.ClassifyBox(c.box), c.code) << c.name;
}

// ClassifyBox as the rule reads: corners counted with ClassifyToPlane.
int ClassifyCornerByCorner(const Orvane::ViewFrustum& v, const Frustum& box) {
    int result = Math::Inside;
    for (const Plane& plane : v.planes) {
        int behind = 0;
        for (const Vector3D& corner : box.corners) behind += corner.ClassifyToPlane(plane) == Math::Behind;
        if (behind == 8) return Math::Outside;
        if (behind > 0) result = Math::Intersecting;
    }
    return result;
}

// ClassifyBox must match the corner-by-corner rule on thousands of boxes, in view space and after
// a camera transform, including boxes on the planes' reference points, corners a hair from a
// plane, and NaN and infinite boxes.
TEST(ViewFrustum, ClassifyBoxCountsCornersAsClassifyToPlaneDoes) {
    // The sprite camera: 800 x 600 pixels at z = 0, turned a little.
    Matrix4x4 p, place, turn, camera;
    Matrix4x4::MakePerspective(p, 45.0f, 800.0f / 600.0f, 1.0f, 10000.0f);
    Matrix4x4::MakeTranslation(place, 400.0f, 300.0f, 724.264f);
    Matrix4x4::MakeRotationZ(turn, 7.0f);
    // camera = place * turn, so points are turned 7 degrees about z before being placed.
    place.Multiply(camera, turn);
    Orvane::ViewFrustum v;
    v.SetFromProjection(p);
    v.SetPlanes(camera);

    std::vector<Frustum> boxes;
    // Boxes on the planes' reference points (within 0.05 of them, corners
    // count as on the plane) and with corners exactly on a plane. In view
    // space the near plane's point is the middle of the near face.
    Orvane::ViewFrustum viewSpace;
    viewSpace.SetFromProjection(p);
    for (const Orvane::ViewFrustum* f : {&viewSpace, &v}) {
        for (const Plane& plane : f->planes) {
            const Vector3D& q = plane.point;
            // A 0.02 cube around the point, all corners within the tolerance, and a 3-unit box
            // whose top corner is exactly the point.
            boxes.push_back(Box(q.x - 0.01f, q.y - 0.01f, q.z - 0.01f, q.x + 0.01f, q.y + 0.01f, q.z + 0.01f));
            boxes.push_back(Box(q.x - 3, q.y - 3, q.z - 3, q.x, q.y, q.z));
        }
    }
    // One corner a hair's breadth from a plane where it bounds the view (the
    // order of the arithmetic decides its side), the others in front.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> along(-100.0f, 100.0f), hair(-1e-5f, 1e-5f), front(0.5f, 2.0f);
    for (const Plane& plane : v.planes) {
        const Vector3D& n = plane.normal;
        const Vector3D centre(400.0f, 300.0f, 0.0f);
        // anchor moves (400, 300, 0) back along n by off, onto the plane when n has unit length.
        const float off = centre.Subtract(plane.point).Dot(n);
        const Vector3D anchor(centre.x - off * n.x, centre.y - off * n.y, centre.z - off * n.z);
        // u and w are perpendicular to n and to each other, built by crossing with a fixed vector,
        // then normalized to span the plane.
        Vector3D u = Vector3D::Cross(n.x, n.y, n.z, 0.3f, 0.5f, 0.8f);
        Vector3D w = Vector3D::Cross(n.x, n.y, n.z, u.x, u.y, u.z);
        u.Normalize();
        w.Normalize();
        for (int i = 0; i < 300; ++i) {
            Frustum box;
            for (Vector3D& c : box.corners) {
                // Only the first corner, found by its address, gets the tiny offset along n; the
                // other seven sit 0.5 to 2 units along n.
                const float a = along(random), b = along(random), e = &c == box.corners ? hair(random) : front(random);
                c.Set(anchor.x + a * u.x + b * w.x + e * n.x, anchor.y + a * u.y + b * w.y + e * n.y,
                      anchor.z + a * u.z + b * w.z + e * n.z);
            }
            boxes.push_back(box);
        }
    }
    boxes.push_back(Box(kNaN, 0, 0, 1, 1, 1));
    boxes.push_back(Box(-kInf, -kInf, -kInf, kInf, kInf, kInf));
    // Turned and scaled slabs scattered over the view and its edges.
    std::uniform_real_distribution<float> across(-200.0f, 1000.0f), size(0.0f, 80.0f), depth(-20000.0f, 2000.0f);
    for (int i = 0; i < 3000; ++i) {
        Matrix4x4 at, turned, scaled, a, moved;
        // Every third slab is set at a random depth, the rest at z = 0.
        Matrix4x4::MakeTranslation(at, across(random), across(random), i % 3 == 0 ? depth(random) : 0.0f);
        Matrix4x4::MakeRotationZ(turned, size(random) * 4.5f);
        Matrix4x4::MakeScale(scaled, size(random), size(random), 1.0f);
        at.Multiply(a, turned);
        a.Multiply(moved, scaled);
        Frustum box = Box(-0.5f, -0.5f, -1.0f, 0.5f, 0.5f, 0.0f);
        // TransformPoints runs in place on the unit slab's corners.
        Matrix4x4::TransformPoints(box.corners, moved, box.corners, 8);
        boxes.push_back(box);
    }
    // Counts Outside, Inside and Intersecting answers over both frusta.
    int seen[4] = {0, 0, 0, 0};
    for (const Orvane::ViewFrustum* f : {&viewSpace, &v}) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const int expected = ClassifyCornerByCorner(*f, boxes[i]);
            EXPECT_EQ(f->ClassifyBox(boxes[i]), expected) << "box " << i;
            ++seen[expected == Math::Outside ? 0 : expected == Math::Inside ? 1 : 2];
        }
    }
    // The boxes reach every answer.
    EXPECT_GT(seen[0], 100);
    EXPECT_GT(seen[1], 100);
    EXPECT_GT(seen[2], 100);
}
