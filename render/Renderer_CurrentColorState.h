#pragma once
// The current vertex colour; the renderer keeps its values as its current
// colour rather than as a held state object.
#include "Renderer_State.h"

namespace Renderer {

class CurrentColorState : public State {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};

    CurrentColorState() = default;
    CurrentColorState(const CurrentColorState&) = default;

    CurrentColorState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
