/*
 * Line nodes keep their points in pairs, one pair per segment, and submit them to the render queue
 * as a line-list item with the node's world matrix. Lines appends and edits pairs by segment
 * index, and Circle fills the pairs with a ring of segments about the z axis.
 */
#include "Engine_Lines.h"

#include "Engine_Group.h"
#include "Internal_RenderQueue.h"
#include "Math_Matrix4x4.h"
#include "Renderer_IRenderer.h"

namespace Engine {

// -------------------------------------------------------------------- LineNode

void LineNode::Update(float) { StoreWorld(ParentWorldMatrix()); }

void LineNode::Draw() {
    if (!visible_ || points_.empty()) return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    RenderItem item;
    item.worldMatrix = GetStoredWorldMatrix();
    // Opacity replaces the colour's alpha.
    item.color = Renderer::Color(color.r, color.g, color.b, opacity);
    item.vertexArray = points_.data();
    item.vertexCount = static_cast<int32_t>(points_.size());
    item.primitiveKind = Renderer::PrimitiveLines;
    // The hud_ flag decides whether the item goes to the overlay.
    item.overlay = hud_;
    queue->Add(item);
}

// ----------------------------------------------------------------------- Lines

Lines* Lines::Clone() const { return new (CORE_HERE) Lines(*this); }

void Lines::AddLine(const Math::Vector3D& start, const Math::Vector3D& end) {
    points_.push_back(start);
    points_.push_back(end);
}

void Lines::SetLineStart(int32_t n, const Math::Vector3D& p) {
    // Segment n is held at 2n (start) and 2n + 1 (end); an index out of range is ignored.
    if (n >= 0 && n < GetLineCount()) points_[static_cast<std::size_t>(2 * n)] = p;
}

void Lines::SetLineEnd(int32_t n, const Math::Vector3D& p) {
    if (n >= 0 && n < GetLineCount()) points_[static_cast<std::size_t>(2 * n + 1)] = p;
}

const Math::Vector3D* Lines::GetLineStart(int32_t n) const {
    // An index out of range gives null.
    return n >= 0 && n < GetLineCount() ? &points_[static_cast<std::size_t>(2 * n)] : nullptr;
}

const Math::Vector3D* Lines::GetLineEnd(int32_t n) const {
    return n >= 0 && n < GetLineCount() ? &points_[static_cast<std::size_t>(2 * n + 1)] : nullptr;
}

// ---------------------------------------------------------------------- Circle

Circle::Circle(float radius, int32_t step) { Build(radius, step); }

Circle::Circle(const Circle& other) : LineNode(other) {
    color = other.color;
    opacity = other.opacity;
}

Circle* Circle::Clone() const { return new (CORE_HERE) Circle(*this); }

// Each step adds the segment from the previous point to the next one. For example, step 90 runs
// angles 0, 90, 180, 270 and 360: ten points, matching the reserve 2 · (360/90 + 1). The first
// segment runs from start to start.
void Circle::Build(float radius, int32_t step) {
    points_.clear();
    // The angle never reaches past 360 with a step of 0 or less.
    if (step <= 0) return;
    const Math::Vector3D start(radius, 0.0f, 0.0f);
    Math::Vector3D p = start;
    // When step does not divide 360, the last angle is the largest multiple below 360. For
    // example, step 7 stops at 357, after 52 passes, which the reserve of 104 points matches.
    points_.reserve(static_cast<std::size_t>(2 * (360 / step + 1)));
    for (int32_t angle = 0; angle <= 360; angle += step) {
        Math::Matrix4x4 rotation;
        // Receives the loop's angle unchanged; the point is rotated from the fixed start, not from
        // the previous point.
        Math::Matrix4x4::MakeRotationZ(rotation, static_cast<float>(angle));
        Math::Vector3D q;
        Math::Matrix4x4::TransformPoint(q, rotation, start);
        points_.push_back(p);
        points_.push_back(q);
        p = q;
    }
}

}  // namespace Engine
