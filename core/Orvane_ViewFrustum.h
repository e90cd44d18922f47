#pragma once
// The camera's visible volume: its projection, six inward planes (top,
// bottom, near, far, right, left) and eight corners (near plane as +z).
#include "Math_Frustum.h"
#include "Math_Matrix4x4.h"
#include "Math_Plane.h"
#include "Math_Vector3D.h"

namespace Orvane {

class ViewFrustum {
public:
    Math::Matrix4x4 projection;
    Math::Plane planes[6];
    Math::Vector3D corners[8];

    ViewFrustum() = default;

    // Planes and corners in view space from a perspective projection; the
    // volume is taken as symmetric about the view axis.
    void SetFromProjection(const Math::Matrix4x4& projection);
    // Moves the current planes and corners into the space that matrix maps to.
    void SetPlanes(const Math::Matrix4x4& matrix);
    // Outside when all corners lie behind one plane, Inside when no corner
    // lies behind any plane, Intersecting otherwise.
    int ClassifyBox(const Math::Frustum& box) const;
};

}  // namespace Orvane
