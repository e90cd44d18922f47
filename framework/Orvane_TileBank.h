#pragma once
// Orvane::TileBank: the image of a tile map's bank (a grid of 16 by 16
// tiles) with the engine tile bank that records which tiles animate, and
// Orvane::TileBankEntry, the position of one tile in that grid.
//
// A tile is named by its bank cell {Column, Row} (0 to 15 each). The engine
// knows it by the index byte Column x 16 + Row; a collision tile map
// numbers its tile records Row x 16 + Column.
//
//   Core::Ref<Orvane::TileBank> bank =
//       new Orvane::TileBank(dir + "\\Resources\\TileMaps\\finalS5b\\tileMap33282\\tileBank_tileMap3.png");
//   bank->SetAnimation({1, 1}, {{1, 1}, {2, 1}}, {0.25f, 0.25f});   // tile (1, 1) blinks
//
// Neither class is registered or saved on its own (tile maps save the
// engine bank). Scripts see a bank through the "TileBank" table by its
// handle and entries as copies with the properties "Column" and "Row"
// (Orvane_SpriteAnimation_Script.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Engine_TileMap.h"
#include "Renderer_ITexture.h"

namespace Orvane {

struct TileBankEntry : public Core::Base {
    static constexpr uint8_t kBankSide = 16;

    uint8_t Column = 0;
    uint8_t Row = 0;

    TileBankEntry() = default;
    TileBankEntry(uint8_t column, uint8_t row) : Column(column), Row(row) {}

    void PushToScript(lua_State* state) override;  // a copy, "TileBankEntry"

    // Both coordinates lie in the bank's grid. Script properties are bytes,
    // so an entry may hold anything up to 255.
    bool IsInBank() const { return Column < kBankSide && Row < kBankSide; }
    // The engine's index byte, Column x 16 + Row (8 bits).
    uint8_t GetTileIndex() const { return static_cast<uint8_t>(Column * kBankSide + Row); }
    // The collision tile record, Row x 16 + Column.
    int32_t GetCollisionRecord() const { return Row * kBankSide + Column; }
    static TileBankEntry FromTileIndex(uint8_t index) {
        return TileBankEntry(static_cast<uint8_t>(index / kBankSide), static_cast<uint8_t>(index % kBankSide));
    }
};

class TileBank : public Core::Object {
public:
    // Loads the image through the texture cache, without mipmaps.
    explicit TileBank(const std::string& imagePath);
    // Over an image already loaded.
    explicit TileBank(Core::Ref<Renderer::ITexture> texture);
    TileBank(const TileBank&) = delete;
    TileBank& operator=(const TileBank&) = delete;
    ~TileBank() override;

    void PushToScript(lua_State* state) override;  // "TileBank"

    // The tile animates through the frames, frame i shown for delays[i]
    // seconds: its engine entry becomes {frame i's index, delay i} for each
    // frame that has a delay. One frame draws unanimated; none clears it.
    void SetAnimation(const TileBankEntry& tile, const std::vector<TileBankEntry>& frames,
                      const std::vector<float>& delays);

    const Core::Ref<Engine::TileBank>& GetEngineBank() const { return engineBank_; }
    int32_t GetHandle() const { return handle_; }

private:
    int32_t handle_ = 0;
    Core::Ref<Engine::TileBank> engineBank_;
};

}  // namespace Orvane
