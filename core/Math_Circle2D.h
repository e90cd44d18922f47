#pragma once
// A 2D circle and its classification against other circles and segments.
#include "Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Math {

class LineSegment2D;

class Circle2D {
public:
    Vector2D center;
    float radius = 1.0f;

    Circle2D() = default;
    Circle2D(const Vector2D& c, float r) : center(c), radius(r) {}
    Circle2D(const Circle2D&) = default;
    Circle2D& operator=(const Circle2D&) = default;

    virtual LuaScript* GetScript();
    // Pushes a copy the script owns ("Circle2D"): the circle may be part of an
    // object that goes while the script keeps the value.
    virtual void PushToScript(lua_State* state);
    virtual ~Circle2D() = default;

    Circle2D& Assign(const Circle2D& other);

    // Contains, Inside, Overlapping (same circle), TouchingInside (points[0]),
    // Outside, TouchingOutside (points[0]) or TwoPoints (points[0], points[1]).
    int ClassifyToCircle(const Circle2D& other, Vector2D points[2]) const;
    // The segment's ClassifyToCircle against this circle.
    int ClassifyToLineSegment(const LineSegment2D& segment, Vector2D points[2]) const;

    void Write(Core::File& file) const;
    void Read(Core::File& file);
};

}  // namespace Math
