#pragma once
// A group with a local transformation: world = parent's world x local.
#include "Engine_Group.h"
#include "Renderer_Effect.h"

namespace Engine {

class TransformationGroup : public Group {
public:
    TransformationGroup();
    // Group copy and the local transformation; a new default effect.
    TransformationGroup(const TransformationGroup& other);
    ~TransformationGroup() override;

    TransformationGroup* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Engine::TransformationGroup"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(TransformationGroup)); }

    int32_t GetNodeType() const override { return 4; }
    Math::Matrix4x4 GetWorldMatrix() const override;
    void NotifyChildren() override;
    void Update(float dt) override;
    // Submits the bounding-volume cube when it is shown.
    void Draw() override;

    // Takes effect at the next update.
    void SetTransformation(const Math::Matrix4x4& matrix) { local_ = matrix; }
    Math::Matrix4x4& GetTransformation() { return local_; }

    Core::Ref<Renderer::Effect> GetEffect() const { return effect_; }

private:
    Math::Matrix4x4 local_;
    Math::Matrix4x4 second_;
    Math::Matrix4x4 third_;
    Core::Ref<Renderer::Effect> effect_;
};

}  // namespace Engine
