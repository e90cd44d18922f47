/*
 * Passes alpha-test settings to and from the renderer. SetDefaults matches the member
 * initialisers: an always-passing comparison with the test switched off.
 */
#include "Renderer_AlphaTestingState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

AlphaTestingState* AlphaTestingState::Clone() const { return new (CORE_HERE) AlphaTestingState(*this); }

void AlphaTestingState::Apply(IRenderer& renderer) { renderer.SetAlphaTestingState(*this); }

void AlphaTestingState::ReadBack(IRenderer& renderer) { renderer.GetAlphaTestingState(*this); }

void AlphaTestingState::SetDefaults() {
    function = CompareAlways;
    reference = 0.0f;
    enabled = false;
}

}  // namespace Renderer
