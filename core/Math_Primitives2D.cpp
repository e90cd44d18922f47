// Classification tests of the 2D primitives. The collision system compares
// their results exactly against the tolerance, so every expression keeps its
// order of operations in single precision.
#include "Math_Primitives2D.h"

#include <cmath>

#include "Core_File.h"
#include "Core_Object.h"

namespace Math {

namespace {

// The z component of the 3D cross product: 0 for parallel directions, positive when v turns
// counter-clockwise from u.
inline float Cross(const Vector2D& u, const Vector2D& v) { return u.x * v.y - u.y * v.x; }
inline float DotOf(const Vector2D& u, const Vector2D& v) { return u.x * v.x + u.y * v.y; }
// Closed range [0, 1]; NaN counts as outside.
inline bool InUnit(float s) { return 0.0f <= s && s <= 1.0f; }

// arccos clamped to its domain: rounding can push the cosine of two parallel
// directions just past 1, where arccos has no value. NaN passes through.
inline float ArcCos(float c) {
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    return std::acos(c);
}

// Which values of t on X + t v count as lying on the primitive.
enum class Carrier { Segment, Ray, Line };

// Segment [0, 1], ray t >= 0, line any t.
inline bool Admissible(Carrier kind, float t) {
    switch (kind) {
        case Carrier::Segment: return 0.0f <= t && t <= 1.0f;
        case Carrier::Ray: return t >= 0.0f;
        case Carrier::Line: return true;
    }
    return false;
}

inline Vector2D At(const Vector2D& x, const Vector2D& v, float t) { return Vector2D(x.x + t * v.x, x.y + t * v.y); }

struct Quadratic {
    float a, b, disc;
};

// |X + t v - C|^2 = R^2 as a t^2 + b t + c = 0.
inline Quadratic CarrierQuadratic(const Vector2D& x, const Vector2D& v, const Circle2D& circle) {
    Vector2D xc(x.x - circle.center.x, x.y - circle.center.y);
    float a = v.x * v.x + v.y * v.y;
    float b = 2.0f * (v.x * xc.x + v.y * xc.y);
    float c = (xc.x * xc.x + xc.y * xc.y) - circle.radius * circle.radius;
    float disc = b * b - 4.0f * a * c;
    return {a, b, disc};
}

// Carrier X + t v against a circle.
int ClassifyCarrierToCircle(Carrier kind, const Vector2D& x, const Vector2D& v, const Circle2D& circle,
                            Vector2D points[2]) {
    Quadratic k = CarrierQuadratic(x, v, circle);
    if (k.disc < 0.0f) return NoIntersection;
    // An exactly zero discriminant means one touching point: the segment reports it as Tangent,
    // the ray as OnePoint, and only the line skips the range test.
    if (k.disc == 0.0f) {
        float t = -k.b / (2.0f * k.a);
        if (kind == Carrier::Line) {
            points[0] = At(x, v, t);
            return Tangent;
        }
        if (!Admissible(kind, t)) return NoIntersection;
        points[0] = At(x, v, t);
        return kind == Carrier::Segment ? Tangent : OnePoint;
    }
    // With the example above, q is 2, t1 = (4 - 2) / 2 = 1 and t2 = (2 + 4) / 2 = 3. A line gives
    // Intersecting at (1, 0) and (3, 0), a ray gives TwoPoints, and a segment gives OnePoint at
    // (1, 0), since t2 lies past pointB.
    float q = std::sqrt(k.disc);
    // For a positive a, q >= 0 makes t1 <= t2, so points[0] is the first crossing met along v.
    float t1 = (-k.b - q) / (2.0f * k.a);
    float t2 = (q - k.b) / (2.0f * k.a);
    if (kind == Carrier::Line) {
        points[0] = At(x, v, t1);
        points[1] = At(x, v, t2);
        return Intersecting;
    }
    if (Admissible(kind, t1)) {
        points[0] = At(x, v, t1);
        if (Admissible(kind, t2)) {
            points[1] = At(x, v, t2);
            return TwoPoints;
        }
        return OnePoint;
    }
    // t2 is tried alone only when t1 failed, and then goes into points[0].
    if (Admissible(kind, t2)) {
        points[0] = At(x, v, t2);
        return OnePoint;
    }
    return NoIntersection;
}

bool CarrierIsTangent(Carrier kind, const Vector2D& x, const Vector2D& v, const Circle2D& circle, Vector2D& point) {
    Quadratic k = CarrierQuadratic(x, v, circle);
    // Unlike the exact test above, a discriminant within the tolerance of 0 counts as touching.
    // Because disc grows with |v|^2, a longer direction narrows the band of distances it accepts.
    if (k.disc < -kTolerance || k.disc > kTolerance) return false;
    float t = -k.b / (2.0f * k.a);
    if (!Admissible(kind, t)) return false;
    point = At(x, v, t);
    return true;
}

// Segment against segment; point and overlap are null for the quick form.
int ClassifySegments(const LineSegment2D& self, const LineSegment2D& other, Vector2D* point, LineSegment2D* overlap) {
    const bool full = point != nullptr;
    const Vector2D& a = self.pointA;
    const Vector2D& b = self.pointB;
    const Vector2D& c = other.pointA;
    const Vector2D& d = other.pointB;
    Vector2D d1(b.x - a.x, b.y - a.y);
    Vector2D d2(d.x - c.x, d.y - c.y);
    Vector2D ca(c.x - a.x, c.y - a.y);
    // s places the crossing on self and t places it on other, both by Cramer's rule. Example: self
    // (0, 0)-(2, 0) and other (1, -1)-(1, 1) give d1 (2, 0), d2 (0, 2), ca (1, -1), det 4, s = 2 /
    // 4 = 0.5 and t = 0.5, so Intersecting at (1, 0).
    float det = Cross(d1, d2);

    if (det > kTolerance || det < -kTolerance) {
        float s = Cross(ca, d2) / det;
        float t = Cross(ca, d1) / det;
        if (InUnit(s) && InUnit(t)) {
            if (full) *point = At(a, d1, s);
            return Intersecting;
        }
        return NoIntersection;
    }

    // k is -Cross(d1, ca). It is 0 when other.pointA lies on self's line; otherwise its size is
    // that distance times the length of d1, so the full form's [-1, 1] band narrows as self grows.
    float k = d1.y * ca.x - d1.x * ca.y;
    if (full) {
        if (!(-1.0f <= k && k <= 1.0f)) return Parallel;
    } else if (k != 0.0f) {
        return Parallel;
    }

    float length1 = std::sqrt(d1.x * d1.x + d1.y * d1.y);
    float length2 = std::sqrt(d2.x * d2.x + d2.y * d2.y);
    const bool otherShorter = length2 < length1;
    // The ends of the shorter segment are placed along the longer one, in units of its direction,
    // using x unless that x is below the tolerance; for equal lengths, self's ends are placed on
    // other.
    float p1, p2;
    if (otherShorter) {
        if (std::fabs(d1.x) >= kTolerance) {
            p1 = (c.x - a.x) / d1.x;
            p2 = (d.x - a.x) / d1.x;
        } else {
            p1 = (c.y - a.y) / d1.y;
            p2 = (d.y - a.y) / d1.y;
        }
    } else {
        if (std::fabs(d2.x) >= kTolerance) {
            p1 = (a.x - c.x) / d2.x;
            p2 = (b.x - c.x) / d2.x;
        } else {
            p1 = (a.y - c.y) / d2.y;
            p2 = (b.y - c.y) / d2.y;
        }
    }

    // Example: self (0, 0)-(4, 0) and other (1, 0)-(2, 0): other is shorter, p1 is 0.25 and p2 is
    // 0.5, both inside, so the overlap is all of other.
    const bool in1 = InUnit(p1);
    const bool in2 = InUnit(p2);
    if (in1 && in2) {
        if (full) *overlap = otherShorter ? other : self;
        return Overlapping;
    }
    if (in1 || in2) {
        if (full) {
            float direction = DotOf(d1, d2);
            // Inner end point of the shorter segment, then the end of the
            // longer one that lies inside the shorter.
            if (otherShorter) {
                if (in1)
                    *overlap = LineSegment2D(c, direction < 0.0f ? a : b);
                else
                    *overlap = LineSegment2D(d, direction < 0.0f ? b : a);
            } else {
                // Example: self (0, 0)-(2, 0) and other (1, 0)-(4, 0): self is shorter, p1 is
                // -1/3, p2 is 1/3 and the dot product is 6, so the overlap runs from b (2, 0) to c
                // (1, 0).
                if (in1)
                    *overlap = LineSegment2D(a, direction < 0.0f ? c : d);
                else
                    *overlap = LineSegment2D(b, direction < 0.0f ? d : c);
            }
        }
        return Overlapping;
    }
    // Collinear, but neither end of the shorter segment lies on the longer.
    return CollinearApart;
}

}  // namespace

// ---------------------------------------------------------------- Vector2D

int Vector2D::ClassifyToCircle(const Circle2D& circle) const {
    // The distance is compared exactly with the radius: Intersecting comes only for a point
    // exactly on the circle, or when a value is NaN, since both tests then fail.
    float dx = x - circle.center.x;
    float dy = y - circle.center.y;
    float dist = std::sqrt(dx * dx + dy * dy);
    if (circle.radius < dist) return Outside;
    if (circle.radius > dist) return Inside;
    return Intersecting;
}

namespace {
// Finds the foot of the perpendicular on the whole line through x, with t unclamped even for a
// ray; a zero v leaves foot as the caller passed it and measures the distance to it. Example: p
// (1, 2), x (0, 0), v (2, 0) give q 4, t 0.5, foot (1, 0) and distance 2.
float DistanceToCarrier(const Vector2D& p, const Vector2D& x, const Vector2D& v, Vector2D& foot) {
    float q = v.x * v.x + v.y * v.y;
    if (q != 0.0f) {
        float t = (v.x * (p.x - x.x) + v.y * (p.y - x.y)) / q;
        foot = Vector2D(x.x + v.x * t, x.y + v.y * t);
    }
    float dx = p.x - foot.x;
    float dy = p.y - foot.y;
    return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

float Vector2D::DistanceToRayLine(const Ray2D& ray, Vector2D& foot) const {
    return DistanceToCarrier(*this, ray.origin, ray.direction, foot);
}

float Vector2D::DistanceToRayLine(const Line2D& line, Vector2D& foot) const {
    return DistanceToCarrier(*this, line.point, line.direction, foot);
}

// ----------------------------------------------------------- LineSegment2D

LuaScript* LineSegment2D::GetScript() { return nullptr; }

void LineSegment2D::PushToScript(lua_State* state) { Core::PushUserdataCopy(state, *this, "LineSegment2D"); }

LineSegment2D& LineSegment2D::Assign(const LineSegment2D& other) {
    pointA = other.pointA;
    pointB = other.pointB;
    return *this;
}

int LineSegment2D::ClassifyToLineSegmentQuick(const LineSegment2D& other) const {
    return ClassifySegments(*this, other, nullptr, nullptr);
}

int LineSegment2D::ClassifyToLineSegment(const LineSegment2D& other, Vector2D& point, LineSegment2D& overlap) const {
    return ClassifySegments(*this, other, &point, &overlap);
}

int ClassifySegmentsQuick(const LineSegment2D& first, const LineSegment2D& second) {
    return ClassifySegments(first, second, nullptr, nullptr);
}

// The dot product is not normalized, so for longer segments the tolerance admits only angles
// closer to 90 degrees.
bool LineSegment2D::IsPerpendicular(const LineSegment2D& other) const {
    Vector2D d1 = pointB - pointA;
    Vector2D d2 = other.pointB - other.pointA;
    return std::fabs(DotOf(d1, d2)) <= kTolerance;
}

bool LineSegment2D::IsParallel(const LineSegment2D& other) const {
    Vector2D d1 = pointB - pointA;
    Vector2D d2 = other.pointB - other.pointA;
    return std::fabs(Cross(d1, d2)) <= kTolerance;
}

// Parallel within the tolerance, then other.pointA must lie exactly on self's line.
bool LineSegment2D::IsAligned(const LineSegment2D& other) const {
    if (!IsParallel(other)) return false;
    Vector2D d1 = pointB - pointA;
    return Cross(d1, other.pointA - pointA) == 0.0f;
}

// ArcCos keeps rounding past plus or minus 1 from giving NaN. This form gives radians, while the
// ray and line forms give degrees.
float LineSegment2D::AngleBetween(const LineSegment2D& other) const {
    Vector2D d1 = pointB - pointA;
    Vector2D d2 = other.pointB - other.pointA;
    d1.Normalize();
    d2.Normalize();
    return ArcCos(DotOf(d1, d2) / (d1.Length() * d2.Length()));
}

int LineSegment2D::ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const {
    // The direction pointB - pointA puts pointA at t 0 and pointB at t 1.
    return ClassifyCarrierToCircle(Carrier::Segment, pointA, pointB - pointA, circle, points);
}

bool LineSegment2D::IsTangent(const Circle2D& circle, Vector2D& point) const {
    return CarrierIsTangent(Carrier::Segment, pointA, pointB - pointA, circle, point);
}

// u places the crossing on the ray and s places it on the segment. Example: segment (0, 0)-(2, 0)
// and a ray from (1, -1) along (0, 1) give det 2, k 2, u 1 and s 0.5, so Intersecting at (1, 0).
int LineSegment2D::ClassifyToRay(const Ray2D& ray, Vector2D& point, LineSegment2D& overlap) const {
    const Vector2D& a = pointA;
    const Vector2D& o = ray.origin;
    const Vector2D& r = ray.direction;
    Vector2D d1 = pointB - pointA;
    float det = d1.x * r.y - r.x * d1.y;
    float k = d1.y * (o.x - a.x) - d1.x * (o.y - a.y);
    if (std::fabs(det) > kTolerance) {
        float u = k / det;
        float s = (r.y * (o.x - a.x) - r.x * (o.y - a.y)) / det;
        if (u >= 0.0f && InUnit(s)) {
            point = At(a, d1, s);
            return Intersecting;
        }
        return NoIntersection;
    }
    if (k != 0.0f) return Parallel;

    // tA and tB place the segment's ends along the ray, using x unless the ray's x is below the
    // tolerance.
    float tA, tB;
    if (std::fabs(r.x) >= kTolerance) {
        tA = (pointA.x - o.x) / r.x;
        tB = (pointB.x - o.x) / r.x;
    } else {
        tA = (pointA.y - o.y) / r.y;
        tB = (pointB.y - o.y) / r.y;
    }
    // The checks run in order. Both ends ahead of the origin give the whole segment; one end ahead
    // and one behind give the part from that end to the origin.
    if (tA > 0.0f && tB >= 0.0f) {
        overlap = LineSegment2D(pointA, pointB);
        return Overlapping;
    }
    if (tA > 0.0f && tB < 0.0f) {
        overlap = LineSegment2D(pointA, o);
        return Overlapping;
    }
    if (tA <= 0.0f && tB > 0.0f) {
        overlap = LineSegment2D(pointB, o);
        return Overlapping;
    }
    // Reached with tA 0 only when tB <= 0, so the segment meets the ray only at its origin.
    if (tA == 0.0f) {
        point = pointA;
        return Intersecting;
    }
    if (tA < 0.0f && tB == 0.0f) {
        point = pointB;
        return Intersecting;
    }
    // Both ends lie behind the origin.
    return CollinearApart;
}

// A near-parallel line counts as Overlapping only when its point lies exactly on the segment's
// line; otherwise s along the segment decides.
int LineSegment2D::ClassifyToLine(const Line2D& line, Vector2D& point) const {
    const Vector2D& a = pointA;
    const Vector2D& p = line.point;
    const Vector2D& l = line.direction;
    Vector2D d1 = pointB - pointA;
    float det = d1.x * l.y - l.x * d1.y;
    if (std::fabs(det) <= kTolerance) {
        if (d1.y * (p.x - a.x) - d1.x * (p.y - a.y) != 0.0f) return Parallel;
        return Overlapping;
    }
    float s = (l.y * (p.x - a.x) - l.x * (p.y - a.y)) / det;
    if (InUnit(s)) {
        point = At(a, d1, s);
        return Intersecting;
    }
    return NoIntersection;
}

void LineSegment2D::Write(Core::File& file) const {
    pointA.Write(file);
    pointB.Write(file);
}

void LineSegment2D::Read(Core::File& file) {
    pointA.Read(file);
    pointB.Read(file);
}

int LineSegment2D::PushCopyToScript(lua_State* state, const LineSegment2D& segment) {
    Core::PushUserdataCopy(state, segment, "LineSegment2D");
    return 1;
}

// ---------------------------------------------------------------- Circle2D

LuaScript* Circle2D::GetScript() { return nullptr; }

void Circle2D::PushToScript(lua_State* state) { Core::PushUserdataCopy(state, *this, "Circle2D"); }

Circle2D& Circle2D::Assign(const Circle2D& other) {
    if (this != &other) {
        center = other.center;
        radius = other.radius;
    }
    return *this;
}

// The tests run from containment to crossing. Example: centres (0, 0) and (6, 0) with radii 5 and
// 5 give d 6, h = (36 + 25 - 25) / 12 = 3 and e = sqrt(25 - 9) = 4, so the points are (3, 4) and
// (3, -4).
int Circle2D::ClassifyToCircle(const Circle2D& other, Vector2D points[2]) const {
    const Vector2D& c1 = center;
    const float r1 = radius;
    const float r2 = other.radius;
    float dx = other.center.x - c1.x;
    float dy = other.center.y - c1.y;
    float d2 = dx * dx + dy * dy;
    float d = std::sqrt(d2);

    // Example: radius 5 at (0, 0) against radius 1 at (3, 0): 1 + 3 < 5, so Contains.
    if (r2 + d < r1) return Contains;
    if (d + r1 < r2) return Inside;
    if (c1.x == other.center.x && c1.y == other.center.y && r1 == r2) return Overlapping;

    Vector2D n(dx, dy);
    n.Normalize();
    float difference = r1 - r2;
    // The squared distance exactly equals the squared difference of the radii: the circles touch
    // from inside, at distance h along n.
    if (d2 == difference * difference) {
        float h = (d2 + r1 * r1 - r2 * r2) / (2.0f * d);
        points[0] = At(c1, n, h);
        return TouchingInside;
    }
    float sum = r1 + r2;
    if (d2 > sum * sum) return Outside;
    float h = (d2 + r1 * r1 - r2 * r2) / (2.0f * d);
    // Example: radii 2 and 3 with centres 5 apart: d2 25 equals sum squared, h = (25 + 4 - 9) / 10
    // = 2, so the point lies 2 along n from this centre.
    if (d2 == sum * sum) {
        points[0] = At(c1, n, h);
        return TouchingOutside;
    }
    float e = std::sqrt(r1 * r1 - h * h);
    Vector2D m = At(c1, n, h);
    Vector2D p(-dy, dx);
    p.Normalize();
    points[0] = At(m, p, e);
    points[1] = Vector2D(m.x - e * p.x, m.y - e * p.y);
    return TwoPoints;
}

int Circle2D::ClassifyToLineSegment(const LineSegment2D& segment, Vector2D points[2]) const {
    return segment.ClassifyToCircle(*this, points);
}

// Centre first, then radius; Read takes the same order.
void Circle2D::Write(Core::File& file) const {
    center.Write(file);
    file.WriteFloat(radius);
}

void Circle2D::Read(Core::File& file) {
    center.Read(file);
    radius = file.ReadFloat();
}

// ------------------------------------------------------------------- Ray2D

LuaScript* Ray2D::GetScript() { return nullptr; }

void Ray2D::PushToScript(lua_State* state) { Core::PushUserdataCopy(state, *this, "Ray2D"); }

Ray2D& Ray2D::Assign(const Ray2D& other) {
    origin = other.origin;
    direction = other.direction;
    return *this;
}

namespace {
// The clamped arccos times 57.29578 (180 / pi) gives degrees.
float AngleBetweenDirections(const Vector2D& first, const Vector2D& second) {
    Vector2D w1 = Normalized(first);
    Vector2D w2 = Normalized(second);
    return ArcCos(DotOf(w1, w2) / (w1.Length() * w2.Length())) * 57.29578f;
}
}  // namespace

float Ray2D::AngleBetween(const Ray2D& other) const { return AngleBetweenDirections(direction, other.direction); }

float Ray2D::AngleBetween(const Line2D& other) const { return AngleBetweenDirections(direction, other.direction); }

int Ray2D::ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const {
    return ClassifyCarrierToCircle(Carrier::Ray, origin, direction, circle, points);
}

bool Ray2D::IsTangent(const Circle2D& circle, Vector2D& point) const {
    return CarrierIsTangent(Carrier::Ray, origin, direction, circle, point);
}

// s places the crossing on this ray and u places it on other; both must be >= 0.
int Ray2D::ClassifyToRay(const Ray2D& other, Vector2D& point, LineSegment2D& overlapSegment, Ray2D& overlapRay) const {
    const Vector2D& o1 = origin;
    const Vector2D& r1 = direction;
    const Vector2D& o2 = other.origin;
    const Vector2D& r2 = other.direction;
    Vector2D o12(o2.x - o1.x, o2.y - o1.y);
    float det = Cross(r1, r2);
    if (std::fabs(det) > kTolerance) {
        float s = Cross(o12, r2) / det;
        float u = Cross(o12, r1) / det;
        if (s >= 0.0f && u >= 0.0f) {
            point = At(o1, r1, s);
            return Intersecting;
        }
        return NoIntersection;
    }
    if (r1.y * o12.x - r1.x * o12.y != 0.0f) return Parallel;

    // t1: O1 on the other ray; t2: O2 on this ray.
    float t1 = std::fabs(r2.x) >= kTolerance ? (o1.x - o2.x) / r2.x : (o1.y - o2.y) / r2.y;
    float t2 = std::fabs(r1.x) >= kTolerance ? (o2.x - o1.x) / r1.x : (o2.y - o1.y) / r1.y;
    // Collinear, with an origin ahead on the other ray. Rays facing the same way share the ray
    // whose origin lies ahead, which is this one when t1 > 0; rays facing opposite ways share the
    // segment between the origins.
    if (t1 > 0.0f || t2 > 0.0f) {
        if (DotOf(r1, r2) > 0.0f) {
            overlapRay = t1 > 0.0f ? *this : other;
            return OverlapRay;
        }
        overlapSegment = LineSegment2D(o1, o2);
        return OverlapSegment;
    }
    // Neither origin is ahead: the rays meet only at a shared origin, or else they are
    // CollinearApart.
    if (t1 == 0.0f) {
        point = o1;
        return Intersecting;
    }
    if (t2 == 0.0f) {
        point = o2;
        return Intersecting;
    }
    return CollinearApart;
}

// Returns 1, Lua's count of results pushed by a C function.
int Ray2D::PushCopyToScript(lua_State* state, const Ray2D& ray) {
    Core::PushUserdataCopy(state, ray, "Ray2D");
    return 1;
}

// ------------------------------------------------------------------ Line2D

LuaScript* Line2D::GetScript() { return nullptr; }

void Line2D::PushToScript(lua_State* state) { Core::PushUserdataCopy(state, *this, "Line2D"); }

Line2D& Line2D::Assign(const Line2D& other) {
    point = other.point;
    direction = other.direction;
    return *this;
}

// Lines have no range, so any non-parallel pair intersects, at s along this line.
int Line2D::ClassifyToLine(const Line2D& other, Vector2D& out) const {
    const Vector2D& p1 = point;
    const Vector2D& l1 = direction;
    const Vector2D& p2 = other.point;
    const Vector2D& l2 = other.direction;
    Vector2D p12(p2.x - p1.x, p2.y - p1.y);
    float det = Cross(l1, l2);
    if (std::fabs(det) <= kTolerance) {
        if (l1.y * p12.x - l1.x * p12.y != 0.0f) return Parallel;
        return Overlapping;
    }
    float s = Cross(p12, l2) / det;
    out = At(p1, l1, s);
    return Intersecting;
}

int Line2D::ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const {
    return ClassifyCarrierToCircle(Carrier::Line, point, direction, circle, points);
}

bool Line2D::IsTangent(const Circle2D& circle, Vector2D& out) const {
    return CarrierIsTangent(Carrier::Line, point, direction, circle, out);
}

int Line2D::ClassifyToRay(const Ray2D& ray, Vector2D& out) const {
    const Vector2D& p = point;
    const Vector2D& l = direction;
    const Vector2D& o = ray.origin;
    const Vector2D& r = ray.direction;
    float det = r.y * l.x - r.x * l.y;
    float k = l.y * (o.x - p.x) - l.x * (o.y - p.y);
    // Near-parallel: Overlapping when the ray's origin lies exactly on the line.
    if (std::fabs(det) <= kTolerance) {
        if (k != 0.0f) return Parallel;
        return Overlapping;
    }
    // u places the crossing along the ray; only u >= 0 counts, since the line has no range.
    float u = k / det;
    if (u >= 0.0f) {
        out = At(o, r, u);
        return Intersecting;
    }
    return NoIntersection;
}

float Line2D::AngleBetween(const Ray2D& other) const { return AngleBetweenDirections(direction, other.direction); }

float Line2D::AngleBetween(const Line2D& other) const { return AngleBetweenDirections(direction, other.direction); }

}  // namespace Math
