// Swept pair tests between dynamic objects, driven through a one-cell
// collision step. Expected values are worked out by hand in each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Collision_Swept.h"
#include "SweptTestSupport.h"

using namespace swept_test;
using Collision2D::CIR_C;
using Collision2D::DGEO_C;
using Collision2D::kNoUserId;
using Collision2D::LNS_C;

namespace {

// A segment from (0, 5) down to (0, -5): left normal (1, 0).
Seg FacingRight(int32_t id) { return {{0, 5}, {0, -5}, id}; }
// A segment from (0, -8) up to (0, 8): left normal (-1, 0).
Seg LongFacingLeft(int32_t id) { return {{0, -8}, {0, 8}, id}; }

}  // namespace

// The cached sub-step transforms give exactly what the object's own pose
// functions give.
TEST(SweptMotion, AgreesWithTheObjectsPoseFunctions) {
    Body body({{{1, 2}, {3, -4}, 1}}, {});
    body.Move({3, -2}, {10, 5}, 17, 62);
    body.object.Prepare();
    const DynamicObject& o = body.object;
    const float step = 1.0f / 7.0f;
    const Collision2D::Swept::Motion motion(body.object, step, 3.0f, 7);
    const float t0 = 2.0f * step;
    const float t1 = 3.0f * step;
    const Vector2D origin0 = o.TransformAt({0, 0}, t0);
    const Vector2D origin1 = o.TransformAt({0, 0}, t1);
    EXPECT_EQ(motion.origin0, origin0);
    EXPECT_EQ(motion.origin1, origin1);
    EXPECT_EQ(o.subStepEndPosition, origin1);
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(1.5f, -7.25f), Vector2D(-30, 12.5f)}) {
        EXPECT_EQ(motion.AtStart(p), o.TransformAt(p, t0));
        EXPECT_EQ(motion.AtEnd(p), o.TransformAt(p, t1));
        EXPECT_EQ(motion.End(p), o.TransformAt(p, 1.0f));
        EXPECT_EQ(motion.CarryStep(p), o.ApplyMotion(p - origin0, step) + origin0);
        EXPECT_EQ(motion.CarryRest(p), o.ApplyMotion(p - origin0, 5.0f * step) + origin0);
        EXPECT_EQ(motion.Forward(p), o.ApplyMotion(p - origin1, 4.0f * step) + origin1);
        EXPECT_EQ(motion.Apparent(p), o.ApplyReverseMotion(p - origin1, step) - (p - origin1));
    }
}

// A moves 4 to the right (4 sub-steps); B, a longer segment at x = 3.5,
// slides 1 along itself. In sub-step 4 (t0 = 0.75) A sweeps from x = 3 to 4
// against B held at t0: both endpoints cross at distance 0.5 of 1, so one
// entry with two points at fraction 0.5, time 3/4 + 0.5/4 = 0.875. B was
// not tested in that call, so it gets the mirrored entry at fraction 1.0.
// With the objects in the other slot order B sweeps first without a
// crossing, A's reverse sweep against B at t1 finds the same contact, and
// B, tested but not hit, takes the mirror and A's time.
TEST(SweptPairs, HeadOnSegmentsInEitherOrder) {
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A in slot 1" : "B in slot 1");
        Body a({FacingRight(11)}, {});
        Body b({LongFacingLeft(22)}, {});
        a.Move({0, 0}, {4, 0});
        b.Move({3.5f, 0}, {3.5f, 1});
        b.object.SetZCollision(3);
        b.object.SetCanCollid(0, 1);
        a.object.SetCanCollid(3, 1);
        OneCellLayer layer(2);
        layer.Add(aFirst ? a : b);
        layer.Add(aFirst ? b : a);
        layer.Step();

        ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), 1);
        ASSERT_EQ(b.Buffer().GetUsedDGEO_C(), 1);
        DGEO_C& ra = a.Geometry();
        DGEO_C& rb = b.Geometry();
        EXPECT_EQ(ra.id, DynamicId(b.object.slot, 2, 3));
        EXPECT_EQ(rb.id, DynamicId(a.object.slot, 2, 0));
        ExpectPoint(ra.contactPosition, 3.5f, 0);  // A at t = 0.875
        EXPECT_EQ(ra.contactOrientation, 0.0f);
        ExpectPoint(rb.contactPosition, 3.5f, aFirst ? 1.0f : 0.875f);

        ASSERT_EQ(ra.currentLineSegmentsNumber, 1);
        ASSERT_EQ(rb.currentLineSegmentsNumber, 1);
        EXPECT_EQ(ra.currentCirclesNumber, 0);
        EXPECT_EQ(rb.currentCirclesNumber, 0);
        const LNS_C& ea = ra.lineSegments[0];
        const LNS_C& eb = rb.lineSegments[0];
        ASSERT_EQ(ea.numberOfIntersectedPoints, 2);
        ExpectPoint(ea.contactPoint[0], 3.5f, 5);
        ExpectPoint(ea.contactPoint[1], 3.5f, -5);
        ExpectPoint(ea.normal[0], -1, 0);
        ExpectPoint(ea.normal[1], -1, 0);
        EXPECT_FLOAT_EQ(ea.penetrationDistance, 0.5f);  // A ends 0.5 past B
        EXPECT_EQ(ea.userId, 22u);
        EXPECT_EQ(ea.myLineSegmentUserId[0], 11);

        ASSERT_EQ(eb.numberOfIntersectedPoints, 2);
        ExpectPoint(eb.contactPoint[0], 3.5f, 5);
        ExpectPoint(eb.contactPoint[1], 3.5f, -5);
        ExpectPoint(eb.normal[0], 1, 0);
        ExpectPoint(eb.normal[1], 1, 0);
        EXPECT_FLOAT_EQ(eb.penetrationDistance, 0.5f);
        EXPECT_EQ(eb.userId, 11u);
        EXPECT_EQ(eb.myLineSegmentUserId[0], 22);
    }
}

// B crosses A (at x = 2.5, sliding along itself) in sub-step 3 of 4: B moves
// from x = 2 to 3 against A at t1, crossing at 0.5 of 1. A was tested and
// not hit, so both records take B's time 2/4 + 0.5/4 = 0.625.
TEST(SweptPairs, HitForTheSecondObjectAloneSetsBothTimes) {
    Body a({LongFacingLeft(1)}, {});
    Body b({FacingRight(2)}, {});
    a.Move({2.5f, 0}, {2.5f, 1});
    b.Move({0, 0}, {4, 0});
    StepTogether(a, b);

    ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), 1);
    ASSERT_EQ(b.Buffer().GetUsedDGEO_C(), 1);
    ExpectPoint(b.Geometry().contactPosition, 2.5f, 0);
    ExpectPoint(a.Geometry().contactPosition, 2.5f, 0.625f);
    ASSERT_EQ(b.Geometry().currentLineSegmentsNumber, 1);
    const LNS_C& e = b.Geometry().lineSegments[0];
    ASSERT_EQ(e.numberOfIntersectedPoints, 2);
    ExpectPoint(e.contactPoint[0], 2.5f, 5);
    ExpectPoint(e.normal[0], -1, 0);
    ASSERT_EQ(a.Geometry().currentLineSegmentsNumber, 1);
    ExpectPoint(a.Geometry().lineSegments[0].normal[0], 1, 0);
}

// A's segment runs from (0, 5) to (d, -5): endpoint b lies d closer to the
// wall at x = 0.5. Distances 0.5 and 0.5 - d count as equal up to 0.0005.
TEST(SweptPairs, EndpointDistancesWithinTheToleranceGiveTwoPoints) {
    struct Case {
        float d;
        int points;
        float fraction;
    };
    for (const Case& c : {Case{0.0004f, 2, 0.5f}, Case{0.0006f, 1, 0.5f - 0.0006f}}) {
        SCOPED_TRACE(c.d);
        Body a({{{0, 5}, {c.d, -5}, 1}}, {});
        Body wall({{{0.5f, -8}, {0.5f, 8}, 2}}, {});
        a.Move({0, 0}, {1, 0});
        wall.Stay({0, 0});
        StepTogether(a, wall);

        ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), 1);
        ASSERT_EQ(a.Geometry().currentLineSegmentsNumber, 1);
        const LNS_C& e = a.Geometry().lineSegments[0];
        ASSERT_EQ(e.numberOfIntersectedPoints, c.points);
        if (c.points == 2) {
            ExpectPoint(e.contactPoint[0], 0.5f, 5);
            ExpectPoint(e.contactPoint[1], 0.5f, -5);
        } else {
            ExpectPoint(e.contactPoint[0], 0.5f, -5);
        }
        ExpectPoint(a.Geometry().contactPosition, c.fraction, 0);
        EXPECT_EQ(wall.Geometry().lineSegments[0].numberOfIntersectedPoints, c.points);
    }
}

// The idle partner's record carries its old pose, whatever A's time.
TEST(SweptPairs, IdlePartnerRecordsItsOldPose) {
    Body a({FacingRight(1)}, {});
    // At (20, 3) turned by 180 degrees this lies from (0.5, -9) to (0.5, 7).
    Body wall({{{19.5f, 12}, {19.5f, -4}, 2}}, {});
    a.Move({0, 0}, {1, 0});
    wall.Stay({20, 3}, 180);
    StepTogether(a, wall);

    ASSERT_EQ(wall.Buffer().GetUsedDGEO_C(), 1);
    ExpectPoint(wall.Geometry().contactPosition, 20, 3, 0);
    EXPECT_EQ(wall.Geometry().contactOrientation, 180.0f);
    ExpectPoint(a.Geometry().contactPosition, 0.5f, 0, 1e-4f);
}

// The thickness contacts: present at the start of the sub-step within the
// running thickness. Every kind of pair accepts a depth equal to the
// thickness and none a depth above it.
TEST(SweptPairs, ThicknessContactRules) {
    struct Case {
        const char* name;
        float thickness;
        bool contact;
    };
    // A vertical segment 1 below a horizontal wall slides right by 1: the
    // wall is 1 away along its normal.
    for (const Case& c : {Case{"segment at 1", 1.0f, true}, Case{"segment at 0.999", 0.999f, false}}) {
        SCOPED_TRACE(c.name);
        Body a({{{0, -1}, {0, -5}, 1}}, {}, 1, c.thickness);
        Body wall({{{-10, 0}, {10, 0}, 2}}, {}, 1, 0, VyxRect(5, -10, 10, -5));
        a.Move({0, 0}, {1, 0});
        wall.Stay({0, 0});
        StepTogether(a, wall);
        ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), c.contact ? 1 : 0);
        if (!c.contact) continue;
        const LNS_C& e = a.Geometry().lineSegments[0];
        ExpectPoint(e.contactPoint[0], 0, 0);
        ExpectPoint(e.normal[0], 0, 1);
        EXPECT_FLOAT_EQ(e.penetrationDistance, 1.0f);
        ExpectPoint(a.Geometry().contactPosition, 0, 0);  // fraction 0
    }
    // A circle of radius 2 at (0, 1) reaches 1 below the wall at x = 0 and
    // slides right by 1.
    for (const Case& c : {Case{"circle at 1", 1.0f, true}, Case{"circle at 0.9999", 0.9999f, false}}) {
        SCOPED_TRACE(c.name);
        Body a({}, {{{0, 1}, 2, 1}}, 1, c.thickness);
        Body wall({{{-10, 0}, {10, 0}, 2}}, {});
        a.Move({0, 0}, {1, 0});
        wall.Stay({0, 0});
        StepTogether(a, wall);
        ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), c.contact ? 1 : 0);
        if (!c.contact) continue;
        ASSERT_EQ(a.Geometry().currentLineSegmentsNumber, 1);
        const LNS_C& e = a.Geometry().lineSegments[0];
        ExpectPoint(e.contactPoint[0], 0, -1);
        ExpectPoint(e.normal[0], 0, 1);
        EXPECT_FLOAT_EQ(e.penetrationDistance, 1.0f);  // the circle's low point at the end
        EXPECT_EQ(e.myCircleUserId[0], 1);
    }
    // Two unit circles 1.5 apart overlap by 0.5; A moves towards B.
    for (const Case& c : {Case{"circles at 0.5", 0.5f, true}, Case{"circles at 0.4999", 0.4999f, false}}) {
        SCOPED_TRACE(c.name);
        Body a({}, {{{0, 0}, 1, 1}}, 1, c.thickness);
        Body b({}, {{{0, 0}, 1, 2}}, 1);
        a.Move({0, 0}, {1, 0});
        b.Stay({1.5f, 0});
        StepTogether(a, b);
        ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), c.contact ? 1 : 0);
        if (!c.contact) continue;
        ASSERT_EQ(a.Geometry().currentCirclesNumber, 1);
        const CIR_C& e = a.Geometry().circles[0];
        ExpectPoint(e.contactPoint[0], 0.5f, 0);
        ExpectPoint(e.normal[0], -1, 0);
        EXPECT_FLOAT_EQ(e.penetrationDistance, 0.5f);
        ExpectPoint(b.Geometry().circles[0].normal[0], 1, 0);
    }
}

// A segment whose line ends exactly one radius from a circle's centre
// touches it at the end of the sub-step (fraction 1); a circle moving away
// from an overlapping one is not tested, whatever the thickness.
TEST(SweptPairs, TouchingAndMovingAway) {
    {
        SCOPED_TRACE("touching");
        Body a({FacingRight(1)}, {});
        Body post({}, {{{0, 0}, 1, 2}});
        a.Move({0, 0}, {1, 0});
        post.Stay({2, 0});
        StepTogether(a, post);
        ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), 1);
        ExpectPoint(a.Geometry().contactPosition, 1, 0);
        ASSERT_EQ(a.Geometry().currentCirclesNumber, 1);
        const CIR_C& e = a.Geometry().circles[0];
        ExpectPoint(e.contactPoint[0], 1, 0);
        ExpectPoint(e.normal[0], -1, 0);
        EXPECT_EQ(e.penetrationDistance, 0.0f);
        ASSERT_EQ(post.Geometry().currentLineSegmentsNumber, 1);
        ExpectPoint(post.Geometry().lineSegments[0].normal[0], 1, 0);
    }
    {
        SCOPED_TRACE("moving away");
        Body a({}, {{{0, 0}, 1, 1}}, 1, 5.0f);
        Body b({}, {{{0, 0}, 1, 2}});
        a.Move({0, 0}, {-1, 0});
        b.Stay({1.5f, 0});
        StepTogether(a, b);
        EXPECT_EQ(a.Buffer().GetUsedDGEO_C(), 0);
    }
}

// Two unit circles head-on, A from 0 to 4, B from 8 to 4 (4 sub-steps). In
// sub-step 3 A stops 2 short of B held at t0; B then moves from 6 to 5
// against A at t1 (x = 3) and touches at the end of its motion: fraction 1,
// time 0.75 for both, contact point (4, 0).
TEST(SweptPairs, CirclesHeadOn) {
    Body a({}, {{{0, 0}, 1, 5}});
    Body b({}, {{{0, 0}, 1, 6}});
    a.Move({0, 0}, {4, 0});
    b.Move({8, 0}, {4, 0});
    StepTogether(a, b);

    ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), 1);
    ASSERT_EQ(b.Buffer().GetUsedDGEO_C(), 1);
    ExpectPoint(a.Geometry().contactPosition, 3, 0);
    ExpectPoint(b.Geometry().contactPosition, 5, 0);
    ASSERT_EQ(b.Geometry().currentCirclesNumber, 1);
    const CIR_C& eb = b.Geometry().circles[0];
    ExpectPoint(eb.contactPoint[0], 4, 0);
    ExpectPoint(eb.normal[0], 1, 0);
    EXPECT_FLOAT_EQ(eb.penetrationDistance, 0.0f);
    EXPECT_EQ(eb.userId, 5u);
    EXPECT_EQ(eb.myCircleUserId[0], 6);
    ASSERT_EQ(a.Geometry().currentCirclesNumber, 1);
    const CIR_C& ea = a.Geometry().circles[0];
    ExpectPoint(ea.normal[0], -1, 0);
    EXPECT_EQ(ea.userId, 6u);
    EXPECT_EQ(ea.myCircleUserId[0], 5);
    EXPECT_EQ(ea.myLineSegmentUserId[0], kNoUserId);
}

// A's segment (normal (1, 0)) moves from x = 0 to 4; B's unit circle at
// x = 4.5 slides up by 1. In sub-step 4 the circle (held at t0) reaches
// 0.5 over A's line at t1: the foot of the perpendicular entered the
// circle halfway through the sub-step. Time 0.875; the circle's side gets
// the mirror at fraction 1 (time 1).
TEST(SweptPairs, SegmentIntoMovingCircle) {
    Body a({FacingRight(7)}, {});
    Body b({}, {{{0, 0}, 1, 8}});
    a.Move({0, 0}, {4, 0});
    b.Move({4.5f, 0}, {4.5f, 1});
    StepTogether(a, b);

    ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), 1);
    ExpectPoint(a.Geometry().contactPosition, 3.5f, 0);
    ExpectPoint(b.Geometry().contactPosition, 4.5f, 1);
    ASSERT_EQ(a.Geometry().currentCirclesNumber, 1);
    EXPECT_EQ(a.Geometry().currentLineSegmentsNumber, 0);
    const CIR_C& ea = a.Geometry().circles[0];
    ExpectPoint(ea.contactPoint[0], 3.5f, 0.75f);
    ExpectPoint(ea.normal[0], -1, 0);
    EXPECT_FLOAT_EQ(ea.penetrationDistance, 0.5f);
    EXPECT_EQ(ea.userId, 8u);
    EXPECT_EQ(ea.myLineSegmentUserId[0], 7);
    ASSERT_EQ(b.Geometry().currentLineSegmentsNumber, 1);
    const LNS_C& eb = b.Geometry().lineSegments[0];
    ExpectPoint(eb.normal[0], 1, 0);
    EXPECT_EQ(eb.userId, 7u);
    EXPECT_EQ(eb.myCircleUserId[0], 8);
}

// Later tests of the same sub-step. A (moving right by 1) has a segment
// whose tip reaches the wall at x = 0.2 at fraction 0.2, and a circle whose
// front reaches it at a fraction of its own. The circle test runs after the
// segment test: a later contact is dropped without leaving an entry, an
// equal one is appended after the first, an earlier one replaces it.
TEST(SweptPairs, LaterTestsOfASubStep) {
    struct Case {
        const char* name;
        float circleX;  // the circle's front is at circleX + 1
        float time;
        int lineSegmentsOfA;
        int circlesOfWall;
        int32_t ownSegmentOfFirst;
        int32_t ownCircleOfFirst;
    };
    for (const Case& c : {Case{"later", -1.4f, 0.2f, 1, 0, 1, kNoUserId}, Case{"same", -1.0f, 0.2f, 2, 1, 1, kNoUserId},
                          Case{"earlier", -0.9f, 0.1f, 1, 1, kNoUserId, 3}}) {
        SCOPED_TRACE(c.name);
        Body a({{{-1, 0}, {0, 0}, 1}}, {{{c.circleX, 10}, 1, 3}});
        Body wall({{{0.2f, -20}, {0.2f, 20}, 2}}, {});
        a.Move({0, 0}, {1, 0});
        wall.Stay({0, 0});
        StepTogether(a, wall);

        ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), 1);
        DGEO_C& ra = a.Geometry();
        ExpectPoint(ra.contactPosition, c.time, 0);
        ASSERT_EQ(ra.currentLineSegmentsNumber, c.lineSegmentsOfA);
        EXPECT_EQ(ra.currentCirclesNumber, 0);
        EXPECT_EQ(ra.lineSegments[0].myLineSegmentUserId[0], c.ownSegmentOfFirst);
        EXPECT_EQ(ra.lineSegments[0].myCircleUserId[0], c.ownCircleOfFirst);
        for (int k = 0; k < ra.currentLineSegmentsNumber; ++k) {
            EXPECT_EQ(ra.lineSegments[static_cast<std::size_t>(k)].numberOfIntersectedPoints, 1);
            EXPECT_EQ(ra.lineSegments[static_cast<std::size_t>(k)].userId, 2u);
        }
        if (c.lineSegmentsOfA == 2) {
            ExpectPoint(ra.lineSegments[1].contactPoint[0], 0.2f, 10);
            EXPECT_EQ(ra.lineSegments[1].myCircleUserId[0], 3);
        }
        DGEO_C& rw = wall.Geometry();
        EXPECT_EQ(rw.currentLineSegmentsNumber, 1);
        ASSERT_EQ(rw.currentCirclesNumber, c.circlesOfWall);
        if (c.circlesOfWall == 1) {
            EXPECT_EQ(rw.circles[0].userId, 3u);
            EXPECT_EQ(rw.circles[0].myLineSegmentUserId[0], 2);
        }
    }
}

TEST(SweptPairs, ObjectsThatNeverTouchRecordNothing) {
    const VyxRect bounds(10, -10, 10, -10);
    Body a({FacingRight(1)}, {{{-2, 0}, 1, 2}}, 1, 0, bounds);
    Body b({LongFacingLeft(3)}, {{{2, 0}, 1, 4}}, 1, 0, bounds);
    a.Move({0, 0}, {4, 0});
    b.Move({20, 0}, {16, 0});
    StepTogether(a, b);
    EXPECT_EQ(a.Buffer().GetUsedDGEO_C(), 0);
    EXPECT_EQ(b.Buffer().GetUsedDGEO_C(), 0);
    // The last sub-step tested ends the frame.
    ExpectPoint(a.object.subStepEndPosition, 4, 0);
    ExpectPoint(b.object.subStepEndPosition, 16, 0);
}

// Two idle objects with UpdateOnIdle whose segments cross: the overlap
// tests record both at their old poses.
TEST(SweptPairs, IdleObjectsOverlapAtTheirOldPoses) {
    Body a({{{-5, 0}, {5, 0}, 1}}, {});
    Body b({{{0, -5}, {0, 5}, 2}}, {});
    a.Stay({1, 1}, 0);
    b.Stay({2, 1}, 0);
    a.object.SetUpdateOnIdle(1);
    StepTogether(a, b);
    ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), 1);
    ASSERT_EQ(b.Buffer().GetUsedDGEO_C(), 1);
    ExpectPoint(a.Geometry().contactPosition, 1, 1, 0);
    ExpectPoint(b.Geometry().contactPosition, 2, 1, 0);
    EXPECT_EQ(a.Geometry().currentLineSegmentsNumber, 1);
}

// ------------------------------------------------------------ Rectangles

// A (rectangle +-5) stays at the origin; B (the same rectangle) moves 2 to
// the left in 2 sub-steps and ends with its left side at 4.5 or 4: an
// overlap narrower than one unit is no contact.
TEST(BoundingRectanglePair, NeedsOneUnitOfOverlap) {
    struct Case {
        float endX;
        bool contact;
    };
    for (const Case& c : {Case{9.5f, false}, Case{9.0f, true}}) {
        SCOPED_TRACE(c.endX);
        const VyxRect square(5, -5, 5, -5);
        Body a({}, {}, 0, 0, square);
        Body b({}, {}, 0, 0, square);
        a.Stay({0, 0});
        b.Move({c.endX + 2, 0}, {c.endX, 0});
        OneCellLayer layer(4);
        layer.Add(a);
        layer.Add(b);
        layer.Step();
        ASSERT_EQ(a.Buffer().GetUsedBRECT_C(), c.contact ? 1 : 0);
        ASSERT_EQ(b.Buffer().GetUsedBRECT_C(), c.contact ? 1 : 0);
        if (!c.contact) continue;
        const auto& ra = a.Buffer().brectRecords[0];
        const auto& rb = b.Buffer().brectRecords[0];
        EXPECT_EQ(ra.rectangleIntersection, VyxRect(5, 4, 5, -5));
        EXPECT_EQ(rb.rectangleIntersection, VyxRect(5, 4, 5, -5));
        ExpectPoint(ra.contactPosition, 0, 0);
        ExpectPoint(rb.contactPosition, 9, 0);
        EXPECT_EQ(ra.id, DynamicId(2, 4, 0));
        EXPECT_EQ(rb.id, DynamicId(1, 4, 0));
    }
}

// A geometry object whose partner tests by rectangle is tested by rectangle.
TEST(BoundingRectanglePair, GeometryAgainstRectangleObject) {
    Body a({FacingRight(1)}, {}, 1, 0, VyxRect(5, -1, 1, -5));
    Body b({}, {}, 0, 0, VyxRect(5, -5, 5, -5));
    a.Move({0, 0}, {3, 0});
    b.Stay({4, 0});
    StepTogether(a, b);
    EXPECT_EQ(a.Buffer().GetUsedBRECT_C(), 1);
    EXPECT_EQ(b.Buffer().GetUsedBRECT_C(), 1);
    EXPECT_EQ(a.Buffer().GetUsedDGEO_C(), 0);
}

// A barely moves (0.4, one sub-step of its own) while B needs 20: each pass
// moves A by a twentieth of its motion, not by its own sub-step's share.
// B passes upward with its left side at x = 5: A's right side ends at 5.4,
// so the two never overlap by a unit (moved by 0.4 a pass, A would overlap
// B by 1.2 in pass 3).
TEST(BoundingRectanglePair, EachPassMovesAnObjectByItsShareOfTheFrame) {
    const VyxRect square(5, -5, 5, -5);
    Body a({}, {}, 0, 0, square);
    Body b({}, {}, 0, 0, square);
    a.Move({0, 0}, {0.4f, 0});
    b.Move({10, -10}, {10, 10});
    StepTogether(a, b);
    EXPECT_EQ(a.object.subStepCount, 1);
    EXPECT_EQ(b.object.subStepCount, 20);
    EXPECT_EQ(a.Buffer().GetUsedBRECT_C(), 0);
}

// A (square +-5) turns by 90 degrees at (1000, 0) in 20 passes of 4.5
// degrees. Its rectangle turns about A's own origin and grows by the factor
// cos 4.5 + sin 4.5 (about 1.0754) a pass, to half-sides 5.38, 5.78, 6.22:
// it overlaps a square whose bottom is at y = 5 by a unit in pass 3
// (t = 0.15, 13.5 degrees). Turned about the world origin it would swing to
// about (996.9, 78.5) instead.
TEST(BoundingRectanglePair, TurningRectanglesTurnAboutTheirObject) {
    struct Case {
        Vector2D other;
        bool contact;
    };
    for (const Case& c : {Case{{1000, 10}, true}, Case{{996.9f, 78.5f}, false}}) {
        SCOPED_TRACE(c.other.y);
        const VyxRect square(5, -5, 5, -5);
        Body a({}, {}, 0, 0, square);
        Body b({}, {}, 0, 0, square);
        a.Move({1000, 0}, {1000, 0}, 0, 90);
        b.Stay(c.other);
        a.object.slot = 1;
        b.object.slot = 2;
        a.object.Prepare();
        b.object.Prepare();
        ASSERT_EQ(a.object.subStepCount, 20);
        a.object.TestBoundingRectanglePair(&b.object, 0);
        ASSERT_EQ(a.Buffer().GetUsedBRECT_C(), c.contact ? 1 : 0);
        ASSERT_EQ(b.Buffer().GetUsedBRECT_C(), c.contact ? 1 : 0);
        if (!c.contact) continue;
        const auto& ra = a.Buffer().brectRecords[0];
        EXPECT_FLOAT_EQ(ra.contactOrientation, 13.5f);
        ExpectPoint(ra.contactPosition, 1000, 0);
        EXPECT_NEAR(ra.rectangleIntersection.top, 6.218f, 1e-3f);
        EXPECT_FLOAT_EQ(ra.rectangleIntersection.bottom, 5.0f);
        ExpectPoint(b.Buffer().brectRecords[0].contactPosition, c.other.x, c.other.y);
    }
}

// ------------------------------------------------------------- Random scenes

namespace {

bool Finite(const Vector2D& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool Contains(const std::vector<int32_t>& ids, int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Every entry a record counts is a contact written in this step: one or two
// finite points, a penetration of at least 0, the other's shape of the
// entry's kind and exactly one own shape.
void ExpectSoundEntries(const DGEO_C& record, const std::vector<int32_t>& ownSegments,
                        const std::vector<int32_t>& ownCircles, const std::vector<int32_t>& otherSegments,
                        const std::vector<int32_t>& otherCircles) {
    auto check = [&](const Collision2D::ShapeContact_C& e, const std::vector<int32_t>& targets) {
        ASSERT_GE(e.numberOfIntersectedPoints, 1);
        ASSERT_LE(e.numberOfIntersectedPoints, 2);
        for (int p = 0; p < e.numberOfIntersectedPoints; ++p) {
            EXPECT_TRUE(Finite(e.contactPoint[p]));
            EXPECT_TRUE(Finite(e.normal[p]));
        }
        EXPECT_TRUE(std::isfinite(e.penetrationDistance));
        EXPECT_GE(e.penetrationDistance, 0.0f);
        EXPECT_TRUE(Contains(targets, e.userId));
        const bool ownSegment = e.myLineSegmentUserId[0] != kNoUserId;
        const bool ownCircle = e.myCircleUserId[0] != kNoUserId;
        EXPECT_NE(ownSegment, ownCircle);
        if (ownSegment) {
            EXPECT_TRUE(Contains(ownSegments, e.myLineSegmentUserId[0]));
        }
        if (ownCircle) {
            EXPECT_TRUE(Contains(ownCircles, e.myCircleUserId[0]));
        }
    };
    EXPECT_TRUE(Finite(record.contactPosition));
    EXPECT_GE(record.currentLineSegmentsNumber + record.currentCirclesNumber, 1);
    for (int k = 0; k < record.currentLineSegmentsNumber; ++k)
        check(record.lineSegments[static_cast<std::size_t>(k)], otherSegments);
    for (int k = 0; k < record.currentCirclesNumber; ++k)
        check(record.circles[static_cast<std::size_t>(k)], otherCircles);
}

}  // namespace

TEST(SweptPairs, RandomScenesGiveOnlySoundEntries) {
    std::mt19937 random(20261212);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto count = [&](int hi) { return std::uniform_int_distribution<int>(0, hi)(random); };
    int contacts = 0;
    for (int scene = 0; scene < 400; ++scene) {
        SCOPED_TRACE(scene);
        std::vector<Seg> segments[2];
        std::vector<Circ> circles[2];
        std::vector<int32_t> segmentIds[2], circleIds[2];
        for (int side = 0; side < 2; ++side) {
            const int base = 100 * (side + 1);
            for (int k = count(3); k > 0; --k) {
                segments[side].push_back(
                    {{uniform(-6, 6), uniform(-6, 6)}, {uniform(-6, 6), uniform(-6, 6)}, base + k});
                segmentIds[side].push_back(base + k);
            }
            for (int k = count(2); k > 0; --k) {
                circles[side].push_back({{uniform(-4, 4), uniform(-4, 4)}, uniform(0.5f, 3), base + 50 + k});
                circleIds[side].push_back(base + 50 + k);
            }
        }
        const VyxRect bounds(8, -8, 8, -8);
        Body a(segments[0], circles[0], 1, uniform(0, 4), bounds);
        Body b(segments[1], circles[1], 1, uniform(0, 4), bounds);
        const Vector2D start(uniform(-3, 3), uniform(-3, 3));
        a.Move(start, start + Vector2D(uniform(-15, 15), uniform(-15, 15)), uniform(-30, 30), uniform(-30, 30));
        const Vector2D other(uniform(-8, 8), uniform(-8, 8));
        if (count(3) == 0)
            b.Stay(other, uniform(-30, 30));
        else
            b.Move(other, other + Vector2D(uniform(-15, 15), uniform(-15, 15)), uniform(-30, 30), uniform(-30, 30));
        StepTogether(a, b);

        ASSERT_EQ(a.Buffer().GetUsedDGEO_C(), b.Buffer().GetUsedDGEO_C());
        if (a.Buffer().GetUsedDGEO_C() == 0) continue;
        ++contacts;
        ExpectSoundEntries(a.Geometry(), segmentIds[0], circleIds[0], segmentIds[1], circleIds[1]);
        ExpectSoundEntries(b.Geometry(), segmentIds[1], circleIds[1], segmentIds[0], circleIds[0]);
    }
    EXPECT_GT(contacts, 50);
}
