/*
 * Declares the state that holds the shading mode as an int32_t ShadingMode code, smooth by
 * default.
 */
#pragma once
// Flat or smooth shading.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class ShadingState : public State {
public:
    int32_t mode = ShadeSmooth;

    ShadingState() = default;
    ShadingState(const ShadingState&) = default;

    ShadingState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
