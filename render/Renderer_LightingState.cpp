/*
 * Clones a lighting state, passes it to or fills it from the renderer, and resets it to the values
 * its fields start with.
 */
#include "Renderer_LightingState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

LightingState* LightingState::Clone() const { return new (CORE_HERE) LightingState(*this); }

void LightingState::Apply(IRenderer& renderer) { renderer.SetLightingState(*this); }

void LightingState::ReadBack(IRenderer& renderer) { renderer.GetLightingState(*this); }

void LightingState::SetDefaults() {
    ambient = Color(0.2f, 0.2f, 0.2f, 1.0f);
    localViewer = true;
    enabled = false;
}

}  // namespace Renderer
