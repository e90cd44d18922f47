#include "Engine_ScreenObject.h"

namespace Engine {

TextRenderContext::TextRenderContext(const TextRenderContext& other) : ScreenObject(other) { CopyFields(other); }

TextRenderContext& TextRenderContext::operator=(const TextRenderContext& other) {
    if (this != &other) CopyFields(other);
    return *this;
}

TextRenderContext::~TextRenderContext() {
    texture_.Reset();
    effect_.Reset();
}

void TextRenderContext::CopyFields(const TextRenderContext& other) {
    effect_ = other.effect_;
    texture_ = other.texture_;
    world_ = other.world_;
    textureMatrix_ = other.textureMatrix_;
    for (int i = 0; i < 4; ++i) corners_[i] = other.corners_[i];
    for (int i = 0; i < 8; ++i) texCoords_[i] = other.texCoords_[i];
    color_ = other.color_;
    for (int i = 0; i < 6; ++i) indices_[i] = other.indices_[i];
    depth_ = other.depth_;
    drawFlag_ = other.drawFlag_;
    primitiveType_ = other.primitiveType_;
}

void TextRenderContext::Reset() {
    effect_.Reset();
    texture_.Reset();
    world_.SetIdentity();
    textureMatrix_.SetIdentity();
    for (auto& corner : corners_) corner.Set(0.0f, 0.0f, 0.0f);
    for (float& t : texCoords_) t = 0.0f;
    color_ = Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) indices_[i] = indices[i];
    depth_ = 0.0f;
    drawFlag_ = true;
    primitiveType_ = 4;
}

void TextRenderContext::SetCorner(int32_t index, const Math::Vector3D& corner) {
    if (index >= 0 && index < 4) corners_[index] = corner;
}

void TextRenderContext::SetTexCoord(int32_t index, float u, float v) {
    if (index < 0 || index >= 4) return;
    texCoords_[2 * index] = u;
    texCoords_[2 * index + 1] = v;
}

}  // namespace Engine
