// Swept tests of a moving object against one static segment or circle.
// Each runs its own sub-step loop and keeps one entry for the static shape:
// up to four points of the earliest contact, with the time, position and
// orientation of that contact.
#include <cmath>

#include "Collision_CollisionId.h"
#include "Collision_Swept.h"

namespace Collision2D {

namespace Swept {

// ------------------------------------------------------------ StaticSweep

void StaticSweep::Bind(DynamicObject& object) {
    object_ = &object;
    n_ = object.subStepCount;
    step_ = n_ >= 1 ? 1.0f / static_cast<float>(n_) : 0.0f;
    const std::size_t kept = static_cast<std::size_t>(n_ < 1 ? 0 : (n_ < kKeptPasses ? n_ : kKeptPasses));
    if (passes_.size() < kept) passes_.resize(kept);
    built_.assign(kept, 0);
    reachKnown_ = false;
    leftAt_ = 0;
}

const StaticSweep::Pass& StaticSweep::At(int32_t i) {
    if (i > kKeptPasses) {
        Build(spare_, i);
        return spare_;
    }
    const std::size_t index = static_cast<std::size_t>(i - 1);
    if (!built_[index]) {
        Build(passes_[index], i);
        built_[index] = 1;
    }
    return passes_[index];
}

void StaticSweep::Build(Pass& pass, int32_t i) {
    DynamicObject& object = *object_;
    // Building writes the object's sub-step end position and sub-step shapes
    // of pass i, as Leave(i) would.
    leftAt_ = i;
    pass.motion.emplace(object, step_, static_cast<float>(i), n_);
    const Motion& motion = *pass.motion;

    pass.segmentCount = static_cast<std::size_t>(SegmentCount(object));
    if (pass.segments.size() < pass.segmentCount) pass.segments.resize(pass.segmentCount);
    for (std::size_t s = 0; s < pass.segmentCount; ++s) {
        Segment& entry = pass.segments[s];
        const int index = static_cast<int>(s);
        entry.present = HasSegment(object, index);
        if (!entry.present) continue;
        entry.mover = SegmentMoving(object, index, motion);
        entry.userId = SegmentUserId(object, index);
    }

    pass.circleCount = static_cast<std::size_t>(CircleCount(object));
    if (pass.circles.size() < pass.circleCount) pass.circles.resize(pass.circleCount);
    for (std::size_t c = 0; c < pass.circleCount; ++c) {
        Circle& entry = pass.circles[c];
        const int index = static_cast<int>(c);
        entry.present = HasCircle(object, index);
        if (!entry.present) continue;
        const Math::Circle2D& source = *object.sourceCircles[c];
        // The old-pose list gives the centre and radius of sub-step 1.
        entry.radius = i == 1 ? object.oldCircles[c]->radius : source.radius;
        entry.c0 = CentreAtStart(object, index, motion);
        entry.c1 = CentreAtEnd(object, index, motion);
        entry.end = motion.End(source.center);
        entry.startCentre = object.oldCircles[c]->center;
        entry.userId = CircleUserId(object, index);
    }
}

void StaticSweep::Leave(int32_t i) {
    if (leftAt_ == i) return;
    leftAt_ = i;
    DynamicObject& object = *object_;
    const bool built = i <= kKeptPasses && built_[static_cast<std::size_t>(i - 1)];
    if (!built) {
        // Only what the pass would leave: its end position and the shapes at
        // its end, written as building it writes them.
        const Motion motion(object, step_, static_cast<float>(i), n_);
        for (int s = 0, count = SegmentCount(object); s < count; ++s)
            if (HasSegment(object, s)) SegmentAtEnd(object, s, motion);
        for (int c = 0, count = CircleCount(object); c < count; ++c)
            if (HasCircle(object, c)) CentreAtEnd(object, c, motion);
        return;
    }
    const Pass& pass = At(i);
    object.subStepEndPosition = pass.motion->origin1;
    for (std::size_t s = 0; s < pass.segmentCount; ++s) {
        if (!pass.segments[s].present) continue;
        object.subStepLineSegments[s]->pointA = pass.segments[s].mover.m1.pointA;
        object.subStepLineSegments[s]->pointB = pass.segments[s].mover.m1.pointB;
    }
    for (std::size_t c = 0; c < pass.circleCount; ++c)
        if (pass.circles[c].present) object.subStepCircles[c]->center = pass.circles[c].c1;
}

namespace {
bool IsFinite(const VyxRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom);
}
}  // namespace

// Every contact of the kernels lies on or within the running thickness of
// the shapes' positions between t0 and t1 of a sub-step, or within one
// sub-step's apparent move of them. Without a turn the shapes only move
// along straight lines, so their positions over the step lie in the box of
// their positions at the start and at the end of the frame. The old-pose
// and current-pose lists hold those positions turned about the centre; the
// passes place the shapes by the pose alone, which moves every shape by the
// same d = (pose at 0)(centre) - (old position + centre). So the box of both
// lists, and the same box moved by d, hold everything (up to rounding, which
// the margin covers).
void StaticSweep::FindReach() {
    reachKnown_ = true;
    reachUsable_ = false;
    DynamicObject& object = *object_;
    if (n_ < 1 || object.orientationDelta != 0.0f) return;
    VyxRect box(-INFINITY, INFINITY, -INFINITY, INFINITY);
    bool any = false;
    // Plain comparisons, with every value also summed: a NaN or an infinity
    // anywhere leaves the sum not finite.
    float sum = 0.0f;
    auto include = [&box, &sum](const Math::Vector2D& p, float radius) {
        sum += p.x + p.y + radius;
        if (p.x - radius < box.left) box.left = p.x - radius;
        if (p.x + radius > box.right) box.right = p.x + radius;
        if (p.y - radius < box.bottom) box.bottom = p.y - radius;
        if (p.y + radius > box.top) box.top = p.y + radius;
    };
    for (int s = 0, count = SegmentCount(object); s < count; ++s) {
        if (!HasSegment(object, s)) continue;
        const std::size_t i = static_cast<std::size_t>(s);
        const Math::LineSegment2D* current = object.currentLineSegments[i];
        if (!current) return;
        const Math::LineSegment2D& old = *object.oldLineSegments[i];
        include(old.pointA, 0.0f);
        include(old.pointB, 0.0f);
        include(current->pointA, 0.0f);
        include(current->pointB, 0.0f);
        any = true;
    }
    for (int c = 0, count = CircleCount(object); c < count; ++c) {
        if (!HasCircle(object, c)) continue;
        const std::size_t i = static_cast<std::size_t>(c);
        const Math::Circle2D* current = object.currentCircles[i];
        if (!current) return;
        const Math::Circle2D& old = *object.oldCircles[i];
        // The passes take the old-pose radius in sub-step 1, the radius of
        // the circle itself after it.
        const float radius = std::fmax(std::fabs(old.radius), std::fabs(object.sourceCircles[i]->radius));
        include(old.center, radius);
        include(current->center, std::fmax(radius, std::fabs(current->radius)));
        any = true;
    }
    if (!any || !std::isfinite(sum) || !IsFinite(box)) return;
    Math::Vector2D centre;
    Math::Matrix3x3::TransformPoint(centre, object.PoseAt(0.0f), object.center);
    const Math::Vector2D d = centre - (object.oldPosition + object.center);
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;
    box = VyxRect(std::fmax(box.top, box.top + d.y), std::fmin(box.left, box.left + d.x),
                  std::fmax(box.right, box.right + d.x), std::fmin(box.bottom, box.bottom + d.y));
    const float scale = std::fmax(std::fmax(std::fabs(box.left), std::fabs(box.right)),
                                  std::fmax(std::fabs(box.top), std::fabs(box.bottom)));
    const float margin =
        std::fmax(object.collisionThickness, 0.0f) + object.positionDelta.Length() + 1.0f + scale * 1e-4f;
    if (!std::isfinite(margin)) return;
    reach_ = VyxRect(box.top + margin, box.left - margin, box.right + margin, box.bottom - margin);
    reachUsable_ = IsFinite(reach_);
}

bool StaticSweep::OutOfReach(const VyxRect& bounds, const Math::LineSegment2D* segment) {
    if (!useReach) return false;
    if (!reachKnown_) FindReach();
    if (!reachUsable_) return false;
    if (bounds.left > reach_.right || bounds.right < reach_.left || bounds.bottom > reach_.top ||
        bounds.top < reach_.bottom)
        return true;
    if (!segment) return false;
    // The reach's corners all on one side of the segment's line: apart.
    const Math::Vector2D a = segment->pointA;
    const Math::Vector2D n(a.y - segment->pointB.y, segment->pointB.x - a.x);
    const float side[4] = {
        n.Dot(Math::Vector2D(reach_.left, reach_.bottom) - a), n.Dot(Math::Vector2D(reach_.right, reach_.bottom) - a),
        n.Dot(Math::Vector2D(reach_.right, reach_.top) - a), n.Dot(Math::Vector2D(reach_.left, reach_.top) - a)};
    const bool allAbove = side[0] > 0.0f && side[1] > 0.0f && side[2] > 0.0f && side[3] > 0.0f;
    const bool allBelow = side[0] < 0.0f && side[1] < 0.0f && side[2] < 0.0f && side[3] < 0.0f;
    return allAbove || allBelow;
}

// ------------------------------------------------------------------ Tests

namespace {

// The static shape an entry names: its index (serial + kind base), z, its
// own user id and its header's user id.
struct StaticTarget {
    uint32_t index;
    uint8_t z;
    int32_t shapeUserId;
    int32_t ownerUserId;
};

// True when the call has nothing to test: no sub-steps, or a shape out of
// reach (the object's state is then left as a full sweep would leave it).
bool NothingToTest(StaticSweep& sweep, const VyxRect& bounds, const Math::LineSegment2D* segment) {
    if (sweep.Count() < 1) return true;
    if (!sweep.OutOfReach(bounds, segment)) return false;
    sweep.Leave(sweep.Count());
    return true;
}

// fmin and fmax, as plain comparisons (a NaN gives the other value).
float Lower(float a, float b) { return a < b ? a : (b == b ? b : a); }
float Higher(float a, float b) { return a > b ? a : (b == b ? b : a); }

// The sub-step loop shared by both static tests, for a shape in reach
// (after NothingToTest): every segment, then every circle of the object
// against the shape, until the first sub-step with a hit, which completes
// the entry (time, pose, ids) and counts it.
template <class SegmentTest, class CircleTest>
void SweepSubSteps(StaticSweep& sweep, ShapeContact_C& entry, void (CollisionBuffer::*next)(),
                   const StaticTarget& target, uint8_t layerIndex, SegmentTest testSegment, CircleTest testCircle) {
    DynamicObject& object = sweep.Object();
    const int32_t n = sweep.Count();
    StaticEntrySink sink(entry, object.collisionThickness);
    for (int32_t i = 1; i <= n; ++i) {
        const StaticSweep::Pass& pass = sweep.At(i);
        const Motion& motion = *pass.motion;
        sink.ownShape = OwnShape::kLineSegment;
        for (std::size_t k = 0; k < pass.segmentCount; ++k) {
            const StaticSweep::Segment& s = pass.segments[k];
            if (!s.present) continue;
            sink.ownUserId = s.userId;
            testSegment(s, motion, sink);
        }
        sink.ownShape = OwnShape::kCircle;
        for (std::size_t k = 0; k < pass.circleCount; ++k) {
            const StaticSweep::Circle& c = pass.circles[k];
            if (!c.present) continue;
            sink.ownUserId = c.userId;
            testCircle(c, motion, sink);
        }
        if (!sink.hitFlag) continue;
        sweep.Leave(i);
        entry.id = static_cast<int32_t>(CollisionId::Pack(target.index, layerIndex, target.z));
        const float t = (static_cast<float>(i) - 1.0f) * sweep.Step() + sweep.Step() * sink.fraction;
        object.WritePoseAt(entry, t);
        entry.userId = static_cast<uint32_t>(target.shapeUserId);
        entry.ownerUserId = target.ownerUserId;
        (object.collisionBuffer.*next)();
        return;
    }
    sweep.Leave(n);
}

}  // namespace

void SweepAgainstStaticLineSegment(StaticSweep& sweep, const StaticCollisionLineSegment& shape, uint8_t layerIndex) {
    const Math::LineSegment2D& target = *shape.geometry;
    const VyxRect bounds(Higher(target.pointA.y, target.pointB.y), Lower(target.pointA.x, target.pointB.x),
                         Higher(target.pointA.x, target.pointB.x), Lower(target.pointA.y, target.pointB.y));
    if (NothingToTest(sweep, bounds, &target)) return;
    const Math::Vector2D direction = Direction(target);
    const Math::Vector2D normal(-direction.y, direction.x);
    CollisionBuffer& buffer = sweep.Object().collisionBuffer;
    SweepSubSteps(
        sweep, buffer.CurrentLNS_C(), &CollisionBuffer::NextLNS_C,
        {static_cast<uint32_t>(shape.serial) + kStaticLineSegmentBase, shape.z, shape.shapeUserId, shape.userId},
        layerIndex,
        [&, madeFor = 0.0f, half = HalfTestTarget()](const StaticSweep::Segment& s, const Motion& motion,
                                                     ContactSink& sink) mutable {
            // The target's apparent motion is that of the sub-step: made
            // once for all the object's segments.
            if (madeFor != motion.i) {
                half = MakeHalfTestTarget(target, normal, motion);
                madeFor = motion.i;
            }
            SegmentHalfTest(s.mover, half, motion, sink);
        },
        [&](const StaticSweep::Circle& c, const Motion& motion, ContactSink& sink) {
            CircleAgainstSegment(c.c0, c.c1, c.radius, c.end, motion, target, direction, normal, sink);
        });
}

void SweepAgainstStaticCircle(StaticSweep& sweep, const StaticCollisionCircle& shape, uint8_t layerIndex) {
    const Math::Circle2D& target = *shape.geometry;
    const float radius = std::fabs(target.radius);
    const VyxRect bounds(target.center.y + radius, target.center.x - radius, target.center.x + radius,
                         target.center.y - radius);
    if (NothingToTest(sweep, bounds, nullptr)) return;
    CollisionBuffer& buffer = sweep.Object().collisionBuffer;
    SweepSubSteps(
        sweep, buffer.CurrentCIR_C(), &CollisionBuffer::NextCIR_C,
        {static_cast<uint32_t>(shape.serial) + kStaticCircleBase, shape.z, shape.shapeUserId, shape.userId}, layerIndex,
        [&](const StaticSweep::Segment& s, const Motion& motion, ContactSink& sink) {
            SegmentAgainstCircle(s.mover.m1, motion, target.center, target.radius, sink);
        },
        [&](const StaticSweep::Circle& c, const Motion&, ContactSink& sink) {
            CircleSweepInput input;
            input.p0 = c.c0;
            input.motion = c.c1 - c.c0;
            input.movingRadius = c.radius;
            input.q = target.center;
            input.heldRadius = target.radius;
            input.motionCentre = c.end;
            input.startCentre = c.startCentre;
            CircleAgainstCircle(input, sink);
        });
}

}  // namespace Swept

void DynamicObject::TestStaticLineSegment(StaticCollisionLineSegment* shape, uint8_t layerIndex) {
    if (!shape || !shape->geometry || !currentFrame) return;
    Swept::StaticSweep sweep;
    sweep.Bind(*this);
    Swept::SweepAgainstStaticLineSegment(sweep, *shape, layerIndex);
}

void DynamicObject::TestStaticCircle(StaticCollisionCircle* shape, uint8_t layerIndex) {
    if (!shape || !shape->geometry || !currentFrame) return;
    Swept::StaticSweep sweep;
    sweep.Bind(*this);
    Swept::SweepAgainstStaticCircle(sweep, *shape, layerIndex);
}

}  // namespace Collision2D
