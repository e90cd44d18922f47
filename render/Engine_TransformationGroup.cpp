/*
 * Gives a scene-graph group its own local matrix, so its world matrix is the parent's world matrix
 * times the local one, or the local matrix alone at the root. Update recomputes and stores that
 * world matrix each frame, moves the bounding volume with it, then updates the children. Save and
 * Load stream the group data and then three matrices in one fixed order. Draw only submits the
 * bounding volume when it is shown.
 */
#include "Engine_TransformationGroup.h"

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Internal_RenderQueue.h"

namespace Engine {

TransformationGroup::TransformationGroup() : effect_(Renderer::Effect::CreateDefaultEffect()) {}

// A copy draws its own bounding volume, so it gets a default effect of its own.
TransformationGroup::TransformationGroup(const TransformationGroup& other)
    : Group(other), local_(other.local_), effect_(Renderer::Effect::CreateDefaultEffect()) {}

TransformationGroup::~TransformationGroup() { effect_.Reset(); }

TransformationGroup* TransformationGroup::Clone() const { return new (CORE_HERE) TransformationGroup(*this); }

void TransformationGroup::Save(Core::File& file) {
    Group::Save(file);
    Math::Matrix4x4::Write(file, local_);
    Math::Matrix4x4::Write(file, second_);
    Math::Matrix4x4::Write(file, third_);
}

void TransformationGroup::Load(Core::File& file) {
    Group::Load(file);
    Math::Matrix4x4::Read(file, local_);
    Math::Matrix4x4::Read(file, second_);
    Math::Matrix4x4::Read(file, third_);
}

Math::Matrix4x4 TransformationGroup::GetWorldMatrix() const {
    // At the root the local matrix is the world matrix; otherwise this recurses up the parent
    // chain on every call instead of reading the stored world matrix.
    if (!parent_) return local_;
    Math::Matrix4x4 out;
    parent_->GetWorldMatrix().Multiply(out, local_);
    return out;
}

void TransformationGroup::NotifyChildren() {}

void TransformationGroup::Update(float dt) {
    CallUpdateCallback(dt);
    UpdateControllers(dt);
    Math::Matrix4x4 world;
    ParentWorld().Multiply(world, local_);
    StoreWorld(world);
    boundingVolume_.Transform(GetStoredWorldMatrix(), GetWorldStamp());
    UpdateChildren(dt);
    MergeIntoParent();
}

void TransformationGroup::Draw() {
    if (showBoundingVolume_) SubmitBoundingVolume(effect_, RenderQueue::GetInstance());
}

CORE_REGISTER_CLASS("Engine::TransformationGroup", []() { return new (CORE_HERE) TransformationGroup(); })

}  // namespace Engine
