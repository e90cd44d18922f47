// Tile-map chunks: for every chunk a tile-bank image (256 x 256, 16 x 16
// tiles of 16 pixels, cell (column, row) counted from the image's bottom),
// a rendering text file that places a tile on each of its 32 x 32 cells, and
// a collision text file that makes every cell solid ground with the tile of
// the same number.
//
// Tile numbers are column + 16 x row of the bank cell. The game reads them:
// 17 is walkable floor, 4 a hole, and the wall tiles stop movement in one or
// two directions (0 up, 1 down, 2 right, 3 left, 9 right and up, 10 left and
// up, 11 left and down, 12 right and down). A chunk is laid out as floor with
// walls on the cells along the outer edge of its level's chunk area.
#include <algorithm>
#include <cmath>
#include <map>

#include "Ambleroot_Codes.h"
#include "Resgen_Generators.h"
#include "Resgen_Levels.h"
#include "Resgen_Output.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

constexpr int kTileSide = 16;
constexpr int kBankSide = 256;
constexpr int kChunkCells = 32;
constexpr int kChunkSide = kChunkCells * kTileSide;

constexpr int kFloor = Ambleroot::kFloorTile, kHole = Ambleroot::kHoleTile, kWater = Ambleroot::kWaterTile;
constexpr int kWallUp = Ambleroot::kWallUpTile, kWallDown = Ambleroot::kWallDownTile,
              kWallRight = Ambleroot::kWallRightTile, kWallLeft = Ambleroot::kWallLeftTile;
constexpr int kWallRightUp = Ambleroot::kWallRightUpTile, kWallLeftUp = Ambleroot::kWallLeftUpTile,
              kWallLeftDown = Ambleroot::kWallLeftDownTile, kWallRightDown = Ambleroot::kWallRightDownTile;

// The collision code each tile reports in the collision results: the wall
// codes the game's movement and projectiles test (101 blocks upward, 102
// downward, 103 rightward, 104 leftward, 106 to 109 the corners), the tile's
// own number for the other drawn tiles, 0 for tiles no chunk places.
int CollisionCode(int tile) {
    switch (tile) {
        case kWallUp: return 101;
        case kWallDown: return 102;
        case kWallRight: return 103;
        case kWallLeft: return 104;
        case kWallRightUp: return 106;
        case kWallLeftUp: return 107;
        case kWallLeftDown: return 108;
        case kWallRightDown: return 109;
        case kFloor:
        case kHole:
        case kWater: return tile;
        default: return 0;
    }
}

struct Theme {
    Rgba floor, wall, hole, water;
};

struct Chunk {
    std::string level, folder;
    int k, x, y;  // lower-left corner in the world
};

std::string Str(int v) { return std::to_string(v); }

// A small deterministic hash for the floor's speckle.
uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// The sides of a wall tile that face the floor (up, down, left, right).
std::array<bool, 4> FloorSides(int tile) {
    switch (tile) {
        case kWallUp: return {false, true, false, false};
        case kWallDown: return {true, false, false, false};
        case kWallRight: return {false, false, true, false};
        case kWallLeft: return {false, false, false, true};
        case kWallRightUp: return {false, true, true, false};
        case kWallLeftUp: return {false, true, false, true};
        case kWallLeftDown: return {true, false, false, true};
        case kWallRightDown: return {true, false, true, false};
        default: return {false, false, false, false};
    }
}

// One tile drawn in a 16 x 16 canvas (top row first).
Canvas DrawTile(int tile, const Theme& t) {
    Canvas c(kTileSide, kTileSide);
    if (tile == kFloor) {
        for (int y = 0; y < kTileSide; ++y)
            for (int x = 0; x < kTileSide; ++x) {
                const float speckle = static_cast<float>(Hash(x, y) % 9) / 100.0f - 0.04f;
                c.Set(x, y, Shade(t.floor, speckle));
            }
        c.Fill(0, 0, kTileSide, 1, Shade(t.floor, 0.12f));
        c.Fill(0, 0, 1, kTileSide, Shade(t.floor, 0.12f));
        c.Fill(0, kTileSide - 1, kTileSide, 1, Shade(t.floor, -0.12f));
        c.Fill(kTileSide - 1, 0, 1, kTileSide, Shade(t.floor, -0.12f));
    } else if (tile == kHole) {
        c.Fill(0, 0, kTileSide, kTileSide, t.floor);
        c.FillRoundRect(1, 1, 14, 14, 4, Shade(t.hole, 0.25f));
        c.FillRoundRect(3, 3, 10, 10, 3, t.hole);
    } else if (tile == kWater) {
        c.Fill(0, 0, kTileSide, kTileSide, t.water);
        c.Line({1, 6}, {5, 4}, 1.2f, Shade(t.water, 0.4f));
        c.Line({5, 4}, {9, 6}, 1.2f, Shade(t.water, 0.4f));
        c.Line({7, 12}, {11, 10}, 1.2f, Shade(t.water, 0.4f));
        c.Line({11, 10}, {15, 12}, 1.2f, Shade(t.water, 0.4f));
    } else {  // a wall: bricks, lit on the sides that face the floor
        c.Fill(0, 0, kTileSide, kTileSide, t.wall);
        const Rgba mortar = Shade(t.wall, -0.35f);
        for (int y = 0; y < kTileSide; y += 4) {
            c.Fill(0, y, kTileSide, 1, mortar);
            for (int x = (y / 4) % 2 ? 4 : 0; x < kTileSide; x += 8) c.Fill(x, y, 1, 4, mortar);
        }
        const std::array<bool, 4> lit = FloorSides(tile);
        const Rgba light = Shade(t.wall, 0.45f);
        if (lit[0]) c.Fill(0, 0, kTileSide, 2, light);
        if (lit[1]) c.Fill(0, kTileSide - 2, kTileSide, 2, light);
        if (lit[2]) c.Fill(0, 0, 2, kTileSide, light);
        if (lit[3]) c.Fill(kTileSide - 2, 0, 2, kTileSide, light);
    }
    return c;
}

const int kDrawnTiles[] = {kWallUp,     kWallDown,   kWallRight,    kWallLeft,      kHole, kWater,
                           kWallRightUp, kWallLeftUp, kWallLeftDown, kWallRightDown, kFloor};

Canvas DrawBank(const Theme& theme) {
    Canvas bank(kBankSide, kBankSide);
    for (int tile : kDrawnTiles) {
        const int column = tile % 16, row = tile / 16;
        bank.Paste(DrawTile(tile, theme), column * kTileSide, bank.FromBottom(row * kTileSide, kTileSide));
    }
    return bank;
}

// The tile of every cell of a chunk, [column][row], row 0 at the bottom.
using Layout = std::array<std::array<int, kChunkCells>, kChunkCells>;

bool Holds(const Chunk& c, double x, double y) {
    return x >= c.x && x < c.x + kChunkSide && y >= c.y && y < c.y + kChunkSide;
}

bool InArea(const std::vector<Chunk>& level, double x, double y) {
    for (const Chunk& c : level)
        if (Holds(c, x, y)) return true;
    return false;
}

// The wall tile that stops a lane's direction.
int StopperTile(Lane lane) {
    switch (lane) {
        case Lane::Down: return kWallDown;
        case Lane::Up: return kWallUp;
        case Lane::Left: return kWallLeft;
        case Lane::Right: break;
    }
    return kWallRight;
}

Layout LayOut(const Chunk& chunk, const std::vector<Chunk>& level, const std::vector<Shooter>& shooters) {
    const auto inArea = [&level](int x, int y) { return InArea(level, x, y); };
    Layout layout{};
    for (int column = 0; column < kChunkCells; ++column)
        for (int row = 0; row < kChunkCells; ++row) {
            const int x = chunk.x + column * kTileSide + kTileSide / 2;
            const int y = chunk.y + row * kTileSide + kTileSide / 2;
            const bool up = !inArea(x, y + kTileSide), down = !inArea(x, y - kTileSide);
            const bool left = !inArea(x - kTileSide, y), right = !inArea(x + kTileSide, y);
            int tile = kFloor;
            if (up && left) tile = kWallLeftUp;
            else if (up && right) tile = kWallRightUp;
            else if (down && left) tile = kWallLeftDown;
            else if (down && right) tile = kWallRightDown;
            else if (up) tile = kWallUp;
            else if (down) tile = kWallDown;
            else if (right) tile = kWallRight;
            else if (left) tile = kWallLeft;
            layout[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = tile;
        }
    for (const Shooter& s : shooters) {
        if (!Holds(chunk, s.StopX(), s.StopY())) continue;
        const auto column = static_cast<std::size_t>(std::floor((s.StopX() - chunk.x) / kTileSide));
        const auto row = static_cast<std::size_t>(std::floor((s.StopY() - chunk.y) / kTileSide));
        layout[column][row] = StopperTile(s.lane);
    }
    return layout;
}

// The level's shooters, each checked to stop its lane on the open floor of
// its level: off the ring, and not in a cell that stops another direction.
std::vector<Shooter> LevelShooters(const std::vector<Shooter>& all, const std::string& level,
                                   const std::vector<Chunk>& chunks) {
    std::vector<Shooter> mine;
    for (const Shooter& s : all) {
        if (s.level != level) continue;
        const double x = s.StopX(), y = s.StopY();
        const auto cell = [](double v) { return std::floor(v / kTileSide); };
        bool open = true;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) open = open && InArea(chunks, x + dx * kTileSide, y + dy * kTileSide);
        if (!open) throw Error(s.place + ": x: the lane's stopper (" + Str(static_cast<int>(x)) + "," +
                               Str(static_cast<int>(y)) + ") lies outside the open floor of " + level);
        for (const Shooter& other : mine)
            if (other.lane != s.lane && cell(other.StopX()) == cell(x) && cell(other.StopY()) == cell(y))
                throw Error(s.place + ": anim: the lane's stopper shares its cell with the stopper of " + other.place +
                            ", which stops another direction");
        mine.push_back(s);
    }
    return mine;
}

std::string TileName(int tile) {
    if (tile == kFloor) return "floor";
    if (tile == kHole) return "hole";
    if (tile == kWater) return "water";
    return CollisionCode(tile) ? "wall" : "unused";
}

// Rendering text file: a header, one definition per tile the chunk places
// (bank column and row, one frame), then every cell's placement
// (column,row,bank column,bank row). Label widths are the reader's: 3, 3, 5
// and 12 characters; per definition 4, 5, 11, 13 and 4; then 12.
std::string RenderingFile(const Layout& layout) {
    std::vector<int> used;
    for (const auto& column : layout)
        for (int tile : column)
            if (std::find(used.begin(), used.end(), tile) == used.end()) used.push_back(tile);
    std::sort(used.begin(), used.end());
    TextFile f;
    f.Line("w: " + Str(kChunkCells));
    f.Line("h: " + Str(kChunkCells));
    f.Line("dim: " + Str(kTileSide));
    f.Line("numOfTiles: " + Str(static_cast<int>(used.size())));
    f.Line("");
    for (std::size_t k = 0; k < used.size(); ++k) {
        const int tile = used[k];
        f.Line("tile " + Str(static_cast<int>(k)) + " " + TileName(tile));
        f.Line("pos:" + Str(tile % 16) + " " + Str(tile / 16));
        f.Line("num: 1");
        f.Line("durations: 0");
        f.Line("frames:      " + Str(static_cast<int>(k)));
        f.Line("ids:" + Str(tile));
        f.Line("");
    }
    f.Line("placements: " + Str(kChunkCells * kChunkCells));
    for (int column = 0; column < kChunkCells; ++column)
        for (int row = 0; row < kChunkCells; ++row) {
            const int tile = layout[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
            f.Line("(" + Str(column) + "," + Str(row) + "," + Str(tile % 16) + "," + Str(tile / 16) + ")");
        }
    return f.Text();
}

// Collision text file: the same grid, 256 tiles (tile n is bank tile n, so
// the number a tile map gives a cell's tile is also its tile here), then
// every cell used with its tile. Label widths: 3, 3, 5, 12; per tile 5, 11,
// 13, 4; then 12.
std::string CollisionFile(const Layout& layout) {
    TextFile f;
    f.Line("c: " + Str(kChunkCells));
    f.Line("r: " + Str(kChunkCells));
    f.Line("dim: " + Str(kTileSide));
    f.Line("numOfTiles: 256");
    f.Line("");
    for (int tile = 0; tile < 256; ++tile) {
        f.Line("tile " + Str(tile) + " " + TileName(tile));
        f.Line("num: 1");
        f.Line("durations: 0");
        f.Line("imageIds:    " + Str(tile));
        f.Line("ids:" + Str(CollisionCode(tile)));
        f.Line("");
    }
    f.Line("usedCells:  " + Str(kChunkCells * kChunkCells));
    for (int column = 0; column < kChunkCells; ++column)
        for (int row = 0; row < kChunkCells; ++row)
            f.Line("(" + Str(column) + "," + Str(row) + "," +
                   Str(layout[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)]) + ")");
    return f.Text();
}

}  // namespace

int GenerateTileMaps(const Inputs& in, Output& out) {
    std::map<std::string, Theme> themes;
    const Table themeTable(in.dataFolder, "themes.tsv");
    for (const Table::Row& row : themeTable.Rows())
        themes[row.Text("level")] = {row.Colour("floor"), row.Colour("wall"), row.Colour("hole"), row.Colour("water")};
    std::map<std::string, std::vector<Chunk>> levels;
    std::vector<Chunk> chunks;
    const Table chunkTable(in.dataFolder, "tilemaps.tsv");
    for (const Table::Row& row : chunkTable.Rows()) {
        Chunk c{row.Text("level"), row.Text("folder"), row.Int("k"), row.Int("x"), row.Int("y")};
        if (!themes.count(c.level)) row.Fail("level", "no theme for " + c.level);
        levels[c.level].push_back(c);
        chunks.push_back(c);
    }
    const std::vector<Shooter> shooters = ReadShooters(in.levelsFolder, ListLevelTables(in.levelsFolder));
    for (const Shooter& s : shooters)
        if (!levels.count(s.level)) throw Error(s.place + ": a shooter in " + s.level + ", which has no tile maps");
    std::map<std::string, std::vector<Shooter>> levelShooters;
    for (const auto& level : levels) levelShooters[level.first] = LevelShooters(shooters, level.first, level.second);
    std::map<std::string, std::string> banks;  // level -> PNG bytes
    for (const auto& level : levels) banks[level.first] = EncodePng(DrawBank(themes[level.first]));
    for (const Chunk& c : chunks) {
        const std::string folder = "TileMaps\\" + c.level + "\\" + c.folder + "\\";
        const std::string k = Str(c.k);
        const Layout layout = LayOut(c, levels[c.level], levelShooters[c.level]);
        out.Write(folder + "tileBank_tileMap" + k + ".png", banks[c.level]);
        out.Write(folder + "rendering_tileMap" + k + ".txt", RenderingFile(layout));
        out.Write(folder + "collision_tileMap" + k + ".txt", CollisionFile(layout));
    }
    return static_cast<int>(chunks.size()) * 3;
}

}  // namespace Resgen
