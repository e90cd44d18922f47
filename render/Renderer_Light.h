/*
 * Declares the three fixed-function light classes, which share Light's colours and switch, and
 * LightDescription, one flat record with fields for every kind that Describe fills from whichever
 * class a light is.
 */
#pragma once
// Fixed-function lights and the flat description the renderer applies.
#include <cstdint>

#include "Core_Object.h"
#include "Math_Vector3D.h"
#include "Renderer_Color.h"

namespace Renderer {

class Light : public Core::Object {
public:
    Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Color specular{1.0f, 1.0f, 1.0f, 1.0f};
    bool enabled = true;
};

class DirectionalLight : public Light {
public:
    Math::Vector3D direction{0.0f, 0.0f, -1.0f};
    DirectionalLight* Clone() const override;
};

class PointLight : public Light {
public:
    Math::Vector3D position;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    PointLight* Clone() const override;
};

class SpotLight : public Light {
public:
    Math::Vector3D position;
    Math::Vector3D direction{0.0f, 0.0f, -1.0f};
    float exponent = 0.0f;
    float cutoff = 180.0f;  // degrees
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    SpotLight* Clone() const override;
};

struct LightDescription {
    enum Kind : int32_t { Point = 0, Spot = 1, Directional = 2 };
    // Directional by default, so the description of a null light is a directional light pointing
    // along negative z.
    int32_t kind = Directional;
    Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Color specular{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Vector3D position;
    Math::Vector3D direction{0.0f, 0.0f, -1.0f};
    float spotExponent = 0.0f;
    float spotCutoff = 180.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    // Unlike Light::enabled, which starts true, a default description is off. So the description
    // of a null light turns nothing on.
    bool enabled = false;

    // The description of a light; the defaults above for null. False for a
    // light of another class (nothing to apply).
    static bool Describe(const Light* light, LightDescription& out);
};

}  // namespace Renderer
