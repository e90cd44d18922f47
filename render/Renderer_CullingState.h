/*
 * Stores the face code to discard and the on/off switch, starting with back-face culling enabled;
 * builders that want both faces drawn set enabled to false.
 */
#pragma once
// Face culling.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class CullingState : public State {
public:
    int32_t face = CullBack;
    bool enabled = true;

    CullingState() = default;
    CullingState(const CullingState&) = default;

    CullingState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
