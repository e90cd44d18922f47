#pragma once
// cls_tileMapHelper: how the game's objects read the ground of a stage.
//
// A chunk (class_tilemap) is 32 x 32 cells of 16 px from its lower-left
// corner, y up. A cell's tile number is its bank Column + 16 x Row: 17 is
// the walkable floor, 4 a hole; 0-3 and 9-12 stop movement in some
// directions.
//
// The objects find the chunk under them through the tile-map results of
// their own collision: a result names the game object that owns the touched
// tile map, and the chunk read is that owner itself (it is always a tile
// map; by name only for an owner of another class). A result whose owner
// is gone counts as no tile-map result at all.
//
// The class holds no data; scripts see an "Object".
#include <cstdint>

#include "Core_Object.h"
#include "Math_Vector2D.h"

namespace Orvane {
class CollisionData;
class GameObject;
class TileMap;
}  // namespace Orvane

class cls_tileMapHelper : public Core::Object {
public:
    static constexpr int32_t kChunkCells = 32;
    static constexpr float kCellSize = 16.0f;
    static constexpr float kChunkSide = kChunkCells * kCellSize;

    cls_tileMapHelper* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(cls_tileMapHelper)); }

    // Column + 16 x Row of the map's tile at (x, y), which the map limits
    // (at or past the size, or negative: the last); 0 for a null map.
    static int32_t GetTileNumber(const Orvane::TileMap* map, int32_t x, int32_t y);
    // ((p - owner's position) / 16), each truncated toward zero, as floats;
    // not limited to the chunk.
    static Math::Vector2D GetCell(const Math::Vector2D& p, const Orvane::GameObject& owner);
};

namespace Ambleroot {

// The chunk a tile-map owner stands for: the owner when it is a tile map,
// else the first tile map of its name; null for null or none.
Orvane::TileMap* ChunkOfOwner(Orvane::GameObject* owner);

// The owner of the touched chunk under a point: with one tile-map result,
// its owner; with several, the first whose 512 px square strictly holds
// the point, else result `fallback` (the second unless asked otherwise: the
// party's characters fall back to the first). Null when the object touched
// no tile map or the chosen result's owner is gone.
Orvane::GameObject* TouchedChunkUnder(const Orvane::CollisionData& data, const Math::Vector2D& point,
                                      int32_t fallback = 1);

// Tile-map result 0 holds a cell tagged `code`, among the cells entered in
// the step or among those touched (any cell, any side).
bool TouchesTileCode(const Orvane::CollisionData& data, int32_t code);

}  // namespace Ambleroot
