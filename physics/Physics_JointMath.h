#pragma once
// Vector helpers of the joint and contact rows.
#include <array>

#include "Math_Matrix3x3.h"
#include "Math_Vector2D.h"
#include "Physics_RigidBody.h"

namespace Physics2D {

// u x v = u.x v.y - u.y v.x
inline float Cross(const Math::Vector2D& u, const Math::Vector2D& v) { return u.x * v.y - u.y * v.x; }

// v turned by the 2x2 part of m.
inline Math::Vector2D Rotate(const Math::Matrix3x3& m, const Math::Vector2D& v) {
    return Math::Vector2D(m.m[0] * v.x + m.m[1] * v.y, m.m[3] * v.x + m.m[4] * v.y);
}

// v turned back into a body's frame (the 2x2 part of its inverse matrix).
inline Math::Vector2D RotateBack(const RigidBody& body, const Math::Vector2D& v) {
    return Rotate(body.GetInverse(), v);
}

using Row = std::array<float, 6>;

// The row of a direction n through two arms: (n, arm1 x n, -n, -(arm2 x n)).
inline Row RowAlong(const Math::Vector2D& n, const Math::Vector2D& arm1, const Math::Vector2D& arm2) {
    return {n.x, n.y, Cross(arm1, n), -n.x, -n.y, -Cross(arm2, n)};
}

// The relative angular velocity row (0, 0, 1, 0, 0, -1).
constexpr Row kAngularRow = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f};

}  // namespace Physics2D
