#pragma once
// One independent collision world: slot tables of dynamic objects, static
// circles, static line segments and tile maps, the free-slot lists, and the
// uniform partition grid through which the step finds candidate pairs and
// nearby static shapes. Objects of different layers never meet.
//
// Slots count from 1 in every table (slot 0 is never used); a table's count
// is one past the highest slot used. Only dynamic slots are reused, oldest
// freed first. Grid cells and candidate lists keep slot numbers, so growing
// a table never invalidates them.
#include <cstdint>
#include <memory>

#include "Collision_DynamicObject.h"
#include "Collision_GeometricCollision.h"
#include "Collision_MainCollisionObject.h"
#include "Collision_TileMap.h"
#include "Collision_Utilities.h"
#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

namespace Swept {
class StaticSweep;
}

class CollisionLayer : public Core::Base {
public:
    struct ForLoadTag {};
    static constexpr ForLoadTag ForLoad{};

    // Initial capacities and growth steps of the slot tables.
    static constexpr int32_t kDynamicStep = 25;
    static constexpr int32_t kStaticStep = 10;

    // Default grid: origin (0, 0), 640 x 480, 4 rows, 6 columns of 100.
    CollisionLayer();
    // Empty tables and grid for Load; the layer counter is left alone.
    explicit CollisionLayer(ForLoadTag);
    CollisionLayer(const CollisionLayer&) = delete;
    CollisionLayer& operator=(const CollisionLayer&) = delete;
    ~CollisionLayer() override;

    // By handle: a script value of a freed layer is a script error.
    void PushToScript(lua_State* state) override;  // "CollisionLayer"

    uint8_t GetLayerIndex() const { return layerIndex; }
    // Rebuilds the grid with empty cells; shapes already added are not
    // registered again.
    void SetPartition(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rows, int32_t columns,
                      int32_t cellSize);
    const PartitionGrid& GetPartition() const { return grid; }

    // Stores the object and returns its id. Returns 0 and takes nothing for
    // a kind without a table and when the new slot would not fit in an id
    // (the caller keeps the object).
    // A dynamic object's position := point - its centre; a tile map's
    // position is set; static shapes ignore the point and are registered in
    // the grid.
    uint32_t AddObject(MainCollisionObject* object, const Math::Vector2D& point);
    // Stores a copy of the object named by (index, layer) in a new slot;
    // 0 for an empty slot or slot 0.
    uint32_t CloneObject(uint32_t index, const Math::Vector2D& point, int32_t userId);
    void RemoveDynamicObject(int32_t slot);
    void RemoveStaticCircle(int32_t slot);
    void RemoveStaticLineSegment(int32_t slot);
    void RemoveTileMap(int32_t slot);
    // Deletes every static circle and segment: the tables become empty (counts
    // 1) and the grid forgets their slots.
    void ClearStaticShapes();

    // Slot lookups; null for slots outside the table or empty.
    DynamicObject* GetDynamicObject(int32_t slot) const;
    StaticCollisionCircle* GetStaticCircle(int32_t slot) const;
    StaticCollisionLineSegment* GetStaticLineSegment(int32_t slot) const;
    TileMap* GetTileMap(int32_t slot) const;
    // The object named by an index (kind base + slot); null when none.
    MainCollisionObject* GetObjectByIndex(uint32_t index) const;

    int32_t GetDynamicCount() const { return dynamicCount; }
    int32_t GetCirclesNumber() const { return circleCount; }
    int32_t GetLineSegmentsNumber() const { return segmentCount; }
    int32_t GetTileMapCount() const { return tileMapCount; }
    int32_t GetDynamicCapacity() const { return static_cast<int32_t>(dynamicObjects.size()); }

    // One collision step.
    void Update(float elapsed);

    // The layer's record (free lists, tables with their objects, the layer
    // counter, the index, rectangle, point and the grid with its cells).
    void Save(Core::File& file) const;
    // Reads the record into a layer made with ForLoad; each slot table keeps
    // at most kMaxLoadedSpare slots beyond its count. Damaged counts or slot
    // numbers fail the file and leave the layer empty.
    void Load(Core::File& file);

    // The process-wide index byte of the next layer (reset by the engine).
    static uint8_t GetLayerCounter();
    static void SetLayerCounter(uint8_t value);

private:
    template <class T>
    using Table = Core::Vector<T*>;

    template <class T>
    static T* At(const Table<T>& table, int32_t count, int32_t slot);
    template <class T>
    static int32_t Store(Table<T>& table, int32_t& count, int32_t step, T* object);
    template <class T>
    static void Remove(Table<T>& table, int32_t count, int32_t slot, Core::List<int32_t>& freeSlots);
    int32_t StoreDynamic(DynamicObject* object);
    // Registration of a static shape in the grid. A shape that lands in no
    // cell is never tested: the first one of each kind is reported.
    void RegisterCircle(int32_t slot);
    void RegisterLineSegment(int32_t slot);
    // Adds the segment's slot to the cells it touches; false when none.
    bool PlaceLineSegment(int32_t slot, const Math::LineSegment2D& segment);
    // True when a static table's next slot gets an id; the first refusal of
    // each kind is reported.
    bool HasStaticSlot(int32_t kind, int32_t count);
    // Problems with static shapes, each written to the log once per layer.
    enum StaticShapeProblem : uint8_t {
        kCircleOutside = 1,
        kSegmentOutside = 2,
        kCircleRefused = 4,
        kSegmentRefused = 8,
    };
    void ReportOnce(uint8_t problem, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void DestroyAll();
    bool ReadRecord(Core::File& file);

    // Steps 4 to 8 of Update.
    void InsertIntoGrid();
    void FindCandidates();
    void TestPairs();
    void TestStaticShapes(DynamicObject& object);
    void TestTileMaps(DynamicObject& object);
    void BeginStaticPass();

    Table<DynamicObject> dynamicObjects;  // size = capacity
    Table<StaticCollisionCircle> circles;
    Table<StaticCollisionLineSegment> lineSegments;
    Table<TileMap> tileMaps;
    int32_t dynamicCount = 1;
    int32_t circleCount = 1;
    int32_t segmentCount = 1;
    int32_t tileMapCount = 1;
    uint8_t layerIndex = 0;
    VyxRect rectangle;     // kept and saved only
    Math::Vector2D point;  // kept and saved only
    Core::List<int32_t> freeDynamicSlots;
    Core::List<int32_t> freeCircleSlots;
    Core::List<int32_t> freeSegmentSlots;
    Core::List<int32_t> freeTileMapSlots;
    PartitionGrid grid;
    uint8_t reportedProblems = 0;  // StaticShapeProblem bits; not saved

    // Static shapes tested in the current pass of a dynamic object: a shape
    // is tested when its stamp equals the pass stamp, so starting a pass is
    // one increment instead of clearing every shape's flag.
    Core::Vector<uint32_t> circleStamps;
    Core::Vector<uint32_t> segmentStamps;
    uint32_t passStamp = 0;
    // The shapes of the object being tested against static shapes, shared
    // by all its static tests of the step.
    std::unique_ptr<Swept::StaticSweep> staticSweep;

    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace Collision2D
