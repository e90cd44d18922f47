/*
 * Tests the 2D primitives: segments, rays, lines and circles classified against each other, angles
 * between them, point-to-line distance, their stream form and how they are pushed to Lua. Each
 * classification returns an integer code and writes points, an overlap segment or a ray only into
 * the outputs that apply to that code. Every output starts at kUnset, so a row checks both the
 * values that were written and that the other outputs were left alone. Cases sit in tables run in
 * a loop, with SCOPED_TRACE naming the failing row. The last test registers one metatable per
 * class before any push, so luaL_checkudata can match the pushed userdata against those names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <lua.hpp>

#include "Core_File.h"
#include "Math_Primitives2D.h"

namespace {

using Math::Circle2D;
using Math::Line2D;
using Math::LineSegment2D;
using Math::Ray2D;
using Math::Vector2D;

// Outputs start as this value so tests can see which ones an operation wrote.
const Vector2D kUnset(-99.0f, -99.0f);
// Both ends at kUnset; an overlap output still equal to this was never written.
const LineSegment2D kUnsetSegment(kUnset, kUnset);

::testing::AssertionResult Near(const Vector2D& actual, const Vector2D& expected, float eps = 1e-5f) {
    // Passes when each coordinate is within eps. Comparing kUnset with kUnset passes too, which is
    // how a row expecting kUnset proves the output was untouched.
    if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") != (" << expected.x << ", "
                                         << expected.y << ")";
}

::testing::AssertionResult Same(const LineSegment2D& actual, const LineSegment2D& expected) {
    // Exact, order-sensitive comparison of both end points, so an overlap with its ends swapped
    // fails; the expected overlaps therefore fix which end comes first.
    if (actual.pointA == expected.pointA && actual.pointB == expected.pointB) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.pointA.x << ", " << actual.pointA.y << ")-("
                                         << actual.pointB.x << ", " << actual.pointB.y << ") != (" << expected.pointA.x
                                         << ", " << expected.pointA.y << ")-(" << expected.pointB.x << ", "
                                         << expected.pointB.y << ")";
}

LineSegment2D Seg(float ax, float ay, float bx, float by) { return LineSegment2D(Vector2D(ax, ay), Vector2D(bx, by)); }

}  // namespace

// ------------------------------------------------------ segment / segment

TEST(LineSegment2D, ClassifyToLineSegmentQuickAndFullForms) {
    // quick is the code from ClassifyToLineSegmentQuick and from the free ClassifySegmentsQuick,
    // which must agree. full is the code from ClassifyToLineSegment, which also writes a point or
    // an overlap. The two codes differ only in the nearly collinear row: segments 0.05 apart count
    // as collinear for the full form (19, overlap equal to self) but as parallel (20) for the
    // quick form. A crossing exactly at an end point still counts as a crossing (0).
    struct Case {
        const char* name;
        LineSegment2D self, other;
        int quick, full;
        Vector2D point;         // written when full == 0
        // In each partial-overlap row the overlap runs from the end of the shorter segment that
        // lies on the longer one to the end of the longer segment that lies on the shorter one.
        // For example, self (0,0)-(10,0) and other (2,0)-(-4,0) give (2,0)-(0,0). When one segment
        // lies wholly inside the other, the overlap is that segment in its own order.
        LineSegment2D overlap;  // written when full == 19
    } cases[] = {
        {"crossing", Seg(0, 0, 10, 0), Seg(5, -5, 5, 5), 0, 0, {5, 0}, kUnsetSegment},
        {"crossing at an end point", Seg(0, 0, 10, 0), Seg(10, 0, 10, 5), 0, 0, {10, 0}, kUnsetSegment},
        {"missing", Seg(0, 0, 10, 0), Seg(11, -5, 11, 5), 1, 1, kUnset, kUnsetSegment},
        {"parallel", Seg(0, 0, 10, 0), Seg(0, 1, 10, 1), 20, 20, kUnset, kUnsetSegment},
        {"nearly collinear", Seg(0, 0, 10, 0), Seg(0, 0.05f, 10, 0.05f), 20, 19, kUnset, Seg(0, 0, 10, 0)},
        {"other inside", Seg(0, 0, 10, 0), Seg(2, 0, 4, 0), 19, 19, kUnset, Seg(2, 0, 4, 0)},
        {"this inside", Seg(2, 0, 4, 0), Seg(0, 0, 10, 0), 19, 19, kUnset, Seg(2, 0, 4, 0)},
        {"vertical, other inside", Seg(0, 0, 0, 10), Seg(0, 2, 0, 4), 19, 19, kUnset, Seg(0, 2, 0, 4)},
        // Partial overlaps, one per row of the end-point table.
        {"other shorter, C inner, same way", Seg(0, 0, 10, 0), Seg(8, 0, 14, 0), 19, 19, kUnset, Seg(8, 0, 10, 0)},
        {"other shorter, C inner, opposite", Seg(0, 0, 10, 0), Seg(2, 0, -4, 0), 19, 19, kUnset, Seg(2, 0, 0, 0)},
        {"other shorter, D inner, opposite", Seg(0, 0, 10, 0), Seg(14, 0, 8, 0), 19, 19, kUnset, Seg(8, 0, 10, 0)},
        {"other shorter, D inner, same way", Seg(0, 0, 10, 0), Seg(-4, 0, 2, 0), 19, 19, kUnset, Seg(2, 0, 0, 0)},
        {"this shorter, A inner, same way", Seg(8, 0, 14, 0), Seg(0, 0, 10, 0), 19, 19, kUnset, Seg(8, 0, 10, 0)},
        {"this shorter, A inner, opposite", Seg(8, 0, 14, 0), Seg(10, 0, 0, 0), 19, 19, kUnset, Seg(8, 0, 10, 0)},
        {"this shorter, B inner, same way", Seg(-4, 0, 2, 0), Seg(0, 0, 10, 0), 19, 19, kUnset, Seg(2, 0, 0, 0)},
        {"this shorter, B inner, opposite", Seg(-4, 0, 2, 0), Seg(10, 0, 0, 0), 19, 19, kUnset, Seg(2, 0, 0, 0)},
        {"collinear apart", Seg(0, 0, 10, 0), Seg(12, 0, 14, 0), 21, 21, kUnset, kUnsetSegment},
        {"collinear apart, behind", Seg(0, 0, 10, 0), Seg(-4, 0, -1, 0), 21, 21, kUnset, kUnsetSegment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.self.ClassifyToLineSegmentQuick(c.other), c.quick);
        EXPECT_EQ(Math::ClassifySegmentsQuick(c.self, c.other), c.quick);
        // Both outputs are reset for every row, so an earlier row's write cannot make a later row
        // pass.
        Vector2D point = kUnset;
        LineSegment2D overlap = kUnsetSegment;
        EXPECT_EQ(c.self.ClassifyToLineSegment(c.other, point, overlap), c.full);
        EXPECT_TRUE(Near(point, c.point));
        EXPECT_TRUE(Same(overlap, c.overlap));
    }
}

TEST(LineSegment2D, DirectionTests) {
    // IsAligned asks for the same carrier line: a reversed direction on the x axis still counts,
    // but a parallel copy at y = 1 does not. Perpendicular needs a zero dot product: direction (1,
    // 1) against (5,5)-(2,8), whose direction is (-3, 3), gives -3 + 3 = 0.
    struct Case {
        LineSegment2D self, other;
        bool perpendicular, parallel, aligned;
    } cases[] = {
        {Seg(0, 0, 1, 0), Seg(0, 0, 0, 1), true, false, false},
        {Seg(0, 0, 10, 0), Seg(3, 0, -2, 0), false, true, true},
        {Seg(0, 0, 10, 0), Seg(3, 1, -2, 1), false, true, false},
        // cross 0.0004: parallel within the tolerance, but not aligned (exact)
        {Seg(0, 0, 1, 0), Seg(0, 0.001f, 1, 0.0014f), false, true, false},
        {Seg(0, 0, 1, 1), Seg(5, 5, 2, 8), true, false, false},
        {Seg(0, 0, 1, 1), Seg(0, 0, 1, 2), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.self.IsPerpendicular(c.other), c.perpendicular);
        EXPECT_EQ(c.self.IsParallel(c.other), c.parallel);
        EXPECT_EQ(c.self.IsAligned(c.other), c.aligned);
    }
}

TEST(Angles, SegmentsInRadiansRaysAndLinesInDegrees) {
    // Segment angles come in radians, ray and line angles in degrees. A segment's direction runs
    // from A to B, so (5,5)-(3,5) points along -x and gives pi against +x.
    EXPECT_NEAR(Seg(0, 0, 1, 0).AngleBetween(Seg(0, 0, 0, 1)), 1.5708f, 1e-4f);
    EXPECT_NEAR(Seg(0, 0, 1, 0).AngleBetween(Seg(5, 5, 3, 5)), 3.14159f, 1e-4f);
    Ray2D x({0, 0}, {1, 0});
    Ray2D y({3, 3}, {0, 1});
    Line2D diagonal({0, 0}, {-2, -2});
    EXPECT_NEAR(x.AngleBetween(y), 90.0f, 1e-3f);
    // Line directions are used as given, not folded to an acute angle: +x against (-2, -2) gives
    // 135 from either side, and the diagonal against +y also gives 135.
    EXPECT_NEAR(x.AngleBetween(diagonal), 135.0f, 1e-3f);
    EXPECT_NEAR(diagonal.AngleBetween(x), 135.0f, 1e-3f);
    EXPECT_NEAR(diagonal.AngleBetween(Line2D({0, 0}, {0, 5})), 135.0f, 1e-3f);
}

TEST(Angles, ParallelDirectionsGiveZeroNotNaN) {
    // The cosine of these unit directions rounds to just above 1.
    EXPECT_EQ(Seg(0, 0, 1, 1).AngleBetween(Seg(0, 0, 2, 2)), 0.0f);
    // Since acos of a value above 1 is NaN, these rows pin same-direction pairs to exactly 0. The
    // reversed ray checks the other end of the range, 180 degrees.
    EXPECT_EQ(Ray2D({0, 0}, {1, 1}).AngleBetween(Ray2D({0, 0}, {2, 2})), 0.0f);
    EXPECT_NEAR(Ray2D({0, 0}, {1, 1}).AngleBetween(Ray2D({0, 0}, {-2, -2})), 180.0f, 1e-3f);
}

// ---------------------------------------------------- segment / ray, line

TEST(LineSegment2D, ClassifyToRay) {
    // Only the half of the ray ahead of its origin counts, so a crossing behind the origin gives
    // 1, like a plain miss. A segment on the ray's line is cut at the origin: both (2,0)-(-3,0)
    // and (-3,0)-(2,0) give (2,0)-(0,0), with the end ahead of the origin first. A segment that
    // meets the forward half only at the origin is a crossing point (0), not an overlap; a
    // collinear segment wholly behind gives 21.
    struct Case {
        const char* name;
        LineSegment2D self;
        Ray2D ray;
        int code;
        Vector2D point;
        LineSegment2D overlap;
    } cases[] = {
        {"crossing", Seg(0, -5, 0, 5), Ray2D({-5, 0}, {1, 0}), 0, {0, 0}, kUnsetSegment},
        {"behind the origin", Seg(0, -5, 0, 5), Ray2D({5, 0}, {1, 0}), 1, kUnset, kUnsetSegment},
        {"beside the segment", Seg(0, 1, 0, 5), Ray2D({-5, 0}, {1, 0}), 1, kUnset, kUnsetSegment},
        {"parallel", Seg(0, 1, 10, 1), Ray2D({0, 0}, {1, 0}), 20, kUnset, kUnsetSegment},
        {"segment on the ray", Seg(2, 0, 4, 0), Ray2D({0, 0}, {1, 0}), 19, kUnset, Seg(2, 0, 4, 0)},
        {"B behind the origin", Seg(2, 0, -3, 0), Ray2D({0, 0}, {1, 0}), 19, kUnset, Seg(2, 0, 0, 0)},
        {"A behind the origin", Seg(-3, 0, 2, 0), Ray2D({0, 0}, {1, 0}), 19, kUnset, Seg(2, 0, 0, 0)},
        {"A at the origin", Seg(0, 0, -3, 0), Ray2D({0, 0}, {1, 0}), 0, {0, 0}, kUnsetSegment},
        {"B at the origin", Seg(-3, 0, 0, 0), Ray2D({0, 0}, {1, 0}), 0, {0, 0}, kUnsetSegment},
        {"collinear apart", Seg(-5, 0, -3, 0), Ray2D({0, 0}, {1, 0}), 21, kUnset, kUnsetSegment},
        {"vertical ray", Seg(0, 2, 0, 4), Ray2D({0, 0}, {0, 1}), 19, kUnset, Seg(0, 2, 0, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2D point = kUnset;
        LineSegment2D overlap = kUnsetSegment;
        EXPECT_EQ(c.self.ClassifyToRay(c.ray, point, overlap), c.code);
        EXPECT_TRUE(Near(point, c.point));
        EXPECT_TRUE(Same(overlap, c.overlap));
    }
}

TEST(LineSegment2D, ClassifyToLine) {
    // A collinear segment gives 19 with no point written, whichever way the line's direction
    // points: (-3,0) through (100,0) is still the x axis.
    struct Case {
        LineSegment2D self;
        Line2D line;
        int code;
        Vector2D point;
    } cases[] = {
        {Seg(0, -5, 0, 5), Line2D({-5, 0}, {1, 0}), 0, {0, 0}},
        {Seg(0, -5, 0, 5), Line2D({5, 0}, {1, 0}), 0, {0, 0}},  // a line has no origin
        {Seg(0, 1, 0, 5), Line2D({-5, 0}, {1, 0}), 1, kUnset},
        {Seg(0, 1, 10, 1), Line2D({0, 0}, {1, 0}), 20, kUnset},
        {Seg(2, 0, 4, 0), Line2D({100, 0}, {-3, 0}), 19, kUnset},
    };
    for (const Case& c : cases) {
        Vector2D point = kUnset;
        EXPECT_EQ(c.self.ClassifyToLine(c.line, point), c.code);
        EXPECT_TRUE(Near(point, c.point));
    }
}

// ------------------------------------------------------------- circles

TEST(Circle2D, CarriersAgainstACircle) {
    const Circle2D circle({0, 0}, 2);
    enum Kind { S, R, L };
    // x and v are read according to kind. For segments the same row also drives
    // circle.ClassifyToLineSegment, which must return the same code and the same points.
    struct Case {
        const char* name;
        Kind kind;
        Vector2D x, v;  // segment: A and B; ray and line: point and direction
        int code;
        // Segment and ray codes: 15 for two points, 14 for one, and 1 for none. A segment wholly
        // inside the circle, or one of a single point, gives 1 because no part of it reaches the
        // circle. A touching segment or line gives 13, but a touching ray gives 14. A crossing
        // line gives 0 with both points, and the points come in the same order whichever side its
        // stored point is on.
        Vector2D p0, p1;
    } cases[] = {
        {"segment through", S, {-5, 0}, {5, 0}, 15, {-2, 0}, {2, 0}},
        {"segment from the centre", S, {0, 0}, {5, 0}, 14, {2, 0}, kUnset},
        {"segment towards the centre", S, {5, 0}, {0, 0}, 14, {2, 0}, kUnset},
        {"segment touching", S, {-5, 2}, {5, 2}, 13, {0, 2}, kUnset},
        {"segment short of the touch", S, {1, 2}, {5, 2}, 1, kUnset, kUnset},
        {"segment outside", S, {3, 0}, {5, 0}, 1, kUnset, kUnset},
        {"segment inside", S, {-1, 0}, {1, 0}, 1, kUnset, kUnset},
        {"segment of one point", S, {1, 0}, {1, 0}, 1, kUnset, kUnset},
        {"ray touching", R, {-5, 2}, {1, 0}, 14, {0, 2}, kUnset},
        {"ray touching behind", R, {5, 2}, {1, 0}, 1, kUnset, kUnset},
        {"ray from the centre", R, {0, 0}, {1, 0}, 14, {2, 0}, kUnset},
        {"ray through", R, {-5, 0}, {1, 0}, 15, {-2, 0}, {2, 0}},
        {"ray away", R, {5, 0}, {1, 0}, 1, kUnset, kUnset},
        {"line through", L, {-5, 0}, {1, 0}, 0, {-2, 0}, {2, 0}},
        {"line from beyond", L, {5, 0}, {1, 0}, 0, {-2, 0}, {2, 0}},
        {"line touching", L, {5, 2}, {1, 0}, 13, {0, 2}, kUnset},
        {"line missing", L, {0, 5}, {1, 0}, 1, kUnset, kUnset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both slots start unset, so rows with a single point also prove the second slot was not
        // written.
        Vector2D points[2] = {kUnset, kUnset};
        int code = 0;
        if (c.kind == S) {
            LineSegment2D segment(c.x, c.v);
            code = segment.ClassifyToCircle(circle, points);
            Vector2D again[2] = {kUnset, kUnset};
            EXPECT_EQ(circle.ClassifyToLineSegment(segment, again), code);
            EXPECT_TRUE(Near(again[0], points[0]));
            EXPECT_TRUE(Near(again[1], points[1]));
        } else if (c.kind == R) {
            code = Ray2D(c.x, c.v).ClassifyToCircle(circle, points);
        } else {
            code = Line2D(c.x, c.v).ClassifyToCircle(circle, points);
        }
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(Near(points[0], c.p0));
        EXPECT_TRUE(Near(points[1], c.p1));
    }
}

TEST(Circle2D, TangentTestsUseTheToleranceAndTheAdmissibleRange) {
    const Circle2D circle({0, 0}, 2);
    Vector2D point = kUnset;
    // IsTangent writes the touching point only when it returns true; on false the point keeps its
    // previous value. A segment or ray must actually reach (0,2): (1,2)-(5,2) stops short of it,
    // and a ray from (5,2) along +x points away from it. A line counts wherever its stored point
    // lies.
    EXPECT_TRUE(Seg(-5, 2, 5, 2).IsTangent(circle, point));
    EXPECT_TRUE(Near(point, {0, 2}));
    point = kUnset;
    EXPECT_FALSE(Seg(1, 2, 5, 2).IsTangent(circle, point));
    EXPECT_TRUE(Near(point, kUnset));
    EXPECT_TRUE(Ray2D({-5, 2}, {1, 0}).IsTangent(circle, point));
    point = kUnset;
    EXPECT_FALSE(Ray2D({5, 2}, {1, 0}).IsTangent(circle, point));
    EXPECT_TRUE(Near(point, kUnset));
    EXPECT_TRUE(Line2D({5, 2}, {1, 0}).IsTangent(circle, point));
    EXPECT_TRUE(Near(point, {0, 2}));
    EXPECT_FALSE(Line2D({5, 0}, {1, 0}).IsTangent(circle, point));

    // A line that crosses by a hair: two points for the classification, a
    // touch for the tangent test (discriminant about 0.0004).
    const float y = 1.999975f;
    Line2D grazing({0, y}, {1, 0});
    Vector2D points[2] = {kUnset, kUnset};
    // The classification has no tolerance here and reports two crossing points, while IsTangent
    // accepts the small discriminant and reports (0, y), the point on the line nearest the centre.
    EXPECT_EQ(grazing.ClassifyToCircle(circle, points), 0);
    point = kUnset;
    EXPECT_TRUE(grazing.IsTangent(circle, point));
    EXPECT_TRUE(Near(point, {0, y}));
}

TEST(Circle2D, ClassifyToCircle) {
    // The order of self and other matters for containment: self containing other gives 26, self
    // inside other gives 3. Inner tangency gives 27 from either side and outer tangency 28, each
    // with the touching point in p0. With two points, p0 lies to the left of the direction from
    // self's centre to other's: (1, 1.73205) for centres along +x, (-1.73205, 1) for centres along
    // +y. Identical circles give 19 with no points.
    struct Case {
        const char* name;
        Circle2D self, other;
        int code;
        Vector2D p0, p1;
    } cases[] = {
        {"contains", Circle2D({0, 0}, 5), Circle2D({1, 0}, 1), 26, kUnset, kUnset},
        {"inside", Circle2D({1, 0}, 1), Circle2D({0, 0}, 5), 3, kUnset, kUnset},
        {"touching inside", Circle2D({0, 0}, 5), Circle2D({3, 0}, 2), 27, {5, 0}, kUnset},
        {"touching inside, the smaller", Circle2D({3, 0}, 2), Circle2D({0, 0}, 5), 27, {5, 0}, kUnset},
        {"touching outside", Circle2D({0, 0}, 1), Circle2D({2, 0}, 1), 28, {1, 0}, kUnset},
        {"apart", Circle2D({0, 0}, 1), Circle2D({3, 0}, 1), 2, kUnset, kUnset},
        {"two points", Circle2D({0, 0}, 2), Circle2D({2, 0}, 2), 15, {1, 1.73205f}, {1, -1.73205f}},
        {"two points, vertical", Circle2D({0, 0}, 2), Circle2D({0, 2}, 2), 15, {-1.73205f, 1}, {1.73205f, 1}},
        {"same circle", Circle2D({4, -1}, 3), Circle2D({4, -1}, 3), 19, kUnset, kUnset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2D points[2] = {kUnset, kUnset};
        EXPECT_EQ(c.self.ClassifyToCircle(c.other, points), c.code);
        EXPECT_TRUE(Near(points[0], c.p0));
        EXPECT_TRUE(Near(points[1], c.p1));
    }
}

TEST(Circle2D, PointAgainstCircleIsExact) {
    // No tolerance: 0.0001 off the radius of 3 already moves the point outside (2) or inside (3).
    const Circle2D circle({0, 0}, 3);
    struct Case {
        Vector2D point;
        int code;
    } cases[] = {{{3, 0}, 0}, {{2, 0}, 3}, {{4, 0}, 2}, {{0, -3}, 0}, {{3.0001f, 0}, 2}, {{2.9999f, 0}, 3}};
    for (const Case& c : cases) EXPECT_EQ(c.point.ClassifyToCircle(circle), c.code) << c.point.x;
}

TEST(Circle2D, DefaultsAndAssign) {
    // A default circle is the unit circle at the origin. Self-assignment returns the circle and
    // keeps its values, and a circle that was never pushed has no script object.
    Circle2D c;
    EXPECT_EQ(c.center, Vector2D(0, 0));
    EXPECT_EQ(c.radius, 1.0f);
    Circle2D d({1, 2}, 3);
    c.Assign(d);
    EXPECT_EQ(c.center, Vector2D(1, 2));
    EXPECT_EQ(c.radius, 3.0f);
    EXPECT_EQ(&c.Assign(c), &c);
    EXPECT_EQ(c.radius, 3.0f);
    EXPECT_EQ(c.GetScript(), nullptr);
}

// ------------------------------------------------------------ rays, lines

TEST(Ray2D, ClassifyToRay) {
    const LineSegment2D unsetSegment = kUnsetSegment;
    const Ray2D unsetRay(kUnset, kUnset);
    // Depending on the code, the full form writes a point, a segment or a ray. Rays on one line
    // pointing the same way give 23, and their common part is whichever ray starts further ahead,
    // kept with its own direction. Facing rays give 22 and the segment from self's origin to
    // other's. Rays back to back give 21. Rays sharing an origin and pointing apart meet only
    // there (0). A crossing behind other's origin is a miss (1).
    struct Case {
        const char* name;
        Ray2D self, other;
        int code;
        Vector2D point;
        LineSegment2D segment;
        Ray2D ray;
    } cases[] = {
        {"crossing", Ray2D({0, 0}, {1, 0}), Ray2D({5, -5}, {0, 1}), 0, {5, 0}, unsetSegment, unsetRay},
        {"crossing behind", Ray2D({0, 0}, {1, 0}), Ray2D({5, 5}, {0, 1}), 1, kUnset, unsetSegment, unsetRay},
        {"parallel", Ray2D({0, 0}, {1, 0}), Ray2D({0, 1}, {1, 0}), 20, kUnset, unsetSegment, unsetRay},
        {"other ahead, same way", Ray2D({0, 0}, {1, 0}), Ray2D({5, 0}, {1, 0}), 23, kUnset, unsetSegment,
         Ray2D({5, 0}, {1, 0})},
        {"this ahead, same way", Ray2D({5, 0}, {2, 0}), Ray2D({0, 0}, {1, 0}), 23, kUnset, unsetSegment,
         Ray2D({5, 0}, {2, 0})},
        {"facing", Ray2D({0, 0}, {1, 0}), Ray2D({5, 0}, {-1, 0}), 22, kUnset, Seg(0, 0, 5, 0), unsetRay},
        {"facing, vertical", Ray2D({0, 0}, {0, 1}), Ray2D({0, 5}, {0, -1}), 22, kUnset, Seg(0, 0, 0, 5), unsetRay},
        {"back to back", Ray2D({0, 0}, {-1, 0}), Ray2D({5, 0}, {1, 0}), 21, kUnset, unsetSegment, unsetRay},
        {"same origin, opposite", Ray2D({0, 0}, {1, 0}), Ray2D({0, 0}, {-1, 0}), 0, {0, 0}, unsetSegment, unsetRay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2D point = kUnset;
        LineSegment2D segment = kUnsetSegment;
        Ray2D ray = unsetRay;
        EXPECT_EQ(c.self.ClassifyToRay(c.other, point, segment, ray), c.code);
        EXPECT_TRUE(Near(point, c.point));
        EXPECT_TRUE(Same(segment, c.segment));
        EXPECT_EQ(ray.origin, c.ray.origin);
        EXPECT_EQ(ray.direction, c.ray.direction);
    }
}

TEST(Line2D, ClassifyToLineAndRay) {
    // Lines (0,0)+(1,1)t and (4,0)+(-1,1)s meet at t = s = 2, giving (2,2). Lines on the same
    // carrier give 19 whatever their directions.
    struct LineCase {
        Line2D self, other;
        int code;
        Vector2D point;
    } lines[] = {
        {Line2D({0, 0}, {1, 0}), Line2D({5, -5}, {0, 1}), 0, {5, 0}},
        {Line2D({0, 0}, {1, 1}), Line2D({4, 0}, {-1, 1}), 0, {2, 2}},
        {Line2D({0, 0}, {1, 0}), Line2D({0, 1}, {3, 0}), 20, kUnset},
        {Line2D({0, 0}, {1, 0}), Line2D({3, 0}, {-2, 0}), 19, kUnset},
    };
    for (const LineCase& c : lines) {
        Vector2D point = kUnset;
        EXPECT_EQ(c.self.ClassifyToLine(c.other, point), c.code);
        EXPECT_TRUE(Near(point, c.point));
    }
    // Against a ray, only the ray's forward half counts: from (5,-5) heading down, the ray never
    // reaches y = 0 and gives 1.
    struct RayCase {
        Line2D self;
        Ray2D ray;
        int code;
        Vector2D point;
    } rays[] = {
        {Line2D({0, 0}, {1, 0}), Ray2D({5, -5}, {0, 1}), 0, {5, 0}},
        {Line2D({0, 0}, {1, 0}), Ray2D({5, -5}, {0, -1}), 1, kUnset},
        {Line2D({0, 0}, {1, 0}), Ray2D({0, 1}, {1, 0}), 20, kUnset},
        {Line2D({0, 0}, {1, 0}), Ray2D({3, 0}, {-1, 0}), 19, kUnset},
    };
    for (const RayCase& c : rays) {
        Vector2D point = kUnset;
        EXPECT_EQ(c.self.ClassifyToRay(c.ray, point), c.code);
        EXPECT_TRUE(Near(point, c.point));
    }
}

TEST(Vector2D, DistanceToRayLineIgnoresTheRayOrigin) {
    Vector2D foot = kUnset;
    // DistanceToRayLine measures to the ray's whole carrier line, and direction length does not
    // matter. The foot may fall behind the origin: (-10,5) against the ray from (0,0) along +x
    // gives foot (-10,0) and distance 5.
    EXPECT_FLOAT_EQ(Vector2D(0, 5).DistanceToRayLine(Ray2D({-3, 0}, {2, 0}), foot), 5.0f);
    EXPECT_TRUE(Near(foot, {0, 0}));
    EXPECT_FLOAT_EQ(Vector2D(-10, 5).DistanceToRayLine(Ray2D({0, 0}, {1, 0}), foot), 5.0f);
    EXPECT_TRUE(Near(foot, {-10, 0}));
    EXPECT_FLOAT_EQ(Vector2D(2, 0).DistanceToRayLine(Line2D({0, 0}, {1, 1}), foot), std::sqrt(2.0f));
    EXPECT_TRUE(Near(foot, {1, 1}));
    // A zero direction leaves the foot as passed and measures to it.
    foot = Vector2D(3, 4);
    // The distance from (0,0) to (3,4) is 5, so it is measured to the passed-in foot and not to
    // the line's point (7,7).
    EXPECT_FLOAT_EQ(Vector2D(0, 0).DistanceToRayLine(Line2D({7, 7}, {0, 0}), foot), 5.0f);
    EXPECT_EQ(foot, Vector2D(3, 4));
}

// ------------------------------------------------------ streams and script

TEST(Primitives2D, SerializedForms) {
    Core::MemoryFile out;
    // Segment and circle go back to back into one stream with no header: 28 bytes in seven
    // four-byte fields, the segment's two points first, then the circle's centre and radius.
    // Reading back must therefore take exactly the bytes each object wrote.
    Seg(1, -2, 0, 0.5f).Write(out);
    Circle2D({1, -2}, 0.5f).Write(out);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,  //
                                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F,  //
                                                 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,  //
                                                 0x00, 0x00, 0x00, 0x3F}));

    Core::MemoryFile in(out.GetData(), out.GetSize());
    LineSegment2D segment;
    Circle2D circle;
    segment.Read(in);
    circle.Read(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_TRUE(Same(segment, Seg(1, -2, 0, 0.5f)));
    EXPECT_EQ(circle.center, Vector2D(1, -2));
    EXPECT_EQ(circle.radius, 0.5f);

    // Ten bytes cannot supply the segment's sixteen, so Read must leave the stream in the failed
    // state.
    Core::MemoryFile shortFile(out.GetData(), 10);
    segment.Read(shortFile);
    EXPECT_TRUE(shortFile.HasFailed());
}

// A primitive may be part of an object that goes while a script keeps the
// value: every push is a copy the script owns, under the class's metatable.
TEST(Primitives2D, ScriptPushesCarryCopiesWithTheClassMetatable) {
    lua_State* L = luaL_newstate();
    // Each luaL_newmetatable pushes its table; lua_settop then drops them all, leaving the stack
    // empty for the pushes.
    luaL_newmetatable(L, "LineSegment2D");
    luaL_newmetatable(L, "Ray2D");
    luaL_newmetatable(L, "Circle2D");
    luaL_newmetatable(L, "Line2D");
    lua_settop(L, 0);

    LineSegment2D segment = Seg(1, 2, 3, 4);
    EXPECT_EQ(segment.GetScript(), nullptr);
    segment.PushToScript(L);
    // The userdata block holds a pointer to a separate object, so it is read through a double
    // pointer and compared against the local's address.
    auto* pushed = *static_cast<LineSegment2D**>(luaL_checkudata(L, -1, "LineSegment2D"));
    ASSERT_NE(pushed, &segment);

    // PushCopyToScript is static and reports one pushed value.
    EXPECT_EQ(LineSegment2D::PushCopyToScript(L, segment), 1);
    auto* copy = *static_cast<LineSegment2D**>(luaL_checkudata(L, -1, "LineSegment2D"));
    ASSERT_NE(copy, &segment);
    // Changing the local after both pushes must reach neither pushed object, which shows both were
    // copied when pushed.
    segment.pointA = Vector2D(9, 9);
    EXPECT_TRUE(Same(*copy, Seg(1, 2, 3, 4)));
    EXPECT_TRUE(Same(*pushed, Seg(1, 2, 3, 4)));

    Ray2D ray({5, 6}, {0, 1});
    EXPECT_EQ(Ray2D::PushCopyToScript(L, ray), 1);
    auto* rayCopy = *static_cast<Ray2D**>(luaL_checkudata(L, -1, "Ray2D"));
    EXPECT_NE(rayCopy, &ray);
    EXPECT_EQ(rayCopy->origin, Vector2D(5, 6));

    Circle2D circle({1, 2}, 3);
    circle.PushToScript(L);
    auto* circleCopy = *static_cast<Circle2D**>(luaL_checkudata(L, -1, "Circle2D"));
    EXPECT_NE(circleCopy, &circle);
    EXPECT_EQ(circleCopy->radius, 3.0f);
    Line2D line;
    line.PushToScript(L);
    EXPECT_NE(*static_cast<Line2D**>(luaL_checkudata(L, -1, "Line2D")), &line);
    ray.PushToScript(L);
    auto* rayPushed = *static_cast<Ray2D**>(luaL_checkudata(L, -1, "Ray2D"));
    EXPECT_NE(rayPushed, &ray);
    // The same check for PushToScript on a ray: the pushed origin keeps (5, 6).
    ray.origin = Vector2D(0, 0);
    EXPECT_EQ(rayPushed->origin, Vector2D(5, 6));

    // Copies go with their userdata; the sanitizer checks that nothing leaks.
    lua_settop(L, 0);
    // With the stack emptied, no userdata is reachable any more, so the full collection frees them
    // while the state is still open, before lua_close.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_close(L);
}
