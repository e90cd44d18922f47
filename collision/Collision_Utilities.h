#pragma once
// Collision geometry utilities: the axis-aligned rectangle VyxRect and the
// partition grid that sorts a layer's objects into cells.
#include <cstdint>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Math_LineSegment2D.h"

namespace Core {
class File;
}

namespace Collision2D {

// trunc(value) as an int32, saturated at the int32 range; NaN gives 0. Far
// away coordinates map to far away cells without an out-of-range conversion.
int32_t TruncToInt(double value);

// A list read back from a saved record keeps its saved entries and at most
// this many spare ones. Spare room has no bytes behind it in the file, so a
// small damaged record could otherwise claim gigabytes; lists grow when they
// fill, so less spare room changes no result.
constexpr int32_t kMaxLoadedSpare = 32;
// The capacity a list read back is given: the saved one, lowered to
// count + kMaxLoadedSpare.
int32_t LoadedCapacity(int32_t savedCapacity, int32_t count);

// Axis-aligned rectangle; y grows upward, so a well-formed rectangle has
// bottom <= top and left <= right.
class VyxRect : public Core::Base {
public:
    float top = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    VyxRect() = default;
    VyxRect(float t, float l, float r, float b) : top(t), left(l), right(r), bottom(b) {}
    VyxRect(const VyxRect&) = default;
    VyxRect& operator=(const VyxRect&) = default;

    // A copy the script owns, metatable "VyxRect".
    void PushToScript(lua_State* state) override;

    // Four float32: top, left, right, bottom.
    void Write(Core::File& file) const;
    void Read(Core::File& file);

    // Closed-interval overlap on both axes: rectangles that only touch overlap.
    static bool Intersects(const VyxRect& a, const VyxRect& b);
    // The overlap of a and b, written in every case; true only when it is at
    // least one unit wide and one unit high (after truncation toward zero).
    static bool Intersection(const VyxRect& a, const VyxRect& b, VyxRect& out);
    // The smallest rectangle holding a and b.
    static void Union(const VyxRect& a, const VyxRect& b, VyxRect& out);
    // Bounds of `source` turned about (0, 0) by `angle` degrees
    // (counter-clockwise), then moved by (x, y). 0 and 360 degrees only move.
    static void RotatedBounds(const VyxRect& source, VyxRect& out, float x, float y, float angle);

    bool operator==(const VyxRect& o) const {
        return top == o.top && left == o.left && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const VyxRect& o) const { return !(*this == o); }
};

// One cell of the partition grid: three growable slot lists and its four
// sides in grid-local coordinates.
class PartitionCell {
public:
    struct SlotList {
        int32_t capacity = 0;
        int32_t* ids = nullptr;  // owned; null while capacity is 0
        int32_t count = 0;
    };

    SlotList dynamicIds;       // dynamic objects whose swept bounds cover the cell
    SlotList staticCircleIds;  // static circles
    SlotList staticLineSegmentIds;
    Math::LineSegment2D topEdge;
    Math::LineSegment2D leftEdge;
    Math::LineSegment2D rightEdge;
    Math::LineSegment2D bottomEdge;

    PartitionCell() = default;
    PartitionCell(const PartitionCell&) = delete;
    PartitionCell& operator=(const PartitionCell&) = delete;
    ~PartitionCell();

    // Appends, growing the array by 10 entries when it is full.
    static void Append(SlotList& list, int32_t slot);
    static bool Contains(const SlotList& list, int32_t slot);

    // Per list (dynamic, circles, segments): int32 capacity, int32 count and
    // count ids; then the edges top, left, right, bottom (4 float32 each).
    void Write(Core::File& file) const;
    // Capacities are lowered to count + kMaxLoadedSpare. Damaged counts fail
    // the file and leave the lists empty.
    void Read(Core::File& file);
};

// Uniform grid of a collision layer. Cell [c][r] covers x from
// origin.x + c * cellSize and y from origin.y + r * cellSize.
class PartitionGrid {
public:
    Math::Vector2D origin;
    int32_t width = 0;  // the area the grid was built for (kept and saved)
    int32_t height = 0;
    int32_t rows = 0;     // cells along y
    int32_t columns = 0;  // cells along x
    float cellSize = 0.0f;
    PartitionCell** cells = nullptr;  // columns pointers to rows cells; null when not built

    // Largest number of cells a grid may hold (built or read back).
    static constexpr int64_t kMaxCells = 1 << 20;

    PartitionGrid() = default;
    PartitionGrid(const PartitionGrid&) = delete;
    PartitionGrid& operator=(const PartitionGrid&) = delete;
    ~PartitionGrid();

    // Frees the old cells and builds rows x columns empty cells with their
    // sides (measured from (0, 0), not from the origin). When rows x columns
    // is above kMaxCells, the cell size grows by the smallest whole factor
    // that brings the count within it (rows and columns shrink to cover the
    // same area). A row or column count below 1 keeps no cells.
    void Build(const Math::Vector2D& gridOrigin, int32_t gridWidth, int32_t gridHeight, int32_t gridRows,
               int32_t gridColumns, int32_t gridCellSize);
    bool HasCells() const { return cells != nullptr; }
    PartitionCell& Cell(int32_t column, int32_t row) { return cells[column][row]; }
    const PartitionCell& Cell(int32_t column, int32_t row) const { return cells[column][row]; }

    // The cell of a point, clamped into the grid.
    void CellOf(float x, float y, int32_t& column, int32_t& row) const;
    // Dynamic count of every cell := 0 (the arrays stay). Only the cells
    // that hold dynamic ids are visited, so the cost does not grow with the
    // grid's size.
    void ClearDynamicIds();
    // No clamping and no duplicate check: the cell comes from CellOf.
    void AddDynamicId(int32_t column, int32_t row, int32_t slot);
    // The cells that hold dynamic ids, as column x rows + row, in the order
    // columns outer, rows inner.
    const Core::Vector<int32_t>& OccupiedCells();
    // Clamp the cell into the grid; a slot the cell holds already is ignored.
    void AddStaticCircleId(int32_t column, int32_t row, int32_t slot);
    void AddStaticLineSegmentId(int32_t column, int32_t row, int32_t slot);

    // Origin, width, height, rows, columns, cell size, then every cell,
    // columns outer, rows inner.
    void Write(Core::File& file) const;
    // Damaged sizes or counts fail the file and leave the grid without cells.
    void Read(Core::File& file);
    void DestroyCells();

private:
    void AllocateCells();
    void ClampCell(int32_t& column, int32_t& row) const;

    // Cells whose dynamic list is not empty, each once (column x rows +
    // row); sorted when occupiedSorted.
    Core::Vector<int32_t> occupied;
    bool occupiedSorted = true;
};

}  // namespace Collision2D
