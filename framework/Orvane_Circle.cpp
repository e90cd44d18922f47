// Circle objects: the outline, its colour step, copies and the saved form.
#include "Orvane_Circle.h"

#include "Core_File.h"
#include "Orvane_Registration.h"

namespace Orvane {

// The outline is built at kAngleStep (5-degree) spacing, and ReplaceNodePart with no old part puts
// it under the object's node.
Circle::Circle(float radius) : outline_(new (CORE_HERE) Engine::Circle(radius, kAngleStep)), radius_(radius) {
    ReplaceNodePart(nullptr, outline_.Get());
}

Circle::Circle(const Circle& source) : GameObject(source), radius_(source.radius_) {
    // A source without an outline, such as a registry circle before Load, leaves the copy without
    // one.
    if (source.outline_) outline_ = source.outline_->Clone();
    ReplaceNodePart(nullptr, outline_.Get());
}

Circle* Circle::Clone() const { return new (CORE_HERE) Circle(*this); }

void Circle::SetRadius(float radius) {
    radius_ = radius;
    // A circle without an outline, such as a registry circle before Load, only stores the radius
    // here.
    if (outline_) outline_->Build(radius_, kAngleStep);
}

void Circle::UpdateRenderState(float) { ApplyColorTo(outline_.Get()); }

void Circle::Save(Core::File& file) {
    GameObject::Save(file);
    file.WriteFloat(radius_);
}

void Circle::Load(Core::File& file) {
    GameObject::Load(file);
    radius_ = file.ReadFloat();
    // The old outline is held here so that it stays alive while ReplaceNodePart swaps it for the
    // new one in the node.
    Core::Ref<Engine::Circle> old = outline_;
    outline_ = new (CORE_HERE) Engine::Circle(radius_, kAngleStep);
    ReplaceNodePart(old.Get(), outline_.Get());
}

ORVANE_REGISTER_GAME_OBJECT("Orvane::Circle", Circle, []() { return new (CORE_HERE) Circle(); })

}  // namespace Orvane
