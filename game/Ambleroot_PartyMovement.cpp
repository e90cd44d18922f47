// The party's movement over the ground: free distances, a frame's steps,
// the settle at rest, the formation's ground test, and the ground of a
// layer's chunks.
#include "Ambleroot_PartyMovement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Ambleroot_Codes.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Collision_TileMap.h"
#include "Orvane_Layer.h"
#include "Orvane_TileMap.h"

namespace Ambleroot {

namespace {

// The cell step of a move direction.
constexpr int32_t kStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
// The hot spots on the side of a move direction, from the centre.
constexpr float kHotSpot = 8.0f;
constexpr float kEdgeHotSpots[4][2][2] = {
    {{-kHotSpot, kHotSpot}, {-kHotSpot, -kHotSpot}},
    {{kHotSpot, kHotSpot}, {kHotSpot, -kHotSpot}},
    {{-kHotSpot, kHotSpot}, {kHotSpot, kHotSpot}},
    {{-kHotSpot, -kHotSpot}, {kHotSpot, -kHotSpot}},
};
// How far into its own cell a hot spot may go, from the cell's left
// (bottom) edge: moving left or down to 8 px, right or up to 7.
constexpr float kStopLow = 8.0f;
constexpr float kStopHigh = 7.0f;

bool IsWay(int32_t way) { return way >= kWayLeft && way <= kWayDown; }

// The hot spots of every member for a way, in member order.
int32_t HotSpotsOf(const Math::Vector2D* centres, int32_t count, int32_t way, Math::Vector2D* out) {
    const int32_t n = std::clamp(count, 0, kMostMembers);
    for (int32_t k = 0; k < n; ++k) EdgeHotSpots(centres[k], way, out + 2 * k);
    return 2 * n;
}

// Whether `test` holds for some world cell under the box; a side on a
// cell's edge takes the cell beyond it too.
template <class Test>
bool AnyCellUnder(float left, float bottom, float right, float top, Test test) {
    for (int32_t cx = WorldCell(left); cx <= WorldCell(right); ++cx)
        for (int32_t cy = WorldCell(bottom); cy <= WorldCell(top); ++cy)
            if (test(cx, cy)) return true;
    return false;
}

void MoveAll(Math::Vector2D* centres, int32_t count, int32_t way, float d) {
    const float dx = static_cast<float>(kStep[way][0]) * d;
    const float dy = static_cast<float>(kStep[way][1]) * d;
    for (int32_t k = 0; k < std::clamp(count, 0, kMostMembers); ++k) centres[k] += Math::Vector2D(dx, dy);
}

}  // namespace

int32_t WorldCell(float v) { return static_cast<int32_t>(std::floor(v / kCellSide)); }

bool StopsMove(int32_t tile, int32_t moveWay) {
    if (!IsWay(moveWay)) return false;
    return TileStops(tile, static_cast<MoveWay>(moveWay));
}

bool IsFormationCode(int32_t code) {
    return std::find(kFormationCodes.begin(), kFormationCodes.end(), static_cast<uint32_t>(code)) !=
           kFormationCodes.end();
}

void EdgeHotSpots(const Math::Vector2D& centre, int32_t moveWay, Math::Vector2D out[2]) {
    if (!IsWay(moveWay)) return;
    for (int32_t i = 0; i < 2; ++i)
        out[i] = centre + Math::Vector2D(kEdgeHotSpots[moveWay][i][0], kEdgeHotSpots[moveWay][i][1]);
}

float FreeDistance(const GroundCells& ground, const Math::Vector2D* hotSpots, int32_t count, int32_t moveWay) {
    if (!IsWay(moveWay) || ground.IsEmpty()) return kFreeWay;
    bool stopped = false;
    float nearest = kFreeWay;
    for (int32_t j = 0; j < count; ++j) {
        const Math::Vector2D& p = hotSpots[j];
        const int32_t cx = WorldCell(p.x), cy = WorldCell(p.y);
        const int32_t ahead = ground.TileAt(cx + kStep[moveWay][0], cy + kStep[moveWay][1]);
        if (ahead != GroundCells::kOutside && !StopsMove(ahead, moveWay)) continue;
        const float cellX = kCellSide * static_cast<float>(cx);
        const float cellY = kCellSide * static_cast<float>(cy);
        float d = 0.0f;
        switch (moveWay) {
            case kWayLeft: d = p.x - (cellX + kStopLow); break;
            case kWayRight: d = (cellX + kStopHigh) - p.x; break;
            case kWayUp: d = (cellY + kStopHigh) - p.y; break;
            default: d = p.y - (cellY + kStopLow); break;
        }
        nearest = stopped ? std::min(nearest, d) : d;
        stopped = true;
    }
    return nearest;
}

float GroundWays::Free(const Math::Vector2D* centres, int32_t count, int32_t moveWay) const {
    if (!IsWay(moveWay)) return kFreeWay;
    Math::Vector2D points[2 * kMostMembers];
    return FreeDistance(ground_, points, HotSpotsOf(centres, count, moveWay, points), moveWay);
}

bool StepOverGround(const FreeWays& ground, Math::Vector2D* centres, int32_t count, uint8_t ways, float speedX,
                    float speedY, float steps[4]) {
    bool moved = false;
    for (int32_t way = kWayLeft; way <= kWayDown; ++way) {
        steps[way] = 0.0f;
        if (!(ways & (1u << way))) continue;
        float d = ground.Free(centres, count, way);
        if (d > 0.0f) {
            d = std::min(d, way == kWayLeft || way == kWayRight ? speedX : speedY);
            moved = true;
        }
        steps[way] = d;
        MoveAll(centres, count, way, d);
    }
    return moved;
}

void SettleOverGround(const FreeWays& ground, Math::Vector2D* centres, int32_t count, float steps[4]) {
    for (int32_t way = kWayLeft; way <= kWayDown; ++way) {
        const float f = ground.Free(centres, count, way);
        steps[way] = f < 0.0f ? f : 0.0f;
        if (f < 0.0f) MoveAll(centres, count, way, f);
    }
}

bool GroundTakesFormation(const GroundCells& ground, float left, float bottom, float right, float top) {
    return !AnyCellUnder(left, bottom, right, top,
                         [&](int32_t cx, int32_t cy) { return IsFormationCode(ground.CodeAt(cx, cy)); });
}

bool GroundMeetsCodes(const GroundCells& ground, float left, float bottom, float right, float top, const int32_t* codes,
                      int32_t count) {
    return AnyCellUnder(left, bottom, right, top, [&](int32_t cx, int32_t cy) {
        if (ground.TileAt(cx, cy) == GroundCells::kOutside) return true;
        const int32_t code = ground.CodeAt(cx, cy);
        return std::find(codes, codes + std::max(count, 0), code) != codes + std::max(count, 0);
    });
}

int32_t TileUnder(const GroundCells& ground, const Math::Vector2D& point) {
    return ground.TileAt(WorldCell(point.x), WorldCell(point.y));
}

// ---------------------------------------------------------------- a layer's chunks

LayerGround::LayerGround(const Orvane::Layer* layer) {
    if (!layer) return;
    static thread_local std::vector<Orvane::GameObject*> objects;
    objects.clear();
    layer->GetGameObjects(objects);
    for (const Orvane::GameObject* object : objects) {
        const auto* map = dynamic_cast<const Orvane::TileMap*>(object);
        if (!map || count_ >= kMostChunks) continue;
        chunks_[count_++] = {map, map->GetPositionX(), map->GetPositionY(), map->GetColumnsCount(),
                             map->GetRowsCount()};
    }
}

const LayerGround::Chunk* LayerGround::Find(int32_t cellX, int32_t cellY, int32_t& column, int32_t& row) const {
    const float x = kCellSide * (static_cast<float>(cellX) + 0.5f);
    const float y = kCellSide * (static_cast<float>(cellY) + 0.5f);
    for (int32_t i = 0; i < count_; ++i) {
        const Chunk& c = chunks_[i];
        column = WorldCell(x - c.x);
        row = WorldCell(y - c.y);
        if (column >= 0 && column < c.columns && row >= 0 && row < c.rows) return &c;
    }
    return nullptr;
}

int32_t LayerGround::TileAt(int32_t cellX, int32_t cellY) const {
    int32_t column = 0, row = 0;
    const Chunk* chunk = Find(cellX, cellY, column, row);
    return chunk ? cls_tileMapHelper::GetTileNumber(chunk->map, column, row) : kOutside;
}

int32_t LayerGround::CodeAt(int32_t cellX, int32_t cellY) const {
    int32_t column = 0, row = 0;
    const Chunk* chunk = Find(cellX, cellY, column, row);
    const Collision2D::TileMap* collision = chunk ? chunk->map->GetTileMapCollisionObject() : nullptr;
    const Collision2D::Cell* cell = collision ? collision->GetCell(column, row) : nullptr;
    return cell && cell->isUsed ? static_cast<int32_t>(cell->Id()) : 0;
}

}  // namespace Ambleroot
