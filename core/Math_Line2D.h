#pragma once
// A 2D line (point + u direction for every u) and its classification tests.
#include "Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Math {

class Circle2D;
class Ray2D;

class Line2D {
public:
    Vector2D point;
    Vector2D direction;

    Line2D() = default;
    Line2D(const Vector2D& p, const Vector2D& d) : point(p), direction(d) {}
    Line2D(const Line2D&) = default;
    Line2D& operator=(const Line2D&) = default;

    virtual LuaScript* GetScript();
    // Pushes a copy the script owns ("Line2D"): the line may be part of an
    // object that goes while the script keeps the value.
    virtual void PushToScript(lua_State* state);
    virtual ~Line2D() = default;

    Line2D& Assign(const Line2D& other);

    // Intersecting (point), Overlapping (same line) or Parallel.
    int ClassifyToLine(const Line2D& other, Vector2D& point) const;
    // Intersecting (two crossings: points[0], points[1]), NoIntersection or
    // Tangent (points[0]).
    int ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const;
    bool IsTangent(const Circle2D& circle, Vector2D& point) const;
    // Intersecting (point), NoIntersection, Overlapping or Parallel.
    int ClassifyToRay(const Ray2D& ray, Vector2D& point) const;
    // Angle between the two directions in degrees (the ray's computation).
    float AngleBetween(const Ray2D& other) const;
    float AngleBetween(const Line2D& other) const;
};

}  // namespace Math
