// Swept tests of a moving object against an idle one: the moving object's
// shapes sweep against the idle object's shapes held at its old pose. Only
// the mirrored entries are written into the idle object.
#include "Collision_Swept.h"

namespace Collision2D {

using namespace Swept;

// Sweeps each present segment of this object, moved by its sub-step motion, against each present
// segment of the idle object at its old pose, and returns whether any pair hit; the sink reports
// through `hit` and `fraction`.
bool DynamicObject::TestLineSegmentsOneMoving(DynamicObject* idle, uint8_t /*layerIndex*/, float step, float i,
                                              float* fraction) {
    uint8_t hit = 0;
    const Motion motion(*this, step, i, subStepCount);
    // The sink files entries under the target's shape kind, with this object's shape as its own;
    // CommitOneMoving below swaps both for the idle object's mirrored entries.
    EntrySink self(*this, EntrySink::List::kLineSegments, OwnShape::kLineSegment, fraction, &hit);

    const int segments = SegmentCount(*this);
    const int targets = SegmentCount(*idle);
    // A half-test target depends only on idle segment u and this object's motion, not on s, so it
    // is built on request per u and reused on later outer iterations.
    MadeOnce<HalfTestTarget> idleTargets;
    for (int s = 0; s < segments; ++s) {
        if (!HasSegment(*this, s)) continue;
        const MovingSegment mover = SegmentMoving(*this, s, motion);
        // The own id is set once per outer shape; only targetUserId changes inside the inner loop.
        self.ownUserId = SegmentUserId(*this, s);
        for (int u = 0; u < targets; ++u) {
            if (!HasSegment(*idle, u)) continue;
            const HalfTestTarget& target = idleTargets.Get(u, [&](HalfTestTarget& made) {
                const Math::LineSegment2D& segment = *idle->oldLineSegments[static_cast<std::size_t>(u)];
                // The target's normal is the left normal of the idle segment as it stood at its
                // old pose.
                made = MakeHalfTestTarget(segment, LeftNormal(segment), motion);
            });
            self.targetUserId = static_cast<uint32_t>(SegmentUserId(*idle, u));
            SegmentHalfTest(mover, target, motion, self);
        }
    }
    // Runs only after every pair has been tested, so the idle object receives its mirrored entries
    // in one pass.
    CommitOneMoving(self, *idle, EntrySink::List::kLineSegments, OwnShape::kLineSegment);
    return hit != 0;
}

// Segments of this object swept against circles of the idle object held at their old pose.
bool DynamicObject::TestLineSegmentsCirclesOneMoving(DynamicObject* idle, uint8_t /*layerIndex*/, float step, float i,
                                                     float* fraction) {
    uint8_t hit = 0;
    const Motion motion(*this, step, i, subStepCount);
    EntrySink self(*this, EntrySink::List::kCircles, OwnShape::kLineSegment, fraction, &hit);

    const int segments = SegmentCount(*this);
    const int circles = CircleCount(*idle);
    for (int s = 0; s < segments; ++s) {
        if (!HasSegment(*this, s)) continue;
        // Only the segment at the end of the motion is passed; SegmentAgainstCircle gets the
        // motion alongside it.
        const Math::LineSegment2D a1 = SegmentAtEnd(*this, s, motion);
        self.ownUserId = SegmentUserId(*this, s);
        for (int u = 0; u < circles; ++u) {
            if (!HasCircle(*idle, u)) continue;
            const Math::Circle2D& circle = *idle->oldCircles[static_cast<std::size_t>(u)];
            self.targetUserId = static_cast<uint32_t>(CircleUserId(*idle, u));
            SegmentAgainstCircle(a1, motion, circle.center, circle.radius, self);
        }
    }
    // Mirrored kinds: the idle circle records a contact with a line segment, the reverse of the
    // sink's kCircles list with kLineSegment as its own shape.
    CommitOneMoving(self, *idle, EntrySink::List::kLineSegments, OwnShape::kCircle);
    return hit != 0;
}

// Circles of this object swept against segments of the idle object held at their old pose.
bool DynamicObject::TestCirclesLineSegmentsOneMoving(DynamicObject* idle, uint8_t /*layerIndex*/, float step, float i,
                                                     float* fraction) {
    uint8_t hit = 0;
    const Motion motion(*this, step, i, subStepCount);
    EntrySink self(*this, EntrySink::List::kLineSegments, OwnShape::kCircle, fraction, &hit);

    const int circles = CircleCount(*this);
    const int segments = SegmentCount(*idle);
    for (int s = 0; s < circles; ++s) {
        if (!HasCircle(*this, s)) continue;
        const Math::Circle2D& source = *sourceCircles[static_cast<std::size_t>(s)];
        // c0 and c1 are the centre at the sub-step's start and end; endC carries the source-space
        // centre through motion.End.
        const Math::Vector2D c0 = CentreAtStart(*this, s, motion);
        const Math::Vector2D c1 = CentreAtEnd(*this, s, motion);
        const Math::Vector2D endC = motion.End(source.center);
        self.ownUserId = CircleUserId(*this, s);
        for (int u = 0; u < segments; ++u) {
            if (!HasSegment(*idle, u)) continue;
            const Math::LineSegment2D& target = *idle->oldLineSegments[static_cast<std::size_t>(u)];
            const Math::Vector2D direction = Direction(target);
            self.targetUserId = static_cast<uint32_t>(SegmentUserId(*idle, u));
            // The last argument turns the direction a quarter turn counter-clockwise; for example,
            // direction (1, 0) gives normal (0, 1).
            CircleAgainstSegment(c0, c1, source.radius, endC, motion, target, direction,
                                 Math::Vector2D(-direction.y, direction.x), self);
        }
    }
    CommitOneMoving(self, *idle, EntrySink::List::kCircles, OwnShape::kLineSegment);
    return hit != 0;
}

// Circles of this object swept against circles of the idle object held at their old pose.
bool DynamicObject::TestCirclesOneMoving(DynamicObject* idle, uint8_t /*layerIndex*/, float step, float i,
                                         float* fraction) {
    uint8_t hit = 0;
    const Motion motion(*this, step, i, subStepCount);
    EntrySink self(*this, EntrySink::List::kCircles, OwnShape::kCircle, fraction, &hit);

    const int circles = CircleCount(*this);
    const int targets = CircleCount(*idle);
    for (int s = 0; s < circles; ++s) {
        if (!HasCircle(*this, s)) continue;
        const std::size_t index = static_cast<std::size_t>(s);
        const Math::Circle2D& source = *sourceCircles[index];
        // The moving circle's fields are filled once per s; only q and heldRadius are overwritten
        // for each target, so one struct serves the whole inner loop.
        CircleSweepInput sweep;
        sweep.p0 = CentreAtStart(*this, s, motion);
        // The displacement of the centre over the sub-step, end minus start.
        sweep.motion = CentreAtEnd(*this, s, motion) - sweep.p0;
        sweep.movingRadius = source.radius;
        sweep.motionCentre = motion.End(source.center);
        // startCentre comes from this object's old circle, separate from p0, which CentreAtStart
        // computes.
        sweep.startCentre = oldCircles[index]->center;
        self.ownUserId = CircleUserId(*this, s);
        for (int u = 0; u < targets; ++u) {
            if (!HasCircle(*idle, u)) continue;
            const Math::Circle2D& target = *idle->oldCircles[static_cast<std::size_t>(u)];
            sweep.q = target.center;
            sweep.heldRadius = target.radius;
            self.targetUserId = static_cast<uint32_t>(CircleUserId(*idle, u));
            CircleAgainstCircle(sweep, self);
        }
    }
    CommitOneMoving(self, *idle, EntrySink::List::kCircles, OwnShape::kCircle);
    return hit != 0;
}

}  // namespace Collision2D
