/*
 * Passes depth test and depth write settings to and from the renderer; SetDefaults tests with
 * less-than and writes depth, matching the initialisers.
 */
#include "Renderer_DepthBufferState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

DepthBufferState* DepthBufferState::Clone() const { return new (CORE_HERE) DepthBufferState(*this); }

void DepthBufferState::Apply(IRenderer& renderer) { renderer.SetDepthBufferState(*this); }

void DepthBufferState::ReadBack(IRenderer& renderer) { renderer.GetDepthBufferState(*this); }

void DepthBufferState::SetDefaults() {
    function = CompareLess;
    testEnabled = true;
    writeEnabled = true;
}

}  // namespace Renderer
