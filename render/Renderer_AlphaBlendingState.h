/*
 * Holds two blend factor codes and an on/off switch. The defaults give source-alpha over
 * one-minus-source-alpha blending, which stays off until enabled is set true.
 */
#pragma once
// Blending with a source and a destination factor.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class AlphaBlendingState : public State {
public:
    int32_t sourceFactor = BlendSrcAlpha;
    int32_t destinationFactor = BlendOneMinusSrcAlpha;
    bool enabled = false;

    AlphaBlendingState() = default;
    AlphaBlendingState(const AlphaBlendingState&) = default;

    AlphaBlendingState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
