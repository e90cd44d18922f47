// Tile-map chunks: for every chunk a tile-bank image (256 x 256, 16 x 16
// tiles of 16 pixels, cell (column, row) counted from the image's bottom),
// a rendering text file that places a tile on each of its 32 x 32 cells, and
// a collision text file that makes every cell solid ground with the tile of
// the same number.
//
// Tile numbers are column + 16 x row of the bank cell. The game reads them:
// 17 is walkable floor, 4 a hole, and the wall tiles stop movement in one or
// two directions (0 up, 1 down, 2 right, 3 left, 9 right and up, 10 left and
// up, 11 left and down, 12 right and down). A wall tile stops only moves
// into its own cell, so each one stops the moves that come from its open
// neighbours:
//   - the ring, the cells along the outer edge of the level's chunk area,
//     stops the moves toward the outside;
//   - inside it, the ground (Resgen_Ground.h) gives floor (17), water and
//     walls. A wall cell stops the moves from its floor or water neighbours,
//     so one with such neighbours on two opposite sides could stop only one
//     of them and fails the run: wall masses are two cells thick. A wall cell
//     with no such neighbour is never reached and takes tile 0.
//   - water is the game's fall tile 4, drawn with the water picture (bank
//     tile 5): the cell a tile map shows is also its collision tile, so the
//     rendering file gives tile 4 an animation whose frames both show tile 5.
//   - each shooter's lane ends at a stopper cell, the wall tile that stops
//     the lane's direction, unless the ground already ends the lane there
//     (a wall or water cell).
//
// Around each level's chunks lies its margin map (tools/gen_support/
// Margin.h): the level's bank, and a rendering file that places the wall's
// mass (bank tile 6, the wall's top without a face) on every cell outside
// the chunks and on their ring. It has no collision file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "../gen_support/LevelList.h"
#include "../gen_support/Margin.h"
#include "Ambleroot_Codes.h"
#include "Resgen_Generators.h"
#include "Resgen_Ground.h"
#include "Resgen_Levels.h"
#include "Resgen_Output.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

constexpr int kTileSide = 16;
constexpr int kBankSide = 256;
constexpr int kChunkCells = 32;
constexpr int kChunkSide = kChunkCells * kTileSide;
// A chunk's corner lies within a million units of the origin (as the
// collision grids do), and its number k names its files with one or two
// digits.
constexpr int kMaxChunkPlace = gen::kMaxCollisionGridOrigin;
constexpr int kMaxChunkNumber = 99;

constexpr int kFloor = Ambleroot::kFloorTile, kHole = Ambleroot::kHoleTile, kWater = Ambleroot::kWaterTile;
constexpr int kWallUp = Ambleroot::kWallUpTile, kWallDown = Ambleroot::kWallDownTile,
              kWallRight = Ambleroot::kWallRightTile, kWallLeft = Ambleroot::kWallLeftTile;
constexpr int kWallRightUp = Ambleroot::kWallRightUpTile, kWallLeftUp = Ambleroot::kWallLeftUpTile,
              kWallLeftDown = Ambleroot::kWallLeftDownTile, kWallRightDown = Ambleroot::kWallRightDownTile;
// Drawn only in the margin maps, which no one walks on: no game code reads it.
constexpr int kWallMass = 6;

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

enum class Ground;

struct Theme {
    Rgba floor, wall, hole, water;
    Ground ground;
    int line;  // of themes.tsv
};

struct Chunk {
    std::string level, folder;
    int k, x, y;  // lower-left corner in the world
};

std::string Str(int v) { return std::to_string(v); }

constexpr float kTilePi = 3.14159265358979f;

// A small deterministic hash for the ground's texture.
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

// The kinds of ground a level's floor and walls show (themes.tsv).
enum class Ground { Grass, Earth, Stone, Tiles, Sand };

Ground GroundOf(const Table::Row& row) {
    const std::string& name = row.Text("ground");
    const std::pair<const char*, Ground> names[] = {{"grass", Ground::Grass},
                                                    {"earth", Ground::Earth},
                                                    {"stone", Ground::Stone},
                                                    {"tiles", Ground::Tiles},
                                                    {"sand", Ground::Sand}};
    for (const auto& n : names)
        if (name == n.first) return n.second;
    row.Fail("ground", "not one of grass, earth, stone, tiles, sand: " + gen::Quote(name));
}

// A shade of `c` for pixel (x, y), up to `amount` either way: the texture
// of a surface.
Rgba Grain(const Rgba& c, int x, int y, float amount, uint32_t salt = 0) {
    const float v =
        static_cast<float>(Hash(static_cast<uint32_t>(x) + salt * 31, static_cast<uint32_t>(y) + salt) % 201) / 100.0f -
        1.0f;
    return Shade(c, v * amount);
}

void Grained(Canvas& c, int x0, int y0, int w, int h, const Rgba& colour, float amount, uint32_t salt = 0) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) c.Fill(Shape::Rect(x, y, 1, 1), Grain(colour, x, y, amount, salt));
}

// Stone blocks in rows of `rowHeight`, each row's joints half a block from
// the last, each block lit along its top; the joints fall on the tile's
// edges so that tiles continue one another. Joints and lit lines are
// grained: the blocks' own colour stays the commonest.
void Blocks(Canvas& c, const Rgba& colour, int rowHeight, int blockWidth) {
    const Rgba joint = Shade(colour, -0.3f), lit = Shade(colour, 0.12f);
    for (int y = 0; y < kTileSide; ++y) {
        const int offset = (y / rowHeight) % 2 ? blockWidth / 2 : 0;
        for (int x = 0; x < kTileSide; ++x) {
            const bool isJoint = y % rowHeight == 0 || (x + offset) % blockWidth == 0;
            const Rgba pixel = isJoint              ? Grain(joint, x, y, 0.1f)
                               : y % rowHeight == 1 ? Grain(lit, x, y, 0.05f)
                                                    : colour;
            c.Fill(Shape::Rect(x, y, 1, 1), pixel);
        }
    }
}

// The walkable floor of each kind of ground.
void Floor(Canvas& c, const Theme& t) {
    switch (t.ground) {
        case Ground::Grass:
            Grained(c, 0, 0, kTileSide, kTileSide, t.floor, 0.03f);
            for (int k = 0; k < 5; ++k) {  // blades
                const float x = 2 + static_cast<float>(Hash(k, 7) % 12), y = 4 + static_cast<float>(Hash(k, 11) % 10);
                c.Stroke(Shape::Polyline({{x - 1, y}, {x, y - 2.5f}, {x + 1, y}}), 0.7f,
                         Shade(t.floor, k % 2 ? 0.12f : -0.12f));
            }
            break;
        case Ground::Earth:
            Grained(c, 0, 0, kTileSide, kTileSide, t.floor, 0.035f);
            c.Fill(Shape::Ellipse(4.5f, 11.5f, 1.6f, 1.1f), Shade(t.floor, -0.2f));
            c.Fill(Shape::Ellipse(11.5f, 4.5f, 1.3f, 1), Shade(t.floor, 0.2f));
            break;
        case Ground::Stone: Blocks(c, t.floor, 8, 16); break;
        case Ground::Tiles:
            for (int k = 0; k < 4; ++k)
                c.Fill(Shape::Rect((k % 2) * 8, (k / 2) * 8, 8, 8),
                       Shade(t.floor, (k == 0 || k == 3) ? 0.08f : -0.08f));
            c.Stroke(Shape::Rect(0.25f, 0.25f, kTileSide, kTileSide), 0.5f, Shade(t.floor, -0.3f));
            c.Stroke(Shape::Rect(8.25f, 8.25f, kTileSide, kTileSide), 0.5f, Shade(t.floor, -0.3f));
            break;
        case Ground::Sand:
            Grained(c, 0, 0, kTileSide, kTileSide, t.floor, 0.05f);
            for (int k = 0; k < 6; ++k)
                c.Fill(Shape::Rect(static_cast<float>(Hash(k, 3) % 15), static_cast<float>(Hash(k, 5) % 15), 1, 1),
                       Shade(t.floor, k % 2 ? 0.25f : -0.25f));
            break;
    }
}

// A wall: its top (a hedge on grass, blocks elsewhere) and, on each side
// that faces the floor, its face: the side the party walks up to shows a
// band of blocks in shadow under a lit edge; the other floor sides a lit
// rim and a shadowed foot.
void Wall(Canvas& c, int tile, const Theme& t) {
    if (t.ground == Ground::Grass) {
        Grained(c, 0, 0, kTileSide, kTileSide, t.wall, 0.1f);
        for (int k = 0; k < 4; ++k)
            c.Fill(Shape::Circle({4.0f + (k % 2) * 8, 4.0f + (k / 2) * 8}, 3.2f), Shade(t.wall, 0.12f));
    } else {
        Blocks(c, Shade(t.wall, 0.1f), 4, 8);
    }
    const std::array<bool, 4> faces = FloorSides(tile);  // up, down, left, right
    const Rgba face = Shade(t.wall, -0.3f), rim = Shade(t.wall, 0.45f), foot = Shade(t.wall, -0.6f);
    constexpr int kFace = 6;
    if (faces[1]) {
        c.Fill(Shape::Rect(0, kTileSide - kFace, kTileSide, kFace), face);
        for (int x = 3; x < kTileSide; x += 5) c.Fill(Shape::Rect(x, kTileSide - kFace + 2, 1, kFace - 2), foot);
        c.Fill(Shape::Rect(0, kTileSide - kFace, kTileSide, 1.5f), rim);
        c.Fill(Shape::Rect(0, kTileSide - 1, kTileSide, 1), foot);
    }
    if (faces[0]) c.Fill(Shape::Rect(0, 0, kTileSide, 2), rim), c.Fill(Shape::Rect(0, 2, kTileSide, 1), face);
    if (faces[2]) c.Fill(Shape::Rect(0, 0, 2, kTileSide), rim), c.Fill(Shape::Rect(2, 0, 1, kTileSide), face);
    if (faces[3])
        c.Fill(Shape::Rect(kTileSide - 2, 0, 2, kTileSide), face),
            c.Fill(Shape::Rect(kTileSide - 3, 0, 1, kTileSide), rim);
}

// One tile drawn in a 16 x 16 canvas (top row first). Water and holes
// continue into their neighbours: a river or a pit of many cells reads as
// one.
Image DrawTile(int tile, const Theme& t) {
    Canvas c(kTileSide, kTileSide);
    if (tile == kFloor) {
        Floor(c, t);
    } else if (tile == kHole) {
        Grained(c, 0, 0, kTileSide, kTileSide, t.hole, 0.12f, 5);
        c.Fill(Shape::Ellipse(5, 10, 1.2f, 0.8f), Shade(t.hole, 0.2f));
        c.Fill(Shape::Ellipse(12, 4, 1, 0.7f), Shade(t.hole, 0.15f));
    } else if (tile == kWater) {
        Grained(c, 0, 0, kTileSide, kTileSide, t.water, 0.04f, 9);
        const Rgba crest = Shade(t.water, 0.45f);
        c.Stroke(Shape::Arc({5, 7}, 3, kTilePi * 1.15f, kTilePi * 1.85f), 1.0f, crest);
        c.Stroke(Shape::Arc({11.5f, 13}, 3, kTilePi * 1.15f, kTilePi * 1.85f), 1.0f, crest);
    } else {
        Wall(c, tile, t);
    }
    return c.ToImage();
}

const int kDrawnTiles[] = {kWallUp,   kWallDown,    kWallRight,  kWallLeft,     kHole,          kWater,
                           kWallMass, kWallRightUp, kWallLeftUp, kWallLeftDown, kWallRightDown, kFloor};

Image DrawBank(const Theme& theme) {
    Image bank(kBankSide, kBankSide);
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

// The directions of movement a wall cell stops.
struct Stops {
    bool up, down, left, right;
};

// The wall tile for the directions it stops: a corner for two, tile 0 for
// none. At most one of each opposite pair.
int WallTile(const Stops& s) {
    if (s.up && s.left) return kWallLeftUp;
    if (s.up && s.right) return kWallRightUp;
    if (s.down && s.left) return kWallLeftDown;
    if (s.down && s.right) return kWallRightDown;
    if (s.down) return kWallDown;
    if (s.right) return kWallRight;
    if (s.left) return kWallLeft;
    return kWallUp;
}

std::string CellText(int cellX, int cellY) { return "(" + Str(cellX * kTileSide) + "," + Str(cellY * kTileSide) + ")"; }

// Half the width of an arrow across its lane.
constexpr double kArrowHalfWidth = 4;

// Whether cell (x, y) lies on the shooter's lane inside the wall it stands
// in: between the shooter's own cell and the wall's face, across the
// arrow's width. An arrow leaves through those cells, so they must not stop
// its way.
bool InShootersWall(const LevelGround& ground, const Shooter& s, int x, int y) {
    const bool vertical = s.lane == Lane::Down || s.lane == Lane::Up;
    const int step = s.lane == Lane::Up || s.lane == Lane::Right ? 1 : -1;
    const double across = vertical ? s.x : s.y;
    const int cellAcross = vertical ? x : y, cellAlong = vertical ? y : x;
    if (cellAcross < static_cast<int>(std::floor((across - kArrowHalfWidth) / kTileSide)) ||
        cellAcross > static_cast<int>(std::floor((across + kArrowHalfWidth) / kTileSide)))
        return false;
    const int start = static_cast<int>(std::floor((vertical ? s.y : s.x) / kTileSide));
    if ((cellAlong - start) * step < 0) return false;
    for (int along = start;; along += step) {
        const int cx = vertical ? x : along, cy = vertical ? along : y;
        if (ground.IsRing(cx, cy) || ground.At(cx, cy) != CellKind::Wall) return false;
        if (along == cellAlong) return true;
    }
}

// The tile of a world cell inside the ring.
int InnerTile(const LevelGround& ground, const std::vector<Shooter>& shooters, int x, int y) {
    switch (ground.At(x, y)) {
        case CellKind::Floor: return kFloor;
        case CellKind::Water: return kHole;
        case CellKind::Wall: break;
    }
    const auto open = [&ground](int cx, int cy) {
        return !ground.IsRing(cx, cy) && ground.At(cx, cy) != CellKind::Wall;
    };
    // Moving up into the cell comes from the cell below it.
    Stops stops{open(x, y - 1), open(x, y + 1), open(x + 1, y), open(x - 1, y)};
    if ((stops.up && stops.down) || (stops.left && stops.right))
        throw Error(ground.PlaceOf(x, y) + ": the wall cell " + CellText(x, y) +
                    " has floor or water on two opposite sides; walls are two cells thick");
    for (const Shooter& shooter : shooters) {
        if (!InShootersWall(ground, shooter, x, y)) continue;
        switch (shooter.lane) {
            case Lane::Down: stops.down = false; break;
            case Lane::Up: stops.up = false; break;
            case Lane::Left: stops.left = false; break;
            case Lane::Right: stops.right = false; break;
        }
    }
    return WallTile(stops);
}

Layout LayOut(const Chunk& chunk, const LevelGround& ground, const std::vector<Shooter>& shooters) {
    Layout layout{};
    for (int column = 0; column < kChunkCells; ++column)
        for (int row = 0; row < kChunkCells; ++row) {
            const int x = chunk.x / kTileSide + column, y = chunk.y / kTileSide + row;
            int tile;
            if (ground.IsRing(x, y)) {
                const auto out = [&ground, x, y](int dx, int dy) { return !ground.InArea(x + dx, y + dy); };
                tile = WallTile({out(0, 1), out(0, -1), out(-1, 0), out(1, 0)});
            } else {
                tile = InnerTile(ground, shooters, x, y);
            }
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

// The level's shooters whose lanes need a stopper, each checked to stop
// its lane on the open floor of its level: off the ring, and not in a cell
// that stops another direction. A lane whose stopper would fall on a wall or
// water cell of the ground is left out: the ground ends it there.
std::vector<Shooter> LevelShooters(const std::vector<Shooter>& all, const std::string& level,
                                   const std::vector<Chunk>& chunks, const LevelGround& ground) {
    std::vector<Shooter> mine;
    for (const Shooter& s : all) {
        if (s.level != level) continue;
        const double x = s.StopX(), y = s.StopY();
        const auto cell = [](double v) { return std::floor(v / kTileSide); };
        bool open = true;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) open = open && InArea(chunks, x + dx * kTileSide, y + dy * kTileSide);
        if (!open)
            throw Error(s.place + ": x: the lane's stopper (" + Str(static_cast<int>(x)) + "," +
                        Str(static_cast<int>(y)) + ") lies outside the open floor of " + level);
        if (ground.At(static_cast<int>(cell(x)), static_cast<int>(cell(y))) != CellKind::Floor) continue;
        for (const Shooter& other : mine)
            if (other.lane != s.lane && cell(other.StopX()) == cell(x) && cell(other.StopY()) == cell(y))
                throw Error(s.place + ": anim: the lane's stopper shares its cell with the stopper of " + other.place +
                            ", which stops another direction");
        mine.push_back(s);
    }
    return mine;
}

// The themes of themes.tsv by level, one row per level.
std::map<std::string, Theme> ReadThemes(const std::string& dataFolder) {
    std::map<std::string, Theme> themes;
    const Table table(dataFolder, "themes.tsv");
    for (const Table::Row& row : table.Rows()) {
        const Theme theme{row.Colour("floor"), row.Colour("wall"), row.Colour("hole"),
                          row.Colour("water"), GroundOf(row),      row.line};
        if (!themes.emplace(row.Text("level"), theme).second)
            row.Fail("level", "a second theme for " + gen::Quote(row.Text("level")));
    }
    return themes;
}

// The chunks of tilemaps.tsv, each of a level with a theme, on whole cells
// within reach of the origin; in a level, each folder once and no chunk
// over another (the number k may repeat: it names the files inside the
// folder).
std::vector<Chunk> ReadChunks(const std::string& dataFolder, const std::map<std::string, Theme>& themes) {
    std::vector<Chunk> chunks;
    std::vector<int> lines;
    const Table table(dataFolder, "tilemaps.tsv");
    for (const Table::Row& row : table.Rows()) {
        const auto place = [&row](const char* column) {
            const int v = row.Int(column, -kMaxChunkPlace, kMaxChunkPlace);
            if (v % kTileSide) row.Fail(column, std::to_string(v) + " is not a multiple of 16");
            return v;
        };
        const Chunk c{row.Text("level"), row.Text("folder"), row.Int("k", 0, kMaxChunkNumber), place("x"), place("y")};
        if (!themes.count(c.level))
            row.Fail("level", gen::Quote(c.level) + " has no row in themes.tsv (the kind and colours of its ground)");
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const Chunk& other = chunks[i];
            if (other.level != c.level) continue;
            const std::string first = " as line " + std::to_string(lines[i]);
            if (other.folder == c.folder) row.Fail("folder", "the same folder" + first);
            if (std::abs(other.x - c.x) < kChunkSide && std::abs(other.y - c.y) < kChunkSide)
                row.Fail("x", "over the chunk of line " + std::to_string(lines[i]));
        }
        chunks.push_back(c);
        lines.push_back(row.line);
    }
    return chunks;
}

std::string TileName(int tile) {
    if (tile == kFloor) return "floor";
    if (tile == kHole) return "hole";
    if (tile == kWater) return "water";
    return CollisionCode(tile) ? "wall" : "unused";
}

// One definition of a rendering file: its bank cell and its frames
// (definition numbers), each shown `seconds`.
void Definition(TextFile& f, int k, const std::string& name, int tile, const std::vector<int>& frames, int seconds) {
    std::string durations, numbers, ids;
    for (int frame : frames) {
        const std::string gap = durations.empty() ? "" : " ";
        durations += gap + Str(seconds);
        numbers += gap + Str(frame);
        ids += gap + Str(tile);
    }
    f.Line("tile " + Str(k) + " " + name);
    f.Line("pos:" + Str(tile % 16) + " " + Str(tile / 16));
    f.Line("num: " + Str(static_cast<int>(frames.size())));
    f.Line("durations: " + durations);
    f.Line("frames:      " + numbers);
    f.Line("ids:" + ids);
    f.Line("");
}

// Rendering text file: a header, one definition per tile the chunk places
// (bank column and row, one frame), then every cell's placement
// (column,row,bank column,bank row). Water cells place tile 4, whose
// definition comes last, after one of the water picture (tile 5): two
// frames of that picture, so the map draws water where the game reads its
// fall tile. Label widths are the reader's: 3, 3, 5 and 12 characters; per
// definition 4, 5, 11, 13 and 4; then 12.
std::string RenderingFile(const Layout& layout) {
    std::vector<int> used;
    bool water = false;
    for (const auto& column : layout)
        for (int tile : column) {
            if (tile == kHole)
                water = true;
            else if (std::find(used.begin(), used.end(), tile) == used.end())
                used.push_back(tile);
        }
    std::sort(used.begin(), used.end());
    const int count = static_cast<int>(used.size());
    TextFile f;
    f.Line("w: " + Str(kChunkCells));
    f.Line("h: " + Str(kChunkCells));
    f.Line("dim: " + Str(kTileSide));
    f.Line("numOfTiles: " + Str(count + (water ? 2 : 0)));
    f.Line("");
    for (int k = 0; k < count; ++k)
        Definition(f, k, TileName(used[static_cast<std::size_t>(k)]), used[static_cast<std::size_t>(k)], {k}, 0);
    if (water) {
        constexpr int kWaterSeconds = 1;
        Definition(f, count, TileName(kWater), kWater, {count}, 0);
        Definition(f, count + 1, "river", kHole, {count, count}, kWaterSeconds);
    }
    f.Line("placements: " + Str(kChunkCells * kChunkCells));
    for (int column = 0; column < kChunkCells; ++column)
        for (int row = 0; row < kChunkCells; ++row) {
            const int tile = layout[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
            f.Line("(" + Str(column) + "," + Str(row) + "," + Str(tile % 16) + "," + Str(tile / 16) + ")");
        }
    return f.Text();
}

// The margin map's rendering file: the mass of the wall on every cell
// outside the level's chunks, the cells under them left empty (their tiles
// are opaque and drawn above it, so nothing of it could show there).
std::string MarginRenderingFile(const gen::MarginMap& margin, const LevelGround& ground) {
    std::vector<std::pair<int, int>> cells;
    for (int column = 0; column < margin.columns; ++column)
        for (int row = 0; row < margin.rows; ++row) {
            const int x = margin.x / kTileSide + column, y = margin.y / kTileSide + row;
            if (!ground.InArea(x, y)) cells.emplace_back(column, row);
        }
    TextFile f;
    f.Line("w: " + Str(margin.columns));
    f.Line("h: " + Str(margin.rows));
    f.Line("dim: " + Str(kTileSide));
    f.Line("numOfTiles: 1");
    f.Line("");
    Definition(f, 0, "mass", kWallMass, {0}, 0);
    f.Line("placements: " + Str(static_cast<int>(cells.size())));
    for (const auto& [column, row] : cells)
        f.Line("(" + Str(column) + "," + Str(row) + "," + Str(kWallMass % 16) + "," + Str(kWallMass / 16) + ")");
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
    const std::map<std::string, Theme> themes = ReadThemes(in.dataFolder);
    std::map<std::string, std::vector<Chunk>> levels;
    const std::vector<Chunk> chunks = ReadChunks(in.dataFolder, themes);
    for (const Chunk& c : chunks) levels[c.level].push_back(c);
    const std::vector<LevelTable> tables = ListLevelTables(in.levelsFolder);
    for (const auto& [level, theme] : themes) {
        const bool listed =
            std::any_of(tables.begin(), tables.end(), [&](const LevelTable& t) { return t.name == level; });
        if (!listed)
            throw Error("themes.tsv:" + Str(theme.line) + ": level: no level " + gen::Quote(level) + " in levels.tsv");
    }
    const std::vector<Shooter> shooters = ReadShooters(in.levelsFolder, tables);
    const std::vector<GroundRow> groundRows = ReadGround(in.levelsFolder, tables);
    for (const Shooter& s : shooters)
        if (!levels.count(s.level)) throw Error(s.place + ": a shooter in " + s.level + ", which has no tile maps");
    for (const GroundRow& row : groundRows)
        if (!levels.count(row.level)) throw Error(row.place + ": level: " + row.level + " has no tile maps");
    std::map<std::string, LevelGround> grounds;
    for (const auto& level : levels) {
        const std::vector<Chunk>& area = level.second;
        const auto inArea = [&area](int cellX, int cellY) {
            return InArea(area, cellX * kTileSide + kTileSide / 2, cellY * kTileSide + kTileSide / 2);
        };
        grounds.emplace(level.first, LevelGround(level.first, groundRows, inArea));
    }
    std::map<std::string, std::vector<Shooter>> levelShooters;
    for (const auto& level : levels)
        levelShooters[level.first] = LevelShooters(shooters, level.first, level.second, grounds.at(level.first));
    std::map<std::string, std::string> banks;  // level -> PNG bytes
    for (const auto& level : levels) banks[level.first] = EncodePng(DrawBank(themes.at(level.first)));
    for (const Chunk& c : chunks) {
        const std::string folder = "TileMaps\\" + c.level + "\\" + c.folder + "\\";
        const std::string k = Str(c.k);
        const Layout layout = LayOut(c, grounds.at(c.level), levelShooters[c.level]);
        out.Write(folder + "tileBank_tileMap" + k + ".png", banks[c.level]);
        out.Write(folder + "rendering_tileMap" + k + ".txt", RenderingFile(layout));
        out.Write(folder + "collision_tileMap" + k + ".txt", CollisionFile(layout));
    }
    for (const auto& [level, area] : levels) {
        std::vector<std::pair<int, int>> corners;
        for (const Chunk& c : area) corners.emplace_back(c.x, c.y);
        const std::string folder = "TileMaps\\" + level + "\\margin\\";
        out.Write(folder + "tileBank_margin.png", banks[level]);
        out.Write(folder + "rendering_margin.txt", MarginRenderingFile(gen::MarginAround(corners), grounds.at(level)));
    }
    return static_cast<int>(chunks.size()) * 3 + static_cast<int>(levels.size()) * 2;
}

}  // namespace Resgen
