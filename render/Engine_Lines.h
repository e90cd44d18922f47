#pragma once
// Line and circle nodes: coloured segments drawn with the render queue's
// line effect (points 2n and 2n + 1 are line n). Neither is culled, textured
// or saved with its points.
#include <cstdint>

#include "Core_Memory.h"
#include "Engine_Node.h"
#include "Math_Vector3D.h"
#include "Renderer_Color.h"

namespace Engine {

using PointList = Core::Vector<Math::Vector3D>;

// What line and circle nodes share: the points, the colour and opacity, the
// update and the draw.
class LineNode : public Node {
public:
    bool IsLeaf() const override { return true; }
    // World matrix := the parent's.
    void Update(float dt) override;
    void Submit(const Orvane::ViewFrustum&) override { Draw(); }
    void DrawTree() override { Draw(); }
    // Queues every point as one item of lines (nothing without points).
    void Draw() override;

    int32_t GetLineCount() const { return static_cast<int32_t>(points_.size() / 2); }
    const PointList& GetPoints() const { return points_; }

    // Drawn as (red, green, blue, opacity).
    Renderer::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;

protected:
    LineNode() = default;
    // Node part and points copied; white and opaque.
    LineNode(const LineNode& other) : Node(other), points_(other.points_) {}

    PointList points_;
};

class Lines : public LineNode {
public:
    Lines() = default;
    // Node part and points copied; white and opaque again.
    Lines(const Lines& other) = default;

    Lines* Clone() const override;

    void AddLine(const Math::Vector3D& start, const Math::Vector3D& end);
    // Lines outside 0 .. count - 1 are ignored (Get gives null).
    void SetLineStart(int32_t n, const Math::Vector3D& p);
    void SetLineEnd(int32_t n, const Math::Vector3D& p);
    const Math::Vector3D* GetLineStart(int32_t n) const;
    const Math::Vector3D* GetLineEnd(int32_t n) const;
};

class Circle : public LineNode {
public:
    // A circle of segments every `step` degrees.
    Circle(float radius, int32_t step);
    // Node part, points, colour and opacity copied.
    Circle(const Circle& other);

    Circle* Clone() const override;

    // Replaces the points: lines from angle 0 to 360 in steps of `step`
    // degrees, the first of length zero. A step of 0 or less builds nothing.
    void Build(float radius, int32_t step);
};

}  // namespace Engine
