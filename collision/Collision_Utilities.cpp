/*
 * Carries out the helpers declared in the header: saturating truncation to int32, reading and
 * writing VyxRect and testing two of them for overlap, union and rotated bounds, growable slot
 * lists of PartitionCell, and the grid of cells. Build or Read creates a columns-by-rows array of
 * cells. CellOf maps a point to a clamped cell. Dynamic ids are added each step through
 * AddDynamicId and dropped by ClearDynamicIds, while static ids are added with a duplicate check.
 * The grid records which cells hold dynamic ids in `occupied`, so clearing and listing visit only
 * those cells. Read checks counts against kMaxCells and against the bytes left before it allocates
 * anything.
 */
#include "Collision_Utilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core_File.h"

namespace Collision2D {

int32_t TruncToInt(double value) {
    // `value == value` is false only for NaN, so NaN gives 0. The other cases: 3e9 gives
    // INT32_MAX, -1.5 gives -1 and 2.9 gives 2, since the cast truncates toward zero.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t LoadedCapacity(int32_t savedCapacity, int32_t count) {
    // The sum is taken in int64, so a count near INT32_MAX cannot overflow. Saved 1000 with count
    // 5 gives 37; saved 20 with count 5 keeps 20.
    const int64_t most = static_cast<int64_t>(count) + kMaxLoadedSpare;
    return savedCapacity > most ? static_cast<int32_t>(most) : savedCapacity;
}

void VyxRect::Write(Core::File& file) const {
    // This field order must match Read.
    file.WriteFloat(top);
    file.WriteFloat(left);
    file.WriteFloat(right);
    file.WriteFloat(bottom);
}

void VyxRect::Read(Core::File& file) {
    top = file.ReadFloat();
    left = file.ReadFloat();
    right = file.ReadFloat();
    bottom = file.ReadFloat();
}

bool VyxRect::Intersects(const VyxRect& a, const VyxRect& b) {
    // On each axis, the rectangles overlap when b's right edge lies within a, when b's left edge
    // lies within a, or when a lies inside b. With a = [0, 10] and b = [10, 20], b.left = 10 falls
    // in a, so rectangles that only touch count. The y test does the same with bottom and top.
    bool x = (a.left <= b.right && b.right <= a.right) || (a.left <= b.left && b.left <= a.right) ||
             (b.left <= a.left && a.right <= b.right);
    bool y = (a.bottom <= b.bottom && b.bottom <= a.top) || (a.bottom <= b.top && b.top <= a.top) ||
             (b.bottom <= a.bottom && a.top <= b.top);
    return x && y;
}

namespace {
// trunc(v) >= 1 without converting out-of-range values to an integer.
bool AtLeastOneUnit(float v) { return std::trunc(v) >= 1.0f; }
}  // namespace

bool VyxRect::Intersection(const VyxRect& a, const VyxRect& b, VyxRect& out) {
    // out is filled even when the rectangles are apart. With a spanning x 0..5 and b spanning x
    // 10..20, left is 10 and right is 5, so the width is -5 and the result is false. A width of
    // 0.9 truncates to 0, so slivers narrower than one unit are also rejected.
    out.right = std::fmin(a.right, b.right);
    out.bottom = std::fmax(a.bottom, b.bottom);
    out.left = std::fmax(a.left, b.left);
    out.top = std::fmin(a.top, b.top);
    return AtLeastOneUnit(out.right - out.left) && AtLeastOneUnit(out.top - out.bottom);
}

void VyxRect::Union(const VyxRect& a, const VyxRect& b, VyxRect& out) {
    // With y growing upward, top takes the larger value and bottom the smaller.
    float t = a.top > b.top ? a.top : b.top;
    float bo = a.bottom < b.bottom ? a.bottom : b.bottom;
    float l = a.left < b.left ? a.left : b.left;
    float r = a.right > b.right ? a.right : b.right;
    out.top = t;
    out.bottom = bo;
    out.left = l;
    out.right = r;
}

void VyxRect::RotatedBounds(const VyxRect& source, VyxRect& out, float x, float y, float angle) {
    VyxRect r;
    // This is an exact float comparison, so 720 or -360 still take the rotation path and only
    // match the source up to rounding.
    if (angle == 0.0f || angle == 360.0f) {
        r = source;
    } else {
        // Converts degrees to radians (pi / 180).
        float radians = angle * 0.017453292f;
        float c = std::cos(radians);
        float s = std::sin(radians);
        // The corners are top-right, top-left, bottom-left and bottom-right. All four are turned
        // because the extremes of a rotated rectangle lie at its corners.
        const float cornersX[4] = {source.right, source.left, source.left, source.right};
        const float cornersY[4] = {source.top, source.top, source.bottom, source.bottom};
        // Running bounds start at the float range limits, so no world size
        // clips them.
        float minX = std::numeric_limits<float>::max();
        float minY = std::numeric_limits<float>::max();
        float maxX = std::numeric_limits<float>::lowest();
        float maxY = std::numeric_limits<float>::lowest();
        for (int i = 0; i < 4; ++i) {
            // Counter-clockwise rotation about (0, 0). At 90 degrees, the corner (1, 0) goes to
            // (0, 1).
            float px = c * cornersX[i] - s * cornersY[i];
            float py = s * cornersX[i] + c * cornersY[i];
            if (px < minX) minX = px;
            if (px > maxX) maxX = px;
            if (py < minY) minY = py;
            if (py > maxY) maxY = py;
        }
        r.top = maxY;
        r.bottom = minY;
        r.left = minX;
        r.right = maxX;
    }
    // The offset is added after the rotation on both paths.
    out.top = r.top + y;
    out.bottom = r.bottom + y;
    out.left = r.left + x;
    out.right = r.right + x;
}

}  // namespace Collision2D

// ------------------------------------------------------------ PartitionCell

namespace Collision2D {

namespace {
constexpr int32_t kCellGrowth = 10;
// Saved size of an empty cell: three (capacity, count) pairs and four edges.
constexpr std::size_t kEmptyCellSize = 3 * 8 + 4 * 16;

// Resets the list to the empty default (null ids, capacity 0, count 0), which Append and ReadList
// rely on.
void FreeList(PartitionCell::SlotList& list) {
    delete[] list.ids;
    list.ids = nullptr;
    list.capacity = 0;
    list.count = 0;
}

void WriteList(Core::File& file, const PartitionCell::SlotList& list) {
    file.WriteInt32(list.capacity);
    file.WriteInt32(list.count);
    // Only `count` ids are written, not `capacity` of them; ReadList reads back exactly `count`.
    for (int32_t i = 0; i < list.count; ++i) file.WriteInt32(list.ids[i]);
}

bool ReadList(Core::File& file, PartitionCell::SlotList& list) {
    // Freeing first means that every early return leaves the list empty.
    FreeList(list);
    int32_t capacity = file.ReadInt32();
    int32_t count;
    if (file.HasFailed() || !file.ReadCount(count, 4)) return false;
    // A capacity below the count fails the file; for example, capacity 3 with count 5.
    if (capacity < count) {
        file.SetFailed();
        return false;
    }
    capacity = LoadedCapacity(capacity, count);
    // A capacity of 0 leaves ids null, as SlotList requires. The spare entries are
    // zero-initialised.
    if (capacity > 0) list.ids = new int32_t[static_cast<std::size_t>(capacity)]();
    list.capacity = capacity;
    // A read that fails partway through this loop is caught by the HasFailed check in the return.
    for (int32_t i = 0; i < count; ++i) list.ids[i] = file.ReadInt32();
    list.count = count;
    return !file.HasFailed();
}
}  // namespace

PartitionCell::~PartitionCell() {
    FreeList(dynamicIds);
    FreeList(staticCircleIds);
    FreeList(staticLineSegmentIds);
}

void PartitionCell::Append(SlotList& list, int32_t slot) {
    // A full list gets a new array 10 entries larger (capacity 0 becomes 10, then 20), keeps the
    // first count entries and frees the old array.
    if (list.count >= list.capacity) {
        int32_t capacity = list.capacity + kCellGrowth;
        int32_t* ids = new int32_t[static_cast<std::size_t>(capacity)]();
        for (int32_t i = 0; i < list.count; ++i) ids[i] = list.ids[i];
        delete[] list.ids;
        list.ids = ids;
        list.capacity = capacity;
    }
    list.ids[list.count++] = slot;
}

// Linear scan over the first count entries. It is used by the static adds to skip duplicates.
bool PartitionCell::Contains(const SlotList& list, int32_t slot) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.ids[i] == slot) return true;
    return false;
}

// The order (three lists, then the edges top, left, right, bottom) must match Read.
void PartitionCell::Write(Core::File& file) const {
    WriteList(file, dynamicIds);
    WriteList(file, staticCircleIds);
    WriteList(file, staticLineSegmentIds);
    topEdge.Write(file);
    leftEdge.Write(file);
    rightEdge.Write(file);
    bottomEdge.Write(file);
}

void PartitionCell::Read(Core::File& file) {
    // The || stops at the first list that fails. All three are then freed, so no partly read lists
    // remain and the edges are not read.
    if (!ReadList(file, dynamicIds) || !ReadList(file, staticCircleIds) || !ReadList(file, staticLineSegmentIds)) {
        FreeList(dynamicIds);
        FreeList(staticCircleIds);
        FreeList(staticLineSegmentIds);
        return;
    }
    topEdge.Read(file);
    leftEdge.Read(file);
    rightEdge.Read(file);
    bottomEdge.Read(file);
}

// ------------------------------------------------------------ PartitionGrid

PartitionGrid::~PartitionGrid() { DestroyCells(); }

void PartitionGrid::DestroyCells() {
    // Clears the record of occupied cells together with the cells. rows and columns are left as
    // they are; callers reset them.
    occupied.clear();
    occupiedSorted = true;
    if (!cells) return;
    // Frees columns-many arrays, so it must run while `columns` still describes the allocated
    // array.
    for (int32_t c = 0; c < columns; ++c) delete[] cells[c];
    delete[] cells;
    cells = nullptr;
}

void PartitionGrid::AllocateCells() {
    // The column pointers start null, then each column gets `rows` cells, addressed cells[c][r].
    cells = new PartitionCell*[static_cast<std::size_t>(columns)]();
    for (int32_t c = 0; c < columns; ++c) cells[c] = new PartitionCell[static_cast<std::size_t>(rows)];
}

namespace {
bool CellCountIsValid(int32_t rows, int32_t columns) {
    // The product is taken in int64 so it cannot overflow. 2000 x 2000 = 4,000,000 is above
    // kMaxCells (1,048,576) and is rejected.
    return rows >= 1 && columns >= 1 &&
           static_cast<int64_t>(rows) * static_cast<int64_t>(columns) <= PartitionGrid::kMaxCells;
}
}  // namespace

namespace {
// Ceiling division for a >= 0 and b > 0: CeilDiv(7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The smallest whole factor k >= 1 by which cells must grow so that the
// area of rows x columns cells takes at most kMaxCells.
int64_t GrowthFactor(int64_t rows, int64_t columns) {
    if (rows * columns <= PartitionGrid::kMaxCells) return 1;
    // The square root gives a starting estimate and the loop corrects its rounding. For 3000 x
    // 2000 = 6,000,000 cells, sqrt(5.72) gives k = 2. That leaves 1500 x 1000 = 1,500,000 cells,
    // still too many, so k becomes 3: 1000 x 667 = 667,000 fits.
    int64_t k = static_cast<int64_t>(std::sqrt(static_cast<double>(rows) * static_cast<double>(columns) /
                                               static_cast<double>(PartitionGrid::kMaxCells)));
    // k = 1 was already ruled out by the test above.
    if (k < 2) k = 2;
    while (CeilDiv(rows, k) * CeilDiv(columns, k) > PartitionGrid::kMaxCells) ++k;
    return k;
}
}  // namespace

void PartitionGrid::Build(const Math::Vector2D& gridOrigin, int32_t gridWidth, int32_t gridHeight, int32_t gridRows,
                          int32_t gridColumns, int32_t gridCellSize) {
    // Runs before rows and columns change, so the old arrays are freed with their own column
    // count.
    DestroyCells();
    origin = gridOrigin;
    width = gridWidth;
    height = gridHeight;
    cellSize = static_cast<float>(gridCellSize);
    // With no rows or columns, the grid has 0 x 0 cells and cells stays null.
    if (gridRows < 1 || gridColumns < 1) {
        rows = 0;
        columns = 0;
        return;
    }
    // Too many cells: they grow by a whole factor until the grid fits, and
    // still cover the area asked for. Refusing the grid would leave the
    // layer without any collision.
    const int64_t k = GrowthFactor(gridRows, gridColumns);
    rows = static_cast<int32_t>(CeilDiv(gridRows, k));
    columns = static_cast<int32_t>(CeilDiv(gridColumns, k));
    // The size is computed in double. A cell size of 16 with k = 3 gives 48.
    cellSize = static_cast<float>(static_cast<double>(gridCellSize) * static_cast<double>(k));
    AllocateCells();
    const float s = cellSize;
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            PartitionCell& cell = cells[c][r];
            // The edges are grid-local, measured from (0, 0). With s = 16, cell c = 1, r = 0 spans
            // x 16..32 and y 0..16. The four edges run top left to right, right downward, bottom
            // right to left and left upward.
            float x0 = static_cast<float>(c) * s, x1 = static_cast<float>(c + 1) * s;
            float y0 = static_cast<float>(r) * s, y1 = static_cast<float>(r + 1) * s;
            cell.topEdge = Math::LineSegment2D({x0, y1}, {x1, y1});
            cell.leftEdge = Math::LineSegment2D({x0, y0}, {x0, y1});
            cell.rightEdge = Math::LineSegment2D({x1, y1}, {x1, y0});
            cell.bottomEdge = Math::LineSegment2D({x1, y0}, {x0, y0});
        }
    }
}

void PartitionGrid::CellOf(float x, float y, int32_t& column, int32_t& row) const {
    // With origin.x = 100 and cellSize 16: x = 140 gives 40 / 16 = 2.5, so column 2. x = 60 gives
    // -2.5, truncated to -2 and clamped to 0.
    column = TruncToInt((x - origin.x) / cellSize);
    row = TruncToInt((y - origin.y) / cellSize);
    ClampCell(column, row);
}

void PartitionGrid::ClampCell(int32_t& column, int32_t& row) const {
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    if (column >= columns) column = columns - 1;
    if (row >= rows) row = rows - 1;
}

void PartitionGrid::ClearDynamicIds() {
    // An index decodes as column = index / rows and row = index % rows, the inverse of column *
    // rows + row. Only the counts are reset, so each array keeps its capacity for the next step.
    for (int32_t index : occupied) cells[index / rows][index % rows].dynamicIds.count = 0;
    occupied.clear();
    occupiedSorted = true;
}

void PartitionGrid::AddDynamicId(int32_t column, int32_t row, int32_t slot) {
    PartitionCell::SlotList& list = cells[column][row].dynamicIds;
    // A cell is recorded only when its list goes from empty to non-empty, so it appears once per
    // step. With rows = 10, cell (2, 3) gives 23; a later (1, 5) gives 15, which clears
    // occupiedSorted.
    if (list.count == 0) {
        const int32_t index = column * rows + row;
        if (occupiedSorted && !occupied.empty() && occupied.back() > index) occupiedSorted = false;
        occupied.push_back(index);
    }
    PartitionCell::Append(list, slot);
}

const Core::Vector<int32_t>& PartitionGrid::OccupiedCells() {
    // The list is sorted only when asked for and out of order. Ascending index means columns
    // outer, rows inner.
    if (!occupiedSorted) {
        std::sort(occupied.begin(), occupied.end());
        occupiedSorted = true;
    }
    return occupied;
}

void PartitionGrid::AddStaticCircleId(int32_t column, int32_t row, int32_t slot) {
    // Does nothing before the grid has cells. Clamping puts positions outside the grid into the
    // edge cells.
    if (!cells) return;
    ClampCell(column, row);
    PartitionCell::SlotList& list = cells[column][row].staticCircleIds;
    if (!PartitionCell::Contains(list, slot)) PartitionCell::Append(list, slot);
}

void PartitionGrid::AddStaticLineSegmentId(int32_t column, int32_t row, int32_t slot) {
    if (!cells) return;
    ClampCell(column, row);
    PartitionCell::SlotList& list = cells[column][row].staticLineSegmentIds;
    if (!PartitionCell::Contains(list, slot)) PartitionCell::Append(list, slot);
}

void PartitionGrid::Write(Core::File& file) const {
    file.WriteFloat(origin.x);
    file.WriteFloat(origin.y);
    file.WriteInt32(width);
    file.WriteInt32(height);
    file.WriteInt32(rows);
    file.WriteInt32(columns);
    file.WriteFloat(cellSize);
    // A grid without cells writes only its header, and Read turns its 0 rows and columns back into
    // a grid without cells.
    if (!cells) return;
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) cells[c][r].Write(file);
}

void PartitionGrid::Read(Core::File& file) {
    DestroyCells();
    origin.x = file.ReadFloat();
    origin.y = file.ReadFloat();
    width = file.ReadInt32();
    height = file.ReadInt32();
    int32_t gridRows = file.ReadInt32();
    int32_t gridColumns = file.ReadInt32();
    cellSize = file.ReadFloat();
    // rows and columns stay 0 until the counts pass validation, so every early return leaves an
    // empty grid.
    rows = 0;
    columns = 0;
    if (file.HasFailed()) return;
    if (gridRows == 0 || gridColumns == 0) return;  // a grid that was never built
    // Every cell takes at least kEmptyCellSize bytes.
    if (!CellCountIsValid(gridRows, gridColumns) ||
        static_cast<uint64_t>(gridRows) * static_cast<uint64_t>(gridColumns) > file.BytesLeft() / kEmptyCellSize) {
        // kEmptyCellSize is 3 * 8 + 4 * 16 = 88 bytes per cell. With 1000 bytes left, at most 11
        // cells can have data behind them. Negative counts fail CellCountIsValid before the
        // unsigned product is formed.
        file.SetFailed();
        return;
    }
    rows = gridRows;
    columns = gridColumns;
    AllocateCells();
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            cells[c][r].Read(file);
            if (file.HasFailed()) {
                // One damaged cell discards the whole grid. DestroyCells also clears the occupied
                // entries already recorded.
                DestroyCells();
                rows = 0;
                columns = 0;
                return;
            }
            // Saved dynamic ids stay until the next step clears them.
            if (cells[c][r].dynamicIds.count > 0) occupied.push_back(c * rows + r);
        }
    }
}

}  // namespace Collision2D
