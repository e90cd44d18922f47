// Tile map data, its collision text file, update, and saved record.
#include "Collision_TileMap.h"

#include <cstdint>

#include "Collision_CollisionId.h"
#include "Core_File.h"
#include "Core_FixedText.h"

namespace Collision2D {

namespace {
int32_t g_tileMapSerial = 1;
}  // namespace

// ---------------------------------------------------------------------- Tile

uint8_t Tile::CurrentId() const {
    // A negative index or one past the tags list (a default tile has empty lists) gives 0 instead
    // of an element.
    if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= tags.size()) return 0;
    return tags[static_cast<std::size_t>(currentIndex)];
}

// Reads imageIds at currentIndex under the same bounds rule as CurrentId, so a tile with no images
// answers 0.
int32_t Tile::CurrentImage() const {
    if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= imageIds.size()) return 0;
    return imageIds[static_cast<std::size_t>(currentIndex)];
}

// Inactive tiles and tiles with one image or none never advance, and their timer stays as it is.
// Example: durations {0.5, 0.25}, imageCount 2. Update(0.3) leaves timer 0.3 at image 0. A second
// Update(0.3) brings timer to 0.6, which is at least 0.5, so the tile moves to image 1 and the
// timer restarts at 0. The extra 0.1 is dropped.
void Tile::Update(float elapsed) {
    if (!isActivated || imageCount <= 1) return;
    timer += elapsed;
    // An index outside durations (a loaded record can hold any currentIndex) goes back to image 0.
    // The elapsed time already added to the timer is kept.
    if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= durations.size()) {
        currentIndex = 0;
        return;
    }
    if (durations[static_cast<std::size_t>(currentIndex)] <= timer) {
        timer = 0.0f;
        ++currentIndex;
        // Wraps on imageCount, not on the list sizes, so image 1 of 2 steps back to image 0.
        if (currentIndex >= imageCount) currentIndex = 0;
    }
}

// ------------------------------------------------------------------- TileMap

TileMap::TileMap() : MainCollisionObject(kKindTileMap), serial(g_tileMapSerial++) {}

TileMap::TileMap(const TileMap& source)
    : MainCollisionObject(source),
      Core::Base(source),
      currentRectangle(source.currentRectangle),
      serial(g_tileMapSerial++),
      boundingRectangle(source.boundingRectangle),
      position(source.position),
      offset(source.offset),
      z(source.z),
      cellSize(source.cellSize),
      width(source.width),
      height(source.height),
      rows(source.rows),
      columns(source.columns),
      tileCount(source.tileCount) {
    // Default tiles have empty lists and isActivated 0, so CurrentId gives 0 and Update does
    // nothing for them. Default cells are unused, with no tile and myTileIndex -1.
    tiles.resize(static_cast<std::size_t>(tileCount));
    cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
}

TileMap::~TileMap() = default;

int32_t TileMap::GetSerialCounter() { return g_tileMapSerial; }
void TileMap::SetSerialCounter(int32_t value) { g_tileMapSerial = value; }

// Only the grid and tiles are reset. Position, offset, rectangles, z and serial stay. With rows
// and columns at 0, every cell lookup falls outside the grid.
void TileMap::Clear() {
    cells.clear();
    tiles.clear();
    cellSize = width = height = rows = columns = tileCount = 0;
}

// Example: position (10,10), offset (0,0), point (4,2) gives position (6,8) and offset (4,2).
// position + offset stays (10,10), so the placed point does not move.
void TileMap::SetCenter(const Math::Vector2D& point) {
    position = position + offset - point;
    offset = point;
}

void TileMap::SetBoundingRectangle(float top, float left, float right, float bottom) {
    boundingRectangle = VyxRect(top, left, right, bottom);
}

// Column-major indexing: in a grid with 5 rows, column 2, row 3 is element 2*5+3 = 13. The size_t
// casts run only after IsInside has ruled out negative values.
Cell* TileMap::GetCell(int32_t column, int32_t row) {
    if (!IsInside(column, row)) return nullptr;
    return &cells[static_cast<std::size_t>(column) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row)];
}

const Cell* TileMap::GetCell(int32_t column, int32_t row) const {
    return const_cast<TileMap*>(this)->GetCell(column, row);
}

void TileMap::SetCellUsed(int32_t column, int32_t row, uint8_t used) {
    if (Cell* cell = GetCell(column, row)) cell->isUsed = used;
}

// The record must be below both tileCount and tiles.size(). The stored pointer stays valid only
// while tiles is not replaced or resized; ReadInformationText and Load rebuild every cell pointer
// for that reason.
bool TileMap::SetCellTile(int32_t column, int32_t row, int32_t record) {
    Cell* cell = GetCell(column, row);
    if (!cell || record < 0 || record >= tileCount || static_cast<std::size_t>(record) >= tiles.size()) return false;
    cell->MyTile = &tiles[static_cast<std::size_t>(record)];
    cell->myTileIndex = record;
    return true;
}

bool TileMap::IsCellUsed(int32_t column, int32_t row) const {
    const Cell* cell = GetCell(column, row);
    return cell && cell->isUsed;
}

bool TileMap::IsSolid(int32_t column, int32_t row) const { return IsCellUsed(column, row); }

// Truncation toward zero: with cellSize 16, local 20 gives 1 and local -20 gives -1, but local -5
// gives 0. A point up to one cell left of or below the origin therefore falls in column or row 0.
// A map with no cell size maps every coordinate to 0.
int32_t TileMap::IndexOf(float local) const {
    if (cellSize <= 0) return 0;
    return TruncToInt(local / static_cast<float>(cellSize));
}

// Example with 4 columns: -3 becomes 0 and 7 becomes 3. On an empty grid the result is 0 even
// though no cell exists, so callers check rows and columns first.
void TileMap::ClampToGrid(int32_t& column, int32_t& row) const {
    if (column >= columns) column = columns - 1;
    if (row >= rows) row = rows - 1;
    if (column < 0) column = 0;
    if (row < 0) row = 0;
}

// Because y grows upward, "up" is row + 1. Example: cellSize 10, position (0,0), point (25,14)
// lies in column 2, row 1. Direction 5 (up-right) then looks at cell (3,2).
uint8_t TileMap::GetCollidedCellId(const Math::Vector2D& point, int32_t direction) const {
    int32_t column = IndexOf(point.x - position.x);
    int32_t row = IndexOf(point.y - position.y);
    // Saturated indices stay far outside the grid after a one-cell step.
    auto step = [](int32_t v, int d) -> int32_t {
        // Stepping past INT32_MAX or INT32_MIN would overflow a signed int, so those values stay
        // as they are and remain outside the grid.
        if (d > 0 && v == INT32_MAX) return v;
        if (d < 0 && v == INT32_MIN) return v;
        return v + d;
    };
    int dc, dr;
    switch (direction) {
        case 1: dc = 0, dr = 1; break;
        case 2: dc = 0, dr = -1; break;
        case 3: dc = -1, dr = 0; break;
        case 4: dc = 1, dr = 0; break;
        case 5: dc = 1, dr = 1; break;
        case 6: dc = 1, dr = -1; break;
        case 7: dc = -1, dr = 1; break;
        case 8: dc = -1, dr = -1; break;
        default: return kNoCellId;
    }
    const Cell* cell = GetCell(step(column, dc), step(row, dr));
    // A cell that is not used answers kNoCellId even if it has a tile. A used cell with no tile
    // also answers kNoCellId, through Cell::Id.
    if (!cell || !cell->isUsed) return kNoCellId;
    return cell->Id();
}

// Example: bounding rectangle top 32, left 0, right 64, bottom 0, at position (100,50). This gives
// top 82, bottom 50, left 100, right 164. The offset is not added.
void TileMap::Update(float elapsed) {
    for (Tile& tile : tiles) tile.Update(elapsed);
    currentRectangle.top = boundingRectangle.top + position.y;
    currentRectangle.bottom = boundingRectangle.bottom + position.y;
    currentRectangle.left = boundingRectangle.left + position.x;
    currentRectangle.right = boundingRectangle.right + position.x;
}

// ------------------------------------------------------------ The text file
//
// Values follow labels whose characters are skipped by count:
//   3 chars, columns, newline          3 chars, rows, newline
//   5 chars, cell size, newline        12 chars, tile count, newline
//   one character (an empty line)
//   per tile: a title line; 5 chars, image count n, newline; 11 chars and n
//   durations; 13 chars and n image ids; 4 chars and n tags (list values
//   end with a space or, the last, a newline); one character
//   12 chars, used-cell count k, newline
//   k entries "(column,row,tileIndex)" each followed by one character.
// A number and the character that ends it take at most 12 characters.

namespace {

using TextReader = Core::FixedTextReader;
using Core::ParseFloat;
using Core::ParseInt;

// The values of a new map, built before anything of the old one changes.
struct ParsedMap {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t cellSize = 0;
    int32_t tileCount = 0;
    Core::Vector<Tile> tiles;
    Core::Vector<Cell> cells;
};

// kTruncated means the input ran out; whatever was read completely is kept. kRefused means the
// values are unusable, and the map stays as it was.
enum class ParseStatus { kComplete, kTruncated, kRefused };

// Skips `label` characters, then reads up to the newline. Running out of input is truncation, and
// any other reader result refuses the file.
ParseStatus ReadSingle(TextReader& in, std::size_t label, int32_t& value) {
    if (!in.Skip(label)) return ParseStatus::kTruncated;
    std::string token;
    switch (in.ReadToken("\n", token)) {
        case TextReader::kOk: value = ParseInt(token); return ParseStatus::kComplete;
        case TextReader::kEnd: return ParseStatus::kTruncated;
        default: return ParseStatus::kRefused;
    }
}

// Reads exactly n tokens, each ending at a space or newline, and passes each through convert. out
// is emptied first, so on failure it holds only the values read so far.
template <class T, class Convert>
ParseStatus ReadList(TextReader& in, std::size_t label, int32_t n, Core::Vector<T>& out, Convert convert) {
    if (!in.Skip(label)) return ParseStatus::kTruncated;
    std::string token;
    out.clear();
    for (int32_t i = 0; i < n; ++i) {
        switch (in.ReadToken(" \n", token)) {
            case TextReader::kOk: out.push_back(convert(token)); break;
            case TextReader::kEnd: return ParseStatus::kTruncated;
            default: return ParseStatus::kRefused;
        }
    }
    return ParseStatus::kComplete;
}

// Everything is read into a local Tile and moved into `tile` only when all three lists are
// complete. A tile cut short therefore stays a default tile: no images, inactive.
ParseStatus ReadTile(TextReader& in, Tile& tile) {
    // The title line is skipped whole; its contents are never used.
    if (!in.SkipLine()) return ParseStatus::kTruncated;
    int32_t n = 0;
    ParseStatus s = ReadSingle(in, 5, n);
    if (s != ParseStatus::kComplete) return s;
    // Every value takes at least its ending character.
    if (n < 0 || static_cast<std::size_t>(n) > in.Left()) return ParseStatus::kRefused;
    Tile filled;
    if ((s = ReadList(in, 11, n, filled.durations, ParseFloat)) != ParseStatus::kComplete) return s;
    if ((s = ReadList(in, 13, n, filled.imageIds, ParseInt)) != ParseStatus::kComplete) return s;
    // Only the low byte of each tag is kept. 300 becomes 44, and -1 becomes 255 (kNoCellId).
    if ((s = ReadList(in, 4, n, filled.tags, [](const std::string& t) {
             return static_cast<uint8_t>(static_cast<uint32_t>(ParseInt(t)) & 0xFF);
         })) != ParseStatus::kComplete)
        return s;
    filled.imageCount = n;
    filled.currentIndex = 0;
    filled.timer = 0.0f;
    filled.isActivated = 1;
    tile = std::move(filled);
    // The empty line after the tile; its absence at the very end is harmless.
    in.Skip(1);
    return ParseStatus::kComplete;
}

// Removing '\r' lets CRLF files parse like LF files, because the label and line lengths are
// counted with a single '\n'.
ParseStatus ParseTileMapText(const std::string& text, ParsedMap& map) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r') clean.push_back(c);
    TextReader in(clean);
    ParseStatus s;
    // Any header problem, including a file that ends inside the header, refuses the file. A
    // truncated header cannot leave a usable map.
    if ((s = ReadSingle(in, 3, map.columns)) != ParseStatus::kComplete ||
        (s = ReadSingle(in, 3, map.rows)) != ParseStatus::kComplete ||
        (s = ReadSingle(in, 5, map.cellSize)) != ParseStatus::kComplete ||
        (s = ReadSingle(in, 12, map.tileCount)) != ParseStatus::kComplete)
        return ParseStatus::kRefused;  // no usable header
    // The product is taken in 64 bits so that two large int32 values cannot overflow before the
    // comparison with kMaxCells (1 << 20 = 1048576).
    const int64_t cellCount = static_cast<int64_t>(map.columns) * static_cast<int64_t>(map.rows);
    // cellSize times columns (and times rows) must fit in int32, because width and height are
    // later computed in int32. tileCount is bounded by the characters left, like the image counts.
    if (map.columns < 0 || map.rows < 0 || cellCount > TileMap::kMaxCells || map.cellSize <= 0 ||
        static_cast<int64_t>(map.cellSize) * map.columns > INT32_MAX ||
        static_cast<int64_t>(map.cellSize) * map.rows > INT32_MAX || map.tileCount < 0 ||
        static_cast<std::size_t>(map.tileCount) > in.Left())
        return ParseStatus::kRefused;

    // Tiles and cells are allocated before any tile is read. A truncated file therefore leaves the
    // later tiles as defaults and the cells unused.
    map.tiles.resize(static_cast<std::size_t>(map.tileCount));
    map.cells.resize(static_cast<std::size_t>(cellCount));

    in.Skip(1);
    for (Tile& tile : map.tiles) {
        // Reading stops at the first incomplete tile, and its status is passed on unchanged.
        if ((s = ReadTile(in, tile)) != ParseStatus::kComplete) return s;
    }

    int32_t used = 0;
    // A negative used-cell count reads no entries.
    if ((s = ReadSingle(in, 12, used)) != ParseStatus::kComplete) return s;
    std::string token;
    for (int32_t i = 0; i < used; ++i) {
        int32_t values[3];
        // An entry "(c,r,t)" is read by skipping "(", then taking tokens up to ",", "," and ")".
        static const char* const kEndings[3] = {",", ",", ")"};
        if (!in.Skip(1)) return ParseStatus::kTruncated;
        for (int v = 0; v < 3; ++v) {
            switch (in.ReadToken(kEndings[v], token)) {
                case TextReader::kOk: values[v] = ParseInt(token); break;
                case TextReader::kEnd: return ParseStatus::kTruncated;
                default: return ParseStatus::kRefused;
            }
        }
        in.Skip(1);
        const int32_t column = values[0], row = values[1], tileIndex = values[2];
        // Entries off the grid or naming no tile are skipped.
        if (column < 0 || column >= map.columns || row < 0 || row >= map.rows) continue;
        if (tileIndex < 0 || tileIndex >= map.tileCount) continue;
        // Same column-major index as GetCell. If two entries name the same cell, the later one
        // wins.
        Cell& cell = map.cells[static_cast<std::size_t>(column) * static_cast<std::size_t>(map.rows) +
                               static_cast<std::size_t>(row)];
        cell.MyTile = &map.tiles[static_cast<std::size_t>(tileIndex)];
        cell.myTileIndex = tileIndex;
        cell.isUsed = 1;
    }
    return ParseStatus::kComplete;
}

}  // namespace

// A file that cannot be read changes nothing. The result of ReadInformationText is not passed on.
void TileMap::ReadInformation(const std::string& path) {
    std::string text;
    if (!Core::ReadTextFile(path, text)) return;
    ReadInformationText(text);
}

// Returns false only for a refused parse. A complete or truncated parse replaces the tiles, cells
// and geometry, and returns true.
bool TileMap::ReadInformationText(const std::string& text) {
    ParsedMap parsed;
    if (ParseTileMapText(text, parsed) == ParseStatus::kRefused) return false;
    // Cells point into parsed.tiles; moving the vector keeps its storage.
    tiles = std::move(parsed.tiles);
    cells = std::move(parsed.cells);
    // Rebuilding every pointer from myTileIndex makes them point into the map's own tiles. The
    // parse leaves each index at -1 or below tileCount.
    for (Cell& cell : cells)
        cell.MyTile = cell.myTileIndex >= 0 ? &tiles[static_cast<std::size_t>(cell.myTileIndex)] : nullptr;
    columns = parsed.columns;
    rows = parsed.rows;
    cellSize = parsed.cellSize;
    tileCount = parsed.tileCount;
    // Cannot overflow, since the header check bounded these products. Example: cellSize 16 and 40
    // columns give width 640.
    width = cellSize * columns;
    height = cellSize * rows;
    return true;
}

// ------------------------------------------------------------- Saved record

namespace {
// Saved sizes: a tile without images, one image, one cell.
constexpr std::size_t kEmptyTileSize = 4 + 4 + 4 + 1;
// Byte sizes: a tile with no images takes count 4 + currentIndex 4 + timer 4 + isActivated 1 = 13.
// Each image takes id 4 + duration 4 + tag 1 = 9. Each cell takes index 4 + used 1 = 5. Load
// passes these as item sizes to ReadCount and to its byte check.
constexpr std::size_t kImageSize = 4 + 4 + 1;
constexpr std::size_t kCellSize = 4 + 1;
}  // namespace

// The write order must match Load field for field. The class-wide counter is written so that
// serials continue after a load.
void TileMap::Save(Core::File& file) const {
    WriteHeader(file);
    file.WriteInt32(g_tileMapSerial);
    file.WriteInt32(serial);
    boundingRectangle.Write(file);
    position.Write(file);
    file.WriteUInt8(z);
    file.WriteInt32(cellSize);
    file.WriteInt32(width);
    file.WriteInt32(height);
    file.WriteInt32(rows);
    file.WriteInt32(columns);
    file.WriteInt32(tileCount);
    for (const Tile& tile : tiles) {
        const std::size_t n = static_cast<std::size_t>(tile.imageCount > 0 ? tile.imageCount : 0);
        // If any list is shorter than imageCount, the tile is written with 0 images. Load reads
        // the count and then exactly that many triples, so the record stays readable.
        const bool complete = n <= tile.imageIds.size() && n <= tile.durations.size() && n <= tile.tags.size();
        file.WriteInt32(complete ? tile.imageCount : 0);
        for (std::size_t i = 0; complete && i < n; ++i) {
            file.WriteInt32(tile.imageIds[i]);
            file.WriteFloat(tile.durations[i]);
            file.WriteUInt8(tile.tags[i]);
        }
        file.WriteInt32(tile.currentIndex);
        file.WriteFloat(tile.timer);
        file.WriteUInt8(tile.isActivated);
    }
    // Cells go out in storage order, column-major, which is the order Load reads them back in.
    for (const Cell& cell : cells) {
        file.WriteInt32(cell.myTileIndex);
        file.WriteUInt8(cell.isUsed);
    }
}

// Clear comes first, so every early return below leaves an empty grid.
void TileMap::Load(Core::File& file) {
    Clear();
    ReadHeader(file);
    int32_t counter = file.ReadInt32();
    serial = file.ReadInt32();
    boundingRectangle.Read(file);
    position.Read(file);
    z = file.ReadUInt8();
    int32_t size = file.ReadInt32();
    int32_t savedWidth = file.ReadInt32();
    int32_t savedHeight = file.ReadInt32();
    int32_t savedRows = file.ReadInt32();
    int32_t savedColumns = file.ReadInt32();
    // A failed header read returns before the class-wide counter is touched.
    if (file.HasFailed()) return;
    g_tileMapSerial = counter;
    const int64_t cellCount = static_cast<int64_t>(savedRows) * static_cast<int64_t>(savedColumns);
    // A negative size or more than kMaxCells cells marks the file failed. Nothing further is read.
    if (savedRows < 0 || savedColumns < 0 || cellCount > kMaxCells) {
        file.SetFailed();
        return;
    }
    int32_t savedTiles;
    if (!file.ReadCount(savedTiles, kEmptyTileSize)) return;

    // Tiles are built aside and replace the map's tiles only after every tile and the cell count
    // check have passed.
    Core::Vector<Tile> loaded(static_cast<std::size_t>(savedTiles));
    for (Tile& tile : loaded) {
        int32_t n;
        if (!file.ReadCount(n, kImageSize)) return;
        tile.imageIds.resize(static_cast<std::size_t>(n));
        tile.durations.resize(static_cast<std::size_t>(n));
        tile.tags.resize(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            tile.imageIds[i] = file.ReadInt32();
            tile.durations[i] = file.ReadFloat();
            tile.tags[i] = file.ReadUInt8();
        }
        tile.imageCount = n;
        tile.currentIndex = file.ReadInt32();
        tile.timer = file.ReadFloat();
        tile.isActivated = file.ReadUInt8();
    }
    // Each cell needs 5 bytes. Example: 1000 cells need at least 5000 bytes left, or the file is
    // marked failed.
    if (file.HasFailed() || static_cast<uint64_t>(cellCount) > file.BytesLeft() / kCellSize) {
        file.SetFailed();
        return;
    }
    tiles = std::move(loaded);
    // The cells are sized after tiles holds its final storage, so the pointers set below stay
    // valid.
    cells.resize(static_cast<std::size_t>(cellCount));
    for (Cell& cell : cells) {
        int32_t index = file.ReadInt32();
        cell.isUsed = file.ReadUInt8();
        cell.myTileIndex = index;
        // An index out of range gives a null tile pointer, but myTileIndex keeps the value as
        // read.
        cell.MyTile = index >= 0 && index < savedTiles ? &tiles[static_cast<std::size_t>(index)] : nullptr;
    }
    // Geometry is assigned last, after everything it describes has been read.
    cellSize = size;
    width = savedWidth;
    height = savedHeight;
    rows = savedRows;
    columns = savedColumns;
    tileCount = savedTiles;
}

}  // namespace Collision2D
