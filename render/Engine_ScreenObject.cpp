/*
 * Defines TextRenderContext's reset and its corner and texture-coordinate setters; an index
 * outside 0..3 changes nothing.
 */
#include "Engine_ScreenObject.h"

namespace Engine {

void TextRenderContext::Reset() { *this = TextRenderContext(); }

void TextRenderContext::SetCorner(int32_t index, const Math::Vector3D& corner) {
    if (index >= 0 && index < 4) corners_[index] = corner;
}

void TextRenderContext::SetTexCoord(int32_t index, float u, float v) {
    if (index < 0 || index >= 4) return;
    // Corner 2 fills slots 4 and 5.
    texCoords_[2 * index] = u;
    texCoords_[2 * index + 1] = v;
}

}  // namespace Engine
