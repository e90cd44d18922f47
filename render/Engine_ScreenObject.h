#pragma once
// Screen objects: 2D objects the render queue draws by themselves after the
// scene (GUI text and images, viewport backgrounds). TextRenderContext is the
// plain textured quad of two triangles.
#include <cstdint>

#include "Core_Object.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector3D.h"
#include "Renderer_Color.h"
#include "Renderer_Effect.h"
#include "Renderer_IRenderer.h"
#include "Renderer_ITexture.h"

namespace Engine {

class ScreenObject : public Core::Object {
public:
    ScreenObject() = default;
    ScreenObject(const ScreenObject& other) : Core::Object(other) {}
    ScreenObject& operator=(const ScreenObject&) { return *this; }
    ~ScreenObject() override = default;

    // 0: TextRenderContext; 1: the GUI's string context.
    virtual int32_t GetKind() const = 0;
    virtual Core::Ref<Renderer::Effect> GetEffect() const = 0;
    virtual Core::Ref<Renderer::ITexture> GetTexture() const = 0;
    virtual const Math::Matrix4x4* GetWorldMatrix() const = 0;
    virtual const Math::Matrix4x4* GetTextureMatrix() const = 0;
    virtual const Math::Vector3D* GetVertices() const = 0;
    // (u, v) float pairs, one per vertex.
    virtual const float* GetTexCoords() const = 0;
    virtual Renderer::Color GetColor() const = 0;
    virtual const uint16_t* GetIndices() const = 0;
    virtual int32_t GetIndexCount() const = 0;
    // Sort key of the screen-object pass (ascending).
    virtual float GetDepth() const = 0;
    virtual void Reset() = 0;
    virtual bool GetDrawFlag() const = 0;
    virtual bool IsDrawable() const = 0;
    // Called just before the object is drawn.
    virtual void PrepareDraw() = 0;
    virtual int32_t GetPrimitiveType() const = 0;
};

class TextRenderContext : public ScreenObject {
public:
    TextRenderContext() = default;
    // Every field copied; effect and texture shared.
    TextRenderContext(const TextRenderContext& other) = default;
    TextRenderContext& operator=(const TextRenderContext& other) = default;

    int32_t GetKind() const override { return 0; }
    Core::Ref<Renderer::Effect> GetEffect() const override { return effect_; }
    Core::Ref<Renderer::ITexture> GetTexture() const override { return texture_; }
    const Math::Matrix4x4* GetWorldMatrix() const override { return &world_; }
    const Math::Matrix4x4* GetTextureMatrix() const override { return &textureMatrix_; }
    const Math::Vector3D* GetVertices() const override { return corners_; }
    const float* GetTexCoords() const override { return texCoords_; }
    Renderer::Color GetColor() const override { return color_; }
    const uint16_t* GetIndices() const override { return indices_; }
    int32_t GetIndexCount() const override { return 6; }
    float GetDepth() const override { return depth_; }
    // Back to the constructed values; effect and texture released.
    void Reset() override;
    bool GetDrawFlag() const override { return drawFlag_; }
    // True when an effect is set.
    bool IsDrawable() const override { return static_cast<bool>(effect_); }
    void PrepareDraw() override {}
    int32_t GetPrimitiveType() const override { return primitiveType_; }

    void SetEffect(Core::Ref<Renderer::Effect> effect) { effect_ = effect; }
    void SetTexture(Core::Ref<Renderer::ITexture> texture) { texture_ = texture; }
    void SetWorldMatrix(const Math::Matrix4x4& matrix) { world_ = matrix; }
    void SetTextureMatrix(const Math::Matrix4x4& matrix) { textureMatrix_ = matrix; }
    // Corners 0..3 (other indices are ignored).
    void SetCorner(int32_t index, const Math::Vector3D& corner);
    void SetTexCoord(int32_t index, float u, float v);
    void SetColor(const Renderer::Color& color) { color_ = color; }
    void SetDepth(float depth) { depth_ = depth; }
    void SetDrawFlag(bool draw) { drawFlag_ = draw; }
    void SetPrimitiveType(int32_t kind) { primitiveType_ = kind; }

private:
    Core::Ref<Renderer::Effect> effect_;
    Core::Ref<Renderer::ITexture> texture_;
    Math::Matrix4x4 world_;
    Math::Matrix4x4 textureMatrix_;
    Math::Vector3D corners_[4];
    float texCoords_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    Renderer::Color color_{0.0f, 0.0f, 0.0f, 1.0f};
    uint16_t indices_[6] = {0, 1, 2, 0, 2, 3};
    float depth_ = 0.0f;
    bool drawFlag_ = true;
    int32_t primitiveType_ = Renderer::PrimitiveTriangles;
};

}  // namespace Engine
