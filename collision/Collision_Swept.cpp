// Shared machinery of the swept collision tests: sub-step poses, shape
// access, the fraction rules and the result entries they write.
#include "Collision_Swept.h"

#include <algorithm>

namespace Collision2D {
namespace Swept {

// ---------------------------------------------------------------- Geometry

Math::Vector2D Direction(const Math::LineSegment2D& segment) {
    // Normalize scales d in place to unit length; for example, A=(0,0) and B=(3,4) give (0.6,0.8).
    Math::Vector2D d = segment.pointB - segment.pointA;
    d.Normalize();
    return d;
}

// Direction turned a quarter turn counter-clockwise: (0.6,0.8) becomes (-0.8,0.6).
Math::Vector2D LeftNormal(const Math::LineSegment2D& segment) {
    Math::Vector2D d = Direction(segment);
    return {-d.y, d.x};
}

// A non-positive length gives 0 instead of a division: Ratio(2,0) is 0 and Ratio(2,4) is 0.5.
float Ratio(float distance, float length) { return length > 0.0f ? distance / length : 0.0f; }

// ------------------------------------------------------------------ Motion

Motion::Motion(DynamicObject& owner, float subStep, float index, int32_t count)
    : object(owner), step(subStep), i(index), n(count), t0((index - 1.0f) * subStep), t1(index * subStep) {
    // Sub-step i of n spans t0=(i-1)*step to t1=i*step; with i=2 and step 0.25 that is 0.25..0.5.
    // origin0 and origin1 are the zero vector mapped by the start and end poses.
    origin0 = AtStart(Math::Vector2D());
    origin1 = AtEnd(Math::Vector2D());
    // Constructing a Motion writes the sub-step end position into the owner, so every pass that is
    // built has this effect.
    owner.subStepEndPosition = origin1;
}

// Each kind's matrix is made on first use and cached in built/transforms, which this const method
// changes; later calls only transform the point.
Math::Vector2D Motion::Apply(Transform which, const Math::Vector2D& p) const {
    if (!built[which]) {
        switch (which) {
            case kAtStart: transforms[which] = object.PoseAt(t0); break;
            case kAtEnd: transforms[which] = object.PoseAt(t1); break;
            case kAtFrameEnd: transforms[which] = object.PoseAt(1.0f); break;
            case kBack: transforms[which] = object.MotionBy(-step); break;
            case kStepOn: transforms[which] = object.MotionBy(step); break;
            case kRestOn: transforms[which] = object.MotionBy(Rest()); break;
            // Covers the frame left after this sub-step: with n=4 and i=2 that is (4-2)*step, two
            // sub-steps.
            case kForward: transforms[which] = object.MotionBy((static_cast<float>(n) - i) * step); break;
            case kTransformCount: break;
        }
        built[which] = true;
    }
    Math::Vector2D out;
    Math::Matrix3x3::TransformPoint(out, transforms[which], p);
    return out;
}

// Applies the relative motion about origin0: q is shifted to origin-relative coordinates,
// transformed, then shifted back.
Math::Vector2D Motion::CarryStep(const Math::Vector2D& q) const { return Apply(kStepOn, q - origin0) + origin0; }

Math::Vector2D Motion::CarryRest(const Math::Vector2D& q) const { return Apply(kRestOn, q - origin0) + origin0; }

// Result is MotionBy(-step) applied to v = q - origin1, minus v itself: the shift one backward
// step gives that offset.
Math::Vector2D Motion::Apparent(const Math::Vector2D& q) const {
    const Math::Vector2D v = q - origin1;
    return Apply(kBack, v) - v;
}

Math::Vector2D Motion::Forward(const Math::Vector2D& q) const { return Apply(kForward, q - origin1) + origin1; }

// Time from the start of sub-step i to the frame end: n=4, i=2 and step 0.25 give 0.75.
float Motion::Rest() const { return (static_cast<float>(n) - i + 1.0f) * step; }

// ------------------------------------------------------------ Shape access

Math::LineSegment2D SegmentAtStart(const DynamicObject& object, int index, const Motion& motion) {
    const std::size_t i = static_cast<std::size_t>(index);
    // Sub-step 1 starts from the stored old-pose segment, not from the start pose applied to the
    // source segment.
    if (motion.i == 1.0f) return *object.oldLineSegments[i];
    const Math::LineSegment2D& source = *object.sourceLineSegments[i];
    return Math::LineSegment2D(motion.AtStart(source.pointA), motion.AtStart(source.pointB));
}

Math::LineSegment2D SegmentAtEnd(DynamicObject& object, int index, const Motion& motion) {
    const std::size_t i = static_cast<std::size_t>(index);
    const Math::LineSegment2D& source = *object.sourceLineSegments[i];
    // Writes the end-of-sub-step segment into the object's work list as well as returning it, so
    // the object reflects this sub-step afterwards.
    Math::LineSegment2D* work = object.subStepLineSegments[i];
    work->pointA = motion.AtEnd(source.pointA);
    work->pointB = motion.AtEnd(source.pointB);
    return Math::LineSegment2D(work->pointA, work->pointB);
}

Math::Vector2D CentreAtStart(const DynamicObject& object, int index, const Motion& motion) {
    const std::size_t i = static_cast<std::size_t>(index);
    if (motion.i == 1.0f) return object.oldCircles[i]->center;
    return motion.AtStart(object.sourceCircles[i]->center);
}

Math::Vector2D CentreAtEnd(DynamicObject& object, int index, const Motion& motion) {
    const std::size_t i = static_cast<std::size_t>(index);
    Math::Vector2D centre = motion.AtEnd(object.sourceCircles[i]->center);
    // Like SegmentAtEnd, this leaves the sub-step end centre in the object's work circle.
    object.subStepCircles[i]->center = centre;
    return centre;
}

MovingSegment SegmentMoving(DynamicObject& object, int index, const Motion& motion) {
    const Math::LineSegment2D& source = *object.sourceLineSegments[static_cast<std::size_t>(index)];
    MovingSegment mover;
    mover.m0 = SegmentAtStart(object, index, motion);
    mover.m1 = SegmentAtEnd(object, index, motion);
    // The mover's normal is taken from its start position m0, not its end.
    mover.normal = LeftNormal(mover.m0);
    mover.a = source.pointA;
    mover.b = source.pointB;
    return mover;
}

// ------------------------------------------------------- Contacts and rules

Action Decide(Rule rule, float f, float fraction, float& restartFraction) {
    // fraction is the earliest fraction the sink holds, and f is the new contact's. For kEarliest,
    // a smaller f restarts at f, an equal f adds and a larger f is ignored; with fraction 0.5 and
    // f 0.3 the sink restarts at 0.3. kAtStart acts as kEarliest with f forced to 0.
    switch (rule) {
        case Rule::kEndOfSubStep:
            // kEndOfSubStep ignores f: it adds unless the held fraction exceeds 1, in which case
            // it restarts at 1.
            if (fraction > 1.0f) {
                restartFraction = 1.0f;
                return Action::kRestart;
            }
            return Action::kAdd;
        case Rule::kAtStart: f = 0.0f; [[fallthrough]];
        case Rule::kEarliest:
            if (f < fraction) {
                restartFraction = f;
                return Action::kRestart;
            }
            return f == fraction ? Action::kAdd : Action::kNone;
    }
    return Action::kNone;
}

Contact OnePoint(Rule rule, float fraction, const Math::Vector2D& point, const Math::Vector2D& normal,
                 float penetration) {
    // Fills only slot 0; the other points and normals keep Contact's defaults, and count 1 limits
    // readers to slot 0.
    Contact c;
    c.rule = rule;
    c.fraction = fraction;
    c.count = 1;
    c.points[0] = point;
    c.normals[0] = normal;
    c.penetration = penetration;
    return c;
}

// Each point slot names exactly one own shape, so the other kind's slot at the same index gets
// kNoUserId.
void SetOwnUserId(ShapeContact_C& entry, int index, OwnShape kind, int32_t userId) {
    if (kind == OwnShape::kLineSegment) {
        entry.myLineSegmentUserId[index] = userId;
        entry.myCircleUserId[index] = kNoUserId;
    } else {
        entry.myCircleUserId[index] = userId;
        entry.myLineSegmentUserId[index] = kNoUserId;
    }
}

namespace {
int32_t OwnUserIdOf(const ShapeContact_C& entry, OwnShape kind) {
    return kind == OwnShape::kLineSegment ? entry.myLineSegmentUserId[0] : entry.myCircleUserId[0];
}

// Clamps the stored count into 0..4, the size of the point arrays, so no count can index past
// them.
int PointCount(const ShapeContact_C& entry) { return std::clamp(entry.numberOfIntersectedPoints, 0, 4); }
}  // namespace

// Writes into the owner's current DGEO_C, in its line-segment or circle list. fractionOfOwner is
// dereferenced by Record, so it may be null only when Record is never called, as in
// CommitOneMoving.
EntrySink::EntrySink(DynamicObject& owner, List entryList, OwnShape own, float* fractionOfOwner, uint8_t* hitFlag)
    : ContactSink(hitFlag, owner.collisionThickness),
      record(&owner.collisionBuffer.CurrentDGEO_C()),
      list(entryList),
      fraction(fractionOfOwner) {
    ownShape = own;
}

ShapeContact_C& EntrySink::Current() {
    if (list == List::kLineSegments) return record->CurrentLineSegment();
    return record->CurrentCircle();
}

void EntrySink::Advance() {
    if (list == List::kLineSegments)
        record->NextLineSegment();
    else
        record->NextCircle();
    // After Advance, the next Record writes a fresh entry instead of overwriting this one.
    pending = false;
}

void EntrySink::Record(const Contact& contact) {
    float restart = 0.0f;
    const Action action = Decide(contact.rule, contact.fraction, *fraction, restart);
    if (action == Action::kNone) return;
    // A restart discards every entry written so far in both lists of the record by zeroing the
    // counts, then writes this contact as the first.
    if (action == Action::kRestart) {
        *fraction = restart;
        record->currentLineSegmentsNumber = 0;
        record->currentCirclesNumber = 0;
        pending = false;
    } else if (pending) {
        Advance();
    }
    ShapeContact_C& entry = Current();
    entry.numberOfIntersectedPoints = contact.count;
    for (int p = 0; p < contact.count; ++p) {
        entry.contactPoint[p] = contact.points[p];
        entry.normal[p] = contact.normals[p];
    }
    entry.penetrationDistance = std::max(0.0f, contact.penetration);
    entry.userId = targetUserId;
    SetOwnUserId(entry, 0, ownShape, ownUserId);
    pending = true;
}

// Copies from's current entry into to's current entry as seen from the other side: normals are
// negated and the ids swapped, so from's own-shape id becomes the target id.
void Mirror(EntrySink& from, EntrySink& to) {
    const ShapeContact_C& source = from.Current();
    ShapeContact_C& target = to.Current();
    const int count = PointCount(source);
    target.numberOfIntersectedPoints = count;
    for (int p = 0; p < count; ++p) {
        target.contactPoint[p] = source.contactPoint[p];
        target.normal[p] = -source.normal[p];
    }
    target.penetrationDistance = source.penetrationDistance;
    target.userId = static_cast<uint32_t>(OwnUserIdOf(source, from.ownShape));
    SetOwnUserId(target, 0, to.ownShape, static_cast<int32_t>(source.userId));
    to.pending = true;
}

// A hit whose contacts were all dropped by the earliest-fraction rule has
// written no entry in this call: there is nothing to mirror or to count.
void Commit(EntrySink& self, EntrySink& other) {
    // When only one side hit and the other was never tested, the untested side is marked hit at
    // fraction 1 and given the mirrored entry.
    if (self.IsHit() && !other.tested && !other.IsHit() && self.pending) {
        *other.fraction = 1.0f;
        other.SetHit();
        Mirror(self, other);
    }
    if (other.IsHit() && !self.tested && !self.IsHit() && other.pending) {
        *self.fraction = 1.0f;
        self.SetHit();
        Mirror(other, self);
    }
    // Each side with a hit then finishes: a side without its own hit takes a mirror of the other's
    // pending entry, and every pending entry is advanced.
    if (other.IsHit()) {
        if (!self.IsHit() && other.pending) {
            Mirror(other, self);
            self.Advance();
        }
        if (other.pending) other.Advance();
    }
    if (self.IsHit()) {
        if (!other.IsHit() && self.pending) {
            Mirror(self, other);
            other.Advance();
        }
        if (self.pending) self.Advance();
    }
}

void CommitOneMoving(EntrySink& mover, DynamicObject& idle, EntrySink::List idleList, OwnShape idleOwn) {
    // Only the mover's sink holds results; the idle object gets a mirrored entry through a
    // temporary sink whose hit flag is discarded.
    if (!mover.IsHit() || !mover.pending) return;
    uint8_t idleHit = 0;
    EntrySink target(idle, idleList, idleOwn, nullptr, &idleHit);
    Mirror(mover, target);
    target.Advance();
    mover.Advance();
}

StaticEntrySink::StaticEntrySink(ShapeContact_C& target, float thickness)
    : ContactSink(&hitFlag, thickness), entry(target) {}

void StaticEntrySink::Record(const Contact& contact) {
    float restart = 0.0f;
    const Action action = Decide(contact.rule, contact.fraction, fraction, restart);
    if (action == Action::kNone) return;
    // A restart replaces the stored points with this contact's. An add appends them, capped at
    // four: 3 stored plus 2 new gives count 4, and the new points go to slots 2 and 3, replacing
    // the third stored point.
    int count;
    if (action == Action::kRestart) {
        fraction = restart;
        count = contact.count;
    } else {
        count = std::min(PointCount(entry) + contact.count, 4);
    }
    entry.numberOfIntersectedPoints = count;
    for (int p = 0; p < contact.count; ++p) {
        const int at = count - contact.count + p;
        entry.contactPoint[at] = contact.points[p];
        entry.normal[at] = contact.normals[p];
        SetOwnUserId(entry, at, ownShape, ownUserId);
    }
    // Penetration keeps only the latest recorded contact's value, floored at 0.
    entry.penetrationDistance = std::max(0.0f, contact.penetration);
}

}  // namespace Swept
}  // namespace Collision2D
