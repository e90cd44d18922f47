// The double doors: axis, open state and the edges of their leaves.
#include "Ambleroot_Doors.h"

#include <algorithm>
#include <string>

#include "Ambleroot_Codes.h"
#include "Ambleroot_PartyMovement.h"
#include "Collision_CollisionActor.h"
#include "Collision_DynamicObject.h"
#include "Collision_GeometricCollision.h"
#include "Core_String.h"
#include "Orvane_Sprite.h"

namespace Ambleroot {

// IsOpenDoor matches this only at the start of a name, so any name that begins with it counts as a
// door.
const char* const kDoorName = "obj_door";

// The axis is read from the prefix of the current animation's name. Any other animation gives
// kNone, and DoorEdges and ShutDoorEdges then return 0.
DoorAxis DoorAxisOf(const Orvane::Sprite& door) {
    const std::string& picture = door.GetCurrentAnimationName();
    if (Core::StartsWith(picture, "spr_doubleDoor_Hor")) return DoorAxis::kLevel;
    if (Core::StartsWith(picture, "spr_doubleDoor_Ver")) return DoorAxis::kUpright;
    return DoorAxis::kNone;
}

bool IsOpenDoor(const Orvane::GameObject& object) {
    const auto* door = dynamic_cast<const Orvane::Sprite*>(&object);
    // The dynamic_cast gives false for anything that is not a sprite. Frame 0 is the shut frame,
    // so every other frame index counts as open.
    return door && Core::StartsWith(door->GetName(), kDoorName) && door->GetCurrentFrameIndex() != 0;
}

namespace {

// Goes from the sprite to its collision object, then to its actor, and returns null when either is
// missing. The frame is looked up under the sprite's current animation index.
const Collision2D::CollisionFrame* DoorFrame(const Orvane::Sprite& door, int32_t frameIndex) {
    const Collision2D::DynamicObject* object = door.GetCollisionObject();
    const Collision2D::CollisionActor* actor = object ? object->GetCollisionActor() : nullptr;
    return actor ? actor->GetFrame(door.GetCurrentAnimationIndex(), frameIndex) : nullptr;
}

}  // namespace

int32_t DoorEdges(const Orvane::Sprite& door, int32_t frameIndex, WallEdge* out, int32_t most) {
    const DoorAxis axis = DoorAxisOf(door);
    if (axis == DoorAxis::kNone || frameIndex == 0) return 0;
    const Collision2D::CollisionFrame* frame = DoorFrame(door, frameIndex);
    if (!frame) return 0;
    // The segment variant that matches the sprite's flips is used, so the edges follow a mirrored
    // door.
    const int variant = Collision2D::FlipVariantOf(door.GetFlipHorizontal(), door.GetFlipVertical());
    const Math::Vector2D at = door.GetPosition();
    int32_t count = 0;
    for (const Collision2D::DynamicCollisionLineSegment* shape : frame->lineSegments) {
        const Math::LineSegment2D* segment = shape ? shape->Variant(variant) : nullptr;
        // Once `most` edges are written, the loop keeps going but skips every further shape.
        // Shapes without a variant are skipped too.
        if (!segment || count >= most) continue;
        // WallWay turns the shape's user id into a way; a negative result marks a shape that is
        // not a wall edge.
        const int32_t way = WallWay(static_cast<uint32_t>(shape->userId));
        if (way < 0) continue;
        // Segment points are relative to the door; adding its position puts them in level
        // coordinates.
        const Math::Vector2D a = at + segment->pointA, b = at + segment->pointB;
        // A diagonal segment is dropped here, before it takes a slot in out.
        if (a.x != b.x && a.y != b.y) continue;  // only edges along an axis
        WallEdge& edge = out[count++];
        // Corners are ordered so that x0 <= x1 and y0 <= y1: a segment from (10,5) to (2,5) gives
        // x0 = 2 and x1 = 10.
        edge = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), way};
        const bool acrossLevel = way == kWayUp || way == kWayDown;
        // For a level door, an edge crossed moving up or down is a doorway edge; for an upright
        // door, an edge crossed moving left or right is. Every other edge is a leaf side.
        edge.doorway = acrossLevel == (axis == DoorAxis::kLevel);
        // For edges crossed up or down, middle is the door's x, the coordinate running along the
        // edge.
        edge.middle = acrossLevel ? at.x : at.y;
        // A leaf's sides along the way through end at the hinge as a shut
        // door's end does: a party along the wall is eased off the outer
        // side coming toward the door's middle, and off the inner side,
        // which faces the doorway, leaving it.
        const float line = acrossLevel ? edge.y0 : edge.x0, middle = acrossLevel ? at.y : at.x;
        // Example: way up, door y = 100, edge y0 = 90 gives 90 <= 100, so towardMiddle is true.
        // For ways down and left the comparison flips.
        const bool towardMiddle = (way == kWayUp || way == kWayRight) ? line <= middle : line >= middle;
        edge.doorEnd = !edge.doorway;
        // Only leaf sides are door ends; among them, a side not met while approaching the middle
        // is inner.
        edge.inner = !edge.doorway && !towardMiddle;
    }
    return count;
}

int32_t OpenDoorEdges(const Orvane::Sprite& door, WallEdge* out, int32_t most) {
    // Uses the frame the sprite shows now, which can differ from the frame its collision object
    // still holds.
    return IsOpenDoor(door) ? DoorEdges(door, door.GetCurrentFrameIndex(), out, most) : 0;
}

int32_t ShutDoorEdges(const Orvane::Sprite& door, WallEdge* out, int32_t most) {
    const DoorAxis axis = DoorAxisOf(door);
    // Four slots are needed. An open door, or a sprite that is not a door, gives 0.
    if (most < 4 || axis == DoorAxis::kNone || door.GetCurrentFrameIndex() != 0) return 0;
    const Collision2D::CollisionFrame* frame = DoorFrame(door, 0);
    if (!frame) return 0;
    const int variant = Collision2D::FlipVariantOf(door.GetFlipHorizontal(), door.GetFlipVertical());
    const Math::Vector2D at = door.GetPosition();
    bool any = false;
    // The zeros are never used: `any` makes the first point overwrite all four, so the box is the
    // exact bounds of every segment end.
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    for (const Collision2D::DynamicCollisionLineSegment* shape : frame->lineSegments) {
        const Math::LineSegment2D* segment = shape ? shape->Variant(variant) : nullptr;
        if (!segment) continue;
        for (const Math::Vector2D& p : {at + segment->pointA, at + segment->pointB}) {
            left = any ? std::min(left, p.x) : p.x, right = any ? std::max(right, p.x) : p.x;
            bottom = any ? std::min(bottom, p.y) : p.y, top = any ? std::max(top, p.y) : p.y;
            any = true;
        }
    }
    if (!any) return 0;
    // Each side stops the move toward it: the left side stops a party moving right, and the bottom
    // side stops one moving up.
    out[0] = {left, bottom, left, top, kWayRight};
    out[1] = {right, bottom, right, top, kWayLeft};
    out[2] = {left, bottom, right, bottom, kWayUp};
    out[3] = {left, top, right, top, kWayDown};
    // The ends lie along the way through: level for an upright door.
    for (int32_t i = 0; i < 4; ++i) {
        // For an upright door, i = 2 and 3 (bottom and top) give true == true, so they are ends.
        // For a level door, i = 0 and 1 give false == false, so left and right are the ends.
        out[i].doorEnd = (i >= 2) == (axis == DoorAxis::kUpright);
        out[i].doorFace = !out[i].doorEnd;
    }
    return 4;
}

}  // namespace Ambleroot
