#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Collision_CollisionId.h"
#include "Collision_DynamicObject.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

struct ActorGuard {
    CollisionActor* actor = new CollisionActor();
    CollisionFrame* frame = new CollisionFrame();
    ActorGuard() {
        auto* animation = new CollisionAnimation();
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
        frame->SetBoundingRectangle(VyxRect(50, -50, 50, -50), true);
    }
    ~ActorGuard() { CollisionActor::Destroy(actor); }
};

// An idle object at `position` (orientation in degrees), prepared.
void Idle(DynamicObject& o, ActorGuard& shapes, Vector2D position, float orientation = 0) {
    o.SetCollisionActor(shapes.actor, 0, 0);
    o.SetPosition(position);
    o.SetOldPosition(position);
    o.orientation = o.oldOrientation = orientation;
    o.SetUpdateOnIdle(1);
    o.Prepare();
}

void ExpectNear(const Vector2D& v, float x, float y, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

struct StaticSegment {
    StaticCollisionLineSegment shape;
    StaticSegment(Vector2D a, Vector2D b) {
        shape.SetGeometry(Math::LineSegment2D(a, b));
        shape.SetShapeUserId(77);
        shape.SetUserId(5000);
        shape.SetZ(2);
    }
};

// The shapes of an idle object's one frame.
struct Shapes {
    struct Segment {
        Vector2D a, b;
        int32_t id;
        bool mirror;
    };
    struct Circle {
        Vector2D centre;
        float radius;
        int32_t id;
    };
    std::vector<Segment> segments;
    std::vector<Circle> circles;
    void AddTo(ActorGuard& guard) const {
        for (const Segment& s : segments) guard.frame->AddLineSegment(s.a, s.b, s.id, s.mirror);
        for (const Circle& c : circles) guard.frame->AddCircle(c.centre, c.radius, c.id, false);
    }
};

// One contact point of a record: where, its normal, and the own shape's ids.
struct Point {
    Vector2D at, normal;
    int32_t mySegment, myCircle;
};

void ExpectPoints(const ShapeContact_C& e, const std::vector<Point>& points) {
    ASSERT_EQ(e.numberOfIntersectedPoints, static_cast<int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        ExpectNear(e.contactPoint[i], points[i].at.x, points[i].at.y);
        ExpectNear(e.normal[i], points[i].normal.x, points[i].normal.y);
        EXPECT_EQ(e.myLineSegmentUserId[i], points[i].mySegment);
        EXPECT_EQ(e.myCircleUserId[i], points[i].myCircle);
    }
}

constexpr int32_t kNone = kNoUserId;

}  // namespace

// An idle object at the origin against one static segment (shape user id
// 77, header user id 5000, z 2): no record, or one record whose points are
// where the object's shapes cross or touch the segment (a collinear
// overlap's two ends), at most four, each with the static segment's left
// normal (-dy, dx). Its id packs the segment's serial, the step and the
// segment's z.
TEST(IdleOverlap, ShapesAgainstAStaticSegment) {
    struct Case {
        const char* what;
        Shapes shapes;
        Vector2D wallA, wallB;
        int32_t step;
        std::vector<Point> points;  // empty: no record
    } cases[] = {
        {"a segment crossing it",
         {{{{0, 0}, {10, 0}, 91, true}}, {}},
         {5, -5},
         {5, 5},
         3,
         {{{5, 0}, {-1, 0}, 91, kNone}}},
        // Collinear: the ends of the overlap.
        {"a collinear segment",
         {{{{0, 0}, {10, 0}, 91, false}}, {}},
         {8, 0},
         {14, 0},
         0,
         {{{8, 0}, {0, 1}, 91, kNone}, {{10, 0}, {0, 1}, 91, kNone}}},
        // Five crossings keep four, the fifth in the last place.
        {"five segments crossing it",
         {{{{0, 0}, {10, 0}, 100, false},
           {{0, 1}, {10, 1}, 101, false},
           {{0, 2}, {10, 2}, 102, false},
           {{0, 3}, {10, 3}, 103, false},
           {{0, 4}, {10, 4}, 104, false}},
          {}},
         {5, -5},
         {5, 10},
         0,
         {{{5, 0}, {-1, 0}, 100, kNone},
          {{5, 1}, {-1, 0}, 101, kNone},
          {{5, 2}, {-1, 0}, 102, kNone},
          {{5, 4}, {-1, 0}, 104, kNone}}},
        {"a circle it touches", {{}, {{{0, 0}, 2, 6}}}, {-5, 2}, {5, 2}, 0, {{{0, 2}, {0, 1}, kNone, 6}}},
        {"shapes it does not reach", {{{{0, 0}, {10, 0}, 1, false}}, {{{0, 0}, 1, 2}}}, {50, -5}, {50, 5}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorGuard guard;
        c.shapes.AddTo(guard);
        DynamicObject o;
        Idle(o, guard, {0, 0});
        StaticSegment wall(c.wallA, c.wallB);
        o.TestIdleStaticSegment(&wall.shape, c.step);
        EXPECT_EQ(o.collisionBuffer.GetUsedCIR_C(), 0);
        if (c.points.empty()) {
            EXPECT_FALSE(o.collisionBuffer.HasCollisions());
            continue;
        }
        ASSERT_EQ(o.collisionBuffer.GetUsedLNS_C(), 1);
        const LNS_C& e = o.collisionBuffer.lineSegmentRecords[0];
        ExpectPoints(e, c.points);
        EXPECT_EQ(e.penetrationDistance, 0);
        EXPECT_EQ(e.userId, 77u);
        EXPECT_EQ(e.ownerUserId, 5000);
        EXPECT_EQ(static_cast<uint32_t>(e.id),
                  CollisionId::Pack(static_cast<uint32_t>(wall.shape.serial) + 3535, static_cast<uint32_t>(c.step), 2));
        EXPECT_EQ(e.contactPosition, Vector2D(0, 0));
    }
}

// An idle object against one static circle (shape user id 8, z 0): no
// record when the circle holds the whole object, else one record whose
// normals come from the posed shapes (a segment's right normal, the way from
// the static centre to a circle's centre). Its id packs the circle's serial,
// the step and its z.
TEST(IdleOverlap, ShapesAgainstAStaticCircle) {
    struct Case {
        const char* what;
        Shapes shapes;
        Vector2D position;
        float orientation;
        Math::Circle2D circle;
        int32_t step;
        std::vector<Point> points;  // empty: no record
    } cases[] = {
        {"a circle wholly inside it", {{}, {{{0, 0}, 1, 2}}}, {0, 0}, 0, {{0, 0}, 5}, 0, {}},
        {"a segment and a circle wholly inside it",
         {{{{0, 0}, {10, 0}, 1, false}}, {{{0, 0}, 1, 2}}},
         {0, 0},
         0,
         {{0, 0}, 30},
         0,
         {}},
        // Turned by 90 degrees, the frame's horizontal segment stands upright.
        {"a turned segment and a circle",
         {{{{-5, 0}, {5, 0}, 11, false}}, {{{0, 0}, 2, 12}}},
         {0, 0},
         90,
         {{0, 0}, 2},
         1,
         {{{0, -2}, {1, 0}, 11, kNone}, {{0, 2}, {1, 0}, 11, kNone}}},
        // A circle placed away from the origin: the two circles of radius 2,
        // 3 apart, cross at y 1.5, x 10 -+ sqrt(4 - 1.5^2).
        {"a placed circle",
         {{}, {{{0, 0}, 2, 12}}},
         {10, 0},
         0,
         {{10, 3}, 2},
         0,
         {{{8.6771243f, 1.5f}, {0, -1}, kNone, 12}, {{11.3228757f, 1.5f}, {0, -1}, kNone, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorGuard guard;
        c.shapes.AddTo(guard);
        DynamicObject o;
        Idle(o, guard, c.position, c.orientation);
        StaticCollisionCircle circle;
        circle.SetGeometry(c.circle);
        circle.SetShapeUserId(8);
        o.TestIdleStaticCircle(&circle, c.step);
        EXPECT_EQ(o.collisionBuffer.GetUsedLNS_C(), 0);
        if (c.points.empty()) {
            EXPECT_FALSE(o.collisionBuffer.HasCollisions());
            continue;
        }
        ASSERT_EQ(o.collisionBuffer.GetUsedCIR_C(), 1);
        const CIR_C& e = o.collisionBuffer.circleRecords[0];
        ExpectPoints(e, c.points);
        EXPECT_EQ(e.userId, 8u);
        EXPECT_EQ(static_cast<uint32_t>(e.id),
                  CollisionId::Pack(static_cast<uint32_t>(circle.serial) + 535, static_cast<uint32_t>(c.step), 0));
    }
}

TEST(IdleOverlap, PairOfSegmentsWritesBothObjects) {
    ActorGuard shapesA, shapesB;
    shapesA.frame->AddLineSegment({0, 0}, {10, 0}, 1, false);
    shapesB.frame->AddLineSegment({0, -5}, {0, 5}, 2, false);
    DynamicObject a, b;
    Idle(a, shapesA, {0, 0});
    Idle(b, shapesB, {4, 0}, 180);  // upright, running downward
    a.slot = 1;
    b.slot = 2;
    b.SetZCollision(6);
    a.SetUserId(100);
    b.SetUserId(200);
    EXPECT_TRUE(a.TestIdleSegmentsSegments(&b, 3));
    EXPECT_FALSE(a.TestIdleSegmentsCircles(&b, 3));
    EXPECT_FALSE(a.TestIdleCirclesSegments(&b, 3));
    EXPECT_FALSE(a.TestIdleCirclesCircles(&b, 3));

    const DGEO_C& ra = a.collisionBuffer.dgeoRecords[0];
    const DGEO_C& rb = b.collisionBuffer.dgeoRecords[0];
    EXPECT_EQ(ra.currentLineSegmentsNumber, 1);
    EXPECT_EQ(rb.currentLineSegmentsNumber, 1);
    EXPECT_EQ(ra.currentCirclesNumber, 0);
    const LNS_C& ea = ra.lineSegments[0];
    const LNS_C& eb = rb.lineSegments[0];
    EXPECT_EQ(ea.numberOfIntersectedPoints, 1);
    ExpectNear(ea.contactPoint[0], 4, 0);
    ExpectNear(eb.contactPoint[0], 4, 0);
    // b's segment runs from (4, 5) down to (4, -5): its left normal is (1, 0).
    ExpectNear(ea.normal[0], 1, 0);
    ExpectNear(eb.normal[0], -1, 0);
    EXPECT_EQ(ea.userId, 2u);
    EXPECT_EQ(ea.myLineSegmentUserId[0], 1);
    EXPECT_EQ(eb.userId, 1u);
    EXPECT_EQ(eb.myLineSegmentUserId[0], 2);
    EXPECT_EQ(ea.ownerUserId, 200);
    EXPECT_EQ(static_cast<uint32_t>(ea.id), CollisionId::Pack(2 + 9535, 3, 6));
    EXPECT_EQ(static_cast<uint32_t>(eb.id), CollisionId::Pack(1 + 9535, 3, 0));
    // The dispatcher completes and advances the DGEO_C records.
    EXPECT_EQ(a.collisionBuffer.GetUsedDGEO_C(), 0);
}

TEST(IdleOverlap, PairsOfCirclesAndMixedShapes) {
    ActorGuard shapesA, shapesB;
    shapesA.frame->AddCircle({0, 0}, 2, 10, false);
    shapesA.frame->AddLineSegment({0, 5}, {10, 5}, 11, false);
    shapesB.frame->AddCircle({0, 0}, 4, 20, false);
    DynamicObject a, b;
    Idle(a, shapesA, {0, 0});
    Idle(b, shapesB, {3, 4});  // circle centre (3, 4): crosses a's circle and a's segment
    EXPECT_FALSE(a.TestIdleSegmentsSegments(&b, 0));
    EXPECT_TRUE(a.TestIdleSegmentsCircles(&b, 0));
    EXPECT_FALSE(a.TestIdleCirclesSegments(&b, 0));
    EXPECT_TRUE(a.TestIdleCirclesCircles(&b, 0));
    const DGEO_C& ra = a.collisionBuffer.dgeoRecords[0];
    const DGEO_C& rb = b.collisionBuffer.dgeoRecords[0];
    // a met b's circle twice (segment, circle); b met a's segment and circle.
    EXPECT_EQ(ra.currentCirclesNumber, 2);
    EXPECT_EQ(ra.currentLineSegmentsNumber, 0);
    EXPECT_EQ(rb.currentLineSegmentsNumber, 1);
    EXPECT_EQ(rb.currentCirclesNumber, 1);
    // Segment against circle: a's normal is the right normal of a's
    // segment, b's the left normal.
    ExpectNear(ra.circles[0].normal[0], 0, -1);
    ExpectNear(rb.lineSegments[0].normal[0], 0, 1);
    EXPECT_EQ(ra.circles[0].myLineSegmentUserId[0], 11);
    EXPECT_EQ(rb.lineSegments[0].myCircleUserId[0], 20);
    EXPECT_EQ(rb.lineSegments[0].userId, 11u);
    // Circle against circle: from b's centre to a's centre, and back.
    ExpectNear(ra.circles[1].normal[0], -0.6f, -0.8f);
    ExpectNear(rb.circles[0].normal[0], 0.6f, 0.8f);
    EXPECT_EQ(ra.circles[1].numberOfIntersectedPoints, 2);
    EXPECT_EQ(ra.circles[1].myCircleUserId[1], 10);
    EXPECT_EQ(rb.circles[0].myCircleUserId[1], 20);
}

TEST(IdleOverlap, EntriesStartFreshEachStep) {
    ActorGuard shapesA, shapesB;
    shapesA.frame->AddLineSegment({0, 0}, {10, 0}, 1, false);
    shapesB.frame->AddLineSegment({4, -5}, {4, 5}, 2, false);
    DynamicObject a, b;
    Idle(a, shapesA, {0, 0});
    Idle(b, shapesB, {0, 0});
    for (int step = 0; step < 3; ++step) {
        a.Prepare();
        b.Prepare();
        EXPECT_TRUE(a.TestIdleSegmentsSegments(&b, 0));
        EXPECT_EQ(a.collisionBuffer.dgeoRecords[0].lineSegments[0].numberOfIntersectedPoints, 1) << step;
    }
}
