// Line objects: segment 0 of an engine line list, its colour step, copies
// and the saved form.
#include "Orvane_Line.h"

#include "Core_File.h"
#include "Orvane_Registration.h"

namespace Orvane {

namespace {

// Builds a line game object around an engine line list that holds one segment, index 0, with both
// ends lifted into the z = 0 plane. Each constructor and Load install that list as the node's part
// through ReplaceNodePart. Save writes the base record and then the start and end points, and Load
// reads them back in the same order. Load then builds a fresh segment and swaps it in for the old
// one. The setters do nothing without a segment, and the getters then give (0, 0).
Math::Vector3D InPlane(const Math::Vector2D& point) { return Math::Vector3D(point.x, point.y, 0.0f); }

Engine::Lines* NewSegment(const Math::Vector2D& start, const Math::Vector2D& end) {
    auto* lines = new (CORE_HERE) Engine::Lines();
    lines->AddLine(InPlane(start), InPlane(end));
    return lines;
}

}  // namespace

Line::Line(const Math::Vector2D& start, const Math::Vector2D& end) : segment_(NewSegment(start, end)) {
    // Passing null as the old part attaches the segment with nothing to replace.
    ReplaceNodePart(nullptr, segment_.Get());
}

Line::Line(const Line& source) : GameObject(source) {
    // A source without a segment, such as a registry line not yet loaded, leaves the copy without
    // one too.
    if (source.segment_) segment_ = source.segment_->Clone();
    ReplaceNodePart(nullptr, segment_.Get());
}

Line* Line::Clone() const { return new (CORE_HERE) Line(*this); }

void Line::SetStart(const Math::Vector2D& point) {
    if (segment_) segment_->SetLineStart(0, InPlane(point));
}

void Line::SetEnd(const Math::Vector2D& point) {
    if (segment_) segment_->SetLineEnd(0, InPlane(point));
}

Math::Vector2D Line::GetStart() const {
    const Math::Vector3D* p = segment_ ? segment_->GetLineStart(0) : nullptr;
    return p ? Math::Vector2D(p->x, p->y) : Math::Vector2D();
}

Math::Vector2D Line::GetEnd() const {
    const Math::Vector3D* p = segment_ ? segment_->GetLineEnd(0) : nullptr;
    return p ? Math::Vector2D(p->x, p->y) : Math::Vector2D();
}

void Line::UpdateRenderState(float) { ApplyColorTo(segment_.Get()); }

void Line::Save(Core::File& file) {
    GameObject::Save(file);
    Math::WriteVector2D(file, GetStart());
    Math::WriteVector2D(file, GetEnd());
}

void Line::Load(Core::File& file) {
    GameObject::Load(file);
    Math::Vector2D start, end;
    Math::ReadVector2D(file, start);
    Math::ReadVector2D(file, end);
    // The counted reference keeps the old segment alive until the node has swapped it out for the
    // new one.
    Core::Ref<Engine::Lines> old = segment_;
    segment_ = NewSegment(start, end);
    ReplaceNodePart(old.Get(), segment_.Get());
}

// The factory makes the segmentless default line, which Load then fills.
ORVANE_REGISTER_GAME_OBJECT("Orvane::Line", Line, []() { return new (CORE_HERE) Line(); })

}  // namespace Orvane
