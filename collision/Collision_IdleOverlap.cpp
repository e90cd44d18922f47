// Overlap tests of dynamic objects that do not move in a step: plain
// intersection tests of the shapes at the old pose, reporting intersection
// points (no penetration). Normals come from the posed shapes.
#include "Collision_CollisionId.h"
#include "Collision_DynamicObject.h"
#include "Collision_Swept.h"

namespace Collision2D {

namespace {

// Up to two contact points from one shape pair. A count of 0 means the shapes do not touch, and
// AddPoints copies only the first count points.
struct Hit {
    Math::Vector2D points[2];
    int count = 0;
};

using Swept::Direction;
using Swept::LeftNormal;
using Swept::OwnShape;

// Turns the direction a quarter turn: a direction of (1, 0) gives (0, -1). Its length is that of
// Direction's result.
Math::Vector2D RightNormal(const Math::LineSegment2D& s) {
    Math::Vector2D d = Direction(s);
    return {d.y, -d.x};
}

Hit SegmentSegment(const Math::LineSegment2D& a, const Math::LineSegment2D& b) {
    Hit hit;
    Math::Vector2D point;
    Math::LineSegment2D overlap;
    // Crossing segments give one point. Collinear overlapping segments give the two ends of the
    // shared part. Any other code leaves the count at 0.
    int code = a.ClassifyToLineSegment(b, point, overlap);
    if (code == Math::Intersecting) {
        hit.points[0] = point;
        hit.count = 1;
    } else if (code == Math::Overlapping) {
        hit.points[0] = overlap.pointA;
        hit.points[1] = overlap.pointB;
        hit.count = 2;
    }
    return hit;
}

Hit SegmentCircle(const Math::LineSegment2D& s, const Math::Circle2D& c) {
    Hit hit;
    // The classifier writes straight into hit.points. Tangent and OnePoint each count as one
    // point, TwoPoints as two, and any other code as none.
    int code = s.ClassifyToCircle(c, hit.points);
    if (code == Math::Tangent || code == Math::OnePoint)
        hit.count = 1;
    else if (code == Math::TwoPoints)
        hit.count = 2;
    return hit;
}

Hit CircleCircle(const Math::Circle2D& a, const Math::Circle2D& b) {
    Hit hit;
    // Touching inside or outside gives one point and TwoPoints gives two. Any other code, whether
    // the circles are apart or nested without touching, gives no hit.
    int code = a.ClassifyToCircle(b, hit.points);
    if (code == Math::TouchingInside || code == Math::TouchingOutside)
        hit.count = 1;
    else if (code == Math::TwoPoints)
        hit.count = 2;
    return hit;
}

// count := min(count + k, 4); the points go to count - k .. count - 1 with
// their normal and the user id of the own shape that produced them.
void AddPoints(ShapeContact_C& entry, const Hit& hit, const Math::Vector2D& normal, int32_t ownUserId,
               OwnShape ownKind) {
    // A negative count starts from 0. With 3 points stored and a 2-point hit, count becomes 5 and
    // is cut to 4, so the points land at 2 and 3 and the third stored point is overwritten.
    int count = entry.numberOfIntersectedPoints;
    if (count < 0) count = 0;
    count += hit.count;
    if (count > 4) count = 4;
    entry.numberOfIntersectedPoints = count;
    for (int i = 0; i < hit.count; ++i) {
        int at = count - hit.count + i;
        entry.contactPoint[at] = hit.points[i];
        entry.normal[at] = normal;
        if (ownKind == OwnShape::kLineSegment)
            entry.myLineSegmentUserId[at] = ownUserId;
        else
            entry.myCircleUserId[at] = ownUserId;
    }
    // Idle contacts carry no depth, so every call resets the distance to zero.
    entry.penetrationDistance = 0.0f;
}

// The posed (old-pose) shapes of the current frame, in frame order, with
// their user ids. Entries without a shape are skipped.
struct PosedSegment {
    const Math::LineSegment2D* shape;
    int32_t userId;
};
struct PosedCircle {
    const Math::Circle2D* shape;
    int32_t userId;
};

// Walks the frame's segment list and oldLineSegments side by side, up to the shorter of the two.
// The frame's shape at index i supplies the user id, and the posed copy at index i supplies the
// geometry. Without a current frame nothing is visited.
template <class Fn>
void ForEachSegment(const DynamicObject& o, Fn fn) {
    const CollisionFrame* frame = o.currentFrame;
    if (!frame) return;
    for (std::size_t i = 0; i < frame->lineSegments.size() && i < o.oldLineSegments.size(); ++i) {
        if (!frame->lineSegments[i] || !o.oldLineSegments[i]) continue;
        fn(PosedSegment{o.oldLineSegments[i], frame->lineSegments[i]->userId});
    }
}

template <class Fn>
void ForEachCircle(const DynamicObject& o, Fn fn) {
    const CollisionFrame* frame = o.currentFrame;
    if (!frame) return;
    for (std::size_t i = 0; i < frame->circles.size() && i < o.oldCircles.size(); ++i) {
        if (!frame->circles[i] || !o.oldCircles[i]) continue;
        fn(PosedCircle{o.oldCircles[i], frame->circles[i]->userId});
    }
}

// The entry list is chosen by the other shape's kind: contacts with a segment go to the segment
// list, and all others to the circle list.
ShapeContact_C& CurrentEntry(DGEO_C& record, OwnShape otherKind) {
    if (otherKind == OwnShape::kLineSegment) return record.CurrentLineSegment();
    return record.CurrentCircle();
}

// Must use the same kind as CurrentEntry, so the list that was written is the one moved forward.
void Advance(DGEO_C& record, OwnShape otherKind) {
    if (otherKind == OwnShape::kLineSegment)
        record.NextLineSegment();
    else
        record.NextCircle();
}

// One hit between shape sa of a and shape sb of b: an entry in each
// object's current DGEO_C, b's with the normals negated.
void RecordPairHit(DynamicObject& a, OwnShape aKind, int32_t aUserId, DynamicObject& b, OwnShape bKind, int32_t bUserId,
                   const Hit& hit, const Math::Vector2D& normalForA, uint8_t layerIndex) {
    DGEO_C& aRecord = a.collisionBuffer.CurrentDGEO_C();
    DGEO_C& bRecord = b.collisionBuffer.CurrentDGEO_C();

    ShapeContact_C& aEntry = CurrentEntry(aRecord, bKind);
    // Each pair hit gets its own entry, holding only this hit's points.
    aEntry.ClearContacts();
    // The id names the other object as this layer sees it. ownerUserId and userId name the other
    // object and its shape.
    aEntry.id = static_cast<int32_t>(b.ResultId(layerIndex));
    aEntry.contactPosition = a.oldPosition;
    aEntry.contactOrientation = a.oldOrientation;
    aEntry.ownerUserId = b.userId;
    aEntry.userId = static_cast<uint32_t>(bUserId);
    AddPoints(aEntry, hit, normalForA, aUserId, aKind);

    ShapeContact_C& bEntry = CurrentEntry(bRecord, aKind);
    bEntry.ClearContacts();
    bEntry.id = static_cast<int32_t>(a.ResultId(layerIndex));
    bEntry.contactPosition = b.oldPosition;
    bEntry.contactOrientation = b.oldOrientation;
    bEntry.ownerUserId = a.userId;
    bEntry.userId = static_cast<uint32_t>(aUserId);
    // b receives the same points with the normal reversed.
    AddPoints(bEntry, hit, -normalForA, bUserId, bKind);

    // The entries are advanced only after both are filled, so neither current entry moves while
    // the other is still being written.
    Advance(aRecord, bKind);
    Advance(bRecord, aKind);
}

}  // namespace

// Every posed segment of this object is tested against every posed segment of other. The normal
// given to this object is the left normal of other's segment.
bool DynamicObject::TestIdleSegmentsSegments(DynamicObject* other, uint8_t layerIndex) {
    if (!other) return false;
    bool found = false;
    ForEachSegment(*this, [&](const PosedSegment& a) {
        ForEachSegment(*other, [&](const PosedSegment& b) {
            Hit hit = SegmentSegment(*a.shape, *b.shape);
            if (hit.count == 0) return;
            RecordPairHit(*this, OwnShape::kLineSegment, a.userId, *other, OwnShape::kLineSegment, b.userId, hit,
                          LeftNormal(*b.shape), layerIndex);
            found = true;
        });
    });
    return found;
}

// In segment-circle pairs, the normal comes from this object's own segment via RightNormal.
bool DynamicObject::TestIdleSegmentsCircles(DynamicObject* other, uint8_t layerIndex) {
    if (!other) return false;
    bool found = false;
    ForEachSegment(*this, [&](const PosedSegment& a) {
        ForEachCircle(*other, [&](const PosedCircle& b) {
            Hit hit = SegmentCircle(*a.shape, *b.shape);
            if (hit.count == 0) return;
            RecordPairHit(*this, OwnShape::kLineSegment, a.userId, *other, OwnShape::kCircle, b.userId, hit,
                          RightNormal(*a.shape), layerIndex);
            found = true;
        });
    });
    return found;
}

bool DynamicObject::TestIdleCirclesSegments(DynamicObject* other, uint8_t layerIndex) {
    if (!other) return false;
    bool found = false;
    ForEachCircle(*this, [&](const PosedCircle& a) {
        ForEachSegment(*other, [&](const PosedSegment& b) {
            // The arguments are swapped because SegmentCircle takes the segment first. The normal
            // is the left normal of other's segment, as in the segment-segment case.
            Hit hit = SegmentCircle(*b.shape, *a.shape);
            if (hit.count == 0) return;
            RecordPairHit(*this, OwnShape::kCircle, a.userId, *other, OwnShape::kLineSegment, b.userId, hit,
                          LeftNormal(*b.shape), layerIndex);
            found = true;
        });
    });
    return found;
}

bool DynamicObject::TestIdleCirclesCircles(DynamicObject* other, uint8_t layerIndex) {
    if (!other) return false;
    bool found = false;
    ForEachCircle(*this, [&](const PosedCircle& a) {
        ForEachCircle(*other, [&](const PosedCircle& b) {
            Hit hit = CircleCircle(*a.shape, *b.shape);
            if (hit.count == 0) return;
            // Points from b's centre towards a's: centres (3, 0) and (0, 0) give (1, 0) after
            // Normalize.
            Math::Vector2D normal = a.shape->center - b.shape->center;
            normal.Normalize();
            RecordPairHit(*this, OwnShape::kCircle, a.userId, *other, OwnShape::kCircle, b.userId, hit, normal,
                          layerIndex);
            found = true;
        });
    });
    return found;
}

// All posed segments and circles of this object add to one LNS_C entry, up to four points, with
// the target's left normal. The buffer advances only when something hit, so a miss leaves the
// cleared entry to be reused.
void DynamicObject::TestIdleStaticSegment(StaticCollisionLineSegment* shape, uint8_t layerIndex) {
    if (!shape || !shape->geometry || !currentFrame) return;
    const Math::LineSegment2D& target = *shape->geometry;
    const Math::Vector2D normal = LeftNormal(target);
    LNS_C& entry = collisionBuffer.CurrentLNS_C();
    entry.ClearContacts();
    bool found = false;
    ForEachSegment(*this, [&](const PosedSegment& a) {
        Hit hit = SegmentSegment(*a.shape, target);
        if (hit.count == 0) return;
        AddPoints(entry, hit, normal, a.userId, OwnShape::kLineSegment);
        found = true;
    });
    ForEachCircle(*this, [&](const PosedCircle& a) {
        Hit hit = SegmentCircle(target, *a.shape);
        if (hit.count == 0) return;
        AddPoints(entry, hit, normal, a.userId, OwnShape::kCircle);
        found = true;
    });
    if (!found) return;
    // The id packs the shape's serial, offset by kStaticLineSegmentBase, with the layer index and
    // z.
    entry.id = static_cast<int32_t>(
        CollisionId::Pack(static_cast<uint32_t>(shape->serial) + kStaticLineSegmentBase, layerIndex, shape->z));
    entry.contactPosition = oldPosition;
    entry.contactOrientation = oldOrientation;
    entry.userId = static_cast<uint32_t>(shape->shapeUserId);
    entry.ownerUserId = shape->userId;
    collisionBuffer.NextLNS_C();
}

// Same scheme as the segment test. Own segments take their RightNormal, and own circles take the
// unit vector from the target's centre to their own.
void DynamicObject::TestIdleStaticCircle(StaticCollisionCircle* shape, uint8_t layerIndex) {
    if (!shape || !shape->geometry || !currentFrame) return;
    const Math::Circle2D& target = *shape->geometry;
    CIR_C& entry = collisionBuffer.CurrentCIR_C();
    entry.ClearContacts();
    bool found = false;
    ForEachSegment(*this, [&](const PosedSegment& a) {
        Hit hit = SegmentCircle(*a.shape, target);
        if (hit.count == 0) return;
        AddPoints(entry, hit, RightNormal(*a.shape), a.userId, OwnShape::kLineSegment);
        found = true;
    });
    ForEachCircle(*this, [&](const PosedCircle& a) {
        Hit hit = CircleCircle(*a.shape, target);
        if (hit.count == 0) return;
        Math::Vector2D normal = a.shape->center - target.center;
        normal.Normalize();
        AddPoints(entry, hit, normal, a.userId, OwnShape::kCircle);
        found = true;
    });
    if (!found) return;
    entry.id = static_cast<int32_t>(
        CollisionId::Pack(static_cast<uint32_t>(shape->serial) + kStaticCircleBase, layerIndex, shape->z));
    entry.contactPosition = oldPosition;
    entry.contactOrientation = oldOrientation;
    entry.userId = static_cast<uint32_t>(shape->shapeUserId);
    entry.ownerUserId = shape->userId;
    collisionBuffer.NextCIR_C();
}

}  // namespace Collision2D
