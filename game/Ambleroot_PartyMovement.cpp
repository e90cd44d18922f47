// The party's movement over the ground: free distances, a frame's steps,
// the settle at rest, the formation's ground test, and the ground of a
// layer's chunks.
#include "Ambleroot_PartyMovement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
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

bool UpOrDown(int32_t way) { return way == kWayUp || way == kWayDown; }

}  // namespace

void MoveCentres(Math::Vector2D* centres, int32_t count, int32_t moveWay, float d) {
    if (!IsWay(moveWay)) return;
    const float dx = static_cast<float>(kStep[moveWay][0]) * d;
    const float dy = static_cast<float>(kStep[moveWay][1]) * d;
    for (int32_t k = 0; k < std::clamp(count, 0, kMostMembers); ++k) centres[k] += Math::Vector2D(dx, dy);
}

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
        MoveCentres(centres, count, way, d);
    }
    return moved;
}

void SettleOverGround(const FreeWays& ground, Math::Vector2D* centres, int32_t count, float steps[4]) {
    for (int32_t way = kWayLeft; way <= kWayDown; ++way) {
        const float f = ground.Free(centres, count, way);
        steps[way] = f < 0.0f ? f : 0.0f;
        if (f < 0.0f) MoveCentres(centres, count, way, f);
    }
}

namespace {

// Whether the edge stops that way and lies across it under the leading side
// of a member centred at `centre` (ends included); then into `gap` how far
// that side is from the edge's line along the way (negative: past it).
bool EdgeAcross(const Math::Vector2D& centre, const WallEdge& edge, int32_t moveWay, float halfX, float halfY,
                float& gap) {
    if (!IsWay(moveWay) || edge.way != moveWay) return false;
    const float x = centre.x, y = centre.y;
    bool across = false;  // the edge lies across the way
    switch (moveWay) {
        case kWayLeft: gap = (x - halfX) - edge.x1, across = edge.x0 == edge.x1; break;
        case kWayRight: gap = edge.x0 - (x + halfX), across = edge.x0 == edge.x1; break;
        case kWayUp: gap = edge.y0 - (y + halfY), across = edge.y0 == edge.y1; break;
        default: gap = (y - halfY) - edge.y1, across = edge.y0 == edge.y1; break;
    }
    const bool shares =
        UpOrDown(moveWay) ? edge.x0 <= x + halfX && x - halfX <= edge.x1 : edge.y0 <= y + halfY && y - halfY <= edge.y1;
    return across && shares;
}

}  // namespace

float EdgeGap(const Math::Vector2D& centre, const WallEdge& edge, int32_t moveWay, float halfX, float halfY) {
    float gap = 0.0f;
    if (!EdgeAcross(centre, edge, moveWay, halfX, halfY, gap)) return -1.0f;
    // An edge already within the box (a side slid over its end) meets it too.
    if (gap < -2.0f * (UpOrDown(moveWay) ? halfY : halfX) || gap > kFreeWay) return -1.0f;
    return std::max(gap, 0.0f);
}

float NearestEdgeGap(const Math::Vector2D* centres, int32_t count, const WallEdge* edges, int32_t edgeCount,
                     int32_t moveWay, float halfX, float halfY) {
    float nearest = -1.0f;
    for (int32_t k = 0; k < std::clamp(count, 0, kMostMembers); ++k)
        for (int32_t e = 0; e < edgeCount; ++e) {
            const float gap = EdgeGap(centres[k], edges[e], moveWay, halfX, halfY);
            if (gap >= 0.0f && (nearest < 0.0f || gap < nearest)) nearest = gap;
        }
    return nearest;
}

float StepShortOfWall(float free, float gap, float speed) {
    return gap >= 0.0f && std::min(free, speed) >= gap ? 0.0f : free;
}

float WalledWays::Free(const Math::Vector2D* centres, int32_t count, int32_t moveWay) const {
    const float d = ground_.Free(centres, count, moveWay);
    if (d <= 0.0f) return d;
    float wall = -1.0f, face = -1.0f;
    for (int32_t k = 0; k < std::clamp(count, 0, kMostMembers); ++k)
        for (int32_t e = 0; e < edgeCount_; ++e) {
            const float gap = EdgeGap(centres[k], edges_[e], moveWay, halfX_, halfY_);
            float& nearest = edges_[e].doorFace ? face : wall;
            if (gap >= 0.0f && (nearest < 0.0f || gap < nearest)) nearest = gap;
        }
    const float free = StepShortOfWall(d, wall, UpOrDown(moveWay) ? speedY_ : speedX_);
    return face >= 0.0f ? std::min(free, face) : free;
}

bool EdgesInBoxes(const Math::Vector2D* centres, int32_t count, const WallEdge* edges, int32_t edgeCount, float halfX,
                  float halfY) {
    for (int32_t k = 0; k < std::clamp(count, 0, kMostMembers); ++k) {
        const Math::Vector2D& c = centres[k];
        for (int32_t e = 0; e < edgeCount; ++e) {
            const WallEdge& edge = edges[e];
            if (edge.x0 < c.x + halfX && edge.x1 > c.x - halfX && edge.y0 < c.y + halfY && edge.y1 > c.y - halfY)
                return true;
        }
    }
    return false;
}

Ease EaseIntoDoorway(const FreeWays& free, const Math::Vector2D* centres, int32_t count, int32_t moveWay,
                     const WallEdge* edges, int32_t edgeCount, float speedX, float speedY, float halfX, float halfY,
                     float margin) {
    if (!IsWay(moveWay)) return {};
    // The edges of an up or down step lie level; the ease goes across.
    const bool level = UpOrDown(moveWay);
    const float speed = level ? speedY : speedX, across = level ? speedX : speedY;
    const float half = level ? halfX : halfY;  // along the edges
    // A member's side grown by the margin at each end along the edges.
    const float wideX = level ? halfX + margin : halfX, wideY = level ? halfY : halfY + margin;
    const int32_t n = std::clamp(count, 0, kMostMembers);
    int32_t side = 0;  // +1: the ease goes up the cross axis, -1 down it
    float need = 0.0f;
    bool inner = false;
    for (int32_t k = 0; k < n; ++k)
        for (int32_t e = 0; e < edgeCount; ++e) {
            const WallEdge& edge = edges[e];
            // The step meets the edge ahead of the grown side (an edge the
            // side has passed lies behind it).
            float gap = 0.0f;
            if (!EdgeAcross(centres[k], edge, moveWay, wideX, wideY, gap) || gap < 0.0f || gap > speed) continue;
            if (!edge.doorway && !edge.doorEnd) return {};
            const float low = level ? edge.x0 : edge.y0, high = level ? edge.x1 : edge.y1;
            const float c = level ? centres[k].x : centres[k].y;
            // Half or more of the member's leading side on the leaf or the
            // end: it stands, as at a wall. Less, with its centre on the
            // door's middle side of the leaf's outer end: it is eased toward
            // the gap. Less on a shut door's end: it is eased off the end on
            // its centre's side, beside the door's face.
            if (std::min(c + half, high) - std::max(c - half, low) >= half) return {};
            int32_t s = 0;
            float clear = 0.0f;  // how far until the member's side is a pixel and the margin past the edge's end
            if (edge.doorEnd) {
                if (2.0f * c >= low + high)
                    s = 1, clear = high - (c - half) + 1.0f + margin;
                else
                    s = -1, clear = (c + half) - low + 1.0f + margin;
            } else if (edge.middle > high && c >= low) {
                s = 1, clear = high - (c - half) + 1.0f + margin;
            } else if (edge.middle < low && c <= high) {
                s = -1, clear = (c + half) - low + 1.0f + margin;
            } else {
                return {};  // beside the door, past the leaf's outer end
            }
            if (side != 0 && s != side) return {};
            side = s;
            need = std::max(need, clear);
            inner = inner || edge.inner;
        }
    if (side == 0 || need <= 0.0f) return {};
    const int32_t way = level ? (side > 0 ? kWayRight : kWayLeft) : (side > 0 ? kWayUp : kWayDown);
    // The party must come to the spot the ease ends at, a step at a time,
    // and step on that way from there: an ease that a wall, a leaf or a
    // body cuts short, or that leaves the party stopped (a wall or a body
    // ahead of a member), gains nothing, and an arrow across would take it
    // straight back. That spot must also leave the way free of the edges,
    // the margin included: a gap narrower than a member eases nobody.
    Math::Vector2D eased[kMostMembers];
    std::copy(centres, centres + n, eased);
    for (float rest = need; rest > 0.0f;) {
        const float d = std::min({free.Free(eased, n, way), rest, across});
        if (d <= 0.0f) return {};
        MoveCentres(eased, n, way, d);
        rest -= d;
    }
    const float gap = NearestEdgeGap(eased, n, edges, edgeCount, moveWay, wideX, wideY);
    if ((gap >= 0.0f && gap <= speed) || free.Free(eased, n, moveWay) <= 0.0f) return {};
    return {way, std::min(need, across), inner};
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

namespace {

// The table of a ground view covers world cells this far from the origin at
// most (16.7 million px), and this many cells (4 MB).
constexpr double kFarthestCell = 1 << 20;
constexpr int64_t kMostCells = int64_t{1} << 22;
// Layers whose views are kept at once.
constexpr std::size_t kHeldGrounds = 4;

// The world cell of a coordinate within kFarthestCell cells of the origin.
int64_t NearCell(double v) { return static_cast<int64_t>(std::floor(v / kCellSide)); }

}  // namespace

LayerGround::LayerGround(const Orvane::Layer* layer) {
    if (!layer) return;
    const std::vector<Orvane::TileMap*>& maps = layer->GetTileMaps();
    chunks_.reserve(std::min(maps.size(), kMostChunks));
    for (const Orvane::TileMap* map : maps) {
        if (chunks_.size() >= kMostChunks) break;
        chunks_.push_back({map, map->GetPositionX(), map->GetPositionY(), map->GetColumnsCount(), map->GetRowsCount()});
    }
    BuildCells();
}

void LayerGround::BuildCells() {
    // Each chunk's cells lie in its square grown by a cell against rounding.
    struct Box {
        int64_t left, bottom, right, top;
    };
    std::vector<Box> boxes;
    boxes.reserve(chunks_.size());
    const double farthest = kCellSide * kFarthestCell;
    for (const Chunk& c : chunks_) {
        const double x = c.x, y = c.y;
        const double right = x + kCellSide * std::max(c.columns, 0);
        const double top = y + kCellSide * std::max(c.rows, 0);
        for (double v : {x, y, right, top})
            if (!(std::abs(v) < farthest)) return;
        boxes.push_back({NearCell(x) - 1, NearCell(y) - 1, NearCell(right) + 1, NearCell(top) + 1});
    }
    if (boxes.empty()) return;
    Box all = boxes.front();
    for (const Box& b : boxes) {
        all.left = std::min(all.left, b.left);
        all.bottom = std::min(all.bottom, b.bottom);
        all.right = std::max(all.right, b.right);
        all.top = std::max(all.top, b.top);
    }
    const int64_t width = all.right - all.left + 1, height = all.top - all.bottom + 1;
    if (width * height > kMostCells) return;
    left_ = static_cast<int32_t>(all.left);
    bottom_ = static_cast<int32_t>(all.bottom);
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    cells_.assign(static_cast<std::size_t>(width * height), 0);
    // In chunk order, a cell keeps the first chunk that holds it.
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        const Box& b = boxes[i];
        for (int64_t cy = b.bottom; cy <= b.top; ++cy)
            for (int64_t cx = b.left; cx <= b.right; ++cx) {
                uint8_t& at = cells_[static_cast<std::size_t>((cy - all.bottom) * width + (cx - all.left))];
                int32_t column = 0, row = 0;
                if (at == 0 && Holds(chunks_[i], static_cast<int32_t>(cx), static_cast<int32_t>(cy), column, row))
                    at = static_cast<uint8_t>(i + 1);
            }
    }
}

bool LayerGround::Holds(const Chunk& c, int32_t cellX, int32_t cellY, int32_t& column, int32_t& row) {
    const float x = kCellSide * (static_cast<float>(cellX) + 0.5f);
    const float y = kCellSide * (static_cast<float>(cellY) + 0.5f);
    column = WorldCell(x - c.x);
    row = WorldCell(y - c.y);
    return column >= 0 && column < c.columns && row >= 0 && row < c.rows;
}

const LayerGround::Chunk* LayerGround::Find(int32_t cellX, int32_t cellY, int32_t& column, int32_t& row) const {
    if (!cells_.empty()) {
        const int64_t dx = int64_t{cellX} - left_, dy = int64_t{cellY} - bottom_;
        if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) return nullptr;
        const uint8_t at = cells_[static_cast<std::size_t>(dy * width_ + dx)];
        if (at == 0) return nullptr;
        const Chunk& c = chunks_[at - 1];
        Holds(c, cellX, cellY, column, row);
        return &c;
    }
    for (const Chunk& c : chunks_)
        if (Holds(c, cellX, cellY, column, row)) return &c;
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

const LayerGround& GroundOf(const Orvane::Layer* layer) {
    static const LayerGround kNoGround(nullptr);
    if (!layer) return kNoGround;
    struct Held {
        int32_t layer = 0;
        uint32_t revision = 0;
        std::unique_ptr<LayerGround> ground;
    };
    // By layer handle, which no later layer takes.
    thread_local std::array<Held, kHeldGrounds> held;
    thread_local std::size_t next = 0;
    Held* slot = nullptr;
    for (Held& h : held) {
        if (!h.ground || h.layer != layer->GetHandle()) continue;
        if (h.revision == layer->GetTileMapsRevision()) return *h.ground;
        slot = &h;
    }
    if (!slot) slot = &held[next++ % kHeldGrounds];
    slot->layer = layer->GetHandle();
    slot->revision = layer->GetTileMapsRevision();
    slot->ground = std::make_unique<LayerGround>(layer);
    return *slot->ground;
}

}  // namespace Ambleroot
