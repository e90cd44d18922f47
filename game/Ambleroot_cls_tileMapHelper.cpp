// cls_tileMapHelper: tile numbers, cells and the chunk under a point.
#include "Ambleroot_cls_tileMapHelper.h"

#include <vector>

#include "Ambleroot_FindObject.h"
#include "Core_ClassRegistry.h"
#include "Orvane_CollisionData.h"
#include "Orvane_TileMap.h"

namespace {

const char* const kClassName = "cls_tileMapHelper";
// One cell is 16 units, so an offset of 40 gives 2.5, truncated to cell 2.
constexpr float kCellScale = 0.0625f;  // 1 / cell size

// The point lies strictly inside the chunk square of the owner.
bool StrictlyInside(const Orvane::GameObject& owner, const Math::Vector2D& point) {
    const float x = owner.GetPositionX();
    const float y = owner.GetPositionY();
    // The bounds are strict: a point exactly on a shared edge lies in neither chunk, so the
    // caller's fallback index decides.
    return x < point.x && point.x < x + cls_tileMapHelper::kChunkSide && y < point.y &&
           point.y < y + cls_tileMapHelper::kChunkSide;
}

}  // namespace

CORE_REGISTER_CLASS(kClassName, []() { return new (CORE_HERE) cls_tileMapHelper(); })

cls_tileMapHelper* cls_tileMapHelper::Clone() const { return new (CORE_HERE) cls_tileMapHelper(); }

const char* cls_tileMapHelper::GetClassName() const { return kClassName; }

int32_t cls_tileMapHelper::GetTileNumber(const Orvane::TileMap* map, int32_t x, int32_t y) {
    if (!map) return 0;
    const Orvane::TileBankEntry entry = map->GetTile(x, y);
    // The tile number is the column plus 16 times the row; for example, column 3, row 2 gives 35.
    // A null map gives 0, the same number as the tile at column 0, row 0.
    return entry.Column + 16 * entry.Row;
}

Math::Vector2D cls_tileMapHelper::GetCell(const Math::Vector2D& p, const Orvane::GameObject& owner) {
    // The cast truncates toward zero, so an offset of -8 (-0.5) also lands in cell 0, next to the
    // cells of offsets 0 to 15.
    const auto x = static_cast<int32_t>((p.x - owner.GetPositionX()) * kCellScale);
    const auto y = static_cast<int32_t>((p.y - owner.GetPositionY()) * kCellScale);
    return Math::Vector2D(static_cast<float>(x), static_cast<float>(y));
}

namespace Ambleroot {

Orvane::TileMap* ChunkOfOwner(Orvane::GameObject* owner) {
    if (!owner) return nullptr;
    // An owner that is itself a tile map is returned as it is; otherwise the tile map with the
    // owner's name is looked up.
    if (auto* map = dynamic_cast<Orvane::TileMap*>(owner)) return map;
    return FindObject<Orvane::TileMap>(owner->GetName());
}

Orvane::GameObject* TouchedChunkUnder(const Orvane::CollisionData& data, const Math::Vector2D& point,
                                      int32_t fallback) {
    const int32_t count = data.GetTileMapCount();
    if (count <= 0) return nullptr;
    // With a single chunk touched, it is returned without checking the point.
    if (count == 1) return data.GetCollidedTileMapObject(0);
    for (int32_t i = 0; i < count; ++i) {
        Orvane::GameObject* owner = data.GetCollidedTileMapObject(i);
        if (owner && StrictlyInside(*owner, point)) return owner;
    }
    // When no chunk strictly holds the point, fallback is passed to GetCollidedTileMapObject as
    // given.
    return data.GetCollidedTileMapObject(fallback);
}

bool TouchesTileCode(const Orvane::CollisionData& data, int32_t code) {
    // Codes outside 0 to kAnyTile - 1 return false before the narrowing to uint8_t, so the cast
    // cannot wrap.
    if (code < 0 || code >= Orvane::CollisionData::kAnyTile) return false;
    const auto id = static_cast<uint8_t>(code);
    std::vector<int32_t> found;
    // The || stops at the first query that finds the code, so the static entries are queried only
    // when the new entries have none.
    return data.GetTileMapNewEntries(id, -1, -1, 0, 0, found, 0) ||
           data.GetTileMapStaticEntries(id, -1, -1, 0, 0, found, 0);
}

}  // namespace Ambleroot
