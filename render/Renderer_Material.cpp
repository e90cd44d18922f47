/*
 * Material takes all five lighting terms at construction; Apply and ReadBack pass the whole object
 * to the renderer's material operations.
 */
#include "Renderer_Material.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

Material::Material(const Color& ambientColor, const Color& diffuseColor, const Color& specularColor,
                   const Color& emissionColor, float shininessValue)
    : ambient(ambientColor),
      diffuse(diffuseColor),
      specular(specularColor),
      emission(emissionColor),
      shininess(shininessValue) {}

Material* Material::Clone() const { return new (CORE_HERE) Material(*this); }

void Material::Apply(IRenderer& renderer) { renderer.SetMaterial(*this); }

void Material::ReadBack(IRenderer& renderer) { renderer.GetMaterial(*this); }

// Restores the values the fields start with, so a reset material has black diffuse, specular and
// emission colours and only the grey ambient term.
void Material::SetDefaults() {
    ambient = Color(0.2f, 0.2f, 0.2f, 1.0f);
    diffuse = Color(0.0f, 0.0f, 0.0f, 1.0f);
    specular = Color(0.0f, 0.0f, 0.0f, 1.0f);
    emission = Color(0.0f, 0.0f, 0.0f, 1.0f);
    shininess = 0.0f;
}

}  // namespace Renderer
