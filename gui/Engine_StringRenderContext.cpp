/*
 * Fills and empties the glyph buffers of a text context. ClearGlyphs empties the arrays and
 * reserves room; AddGlyph then appends one quad at a time until kMaxGlyphs, so the vertex,
 * texture-coordinate and index arrays grow in step, at 4, 8 and 6 entries per glyph.
 */
#include "Engine_StringRenderContext.h"

#include <algorithm>

namespace Engine {

void StringRenderContext::Reset() {
    indices_.clear();
    effect_.Reset();
    texture_.Reset();
    depth_ = 0.0f;
    world_ = Math::Matrix4x4();
    textureMatrix_ = Math::Matrix4x4();
    vertices_.clear();
    texCoords_.clear();
    color_ = Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f);
    visible_ = true;
}

void StringRenderContext::ClearGlyphs(std::size_t glyphs) {
    vertices_.clear();
    texCoords_.clear();
    indices_.clear();
    glyphs = std::min<std::size_t>(glyphs, kMaxGlyphs);
    vertices_.reserve(4 * glyphs);
    texCoords_.reserve(8 * glyphs);
    indices_.reserve(6 * glyphs);
}

bool StringRenderContext::AddGlyph(const Math::Vector3D corners[4], const float texCoords[8]) {
    const std::size_t k = vertices_.size() / 4;
    if (k >= static_cast<std::size_t>(kMaxGlyphs)) return false;
    vertices_.insert(vertices_.end(), corners, corners + 4);
    texCoords_.insert(texCoords_.end(), texCoords, texCoords + 8);
    // With k at most 16383, the base is at most 65532 and the glyph's highest index is 65535, so
    // the 16-bit cast never wraps.
    const auto base = static_cast<uint16_t>(4 * k);
    for (uint16_t offset : {0, 1, 2, 0, 2, 3}) indices_.push_back(static_cast<uint16_t>(base + offset));
    return true;
}

}  // namespace Engine
