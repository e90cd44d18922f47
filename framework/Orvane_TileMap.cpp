// Tile-map objects: the engine map under the node, tiles with their
// collision mirror, the rendering file and the saved form.
#include "Orvane_TileMap.h"

#include <algorithm>
#include <vector>

#include "Collision_TileMap.h"
#include "Core_File.h"
#include "Core_FixedText.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_Registration.h"
#include "Orvane_TileMapFile.h"

namespace Orvane {

TileMap::TileMap(int32_t columns, int32_t rows, const Core::Ref<TileBank>& bank, const std::string& renderingPath,
                 int32_t chunkOriginColumn, int32_t chunkOriginRow) {
    // A count below 1 becomes 1, so the map always has at least one cell and Limit's `count - 1`
    // is never negative. A null bank passes an empty bank reference.
    SetEngineMap(new (CORE_HERE) Engine::TileMap(std::max(columns, 1), std::max(rows, 1),
                                                 bank ? bank->GetEngineBank() : Core::Ref<Engine::TileBank>(),
                                                 chunkOriginColumn, chunkOriginRow));
    std::string text;
    // An unreadable rendering file leaves the blank map. A partly parsed file is still applied,
    // because ReadRendering's result is not checked here.
    if (Core::ReadTextFile(renderingPath, text)) ReadRendering(text, bank.Get());
}

TileMap::TileMap(const TileMap& source) : GameObject(source) {
    // A source without an engine map gives a copy without one.
    if (source.engineMap_) SetEngineMap(source.engineMap_->Clone());
}

TileMap* TileMap::Clone() const { return new (CORE_HERE) TileMap(*this); }

void TileMap::PushToScript(lua_State* state) { PushHandle(state, GetHandle(), "TileMap"); }

// A null map is accepted, as Load does for a bankless record. Every tile accessor then does
// nothing through Limit.
void TileMap::SetEngineMap(Engine::TileMap* map) {
    Core::Ref<Engine::TileMap> old = engineMap_;
    engineMap_ = map;
    ReplaceNodePart(old.Get(), engineMap_.Get());
}

void TileMap::UpdateRenderState(float) {
    if (!engineMap_) return;
    engineMap_->SetOpacity(GetOpacity());
    engineMap_->SetColor(GetRenderColor());
}

// Whatever was parsed is applied, even when parsing stopped early. The return value only tells
// whether the text was parsed whole.
bool TileMap::ReadRendering(std::string_view text, TileBank* bank) {
    TileMapRendering rendering;
    const bool whole = ParseTileMapRendering(text, rendering);
    // Animations need a bank; without one, only the placements are applied.
    if (bank) {
        for (const TileMapRendering::Animation& animation : rendering.animations)
            bank->SetAnimation(animation.tile, animation.frames, animation.delays);
    }
    for (const TileMapRendering::Placement& placement : rendering.placements) {
        // Placements go through SetTile, so an out-of-range cell is clamped and an entry outside
        // the bank grid is skipped. The tile is still made visible.
        SetTile(placement.column, placement.row, placement.tile);
        SetVisibleTile(placement.column, placement.row, true);
    }
    return whole;
}

// ---------------------------------------------------------------- tiles

bool TileMap::Limit(int32_t& column, int32_t& row) const {
    if (!engineMap_) return false;
    const int32_t columns = engineMap_->GetColumnsCount();
    const int32_t rows = engineMap_->GetRowsCount();
    // The unsigned cast makes a negative index huge, so both too-large and negative indices clamp
    // to the last cell. For example, with 10 columns, both -1 and 12 become 9. A caller is never
    // refused for a bad index, only when there is no map.
    if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(columns)) column = columns - 1;
    if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(rows)) row = rows - 1;
    return true;
}

void TileMap::SetTile(int32_t column, int32_t row, const TileBankEntry& entry) {
    if (!entry.IsInBank() || !Limit(column, row)) return;
    // Engine index and collision record differ: the entry {Column 2, Row 3} gives engine index
    // 2x16+3 = 35 and collision record 3x16+2 = 50.
    engineMap_->SetTile(column, row, Engine::TileMapTile(entry.GetTileIndex()));
    Collision2D::TileMap* collision = GetTileMapCollisionObject();
    // The cell is marked used only when the collision map takes the tile record.
    if (collision && collision->SetCellTile(column, row, entry.GetCollisionRecord())) {
        collision->SetCellUsed(column, row, 1);
    }
}

TileBankEntry TileMap::GetTile(int32_t column, int32_t row) const {
    if (!Limit(column, row)) return TileBankEntry();
    // This reverses GetTileIndex. Without a map the result is {0, 0}.
    return TileBankEntry::FromTileIndex(engineMap_->GetTile(column, row).GetIndex());
}

void TileMap::SetVisibleTile(int32_t column, int32_t row, bool visible) {
    if (!Limit(column, row)) return;
    engineMap_->SetTileVisible(column, row, visible);
    if (Collision2D::TileMap* collision = GetTileMapCollisionObject()) {
        // A hidden tile is also marked unused in the collision mirror, so visibility and collision
        // stay in step.
        collision->SetCellUsed(column, row, visible ? 1 : 0);
    }
}

bool TileMap::GetVisibleTile(int32_t column, int32_t row) const {
    return Limit(column, row) && engineMap_->IsTileVisible(column, row);
}

void TileMap::SetFlipHorizontal(int32_t column, int32_t row, bool flip) {
    if (Limit(column, row)) engineMap_->SetFlipHorizontal(column, row, flip);
}

bool TileMap::GetFlipHorizontal(int32_t column, int32_t row) const {
    return Limit(column, row) && engineMap_->GetFlipHorizontal(column, row);
}

void TileMap::SetFlipVertical(int32_t column, int32_t row, bool flip) {
    if (Limit(column, row)) engineMap_->SetFlipVertical(column, row, flip);
}

bool TileMap::GetFlipVertical(int32_t column, int32_t row) const {
    return Limit(column, row) && engineMap_->GetFlipVertical(column, row);
}

void TileMap::SetAllVisible(bool visible) {
    for (int32_t column = 0; column < GetColumnsCount(); ++column) {
        // Going through SetVisibleTile keeps the collision mirror in step for every cell. Without
        // a map both counts are 0 and nothing runs.
        for (int32_t row = 0; row < GetRowsCount(); ++row) SetVisibleTile(column, row, visible);
    }
}

void TileMap::ShowAllTiles() { SetAllVisible(true); }

void TileMap::HideAllTiles() { SetAllVisible(false); }

int32_t TileMap::GetColumnsCount() const { return engineMap_ ? engineMap_->GetColumnsCount() : 0; }

int32_t TileMap::GetRowsCount() const { return engineMap_ ? engineMap_->GetRowsCount() : 0; }

void TileMap::SetHUDObject(bool hud) {
    if (engineMap_) engineMap_->SetHUD(hud);
}

bool TileMap::IsHUDObject() const { return engineMap_ && engineMap_->IsHUD(); }

// ---------------------------------------------------------------- saved form

namespace {

// One tile of the saved form.
struct SavedTile {
    // Tiles are staged here so that nothing reaches the map until the whole record has been read
    // and checked.
    uint8_t column = 0;
    uint8_t row = 0;
    bool visible = false;
    bool flipHorizontal = false;
    bool flipVertical = false;
};
// This is the size of one saved tile: the two bytes and three one-byte flags that Save writes per
// cell.
constexpr std::size_t kSavedTileBytes = 5;

}  // namespace

void TileMap::Save(Core::File& file) {
    GameObject::Save(file);
    // A map without an engine map writes a null bank, then 0 by 0 and no tiles; Load accepts only
    // that form without a bank.
    file.WriteObject(engineMap_ ? engineMap_->GetTileBank().Get() : nullptr);
    const int32_t columns = GetColumnsCount();
    const int32_t rows = GetRowsCount();
    file.WriteInt32(columns);
    file.WriteInt32(rows);
    // Cells go column by column, rows inner; Load reads in the same order.
    for (int32_t column = 0; column < columns; ++column) {
        for (int32_t row = 0; row < rows; ++row) {
            const TileBankEntry entry = GetTile(column, row);
            file.WriteUInt8(entry.Column);
            file.WriteUInt8(entry.Row);
            file.WriteBool(GetVisibleTile(column, row));
            file.WriteBool(GetFlipHorizontal(column, row));
            file.WriteBool(GetFlipVertical(column, row));
        }
    }
    file.WriteBool(IsHUDObject());
}

void TileMap::Load(Core::File& file) {
    GameObject::Load(file);
    Core::Ref<Engine::TileBank> bank;
    Core::ReadCountedReference(file, bank);
    const int32_t columns = file.ReadInt32();
    const int32_t rows = file.ReadInt32();
    // A failed header leaves the map as it was.
    if (file.HasFailed()) return;
    if (!bank) {
        // Only a map saved without an engine map names no bank; its HUD
        // byte has nothing to go to.
        if (columns != 0 || rows != 0) file.SetFailed();
        // The HUD byte is still read, so the file position matches what Save wrote.
        file.ReadBool();
        if (!file.HasFailed()) SetEngineMap(nullptr);
        return;
    }
    // The tiles must fit what is left of the file before anything is made.
    if (columns < 1 || columns > kMaxSide || rows < 1 || rows > kMaxSide ||
        kSavedTileBytes * static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) > file.BytesLeft()) {
        file.SetFailed();
        return;
    }
    std::vector<SavedTile> tiles(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (SavedTile& tile : tiles) {
        tile.column = file.ReadUInt8();
        tile.row = file.ReadUInt8();
        tile.visible = file.ReadBool();
        tile.flipHorizontal = file.ReadBool();
        tile.flipVertical = file.ReadBool();
        if (!TileBankEntry(tile.column, tile.row).IsInBank()) file.SetFailed();
    }
    const bool hud = file.ReadBool();
    if (file.HasFailed()) return;

    SetEngineMap(new (CORE_HERE) Engine::TileMap(columns, rows, bank));
    std::size_t at = 0;
    for (int32_t column = 0; column < columns; ++column) {
        for (int32_t row = 0; row < rows; ++row) {
            const SavedTile& tile = tiles[at++];
            // The tile is set before its visibility: SetTile marks the collision cell used, and
            // SetVisibleTile then clears it for a hidden tile.
            SetTile(column, row, TileBankEntry(tile.column, tile.row));
            SetVisibleTile(column, row, tile.visible);
            SetFlipHorizontal(column, row, tile.flipHorizontal);
            SetFlipVertical(column, row, tile.flipVertical);
        }
    }
    SetHUDObject(hud);
}

// The class registry builds a TileMap with its default constructor before Load fills it.
ORVANE_REGISTER_GAME_OBJECT("Orvane::TileMap", TileMap, []() { return new (CORE_HERE) TileMap(); })

}  // namespace Orvane
