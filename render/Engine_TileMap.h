#pragma once
// Tile maps: a grid of square tiles cut from one tile-set image of 16 by 16
// cells, drawn as one mesh per chunk of 16 by 16 tiles. A chunk partly in
// view draws its columns or its rows in view alone; a chunk draws only its
// visible tiles, and one without any is not drawn. Tiles whose bank entry
// has frames animate.
#include <cstdint>
#include <limits>
#include <string>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Engine_Mesh.h"
#include "Engine_Node.h"
#include "Math_Frustum.h"
#include "Renderer_Color.h"
#include "Renderer_Effect.h"
#include "Renderer_ITexture.h"

namespace Engine {

// One tile: flags (bit 0 visible, bit 1 flipped vertically, bit 2 flipped
// horizontally) and the bank cell, column in the high 4 bits, row in the low.
struct TileMapTile {
    static constexpr uint8_t kVisible = 1;
    static constexpr uint8_t kFlipVertical = 2;
    static constexpr uint8_t kFlipHorizontal = 4;

    uint8_t flags = 0;
    uint8_t index = 0;

    TileMapTile() = default;
    // A visible tile showing that cell.
    explicit TileMapTile(uint8_t cell) : flags(kVisible), index(cell) {}
    uint8_t GetIndex() const { return index; }
};

struct TileAnimationFrame {
    uint8_t index = 0;   // the cell shown
    float delay = 0.0f;  // seconds

    TileAnimationFrame() = default;
    TileAnimationFrame(uint8_t cell, float seconds) : index(cell), delay(seconds) {}
};

using TileAnimation = Core::Vector<TileAnimationFrame>;

class TileBank : public Core::Object {
public:
    static constexpr int32_t kEntries = 256;

    // The registry's bank, without image (filled by Load).
    TileBank() = default;
    explicit TileBank(Core::Ref<Renderer::ITexture> texture) : texture_(texture) {}
    ~TileBank() override;

    // The image path is saved from its "TileMaps" folder on.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Engine::TileBank"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(TileBank)); }

    void SetEntry(uint8_t index, const TileAnimation& frames) { entries_[index] = frames; }
    const TileAnimation& GetEntry(uint8_t index) const { return entries_[index]; }
    Core::Ref<Renderer::ITexture> GetTexture() const { return texture_; }
    // Cell side in pixels (0 without an image).
    float GetCellSize() const;

private:
    TileAnimation entries_[kEntries];
    Core::Ref<Renderer::ITexture> texture_;
};

struct TileMapChunk {
    int32_t x0 = 0, x1 = 0;  // first column, one past the last
    int32_t y0 = 0, y1 = 0;  // first row, one past the last
    // Every tile, six vertices each, column by column (TileMap::FirstVertex),
    // a hidden one's at one point. Made when first asked for
    // (TileMap::GetChunk), or drawn when every tile of the chunk shows.
    Core::Ref<Mesh> mesh;
    // The visible tiles alone, in the same order: what a chunk with hidden
    // tiles draws. Made when drawn, dropped when a tile of the chunk changes.
    Core::Ref<Mesh> shownMesh;
    // The same two meshes with the tiles row by row, made when a draw of
    // the chunk cut to a few of its rows first needs one (and dropped
    // alike): there the rows in view are one range.
    Core::Ref<Mesh> rowMesh;
    Core::Ref<Mesh> rowShownMesh;
    // Made with shownMesh (rowShownMesh): entry i counts the visible tiles
    // before the chunk's column (row) i, so the place of its first tile in
    // that mesh; one entry more, the count of all.
    Core::Vector<uint16_t> shownBefore;
    Core::Vector<uint16_t> rowShownBefore;
    int32_t shown = 0;  // visible tiles
    Math::Frustum box;  // in map pixels
};

class TileMap : public Node {
public:
    static constexpr int32_t kChunkSize = 16;

    // Every tile hidden, showing the bank image repeated. The chunks' edges
    // fall on the columns and rows that equal the chunk origin modulo 16
    // (a first chunk may be narrower): a map laid around others lines its
    // chunks up with theirs.
    TileMap(int32_t columns, int32_t rows, Core::Ref<TileBank> bank, int32_t chunkOriginColumn = 0,
            int32_t chunkOriginRow = 0);
    // Node part, tiles and chunks copied (meshes cloned); the bank shared; a
    // new effect; every animation back at its first frame.
    TileMap(const TileMap& other);
    ~TileMap() override;

    TileMap* Clone() const override;

    // Draws one tile through the render queue and its renderer without
    // changing a pixel (at opacity 0 the alpha test passes no fragment), so
    // that the driver makes what tile-map draws need before the first level
    // with tile maps shows: a program made while a splash screen shows
    // instead of in that level's first frame. The queue must hold nothing
    // (between frames' renders).
    static void DrawUnseen();

    bool IsLeaf() const override { return true; }
    // Update callback, then the tile animations.
    void Update(float dt) override;
    void Submit(const Orvane::ViewFrustum&) override { Draw(); }
    void DrawTree() override { Draw(); }
    // Queues the visible tiles of the rows and columns that are not wholly
    // outside the view (every tile of a HUD map), one item per chunk: a
    // chunk in view whole, or a chunk partly in view as one element range
    // of a mesh, its columns in view with all their rows (the mesh laid
    // column by column) or its rows in view with all their columns (laid
    // row by row), whichever holds fewer tiles.
    void Draw() override;

    int32_t GetColumnsCount() const { return static_cast<int32_t>(tiles_.size()); }
    int32_t GetRowsCount() const { return tiles_.empty() ? 0 : static_cast<int32_t>(tiles_[0].size()); }

    // Coordinates outside the map are ignored (GetTile gives an empty tile).
    TileMapTile GetTile(int32_t x, int32_t y) const;
    void SetTile(int32_t x, int32_t y, const TileMapTile& tile);
    bool IsTileVisible(int32_t x, int32_t y) const;
    void SetTileVisible(int32_t x, int32_t y, bool visible);
    bool GetFlipHorizontal(int32_t x, int32_t y) const;
    void SetFlipHorizontal(int32_t x, int32_t y, bool flip);
    bool GetFlipVertical(int32_t x, int32_t y) const;
    void SetFlipVertical(int32_t x, int32_t y, bool flip);

    Core::Ref<TileBank> GetTileBank() const { return bank_; }
    Core::Ref<Renderer::Effect> GetEffect() const { return effect_; }
    void SetColor(const Renderer::Color& color) { color_ = color; }
    void SetOpacity(float opacity) { opacity_ = opacity; }

    int32_t GetChunkColumns() const { return static_cast<int32_t>(chunks_.size()); }
    int32_t GetChunkRows() const { return chunks_.empty() ? 0 : static_cast<int32_t>(chunks_[0].size()); }
    // The chunk, its every-tile mesh made first.
    const TileMapChunk& GetChunk(int32_t cx, int32_t cy);
    const Math::Frustum& GetBox() const { return box_; }
    int32_t GetCurrentFrame(uint8_t index) const { return currentFrames_[index]; }

    // Index of tile (x, y)'s first vertex in its chunk's mesh.
    static int32_t FirstVertex(const TileMapChunk& chunk, int32_t x, int32_t y);
    // Rewrites the tile's six positions and texture coordinates.
    void RebuildTile(int32_t x, int32_t y);

private:
    bool Contains(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < GetColumnsCount() && y < GetRowsCount();
    }
    TileMapChunk& ChunkOf(int32_t x, int32_t y) {
        return chunks_[static_cast<std::size_t>((x + shiftX_) / kChunkSize)]
                      [static_cast<std::size_t>((y + shiftY_) / kChunkSize)];
    }
    TileMapTile& TileAt(int32_t x, int32_t y) {
        return tiles_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    }
    void BuildChunkGrid(int32_t columns, int32_t rows, int32_t cell);
    // The chunk's every-tile mesh, or its visible tiles' mesh, laid column
    // by column or row by row.
    void BuildChunk(TileMapChunk& chunk, bool byRow);
    void BuildShownMesh(TileMapChunk& chunk, bool byRow);
    Core::Ref<Mesh> NewChunkMesh(int32_t tiles) const;
    // After a change of tile (x, y): its chunk's visible count moves by
    // `shownChange` and its visible tiles' mesh is made again when drawn.
    void TileChanged(int32_t x, int32_t y, int32_t shownChange);
    // The cell the tile shows now (its animation frame when its entry has frames).
    uint8_t DisplayedIndex(const TileMapTile& tile) const;
    void WritePositions(Mesh& mesh, int32_t first, int32_t x, int32_t y, const TileMapTile& tile) const;
    void WriteTexCoords(Mesh& mesh, int32_t first, const TileMapTile& tile) const;
    // Sets or clears a flag of tile (x, y); false outside the map.
    bool SetTileFlag(int32_t x, int32_t y, uint8_t flag, bool on);
    void RewriteTexCoords(int32_t x, int32_t y);
    void AppendTile(Mesh& mesh, int32_t x, int32_t y, const TileMapTile& tile) const;
    // Writes the animated tiles' texture coordinates into the chunk's made
    // meshes of one order (the drawn one: the other is written when drawn).
    void RefreshAnimatedTiles(const TileMapChunk& chunk, bool byRow);
    // Tiles [x0, x1) x [y0, y1).
    struct TileSpan {
        int32_t x0 = 0, x1 = 0;
        int32_t y0 = 0, y1 = 0;
        bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
    };
    // The span holding every tile that is not wholly outside the view: its
    // rows and then its columns, each found as the bounds where the box of
    // the rows (columns) from the map's edge up to one stops lying wholly
    // outside. Called when the map's box lies partly outside.
    TileSpan TilesInView(const Math::Matrix4x4& parentWorld, float cell) const;
    // The chunk's visible tiles in the span as one item (see Draw), the
    // mesh it draws made first.
    void SubmitTilesOf(TileMapChunk& chunk, const TileSpan& span, const Math::Matrix4x4& world);
    // Elements first .. last of the mesh's sub-mesh (by default all of it).
    void SubmitChunk(const Core::Ref<Mesh>& mesh, const Math::Matrix4x4& world,
                     int32_t firstElement = std::numeric_limits<int32_t>::min(),
                     int32_t lastElement = std::numeric_limits<int32_t>::max());
    Core::Ref<Renderer::Effect> MakeEffect() const;

    Math::Frustum box_;
    Core::Vector<Core::Vector<TileMapTile>> tiles_;
    Core::Vector<Core::Vector<TileMapChunk>> chunks_;
    Core::Vector<int32_t> currentFrames_;
    Core::Vector<float> frameTimers_;
    Core::Ref<TileBank> bank_;
    Core::Ref<Renderer::Effect> effect_;
    Renderer::Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    float opacity_ = 1.0f;
    // Columns and rows the chunk grid starts before cell (0, 0).
    int32_t shiftX_ = 0;
    int32_t shiftY_ = 0;
};

}  // namespace Engine
