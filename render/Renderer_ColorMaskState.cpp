/*
 * Sends the four channel write flags to the renderer and reads them back; SetDefaults turns
 * writing back on for every channel.
 */
#include "Renderer_ColorMaskState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

ColorMaskState* ColorMaskState::Clone() const { return new (CORE_HERE) ColorMaskState(*this); }

void ColorMaskState::Apply(IRenderer& renderer) { renderer.SetColorMaskState(*this); }

void ColorMaskState::ReadBack(IRenderer& renderer) { renderer.GetColorMaskState(*this); }

void ColorMaskState::SetDefaults() { red = green = blue = alpha = true; }

}  // namespace Renderer
