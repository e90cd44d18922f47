#pragma once
// Small services the game's level objects share: whether gameplay runs,
// sounds, showing and hiding a target with its collision, and placing a
// copy of a template in a layer.
#include <cstdint>
#include <string>

#include "Math_Vector2D.h"

namespace Orvane {
class GameObject;
class Layer;
class Sprite;
}  // namespace Orvane

namespace Ambleroot {

// The game shell's IsGameplayActive (false without one).
bool IsGameplayActive();
// The game shell's PlaySound (nothing without one).
void PlayGameSound(const std::string& file);
// The z level every level object collides on, and the one a hidden target
// is moved to: no object collides with it there.
constexpr uint8_t kPlayZ = 0;
constexpr uint8_t kHiddenZ = 254;
// Visible, and colliding on z level 0 when it has a dynamic object; hiding
// is the reverse, and takes the target out of every pair, whichever of the
// two has the lower slot. Nothing for null.
void ShowWithCollision(Orvane::Sprite* target, bool show);
// A copy of the template at the position, under the name (made visible
// unless `show` is false: it then keeps the template's visibility), added
// to the layer (not networked). Null, and nothing added, without a
// template, a layer or a copy the layer accepts.
Orvane::GameObject* PlaceCopy(const Orvane::GameObject* source, Orvane::Layer* layer, const std::string& name,
                              const Math::Vector2D& position, bool show = true);

}  // namespace Ambleroot
