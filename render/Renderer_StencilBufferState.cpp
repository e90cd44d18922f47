/*
 * Implements the stencil state's cloning, its hand-off to the renderer in both directions, and its
 * reset to the same values the header's member initializers give.
 */
#include "Renderer_StencilBufferState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

// The copy is allocated through the engine's placement new with CORE_HERE and made by the
// defaulted copy constructor, so every field is copied.
StencilBufferState* StencilBufferState::Clone() const { return new (CORE_HERE) StencilBufferState(*this); }

void StencilBufferState::Apply(IRenderer& renderer) { renderer.SetStencilBufferState(*this); }

void StencilBufferState::ReadBack(IRenderer& renderer) { renderer.GetStencilBufferState(*this); }

void StencilBufferState::SetDefaults() {
    function = CompareAlways;
    failOperation = StencilKeep;
    depthFailOperation = StencilKeep;
    passOperation = StencilKeep;
    reference = 0;
    compareMask = 0xFFFFFFFFu;
    writeMask = 0xFFFFFFFFu;
    enabled = false;
}

}  // namespace Renderer
