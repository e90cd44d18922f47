// class_object, class_movableObject, class_barrier: solid objects,
// boulders and the barrier.
#include "Ambleroot_class_object.h"

#include <string>
#include <vector>

#include "Ambleroot_Codes.h"
#include "Ambleroot_Doors.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Collision_DynamicObject.h"
#include "Core_String.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Layer.h"
#include "Orvane_Registration.h"

namespace {

const char* const kObjectClass = "class_object";
const char* const kMovableClass = "class_movableObject";
const char* const kBarrierClass = "class_barrier";
// Push tests hot spots 0 to 3 of the boulder's dynamic object, and every one of them must have a
// chunk under it.
constexpr int32_t kHotSpotsTested = 4;

// Names of objects a solid object never collides with in IsBlocked.
const char* const kPassableNames[] = {"obj_groundGold", "obj_airGold",   "obj_rock",
                                      "obj_arrow",      "obj_character", "obj_checkpoint"};

// The bounding rectangle stretched by `distance` on the side of the
// direction (y up: the top is the larger y).
Collision2D::VyxRect Stretched(Collision2D::VyxRect rect, int32_t direction, float distance) {
    // Only the side facing the direction grows, so with y up kUp raises the top: a rectangle with
    // top 32 and distance 15 ends with top 47. Any other direction value returns the rectangle
    // unchanged, and IsBlocked then tests plain overlap.
    switch (direction) {
        case class_object::kUp: rect.top += distance; break;
        case class_object::kDown: rect.bottom -= distance; break;
        case class_object::kLeft: rect.left -= distance; break;
        case class_object::kRight: rect.right += distance; break;
        default: break;
    }
    return rect;
}

// The object can never block a solid object, in the order of the rules.
bool NeverBlocks(const Orvane::GameObject* other, const Math::Vector2D& position) {
    // The tests run cheapest first. A null or hidden object goes before any name is read, and the
    // dynamic object must exist before the final collision type test.
    if (!other || !other->GetVisible()) return true;
    const Collision2D::DynamicObject* dynamic = other->GetCollisionObject();
    // The scan takes every object in the layer, including the caller, so skipping anything at
    // exactly this position is what keeps a solid object from blocking itself.
    if (!dynamic || other->GetPosition() == position) return true;
    const std::string& name = other->GetName();
    if (Core::StartsWith(name, "obj_col") || Core::StartsWith(name, "obj_controller")) return true;
    if (const auto* sprite = dynamic_cast<const Orvane::Sprite*>(other)) {
        // Only frame 1 of a "trap_open" animation lets things pass. The same trap on any other
        // frame still goes on to the later tests.
        if (Core::EndsWith(sprite->GetCurrentAnimationName(), "trap_open") && sprite->GetCurrentFrameIndex() == 1) {
            return true;
        }
    }
    if (Ambleroot::IsOpenDoor(*other)) return true;
    for (const char* prefix : kPassableNames) {
        if (Core::StartsWith(name, prefix)) return true;
    }
    // This is reached only by objects that passed every name and state rule, so the collision type
    // decides the rest.
    return dynamic->GetCollisionType() == 0;
}

// The neighbouring cell of a cell in the direction.
Math::Vector2D Neighbour(Math::Vector2D cell, int32_t direction) {
    // Cell coordinates use the same y-up rule as Stretched: kUp adds 1 to y, and an unknown
    // direction returns the cell itself.
    switch (direction) {
        case class_object::kUp: cell.y += 1.0f; break;
        case class_object::kDown: cell.y -= 1.0f; break;
        case class_object::kLeft: cell.x -= 1.0f; break;
        case class_object::kRight: cell.x += 1.0f; break;
        default: break;
    }
    return cell;
}

bool InsideChunk(const Math::Vector2D& cell) {
    // Both bounds are inclusive, so the cells 0 through kChunkCells - 1 on each axis count as
    // inside.
    const auto last = static_cast<float>(cls_tileMapHelper::kChunkCells - 1);
    return cell.x >= 0.0f && cell.x <= last && cell.y >= 0.0f && cell.y <= last;
}

}  // namespace

// Each factory default-constructs its object, so a registry-made object starts from the field
// initialisers in the header.
ORVANE_REGISTER_GAME_OBJECT(kObjectClass, class_object, []() { return new (CORE_HERE) class_object(); })
ORVANE_REGISTER_GAME_OBJECT(kMovableClass, class_movableObject, []() { return new (CORE_HERE) class_movableObject(); })
ORVANE_REGISTER_GAME_OBJECT(kBarrierClass, class_barrier, []() { return new (CORE_HERE) class_barrier(); })

// ---------------------------------------------------------------- class_object

class_object* class_object::Clone() const { return new (CORE_HERE) class_object(*this); }

const char* class_object::GetClassName() const { return kObjectClass; }

// Without its own dynamic object the object counts as blocked, which makes Push refuse. Every call
// turns the visible bounding outline on as a side effect.
bool class_object::IsBlocked(int32_t direction, float distance) {
    Collision2D::DynamicObject* own = GetCollisionObject();
    if (!own) return true;
    const Collision2D::VyxRect reach = Stretched(own->GetCurrentBoundingRectangle(), direction, distance);
    SetVisibleBoundingRectangle(true);
    Orvane::Layer* layer = GetLayer();
    // With no layer there is nothing to collide with, so the way is free.
    if (!layer) return false;
    std::vector<Orvane::GameObject*> objects;
    layer->GetGameObjects(objects);
    for (Orvane::GameObject* other : objects) {
        if (NeverBlocks(other, GetPosition())) continue;
        // NeverBlocks has already rejected objects without a dynamic object, so this dereference
        // only sees non-null collision objects.
        if (Collision2D::VyxRect::Intersects(other->GetCollisionObject()->GetCurrentBoundingRectangle(), reach)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- class_movableObject

class_movableObject* class_movableObject::Clone() const { return new (CORE_HERE) class_movableObject(*this); }

const char* class_movableObject::GetClassName() const { return kMovableClass; }

bool class_movableObject::Push(int32_t direction, int32_t cells) {
    // The reach stops 1 px short of the full move. For example, cells 2 gives d = 32 and a test
    // reach of 31 px.
    const float d = 16.0f * static_cast<float>(cells);
    if (IsBlocked(direction, d - 1.0f)) return false;
    Collision2D::DynamicObject* own = GetCollisionObject();
    const Orvane::CollisionData data = GetCollisionData();
    for (int32_t i = 0; i < kHotSpotsTested; ++i) {
        const Math::Vector2D hotSpot = own->GetCurrentHotSpot(static_cast<uint8_t>(i));
        Orvane::GameObject* owner = Ambleroot::TouchedChunkUnder(data, hotSpot);
        // With no tile map under any one hot spot, the whole push is refused before the position
        // changes.
        if (!owner) return false;
        Orvane::TileMap* chunk = Ambleroot::ChunkOfOwner(owner);
        // The link is overwritten for each hot spot tested, so it ends on the last chunk reached.
        // A hot spot that finds no chunk returns first and leaves the previous link.
        chunk_.Set(chunk);
        const Math::Vector2D next = Neighbour(cls_tileMapHelper::GetCell(hotSpot, *owner), direction);
        // A neighbour beyond the chunk's edge skips only this hot spot. The remaining hot spots
        // are still tested.
        if (!InsideChunk(next)) continue;
        const int32_t tile =
            cls_tileMapHelper::GetTileNumber(chunk, static_cast<int32_t>(next.x), static_cast<int32_t>(next.y));
        // Any hot spot whose next cell is not floor refuses the push, so all tested cells must be
        // floor before the boulder moves.
        if (tile != Ambleroot::kFloorTile) return false;
    }
    Math::Vector2D position = GetPosition();
    switch (direction) {
        case kUp: position.y += d; break;
        case kDown: position.y -= d; break;
        case kLeft: position.x -= d; break;
        case kRight: position.x += d; break;
        default: break;
    }
    SetPosition(position);
    // Setting the old position to the new one makes this step's movement zero, so the move is a
    // jump rather than a sweep.
    SetOldPosition(position);
    return true;
}

// ---------------------------------------------------------------- class_barrier

class_barrier* class_barrier::Clone() const { return new (CORE_HERE) class_barrier(*this); }

const char* class_barrier::GetClassName() const { return kBarrierClass; }

void class_barrier::OnStart() {
    // Resetting here gives a restarted barrier its full three hits again, whatever it took before.
    hitsLeft_ = kHits;
    destroyPending_ = false;
}

void class_barrier::Update(float) {
    if (!GetVisible() || !Ambleroot::IsGameplayActive()) return;
    // The destroy comes one update after the last hit. With a steady contact, updates 1 and 2 take
    // hitsLeft from 3 to 1, update 3 sets the pending flag, and update 4 destroys the barrier.
    if (destroyPending_) {
        Destroy();
        return;
    }
    if (!GetCollisionData().GetCollidedSpriteByName("obj_cannonFodder", true)) return;
    if (hitsLeft_ > 1) {
        --hitsLeft_;
    } else {
        destroyPending_ = true;
    }
}
