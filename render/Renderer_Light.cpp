/*
 * Copies lights and flattens any light into a LightDescription. Describe resets the output, fills
 * the colours and on/off switch every light shares, then adds the fields of whichever class the
 * light matches.
 */
#include "Renderer_Light.h"

namespace Renderer {

DirectionalLight* DirectionalLight::Clone() const { return new (CORE_HERE) DirectionalLight(*this); }
PointLight* PointLight::Clone() const { return new (CORE_HERE) PointLight(*this); }
SpotLight* SpotLight::Clone() const { return new (CORE_HERE) SpotLight(*this); }

bool LightDescription::Describe(const Light* light, LightDescription& out) {
    // Resetting first means a null light, or one of no known class, leaves every field at its
    // default, with enabled false.
    out = LightDescription();
    if (!light) return true;
    auto common = [&](int32_t kind) {
        out.kind = kind;
        out.ambient = light->ambient;
        out.diffuse = light->diffuse;
        out.specular = light->specular;
        out.enabled = light->enabled;
    };
    // dynamic_cast also succeeds for classes derived from the one tested, so a subclass of a light
    // is described as that light.
    if (auto* d = dynamic_cast<const DirectionalLight*>(light)) {
        common(Directional);
        out.direction = d->direction;
        return true;
    }
    if (auto* p = dynamic_cast<const PointLight*>(light)) {
        common(Point);
        out.position = p->position;
        out.constantAttenuation = p->constantAttenuation;
        out.linearAttenuation = p->linearAttenuation;
        out.quadraticAttenuation = p->quadraticAttenuation;
        return true;
    }
    if (auto* s = dynamic_cast<const SpotLight*>(light)) {
        common(Spot);
        out.position = s->position;
        out.direction = s->direction;
        out.spotExponent = s->exponent;
        out.spotCutoff = s->cutoff;
        out.constantAttenuation = s->constantAttenuation;
        out.linearAttenuation = s->linearAttenuation;
        out.quadraticAttenuation = s->quadraticAttenuation;
        return true;
    }
    return false;
}

}  // namespace Renderer
