#pragma once
// The double doors: sprites named "obj_door" on a "spr_doubleDoor_Hor*"
// picture (a level door, passed up or down) or a "spr_doubleDoor_Ver*" one
// (upright, passed left or right); frame 0 shut, frames 1 and 2 open. Their
// axis, whether one is open, and the wall edges of an open door's leaves,
// which the party's movement reads ahead.
#include <cstdint>

namespace Orvane {
class GameObject;
class Sprite;
}  // namespace Orvane

namespace Ambleroot {

struct WallEdge;

extern const char* const kDoorName;
enum class DoorAxis { kNone, kLevel, kUpright };
DoorAxis DoorAxisOf(const Orvane::Sprite& door);
// The object is a door (a sprite whose name begins with kDoorName) that
// shows an open frame.
bool IsOpenDoor(const Orvane::GameObject& object);
// The wall edges of the door's leaves on the level in frame `frame` of its
// picture, into out (at most `most`); their count. They are read from that
// frame's collision shapes. The edges across its way through are doorway
// edges, with the door's position as their middle; the others, the leaves'
// sides along it (the outer ones met coming toward the door's middle, the
// inner ones leaving the doorway), are door ends. None for frame 0 (shut)
// or a sprite that is no door.
int32_t DoorEdges(const Orvane::Sprite& door, int32_t frame, WallEdge* out, int32_t most);
// The edges of the frame the door shows (which its collision object takes
// on only at the door's next tick); none for a shut door.
int32_t OpenDoorEdges(const Orvane::Sprite& door, WallEdge* out, int32_t most);
// The sides of a shut door's box (the box of its shut frame's shapes: the
// faces across its way through and the ends between them) as four edges,
// each stopping the move toward it, into out (at most `most`): left, right,
// bottom, top; their count. The ends are marked doorEnd. None for an open
// door or a sprite that is no door.
int32_t ShutDoorEdges(const Orvane::Sprite& door, WallEdge* out, int32_t most);

}  // namespace Ambleroot
