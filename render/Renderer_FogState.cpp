/*
 * Forwards fog settings to and from the renderer; SetDefaults resets mode, range, density and the
 * switch to the member initialisers' values.
 */
#include "Renderer_FogState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

FogState* FogState::Clone() const { return new (CORE_HERE) FogState(*this); }

void FogState::Apply(IRenderer& renderer) { renderer.SetFogState(*this); }

void FogState::ReadBack(IRenderer& renderer) { renderer.GetFogState(*this); }

void FogState::SetDefaults() {
    mode = FogLinear;
    start = 0.0f;
    end = 100.0f;
    density = 0.0f;
    enabled = false;
}

}  // namespace Renderer
