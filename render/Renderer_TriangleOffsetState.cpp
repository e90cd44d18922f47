/*
 * Implements cloning, renderer hand-off and reset for the triangle offset state; SetDefaults
 * matches the header's initializers, zero offsets with the offset disabled.
 */
#include "Renderer_TriangleOffsetState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

TriangleOffsetState* TriangleOffsetState::Clone() const { return new (CORE_HERE) TriangleOffsetState(*this); }

void TriangleOffsetState::Apply(IRenderer& renderer) { renderer.SetTriangleOffsetState(*this); }

void TriangleOffsetState::ReadBack(IRenderer& renderer) { renderer.GetTriangleOffsetState(*this); }

void TriangleOffsetState::SetDefaults() {
    factor = 0.0f;
    units = 0.0f;
    enabled = false;
}

}  // namespace Renderer
