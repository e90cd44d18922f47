#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace

TEST(IdleOverlap, SegmentCrossingAStaticSegment) {
    ActorGuard shapes;
    shapes.frame->AddLineSegment({0, 0}, {10, 0}, 91, true);
    DynamicObject o;
    Idle(o, shapes, {0, 0});
    StaticSegment wall({5, -5}, {5, 5});
    o.TestIdleStaticSegment(&wall.shape, 3);
    ASSERT_EQ(o.collisionBuffer.GetUsedLNS_C(), 1);
    const LNS_C& e = o.collisionBuffer.lineSegmentRecords[0];
    EXPECT_EQ(e.numberOfIntersectedPoints, 1);
    ExpectNear(e.contactPoint[0], 5, 0);
    ExpectNear(e.normal[0], -1, 0);
    EXPECT_EQ(e.penetrationDistance, 0);
    EXPECT_EQ(e.userId, 77u);
    EXPECT_EQ(e.ownerUserId, 5000);
    EXPECT_EQ(e.myLineSegmentUserId[0], 91);
    EXPECT_EQ(e.myCircleUserId[0], kNoUserId);
    EXPECT_EQ(static_cast<uint32_t>(e.id), CollisionId::Pack(static_cast<uint32_t>(wall.shape.serial) + 3535, 3, 2));
    EXPECT_EQ(e.contactPosition, Vector2D(0, 0));
    EXPECT_EQ(o.collisionBuffer.GetUsedCIR_C(), 0);
}

TEST(IdleOverlap, CollinearSegmentsGiveTheEndsOfTheOverlap) {
    ActorGuard shapes;
    shapes.frame->AddLineSegment({0, 0}, {10, 0}, 91, false);
    DynamicObject o;
    Idle(o, shapes, {0, 0});
    StaticSegment wall({8, 0}, {14, 0});
    o.TestIdleStaticSegment(&wall.shape, 0);
    ASSERT_EQ(o.collisionBuffer.GetUsedLNS_C(), 1);
    const LNS_C& e = o.collisionBuffer.lineSegmentRecords[0];
    EXPECT_EQ(e.numberOfIntersectedPoints, 2);
    ExpectNear(e.contactPoint[0], 8, 0);
    ExpectNear(e.contactPoint[1], 10, 0);
    EXPECT_EQ(e.myLineSegmentUserId[1], 91);
}

TEST(IdleOverlap, FiveHitsKeepFourWithTheFifthLast) {
    ActorGuard shapes;
    for (int i = 0; i < 5; ++i) shapes.frame->AddLineSegment({0, float(i)}, {10, float(i)}, 100 + i, false);
    DynamicObject o;
    Idle(o, shapes, {0, 0});
    StaticSegment wall({5, -5}, {5, 10});
    o.TestIdleStaticSegment(&wall.shape, 0);
    ASSERT_EQ(o.collisionBuffer.GetUsedLNS_C(), 1);
    const LNS_C& e = o.collisionBuffer.lineSegmentRecords[0];
    EXPECT_EQ(e.numberOfIntersectedPoints, 4);
    ExpectNear(e.contactPoint[2], 5, 2);
    ExpectNear(e.contactPoint[3], 5, 4);
    EXPECT_EQ(e.myLineSegmentUserId[3], 104);
}

TEST(IdleOverlap, NoHitLeavesTheCountsAlone) {
    ActorGuard shapes;
    shapes.frame->AddLineSegment({0, 0}, {10, 0}, 1, false);
    shapes.frame->AddCircle({0, 0}, 1, 2, false);
    DynamicObject o;
    Idle(o, shapes, {0, 0});
    StaticSegment wall({50, -5}, {50, 5});
    o.TestIdleStaticSegment(&wall.shape, 0);
    StaticCollisionCircle big;
    big.SetGeometry(Math::Circle2D({0, 0}, 30));  // holds the whole object
    o.TestIdleStaticCircle(&big, 0);
    EXPECT_FALSE(o.collisionBuffer.HasCollisions());
}

TEST(IdleOverlap, CircleWhollyInsideAStaticCircleGivesNothing) {
    ActorGuard shapes;
    shapes.frame->AddCircle({0, 0}, 1, 2, false);
    DynamicObject o;
    Idle(o, shapes, {0, 0});
    StaticCollisionCircle big;
    big.SetGeometry(Math::Circle2D({0, 0}, 5));
    o.TestIdleStaticCircle(&big, 0);
    EXPECT_EQ(o.collisionBuffer.GetUsedCIR_C(), 0);
}

TEST(IdleOverlap, StaticCircleNormalsComeFromThePosedShapes) {
    ActorGuard shapes;
    shapes.frame->AddLineSegment({-5, 0}, {5, 0}, 11, false);
    shapes.frame->AddCircle({0, 0}, 2, 12, false);
    // Turned by 90 degrees, the frame's horizontal segment stands upright.
    DynamicObject turned;
    Idle(turned, shapes, {0, 0}, 90);
    StaticCollisionCircle post;
    post.SetGeometry(Math::Circle2D({0, 0}, 2));
    post.SetShapeUserId(8);
    turned.TestIdleStaticCircle(&post, 1);
    ASSERT_EQ(turned.collisionBuffer.GetUsedCIR_C(), 1);
    const CIR_C& e = turned.collisionBuffer.circleRecords[0];
    ASSERT_GE(e.numberOfIntersectedPoints, 2);
    ExpectNear(e.contactPoint[0], 0, -2);
    ExpectNear(e.contactPoint[1], 0, 2);
    ExpectNear(e.normal[0], 1, 0);  // right normal of the upright segment
    EXPECT_EQ(static_cast<uint32_t>(e.id), CollisionId::Pack(static_cast<uint32_t>(post.serial) + 535, 1, 0));

    // A circle placed away from the origin: the normal points from the
    // static centre to the placed centre.
    ActorGuard single;
    single.frame->AddCircle({0, 0}, 2, 12, false);
    DynamicObject moved;
    Idle(moved, single, {10, 0});
    StaticCollisionCircle near;
    near.SetGeometry(Math::Circle2D({10, 3}, 2));
    moved.TestIdleStaticCircle(&near, 0);
    ASSERT_EQ(moved.collisionBuffer.GetUsedCIR_C(), 1);
    const CIR_C& c = moved.collisionBuffer.circleRecords[0];
    EXPECT_EQ(c.numberOfIntersectedPoints, 2);
    ExpectNear(c.normal[0], 0, -1);
    ExpectNear(c.normal[1], 0, -1);
    EXPECT_EQ(c.myCircleUserId[1], 12);
}

TEST(IdleOverlap, StaticSegmentAgainstCircles) {
    ActorGuard shapes;
    shapes.frame->AddCircle({0, 0}, 2, 6, false);
    DynamicObject o;
    Idle(o, shapes, {0, 0});
    StaticSegment wall({-5, 2}, {5, 2});  // tangent
    o.TestIdleStaticSegment(&wall.shape, 0);
    ASSERT_EQ(o.collisionBuffer.GetUsedLNS_C(), 1);
    const LNS_C& e = o.collisionBuffer.lineSegmentRecords[0];
    EXPECT_EQ(e.numberOfIntersectedPoints, 1);
    ExpectNear(e.contactPoint[0], 0, 2);
    ExpectNear(e.normal[0], 0, 1);
    EXPECT_EQ(e.myCircleUserId[0], 6);
    EXPECT_EQ(e.myLineSegmentUserId[0], kNoUserId);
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
