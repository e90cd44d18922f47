// Swept tests of a moving object against one static segment or circle.
// Each runs its own sub-step loop and keeps one entry for the static shape:
// up to four points of the earliest contact, with the time, position and
// orientation of that contact.
#include "Collision_CollisionId.h"
#include "Collision_Swept.h"

namespace Collision2D {

using namespace Swept;

namespace {

// Completes the entry of a sub-step with a hit (fraction of sub-step i).
void CompleteStaticEntry(const DynamicObject& object, ShapeContact_C& entry, float fraction, float i, float step,
                         uint32_t index, uint8_t layerIndex, uint8_t z, int32_t shapeUserId, int32_t ownerUserId) {
    entry.id = static_cast<int32_t>(CollisionId::Pack(index, layerIndex, z));
    const float t = (i - 1.0f) * step + step * fraction;
    entry.contactPosition = object.TransformAt(Math::Vector2D(), t);
    entry.contactOrientation = object.oldOrientation + t * object.orientationDelta;
    entry.userId = static_cast<uint32_t>(shapeUserId);
    entry.ownerUserId = ownerUserId;
}

}  // namespace

void DynamicObject::TestStaticLineSegment(StaticCollisionLineSegment* shape, uint8_t layerIndex) {
    if (!shape || !shape->lineSegment || !currentFrame) return;
    const int32_t n = subStepCount;
    if (n < 1) return;
    const float step = 1.0f / static_cast<float>(n);
    const Math::LineSegment2D target = *shape->lineSegment;
    const Math::Vector2D direction = Direction(target);
    const Math::Vector2D normal(-direction.y, direction.x);

    ShapeContact_C& entry = collisionBuffer.CurrentLNS_C();
    StaticEntrySink sink(entry, collisionThickness);
    const int segments = SegmentCount(*this);
    const int circles = CircleCount(*this);
    for (int32_t pass = 1; pass <= n; ++pass) {
        const float i = static_cast<float>(pass);
        const Motion motion(*this, step, i, n);
        sink.ownShape = OwnShape::kLineSegment;
        for (int s = 0; s < segments; ++s) {
            if (!HasSegment(*this, s)) continue;
            const Math::LineSegment2D& source = *sourceLineSegments[static_cast<std::size_t>(s)];
            MovingSegment mover;
            mover.m0 = SegmentAtStart(*this, s, motion);
            mover.m1 = SegmentAtEnd(*this, s, motion);
            mover.normal = LeftNormal(mover.m0);
            mover.a = source.pointA;
            mover.b = source.pointB;
            sink.ownUserId = SegmentUserId(*this, s);
            SegmentHalfTest(mover, target, normal, motion, sink);
        }
        sink.ownShape = OwnShape::kCircle;
        for (int c = 0; c < circles; ++c) {
            if (!HasCircle(*this, c)) continue;
            const std::size_t index = static_cast<std::size_t>(c);
            const Math::Circle2D& source = *sourceCircles[index];
            const float radius = pass == 1 ? oldCircles[index]->radius : source.radius;
            const Math::Vector2D c0 = CentreAtStart(*this, c, motion);
            const Math::Vector2D c1 = CentreAtEnd(*this, c, motion);
            sink.ownUserId = CircleUserId(*this, c);
            CircleAgainstSegment(c0, c1, radius, motion.End(source.center), motion, target, direction, normal,
                                 sink);
        }
        if (sink.hitFlag) {
            CompleteStaticEntry(*this, entry, sink.fraction, i, step,
                                static_cast<uint32_t>(shape->serial) + kStaticLineSegmentBase, layerIndex, shape->z,
                                shape->shapeUserId, shape->userId);
            collisionBuffer.NextLNS_C();
            return;
        }
    }
}

void DynamicObject::TestStaticCircle(StaticCollisionCircle* shape, uint8_t layerIndex) {
    if (!shape || !shape->circle || !currentFrame) return;
    const int32_t n = subStepCount;
    if (n < 1) return;
    const float step = 1.0f / static_cast<float>(n);
    const Math::Circle2D target = *shape->circle;

    ShapeContact_C& entry = collisionBuffer.CurrentCIR_C();
    StaticEntrySink sink(entry, collisionThickness);
    const int segments = SegmentCount(*this);
    const int circles = CircleCount(*this);
    for (int32_t pass = 1; pass <= n; ++pass) {
        const float i = static_cast<float>(pass);
        const Motion motion(*this, step, i, n);
        sink.ownShape = OwnShape::kLineSegment;
        for (int s = 0; s < segments; ++s) {
            if (!HasSegment(*this, s)) continue;
            const Math::LineSegment2D a1 = SegmentAtEnd(*this, s, motion);
            sink.ownUserId = SegmentUserId(*this, s);
            SegmentAgainstCircle(a1, motion, target.center, target.radius, sink);
        }
        sink.ownShape = OwnShape::kCircle;
        for (int c = 0; c < circles; ++c) {
            if (!HasCircle(*this, c)) continue;
            const std::size_t index = static_cast<std::size_t>(c);
            const Math::Circle2D& source = *sourceCircles[index];
            CircleSweepInput sweep;
            sweep.p0 = CentreAtStart(*this, c, motion);
            sweep.motion = CentreAtEnd(*this, c, motion) - sweep.p0;
            sweep.movingRadius = pass == 1 ? oldCircles[index]->radius : source.radius;
            sweep.q = target.center;
            sweep.heldRadius = target.radius;
            sweep.motionCentre = motion.End(source.center);
            sweep.startCentre = oldCircles[index]->center;
            sink.ownUserId = CircleUserId(*this, c);
            CircleAgainstCircle(sweep, sink);
        }
        if (sink.hitFlag) {
            CompleteStaticEntry(*this, entry, sink.fraction, i, step,
                                static_cast<uint32_t>(shape->serial) + kStaticCircleBase, layerIndex, shape->z,
                                shape->shapeUserId, shape->userId);
            collisionBuffer.NextCIR_C();
            return;
        }
    }
}

}  // namespace Collision2D
