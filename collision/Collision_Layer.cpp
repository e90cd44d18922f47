// Collision layer: slot tables, static shape registration in the grid, the
// per-frame step, and the saved record.
#include "Collision_Layer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Collision_CollisionId.h"
#include "Collision_Swept.h"
#include "Core_File.h"
#include "PAL_System.h"

namespace Collision2D {

namespace {

// Each layer built by the default constructor takes the current value as its layerIndex and then
// increments it. Being 8 bits, the 257th such layer gets 0 again. Save writes the counter and Load
// restores it.
uint8_t g_layerCounter = 0;

// Largest slot table a saved record may ask for.
constexpr int32_t kMaxLoadedCapacity = 1 << 20;
// Lower bounds of the saved records, used to bound counts by the bytes left.
constexpr std::size_t kMinDynamicRecord = 300;
// Each remaining object must have at least this many bytes left. With 1000 bytes left and this
// bound of 30, a record may claim at most 33 circles.
constexpr std::size_t kMinCircleRecord = 4 + 12 + 4 + 4 + 4 + 1 + 1;
constexpr std::size_t kMinSegmentRecord = 4 + 16 + 4 + 4 + 4 + 1 + 1;
constexpr std::size_t kMinTileMapRecord = 4 + 4 + 4 + 16 + 8 + 1 + 6 * 4;

// True when a table's next new slot (its count) still gets an id.
bool HasSlotFor(int32_t kind, int32_t count) { return count <= CollisionId::MaxSlot(kind); }

// The id of a stored object; 0 when its slot has none.
uint32_t IdOf(int32_t kind, int32_t slot, uint8_t layer, uint8_t z) {
    uint32_t id;
    CollisionId::TryPack(kind, slot, layer, z, id);
    return id;
}

template <class T>
void DeleteTable(Core::Vector<T*>& table, int32_t count) {
    // Slot 0 is never used, so deletion starts at 1. The loop is bounded by both the count and the
    // table's size, so a table shorter than its count is not read past its end.
    for (int32_t slot = 1; slot < count && static_cast<std::size_t>(slot) < table.size(); ++slot) {
        delete table[static_cast<std::size_t>(slot)];
        table[static_cast<std::size_t>(slot)] = nullptr;
    }
}

// Written as a count followed by the slots in list order. ReadFreeList reads the same layout.
void WriteFreeList(Core::File& file, const Core::List<int32_t>& list) {
    file.WriteInt32(static_cast<int32_t>(list.size()));
    for (int32_t slot : list) file.WriteInt32(slot);
}

bool ReadFreeList(Core::File& file, Core::List<int32_t>& list) {
    list.clear();
    int32_t n;
    if (!file.ReadCount(n, 4)) return false;
    for (int32_t i = 0; i < n; ++i) list.push_back(file.ReadInt32());
    // A read that fails part-way through the list shows up here through the file's failure state.
    return !file.HasFailed();
}

// Free slots must name distinct slots of the table (1 to count - 1).
bool FreeListFits(const Core::List<int32_t>& list, int32_t count) {
    // With count 5, the list {2, 4} passes. {0}, {5} and {2, 2} all fail: the first two are out of
    // range, and the last repeats a slot.
    Core::Vector<uint8_t> seen(static_cast<std::size_t>(count > 0 ? count : 0), 0);
    for (int32_t slot : list) {
        if (slot < 1 || slot >= count || seen[static_cast<std::size_t>(slot)]) return false;
        seen[static_cast<std::size_t>(slot)] = 1;
    }
    return true;
}

// A linear search. ReadObjects calls it once per slot, so loading costs count times the free-list
// length.
bool IsFree(const Core::List<int32_t>& list, int32_t slot) {
    for (int32_t s : list)
        if (s == slot) return true;
    return false;
}

}  // namespace

uint8_t CollisionLayer::GetLayerCounter() { return g_layerCounter; }
void CollisionLayer::SetLayerCounter(uint8_t value) { g_layerCounter = value; }

// ------------------------------------------------------------------ Lifetime

CollisionLayer::CollisionLayer()
    : dynamicObjects(kDynamicStep, nullptr),
      circles(kStaticStep, nullptr),
      lineSegments(kStaticStep, nullptr),
      tileMaps(kStaticStep, nullptr),
      layerIndex(g_layerCounter++) {
    // A default partition is built, so a new layer has cells before SetPartition is called.
    grid.Build(Math::Vector2D(0, 0), 640, 480, 4, 6, 100);
}

// The load constructor leaves the tables empty and does not take a layer index. ReadRecord sets
// the counts and layerIndex from the file.
CollisionLayer::CollisionLayer(ForLoadTag) {}

CollisionLayer::~CollisionLayer() { DestroyAll(); }

// Empties every table, free list and stamp list and drops the grid cells. It does not reset the
// counts: Load and ReadRecord set them back to 1.
void CollisionLayer::DestroyAll() {
    DeleteTable(dynamicObjects, dynamicCount);
    dynamicObjects.clear();
    DeleteTable(circles, circleCount);
    circles.clear();
    DeleteTable(lineSegments, segmentCount);
    lineSegments.clear();
    DeleteTable(tileMaps, tileMapCount);
    tileMaps.clear();
    grid.DestroyCells();
    freeDynamicSlots.clear();
    freeCircleSlots.clear();
    freeSegmentSlots.clear();
    freeTileMapSlots.clear();
    circleStamps.clear();
    segmentStamps.clear();
}

void CollisionLayer::SetPartition(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rows,
                                  int32_t columns, int32_t cellSize) {
    grid.Build(origin, width, height, rows, columns, cellSize);
}

// --------------------------------------------------------------- Slot tables

template <class T>
T* CollisionLayer::At(const Table<T>& table, int32_t count, int32_t slot) {
    // Gives null for slot 0, for a slot at or past the count or the table size, and for a removed
    // slot, whose entry was set to null.
    if (slot < 1 || slot >= count || static_cast<std::size_t>(slot) >= table.size()) return nullptr;
    return table[static_cast<std::size_t>(slot)];
}

DynamicObject* CollisionLayer::GetDynamicObject(int32_t slot) const { return At(dynamicObjects, dynamicCount, slot); }
StaticCollisionCircle* CollisionLayer::GetStaticCircle(int32_t slot) const { return At(circles, circleCount, slot); }
StaticCollisionLineSegment* CollisionLayer::GetStaticLineSegment(int32_t slot) const {
    return At(lineSegments, segmentCount, slot);
}
TileMap* CollisionLayer::GetTileMap(int32_t slot) const { return At(tileMaps, tileMapCount, slot); }

// Only the kind and slot decoded from the id are used, so its layer and z parts do not affect the
// lookup.
MainCollisionObject* CollisionLayer::GetObjectByIndex(uint32_t index) const {
    int32_t kind, slot;
    if (!CollisionId::Decode(index, kind, slot)) return nullptr;
    switch (kind) {
        case kKindDynamicObject: return GetDynamicObject(slot);
        case kKindStaticCircle: return GetStaticCircle(slot);
        case kKindStaticLineSegment: return GetStaticLineSegment(slot);
        case kKindTileMap: return GetTileMap(slot);
        default: return nullptr;
    }
}

// Stores in the count slot; the table grows by `step` once the count
// reaches its size.
template <class T>
int32_t CollisionLayer::Store(Table<T>& table, int32_t& count, int32_t step, T* object) {
    // The first resize covers a table emptied by DestroyAll. Example: with size 8 and count 7,
    // slot 7 is filled, count becomes 8, and the table grows to 8 + step, so size always stays
    // above count afterwards.
    if (static_cast<std::size_t>(count) >= table.size()) table.resize(static_cast<std::size_t>(count) + 1, nullptr);
    const int32_t slot = count;
    table[static_cast<std::size_t>(slot)] = object;
    ++count;
    if (static_cast<std::size_t>(count) >= table.size())
        table.resize(table.size() + static_cast<std::size_t>(step), nullptr);
    return slot;
}

// Only dynamic objects reuse freed slots, oldest first. The other tables always append through
// Store, so their freed slots stay empty.
int32_t CollisionLayer::StoreDynamic(DynamicObject* object) {
    int32_t slot;
    if (!freeDynamicSlots.empty()) {
        slot = freeDynamicSlots.front();
        freeDynamicSlots.pop_front();
        dynamicObjects[static_cast<std::size_t>(slot)] = object;
    } else {
        slot = Store(dynamicObjects, dynamicCount, kDynamicStep, object);
    }
    // The object's slot field must equal its table index, since FindCandidates adds candidates by
    // b->slot.
    object->slot = slot;
    return slot;
}

uint32_t CollisionLayer::AddObject(MainCollisionObject* object, const Math::Vector2D& position) {
    if (!object) return 0;
    switch (object->kind) {
        case kKindDynamicObject: {
            // With a free slot on hand the capacity check is skipped, because no new slot is
            // needed.
            if (freeDynamicSlots.empty() && !HasSlotFor(kKindDynamicObject, dynamicCount)) return 0;
            auto* dynamic = static_cast<DynamicObject*>(object);
            const int32_t slot = StoreDynamic(dynamic);
            dynamic->SetPosition(position);
            return IdOf(kKindDynamicObject, slot, layerIndex, dynamic->z);
        }
        case kKindStaticCircle: {
            // HasStaticSlot also logs the first refusal of each kind.
            if (!HasStaticSlot(kKindStaticCircle, circleCount)) return 0;
            auto* circle = static_cast<StaticCollisionCircle*>(object);
            const int32_t slot = Store(circles, circleCount, kStaticStep, circle);
            // Registration looks the shape up by slot, so it has to come after Store.
            RegisterCircle(slot);
            return IdOf(kKindStaticCircle, slot, layerIndex, circle->z);
        }
        case kKindStaticLineSegment: {
            if (!HasStaticSlot(kKindStaticLineSegment, segmentCount)) return 0;
            auto* segment = static_cast<StaticCollisionLineSegment*>(object);
            const int32_t slot = Store(lineSegments, segmentCount, kStaticStep, segment);
            RegisterLineSegment(slot);
            return IdOf(kKindStaticLineSegment, slot, layerIndex, segment->z);
        }
        case kKindTileMap: {
            if (!HasSlotFor(kKindTileMap, tileMapCount)) return 0;
            auto* map = static_cast<TileMap*>(object);
            const int32_t slot = Store(tileMaps, tileMapCount, kStaticStep, map);
            map->SetPosition(position);
            return IdOf(kKindTileMap, slot, layerIndex, map->z);
        }
        default: return 0;  // kinds 1, 4, 5 and unknown kinds are not stored
    }
}

// Clones get a new slot in this layer. Dynamic objects and tile maps also take the given position
// and user id, while static shape copies keep the source's geometry and ids.
uint32_t CollisionLayer::CloneObject(uint32_t index, const Math::Vector2D& position, int32_t userId) {
    int32_t kind, slot;
    if (!CollisionId::Decode(index, kind, slot)) return 0;
    switch (kind) {
        case kKindDynamicObject: {
            const DynamicObject* source = GetDynamicObject(slot);
            if (!source) return 0;
            if (freeDynamicSlots.empty() && !HasSlotFor(kKindDynamicObject, dynamicCount)) return 0;
            DynamicObject* copy = source->Clone();
            const int32_t newSlot = StoreDynamic(copy);
            copy->SetPosition(position);
            copy->SetUserId(userId);
            return IdOf(kKindDynamicObject, newSlot, layerIndex, copy->z);
        }
        case kKindStaticCircle: {
            const StaticCollisionCircle* source = GetStaticCircle(slot);
            if (!source || !HasStaticSlot(kKindStaticCircle, circleCount)) return 0;
            auto* copy = new (CORE_HERE) StaticCollisionCircle(*source);
            const int32_t newSlot = Store(circles, circleCount, kStaticStep, copy);
            RegisterCircle(newSlot);
            return IdOf(kKindStaticCircle, newSlot, layerIndex, copy->z);
        }
        case kKindStaticLineSegment: {
            const StaticCollisionLineSegment* source = GetStaticLineSegment(slot);
            if (!source || !HasStaticSlot(kKindStaticLineSegment, segmentCount)) return 0;
            auto* copy = new (CORE_HERE) StaticCollisionLineSegment(*source);
            const int32_t newSlot = Store(lineSegments, segmentCount, kStaticStep, copy);
            RegisterLineSegment(newSlot);
            return IdOf(kKindStaticLineSegment, newSlot, layerIndex, copy->z);
        }
        case kKindTileMap: {
            const TileMap* source = GetTileMap(slot);
            if (!source || !HasSlotFor(kKindTileMap, tileMapCount)) return 0;
            auto* copy = new (CORE_HERE) TileMap(*source);
            const int32_t newSlot = Store(tileMaps, tileMapCount, kStaticStep, copy);
            copy->SetPosition(position);
            copy->SetUserId(userId);
            return IdOf(kKindTileMap, newSlot, layerIndex, copy->z);
        }
        default:
            // The reserved kinds clone nothing; slot 0 of them gives 0 as well.
            if (slot == 0) return 0;
            return CollisionId::Pack(index & 0xFFFF, layerIndex, 0);
    }
}

// Deletes the object of a used slot and lists the slot as free.
template <class T>
void CollisionLayer::Remove(Table<T>& table, int32_t count, int32_t slot, Core::List<int32_t>& freeSlots) {
    // At gives null for a slot that was already removed, so a second removal does nothing and the
    // slot is never listed twice. Grid cells may still list a removed static slot, but the static
    // pass skips it because GetStatic* returns null.
    T* object = At(table, count, slot);
    if (!object) return;
    delete object;
    table[static_cast<std::size_t>(slot)] = nullptr;
    freeSlots.push_back(slot);
}

void CollisionLayer::RemoveDynamicObject(int32_t slot) { Remove(dynamicObjects, dynamicCount, slot, freeDynamicSlots); }
void CollisionLayer::RemoveStaticCircle(int32_t slot) { Remove(circles, circleCount, slot, freeCircleSlots); }
void CollisionLayer::RemoveStaticLineSegment(int32_t slot) {
    Remove(lineSegments, segmentCount, slot, freeSegmentSlots);
}
void CollisionLayer::RemoveTileMap(int32_t slot) { Remove(tileMaps, tileMapCount, slot, freeTileMapSlots); }

// The circle and segment tables return to their starting size with count 1. Grid cells keep their
// storage, but their static lists are emptied by setting each count to 0.
void CollisionLayer::ClearStaticShapes() {
    DeleteTable(circles, circleCount);
    DeleteTable(lineSegments, segmentCount);
    circles.assign(kStaticStep, nullptr);
    lineSegments.assign(kStaticStep, nullptr);
    circleCount = 1;
    segmentCount = 1;
    freeCircleSlots.clear();
    freeSegmentSlots.clear();
    circleStamps.clear();
    segmentStamps.clear();
    if (grid.HasCells()) {
        for (int32_t c = 0; c < grid.columns; ++c) {
            for (int32_t r = 0; r < grid.rows; ++r) {
                grid.Cell(c, r).staticCircleIds.count = 0;
                grid.Cell(c, r).staticLineSegmentIds.count = 0;
            }
        }
    }
}

// ------------------------------------------------------- Grid registration

void CollisionLayer::ReportOnce(uint8_t problem, const char* format, ...) {
    // Each problem has one bit. Once the bit is set, later reports of that problem in this layer
    // are dropped. The text is cut to 319 characters.
    if (reportedProblems & problem) return;
    reportedProblems |= problem;
    char text[320];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    PAL::WriteLog(std::string("Collision layer ") + std::to_string(layerIndex) + ": " + text +
                  " (later ones in this layer are not reported)");
}

bool CollisionLayer::HasStaticSlot(int32_t kind, int32_t count) {
    if (HasSlotFor(kind, count)) return true;
    const bool circle = kind == kKindStaticCircle;
    ReportOnce(circle ? kCircleRefused : kSegmentRefused, "a static %s was refused: a layer holds at most %d",
               circle ? "circle" : "segment", static_cast<int>(CollisionId::MaxSlot(kind)));
    return false;
}

void CollisionLayer::RegisterCircle(int32_t slot) {
    const StaticCollisionCircle* shape = GetStaticCircle(slot);
    if (!shape || !shape->geometry) return;
    // Written as !(cellSize > 0) so that a NaN cell size is refused too.
    if (!grid.HasCells() || !(grid.cellSize > 0.0f)) {
        // Circles beyond the grid are clamped into its border cells, so only
        // a layer without cells leaves one out.
        ReportOnce(kCircleOutside, "a static circle at (%g, %g) lies in no cell of the partition and is never tested",
                   static_cast<double>(shape->geometry->center.x), static_cast<double>(shape->geometry->center.y));
        return;
    }
    // Worked relative to the grid origin, in double.
    const double cx = static_cast<double>(shape->geometry->center.x) - grid.origin.x;
    const double cy = static_cast<double>(shape->geometry->center.y) - grid.origin.y;
    const double r = shape->geometry->radius;
    const float s = grid.cellSize;
    bool first = true;
    int32_t lastColumn = 0, lastRow = 0;
    // The perimeter in steps of one degree; each new cell it enters.
    for (float a = 0.0f; static_cast<double>(a) < 6.283185307179586; a += 0.017453292f) {
        const int32_t px = TruncToInt(cx + r * std::cos(static_cast<double>(a)) + 0.5);
        const int32_t py = TruncToInt(cy + r * std::sin(static_cast<double>(a)) + 0.5);
        const int32_t column = TruncToInt(static_cast<float>(px) / s);
        const int32_t row = TruncToInt(static_cast<float>(py) / s);
        // Each sample is compared only with the one before it, so a cell the perimeter leaves and
        // enters again is added again.
        if (first || column != lastColumn || row != lastRow) grid.AddStaticCircleId(column, row, slot);
        first = false;
        lastColumn = column;
        lastRow = row;
    }
}

// The report is logged only when no cell took the segment.
void CollisionLayer::RegisterLineSegment(int32_t slot) {
    const StaticCollisionLineSegment* shape = GetStaticLineSegment(slot);
    if (!shape || !shape->geometry) return;
    if (!PlaceLineSegment(slot, *shape->geometry)) {
        const Math::LineSegment2D& at = *shape->geometry;
        ReportOnce(kSegmentOutside,
                   "a static segment from (%g, %g) to (%g, %g) lies outside the partition and is never tested",
                   static_cast<double>(at.pointA.x), static_cast<double>(at.pointA.y), static_cast<double>(at.pointB.x),
                   static_cast<double>(at.pointB.y));
    }
}

// Cells are scanned over the segment's bounding box, clamped to the grid. A cell takes the slot
// when an endpoint lies in its closed square or the segment crosses or overlaps one of its edges.
// Example: (50, 50) to (250, 50) with cell size 100 gives columns 0 to 2 of row 0: the ends lie in
// cells 0 and 2, and cell 1 is met through its edges.
bool CollisionLayer::PlaceLineSegment(int32_t slot, const Math::LineSegment2D& segment) {
    if (!grid.HasCells() || !(grid.cellSize > 0.0f)) return false;
    const float s = grid.cellSize;
    const Math::Vector2D a = segment.pointA - grid.origin;
    const Math::Vector2D b = segment.pointB - grid.origin;
    const Math::LineSegment2D local(a, b);
    int32_t firstColumn = TruncToInt(std::fmin(a.x, b.x) / s);
    int32_t lastColumn = TruncToInt(std::fmax(a.x, b.x) / s);
    int32_t firstRow = TruncToInt(std::fmin(a.y, b.y) / s);
    int32_t lastRow = TruncToInt(std::fmax(a.y, b.y) / s);
    // A segment wholly left of the grid, from x = -300 to -200, gives first column 0 and last
    // column -2 after clamping, so the loop does not run and false is returned.
    if (firstColumn < 0) firstColumn = 0;
    if (firstRow < 0) firstRow = 0;
    if (lastColumn > grid.columns - 1) lastColumn = grid.columns - 1;
    if (lastRow > grid.rows - 1) lastRow = grid.rows - 1;
    auto inside = [](const Math::Vector2D& p, float x0, float y0, float x1, float y1) {
        return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1;
    };
    auto meets = [&local](const Math::LineSegment2D& side) {
        const int code = local.ClassifyToLineSegmentQuick(side);
        return code == Math::Intersecting || code == Math::Overlapping;
    };
    bool placed = false;
    for (int32_t c = firstColumn; c <= lastColumn; ++c) {
        for (int32_t r = firstRow; r <= lastRow; ++r) {
            const PartitionCell& cell = grid.Cell(c, r);
            const float x0 = static_cast<float>(c) * s, x1 = static_cast<float>(c + 1) * s;
            const float y0 = static_cast<float>(r) * s, y1 = static_cast<float>(r + 1) * s;
            // The bounds are inclusive, so an endpoint lying on a shared edge goes into both
            // cells.
            if (inside(a, x0, y0, x1, y1) || inside(b, x0, y0, x1, y1) || meets(cell.topEdge) || meets(cell.leftEdge) ||
                meets(cell.rightEdge) || meets(cell.bottomEdge)) {
                grid.AddStaticLineSegmentId(c, r, slot);
                placed = true;
            }
        }
    }
    return placed;
}

// ---------------------------------------------------------------------- Step

void CollisionLayer::Update(float elapsed) {
    // 1. Every object prepares its pose, shapes and rectangles.
    for (int32_t slot = 1; slot < dynamicCount; ++slot)
        if (DynamicObject* object = GetDynamicObject(slot)) object->Prepare();
    // 2. Tile maps animate and move their current rectangles.
    for (int32_t slot = 1; slot < tileMapCount; ++slot)
        if (TileMap* map = GetTileMap(slot)) map->Update(elapsed);

    // Without cells, the grid steps and the static pass are skipped, though pair tests and tile
    // maps still run.
    if (grid.HasCells()) {
        // 3, 4. The dynamic part of the grid is rebuilt.
        grid.ClearDynamicIds();
        InsertIntoGrid();
        // 5. Candidate pairs.
        FindCandidates();
    }
    // 6. Pair tests.
    TestPairs();
    // 7. Static shapes (through the grid) and tile maps.
    bool anyPass = false;
    // Static shapes are tested only for objects that move or update when idle. Tile maps are
    // tested for every object that has a frame.
    for (int32_t slot = 1; slot < dynamicCount; ++slot) {
        DynamicObject* object = GetDynamicObject(slot);
        if (!object || !object->currentFrame) continue;
        if ((object->moving || object->updateOnIdle) && grid.HasCells()) {
            // Each object gets its own pass stamp, so a shape is tested at most once per object
            // but may be tested by several objects in one step.
            BeginStaticPass();
            anyPass = true;
            TestStaticShapes(*object);
        }
        TestTileMaps(*object);
    }
    // Each shape's tested flag ends as the last pass left it.
    if (anyPass) {
        for (int32_t slot = 1; slot < circleCount; ++slot)
            if (StaticCollisionCircle* shape = GetStaticCircle(slot))
                shape->tested = circleStamps[static_cast<std::size_t>(slot)] == passStamp ? 1 : 0;
        for (int32_t slot = 1; slot < segmentCount; ++slot)
            if (StaticCollisionLineSegment* shape = GetStaticLineSegment(slot))
                shape->tested = segmentStamps[static_cast<std::size_t>(slot)] == passStamp ? 1 : 0;
    }
    // 8. The current pose becomes the old one.
    for (int32_t slot = 1; slot < dynamicCount; ++slot) {
        DynamicObject* object = GetDynamicObject(slot);
        // PostStep comes only after every test, because idle tests read the old pose.
        if (object && object->currentFrame) object->PostStep();
    }
}

// The cells under each object's swept bounds get its slot. The first and last column and row are
// kept on the object and reused by TestStaticShapes in the same step.
void CollisionLayer::InsertIntoGrid() {
    for (int32_t slot = 1; slot < dynamicCount; ++slot) {
        DynamicObject* object = GetDynamicObject(slot);
        if (!object || !object->currentFrame) continue;
        const VyxRect& swept = object->sweptBounds;
        grid.CellOf(swept.left, swept.bottom, object->firstColumn, object->firstRow);
        grid.CellOf(swept.right, swept.top, object->lastColumn, object->lastRow);
        for (int32_t c = object->firstColumn; c <= object->lastColumn; ++c)
            for (int32_t r = object->firstRow; r <= object->lastRow; ++r) grid.AddDynamicId(c, r, slot);
    }
}

void CollisionLayer::FindCandidates() {
    // Cells without dynamic ids add nothing: only the occupied ones are
    // visited, in the order columns outer, rows inner.
    for (int32_t index : grid.OccupiedCells()) {
        // The cell index is decoded as column index / rows and row index % rows: with 4 rows,
        // index 9 is column 2, row 1.
        const PartitionCell::SlotList& ids = grid.Cell(index / grid.rows, index % grid.rows).dynamicIds;
        for (int32_t l = 0; l < ids.count; ++l) {
            DynamicObject* a = GetDynamicObject(ids.ids[l]);
            if (!a) continue;
            for (int32_t m = l + 1; m < ids.count; ++m) {
                DynamicObject* b = GetDynamicObject(ids.ids[m]);
                if (!b) continue;
                // Only the lower slot's mask decides.
                if (!a->GetCanCollid(b->z)) continue;
                if (!VyxRect::Intersects(a->sweptBounds, b->sweptBounds)) continue;
                // The pair is listed on the moving object first, otherwise on one that updates
                // when idle. Two idle objects without that flag are never paired.
                if (a->moving)
                    a->AddCandidate(b->slot);
                else if (b->moving)
                    b->AddCandidate(a->slot);
                else if (a->updateOnIdle)
                    a->AddCandidate(b->slot);
                else if (b->updateOnIdle)
                    b->AddCandidate(a->slot);
            }
        }
    }
}

// Collision type 0 tests bounding rectangles. Type 1 tests geometry only against another non-zero
// type, and rectangles otherwise. Any other type tests nothing.
void CollisionLayer::TestPairs() {
    for (int32_t slot = 1; slot < dynamicCount; ++slot) {
        DynamicObject* a = GetDynamicObject(slot);
        if (!a || !a->currentFrame || !a->candidates) continue;
        for (int32_t i = 0; i < a->candidateCount; ++i) {
            DynamicObject* b = GetDynamicObject(a->candidates[i]);
            if (!b || !b->currentFrame) continue;
            if (a->collisionType == 0) {
                a->TestBoundingRectanglePair(b, layerIndex);
            } else if (a->collisionType == 1) {
                if (b->collisionType != 0)
                    a->TestGeometryPair(b, layerIndex);
                else
                    a->TestBoundingRectanglePair(b, layerIndex);
            }
        }
    }
}

// The stamp lists grow to the tables' sizes, with new entries at 0, so they never match a stamp of
// 1 or more.
void CollisionLayer::BeginStaticPass() {
    if (circleStamps.size() < circles.size()) circleStamps.resize(circles.size(), 0);
    if (segmentStamps.size() < lineSegments.size()) segmentStamps.resize(lineSegments.size(), 0);
    if (++passStamp == 0) {
        // After 2^32 passes the stamps start again from a clean slate.
        for (uint32_t& s : circleStamps) s = 0;
        for (uint32_t& s : segmentStamps) s = 0;
        passStamp = 1;
    }
}

void CollisionLayer::TestStaticShapes(DynamicObject& object) {
    const bool moving = object.moving != 0;
    // One sweep helper is created on first use and rebound to each object, rather than built per
    // object.
    if (!staticSweep) staticSweep = std::make_unique<Swept::StaticSweep>();
    Swept::StaticSweep& sweep = *staticSweep;
    sweep.Bind(object);
    for (int32_t c = object.firstColumn; c <= object.lastColumn; ++c) {
        for (int32_t r = object.firstRow; r <= object.lastRow; ++r) {
            const PartitionCell& cell = grid.Cell(c, r);
            // The stamp first: a shape in several of the object's cells is
            // passed over without reading it again.
            for (int32_t i = 0; i < cell.staticCircleIds.count; ++i) {
                const int32_t slot = cell.staticCircleIds.ids[i];
                if (static_cast<std::size_t>(slot) >= circleStamps.size()) continue;  // names no circle
                uint32_t& stamp = circleStamps[static_cast<std::size_t>(slot)];
                if (stamp == passStamp) continue;
                StaticCollisionCircle* shape = GetStaticCircle(slot);
                if (!shape || !shape->geometry || !object.GetCanCollid(shape->z)) continue;
                // Objects of collision type 0 are stamped without being tested.
                if (object.collisionType != 0) {
                    if (moving)
                        Swept::SweepAgainstStaticCircle(sweep, *shape, layerIndex);
                    else
                        object.TestIdleStaticCircle(shape, layerIndex);
                }
                // The stamp is set after the test, so later cells of this object skip the shape.
                stamp = passStamp;
            }
            for (int32_t i = 0; i < cell.staticLineSegmentIds.count; ++i) {
                const int32_t slot = cell.staticLineSegmentIds.ids[i];
                if (static_cast<std::size_t>(slot) >= segmentStamps.size()) continue;  // names no segment
                uint32_t& stamp = segmentStamps[static_cast<std::size_t>(slot)];
                if (stamp == passStamp) continue;
                StaticCollisionLineSegment* shape = GetStaticLineSegment(slot);
                if (!shape || !shape->geometry || !object.GetCanCollid(shape->z)) continue;
                if (object.collisionType != 0) {
                    if (moving)
                        Swept::SweepAgainstStaticLineSegment(sweep, *shape, layerIndex);
                    else
                        object.TestIdleStaticSegment(shape, layerIndex);
                }
                stamp = passStamp;
            }
        }
    }
}

// Tile maps are not in the grid: each one is checked by rectangle against the object's swept
// bounds.
void CollisionLayer::TestTileMaps(DynamicObject& object) {
    for (int32_t slot = 1; slot < tileMapCount; ++slot) {
        TileMap* map = GetTileMap(slot);
        if (!map || !object.GetCanCollid(map->z)) continue;
        if (!VyxRect::Intersects(object.sweptBounds, map->currentRectangle)) continue;
        map->TestDynamicObject(object, layerIndex);
    }
}

// ------------------------------------------------------------- Saved record

void CollisionLayer::Save(Core::File& file) const {
    // Layout: the four free lists, then for each table its size, its count and the records of its
    // occupied slots, then the counter, index, rectangle, point and grid. ReadRecord reads in this
    // same order.
    WriteFreeList(file, freeDynamicSlots);
    WriteFreeList(file, freeCircleSlots);
    WriteFreeList(file, freeSegmentSlots);
    WriteFreeList(file, freeTileMapSlots);
    file.WriteInt32(static_cast<int32_t>(dynamicObjects.size()));
    file.WriteInt32(dynamicCount);
    // Slots with no object write nothing. On load they are expected to be on the free list.
    for (int32_t slot = 1; slot < dynamicCount; ++slot)
        if (const DynamicObject* object = GetDynamicObject(slot)) object->Save(file);
    file.WriteInt32(static_cast<int32_t>(circles.size()));
    file.WriteInt32(circleCount);
    for (int32_t slot = 1; slot < circleCount; ++slot)
        if (const StaticCollisionCircle* shape = GetStaticCircle(slot)) shape->Save(file);
    file.WriteInt32(static_cast<int32_t>(lineSegments.size()));
    file.WriteInt32(segmentCount);
    for (int32_t slot = 1; slot < segmentCount; ++slot)
        if (const StaticCollisionLineSegment* shape = GetStaticLineSegment(slot)) shape->Save(file);
    file.WriteInt32(static_cast<int32_t>(tileMaps.size()));
    file.WriteInt32(tileMapCount);
    for (int32_t slot = 1; slot < tileMapCount; ++slot)
        if (const TileMap* map = GetTileMap(slot)) map->Save(file);
    // The global counter is saved with every layer, and loading one restores it for layers created
    // afterwards.
    file.WriteUInt8(g_layerCounter);
    file.WriteUInt8(layerIndex);
    rectangle.Write(file);
    point.Write(file);
    grid.Write(file);
}

namespace {

// Reads a table's capacity and count, checks them against the free list
// and the bytes left, and sizes the table.
template <class T>
bool ReadTableSize(Core::File& file, Core::Vector<T*>& table, int32_t& count, const Core::List<int32_t>& freeList,
                   std::size_t minRecord) {
    const int32_t capacity = file.ReadInt32();
    const int32_t savedCount = file.ReadInt32();
    if (file.HasFailed()) return false;
    // Worked in 64 bits so the subtraction cannot wrap. With savedCount 10 and 3 free slots, 6
    // object records are expected.
    const int64_t present = static_cast<int64_t>(savedCount) - 1 - static_cast<int64_t>(freeList.size());
    if (savedCount < 1 || capacity < savedCount || capacity > kMaxLoadedCapacity || present < 0 ||
        !FreeListFits(freeList, savedCount) || static_cast<uint64_t>(present) > file.BytesLeft() / minRecord) {
        file.SetFailed();
        return false;
    }
    // Slots up to the count have their objects or free-list entries in the
    // file; the rest of the capacity is spare room.
    table.assign(static_cast<std::size_t>(LoadedCapacity(capacity, savedCount)), nullptr);
    count = savedCount;
    return true;
}

// Reads the objects of the slots that are not free, each with `read`;
// an object whose record fails is dropped and reading stops.
template <class T, class Make>
bool ReadObjects(Core::File& file, Core::Vector<T*>& table, int32_t count, const Core::List<int32_t>& freeList,
                 Make make) {
    // Reading stops at the first failed record. Objects already placed stay in the table until
    // Load's DestroyAll removes them.
    for (int32_t slot = 1; slot < count; ++slot) {
        if (IsFree(freeList, slot)) continue;
        T* object = make();
        object->Load(file);
        if (file.HasFailed()) {
            delete object;
            return false;
        }
        table[static_cast<std::size_t>(slot)] = object;
    }
    return true;
}

}  // namespace

void CollisionLayer::Load(Core::File& file) {
    if (!ReadRecord(file)) {
        // A damaged record leaves an empty layer behind, never a half-built
        // table whose free list and slots disagree.
        DestroyAll();
        dynamicCount = circleCount = segmentCount = tileMapCount = 1;
        // Some failures, such as a count refused by ReadCount, may not mark the file. This makes
        // every failed load show as a failed file.
        if (!file.HasFailed()) file.SetFailed();
    }
}

bool CollisionLayer::ReadRecord(Core::File& file) {
    // The record is always read into an empty layer, with every count at 1.
    DestroyAll();
    dynamicCount = circleCount = segmentCount = tileMapCount = 1;
    if (!ReadFreeList(file, freeDynamicSlots) || !ReadFreeList(file, freeCircleSlots) ||
        !ReadFreeList(file, freeSegmentSlots) || !ReadFreeList(file, freeTileMapSlots))
        return false;

    if (!ReadTableSize(file, dynamicObjects, dynamicCount, freeDynamicSlots, kMinDynamicRecord)) return false;
    if (!ReadObjects(file, dynamicObjects, dynamicCount, freeDynamicSlots,
                     [] { return new (CORE_HERE) DynamicObject(DynamicObject::ForLoad); }))
        return false;
    // The slot field is set from the table index, so it matches where the object was placed.
    for (int32_t slot = 1; slot < dynamicCount; ++slot)
        if (DynamicObject* object = GetDynamicObject(slot)) object->slot = slot;

    if (!ReadTableSize(file, circles, circleCount, freeCircleSlots, kMinCircleRecord)) return false;
    if (!ReadObjects(file, circles, circleCount, freeCircleSlots,
                     [] { return new (CORE_HERE) StaticCollisionCircle(); }))
        return false;
    if (!ReadTableSize(file, lineSegments, segmentCount, freeSegmentSlots, kMinSegmentRecord)) return false;
    if (!ReadObjects(file, lineSegments, segmentCount, freeSegmentSlots,
                     [] { return new (CORE_HERE) StaticCollisionLineSegment(); }))
        return false;
    if (!ReadTableSize(file, tileMaps, tileMapCount, freeTileMapSlots, kMinTileMapRecord)) return false;
    if (!ReadObjects(file, tileMaps, tileMapCount, freeTileMapSlots, [] { return new (CORE_HERE) TileMap(); }))
        return false;

    // The counter and index go into locals, so g_layerCounter and layerIndex change only after
    // rectangle and point have been read without failure.
    const uint8_t counter = file.ReadUInt8();
    const uint8_t index = file.ReadUInt8();
    rectangle.Read(file);
    point.Read(file);
    if (file.HasFailed()) return false;
    g_layerCounter = counter;
    layerIndex = index;
    // The grid is read last, in the position Save wrote it.
    grid.Read(file);
    return !file.HasFailed();
}

}  // namespace Collision2D
