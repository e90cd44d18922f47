// Swept tests with circles: a segment against a circle (both ways) and a
// circle against a circle, as kernels and as the sub-step tests between two
// moving objects.
#include <cmath>

#include "Collision_Swept.h"
#include "Math_Line2D.h"
#include "Math_Ray2D.h"

namespace Collision2D {
namespace Swept {

namespace {

Math::Vector2D Unit(Math::Vector2D v) {
    v.Normalize();
    return v;
}

// An endpoint of the segment tried against the circle: distance along its
// motion to the circle, motion length, and the point where it meets it.
struct EndpointTry {
    Math::Vector2D x;
    Math::Vector2D motion;  // normalised
    float distance = kFarAway;
    float length = 0.0f;
    Math::Vector2D point;
    bool met = false;
};

// The segment at t1 with the circle held at t0. Contacts are points on the
// circle, normals point out of it. False when the segment at t1 does not
// reach the circle, so that this test cannot see it.
bool SegmentAtEndAgainstCircle(const Math::LineSegment2D& segment, const Motion& motion, const Math::Vector2D& centre,
                               float radius, ContactSink& sink) {
    const Math::Vector2D f = Direction(segment);
    if (f.IsZero()) return true;  // a segment without length has no line
    const Math::Vector2D nA(-f.y, f.x);
    const Math::Circle2D circle(centre, radius);
    auto normalAt = [&](const Math::Vector2D& p) { return Unit(p - centre); };

    Math::Vector2D foot;
    const float distance = centre.DistanceToLine(segment.pointA, f, foot);
    if (radius > distance) {
        if ((segment.pointB - foot).Dot(segment.pointA - foot) < 0.0f) {
            // The foot of the perpendicular lies strictly inside the segment.
            const Math::Vector2D back = motion.Apparent(foot);
            Math::Vector2D h = back;
            const float backLength = NormalizeAndMeasure(h);
            if (!(nA.Dot(h) <= 0.0f)) return true;
            sink.tested = true;
            Math::Vector2D points[2];
            if (Math::Ray2D(foot, h).ClassifyToCircle(circle, points) != Math::OnePoint) return true;
            const Math::Vector2D x = points[0];
            const float exit = (foot - x).Length();
            const Math::Vector2D n = normalAt(x);
            const float penetration = n.Dot(x - motion.Forward(foot));
            if (backLength >= exit) {
                sink.SetHit();
                sink.Record(OnePoint(Rule::kEarliest, Ratio(backLength - exit, backLength), x, n, penetration));
            } else {
                const float depth = std::fmax(0.0f, (x - foot).Dot(n));
                if (sink.TakeWithinThickness(depth)) {
                    sink.Record(OnePoint(Rule::kAtStart, 0.0f, x, n, penetration));
                }
            }
            return true;
        }
        EndpointTry ends[2];
        ends[0].x = segment.pointA;
        ends[1].x = segment.pointB;
        bool reached = false;
        for (EndpointTry& e : ends) {
            const int where = e.x.ClassifyToCircle(circle);
            if (where != Math::Inside && where != Math::Intersecting) continue;
            reached = true;
            const Math::Vector2D back = motion.Apparent(e.x);
            Math::Vector2D h = back;
            e.length = NormalizeAndMeasure(h);
            if (!(nA.Dot(h) <= 0.0f)) continue;
            sink.tested = true;
            if (where == Math::Inside) {
                Math::Vector2D points[2];
                if (Math::Ray2D(e.x, h).ClassifyToCircle(circle, points) == Math::OnePoint) {
                    e.point = points[0];
                    e.distance = ((e.x + back) - e.point).Length();
                    e.met = true;
                }
            } else {
                e.distance = e.length;
                e.point = e.x;
                e.met = true;
            }
        }
        const EndpointTry& e = ends[1].distance > ends[0].distance ? ends[0] : ends[1];
        if (!e.met) return reached;
        const Math::Vector2D n = normalAt(e.point);
        const float penetration = n.Dot(e.point - motion.Forward(e.x));
        if (e.distance <= e.length) {
            sink.SetHit();
            sink.Record(OnePoint(Rule::kEarliest, Ratio(e.distance, e.length), e.point, n, penetration));
            return true;
        }
        const float depth = (e.point - e.x).Dot(n);
        if (sink.TakeWithinThickness(depth)) {
            sink.Record(OnePoint(Rule::kAtStart, 0.0f, e.point, n, penetration));
        }
        return true;
    } else if (radius == distance) {
        // The circle touches the segment's line.
        if (!((segment.pointA - foot).Dot(segment.pointB - foot) <= 0.0f)) return false;
        const Math::Vector2D h = Unit(motion.Apparent(foot));
        if (!(nA.Dot(h) <= 0.0f)) return true;
        sink.SetHit();
        const Math::Vector2D n = normalAt(foot);
        sink.Record(OnePoint(Rule::kEarliest, 1.0f, foot, n, n.Dot(foot - motion.Forward(foot))));
        sink.tested = true;
        return true;
    }
    return false;
}

// v turned by `degrees` counter-clockwise.
Math::Vector2D Turned(const Math::Vector2D& v, float degrees) {
    if (degrees == 0.0f) return v;
    const float radians = degrees * 0.017453292f;
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The same meeting seen from the segment: held at t0, it watches the circle
// move by the circle's apparent motion during the sub-step. This finds the
// sub-steps in which the segment passes the circle completely (from clear in
// front of it at t0 to clear beyond it at t1), which the test at t1 cannot
// see. Only the segment's front (its left normal side) meets the circle,
// as in the test at t1, and only a circle clear of the segment at t0.
// Contacts within kEdge of either end of the sub-step count as at that end,
// so that one at the boundary of two sub-steps, which rounding can push out
// of both, is still found.
void CircleAcrossSegment(const Math::LineSegment2D& segment, const Motion& motion, const Math::Vector2D& centre,
                         float radius, ContactSink& sink) {
    constexpr float kEdge = 1e-4f;
    if (!(radius > 0.0f)) return;
    // The segment at t0, and the circle's path from `centre` to `centre` + w.
    const Math::Vector2D a = segment.pointA + motion.Apparent(segment.pointA);
    const Math::Vector2D b = segment.pointB + motion.Apparent(segment.pointB);
    const Math::Vector2D w = motion.Apparent(centre);
    const Math::Vector2D end = centre + w;
    // The boxes of the path and of the segment must meet (values that are
    // not numbers meet nothing).
    auto low = [](float p, float q) { return p < q ? p : q; };
    auto high = [](float p, float q) { return p < q ? q : p; };
    if (!(low(centre.x, end.x) - radius <= high(a.x, b.x) && high(centre.x, end.x) + radius >= low(a.x, b.x) &&
          low(centre.y, end.y) - radius <= high(a.y, b.y) && high(centre.y, end.y) + radius >= low(a.y, b.y)))
        return;
    const Math::Vector2D along = b - a;
    const float length = along.Length();
    if (!(length > 0.0f)) return;
    const Math::Vector2D d = along / length;
    const Math::Vector2D n(-d.y, d.x);
    const float approach = n.Dot(w);
    if (!(approach <= 0.0f)) return;  // the segment's front moves away from the circle

    // Clear of the segment at t0 (up to the edge allowance): in front of its
    // line, or beside its ends.
    const float slack = kEdge * w.Length();
    const float s0 = n.Dot(centre - a);
    const float u0 = d.Dot(centre - a);
    const float clear = radius - slack;
    if (u0 >= 0.0f && u0 <= length) {
        if (!(s0 >= clear)) return;
    } else if (!((centre - a).Length() >= clear && (centre - b).Length() >= clear)) {
        return;
    }

    // The earliest of: the circle reaching the front of the segment's line
    // with its foot on the segment, and the circle reaching an end point.
    float when = 2.0f;
    Math::Vector2D touch;
    if (approach < 0.0f) {
        const float t = std::fmax(0.0f, (s0 - radius) / -approach);
        const Math::Vector2D at = centre + w * t - n * radius;
        const float u = d.Dot(at - a);
        if (t <= 1.0f + kEdge && u >= 0.0f && u <= length) {
            when = t;
            touch = at;
        }
    }
    const float ww = w.Dot(w);
    for (const Math::Vector2D& e : {a, b}) {
        const Math::Vector2D q = centre - e;
        const float half = w.Dot(q);
        const float disc = half * half - ww * (q.Dot(q) - radius * radius);
        if (!(half < 0.0f) || !(disc >= 0.0f)) continue;
        const float t = (-half - std::sqrt(disc)) / ww;
        if (t >= -kEdge && t <= 1.0f + kEdge && t < when) {
            when = std::fmax(0.0f, t);
            touch = e;
        }
    }
    if (when > 1.0f + kEdge) return;
    when = std::fmin(when, 1.0f);

    // Back in the world: the circle stays at `centre`, the segment has turned
    // by the sub-step's turn up to the contact.
    const Math::Vector2D reach = touch - (centre + w * when);
    const Math::Vector2D normal = Unit(Turned(reach, when * motion.step * motion.object.orientationDelta));
    const Math::Vector2D x = centre + normal * radius;
    sink.tested = true;
    sink.SetHit();
    sink.Record(OnePoint(Rule::kEarliest, when, x, normal, normal.Dot(x - motion.CarryRest(touch))));
}

}  // namespace

// The test at t1; when the segment at t1 does not reach the circle, the
// reversed sweep of the whole sub-step, so that a fast segment does not pass
// through a small circle unseen.
void SegmentAgainstCircle(const Math::LineSegment2D& segment, const Motion& motion, const Math::Vector2D& centre,
                          float radius, ContactSink& sink) {
    if (!SegmentAtEndAgainstCircle(segment, motion, centre, radius, sink))
        CircleAcrossSegment(segment, motion, centre, radius, sink);
}

// The circle moves by its own motion against the segment held still.
// Contacts are points on the segment or the circle's leading point.
void CircleAgainstSegment(const Math::Vector2D& c0, const Math::Vector2D& c1, float radius, const Math::Vector2D& endC,
                          const Motion& motion, const Math::LineSegment2D& segment, const Math::Vector2D& direction,
                          const Math::Vector2D& normal, ContactSink& sink) {
    const Math::Circle2D circle(c0, radius);
    const Math::Vector2D lead = c0 - normal * radius;
    Math::Vector2D h = c1 - c0;
    const float travelLength = NormalizeAndMeasure(h);
    Math::LineSegment2D overlap;

    if (normal.Dot(h) <= 0.0f) {
        sink.tested = true;
        Math::Vector2D x;
        const int code = segment.ClassifyToRay(Math::Ray2D(lead, h), x, overlap);
        if (code == Math::Intersecting) {
            const float distance = (x - lead).Length();
            if (travelLength >= distance) {
                sink.SetHit();
                const Math::Vector2D q = endC - normal * radius;
                sink.Record(OnePoint(Rule::kEarliest, Ratio(distance, travelLength), x, normal, -normal.Dot(q - x)));
            }
            return;
        }
        if (code == Math::Overlapping) {
            const float toA = (segment.pointA - lead).Length();
            const float toB = (segment.pointB - lead).Length();
            const float distance = toA < toB ? toA : toB;
            if (distance <= travelLength) {
                sink.SetHit();
                sink.Record(OnePoint(Rule::kEarliest, Ratio(distance, travelLength), lead, Unit(c0 - lead), 0.0f));
            }
            return;
        }
        Math::Vector2D foot;
        if (segment.ClassifyToRay(Math::Ray2D(lead, normal), foot, overlap) == Math::Intersecting &&
            !direction.IsZero()) {
            const float distance = (lead - foot).Length();
            if (sink.TakeWithinThickness(distance)) {
                Math::Vector2D lineFoot;
                const float penetration = (endC - normal * radius).DistanceToLine(segment.pointA, direction, lineFoot);
                sink.Record(OnePoint(Rule::kAtStart, 0.0f, lead, normal, penetration));
            }
        }
        if (code != Math::NoIntersection) return;
    }

    // The segment's endpoints by their apparent motion against the circle.
    EndpointTry ends[2];
    ends[0].x = segment.pointA;
    ends[1].x = segment.pointB;
    for (EndpointTry& e : ends) {
        e.motion = motion.Apparent(e.x);
        e.length = NormalizeAndMeasure(e.motion);
        if (!(normal.Dot(e.motion) >= 0.0f)) continue;
        sink.tested = true;
        Math::Vector2D points[2];
        if (Math::Ray2D(e.x, e.motion).ClassifyToCircle(circle, points) != Math::NoIntersection) {
            e.point = points[0];
            e.distance = (e.point - e.x).Length();
            e.met = true;
        }
    }
    const EndpointTry& e = ends[1].distance > ends[0].distance ? ends[0] : ends[1];
    if (e.met && e.distance <= e.length) {
        sink.SetHit();
        const float k = Ratio(e.distance, e.length);
        const Math::Vector2D n = Unit(c0 + (c1 - c0) * k - e.x);
        sink.Record(OnePoint(Rule::kEarliest, k, e.x, n, n.Dot(e.x - (endC - n * radius))));
        return;
    }
    if (!(normal.Dot(e.motion) >= 0.0f)) return;
    Math::Vector2D points[2];
    if (Math::Ray2D(e.x, -e.motion).ClassifyToCircle(circle, points) != Math::OnePoint) return;
    const float depth = (points[0] - e.x).Length();
    if (sink.TakeWithinThickness(depth)) {
        const Math::Vector2D n = Unit(c0 - e.x);
        sink.Record(OnePoint(Rule::kAtStart, 0.0f, e.x, n, n.Dot(e.x - (endC - n * radius))));
    }
}

void CircleAgainstCircle(const CircleSweepInput& in, ContactSink& sink) {
    const Math::Vector2D dir = Unit(in.q - in.p0);
    Math::Vector2D u = in.motion;
    const float length = NormalizeAndMeasure(u);
    if (dir.Dot(u) < 0.0f) return;  // moving away
    sink.tested = true;
    Math::Vector2D lineFoot = in.p0;
    const float s = in.p0.DistanceToRayLine(Math::Line2D(in.q, Math::Vector2D(-u.y, u.x)), lineFoot);
    const Math::Vector2D f = in.p0 + u * s;
    const float perp = (in.q - f).Length();
    const float reach = in.movingRadius + in.heldRadius;
    if (!(reach >= perp)) return;
    const float h = std::sqrt(reach * reach - perp * perp);
    const float a = s - h;
    const Math::Vector2D n = Unit((f - u * h) - in.q);
    const Math::Vector2D point = in.q + n * in.heldRadius;
    auto penetration = [&](const Math::Vector2D& centre) { return -n.Dot((centre - n * in.movingRadius) - point); };
    if (a >= 0.0f) {
        if (a > length) return;
        sink.SetHit();
        sink.Record(OnePoint(Rule::kEarliest, Ratio(a, length), point, n, penetration(in.motionCentre)));
        return;
    }
    const float depth = reach - (in.q - in.p0).Length();
    if (sink.TakeWithinThickness(depth)) {
        sink.Record(OnePoint(Rule::kAtStart, 0.0f, point, n, penetration(in.startCentre)));
    }
}

// The other's circle at t0 and t1 and at the end of the frame.
struct PlacedCircle {
    Math::Vector2D c0;
    Math::Vector2D c1;
    Math::Vector2D end;
};

PlacedCircle PlaceCircle(DynamicObject& object, int index, const Motion& motion) {
    PlacedCircle placed;
    placed.c0 = CentreAtStart(object, index, motion);
    placed.c1 = CentreAtEnd(object, index, motion);
    placed.end = motion.End(object.sourceCircles[static_cast<std::size_t>(index)]->center);
    return placed;
}

// Every segment A of this object (at t1) against every circle C of the
// other (held at t0); then, while this object has no hit, C moves against A.
void LineSegmentsCirclesMoving(DynamicObject& object, DynamicObject& other, const Motion& motionThis,
                               const Motion& motionOther, float* fractionThis, float* fractionOther, uint8_t* hitThis,
                               uint8_t* hitOther) {
    EntrySink self(object, EntrySink::List::kCircles, OwnShape::kLineSegment, fractionThis, hitThis);
    EntrySink peer(other, EntrySink::List::kLineSegments, OwnShape::kCircle, fractionOther, hitOther);

    const int segments = SegmentCount(object);
    const int circles = CircleCount(other);
    MadeOnce<PlacedCircle> others;
    for (int a = 0; a < segments; ++a) {
        if (!HasSegment(object, a)) continue;
        const Math::LineSegment2D a1 = SegmentAtEnd(object, a, motionThis);
        const Math::Vector2D direction = Direction(a1);
        const Math::Vector2D normal(-direction.y, direction.x);
        const int32_t userIdA = SegmentUserId(object, a);
        for (int c = 0; c < circles; ++c) {
            if (!HasCircle(other, c)) continue;
            const Math::Circle2D& source = *other.sourceCircles[static_cast<std::size_t>(c)];
            const PlacedCircle& at =
                others.Get(c, [&](PlacedCircle& placed) { placed = PlaceCircle(other, c, motionOther); });
            const int32_t userIdC = CircleUserId(other, c);

            self.targetUserId = static_cast<uint32_t>(userIdC);
            self.ownUserId = userIdA;
            SegmentAgainstCircle(a1, motionThis, at.c0, source.radius, self);
            if (*hitThis) continue;

            peer.targetUserId = static_cast<uint32_t>(userIdA);
            peer.ownUserId = userIdC;
            CircleAgainstSegment(at.c0, at.c1, source.radius, at.end, motionOther, a1, direction, normal, peer);
        }
    }
    Commit(self, peer);
}

// Every circle C of this object against every circle D of the other: C
// moves against D at t0, then (while this object has no hit) D moves
// against C at t1.
void CirclesMoving(DynamicObject& object, DynamicObject& other, const Motion& motionThis, const Motion& motionOther,
                   float* fractionThis, float* fractionOther, uint8_t* hitThis, uint8_t* hitOther) {
    EntrySink self(object, EntrySink::List::kCircles, OwnShape::kCircle, fractionThis, hitThis);
    EntrySink peer(other, EntrySink::List::kCircles, OwnShape::kCircle, fractionOther, hitOther);

    const int circlesThis = CircleCount(object);
    const int circlesOther = CircleCount(other);
    MadeOnce<PlacedCircle> others;
    for (int c = 0; c < circlesThis; ++c) {
        if (!HasCircle(object, c)) continue;
        const Math::Circle2D& sourceC = *object.sourceCircles[static_cast<std::size_t>(c)];
        const Math::Vector2D c0 = CentreAtStart(object, c, motionThis);
        const Math::Vector2D c1 = CentreAtEnd(object, c, motionThis);
        const Math::Vector2D endC = motionThis.End(sourceC.center);
        const int32_t userIdC = CircleUserId(object, c);
        for (int d = 0; d < circlesOther; ++d) {
            if (!HasCircle(other, d)) continue;
            const Math::Circle2D& sourceD = *other.sourceCircles[static_cast<std::size_t>(d)];
            const PlacedCircle& at =
                others.Get(d, [&](PlacedCircle& placed) { placed = PlaceCircle(other, d, motionOther); });
            const int32_t userIdD = CircleUserId(other, d);

            CircleSweepInput first;
            first.p0 = c0;
            first.motion = c1 - c0;
            first.movingRadius = sourceC.radius;
            first.q = at.c0;
            first.heldRadius = sourceD.radius;
            first.motionCentre = endC;
            first.startCentre = object.oldCircles[static_cast<std::size_t>(c)]->center;
            self.targetUserId = static_cast<uint32_t>(userIdD);
            self.ownUserId = userIdC;
            CircleAgainstCircle(first, self);
            if (*hitThis) continue;

            CircleSweepInput second;
            second.p0 = at.c0;
            second.motion = at.c1 - at.c0;
            second.movingRadius = sourceD.radius;
            second.q = c1;
            second.heldRadius = sourceC.radius;
            second.motionCentre = at.c1;
            second.startCentre = other.oldCircles[static_cast<std::size_t>(d)]->center;
            peer.targetUserId = static_cast<uint32_t>(userIdC);
            peer.ownUserId = userIdD;
            CircleAgainstCircle(second, peer);
        }
    }
    Commit(self, peer);
}

}  // namespace Swept

void DynamicObject::TestLineSegmentsCirclesMoving(DynamicObject* other, uint8_t /*layerIndex*/, float step, float i,
                                                  float* fractionThis, float* fractionOther, int32_t* n,
                                                  uint8_t* hitThis, uint8_t* hitOther) {
    const Swept::Motion motionThis(*this, step, i, *n);
    const Swept::Motion motionOther(*other, step, i, *n);
    Swept::LineSegmentsCirclesMoving(*this, *other, motionThis, motionOther, fractionThis, fractionOther, hitThis,
                                     hitOther);
}

void DynamicObject::TestCirclesMoving(DynamicObject* other, uint8_t /*layerIndex*/, float step, float i,
                                      float* fractionThis, float* fractionOther, uint8_t* hitThis, uint8_t* hitOther) {
    // The sub-step count only enters terms these tests do not use.
    const int32_t count = step > 0.0f ? static_cast<int32_t>(std::lround(1.0f / step)) : 1;
    const Swept::Motion motionThis(*this, step, i, count);
    const Swept::Motion motionOther(*other, step, i, count);
    Swept::CirclesMoving(*this, *other, motionThis, motionOther, fractionThis, fractionOther, hitThis, hitOther);
}

}  // namespace Collision2D
