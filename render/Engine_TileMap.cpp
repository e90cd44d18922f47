/*
 * Implements tile banks and tile maps. A TileBank saves its image path and its 256 animation
 * entries, and loads them back in the same order. A TileMap keeps its tiles column-major in tiles_
 * and groups them into chunks whose meshes are made only when needed: the column-ordered
 * every-tile mesh on first request, and the row-ordered and visible-only meshes on the first draw
 * that needs them. Tile edits rewrite the tile's six vertices in place in the every-tile meshes
 * and drop the visible-only meshes, which the next draw rebuilds. Update advances the shared
 * animation frames. Draw culls the map, narrows it to the tiles in view, then queues one element
 * range per chunk after refreshing animated texture coordinates.
 */
#include "Engine_TileMap.h"

#include <algorithm>
#include <cmath>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Engine_Group.h"
#include "Engine_LoadPaths.h"
#include "Engine_SceneGraph.h"
#include "Internal_RenderQueue.h"
#include "Internal_TextureOGL.h"

namespace Engine {

// -------------------------------------------------------------------- TileBank

TileBank::~TileBank() { texture_.Reset(); }

// The image holds 16 cells per row, so a 512-pixel-wide image gives 32-pixel cells.
float TileBank::GetCellSize() const { return texture_ ? static_cast<float>(texture_->GetWidth()) / 16.0f : 0.0f; }

// Layout, which Load reads back in the same order: the path string, then for each of the 256
// entries its frame count followed by each frame's cell byte and delay float. Without an image an
// empty path is written.
void TileBank::Save(Core::File& file) {
    std::string path = texture_ ? texture_->GetFileName() : std::string();
    // A path such as "...\TileMaps\a.png" is cut to "TileMaps\a.png": the +1 drops the leading
    // backslash. A path without that folder is kept whole.
    const std::size_t at = path.rfind("\\TileMaps");
    if (at != std::string::npos) path = path.substr(at + 1);
    Core::WriteString(file, path);
    for (const TileAnimation& entry : entries_) {
        file.WriteInt32(static_cast<int32_t>(entry.size()));
        for (const TileAnimationFrame& frame : entry) {
            file.WriteUInt8(frame.index);
            file.WriteFloat(frame.delay);
        }
    }
}

void TileBank::Load(Core::File& file) {
    std::string path;
    Core::ReadString(file, path);
    // Frames are appended to whatever an entry already holds. A failed count stops reading, and
    // the entries after it keep their contents.
    for (TileAnimation& entry : entries_) {
        int32_t count = 0;
        if (!file.ReadCount(count, 5)) break;
        entry.reserve(entry.size() + static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            TileAnimationFrame frame;
            frame.index = file.ReadUInt8();
            frame.delay = file.ReadFloat();
            entry.push_back(frame);
        }
    }
    std::string hostPath;
    // The image is loaded only when every read succeeded and the saved path maps to a host path.
    // Otherwise the bank keeps its current texture.
    if (!file.HasFailed() && TileBankImagePath(path, hostPath)) texture_ = Renderer::LoadTexture(hostPath, false);
}

CORE_REGISTER_CLASS("Engine::TileBank", []() { return new (CORE_HERE) TileBank(); })

// --------------------------------------------------------------------- TileMap

namespace {

// A box of the map's plane: z from -1 to 0.
Math::Frustum FlatBox(float x0, float x1, float y0, float y1) {
    // Built from pixel coordinates; the matrix passed to WhereInView or FlatBoxOutside moves it
    // into the world.
    return BoundingVolume::MakeBox(x0, x1, y0, y1, -1.0f, 0.0f);
}

// Where the box, moved by the matrix, lies against the current view
// (inside when there is none).
int WhereInView(const Math::Frustum& box, const Math::Matrix4x4& matrix) {
    // Without a current scene graph the map counts as wholly inside, so Draw queues every chunk.
    const SceneGraph* graph = SceneGraph::GetCurrent();
    if (!graph) return Math::Inside;
    return graph->GetViewFrustum().ClassifyBox(BoundingVolume::MoveCorners(box, matrix));
}

// True when the flat box over map pixels [x0, x1] x [y0, y1], z from -1 to
// 0, moved by the matrix, lies wholly outside the view.
bool FlatBoxOutside(const Orvane::ViewFrustum& view, const Math::Matrix4x4& matrix, float x0, float x1, float y0,
                    float y1) {
    // The same eight corners as FlatBox, transformed directly into the box that the view
    // classifies.
    const Math::Vector3D corners[8] = {{x1, y1, 0.0f}, {x0, y1, 0.0f}, {x0, y1, -1.0f}, {x1, y1, -1.0f},
                                       {x1, y0, 0.0f}, {x0, y0, 0.0f}, {x0, y0, -1.0f}, {x1, y0, -1.0f}};
    Math::Frustum box;
    Math::Matrix4x4::TransformPoints(box.corners, matrix, corners, 8);
    return view.ClassifyBox(box) == Math::Outside;
}

// The least n in [0, count) for which holds(n), count when none; holds is
// false and then true along the range. n = 0 is tried first: most spans
// reach the map's edge.
template <typename Holds>
int32_t FirstHolding(int32_t count, Holds holds) {
    // Example: count 10 with holds true from 6 on. holds(0) is false; low 1, high 10; middle 5
    // fails, so low becomes 6; middle 8 holds, so high 8; middle 7 holds, so high 7; middle 6
    // holds, so high 6. The result is 6.
    if (count <= 0 || holds(0)) return 0;
    int32_t low = 1, high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (holds(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Calls visit(x, y) for the chunk's tiles column by column, or row by row.
template <typename Visit>
void ForEachTile(const TileMapChunk& chunk, bool byRow, Visit visit) {
    // The two orders must match the mesh layouts: FirstVertex for column by column, the rowMesh
    // formula below for row by row. RefreshAnimatedTiles and BuildShownMesh count places by this
    // walk.
    if (byRow) {
        for (int32_t y = chunk.y0; y < chunk.y1; ++y)
            for (int32_t x = chunk.x0; x < chunk.x1; ++x) visit(x, y);
    } else {
        for (int32_t x = chunk.x0; x < chunk.x1; ++x)
            for (int32_t y = chunk.y0; y < chunk.y1; ++y) visit(x, y);
    }
}

// Calls write(mesh, first vertex of tile (x, y)) for each every-tile mesh
// of the chunk that is made.
template <typename Write>
void ForEachEveryTileMesh(TileMapChunk& chunk, int32_t x, int32_t y, Write write) {
    if (chunk.mesh) write(*chunk.mesh, TileMap::FirstVertex(chunk, x, y));
    // Row-major place: in a chunk 16 columns wide, tile (x0+2, y0+3) starts at 6 * (16*3 + 2) =
    // 300.
    if (chunk.rowMesh) write(*chunk.rowMesh, 6 * ((chunk.x1 - chunk.x0) * (y - chunk.y0) + (x - chunk.x0)));
}

// After a change of one of the chunk's tiles: its visible tiles' meshes are
// made again when drawn.
void DropShownMeshes(TileMapChunk& chunk) {
    // The shownBefore vectors are left as they are; BuildShownMesh clears and refills them with
    // each new mesh.
    chunk.shownMesh.Reset();
    chunk.rowShownMesh.Reset();
}

}  // namespace

TileMap::TileMap(int32_t columns, int32_t rows, Core::Ref<TileBank> bank, int32_t chunkOriginColumn,
                 int32_t chunkOriginRow)
    : bank_(bank) {
    // Negative sizes become an empty map rather than failing.
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    // Example: origin column 5 gives (16 - 5) % 16 = 11, so the first chunk covers columns 0 to 4
    // and the next starts at column 5. Origin -3 gives (16 + 3) % 16 = 3, so edges fall on columns
    // 13, 29 and so on, which equal -3 modulo 16.
    shiftX_ = (kChunkSize - chunkOriginColumn % kChunkSize) % kChunkSize;
    shiftY_ = (kChunkSize - chunkOriginRow % kChunkSize) % kChunkSize;
    const float cellSize = bank_ ? bank_->GetCellSize() : 0.0f;
    // The chunk boxes use the cell size truncated to whole pixels.
    BuildChunkGrid(columns, rows, static_cast<int32_t>(cellSize));
    currentFrames_.assign(TileBank::kEntries, 0);
    frameTimers_.assign(TileBank::kEntries, 0.0f);
    // Indexed [column][row]; GetRowsCount reads the first column's length.
    tiles_.assign(static_cast<std::size_t>(columns), Core::Vector<TileMapTile>(static_cast<std::size_t>(rows)));
    effect_ = MakeEffect();
    for (int32_t x = 0; x < columns; ++x) {
        for (int32_t y = 0; y < rows; ++y) {
            TileMapTile& tile = TileAt(x, y);
            // Each tile shows the cell (x % 16, y % 16), so the image repeats. Example: tile (17,
            // 3) gets 1*16 + 3 = 19, cell column 1, row 3. With flags 0 every tile starts hidden.
            tile.index = static_cast<uint8_t>((x % 16) * 16 + (y % 16));
            tile.flags = 0;
        }
    }
    const float w = std::trunc(cellSize * static_cast<float>(columns));
    const float h = std::trunc(cellSize * static_cast<float>(rows));
    box_ = FlatBox(0.0f, w, 0.0f, h);
}

TileMap::TileMap(const TileMap& other)
    : Node(other),
      box_(other.box_),
      tiles_(other.tiles_),
      chunks_(other.chunks_),
      currentFrames_(TileBank::kEntries, 0),
      frameTimers_(TileBank::kEntries, 0.0f),
      bank_(other.bank_),
      color_(other.color_),
      opacity_(other.opacity_),
      shiftX_(other.shiftX_),
      shiftY_(other.shiftY_) {
    // Only the column-ordered every-tile mesh is cloned. The other meshes and their place tables
    // are dropped, so nothing is shared with the source's lazily made meshes.
    for (auto& column : chunks_) {
        for (TileMapChunk& chunk : column) {
            if (chunk.mesh) chunk.mesh = chunk.mesh->Clone();
            // The others are made again when drawn.
            DropShownMeshes(chunk);
            chunk.rowMesh.Reset();
            chunk.shownBefore.clear();
            chunk.rowShownBefore.clear();
        }
    }
    // A fresh effect, bound to the shared bank's image, so the copy does not share effect_ with
    // the source.
    effect_ = MakeEffect();
}

TileMap::~TileMap() {
    effect_.Reset();
    bank_.Reset();
    chunks_.clear();
}

TileMap* TileMap::Clone() const { return new (CORE_HERE) TileMap(*this); }

Core::Ref<Renderer::Effect> TileMap::MakeEffect() const {
    Core::Ref<Renderer::Effect> effect = Renderer::Effect::CreateTileMapEffect();
    // The tile-set image goes to texture slot 1. A map without a bank gets the effect with no
    // texture set.
    if (bank_) effect->SetTexture(1, bank_->GetTexture());
    return effect;
}

void TileMap::BuildChunkGrid(int32_t columns, int32_t rows, int32_t cell) {
    // Rounds up over the shifted width. Example: 40 columns with shift 11 gives (40 + 11 + 15) /
    // 16 = 4 chunks, covering columns [0,5), [5,21), [21,37) and [37,40).
    const int32_t chunkColumns = (columns + shiftX_ + kChunkSize - 1) / kChunkSize;
    const int32_t chunkRows = (rows + shiftY_ + kChunkSize - 1) / kChunkSize;
    chunks_.assign(static_cast<std::size_t>(chunkColumns),
                   Core::Vector<TileMapChunk>(static_cast<std::size_t>(chunkRows)));
    // A chunk's box covers its 16 x 16 places on the grid, also where the
    // map's edge cuts it.
    const auto edge = [cell](int32_t place) { return static_cast<float>(place * cell); };
    for (int32_t cx = 0; cx < chunkColumns; ++cx) {
        for (int32_t cy = 0; cy < chunkRows; ++cy) {
            TileMapChunk& chunk = chunks_[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)];
            // Grid position of the chunk's first column before clamping. It is negative for the
            // first chunk when the shift is non-zero.
            const int32_t left = kChunkSize * cx - shiftX_;
            const int32_t bottom = kChunkSize * cy - shiftY_;
            chunk.x0 = std::max(left, 0);
            chunk.x1 = std::min(left + kChunkSize, columns);
            chunk.y0 = std::max(bottom, 0);
            chunk.y1 = std::min(bottom + kChunkSize, rows);
            chunk.mesh.Reset();
            chunk.rowMesh.Reset();
            DropShownMeshes(chunk);
            chunk.shown = 0;
            chunk.box = FlatBox(edge(left), edge(left + kChunkSize), edge(bottom), edge(bottom + kChunkSize));
        }
    }
}

int32_t TileMap::FirstVertex(const TileMapChunk& chunk, int32_t x, int32_t y) {
    // Column-major place within the chunk: in a chunk 16 rows tall, tile (x0+2, y0+3) starts at 6
    // * (16*2 + 3) = 210.
    return 6 * ((chunk.y1 - chunk.y0) * (x - chunk.x0) + (y - chunk.y0));
}

uint8_t TileMap::DisplayedIndex(const TileMapTile& tile) const {
    if (!bank_) return tile.index;
    const TileAnimation& entry = bank_->GetEntry(tile.index);
    if (entry.empty()) return tile.index;
    // Frames are indexed by the bank cell, so all tiles showing one cell animate together. An
    // out-of-range frame falls back to the entry's first frame.
    const int32_t frame = currentFrames_[tile.index];
    if (frame < 0 || static_cast<std::size_t>(frame) >= entry.size()) return entry[0].index;
    return entry[static_cast<std::size_t>(frame)].index;
}

void TileMap::WritePositions(Mesh& mesh, int32_t first, int32_t x, int32_t y, const TileMapTile& tile) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Two triangles in tile units: (x,y) (x+1,y) (x+1,y+1), then (x+1,y+1) (x,y+1) (x,y). Draw's
    // scale by the cell size turns them into pixels.
    if (tile.flags & TileMapTile::kVisible) {
        const Math::Vector3D p[6] = {
            {fx, fy, 0.0f},        {fx + 1.0f, fy, 0.0f}, {fx + 1.0f, fy + 1.0f, 0.0f}, {fx + 1.0f, fy + 1.0f, 0.0f},
            {fx, fy + 1.0f, 0.0f}, {fx, fy, 0.0f}};
        for (int i = 0; i < 6; ++i) mesh.SetPosition(first + i, p[i]);
    } else {
        // A hidden tile keeps its six slots, collapsed to one point, so later tiles' vertex places
        // in the every-tile meshes stay fixed and the tile covers no pixel.
        for (int i = 0; i < 6; ++i) mesh.SetPosition(first + i, Math::Vector3D(fx, fy, 0.0f));
    }
}

void TileMap::WriteTexCoords(Mesh& mesh, int32_t first, const TileMapTile& tile) const {
    const uint8_t v = DisplayedIndex(tile);
    // The high 4 bits give the image column, the low 4 the row. Example: cell 35 gives column 2,
    // row 3, so u spans 0.125 to 0.1875 and v spans 0.1875 to 0.25.
    const float column = static_cast<float>(v / 16);
    const float row = static_cast<float>(v % 16);
    const float uL = column / 16.0f;
    const float uR = (column + 1.0f) / 16.0f;
    const float vL = row / 16.0f;
    const float vH = (row + 1.0f) / 16.0f;
    const float width = bank_ && bank_->GetTexture() ? static_cast<float>(bank_->GetTexture()->GetWidth()) : 0.0f;
    // Half a texel of the image width, e.g. 1/1024 for a 512-pixel image. It is 0 without an
    // image.
    const float h = width > 0.0f ? 1.0f / (2.0f * width) : 0.0f;
    const bool flipH = (tile.flags & TileMapTile::kFlipHorizontal) != 0;
    const bool flipV = (tile.flags & TileMapTile::kFlipVertical) != 0;
    // Flipping swaps which edge of the cell each vertex samples; the half-texel inset moves along
    // with the edge it belongs to.
    const float u0 = flipH ? uR - h : uL + h;  // at x
    const float u1 = flipH ? uL : uR;          // at x + 1
    const float v0 = flipV ? vH : vL;          // at y
    const float v1 = flipV ? vL + h : vH - h;  // at y + 1
    const TexCoord t[6] = {{u0, v0}, {u1, v0}, {u1, v1}, {u1, v1}, {u0, v1}, {u0, v0}};
    for (int i = 0; i < 6; ++i) mesh.SetTexCoord(first + i, t[i]);
}

void TileMap::AppendTile(Mesh& mesh, int32_t x, int32_t y, const TileMapTile& tile) const {
    // New vertices go at the end: six defaults are added, then overwritten in place by the
    // writers, which address vertices by index.
    const int32_t first = mesh.GetPositionCount();
    for (int i = 0; i < 6; ++i) {
        mesh.AddPosition(Math::Vector3D());
        mesh.AddTexCoord(TexCoord());
    }
    WritePositions(mesh, first, x, y, tile);
    WriteTexCoords(mesh, first, tile);
}

Core::Ref<Mesh> TileMap::NewChunkMesh(int32_t tiles) const {
    Core::Ref<Mesh> mesh(new (CORE_HERE) Mesh());
    // One sub-mesh spanning every element of the tiles' six vertices each; SubmitChunk picks
    // ranges within it.
    mesh->AddSubMesh(SubMesh(0, 6 * tiles - 1, -1, true));
    mesh->ReservePositions(static_cast<uint32_t>(6 * tiles));
    mesh->ReserveTexCoords(static_cast<uint32_t>(6 * tiles));
    mesh->AddEffect(effect_);
    return mesh;
}

void TileMap::BuildChunk(TileMapChunk& chunk, bool byRow) {
    Core::Ref<Mesh> mesh = NewChunkMesh((chunk.x1 - chunk.x0) * (chunk.y1 - chunk.y0));
    // Takes the tiles from tiles_ in the given order, so the result matches FirstVertex (column
    // order) or the row formula.
    ForEachTile(chunk, byRow, [&](int32_t x, int32_t y) { AppendTile(*mesh, x, y, TileAt(x, y)); });
    (byRow ? chunk.rowMesh : chunk.mesh) = mesh;
}

void TileMap::BuildShownMesh(TileMapChunk& chunk, bool byRow) {
    Core::Ref<Mesh> mesh = NewChunkMesh(chunk.shown);
    Core::Vector<uint16_t>& before = byRow ? chunk.rowShownBefore : chunk.shownBefore;
    before.clear();
    // One entry per column (or row) plus the closing total.
    before.reserve(static_cast<std::size_t>((byRow ? chunk.y1 - chunk.y0 : chunk.x1 - chunk.x0) + 1));
    uint16_t count = 0;
    ForEachTile(chunk, byRow, [&](int32_t x, int32_t y) {
        // Example: three columns holding 2, 0 and 4 visible tiles give before = {0, 2, 2, 6}.
        if ((byRow ? x == chunk.x0 : y == chunk.y0)) before.push_back(count);  // a column's (row's) first tile
        const TileMapTile& tile = TileAt(x, y);
        if (!(tile.flags & TileMapTile::kVisible)) return;
        AppendTile(*mesh, x, y, tile);
        ++count;
    });
    before.push_back(count);
    (byRow ? chunk.rowShownMesh : chunk.shownMesh) = mesh;
}

const TileMapChunk& TileMap::GetChunk(int32_t cx, int32_t cy) {
    TileMapChunk& chunk = chunks_[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)];
    // Made only on request. DrawUnseen reads the mesh from here.
    if (!chunk.mesh) BuildChunk(chunk, false);
    return chunk;
}

void TileMap::TileChanged(int32_t x, int32_t y, int32_t shownChange) {
    TileMapChunk& chunk = ChunkOf(x, y);
    // The every-tile meshes are not touched here: callers rewrite the tile's vertices themselves.
    chunk.shown += shownChange;
    DropShownMeshes(chunk);
}

void TileMap::RebuildTile(int32_t x, int32_t y) {
    if (!Contains(x, y)) return;
    TileMapChunk& chunk = ChunkOf(x, y);
    // The visible-only meshes place tiles by how many visible tiles come before them, so a change
    // of visibility shifts places there. They are dropped rather than patched.
    DropShownMeshes(chunk);
    const TileMapTile& tile = TileAt(x, y);
    ForEachEveryTileMesh(chunk, x, y, [&](Mesh& mesh, int32_t first) {
        WritePositions(mesh, first, x, y, tile);
        WriteTexCoords(mesh, first, tile);
    });
}

TileMapTile TileMap::GetTile(int32_t x, int32_t y) const {
    if (!Contains(x, y)) return TileMapTile();
    return tiles_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
}

void TileMap::SetTile(int32_t x, int32_t y, const TileMapTile& tile) {
    if (!Contains(x, y)) return;
    TileMapTile& at = TileAt(x, y);
    // The chunk's count moves by new minus old visibility: hidden to visible gives +1, visible to
    // hidden gives -1, and no change gives 0.
    const int32_t was = (at.flags & TileMapTile::kVisible) != 0;
    at = tile;
    ChunkOf(x, y).shown += ((tile.flags & TileMapTile::kVisible) != 0) - was;
    RebuildTile(x, y);
}

bool TileMap::IsTileVisible(int32_t x, int32_t y) const { return (GetTile(x, y).flags & TileMapTile::kVisible) != 0; }

bool TileMap::SetTileFlag(int32_t x, int32_t y, uint8_t flag, bool on) {
    if (!Contains(x, y)) return false;
    TileMapTile& tile = TileAt(x, y);
    const bool was = (tile.flags & flag) != 0;
    if (on)
        tile.flags |= flag;
    else
        tile.flags &= static_cast<uint8_t>(~flag);
    // Only the visible bit changes the count; a flip still drops the visible-only meshes. Setting
    // a flag to the value it already has changes nothing, yet still returns true, so callers
    // rewrite the vertices anyway.
    if (was != on) TileChanged(x, y, flag == TileMapTile::kVisible ? (on ? 1 : -1) : 0);
    return true;
}

void TileMap::SetTileVisible(int32_t x, int32_t y, bool visible) {
    if (!SetTileFlag(x, y, TileMapTile::kVisible, visible)) return;
    const TileMapTile& tile = TileAt(x, y);
    // Only positions change: a hidden tile keeps its texture coordinates.
    ForEachEveryTileMesh(ChunkOf(x, y), x, y,
                         [&](Mesh& mesh, int32_t first) { WritePositions(mesh, first, x, y, tile); });
}

bool TileMap::GetFlipHorizontal(int32_t x, int32_t y) const {
    return (GetTile(x, y).flags & TileMapTile::kFlipHorizontal) != 0;
}

void TileMap::SetFlipHorizontal(int32_t x, int32_t y, bool flip) {
    if (SetTileFlag(x, y, TileMapTile::kFlipHorizontal, flip)) RewriteTexCoords(x, y);
}

bool TileMap::GetFlipVertical(int32_t x, int32_t y) const {
    return (GetTile(x, y).flags & TileMapTile::kFlipVertical) != 0;
}

void TileMap::SetFlipVertical(int32_t x, int32_t y, bool flip) {
    if (SetTileFlag(x, y, TileMapTile::kFlipVertical, flip)) RewriteTexCoords(x, y);
}

void TileMap::RewriteTexCoords(int32_t x, int32_t y) {
    const TileMapTile& tile = TileAt(x, y);
    ForEachEveryTileMesh(ChunkOf(x, y), x, y, [&](Mesh& mesh, int32_t first) { WriteTexCoords(mesh, first, tile); });
}

void TileMap::Update(float dt) {
    // The callback runs even when the map has no bank.
    CallUpdateCallback(dt);
    if (!bank_) return;
    for (int32_t i = 0; i < TileBank::kEntries; ++i) {
        const TileAnimation& entry = bank_->GetEntry(static_cast<uint8_t>(i));
        if (entry.empty()) continue;
        int32_t& frame = currentFrames_[static_cast<std::size_t>(i)];
        float& timer = frameTimers_[static_cast<std::size_t>(i)];
        if (frame < 0 || static_cast<std::size_t>(frame) >= entry.size()) frame = 0;
        timer += dt;
        // The frame advances once the timer passes its delay, and the leftover time is dropped.
        // Example: delay 0.1 with dt 0.016 reaches 0.112 on the seventh update. At most one frame
        // advances per update.
        if (entry[static_cast<std::size_t>(frame)].delay < timer) {
            timer = 0.0f;
            frame += 1;
            if (static_cast<std::size_t>(frame) >= entry.size()) frame = 0;
        }
    }
}

void TileMap::RefreshAnimatedTiles(const TileMapChunk& chunk, bool byRow) {
    if (!bank_) return;
    Mesh* every = (byRow ? chunk.rowMesh : chunk.mesh).Get();
    Mesh* shown = (byRow ? chunk.rowShownMesh : chunk.shownMesh).Get();
    int32_t place = 0, shownPlace = 0;  // the tile's place in each mesh
    // Walks in the same order as the meshes are laid out: place counts every tile, while
    // shownPlace counts only visible ones, which keeps it aligned with the visible-only mesh.
    ForEachTile(chunk, byRow, [&](int32_t x, int32_t y) {
        const TileMapTile& tile = TileAt(x, y);
        const bool visible = (tile.flags & TileMapTile::kVisible) != 0;
        // Every animated tile is rewritten on each draw, whether or not its frame changed. Tiles
        // of cells without frames are skipped.
        if (!bank_->GetEntry(tile.index).empty()) {
            if (every) WriteTexCoords(*every, 6 * place, tile);
            if (visible && shown) WriteTexCoords(*shown, 6 * shownPlace, tile);
        }
        ++place;
        shownPlace += visible;
    });
}

void TileMap::SubmitChunk(const Core::Ref<Mesh>& mesh, const Math::Matrix4x4& world, int32_t firstElement,
                          int32_t lastElement) {
    RenderQueue* queue = RenderQueue::GetInstance();
    // Without a render queue nothing is drawn.
    if (!queue) return;
    RenderItem item;
    item.effect = effect_;
    item.mesh = mesh;
    item.subMeshIndex = 0;
    item.firstElement = firstElement;
    item.lastElement = lastElement;
    item.primitiveKind = Renderer::PrimitiveTriangles;
    item.worldMatrix = world;
    // The map's opacity replaces the color's alpha.
    item.color = Renderer::Color(color_.r, color_.g, color_.b, opacity_);
    item.overlay = hud_;
    queue->Add(item);
}

TileMap::TileSpan TileMap::TilesInView(const Math::Matrix4x4& parentWorld, float cell) const {
    const int32_t columns = GetColumnsCount(), rows = GetRowsCount();
    const SceneGraph* graph = SceneGraph::GetCurrent();
    // Without a scene graph every tile counts as in view.
    if (!graph) return {0, columns, 0, rows};
    const Orvane::ViewFrustum& view = graph->GetViewFrustum();
    // Tiles [x0, x1) x [y0, y1) wholly outside.
    const auto outside = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        return FlatBoxOutside(view, parentWorld, cell * static_cast<float>(x0), cell * static_cast<float>(x1),
                              cell * static_cast<float>(y0), cell * static_cast<float>(y1));
    };
    // Each plane of the view puts the rows wholly outside from some row on,
    // up or down (a box of rows lies outside a plane when its two end rows
    // do): the rows in view lie between the lowest rows that some plane
    // puts outside together and the highest. Then the columns, within those
    // rows.
    TileSpan span;
    span.y0 = FirstHolding(rows, [&](int32_t n) { return !outside(0, columns, 0, n + 1); });
    // Counts the rows from the top that lie wholly outside. Example: with 100 rows and the top 30
    // outside, n = 30 is the first count whose box reaches row 69, so y1 = 70. Limiting the count
    // to rows - y0 keeps y1 at or above y0.
    span.y1 = rows - FirstHolding(rows - span.y0, [&](int32_t n) { return !outside(0, columns, rows - 1 - n, rows); });
    // No row is in view; an empty span makes Draw return.
    if (span.y0 >= span.y1) return TileSpan();
    span.x0 = FirstHolding(columns, [&](int32_t n) { return !outside(0, n + 1, span.y0, span.y1); });
    span.x1 = columns - FirstHolding(columns - span.x0,
                                     [&](int32_t n) { return !outside(columns - 1 - n, columns, span.y0, span.y1); });
    return span;
}

void TileMap::SubmitTilesOf(TileMapChunk& chunk, const TileSpan& span, const Math::Matrix4x4& world) {
    const int32_t columns = chunk.x1 - chunk.x0, rows = chunk.y1 - chunk.y0;
    // The span's part of the chunk, from the chunk's first column and row.
    const int32_t x0 = std::max(chunk.x0, span.x0) - chunk.x0, x1 = std::min(chunk.x1, span.x1) - chunk.x0;
    const int32_t y0 = std::max(chunk.y0, span.y0) - chunk.y0, y1 = std::min(chunk.y1, span.y1) - chunk.y0;
    // Laid column by column, a mesh holds the part's columns with all their
    // rows as one range; laid row by row, the part's rows with all their
    // columns. The order whose range holds fewer tiles is drawn, column by
    // column on a tie (so a chunk wholly in view, or cut by columns alone,
    // never makes the other).
    const bool byRow = columns * (y1 - y0) < (x1 - x0) * rows;
    // Every tile shows: the every-tile mesh is the visible tiles' one.
    const bool whole = chunk.shown == columns * rows;
    Core::Ref<Mesh>& mesh =
        whole ? (byRow ? chunk.rowMesh : chunk.mesh) : (byRow ? chunk.rowShownMesh : chunk.shownMesh);
    if (!mesh) {
        if (whole)
            BuildChunk(chunk, byRow);
        else
            BuildShownMesh(chunk, byRow);
    }
    // Must come after the mesh is made, so a freshly built mesh also gets the current frames.
    RefreshAnimatedTiles(chunk, byRow);
    const int32_t first = byRow ? y0 : x0, end = byRow ? y1 : x1;  // the columns (rows) drawn
    // Every column (or row) of the chunk is in view, so the whole mesh is queued without a range.
    if (first == 0 && end == (byRow ? rows : columns)) {
        SubmitChunk(mesh, world);
        return;
    }
    // The place in the mesh of a column's (row's) first tile.
    const Core::Vector<uint16_t>& before = byRow ? chunk.rowShownBefore : chunk.shownBefore;
    const auto place = [&](int32_t line) {
        // In an every-tile mesh each line holds a fixed number of tiles; in a visible-only mesh
        // the before table gives the place.
        return whole ? (byRow ? columns : rows) * line : static_cast<int32_t>(before[static_cast<std::size_t>(line)]);
    };
    const int32_t from = place(first), to = place(end);
    // The range can be empty when the lines in view hold no visible tile; nothing is queued then.
    if (from < to) SubmitChunk(mesh, world, 6 * from, 6 * to - 1);
}

void TileMap::Draw() {
    if (!visible_) return;
    const float cell = bank_ ? bank_->GetCellSize() : 0.0f;
    const Math::Matrix4x4 parentWorld = ParentWorldMatrix();
    Math::Matrix4x4 scale;
    // Meshes are in tile units, so the scale by the cell size turns them into pixels. The culling
    // boxes are already in pixels and use parentWorld alone.
    Math::Matrix4x4::MakeScale(scale, cell, cell, 1.0f);
    Math::Matrix4x4 world;
    parentWorld.Multiply(world, scale);

    TileSpan span{0, GetColumnsCount(), 0, GetRowsCount()};
    // HUD maps are never culled.
    if (!hud_) {
        const int where = WhereInView(box_, parentWorld);
        if (where == Math::Outside) return;
        // Only a map partly in view pays for the searches in TilesInView; a map wholly inside
        // keeps the full span.
        if (where != Math::Inside) span = TilesInView(parentWorld, cell);
    }
    if (span.IsEmpty()) return;
    // The span's tiles map to chunk indices through the shift. Example: shift 11 with span columns
    // 3 to 29 visits chunk columns 14/16 = 0 through 40/16 = 2.
    const int32_t lastColumn = (span.x1 - 1 + shiftX_) / kChunkSize, lastRow = (span.y1 - 1 + shiftY_) / kChunkSize;
    for (int32_t cx = (span.x0 + shiftX_) / kChunkSize; cx <= lastColumn; ++cx) {
        for (int32_t cy = (span.y0 + shiftY_) / kChunkSize; cy <= lastRow; ++cy) {
            TileMapChunk& chunk = chunks_[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)];
            // A chunk without a visible tile draws nothing.
            if (chunk.shown != 0) SubmitTilesOf(chunk, span, world);
        }
    }
}

void TileMap::DrawUnseen() {
    RenderQueue* queue = RenderQueue::GetInstance();
    Renderer::IRenderer* renderer = queue ? queue->GetRenderer() : nullptr;
    if (!renderer) return;
    // The placeholder image: a bank's size and format, no file read.
    Core::Ref<TileBank> bank(new (CORE_HERE) TileBank(Renderer::LoadTexture("", false)));
    // A 1 x 1 map whose only tile is made visible, so the chunk's every-tile mesh holds one drawn
    // quad.
    Core::Ref<TileMap> map(new (CORE_HERE) TileMap(1, 1, bank));
    map->SetTileVisible(0, 0, true);
    map->SetOpacity(0.0f);
    // The tile fills the picture, so it reaches every stage of a draw.
    const Math::Matrix4x4 view = renderer->GetViewMatrix(), projection = renderer->GetProjectionMatrix();
    renderer->SetViewMatrix(Math::Matrix4x4());
    renderer->SetProjectionMatrix(Math::Matrix4x4());
    Math::Matrix4x4 move, scale, world;
    Math::Matrix4x4::MakeTranslation(move, -1.0f, -1.0f, 0.0f);
    Math::Matrix4x4::MakeScale(scale, 2.0f, 2.0f, 1.0f);
    // The unit square is scaled by 2 and moved by -1, so it spans -1 to 1 on both axes: the whole
    // picture under identity view and projection.
    move.Multiply(world, scale);
    map->SubmitChunk(map->GetChunk(0, 0).mesh, world);
    // Renders and empties the queue at once, which is why it must hold nothing beforehand.
    queue->Render();
    queue->Clear();
    renderer->SetViewMatrix(view);
    renderer->SetProjectionMatrix(projection);
}

}  // namespace Engine
