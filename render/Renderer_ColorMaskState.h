/*
 * Holds one write flag per colour channel; true lets that channel be written, and all four start
 * true, so nothing is masked by default.
 */
#pragma once
// Colour-buffer write mask.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class ColorMaskState : public State {
public:
    bool red = true;
    bool green = true;
    bool blue = true;
    bool alpha = true;

    ColorMaskState() = default;
    ColorMaskState(const ColorMaskState&) = default;

    ColorMaskState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
