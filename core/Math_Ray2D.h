#pragma once
// A 2D ray (origin + u direction, u >= 0) and its classification tests.
#include "Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Math {

class Circle2D;
class Line2D;
class LineSegment2D;

class Ray2D {
public:
    Vector2D origin;
    Vector2D direction;

    Ray2D() = default;
    Ray2D(const Vector2D& o, const Vector2D& d) : origin(o), direction(d) {}
    Ray2D(const Ray2D&) = default;
    Ray2D& operator=(const Ray2D&) = default;

    virtual LuaScript* GetScript();
    // Pushes a copy the script owns ("Ray2D"): the ray may be part of an
    // object that goes while the script keeps the value.
    virtual void PushToScript(lua_State* state);
    virtual ~Ray2D() = default;

    Ray2D& Assign(const Ray2D& other);

    // Angle between the two directions, in degrees.
    float AngleBetween(const Ray2D& other) const;
    float AngleBetween(const Line2D& other) const;

    // NoIntersection, OnePoint (points[0]) or TwoPoints (points[0], points[1]).
    int ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const;
    bool IsTangent(const Circle2D& circle, Vector2D& point) const;
    // Intersecting (point), NoIntersection, Parallel, CollinearApart,
    // OverlapSegment (overlapSegment: origin to origin) or OverlapRay
    // (overlapRay: the ray both share).
    int ClassifyToRay(const Ray2D& other, Vector2D& point, LineSegment2D& overlapSegment, Ray2D& overlapRay) const;

    // Pushes a copy as "Ray2D" userdata, as LineSegment2D::PushCopyToScript.
    static int PushCopyToScript(lua_State* state, const Ray2D& ray);
};

}  // namespace Math
