#pragma once
// A 2D line segment from pointA to pointB and its classification against the
// other 2D primitives. Result codes are Math::Classification values.
#include "Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Math {

class Circle2D;
class Ray2D;
class Line2D;

class LineSegment2D {
public:
    Vector2D pointA;
    Vector2D pointB;

    LineSegment2D() = default;
    LineSegment2D(const Vector2D& a, const Vector2D& b) : pointA(a), pointB(b) {}
    LineSegment2D(const LineSegment2D&) = default;
    LineSegment2D& operator=(const LineSegment2D&) = default;

    virtual LuaScript* GetScript();
    // Pushes a copy the script owns ("LineSegment2D"): the segment may be part of an
    // object that goes while the script keeps the value.
    virtual void PushToScript(lua_State* state);
    virtual ~LineSegment2D() = default;

    LineSegment2D& Assign(const LineSegment2D& other);

    // Intersecting, NoIntersection, Overlapping, Parallel or CollinearApart.
    // Parallel segments count as collinear only when the offset test is exactly 0.
    int ClassifyToLineSegmentQuick(const LineSegment2D& other) const;
    // As the quick form, but parallel segments whose offset test lies in
    // [-1, 1] count as collinear. Writes point for Intersecting and overlap
    // for Overlapping.
    int ClassifyToLineSegment(const LineSegment2D& other, Vector2D& point, LineSegment2D& overlap) const;

    bool IsPerpendicular(const LineSegment2D& other) const;
    bool IsParallel(const LineSegment2D& other) const;
    // Parallel and on the same line (exact test).
    bool IsAligned(const LineSegment2D& other) const;
    // Angle between the two directions, in radians.
    float AngleBetween(const LineSegment2D& other) const;

    // NoIntersection, Tangent (points[0]), OnePoint (points[0]) or
    // TwoPoints (points[0], points[1]).
    int ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const;
    // Touches the circle within the tolerance; writes the touching point.
    bool IsTangent(const Circle2D& circle, Vector2D& point) const;
    // Intersecting (point), NoIntersection, Overlapping (overlap), Parallel
    // or CollinearApart.
    int ClassifyToRay(const Ray2D& ray, Vector2D& point, LineSegment2D& overlap) const;
    // Intersecting (point), NoIntersection, Overlapping or Parallel.
    int ClassifyToLine(const Line2D& line, Vector2D& point) const;

    void Write(Core::File& file) const;
    void Read(Core::File& file);

    // Pushes a copy of the segment as "LineSegment2D" userdata holding a
    // pointer to the copy; the copy lives inside the userdata block, so the
    // script's garbage collector frees it with the userdata. Returns 1.
    static int PushCopyToScript(lua_State* state, const LineSegment2D& segment);
};

// The quick segment test as a free function.
int ClassifySegmentsQuick(const LineSegment2D& first, const LineSegment2D& second);

}  // namespace Math
