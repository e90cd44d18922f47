/*
 * Moves blending settings between this object and the renderer. Apply pushes them through
 * SetAlphaBlendingState, ReadBack copies the renderer's held values back, and SetDefaults restores
 * the member initialisers.
 */
#include "Renderer_AlphaBlendingState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

AlphaBlendingState* AlphaBlendingState::Clone() const { return new (CORE_HERE) AlphaBlendingState(*this); }

void AlphaBlendingState::Apply(IRenderer& renderer) { renderer.SetAlphaBlendingState(*this); }

void AlphaBlendingState::ReadBack(IRenderer& renderer) { renderer.GetAlphaBlendingState(*this); }

void AlphaBlendingState::SetDefaults() {
    sourceFactor = BlendSrcAlpha;
    destinationFactor = BlendOneMinusSrcAlpha;
    enabled = false;
}

}  // namespace Renderer
