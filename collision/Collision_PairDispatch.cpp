// The pair tests of two dynamic objects: the geometry test, which cuts the
// step into sub-steps and runs the swept tests until the first contact, and
// the bounding-rectangle test, which steps both objects' rectangles.
#include <algorithm>

#include "Collision_DynamicObject.h"
#include "Collision_Swept.h"

namespace Collision2D {

namespace {

// Names each object in the other's current DGEO_C and advances both
// buffers (this object's first).
void CompleteGeometryRecords(DynamicObject& a, DynamicObject& b, uint8_t layerIndex) {
    // Both current records are fetched before either buffer advances, and each is filled with the
    // other object's result id and user id.
    DGEO_C& ra = a.collisionBuffer.CurrentDGEO_C();
    DGEO_C& rb = b.collisionBuffer.CurrentDGEO_C();
    ra.id = static_cast<int32_t>(b.ResultId(layerIndex));
    ra.otherUserId = b.userId;
    rb.id = static_cast<int32_t>(a.ResultId(layerIndex));
    rb.otherUserId = a.userId;
    // The buffers advance only after both records are complete, so the records written by the
    // caller and here stay the current ones until this point.
    a.collisionBuffer.NextDGEO_C();
    b.collisionBuffer.NextDGEO_C();
}

// The object's rectangle after one more pass: turned by the pass's share of
// the turn about the object's origin at the start of the pass, and moved by
// the pass's share of the move. A rectangle that does not turn is only moved.
VyxRect NextRectangle(const DynamicObject& object, const VyxRect& rectangle, int32_t pass, float step) {
    // The move and the turn are scaled by step, the share of one pass. For example, with 4 passes
    // the step is 0.25, so a delta of (8, 0) gives a move of (2, 0) per pass.
    const Math::Vector2D move = object.positionDelta * step;
    const float turn = object.orientationDelta * step;
    VyxRect next;
    // A turn of 0 or 360 leaves the rectangle's extent as it is, so the rectangle is only offset
    // by the move.
    if (turn == 0.0f || turn == 360.0f) {
        VyxRect::RotatedBounds(rectangle, next, move.x, move.y, turn);
        return next;
    }
    // The pivot is the object's origin at the start of this pass, at time (pass - 1) * step. Pass
    // 1 uses time 0.
    const Math::Vector2D pivot = object.TransformAt(Math::Vector2D(), static_cast<float>(pass - 1) * step);
    // The rectangle is shifted into pivot-relative coordinates so that RotatedBounds turns it
    // about the pivot. The offset pivot + move then returns it to world coordinates, moved by this
    // pass's share.
    const VyxRect local(rectangle.top - pivot.y, rectangle.left - pivot.x, rectangle.right - pivot.x,
                        rectangle.bottom - pivot.y);
    VyxRect::RotatedBounds(local, next, pivot.x + move.x, pivot.y + move.y, turn);
    return next;
}

}  // namespace

void DynamicObject::TestGeometryPair(DynamicObject* other, uint8_t layerIndex) {
    if (!other) return;
    DynamicObject& a = *this;
    DynamicObject& b = *other;

    // When both objects move, they share the larger sub-step count. For example, counts of 3 and 5
    // give 5 passes with a step of 0.2.
    if (a.moving && b.moving) {
        int32_t n = std::max(a.subStepCount, b.subStepCount);
        // A count below 1 means no pass runs and no record is written.
        if (n < 1) return;
        const float step = 1.0f / static_cast<float>(n);
        for (int32_t pass = 1; pass <= n; ++pass) {
            const float i = static_cast<float>(pass);
            // The fractions and flags pass by pointer through all four tests of the sub-step, so
            // each test sees the fractions left by the earlier ones.
            float fractionA = 2.0f;
            float fractionB = 2.0f;
            bool hitA = false;
            bool hitB = false;
            uint8_t flagA = 0;
            uint8_t flagB = 0;
            // The lambda folds each test's flag into the hit result and clears the flags before
            // the next test runs.
            auto collect = [&] {
                hitA = hitA || flagA;
                hitB = hitB || flagB;
                flagA = 0;
                flagB = 0;
            };
            // The four tests of the sub-step (TestLineSegmentsMoving,
            // TestLineSegmentsCirclesMoving both ways, TestCirclesMoving)
            // share the two objects' motions of the sub-step.
            const Swept::Motion motionA(a, step, i, n);
            const Swept::Motion motionB(b, step, i, n);
            Swept::LineSegmentsMoving(a, b, motionA, motionB, &fractionA, &fractionB, &flagA, &flagB);
            collect();
            Swept::LineSegmentsCirclesMoving(a, b, motionA, motionB, &fractionA, &fractionB, &flagA, &flagB);
            collect();
            // This is the same test with the roles swapped: b's segments against a's circles, with
            // every pointer pair swapped to match.
            Swept::LineSegmentsCirclesMoving(b, a, motionB, motionA, &fractionB, &fractionA, &flagB, &flagA);
            collect();
            Swept::CirclesMoving(a, b, motionA, motionB, &fractionA, &fractionB, &flagA, &flagB);
            collect();
            // If this pass has no contact, the loop tries the next sub-step. If every pass misses,
            // nothing is recorded.
            if (!hitA && !hitB) continue;

            DGEO_C& ra = a.collisionBuffer.CurrentDGEO_C();
            DGEO_C& rb = b.collisionBuffer.CurrentDGEO_C();
            if (hitA) {
                // The contact time is the pass start plus the fraction of the pass. For example,
                // with n = 4, pass 3 and fraction 0.5, t = 0.5 + 0.25 * 0.5 = 0.625.
                const float t = (i - 1.0f) * step + step * fractionA;
                a.WritePoseAt(ra, t);
                // If only A hit, B's pose is written at A's contact time. If both hit, each object
                // gets its own time.
                if (!hitB) b.WritePoseAt(rb, t);
            }
            if (hitB) {
                const float t = (i - 1.0f) * step + step * fractionB;
                b.WritePoseAt(rb, t);
                if (!hitA) a.WritePoseAt(ra, t);
            }
            // The first pass with a contact ends the test, so a pair yields at most one geometry
            // record per call.
            CompleteGeometryRecords(a, b, layerIndex);
            return;
        }
        return;
    }

    // Only this object's motion is swept here; the other object is recorded at its old pose.
    if (a.moving) {
        const int32_t n = a.subStepCount;
        if (n < 1) return;
        const float step = 1.0f / static_cast<float>(n);
        for (int32_t pass = 1; pass <= n; ++pass) {
            const float i = static_cast<float>(pass);
            float fraction = 2.0f;
            // Each following test is called before the || hit, so all four tests run even after
            // one has hit. They share one fraction.
            bool hit = a.TestLineSegmentsOneMoving(&b, layerIndex, step, i, &fraction);
            hit = a.TestLineSegmentsCirclesOneMoving(&b, layerIndex, step, i, &fraction) || hit;
            hit = a.TestCirclesLineSegmentsOneMoving(&b, layerIndex, step, i, &fraction) || hit;
            hit = a.TestCirclesOneMoving(&b, layerIndex, step, i, &fraction) || hit;
            if (!hit) continue;

            a.WritePoseAt(a.collisionBuffer.CurrentDGEO_C(), (i - 1.0f) * step + step * fraction);
            DGEO_C& rb = b.collisionBuffer.CurrentDGEO_C();
            rb.contactPosition = b.oldPosition;
            rb.contactOrientation = b.oldOrientation;
            CompleteGeometryRecords(a, b, layerIndex);
            return;
        }
        return;
    }

    // The idle overlap tests run only when this object asks for updates while not moving.
    if (!a.updateOnIdle) return;
    bool overlap = a.TestIdleSegmentsSegments(&b, layerIndex);
    overlap = a.TestIdleSegmentsCircles(&b, layerIndex) || overlap;
    overlap = a.TestIdleCirclesSegments(&b, layerIndex) || overlap;
    overlap = a.TestIdleCirclesCircles(&b, layerIndex) || overlap;
    if (!overlap) return;
    DGEO_C& ra = a.collisionBuffer.CurrentDGEO_C();
    DGEO_C& rb = b.collisionBuffer.CurrentDGEO_C();
    // With no motion, both records carry the objects' old poses.
    ra.contactPosition = a.oldPosition;
    ra.contactOrientation = a.oldOrientation;
    rb.contactPosition = b.oldPosition;
    rb.contactOrientation = b.oldOrientation;
    CompleteGeometryRecords(a, b, layerIndex);
}

void DynamicObject::TestBoundingRectanglePair(DynamicObject* other, uint8_t layerIndex) {
    if (!other) return;
    DynamicObject& a = *this;
    DynamicObject& b = *other;
    // Each test rectangle starts at the old bounds and is carried forward through every pass that
    // finds no overlap.
    a.testRectangle = a.oldBounds;
    b.testRectangle = b.oldBounds;
    const int32_t n = std::max(a.subStepCount, b.subStepCount);
    if (n < 1) return;
    const float step = 1.0f / static_cast<float>(n);
    for (int32_t pass = 1; pass <= n; ++pass) {
        // Here t is the end of the pass, the same time at which subStepEndPosition is taken.
        const float t = static_cast<float>(pass) * step;
        a.subStepEndPosition = a.TransformAt(Math::Vector2D(), t);
        b.subStepEndPosition = b.TransformAt(Math::Vector2D(), t);
        const VyxRect nextA = NextRectangle(a, a.testRectangle, pass, step);
        const VyxRect nextB = NextRectangle(b, b.testRectangle, pass, step);
        VyxRect overlap;
        // When the rectangles do not overlap, the stepped rectangles become the start of the next
        // pass.
        if (!VyxRect::Intersection(nextA, nextB, overlap)) {
            a.testRectangle = nextA;
            b.testRectangle = nextB;
            continue;
        }
        BRECT_C& ra = a.collisionBuffer.CurrentBRECT_C();
        BRECT_C& rb = b.collisionBuffer.CurrentBRECT_C();
        ra.rectangleIntersection = overlap;
        ra.contactPosition = a.subStepEndPosition;
        // The orientation is interpolated linearly. For example, an old orientation of 10, a delta
        // of 40 and t = 0.5 give 30.
        ra.contactOrientation = a.oldOrientation + t * a.orientationDelta;
        ra.id = static_cast<int32_t>(b.ResultId(layerIndex));
        ra.otherUserId = b.userId;
        rb.rectangleIntersection = overlap;
        rb.contactPosition = b.subStepEndPosition;
        rb.contactOrientation = b.oldOrientation + t * b.orientationDelta;
        rb.id = static_cast<int32_t>(a.ResultId(layerIndex));
        rb.otherUserId = a.userId;
        // One rectangle record is written per pair, at the first pass where the rectangles
        // overlap.
        a.collisionBuffer.NextBRECT_C();
        b.collisionBuffer.NextBRECT_C();
        return;
    }
}

}  // namespace Collision2D
