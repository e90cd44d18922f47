// Swept line-segment tests: the half-test of a moving segment against a
// segment held still, and the sub-step test of every segment of one moving
// object against every segment of another.
#include <cmath>

#include "Collision_Swept.h"
#include "Math_Ray2D.h"

namespace Collision2D {
namespace Swept {

namespace {

// A crossing found by one of the four sweeps of the half-test: distance to
// the crossing, length of the motion and the crossing point.
struct Crossing {
    bool set = false;
    float distance = 0.0f;
    float length = 0.0f;
    Math::Vector2D point;
};

bool SameDistance(float a, float b) { return std::fabs(a - b) <= Math::kTolerance; }

Contact TwoPoints(float fraction, const Math::Vector2D& p0, const Math::Vector2D& p1, const Math::Vector2D& normal,
                  float penetration) {
    Contact c = OnePoint(Rule::kEarliest, fraction, p0, normal, penetration);
    c.count = 2;
    c.points[1] = p1;
    c.normals[1] = normal;
    return c;
}

class HalfTest {
public:
    HalfTest(const MovingSegment& m, const HalfTestTarget& t, const Motion& k, ContactSink& s)
        : mover(m), target(*t.segment), apparent(t), nT(t.normal), nM(m.normal), motion(k), sink(s) {}

    void Run() {
        Crossing c1, c2, c3, c4;
        SweepMoverEnd(mover.m0.pointA, mover.m1.pointA, mover.a, target.pointA, c1);
        SweepMoverEnd(mover.m0.pointB, mover.m1.pointB, mover.b, target.pointB, c2);
        if (!c1.set) SweepTargetEnd(target.pointB, apparent.apparentB, mover.m0.pointB, 1.0f, c3);
        if (!c2.set) SweepTargetEnd(target.pointA, apparent.apparentA, mover.m0.pointA, -1.0f, c4);
        Resolve(c1, c2, c3, c4);
    }

private:
    // An endpoint of the mover by its own motion (p0 at t0 to p1 at t1; p is
    // the endpoint in object coordinates). In the collinear case the
    // penetration is measured to `targetEnd`.
    void SweepMoverEnd(const Math::Vector2D& p0, const Math::Vector2D& p1, const Math::Vector2D& p,
                       const Math::Vector2D& targetEnd, Crossing& crossing) {
        Math::Vector2D w = p1 - p0;
        const float length = NormalizeAndMeasure(w);
        if (!(nT.Dot(w) <= 0.0f && nM.Dot(w) >= 0.0f)) return;
        sink.tested = true;
        Math::Vector2D x;
        Math::LineSegment2D overlap;
        const int code = target.ClassifyToRay(Math::Ray2D(p0, w), x, overlap);
        if (code == Math::Intersecting) {
            const float distance = (x - p0).Length();
            if (length >= distance) {
                sink.SetHit();
                crossing = {true, distance, length, x};
            }
        } else if (code == Math::Overlapping) {
            if ((target.pointB - p0).Dot(target.pointA - p0) < 0.0f) {
                sink.SetHit();
                sink.Record(OnePoint(Rule::kEndOfSubStep, 1.0f, p1, nT, -nT.Dot(motion.End(p) - targetEnd)));
            }
        } else {
            // Already behind the target at the start, within the thickness.
            Math::Vector2D foot;
            if (target.ClassifyToRay(Math::Ray2D(p0, nT), foot, overlap) != Math::Intersecting) return;
            const float distance = (p0 - foot).Length();
            if (sink.TakeWithinThickness(distance)) {
                sink.Record(OnePoint(Rule::kAtStart, 0.0f, foot, nT, -nT.Dot(motion.End(p) - foot)));
            }
        }
    }

    // An endpoint P of the target by its apparent motion against the mover
    // at t0 (`apparent`). `side` selects the thickness condition: the cross
    // product of nT and (q - P) must have this sign, q being the mover's
    // endpoint at t0.
    void SweepTargetEnd(const Math::Vector2D& p, const Math::Vector2D& apparent, const Math::Vector2D& q, float side,
                        Crossing& crossing) {
        Math::Vector2D w = apparent;
        const float length = NormalizeAndMeasure(w);
        if (!(nT.Dot(w) >= 0.0f)) return;
        Math::LineSegment2D overlap;
        if (nM.Dot(w) <= 0.0f) {
            sink.tested = true;
            Math::Vector2D x;
            if (mover.m0.ClassifyToRay(Math::Ray2D(p, w), x, overlap) == Math::Intersecting) {
                const float distance = (x - p).Length();
                if (distance <= length) {
                    const float along = w.Dot(nT);
                    sink.SetHit();
                    if (along != 1.0f && along != -1.0f) {
                        crossing = {true, distance, length, x};
                        return;
                    }
                    sink.Record(
                        OnePoint(Rule::kEndOfSubStep, 1.0f, motion.CarryStep(x), -nM, nM.Dot(motion.CarryRest(x) - p)));
                }
            }
        }
        sink.tested = true;
        const Math::Vector2D v = q - p;
        const float cross = nT.x * v.y - nT.y * v.x;
        if (!(side * cross > 0.0f)) return;
        Math::Vector2D foot;
        if (mover.m0.ClassifyToRay(Math::Ray2D(p, nM), foot, overlap) != Math::Intersecting) return;
        const float distance = (foot - p).Length();
        if (sink.TakeWithinThickness(distance)) {
            sink.Record(OnePoint(Rule::kAtStart, 0.0f, p, -nM, nM.Dot(motion.CarryRest(foot) - p)));
        }
    }

    float PenetrationOfMover(const Math::Vector2D& p, const Math::Vector2D& x) const {
        return -nT.Dot(motion.End(p) - x);
    }
    float PenetrationOfTarget(const Math::Vector2D& crossing, const Math::Vector2D& targetEnd) const {
        return nM.Dot(motion.CarryRest(crossing) - targetEnd);
    }

    // A crossing with what it belongs to: an endpoint of the mover (`end` in
    // object coordinates, the contact at the crossing) or of the target
    // (`end` that endpoint, the contact there).
    struct End {
        const Crossing& crossing;
        bool ofMover;
        const Math::Vector2D& end;
    };

    static const Math::Vector2D& PointOf(const End& e) { return e.ofMover ? e.crossing.point : e.end; }
    static float FractionOf(const End& e) { return Ratio(e.crossing.distance, e.crossing.length); }

    Contact Single(const End& e) const {
        if (e.ofMover)
            return OnePoint(Rule::kEarliest, FractionOf(e), e.crossing.point, nT,
                            PenetrationOfMover(e.end, e.crossing.point));
        return OnePoint(Rule::kEarliest, FractionOf(e), e.end, -nM, PenetrationOfTarget(e.crossing.point, e.end));
    }

    // At most two sweeps cross: on each side the mover's endpoint or, when
    // it did not cross, the target's endpoint. Of two crossings the first in
    // the order c1, c2, c4, c3 leads; the smaller distance wins, and equal
    // distances (within the tolerance) give one entry with both points at
    // the leader's fraction and penetration.
    void Resolve(const Crossing& c1, const Crossing& c2, const Crossing& c3, const Crossing& c4) {
        if (!c1.set && !c2.set && !c3.set && !c4.set) return;
        const End ends[4] = {
            {c1, true, mover.a}, {c2, true, mover.b}, {c4, false, target.pointA}, {c3, false, target.pointB}};
        const End* lead = nullptr;
        const End* other = nullptr;
        for (const End& e : ends) {
            if (!e.crossing.set) continue;
            if (!lead)
                lead = &e;
            else if (!other)
                other = &e;
        }
        if (!lead) return;
        if (!other) {
            sink.Record(Single(*lead));
        } else if (SameDistance(lead->crossing.distance, other->crossing.distance)) {
            const float penetration = lead->ofMover ? PenetrationOfMover(lead->end, lead->crossing.point)
                                                    : -nT.Dot(motion.CarryRest(lead->crossing.point) - lead->end);
            sink.Record(TwoPoints(FractionOf(*lead), PointOf(*lead), PointOf(*other), nT, penetration));
        } else {
            sink.Record(Single(lead->crossing.distance < other->crossing.distance ? *lead : *other));
        }
    }

    const MovingSegment& mover;
    const Math::LineSegment2D& target;
    const HalfTestTarget& apparent;
    const Math::Vector2D nT;
    const Math::Vector2D nM;
    const Motion& motion;
    ContactSink& sink;
};

}  // namespace

HalfTestTarget MakeHalfTestTarget(const Math::LineSegment2D& segment, const Math::Vector2D& normal,
                                  const Motion& motion) {
    return {&segment, normal, motion.Apparent(segment.pointA), motion.Apparent(segment.pointB)};
}

void SegmentHalfTest(const MovingSegment& mover, const HalfTestTarget& target, const Motion& motion,
                     ContactSink& sink) {
    HalfTest(mover, target, motion, sink).Run();
}

// Every segment A of this object against every segment B of the other: A
// sweeps against B at t0, then (while this object has no hit yet) B sweeps
// against A at t1.
void LineSegmentsMoving(DynamicObject& object, DynamicObject& other, const Motion& motionThis,
                        const Motion& motionOther, float* fractionThis, float* fractionOther, uint8_t* hitThis,
                        uint8_t* hitOther) {
    EntrySink self(object, EntrySink::List::kLineSegments, OwnShape::kLineSegment, fractionThis, hitThis);
    EntrySink peer(other, EntrySink::List::kLineSegments, OwnShape::kLineSegment, fractionOther, hitOther);

    const int segmentsThis = SegmentCount(object);
    const int segmentsOther = SegmentCount(other);
    struct Placed {
        MovingSegment mover;
        HalfTestTarget atStart;  // B at t0 against this object's motion
    };
    MadeOnce<Placed> others;
    for (int a = 0; a < segmentsThis; ++a) {
        if (!HasSegment(object, a)) continue;
        const MovingSegment moverA = SegmentMoving(object, a, motionThis);
        const HalfTestTarget targetA = MakeHalfTestTarget(moverA.m1, LeftNormal(moverA.m1), motionOther);
        const int32_t userIdA = SegmentUserId(object, a);

        for (int b = 0; b < segmentsOther; ++b) {
            if (!HasSegment(other, b)) continue;
            const Placed& at = others.Get(b, [&](Placed& placed) {
                placed.mover = SegmentMoving(other, b, motionOther);
                placed.atStart = MakeHalfTestTarget(placed.mover.m0, placed.mover.normal, motionThis);
            });
            const MovingSegment& moverB = at.mover;
            const int32_t userIdB = SegmentUserId(other, b);

            self.targetUserId = static_cast<uint32_t>(userIdB);
            self.ownUserId = userIdA;
            SegmentHalfTest(moverA, at.atStart, motionThis, self);
            if (*hitThis) continue;

            peer.targetUserId = static_cast<uint32_t>(userIdA);
            peer.ownUserId = userIdB;
            SegmentHalfTest(moverB, targetA, motionOther, peer);
        }
    }
    Commit(self, peer);
}

}  // namespace Swept

void DynamicObject::TestLineSegmentsMoving(DynamicObject* other, uint8_t /*layerIndex*/, float step, float i,
                                           float* fractionThis, float* fractionOther, int32_t* n, uint8_t* hitThis,
                                           uint8_t* hitOther) {
    const Swept::Motion motionThis(*this, step, i, *n);
    const Swept::Motion motionOther(*other, step, i, *n);
    Swept::LineSegmentsMoving(*this, *other, motionThis, motionOther, fractionThis, fractionOther, hitThis, hitOther);
}

}  // namespace Collision2D
