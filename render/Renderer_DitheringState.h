/*
 * Wraps one on/off flag that starts enabled, so applying a default-constructed state turns
 * dithering on rather than leaving the renderer's setting as it was.
 */
#pragma once
// Colour dithering (GL_DITHER).
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class DitheringState : public State {
public:
    bool enabled = true;

    DitheringState() = default;
    DitheringState(const DitheringState&) = default;

    DitheringState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
