#pragma once
// A run of text as a screen object: four corners (z 0), four texture
// coordinates and six 16-bit indices (4k, 4k+1, 4k+2, 4k, 4k+2, 4k+3) per
// glyph k, drawn as triangles with one effect, one texture and one colour.
// The GUI's graphic element fills it (GUI::GraphicElement::DrawText); a
// control keeps its context and refills it every frame.
#include <cstdint>

#include "Core_Memory.h"
#include "Engine_ScreenObject.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector3D.h"

namespace Engine {

class StringRenderContext : public ScreenObject {
public:
    // A context can address this many glyphs with 16-bit indices.
    static constexpr int32_t kMaxGlyphs = 16384;

    StringRenderContext() = default;

    int32_t GetKind() const override { return 1; }
    Core::Ref<Renderer::Effect> GetEffect() const override { return effect_; }
    Core::Ref<Renderer::ITexture> GetTexture() const override { return texture_; }
    const Math::Matrix4x4* GetWorldMatrix() const override { return &world_; }
    const Math::Matrix4x4* GetTextureMatrix() const override { return &textureMatrix_; }
    const Math::Vector3D* GetVertices() const override { return vertices_.empty() ? nullptr : vertices_.data(); }
    const float* GetTexCoords() const override { return texCoords_.empty() ? nullptr : texCoords_.data(); }
    Renderer::Color GetColor() const override { return color_; }
    const uint16_t* GetIndices() const override { return indices_.empty() ? nullptr : indices_.data(); }
    int32_t GetIndexCount() const override { return static_cast<int32_t>(indices_.size()); }
    float GetDepth() const override { return depth_; }
    // Empty, no effect or texture, depth 0, identity matrices, colour
    // (0, 0, 0, 1), visible.
    void Reset() override;
    bool GetDrawFlag() const override { return visible_; }
    // Drawable with both an effect and a texture.
    bool IsDrawable() const override { return effect_ && texture_; }
    void PrepareDraw() override {}
    int32_t GetPrimitiveType() const override { return Renderer::PrimitiveTriangles; }

    void SetEffect(Core::Ref<Renderer::Effect> effect) { effect_ = effect; }
    void SetTexture(Core::Ref<Renderer::ITexture> texture) { texture_ = texture; }
    void SetColor(const Renderer::Color& color) { color_ = color; }
    void SetDepth(float depth) { depth_ = depth; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Drops the glyphs and reserves room for `glyphs` more.
    void ClearGlyphs(std::size_t glyphs);
    // Appends one glyph quad: corners and texture coordinates in the order
    // bottom-left, bottom-right, top-right, top-left. False (nothing added)
    // once kMaxGlyphs glyphs are held.
    bool AddGlyph(const Math::Vector3D corners[4], const float texCoords[8]);
    int32_t GetGlyphCount() const { return static_cast<int32_t>(vertices_.size() / 4); }

private:
    Core::Ref<Renderer::Effect> effect_;
    Core::Ref<Renderer::ITexture> texture_;
    Math::Matrix4x4 world_;
    Math::Matrix4x4 textureMatrix_;
    Core::Vector<Math::Vector3D> vertices_;
    Core::Vector<float> texCoords_;
    Renderer::Color color_{0.0f, 0.0f, 0.0f, 1.0f};
    Core::Vector<uint16_t> indices_;
    float depth_ = 0.0f;
    bool visible_ = true;
};

}  // namespace Engine
