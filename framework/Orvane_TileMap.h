#pragma once
// Orvane::TileMap: the game object that draws a level's ground, a grid of
// tiles cut from one tile bank (an engine tile map under the object's
// node). Every change of a tile's picture or visibility is mirrored into the
// collision tile map the object's collision id names (when it has one), so
// what is drawn and what collides stay alike: cell (column, row) gets the
// collision tile record Row x 16 + Column of the tile's bank cell.
//
// The level content builds one per tile-map chunk:
//   Core::Ref<Orvane::TileMap> map = new Orvane::TileMap(32, 32, bank,
//       dir + "\\Resources\\TileMaps\\finalS4b\\tileMap03043\\rendering_tileMap0.txt");
//   map->AddCollision(collisionTileMap, layer);
//
// Every operation taking a column and a row first limits them: one at or
// past the count (compared unsigned, so a negative one too) becomes the
// last. Without an engine map (an object of the class registry before Load)
// every operation does nothing and every query answers 0 or false. Entries
// whose Column or Row lies outside the bank's 16 by 16 grid are refused.
//
// Saved form after the game object's record (little-endian): the engine
// bank (an object reference), int32 columns C, int32 rows R, then for each
// column, for each row, five bytes: bank Column, bank Row, visible, flipped
// horizontally, flipped vertically; then the HUD byte. A map without an
// engine map saves a null bank and C = R = 0, which loads back as such.
// Loading refuses (fails the file) another null bank, C or R outside
// 1..1024, tiles the remaining bytes cannot hold and bank cells outside the
// grid.
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine_TileMap.h"
#include "Orvane_GameObject.h"
#include "Orvane_TileBank.h"

namespace Orvane {

class TileMap : public GameObject {
public:
    static constexpr int32_t kMaxSide = 1024;

    // The class registry's map: no engine map until Load.
    TileMap() = default;
    // A columns x rows engine map over the bank's engine bank, filled from
    // the rendering file at the path (Orvane_TileMapFile.h; a file that
    // cannot be read leaves every tile hidden). Counts below 1 count as 1.
    // The chunk origin lines up the engine map's chunks (Engine::TileMap);
    // a saved map loads with the default one.
    TileMap(int32_t columns, int32_t rows, const Core::Ref<TileBank>& bank, const std::string& renderingPath,
            int32_t chunkOriginColumn = 0, int32_t chunkOriginRow = 0);
    // The object part and a clone of the engine map (bank shared).
    TileMap(const TileMap& source);

    void PushToScript(lua_State* state) override;  // "TileMap"
    TileMap* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::TileMap"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(TileMap)); }
    // Opacity, then modulation colour, to the engine map.
    void UpdateRenderState(float dt) override;

    // Reads rendering-file text into this map: the bank's animations, then
    // every placement with SetTile and SetVisibleTile. True when the whole
    // text read; what was complete is applied either way.
    bool ReadRendering(std::string_view text, TileBank* bank);

    // The tile shows the entry's bank cell, visible and unflipped, and the
    // collision cell gets its record and becomes solid.
    void SetTile(int32_t column, int32_t row, const TileBankEntry& entry);
    // The tile's bank cell ({0, 0} without an engine map).
    TileBankEntry GetTile(int32_t column, int32_t row) const;
    // The visible bit, mirrored into the collision cell's used flag.
    void SetVisibleTile(int32_t column, int32_t row, bool visible);
    bool GetVisibleTile(int32_t column, int32_t row) const;
    // Flips leave the collision map alone.
    void SetFlipHorizontal(int32_t column, int32_t row, bool flip);
    bool GetFlipHorizontal(int32_t column, int32_t row) const;
    void SetFlipVertical(int32_t column, int32_t row, bool flip);
    bool GetFlipVertical(int32_t column, int32_t row) const;
    // SetVisibleTile on every tile, column by column.
    void ShowAllTiles();
    void HideAllTiles();
    int32_t GetColumnsCount() const;
    int32_t GetRowsCount() const;
    void SetHUDObject(bool hud);
    bool IsHUDObject() const;

    Engine::TileMap* GetEngineMap() const { return engineMap_.Get(); }

private:
    // Limits a column and a row to the grid; false without an engine map.
    bool Limit(int32_t& column, int32_t& row) const;
    void SetAllVisible(bool visible);
    // Replaces the engine map under the node.
    void SetEngineMap(Engine::TileMap* map);

    Core::Ref<Engine::TileMap> engineMap_;
};

}  // namespace Orvane
