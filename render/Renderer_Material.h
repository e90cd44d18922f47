#pragma once
// Surface material of the fixed-function lighting. There is no default
// constructor; SetDefaults gives a black diffuse colour.
#include "Renderer_State.h"

namespace Renderer {

class Material : public State {
public:
    Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    Color diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Color specular{0.0f, 0.0f, 0.0f, 1.0f};
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;

    Material(const Color& ambientColor, const Color& diffuseColor, const Color& specularColor,
             const Color& emissionColor, float shininessValue);
    Material(const Material&) = default;

    Material* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
