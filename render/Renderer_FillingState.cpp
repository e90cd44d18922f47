/*
 * Sends the fill mode code to the renderer and reads it back; SetDefaults restores solid filling,
 * the same as the member initialiser.
 */
#include "Renderer_FillingState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

FillingState* FillingState::Clone() const { return new (CORE_HERE) FillingState(*this); }

void FillingState::Apply(IRenderer& renderer) { renderer.SetFillingState(*this); }

void FillingState::ReadBack(IRenderer& renderer) { renderer.GetFillingState(*this); }

void FillingState::SetDefaults() { mode = FillSolid; }

}  // namespace Renderer
