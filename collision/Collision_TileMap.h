#pragma once
// The collision side of one tile-map chunk: a grid of square cells, some of
// them solid ("used"), each used cell pointing at a tile whose images may
// animate. Dynamic objects are tested against it by their bounding rectangle
// or by their hot spots; the results go into their TMAP_C records.
//
// Local coordinates are world coordinates minus the map's position; y grows
// upward. Column c covers local x from c * cellSize to (c + 1) * cellSize,
// row r likewise in y; a local coordinate maps to its column or row by
// division and truncation toward zero.
#include <cstdint>
#include <string>

#include "Collision_CollisionBuffer.h"
#include "Collision_MainCollisionObject.h"
#include "Collision_Utilities.h"
#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

class DynamicObject;

// The Id of a cell without a tile, and the "no cell" answer of the lookups.
constexpr uint8_t kNoCellId = 255;

// One tile: a list of images with their display durations and tag bytes.
class Tile : public Core::Base {
public:
    Core::Vector<int32_t> imageIds;
    Core::Vector<float> durations;  // seconds
    Core::Vector<uint8_t> tags;     // the cell Id while the image shows
    int32_t imageCount = 0;
    int32_t currentIndex = 0;
    float timer = 0.0f;
    uint8_t isActivated = 0;  // animates (set once the file filled the tile)

    Tile() = default;
    // A copy is another tile: it starts without a handle, and an assignment
    // keeps the target's.
    Tile(const Tile&) = default;
    Tile& operator=(const Tile&) = default;

    // By handle: a script value of a tile the map let go is a script error.
    void PushToScript(lua_State* state) override;  // "Tile"

    // Tag byte and image id of the current image (0 when there is none).
    uint8_t CurrentId() const;
    int32_t CurrentImage() const;
    // Advances at most one image when the current one has run its time.
    void Update(float elapsed);

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// One grid cell.
struct Cell : public Core::Base {
    Tile* MyTile = nullptr;  // one of the map's tiles, null when none
    uint8_t isUsed = 0;      // solid
    int32_t myTileIndex = -1;

    // By handle: a script value of a cell the map let go is a script error.
    void PushToScript(lua_State* state) override;  // "Cell"

    // The current image's tag of the tile (kNoCellId without a tile).
    uint8_t Id() const { return MyTile ? MyTile->CurrentId() : kNoCellId; }
    // The current image id of the tile (0 without a tile).
    int32_t MyImage() const { return MyTile ? MyTile->CurrentImage() : 0; }

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

class TileMap : public MainCollisionObject, public Core::Base {
public:
    // Largest grid a file or a saved record may describe.
    static constexpr int64_t kMaxCells = 1 << 20;

    Core::Vector<Tile> tiles;   // tileCount entries; cells point into it
    VyxRect currentRectangle;   // bounding rectangle at the position
    int32_t serial;             // from the class-wide counter
    VyxRect boundingRectangle;  // local coordinates
    Math::Vector2D position;    // the map's local origin in the world
    Math::Vector2D offset;      // placed point = position + offset
    uint8_t z = 0;
    int32_t cellSize = 0;
    int32_t width = 0;  // cellSize * columns
    int32_t height = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t tileCount = 0;
    Core::Vector<Cell> cells;  // columns * rows, column-major: [column * rows + row]

    TileMap();
    // Same header, geometry, rectangles, position, offset and z; the next
    // serial; tileCount default tiles and every cell unused.
    TileMap(const TileMap& source);
    TileMap& operator=(const TileMap&) = delete;
    ~TileMap() override;

    // By handle: a script value of a freed map is a script error.
    void PushToScript(lua_State* state) override;  // "CollisionTileMap"

    // Reads the collision text file of a tile map (see the .cpp for the
    // layout). A file that cannot be opened, or whose header or counts are
    // damaged, leaves the map unchanged; a truncated file keeps what was read
    // completely. Cell entries outside the grid or naming no tile are skipped.
    void ReadInformation(const std::string& path);
    // The same from text already in memory (carriage returns are ignored).
    bool ReadInformationText(const std::string& text);

    void SetPosition(const Math::Vector2D& point) { position = point - offset; }
    // Moves the offset to `point` and keeps the map where it is in the world.
    void SetCenter(const Math::Vector2D& point);
    void SetZCollision(uint8_t value) { z = value; }
    uint8_t GetZCollision() const { return z; }
    void SetBoundingRectangle(float top, float left, float right, float bottom);
    VyxRect GetBoundingRectangle() const { return boundingRectangle; }
    VyxRect GetCurrentBoundingRectangle() const { return currentRectangle; }

    bool IsInside(int32_t column, int32_t row) const {
        return column >= 0 && column < columns && row >= 0 && row < rows;
    }
    // Null outside the grid.
    Cell* GetCell(int32_t column, int32_t row);
    const Cell* GetCell(int32_t column, int32_t row) const;
    // Ignored outside the grid.
    void SetCellUsed(int32_t column, int32_t row, uint8_t used);
    // The cell shows tile record `record` (its tile and its number). False,
    // and the cell left as it was, outside the grid or for a record at or
    // past tileCount.
    bool SetCellTile(int32_t column, int32_t row, int32_t record);
    bool IsCellUsed(int32_t column, int32_t row) const;
    // Id of the neighbour in a direction (1 up, 2 down, 3 left, 4 right,
    // 5 up-right, 6 down-right, 7 up-left, 8 down-left) of the cell under a
    // world point; kNoCellId when that cell is outside or not used.
    uint8_t GetCollidedCellId(const Math::Vector2D& point, int32_t direction) const;

    // Animates the tiles and refreshes the current rectangle.
    void Update(float elapsed);

    // The record: kind, serial counter, serial, bounding rectangle,
    // position, z, cell size, width, height, rows, columns, tile count, the
    // tiles, then every cell (columns outer): tile index, isUsed.
    void Save(Core::File& file) const;
    // Damaged sizes or counts fail the file and leave the map empty.
    void Load(Core::File& file);

    static int32_t GetSerialCounter();
    static void SetSerialCounter(int32_t value);
    static void ResetSerialCounter() { SetSerialCounter(1); }

    // ---- Tests against a dynamic object (results into its current TMAP_C)
    // Runs the rectangle or hot-spot test; on a hit the record gets the id
    // (serial + tile-map base, layer, z) and the buffer advances.
    void TestDynamicObject(DynamicObject& object, uint8_t layerIndex);
    bool TestBoundingRectangle(DynamicObject& object);
    bool TestHotSpots(DynamicObject& object);
    // Static entries along one side (a TileMapSide) of the object's current
    // rectangle.
    void TestSides(DynamicObject& object, int32_t side, bool& hit);
    // Static entry for a hot spot lying in a solid cell.
    void TestHotSpot(DynamicObject& object, int32_t hotSpotIndex, bool& hit);
    // Ids of the solid cells along the current rectangle's edges, or under
    // the current hot spots, in a direction (1 to 8).
    Core::Vector<uint8_t> GetCollidedCellsIdsWithBoundingRectangle(const DynamicObject& object,
                                                                   int32_t direction) const;
    Core::Vector<uint8_t> GetCollidedCellsIdsWithHotSpots(const DynamicObject& object, int32_t direction) const;

private:
    Core::LazyHandle handle_;  // last: freed before the other members go

    void Clear();
    int32_t IndexOf(float local) const;
    void ClampToGrid(int32_t& column, int32_t& row) const;
    bool IsSolid(int32_t column, int32_t row) const;
    // The cell part of an entry (Id, cell, side, hot spot); false for a cell
    // outside the grid or not solid.
    bool DescribeSolidCell(TMAP_DATA_BASE& entry, int32_t column, int32_t row, int32_t side,
                           int32_t hotSpotIndex) const;
    // A static entry (AddSide) or a new entry with where the object stands
    // (AddCrossing) for a solid cell; hit is set when one is added.
    void AddSide(TMAP_C& record, int32_t column, int32_t row, int32_t side, int32_t hotSpotIndex, bool& hit) const;
    void AddCrossing(TMAP_C& record, int32_t column, int32_t row, int32_t side, int32_t hotSpotIndex,
                     const Math::Vector2D& normal, const Math::Vector2D& where, float zAngle, bool& hit) const;
};

}  // namespace Collision2D
