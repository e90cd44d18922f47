#pragma once
// 2D point and direction, the shared tolerance and the classification codes.
#include <cmath>

namespace Core {
class File;
}

namespace Math {

// Tolerance of the 2D shape tests, the 3x3 inverse and Normalize.
constexpr float kTolerance = 0.0005f;

// Result codes of the classify operations (part of the script interface).
enum Classification : int {
    Intersecting = 0,
    NoIntersection = 1,
    Outside = 2,
    Inside = 3,
    InFront = 8,
    Behind = 9,
    Tangent = 13,
    OnePoint = 14,
    TwoPoints = 15,
    Overlapping = 19,
    Parallel = 20,
    CollinearApart = 21,
    OverlapSegment = 22,
    OverlapRay = 23,
    Contains = 26,
    TouchingInside = 27,
    TouchingOutside = 28,
};

class Circle2D;
class Ray2D;
class Line2D;

class Vector2D {
public:
    float x = 0.0f;
    float y = 0.0f;

    Vector2D() = default;
    Vector2D(float vx, float vy) : x(vx), y(vy) {}

    void SetZero() { x = y = 0.0f; }
    Vector2D Add(const Vector2D& o) const { return {x + o.x, y + o.y}; }
    Vector2D Subtract(const Vector2D& o) const { return {x - o.x, y - o.y}; }
    Vector2D& AddAssign(const Vector2D& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2D& SubtractAssign(const Vector2D& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    bool IsEqual(const Vector2D& o) const { return x == o.x && y == o.y; }
    bool IsNotEqual(const Vector2D& o) const { return !IsEqual(o); }
    bool IsZero() const { return x == 0.0f && y == 0.0f; }
    float Dot(const Vector2D& o) const { return x * o.x + y * o.y; }
    Vector2D Negate() const { return {-x, -y}; }
    Vector2D Scale(float s) const { return {x * s, y * s}; }
    Vector2D& ScaleAssign(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    float Length() const { return std::sqrt(x * x + y * y); }
    // Divides by the length unless it is shorter than the tolerance. (Defined
    // here, like the distance below, so that the swept collision tests that
    // call them for every pair of shapes can inline them.)
    void Normalize() {
        const float length = std::sqrt(x * x + y * y);
        if (length <= -kTolerance || length >= kTolerance) {
            x /= length;
            y /= length;
        }
    }
    // Distance to the line through linePoint along direction (not zero);
    // writes the foot of the perpendicular.
    float DistanceToLine(const Vector2D& linePoint, const Vector2D& direction, Vector2D& foot) const {
        const float q = direction.x * direction.x + direction.y * direction.y;
        const float t = direction.x * (x - linePoint.x) + direction.y * (y - linePoint.y);
        foot = Vector2D(linePoint.x + (direction.x / q) * t, linePoint.y + (direction.y / q) * t);
        const float dx = x - foot.x;
        const float dy = y - foot.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    // Point against circle, exact: Inside, Intersecting (on it) or Outside.
    int ClassifyToCircle(const Circle2D& circle) const;
    // Distance to the carrier line of a ray or line (the ray is not clamped at
    // its origin). Writes the foot of the perpendicular, except for a zero
    // direction, where foot keeps its value and the distance is |this - foot|.
    float DistanceToRayLine(const Ray2D& ray, Vector2D& foot) const;
    float DistanceToRayLine(const Line2D& line, Vector2D& foot) const;

    void Write(Core::File& file) const;
    void Read(Core::File& file);

    Vector2D operator+(const Vector2D& o) const { return Add(o); }
    Vector2D operator-(const Vector2D& o) const { return Subtract(o); }
    Vector2D operator-() const { return Negate(); }
    Vector2D operator*(float s) const { return Scale(s); }
    Vector2D operator/(float s) const { return {x / s, y / s}; }
    Vector2D& operator+=(const Vector2D& o) { return AddAssign(o); }
    Vector2D& operator-=(const Vector2D& o) { return SubtractAssign(o); }
    Vector2D& operator*=(float s) { return ScaleAssign(s); }
    bool operator==(const Vector2D& o) const { return IsEqual(o); }
    bool operator!=(const Vector2D& o) const { return IsNotEqual(o); }
};

inline Vector2D operator*(float s, const Vector2D& v) { return v.Scale(s); }

// center - tolerance <= value <= center + tolerance
inline bool IsInRange(float value, float center, float tolerance) {
    return center - tolerance <= value && value <= center + tolerance;
}
inline bool AreEqual(const Vector2D& a, const Vector2D& b) { return a.IsEqual(b); }
inline bool AreNotEqual(const Vector2D& a, const Vector2D& b) { return a.IsNotEqual(b); }
inline Vector2D Difference(const Vector2D& a, const Vector2D& b) { return a - b; }
inline Vector2D MultiplyVectorScalar(const Vector2D& v, float s) { return v * s; }
inline Vector2D MultiplyScalarVector(float s, const Vector2D& v) { return v * s; }
inline Vector2D DivideVectorScalar(const Vector2D& v, float s) { return v / s; }
inline float Dot(const Vector2D& a, const Vector2D& b) { return a.Dot(b); }
// Unit vector; (0, 0) when the length is exactly 0.
Vector2D Normalized(const Vector2D& v);

Core::File& WriteVector2D(Core::File& file, const Vector2D& v);
Core::File& ReadVector2D(Core::File& file, Vector2D& v);
inline Core::File& operator<<(Core::File& file, const Vector2D& v) { return WriteVector2D(file, v); }
inline Core::File& operator>>(Core::File& file, Vector2D& v) { return ReadVector2D(file, v); }

}  // namespace Math
