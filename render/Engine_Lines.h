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

class Lines : public Node {
public:
    Lines() = default;
    // Node part and points copied; white and opaque again.
    Lines(const Lines& other);
    ~Lines() override = default;

    Lines* Clone() const override;

    bool IsLeaf() const override { return true; }
    // World matrix := the parent's.
    void Update(float dt) override;
    void Submit(const Orvane::ViewFrustum&) override { Draw(); }
    void DrawTree() override { Draw(); }
    void Draw() override;

    void AddLine(const Math::Vector3D& start, const Math::Vector3D& end);
    void SetLineStart(int32_t n, const Math::Vector3D& p);
    void SetLineEnd(int32_t n, const Math::Vector3D& p);
    const Math::Vector3D* GetLineStart(int32_t n) const;
    const Math::Vector3D* GetLineEnd(int32_t n) const;
    int32_t GetLineCount() const { return static_cast<int32_t>(points_.size() / 2); }
    const PointList& GetPoints() const { return points_; }

    Renderer::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;

private:
    PointList points_;
};

class Circle : public Node {
public:
    // A circle of segments every `step` degrees.
    Circle(float radius, int32_t step);
    // Node part, points, colour and opacity copied.
    Circle(const Circle& other);
    ~Circle() override = default;

    Circle* Clone() const override;

    bool IsLeaf() const override { return true; }
    void Update(float dt) override;
    void Submit(const Orvane::ViewFrustum&) override { Draw(); }
    void DrawTree() override { Draw(); }
    void Draw() override;

    // Replaces the points: lines from angle 0 to 360 in steps of `step`
    // degrees, the first of length zero. A step of 0 or less builds nothing.
    void Build(float radius, int32_t step);
    int32_t GetLineCount() const { return static_cast<int32_t>(points_.size() / 2); }
    const PointList& GetPoints() const { return points_; }

    Renderer::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;

private:
    PointList points_;
};

}  // namespace Engine
