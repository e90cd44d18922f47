#pragma once
// Small services the game's level objects share: whether gameplay runs,
// sounds, showing and hiding a target with its collision, placing a copy
// of a template in a layer, and the double doors' pictures and leaves.
#include <cstdint>
#include <string>

#include "Math_Vector2D.h"

namespace Orvane {
class GameObject;
class Layer;
class Sprite;
}  // namespace Orvane

namespace Ambleroot {

struct WallEdge;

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

// The double doors: sprites named "obj_door" on a "spr_doubleDoor_Hor*"
// picture (a level door, passed up or down) or a "spr_doubleDoor_Ver*" one
// (upright, passed left or right); frame 0 shut, frames 1 and 2 open.
extern const char* const kDoorName;
enum class DoorAxis { kNone, kLevel, kUpright };
DoorAxis DoorAxisOf(const Orvane::Sprite& door);
// The wall edges of an open door's leaves on the level, into out (at most
// `most`); their count. They are read from the collision shapes of the
// frame the door shows, which its collision object takes on only at the
// door's next tick. The edges across its way through are doorway edges,
// with the door's position as their middle. None for a shut door.
int32_t OpenDoorEdges(const Orvane::Sprite& door, WallEdge* out, int32_t most);

}  // namespace Ambleroot
