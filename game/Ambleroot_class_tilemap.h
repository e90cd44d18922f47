#pragma once
// class_tilemap: one tile-map chunk of a stage's ground, an Orvane::TileMap
// that runs none of a script's "OnStart", "OnEnd" or "Update" hooks. The
// game treats every chunk as 32 x 32 cells of 16 px (512 x 512) from its
// position, the lower-left corner, y up (cls_tileMapHelper reads them).
//
// Saved, network and script forms are Orvane::TileMap's ("TileMap").
#include <cstdint>
#include <string>

#include "Orvane_TileMap.h"

class class_tilemap : public Orvane::TileMap {
public:
    // The class registry's: no engine map until Load.
    class_tilemap() = default;
    // All go to Orvane::TileMap; the bank is held (a count of its own) for
    // the whole call.
    class_tilemap(int32_t columns, int32_t rows, Core::Ref<Orvane::TileBank> bank, const std::string& renderingPath,
                  int32_t chunkOriginColumn = 0, int32_t chunkOriginRow = 0);
    class_tilemap(const class_tilemap& source) = default;

    class_tilemap* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_tilemap)); }

    void OnStart() override {}
    void OnEnd() override {}
    void Update(float) override {}
};
