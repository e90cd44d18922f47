/*
 * Tests Math::Vector2D: normalizing with and without a tolerance, exact equality, inclusive range
 * checks, member arithmetic against the free forms, distance to a line with its foot point, and
 * serialization. Serialization goes through RecordingFile, which records the size of each
 * transfer, and Core::MemoryFile, which fails on reads past its end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core_File.h"
#include "Math_Vector2D.h"
#include "RecordingFile.h"

using Math::Vector2D;

// The cases put Normalize's cut-off between lengths 0.000424 and 0.001: the first case, length
// 0.001, is scaled to unit length, and the third is not.
TEST(Vector2D, NormalizeLeavesVectorsBelowTheToleranceUnchanged) {
    struct Case {
        Vector2D in;
        Vector2D out;
    } cases[] = {
        {{0.0006f, 0.0008f}, {0.6f, 0.8f}},       {{3.0f, -4.0f}, {0.6f, -0.8f}},
        {{0.0003f, 0.0003f}, {0.0003f, 0.0003f}},  // length 0.000424
        {{0.0001f, 0.0f}, {0.0001f, 0.0f}},       {{0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Vector2D v = c.in;
        v.Normalize();
        EXPECT_NEAR(v.x, c.out.x, 1e-6f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(v.y, c.out.y, 1e-6f) << c.in.x << "," << c.in.y;
    }
    // EXPECT_EQ demands that Normalize leaves a vector under the tolerance untouched, not merely
    // close to its input.
    Vector2D tiny(0.0003f, 0.0003f);
    tiny.Normalize();
    EXPECT_EQ(tiny, Vector2D(0.0003f, 0.0003f));  // bit for bit
}

TEST(Vector2D, NormalizedScalesEveryNonZeroVector) {
    // Normalized has no tolerance: even length 0.0001 becomes a unit vector, and only the zero
    // vector is returned unchanged rather than divided by zero.
    EXPECT_EQ(Math::Normalized(Vector2D(0.0f, 0.0f)), Vector2D(0.0f, 0.0f));
    EXPECT_EQ(Math::Normalized(Vector2D(0.0001f, 0.0f)), Vector2D(1.0f, 0.0f));
    Vector2D n = Math::Normalized(Vector2D(-6.0f, 8.0f));
    EXPECT_NEAR(n.x, -0.6f, 1e-6f);
    EXPECT_NEAR(n.y, 0.8f, 1e-6f);
}

TEST(Vector2D, EqualityIsExact) {
    EXPECT_FALSE(Vector2D(1.0f, 2.0f).IsEqual(Vector2D(1.00001f, 2.0f)));
    EXPECT_TRUE(Vector2D(1.0f, 2.0f).IsNotEqual(Vector2D(1.00001f, 2.0f)));
    EXPECT_FALSE(Math::AreEqual(Vector2D(1.0f, 2.0f), Vector2D(1.0f, 2.00001f)));
    EXPECT_TRUE(Math::AreEqual(Vector2D(1.0f, 2.0f), Vector2D(1.0f, 2.0f)));
    // IsZero compares each component with 0, so -0.0 counts as zero, while 1e-30 does not.
    EXPECT_TRUE(Vector2D(0.0f, -0.0f).IsZero());
    EXPECT_FALSE(Vector2D(1e-30f, 0.0f).IsZero());
}

// IsInRange accepts |value - center| <= tolerance, so both ends pass and a zero tolerance accepts
// only an exact match.
TEST(Vector2D, IsInRangeIncludesBothEnds) {
    struct Case {
        float value, center, tolerance;
        bool expected;
    } cases[] = {
        {1.5f, 1.0f, 0.5f, true},     {0.5f, 1.0f, 0.5f, true}, {1.5001f, 1.0f, 0.5f, false},
        {0.4999f, 1.0f, 0.5f, false}, {1.0f, 1.0f, 0.0f, true}, {-2.0f, -2.0f, 0.0005f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Math::IsInRange(c.value, c.center, c.tolerance), c.expected) << c.value;
}

TEST(Vector2D, ArithmeticMembersAndFreeFormsAgree) {
    Vector2D a(1.5f, -2.0f), b(0.25f, 4.0f);
    EXPECT_EQ(a.Add(b), Vector2D(1.75f, 2.0f));
    EXPECT_EQ(a.Subtract(b), Vector2D(1.25f, -6.0f));
    EXPECT_EQ(Math::Difference(a, b), a.Subtract(b));
    EXPECT_EQ(a.Negate(), Vector2D(-1.5f, 2.0f));
    EXPECT_EQ(a.Scale(2.0f), Vector2D(3.0f, -4.0f));
    EXPECT_EQ(Math::MultiplyVectorScalar(a, 2.0f), a.Scale(2.0f));
    EXPECT_EQ(Math::MultiplyScalarVector(2.0f, a), a.Scale(2.0f));
    EXPECT_EQ(Math::DivideVectorScalar(a, 2.0f), Vector2D(0.75f, -1.0f));
    EXPECT_EQ(a.Dot(b), Math::Dot(a, b));
    // Exact equality holds because Dot is the plain sum x*x' + y*y'.
    EXPECT_EQ(a.Dot(b), 1.5f * 0.25f + -2.0f * 4.0f);
    EXPECT_EQ(Vector2D(3.0f, 4.0f).Length(), 5.0f);

    Vector2D c = a;
    // The assigning forms return *this, so calls can be chained.
    EXPECT_EQ(&c.AddAssign(b), &c);
    EXPECT_EQ(c, a.Add(b));
    EXPECT_EQ(&c.SubtractAssign(b), &c);
    EXPECT_EQ(c, a);
    EXPECT_EQ(&c.ScaleAssign(-1.0f), &c);
    EXPECT_EQ(c, a.Negate());
    // Self-assignment must leave the value as it was.
    c = c;
    EXPECT_EQ(c, a.Negate());
    c.SetZero();
    EXPECT_TRUE(c.IsZero());
}

// The direction need not be unit length, and the line runs past the line point both ways. For
// (0,2) on direction (1,1), t = 2/2 = 1, so the foot is (1,1) and the distance is sqrt 2.
TEST(Vector2D, DistanceToLineWritesTheFoot) {
    struct Case {
        Vector2D point, linePoint, direction, foot;
        float distance;
    } cases[] = {
        {{0, 5}, {0, 0}, {10, 0}, {0, 0}, 5.0f},       {{0, 5}, {0, 0}, {2, 0}, {0, 0}, 5.0f},
        {{-7, 5}, {3, 0}, {2, 0}, {-7, 0}, 5.0f},  // beyond the line point
        {{3, 3}, {0, 0}, {1, 1}, {3, 3}, 0.0f},    // on the line
        {{0, 2}, {0, 0}, {1, 1}, {1, 1}, 1.41421356f},
    };
    for (const Case& c : cases) {
        // Seeded with (99,99) so that each case shows the foot is actually written.
        Vector2D foot(99, 99);
        float d = c.point.DistanceToLine(c.linePoint, c.direction, foot);
        EXPECT_NEAR(d, c.distance, 1e-5f);
        EXPECT_NEAR(foot.x, c.foot.x, 1e-5f);
        EXPECT_NEAR(foot.y, c.foot.y, 1e-5f);
    }
}

TEST(Vector2D, SerializedFormIsTwoLittleEndianFloatsInTwoTransfers) {
    RecordingFile out;
    Vector2D(1.0f, -2.0f).Write(out);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}));
    // Each component is written in its own 4-byte call, not as one 8-byte block.
    EXPECT_EQ(out.writes, (std::vector<std::size_t>{4, 4}));

    RecordingFile free;
    // WriteVector2D returns the file, so << chains a second vector and 16 bytes result.
    Math::WriteVector2D(free, Vector2D(1.0f, -2.0f)) << Vector2D(0.5f, 8.0f);
    EXPECT_EQ(free.GetSize(), 16u);
    EXPECT_TRUE(std::equal(out.Bytes().begin(), out.Bytes().end(), free.Bytes().begin()));

    RecordingFile in(free.GetData(), free.GetSize());
    Vector2D a, b;
    Math::ReadVector2D(in, a) >> b;
    EXPECT_EQ(a, Vector2D(1.0f, -2.0f));
    EXPECT_EQ(b, Vector2D(0.5f, 8.0f));
    EXPECT_EQ(in.reads, (std::vector<std::size_t>{4, 4, 4, 4}));
    EXPECT_FALSE(in.HasFailed());
}

TEST(Vector2D, ReadingPastTheEndFailsTheFile) {
    const uint8_t bytes[] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00};
    Core::MemoryFile in(bytes, sizeof bytes);
    Vector2D v(5.0f, 5.0f);
    // Only six bytes are present: x reads whole, and the read of y runs past the end and fails the
    // file.
    v.Read(in);
    EXPECT_TRUE(in.HasFailed());
    // x keeps the value read before the failure; y is not checked.
    EXPECT_EQ(v.x, 1.0f);
}
