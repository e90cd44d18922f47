/*
 * Moves culling settings to and from the renderer; its defaults keep culling switched on and
 * remove back faces.
 */
#include "Renderer_CullingState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

CullingState* CullingState::Clone() const { return new (CORE_HERE) CullingState(*this); }

void CullingState::Apply(IRenderer& renderer) { renderer.SetCullingState(*this); }

void CullingState::ReadBack(IRenderer& renderer) { renderer.GetCullingState(*this); }

void CullingState::SetDefaults() {
    face = CullBack;
    enabled = true;
}

}  // namespace Renderer
