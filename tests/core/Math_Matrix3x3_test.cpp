/*
 * Tests Math::Matrix3x3 as a row-major 3x3 float matrix that moves column points, with the
 * translation held in m[2] and m[5]. Small helpers build a matrix from nine values, apply it to a
 * point and compare its elements. Each test covers a group of operations: construction and
 * rotation, product order, the fused translation-times-rotation against the explicit product bit
 * for bit, inversion and its near-zero determinant band, the two point transforms, scalar products
 * and assignment, and the nine-float stream form. Many calls are also checked to return their
 * destination, and Multiply is checked when its destination is also an operand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Core_File.h"
#include "Math_Matrix3x3.h"
#include "RecordingFile.h"

namespace {

using Math::Matrix3x3;
using Math::Vector2D;

// Copies values in order into m[0], m[1], and so on. Every call here passes nine; a shorter list
// would leave the trailing elements at their default-constructed, identity values.
Matrix3x3 Make(std::initializer_list<float> values) {
    Matrix3x3 m;
    int i = 0;
    for (float v : values) m.m[i++] = v;
    return m;
}

// Wraps the out-parameter TransformPoint so a test can use the transformed point as a value.
Vector2D Apply(const Matrix3x3& m, Vector2D v) {
    Vector2D out;
    Matrix3x3::TransformPoint(out, m, v);
    return out;
}

// Compares elements in list order and reports the index of each mismatch; eps 0 demands exact
// equality.
void ExpectMatrix(const Matrix3x3& m, std::initializer_list<float> expected, float eps = 1e-6f) {
    int i = 0;
    for (float v : expected) {
        EXPECT_NEAR(m.m[i], v, eps) << "element " << i;
        ++i;
    }
}

}  // namespace

TEST(Matrix3x3, ConstructionAndElementaryTransforms) {
    ExpectMatrix(Matrix3x3(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f);
    Matrix3x3 t;
    // MakeTranslation returns its destination so calls can be chained. The offset lands in m[2]
    // and m[5], the last column of the first two rows.
    EXPECT_EQ(&Matrix3x3::MakeTranslation(t, 3, 4), &t);
    ExpectMatrix(t, {1, 0, 3, 0, 1, 4, 0, 0, 1}, 0.0f);
    Matrix3x3 tv;
    Matrix3x3::MakeTranslationFromVector(tv, Vector2D(3, 4));
    ExpectMatrix(tv, {1, 0, 3, 0, 1, 4, 0, 0, 1}, 0.0f);

    // Positive angles turn counterclockwise: 90 degrees takes (1, 0) to (0, 1). At 45 degrees, (1,
    // 1) goes to (0, 1.41421356), keeping its length on the y axis.
    struct Case {
        float degrees;
        Vector2D in, out;
    } rotations[] = {
        {90, {1, 0}, {0, 1}},
        {-90, {1, 0}, {0, -1}},
        {180, {2, 3}, {-2, -3}},
        {45, {1, 1}, {0, 1.41421356f}},
    };
    for (const Case& c : rotations) {
        Matrix3x3 r;
        Matrix3x3::MakeRotation(r, c.degrees);
        Vector2D p = Apply(r, c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-6f) << c.degrees;
        EXPECT_NEAR(p.y, c.out.y, 1e-6f) << c.degrees;
        // A pure rotation must keep the translation and bottom-row elements exact, not merely
        // near.
        EXPECT_EQ(r.m[8], 1.0f);
        EXPECT_EQ(r.m[2], 0.0f);
        EXPECT_EQ(r.m[6], 0.0f);
    }
}

TEST(Matrix3x3, ProductOfTranslationAndRotationRotatesFirst) {
    Matrix3x3 t, r, tr, rt;
    Matrix3x3::MakeTranslation(t, 1, 0);
    Matrix3x3::MakeRotation(r, 90);
    // t.Multiply(tr, r) writes t times r into tr, so on a column point r acts first: (1, 0) turns
    // to (0, 1), then shifts to (1, 1).
    EXPECT_EQ(&t.Multiply(tr, r), &tr);
    // rt is r times t, so t acts first: (1, 0) moves to (2, 0) and then turns to (0, 2).
    r.Multiply(rt, t);
    Vector2D a = Apply(tr, Vector2D(1, 0));
    EXPECT_NEAR(a.x, 1.0f, 1e-6f);
    EXPECT_NEAR(a.y, 1.0f, 1e-6f);
    Vector2D b = Apply(rt, Vector2D(1, 0));  // translated first, then rotated
    EXPECT_NEAR(b.x, 0.0f, 1e-6f);
    EXPECT_NEAR(b.y, 2.0f, 1e-6f);

    // The product may be written over either operand.
    Matrix3x3 inPlace = t;
    // Writing into the left operand must still give exactly tr, so no element of this may be
    // overwritten before it has been read.
    inPlace.Multiply(inPlace, r);
    ExpectMatrix(inPlace, {tr.m[0], tr.m[1], tr.m[2], tr.m[3], tr.m[4], tr.m[5], tr.m[6], tr.m[7], tr.m[8]}, 0.0f);
    Matrix3x3 other = r;
    // The same holds when the right operand is the destination.
    t.Multiply(other, other);
    ExpectMatrix(other, {tr.m[0], tr.m[1], tr.m[2], tr.m[3], tr.m[4], tr.m[5], tr.m[6], tr.m[7], tr.m[8]}, 0.0f);
}

// The combined transform is a shortcut of the product: bit for bit the
// same elements, signed zeros and infinities included (a NaN is a NaN: IEEE
// leaves the sign of most NaN results open).
TEST(Matrix3x3, TranslationTimesRotationIsTheProductBitForBit) {
    // The cases mix signed zeros, infinities, a NaN in the offset or in the angle, a huge offset
    // and a tiny angle, all places where a different order of operations can change the bits of
    // the result.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float tx, ty, degrees;
    } cases[] = {
        {3, 4, 30},   {-0.0f, 0.0f, 0.0f}, {0.0f, -0.0f, -0.0f}, {1e30f, -2, -90}, {5, 6, 180},
        {inf, 1, 45}, {1, -inf, 0},        {nan, 0, 10},         {0, 0, nan},      {-7, 0.5f, 1e-30f},
    };
    for (const Case& c : cases) {
        Matrix3x3 t, r, product, combined;
        Matrix3x3::MakeTranslation(t, c.tx, c.ty);
        Matrix3x3::MakeRotation(r, c.degrees);
        t.Multiply(product, r);
        EXPECT_EQ(&Matrix3x3::MakeTranslationTimesRotation(combined, c.tx, c.ty, c.degrees), &combined);
        for (int i = 0; i < 9; ++i) {
            // Where the product holds a NaN, only NaN-ness is required. Every other element is
            // compared as raw bytes, so -0.0f against 0.0f fails.
            if (std::isnan(product.m[i])) {
                EXPECT_TRUE(std::isnan(combined.m[i])) << i;
                continue;
            }
            EXPECT_EQ(std::memcmp(&product.m[i], &combined.m[i], sizeof(float)), 0)
                << "element " << i << " of " << c.tx << " " << c.ty << " " << c.degrees;
        }
    }
}

TEST(Matrix3x3, InverseAndTheNearZeroDeterminant) {
    Matrix3x3 t, inverse;
    Matrix3x3::MakeTranslation(t, 3, 4);
    EXPECT_EQ(&Matrix3x3::Inverse(t, inverse), &inverse);
    // Inverting a translation by (3, 4) gives a translation by (-3, -4).
    ExpectMatrix(inverse, {1, 0, -3, 0, 1, -4, 0, 0, 1});

    Matrix3x3 r, tr, back;
    Matrix3x3::MakeRotation(r, 30);
    t.Multiply(tr, r);
    Matrix3x3::Inverse(tr, inverse);
    // The inverse times the original must give the identity within 1e-5; the rotation's sine and
    // cosine add rounding.
    inverse.Multiply(back, tr);
    ExpectMatrix(back, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-5f);

    // Determinants strictly inside (-0.0005, 0.0005) leave the destination.
    struct Case {
        float scale;  // determinant = scale (diagonal scale, 1, 1)
        bool inverted;
    } cases[] = {{0.0001f, false}, {0.0004999f, false}, {-0.0004999f, false}, {0.0f, false},
                 {0.0005f, true},  {-0.0005f, true},    {2.0f, true}};
    for (const Case& c : cases) {
        Matrix3x3 m = Make({c.scale, 0, 0, 0, 1, 0, 0, 0, 1});
        // Every element starts at 7, so a skipped inversion shows up as an unchanged destination.
        // The boundary values 0.0005 and -0.0005 are inverted, while 0.0004999 and zero are not.
        Matrix3x3 destination = Make({7, 7, 7, 7, 7, 7, 7, 7, 7});
        Matrix3x3::Inverse(m, destination);
        if (c.inverted)
            ExpectMatrix(destination, {1.0f / c.scale, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-3f);
        else
            ExpectMatrix(destination, {7, 7, 7, 7, 7, 7, 7, 7, 7}, 0.0f);
    }
    // A uniform scale of 0.01 gives a determinant of 0.01 * 0.01 * 1 = 0.0001, inside the band. A
    // matrix whose non-zero entries are all well away from zero can therefore still be left
    // uninverted.
    Matrix3x3 tiny = Make({0.01f, 0, 0, 0, 0.01f, 0, 0, 0, 1});
    Matrix3x3 kept = Make({7, 7, 7, 7, 7, 7, 7, 7, 7});
    Matrix3x3::Inverse(tiny, kept);
    ExpectMatrix(kept, {7, 7, 7, 7, 7, 7, 7, 7, 7}, 0.0f);
}

TEST(Matrix3x3, PointTransformsReadTheirTranslationFromDifferentElements) {
    // This matrix holds a translation both in its last column, (2, 3), and in its bottom row, (5,
    // 6). TransformPointRowTranslation takes it from m[6] and m[7], TransformPoint from m[2] and
    // m[5].
    Matrix3x3 m = Make({1, 0, 2, 0, 1, 3, 5, 6, 1});
    Vector2D a, b;
    Matrix3x3::TransformPointRowTranslation(a, m, Vector2D(0, 0));
    Matrix3x3::TransformPoint(b, m, Vector2D(0, 0));
    EXPECT_EQ(a, Vector2D(5, 6));
    EXPECT_EQ(b, Vector2D(2, 3));
    // Both transforms share the upper-left 2x2 part (1*10 + 2*100 = 210 for x) and differ only in
    // the added term: 3 against 7 for x, 6 against 8 for y.
    Matrix3x3 g = Make({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Matrix3x3::TransformPoint(b, g, Vector2D(10, 100));
    EXPECT_EQ(b, Vector2D(1 * 10 + 2 * 100 + 3, 4 * 10 + 5 * 100 + 6));
    Matrix3x3::TransformPointRowTranslation(a, g, Vector2D(10, 100));
    EXPECT_EQ(a, Vector2D(1 * 10 + 2 * 100 + 7, 4 * 10 + 5 * 100 + 8));
}

TEST(Matrix3x3, ScalarProductsAndAssign) {
    Matrix3x3 g = Make({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Matrix3x3 a, b;
    // The factor may stand on either side, and both orders must give the same elements. Halving is
    // exact in binary, so eps 0 holds.
    Matrix3x3::MultiplyScalar(a, g, 0.5f);
    Matrix3x3::ScalarMultiply(b, 0.5f, g);
    ExpectMatrix(a, {0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f}, 0.0f);
    ExpectMatrix(b, {0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f}, 0.0f);
    Matrix3x3 c;
    EXPECT_EQ(&c.Assign(g), &c);
    // Self-assignment must leave every element intact.
    c.Assign(c);
    ExpectMatrix(c, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.0f);
    c.SetIdentity();
    ExpectMatrix(c, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f);
}

TEST(Matrix3x3, SerializedFormIsNineFloatsInOrder) {
    RecordingFile out;
    // Write must make nine separate 4-byte writes, 36 bytes in element order. The first twelve
    // bytes, m[0] to m[2], are checked against a fixed table.
    Make({1, -2, 0.5f, 0, 0, 0, 0, 0, 1}).Write(out);
    ASSERT_EQ(out.GetSize(), 36u);
    EXPECT_EQ(out.writes, std::vector<std::size_t>(9, 4));
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().begin() + 12),
              (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F}));

    // Reading those bytes into a matrix full of 9s must take nine 4-byte reads, leave the stream
    // not failed, and restore every element exactly.
    RecordingFile in(out.GetData(), out.GetSize());
    Matrix3x3 m = Make({9, 9, 9, 9, 9, 9, 9, 9, 9});
    m.Read(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.reads, std::vector<std::size_t>(9, 4));
    ExpectMatrix(m, {1, -2, 0.5f, 0, 0, 0, 0, 0, 1}, 0.0f);
}
