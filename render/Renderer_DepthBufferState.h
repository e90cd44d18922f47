/*
 * Holds the compare function code and two independent switches, so a pass can test against depth
 * without writing it, as the built-in effects do.
 */
#pragma once
// The depth test and depth writes.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class DepthBufferState : public State {
public:
    int32_t function = CompareLess;
    bool testEnabled = true;
    bool writeEnabled = true;

    DepthBufferState() = default;
    DepthBufferState(const DepthBufferState&) = default;

    DepthBufferState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
