// Tile-map tests against dynamic objects: by the object's bounding
// rectangle (cells crossed by its leading edges and cells along its sides)
// or by its hot spots (cells entered by each point, or under it).
//
// Entries name the side of the contact (TileMapSide).
#include <algorithm>

#include "Collision_CollisionId.h"
#include "Collision_DynamicObject.h"
#include "Collision_TileMap.h"

namespace Collision2D {

namespace {

// Cells of a run [from, to], clipped to [0, limit - 1], visited in order:
// cells off the grid are never solid, so the clip changes no result.
template <class Visit>
void ForRange(int32_t from, int32_t to, int32_t limit, Visit visit) {
    // Example: from -2, to 5, limit 4 visits 0 to 3. When from > to, or the whole run lies off the
    // grid, nothing is visited.
    int32_t first = std::max(from, 0);
    int32_t last = std::min(to, limit - 1);
    for (int32_t i = first; i <= last; ++i) visit(i);
}

// Subtracts the origin from each edge. The VyxRect arguments follow the (top, left, right, bottom)
// order.
VyxRect ToLocal(const VyxRect& r, const Math::Vector2D& origin) {
    return VyxRect(r.top - origin.y, r.left - origin.x, r.right - origin.x, r.bottom - origin.y);
}

// Taking the smallest of the frame's list and both hot-spot lists makes any index below the result
// valid in all three. An object with no current frame has no hot spots to test.
std::size_t HotSpotCount(const DynamicObject& object) {
    if (!object.currentFrame) return 0;
    return std::min({object.currentFrame->hotSpots.size(), object.currentHotSpots.size(), object.oldHotSpots.size()});
}

}  // namespace

// Fills the fields shared by static and crossing entries. A used cell with no tile gets the id
// kNoCellId.
bool TileMap::DescribeSolidCell(TMAP_DATA_BASE& entry, int32_t column, int32_t row, int32_t side,
                                int32_t hotSpotIndex) const {
    const Cell* cell = GetCell(column, row);
    if (!cell || !cell->isUsed) return false;
    entry.id = cell->Id();
    entry.cellX = column;
    entry.cellY = row;
    entry.collisionSide = side;
    entry.hotSpotIndex = hotSpotIndex;
    return true;
}

void TileMap::AddSide(TMAP_C& record, int32_t column, int32_t row, int32_t side, int32_t hotSpotIndex,
                      bool& hit) const {
    TMAP_DATA_BASE entry;
    if (!DescribeSolidCell(entry, column, row, side, hotSpotIndex)) return;
    record.AddStaticEntry(entry);
    hit = true;
}

void TileMap::AddCrossing(TMAP_C& record, int32_t column, int32_t row, int32_t side, int32_t hotSpotIndex,
                          const Math::Vector2D& normal, const Math::Vector2D& where, float zAngle, bool& hit) const {
    TMAP_DATA entry;
    if (!DescribeSolidCell(entry, column, row, side, hotSpotIndex)) return;
    entry.position = where;
    entry.normal = normal;
    entry.zAngle = zAngle;
    record.AddNewEntry(entry);
    hit = true;
}

// On a hit, the current record gets an id built from serial + kTileMapBase, the layer and z. The
// buffer then moves on, so the next map writes to a fresh record. On a miss the record stays
// current for the next map.
void TileMap::TestDynamicObject(DynamicObject& object, uint8_t layerIndex) {
    const bool hit = object.boundingRectangleCheckingTileMap ? TestBoundingRectangle(object) : TestHotSpots(object);
    if (!hit) return;
    CollisionBuffer& buffer = object.collisionBuffer;
    buffer.CurrentTMAP_C().id =
        static_cast<int32_t>(CollisionId::Pack(static_cast<uint32_t>(serial) + kTileMapBase, layerIndex, z));
    buffer.NextTMAP_C();
}

// Tests the cells along one edge of the current rectangle. The edge's own column (or row) must lie
// on the grid; the run along it is clipped by ForRange.
void TileMap::TestSides(DynamicObject& object, int32_t side, bool& hit) {
    if (rows <= 0 || columns <= 0) return;
    TMAP_C& record = object.collisionBuffer.CurrentTMAP_C();
    const VyxRect r = ToLocal(object.currentBounds, position);
    auto add = [&](int32_t column, int32_t row) { AddSide(record, column, row, side, 0, hit); };
    switch (side) {
        case kSideRight:
        case kSideLeft: {
            const int32_t column = IndexOf(side == kSideRight ? r.right : r.left);
            if (column < 0 || column >= columns) return;
            // Example: cellSize 16, bottom 10, top 40 gives rows 0 to 2.
            ForRange(IndexOf(r.bottom), IndexOf(r.top), rows, [&](int32_t row) { add(column, row); });
            break;
        }
        case kSideTop:
        case kSideBottom: {
            const int32_t row = IndexOf(side == kSideTop ? r.top : r.bottom);
            if (row < 0 || row >= rows) return;
            ForRange(IndexOf(r.left), IndexOf(r.right), columns, [&](int32_t column) { add(column, row); });
            break;
        }
        default: break;
    }
}

bool TileMap::TestBoundingRectangle(DynamicObject& object) {
    TMAP_C& record = object.collisionBuffer.CurrentTMAP_C();
    // ownerUserId is set even when the grid is empty and the test returns false.
    record.ownerUserId = userId;
    bool hit = false;
    if (rows <= 0 || columns <= 0) return false;

    const VyxRect o = ToLocal(object.oldBounds, position);
    const VyxRect n = ToLocal(object.currentBounds, position);
    const int32_t Lo = IndexOf(o.left), Ro = IndexOf(o.right), Bo = IndexOf(o.bottom), To = IndexOf(o.top);
    const int32_t Ln = IndexOf(n.left), Rn = IndexOf(n.right), Bn = IndexOf(n.bottom), Tn = IndexOf(n.top);

    // A side counts as leading when its cell index moved outward. If the rectangle grew on both
    // sides, right wins over left and top wins over bottom.
    int32_t horizontal = Ro < Rn ? kSideRight : (Ln < Lo ? kSideLeft : kSideNone);
    int32_t vertical = To < Tn ? kSideTop : (Bn < Bo ? kSideBottom : kSideNone);

    // Where the object stands when its leading side lies on the face crossed.
    const Math::Vector2D P = object.position;
    const float w = static_cast<float>(cellSize);
    const float xr = n.right - P.x;  // sides measured from P, local
    const float xl = n.left - P.x;
    const float yt = n.top - P.y;
    const float yb = n.bottom - P.y;
    // Face (local) minus the side's offset from P gives P minus the depth.
    auto right = [&](int32_t row) {
        // The position has its right side on the left face of column Rn. Example: w 16, Rn 3, xr 8
        // give x = 48 - 8 = 40, with a normal pointing back left.
        AddCrossing(record, Rn, row, kSideRight, 0, {-1, 0}, {static_cast<float>(Rn) * w - xr, P.y}, 0.0f, hit);
    };
    auto left = [&](int32_t row) {
        AddCrossing(record, Ln, row, kSideLeft, 0, {1, 0}, {static_cast<float>(Ln + 1) * w - xl, P.y}, 0.0f, hit);
    };
    auto up = [&](int32_t column) {
        AddCrossing(record, column, Tn, kSideTop, 0, {0, -1}, {P.x, static_cast<float>(Tn) * w - yt}, 0.0f, hit);
    };
    auto down = [&](int32_t column) {
        AddCrossing(record, column, Bn, kSideBottom, 0, {0, 1}, {P.x, static_cast<float>(Bn + 1) * w - yb}, 0.0f, hit);
    };

    // Crossings first (right and left over rows, up and down over columns),
    // then the static sides, by move case (the sum of the horizontal and
    // vertical side). A diagonal move takes the old rectangle's ranges, so
    // the corner cell beyond both edges is left out.
    struct MoveCase {
        TileMapSide crossings[2];
        TileMapSide sides[4];
    };
    constexpr TileMapSide R = kSideRight, L = kSideLeft, T = kSideTop, B = kSideBottom, none = kSideNone;
    // Indexed by horizontal + vertical. Every pair of one horizontal and one vertical side must
    // sum to a different index from 0 to 8, matching the labelled rows.
    static constexpr MoveCase kCases[9] = {
        {{none, none}, {B, T, L, R}},  // still in its rows and columns
        {{R, none}, {T, L, B, none}},  // right
        {{L, none}, {T, R, B, none}},  // left
        {{T, none}, {R, L, B, none}},  // up
        {{R, T}, {L, B, none, none}},  // up and right
        {{L, T}, {R, B, none, none}},  // up and left
        {{B, none}, {T, L, R, none}},  // down
        {{R, B}, {T, L, none, none}},  // down and right
        {{L, B}, {T, R, none, none}},  // down and left
    };
    const MoveCase& move = kCases[horizontal + vertical];
    const bool diagonal = horizontal != 0 && vertical != 0;
    // Example of a diagonal move: the old rectangle spans rows 1 to 2 and the new one rows 2 to 3.
    // The right crossing scans rows 1 to 2, so row 3 at column Rn is not tested as a crossing.
    const int32_t firstRow = diagonal ? Bo : Bn, lastRow = diagonal ? To : Tn;
    const int32_t firstColumn = diagonal ? Lo : Ln, lastColumn = diagonal ? Ro : Rn;
    for (TileMapSide crossing : move.crossings) {
        switch (crossing) {
            case kSideRight: ForRange(firstRow, lastRow, rows, right); break;
            case kSideLeft: ForRange(firstRow, lastRow, rows, left); break;
            case kSideTop: ForRange(firstColumn, lastColumn, columns, up); break;
            case kSideBottom: ForRange(firstColumn, lastColumn, columns, down); break;
            default: break;
        }
    }
    // Static tests follow, for the sides listed in the move case. A crossed side is not listed
    // again, so its cells are not also reported as static entries.
    for (TileMapSide side : move.sides)
        if (side != kSideNone) TestSides(object, side, hit);
    return hit;
}

// Tests only the cell under the hot spot now. An out-of-range index, an empty grid or a null point
// adds nothing.
void TileMap::TestHotSpot(DynamicObject& object, int32_t hotSpotIndex, bool& hit) {
    if (hotSpotIndex < 0 || static_cast<std::size_t>(hotSpotIndex) >= HotSpotCount(object)) return;
    if (rows <= 0 || columns <= 0) return;
    const Math::Vector2D* point = object.currentHotSpots[static_cast<std::size_t>(hotSpotIndex)];
    if (!point) return;
    int32_t column = IndexOf(point->x - position.x);
    int32_t row = IndexOf(point->y - position.y);
    // A point outside the grid is tested against the nearest border cell. Example with 4 columns:
    // a point in column 6 tests column 3.
    ClampToGrid(column, row);
    AddSide(object.collisionBuffer.CurrentTMAP_C(), column, row, kSideNone, hotSpotIndex, hit);
}

bool TileMap::TestHotSpots(DynamicObject& object) {
    TMAP_C& record = object.collisionBuffer.CurrentTMAP_C();
    record.ownerUserId = userId;
    bool hit = false;
    if (rows <= 0 || columns <= 0) return false;

    const float w = static_cast<float>(cellSize);
    const Math::Vector2D P = object.position;
    const Math::Vector2D oldP = object.oldPosition;
    const Math::Vector2D move = P - oldP;
    const float zAngle = object.oldOrientation;
    // The object's position on its path once it has reached x (or y); the
    // other coordinate of P when the path does not run along that axis.
    auto onPathAtX = [&](float x) { return move.x != 0.0f ? oldP.y + (x - oldP.x) / move.x * move.y : P.y; };
    auto onPathAtY = [&](float y) { return move.y != 0.0f ? oldP.x + (y - oldP.y) / move.y * move.x : P.x; };

    const std::size_t count = HotSpotCount(object);
    for (std::size_t i = 0; i < count; ++i) {
        const Math::Vector2D* oldPoint = object.oldHotSpots[i];
        const Math::Vector2D* point = object.currentHotSpots[i];
        if (!oldPoint || !point) continue;
        const int32_t index = static_cast<int32_t>(i);
        const Math::Vector2D D = *point - P;
        const Math::Vector2D oldLocal = *oldPoint - position;
        const Math::Vector2D local = *point - position;
        // Old and new cells of the point are clamped to the grid, so a point that left the grid
        // still counts as being in a border cell.
        int32_t c0 = IndexOf(oldLocal.x), r0 = IndexOf(oldLocal.y);
        int32_t c1 = IndexOf(local.x), r1 = IndexOf(local.y);
        ClampToGrid(c0, r0);
        ClampToGrid(c1, r1);

        const int32_t horizontal = c0 < c1 ? kSideRight : (c1 < c0 ? kSideLeft : kSideNone);
        const int32_t vertical = r0 < r1 ? kSideTop : (r1 < r0 ? kSideBottom : kSideNone);

        // Entries for a crossing of a vertical face (right or left) into
        // `column`, or of a horizontal face (top or bottom) into `row`.
        auto horizontalCrossing = [&](int32_t column, int32_t row, int32_t side) {
            // Moving right enters `column` through its left face at column * w. Moving left enters
            // through its right face at (column + 1) * w. Top and bottom work the same way below.
            const float face = position.x + static_cast<float>(side == kSideRight ? column : column + 1) * w;
            // Subtracting the hot spot's offset from the object gives the object's x at the moment
            // the point lies on the face.
            const float x = face - D.x;
            AddCrossing(record, column, row, side, index, {side == kSideRight ? -1.0f : 1.0f, 0.0f}, {x, onPathAtX(x)},
                        zAngle, hit);
        };
        auto verticalCrossing = [&](int32_t column, int32_t row, int32_t side) {
            const float face = position.y + static_cast<float>(side == kSideTop ? row : row + 1) * w;
            const float y = face - D.y;
            AddCrossing(record, column, row, side, index, {0.0f, side == kSideTop ? -1.0f : 1.0f}, {onPathAtY(y), y},
                        zAngle, hit);
        };

        // One side, or a corner (the sum of two).
        const int32_t kind = horizontal + vertical;
        switch (kind) {
            // The point stayed in its cell, so only a static test of that cell is made.
            case kSideNone: TestHotSpot(object, index, hit); break;
            case kSideRight:
            case kSideLeft: {
                const float face = position.x + static_cast<float>(kind == kSideRight ? c1 : c1 + 1) * w;
                AddCrossing(record, c1, r1, kind, index, {kind == kSideRight ? -1.0f : 1.0f, 0.0f}, {face - D.x, P.y},
                            zAngle, hit);
                break;
            }
            case kSideTop:
            case kSideBottom: {
                const float face = position.y + static_cast<float>(kind == kSideTop ? r1 : r1 + 1) * w;
                AddCrossing(record, c1, r1, kind, index, {0.0f, kind == kSideTop ? -1.0f : 1.0f}, {P.x, face - D.y},
                            zAngle, hit);
                break;
            }
            default: {
                // The corner of the new cell that the point approaches, local.
                const float cornerX = static_cast<float>(horizontal == kSideRight ? c1 : c1 + 1) * w;
                const float cornerY = static_cast<float>(vertical == kSideTop ? r1 : r1 + 1) * w;
                const float dx = local.x - oldLocal.x;
                const float dy = local.y - oldLocal.y;
                // Negative: the path meets the corner's x before its y (the
                // vertical face first); positive: the horizontal face first.
                float a = dy * (cornerX - oldLocal.x) - dx * (cornerY - oldLocal.y);
                if ((dx > 0.0f) != (dy > 0.0f)) a = -a;
                if (a < 0.0f) {
                    // The vertical face is crossed first, into (c1,r0), then the horizontal face,
                    // into (c1,r1).
                    horizontalCrossing(c1, r0, horizontal);
                    verticalCrossing(c1, r1, vertical);
                } else if (a > 0.0f) {
                    verticalCrossing(c0, r1, vertical);
                    horizontalCrossing(c1, r1, horizontal);
                } else {
                    // A path through the corner exactly gives one entry. Its side is the sum of
                    // the two sides, and its normal points back along both axes.
                    const Math::Vector2D normal(horizontal == kSideRight ? -1.0f : 1.0f,
                                                vertical == kSideTop ? -1.0f : 1.0f);
                    const Math::Vector2D where(position.x + cornerX - D.x, position.y + cornerY - D.y);
                    AddCrossing(record, c1, r1, kind, index, normal, where, zAngle, hit);
                }
                break;
            }
        }
    }
    return hit;
}

// Null points are skipped. Answers of kNoCellId are dropped, including used cells with no tile and
// cells whose tag byte is 255.
Core::Vector<uint8_t> TileMap::GetCollidedCellsIdsWithHotSpots(const DynamicObject& object, int32_t direction) const {
    Core::Vector<uint8_t> ids;
    for (const Math::Vector2D* point : object.currentHotSpots) {
        if (!point) continue;
        uint8_t id = GetCollidedCellId(*point, direction);
        if (id != kNoCellId) ids.push_back(id);
    }
    return ids;
}

// Scans the edge row or column of the current rectangle named by the direction, clipped to the
// grid. A corner direction scans both an edge row and an edge column, so the cell where they meet
// is added twice when it is used.
Core::Vector<uint8_t> TileMap::GetCollidedCellsIdsWithBoundingRectangle(const DynamicObject& object,
                                                                        int32_t direction) const {
    Core::Vector<uint8_t> ids;
    if (rows <= 0 || columns <= 0) return ids;
    const VyxRect r = ToLocal(object.currentBounds, position);
    const int32_t left = IndexOf(r.left), right = IndexOf(r.right);
    const int32_t bottom = IndexOf(r.bottom), top = IndexOf(r.top);
    auto row = [&](int32_t y) {
        if (y < 0 || y >= rows) return;
        ForRange(left, right, columns, [&](int32_t x) {
            // Never null here: the row was checked and ForRange keeps the column on the grid.
            const Cell* cell = GetCell(x, y);
            if (cell->isUsed) ids.push_back(cell->Id());
        });
    };
    auto column = [&](int32_t x) {
        if (x < 0 || x >= columns) return;
        ForRange(bottom, top, rows, [&](int32_t y) {
            const Cell* cell = GetCell(x, y);
            if (cell->isUsed) ids.push_back(cell->Id());
        });
    };
    switch (direction) {
        case 1: row(top); break;
        case 2: row(bottom); break;
        case 3: column(left); break;
        case 4: column(right); break;
        case 5: row(top), column(right); break;
        case 6: row(bottom), column(right); break;
        case 7: row(top), column(left); break;
        case 8: row(bottom), column(left); break;
        default: break;
    }
    return ids;
}

}  // namespace Collision2D
