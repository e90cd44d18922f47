/*
 * Carries the compare function code, the reference alpha it is compared against and the on/off
 * switch, so a state built with defaults changes nothing until configured.
 */
#pragma once
// The alpha test.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class AlphaTestingState : public State {
public:
    int32_t function = CompareAlways;
    float reference = 0.0f;
    bool enabled = false;

    AlphaTestingState() = default;
    AlphaTestingState(const AlphaTestingState&) = default;

    AlphaTestingState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
