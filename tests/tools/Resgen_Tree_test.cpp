// The generated Resources tree: every file the game reads exists, and each
// kind reads back through the engine's own readers (image decoder, icon
// reader, collision tile map, tile-map rendering file, layer collision file
// reader, ".gui" reader, sound files), with the facts the game relies on
// (grids, sizes, tile numbers, records, lengths).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "Ambleroot_Codes.h"
#include "Collision_TileMap.h"
#include "GuiAssets.h"
#include "Gui_Control.h"
#include "Gui_GuiImage.h"
#include "LevelList.h"
#include "LevelTables.h"
#include "Margin.h"
#include "Orvane_LayerCollisionFile.h"
#include "Orvane_TileMapFile.h"
#include "PAL_Image.h"
#include "ResgenTestSupport.h"
#include "Sound_File.h"

using namespace ResgenTest;

namespace {

// Decodes an image of the tree through the engine's decoder (rows top first).
PAL::Image Image(const std::string& path) {
    PAL::Image image;
    EXPECT_TRUE(PAL::LoadImageFile(TreePath(path), image)) << path;
    return image;
}

int Alpha(const PAL::Image& image, int x, int yFromTop) {
    return image.pixels[(static_cast<std::size_t>(yFromTop) * image.width + x) * 4 + 3];
}

// A cell "WxH" as two whole numbers.
std::pair<int, int> Size(const Row& row, const std::string& column) {
    const std::vector<int> parts = FloorPlan::Wholes(row, column, "x");
    return {parts.at(0), parts.at(1)};
}

// The inventory (tools/resgen/data/inventory.txt) lists exactly the tree's
// files, each with some bytes: a file the tree gains, such as a new level's
// tile maps and layer files, wants its line there.
TEST(GeneratedTree, HoldsEveryFileTheGameReads) {
    std::set<std::string> listed, tree;
    std::istringstream inventory(ReadText(std::string(AMBLE_RESGEN_DATA) + "/inventory.txt"));
    for (std::string path; std::getline(inventory, path);) {
        if (path.empty() || path[0] == '#') continue;
        EXPECT_TRUE(listed.insert(path).second) << path << " twice";
        std::error_code error;
        EXPECT_GT(std::filesystem::file_size(TreePath(path), error), 0u) << path;
    }
    // The tree's files as the game names them; the generator's own lists
    // and stamps (hidden files) are not the game's.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(AMBLE_RESOURCES_TREE)) {
        if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
        std::string path = "\\Resources\\" + std::filesystem::relative(entry.path(), AMBLE_RESOURCES_TREE).string();
        std::replace(path.begin(), path.end(), '/', '\\');
        tree.insert(path);
    }
    for (const std::string& path : tree) EXPECT_TRUE(listed.count(path)) << path << " is not in inventory.txt";
    for (const std::string& path : listed) EXPECT_TRUE(tree.count(path)) << path << " is not in the tree";
}

// The text files: a rendering and a collision file per chunk of
// tilemaps.tsv, a rendering file per stage's margin map, and a layer file
// per layer of every level.
TEST(GeneratedTree, TextFilesKeepTheReadersRules) {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(AMBLE_RESOURCES_TREE)) {
        if (entry.path().extension() != ".txt") continue;
        ++count;
        EXPECT_EQ(TextRuleFault(ReadText(entry.path().string())), "") << entry.path();
    }
    int layers = 0;
    for (const gen::LevelRow& level : gen::ReadLevelList(AMBLE_LEVELS)) layers += level.Layers();
    std::set<std::string> marginMaps;  // one per level with chunks
    for (const Row& row : ReadTable("tilemaps.tsv")) marginMaps.insert(row.at("level"));
    EXPECT_EQ(count,
              static_cast<int>(ReadTable("tilemaps.tsv").size()) * 2 + static_cast<int>(marginMaps.size()) + layers);
}

// Frame i of a sheet is cell (i mod C, i div C) counted from the bottom; the
// image is the frame size times the grid, so the engine's integer division
// gives the frame size back. The sizes that change play are pinned here.
TEST(GeneratedTree, SpriteSheetsAreWholeGridsOfTheirFrames) {
    const std::map<std::string, std::pair<int, int>> pinned = {
        {"spr_playerTest", {32, 32}},  // half its size spaces the formation probes
        {"env_switch", {32, 32}},      // its width sets the switch's reach
        {"spr_cursor", {32, 32}},
    };
    int sheets = 0;
    for (const Row& row : ReadTable("animations.tsv")) {
        SCOPED_TRACE(row.at("name"));
        const auto grid = Size(row, "grid");
        const auto frame = Size(row, "frame");
        const int frames = FloorPlan::Integer(row, "frames");
        const PAL::Image image = Image("Animations\\" + row.at("name") + ".png");
        ASSERT_EQ(image.width, grid.first * frame.first);
        ASSERT_EQ(image.height, grid.second * frame.second);
        // Drawn cells are the first `frames` from the bottom-left; the rest
        // stay empty.
        for (int cell = 0; cell < grid.first * grid.second; ++cell) {
            const int x0 = (cell % grid.first) * frame.first;
            const int y0 = image.height - (cell / grid.first + 1) * frame.second;
            int opaque = 0;
            for (int y = y0; y < y0 + frame.second; ++y)
                for (int x = x0; x < x0 + frame.first; ++x) opaque += Alpha(image, x, y) > 0;
            if (cell < frames) {
                EXPECT_GT(opaque, 0) << "frame " << cell << " is empty";
            } else {
                EXPECT_EQ(opaque, 0) << "cell " << cell << " is beyond the frames";
            }
        }
        const auto fixed = pinned.find(row.at("name"));
        if (fixed != pinned.end()) {
            EXPECT_EQ(frame, fixed->second);
        }
        ++sheets;
    }
    // One sheet per file of the tree's Animations folder (132).
    const auto files = std::distance(std::filesystem::directory_iterator(TreePath("Animations")),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(sheets, files);
}

// The directions each tile number stops, by the game's movement table.
struct Stops {
    bool up, down, left, right;
    bool operator==(const Stops& o) const { return up == o.up && down == o.down && left == o.left && right == o.right; }
};
Stops StopsOf(long tile) {
    const auto t = static_cast<int32_t>(tile);
    return {Ambleroot::TileStops(t, Ambleroot::kWayUp), Ambleroot::TileStops(t, Ambleroot::kWayDown),
            Ambleroot::TileStops(t, Ambleroot::kWayLeft), Ambleroot::TileStops(t, Ambleroot::kWayRight)};
}

struct Chunk {
    std::string level, folder, k;
    long x, y;
};

// What ground.tsv makes a cell inside a level's ring, by its rows in order.
enum class Cell { Floor, Wall, Water };
struct GroundRows {
    std::vector<Row> rows;
    Cell At(const std::string& level, long x, long y) const {
        Cell cell = Cell::Floor;
        for (const Row& r : rows) {
            if (r.at("level") != level) continue;
            const std::string& op = r.at("op");
            const bool inside =
                op == "fill-wall" || (x >= FloorPlan::Integer(r, "x0") && x < FloorPlan::Integer(r, "x1") &&
                                      y >= FloorPlan::Integer(r, "y0") && y < FloorPlan::Integer(r, "y1"));
            if (inside) cell = op == "water" ? Cell::Water : op == "floor" ? Cell::Floor : Cell::Wall;
        }
        return cell;
    }
};

// Every chunk: the collision map (engine reader) and the rendering file
// place the same tile on each of the 32 x 32 cells of 16 pixels, and every
// cell is solid ground. The ring, the cells whose neighbour lies outside
// the level's chunks, stops exactly the moves toward the outside. Inside
// it, ground.tsv's floor is 17 and its water the fall tile 4, which the
// rendering file draws with the water picture (tile 5); its wall cells stop
// exactly the moves that come from their floor or water neighbours (a
// wall cell with none takes any wall tile), but for the lane of a shooter
// standing in the wall, which does not stop its arrows. The lane stopper of each
// shooter whose lane ends on the floor (192 pixels down the lane) holds the
// wall that stops the lane's direction. Walls report the wall codes, floor
// and water their numbers.
TEST(GeneratedTree, TileMapChunksAgreeAndCloseTheirLevel) {
    std::vector<Chunk> chunks;
    for (const Row& row : ReadTable("tilemaps.tsv"))
        chunks.push_back({row.at("level"), row.at("folder"), row.at("k"), FloorPlan::Integer(row, "x"),
                          FloorPlan::Integer(row, "y")});
    // A row of tilemaps.tsv for every chunk row of the level tables, and
    // the level tables' arrow shooters.
    const std::vector<FloorPlan::Level> levels = FloorPlan::ReadLevels(AMBLE_LEVELS);
    std::size_t chunkRows = 0, shooterRows = 0;
    for (const FloorPlan::Level& level : levels)
        for (const Row& row : level.objects)
            chunkRows += row.at("kind") == "tilemap", shooterRows += row.at("class") == "class_arrowBlock";
    ASSERT_EQ(chunks.size(), chunkRows);
    const GroundRows ground{FloorPlan::ReadTable(std::string(AMBLE_LEVELS) + "/ground.tsv")};
    const auto inLevel = [&chunks](const std::string& level, long x, long y) {
        for (const Chunk& c : chunks)
            if (c.level == level && x >= c.x && x < c.x + 512 && y >= c.y && y < c.y + 512) return true;
        return false;
    };
    const auto ring = [&inLevel](const std::string& level, long x, long y) {
        return inLevel(level, x, y) && !(inLevel(level, x - 16, y) && inLevel(level, x + 16, y) &&
                                         inLevel(level, x, y - 16) && inLevel(level, x, y + 16));
    };
    // A cell's middle (x, y) is open: inside the ring, floor or water.
    const auto open = [&](const std::string& level, long x, long y) {
        return inLevel(level, x, y) && !ring(level, x, y) && ground.At(level, x, y) != Cell::Wall;
    };
    // level -> world cell (x and y divided by 16) -> the stopper's tile
    std::map<std::string, std::map<std::pair<long, long>, long>> stoppers;
    std::map<std::string, std::vector<FloorPlan::Shooter>> levelShooters;
    const auto cellOf = [](double v) { return std::lround(std::floor(v / 16)); };
    // The cell's middle (x, y) lies on a shooter's lane inside the wall the
    // shooter stands in, across the arrow's 8 px: its arrows leave that way.
    const auto inShootersWall = [&](const std::string& level, const FloorPlan::Shooter& s, long x, long y) {
        const bool vertical = s.dx == 0;
        const double across = vertical ? s.x : s.y;
        const long cellAcross = cellOf(vertical ? x : y);
        if (cellAcross < cellOf(across - 4) || cellAcross > cellOf(across + 4)) return false;
        for (long along = cellOf(vertical ? s.y : s.x), target = cellOf(vertical ? y : x),
                  step = vertical ? long(s.dy) : long(s.dx);
             (target - along) * step >= 0; along += step) {
            const long cx = vertical ? x : along * 16 + 8, cy = vertical ? along * 16 + 8 : y;
            if (ring(level, cx, cy) || ground.At(level, cx, cy) != Cell::Wall) return false;
            if (along == target) return true;
        }
        return false;
    };
    std::size_t shooters = 0, stoppersOnFloor = 0;
    for (const FloorPlan::Level& level : levels)
        for (const FloorPlan::Shooter& s : FloorPlan::Shooters(level)) {
            levelShooters[level.name].push_back(s);
            const std::pair<long, long> cell{std::lround(std::floor(s.StopX() / 16)),
                                             std::lround(std::floor(s.StopY() / 16))};
            ++shooters;
            if (ground.At(level.name, cell.first * 16 + 8, cell.second * 16 + 8) != Cell::Floor) continue;
            EXPECT_TRUE(stoppers[level.name].emplace(cell, s.stopperTile).second) << level.name << " " << s.name;
            ++stoppersOnFloor;
        }
    ASSERT_EQ(shooters, shooterRows) << "every shooter stands in a Main layer";
    std::size_t stoppersFound = 0, waterCells = 0;
    // The codes the game's movement and projectiles test.
    using namespace Ambleroot;
    const std::map<long, uint32_t> codes = {{kWallUpTile, kWallUp},
                                            {kWallDownTile, kWallDown},
                                            {kWallRightTile, kWallRight},
                                            {kWallLeftTile, kWallLeft},
                                            {kWallRightUpTile, kWallRightUp},
                                            {kWallLeftUpTile, kWallLeftUp},
                                            {kWallLeftDownTile, kWallLeftDown},
                                            {kWallRightDownTile, kWallRightDown},
                                            {kHoleTile, kHoleTile},
                                            {kFloorTile, kFloorTile}};
    for (const Chunk& c : chunks) {
        const std::string folder = "TileMaps\\" + c.level + "\\" + c.folder + "\\";
        SCOPED_TRACE(folder);
        Collision2D::TileMap collision;
        collision.ReadInformation(TreePath(folder + "collision_tileMap" + c.k + ".txt"));
        ASSERT_EQ(collision.columns, 32);
        ASSERT_EQ(collision.rows, 32);
        ASSERT_EQ(collision.cellSize, 16);
        ASSERT_EQ(collision.tileCount, 256);
        Orvane::TileMapRendering rendering;
        ASSERT_TRUE(Orvane::ReadTileMapRenderingFile(TreePath(folder + "rendering_tileMap" + c.k + ".txt"), rendering));
        ASSERT_EQ(rendering.placements.size(), 1024u);
        bool water = false;
        for (const Orvane::TileMapRendering::Placement& p : rendering.placements) {
            const long tile = p.tile.GetCollisionRecord();
            const Collision2D::Cell* cell =
                collision.GetCell(static_cast<int32_t>(p.column), static_cast<int32_t>(p.row));
            ASSERT_NE(cell, nullptr);
            ASSERT_TRUE(cell->isUsed);
            ASSERT_EQ(cell->myTileIndex, tile) << p.column << "," << p.row;
            const auto code = codes.find(tile);
            ASSERT_NE(code, codes.end()) << "tile " << tile;
            EXPECT_EQ(cell->Id(), code->second);
            const long x = c.x + 16 * p.column + 8, y = c.y + 16 * p.row + 8;
            const auto stopper = stoppers[c.level].find({x / 16 - (x < 0), y / 16 - (y < 0)});
            if (stopper != stoppers[c.level].end()) {
                EXPECT_EQ(tile, stopper->second) << "stopper cell " << p.column << "," << p.row;
                ++stoppersFound;
                continue;
            }
            const std::string where = "cell " + std::to_string(p.column) + "," + std::to_string(p.row);
            if (ring(c.level, x, y)) {
                const Stops outside = {!inLevel(c.level, x, y + 16), !inLevel(c.level, x, y - 16),
                                       !inLevel(c.level, x - 16, y), !inLevel(c.level, x + 16, y)};
                ASSERT_TRUE(StopsOf(tile) == outside) << where << " tile " << tile;
                continue;
            }
            const Cell kind = ground.At(c.level, x, y);
            if (kind != Cell::Wall) {
                EXPECT_EQ(tile, kind == Cell::Water ? kHoleTile : kFloorTile) << where;
                water = water || kind == Cell::Water;
                waterCells += kind == Cell::Water;
                continue;
            }
            // Moving up into the cell comes from the cell below it.
            Stops fromOpen = {open(c.level, x, y - 16), open(c.level, x, y + 16), open(c.level, x + 16, y),
                              open(c.level, x - 16, y)};
            for (const FloorPlan::Shooter& s : levelShooters[c.level]) {
                if (!inShootersWall(c.level, s, x, y)) continue;
                (s.dy < 0 ? fromOpen.down : s.dy > 0 ? fromOpen.up : s.dx < 0 ? fromOpen.left : fromOpen.right) = false;
            }
            const Stops none{false, false, false, false};
            if (fromOpen == none) {
                EXPECT_FALSE(StopsOf(tile) == none) << where << " tile " << tile << " is no wall";
            } else {
                EXPECT_TRUE(StopsOf(tile) == fromOpen) << where << " tile " << tile;
            }
        }
        // The fall tile shows the water picture: an animation of the hole
        // tile (4) whose every frame is the water tile (5).
        bool drawnAsWater = false;
        for (const Orvane::TileMapRendering::Animation& a : rendering.animations)
            if (a.tile.GetCollisionRecord() == kHoleTile)
                drawnAsWater = std::all_of(a.frames.begin(), a.frames.end(), [](const Orvane::TileBankEntry& f) {
                    return f.GetCollisionRecord() == kWaterTile;
                });
        EXPECT_EQ(drawnAsWater, water);
    }
    EXPECT_EQ(stoppersFound, stoppersOnFloor);
    EXPECT_GT(waterCells, 0u);
}

// Bank cell (column, row) is counted from the image's bottom: the floor
// (tile 17) is cell (1, 1), walls and the hole lie in the bottom row, and
// cells of tiles no chunk places stay empty.
TEST(GeneratedTree, TileBanksDrawTheirTilesInTheCellsOfTheirNumbers) {
    using namespace Ambleroot;
    const std::set<int> drawn = {kWallUpTile,       kWallDownTile,
                                 kWallRightTile,    kWallLeftTile,
                                 kHoleTile,         kWaterTile,
                                 kWallRightUpTile,  kWallLeftUpTile,
                                 kWallLeftDownTile, kWallRightDownTile,
                                 kFloorTile,        6 /* the wall's mass, drawn by the margin maps alone */};
    for (const std::string& bank : {std::string("TileMaps\\finalS1\\tileMap02370\\tileBank_tileMap0.png"),
                                    std::string("TileMaps\\finalS4b\\tileMap03043\\tileBank_tileMap0.png")}) {
        SCOPED_TRACE(bank);
        const PAL::Image image = Image(bank);
        ASSERT_EQ(image.width, 256);
        ASSERT_EQ(image.height, 256);
        for (int tile = 0; tile < 256; ++tile) {
            const int x0 = 16 * (tile % 16), y0 = 256 - 16 * (tile / 16 + 1);
            int opaque = 0;
            for (int y = y0; y < y0 + 16; ++y)
                for (int x = x0; x < x0 + 16; ++x) opaque += Alpha(image, x, y) == 255;
            EXPECT_EQ(opaque, drawn.count(tile) ? 256 : 0) << "tile " << tile;
        }
    }
}

// What a stage's margin map may leave out rests on its chunks: every tile
// a chunk places, and every frame it animates through, is a bank cell of
// opaque texels alone, so nothing drawn under a chunk can show.
TEST(GeneratedTree, ChunksPlaceOnlyOpaqueTiles) {
    std::size_t placements = 0, chunks = 0;
    for (const Row& row : ReadTable("tilemaps.tsv")) {
        const std::string folder = "TileMaps\\" + row.at("level") + "\\" + row.at("folder") + "\\";
        SCOPED_TRACE(folder);
        ++chunks;
        const PAL::Image image = Image(folder + "tileBank_tileMap" + row.at("k") + ".png");
        ASSERT_EQ(image.width, 256);
        ASSERT_EQ(image.height, 256);
        // Bank cell (column, row) counted from the image's bottom.
        const auto opaque = [&image](const Orvane::TileBankEntry& cell) {
            const int x0 = 16 * cell.Column, y0 = 256 - 16 * (cell.Row + 1);
            for (int y = y0; y < y0 + 16; ++y)
                for (int x = x0; x < x0 + 16; ++x)
                    if (Alpha(image, x, y) != 255) return false;
            return true;
        };
        Orvane::TileMapRendering rendering;
        ASSERT_TRUE(
            Orvane::ReadTileMapRenderingFile(TreePath(folder + "rendering_tileMap" + row.at("k") + ".txt"), rendering));
        for (const Orvane::TileMapRendering::Placement& p : rendering.placements) {
            EXPECT_TRUE(opaque(p.tile)) << "cell " << p.column << "," << p.row;
            ++placements;
        }
        for (const Orvane::TileMapRendering::Animation& a : rendering.animations)
            for (const Orvane::TileBankEntry& frame : a.frames) EXPECT_TRUE(opaque(frame));
    }
    EXPECT_EQ(placements, chunks * 32 * 32);
}

// A stage's margin map places the wall's mass on every cell outside the
// stage's chunks and on none under them. The chunks fill their bounding
// box, so the camera's middle, kept inside them, lies on the chunks' side
// of every edge of theirs, and the margin's edge, one unit farther, meets
// the view under the chunks' edge: no gap shows between them.
TEST(GeneratedTree, MarginMapsHoldTheWallAroundTheirChunksAlone) {
    std::map<std::string, std::vector<std::pair<int, int>>> corners;
    for (const Row& row : ReadTable("tilemaps.tsv"))
        corners[row.at("level")].emplace_back(FloorPlan::Integer(row, "x"), FloorPlan::Integer(row, "y"));
    for (const auto& [level, chunks] : corners) {
        SCOPED_TRACE(level);
        const gen::MarginMap margin = gen::MarginAround(chunks);
        const int boxColumns = margin.columns - 2 * gen::kMarginCells, boxRows = margin.rows - 2 * gen::kMarginCells;
        EXPECT_EQ(static_cast<int>(chunks.size()) * gen::kChunkCells * gen::kChunkCells, boxColumns * boxRows);
        const auto underAChunk = [&chunks = chunks, &margin](int column, int row) {
            const int x = margin.x + gen::kCellSide * column, y = margin.y + gen::kCellSide * row;
            return std::any_of(chunks.begin(), chunks.end(), [x, y](const std::pair<int, int>& c) {
                return x >= c.first && x < c.first + gen::kChunkSide && y >= c.second && y < c.second + gen::kChunkSide;
            });
        };
        Orvane::TileMapRendering rendering;
        ASSERT_TRUE(Orvane::ReadTileMapRenderingFile(TreePath("TileMaps\\" + level + "\\margin\\rendering_margin.txt"),
                                                     rendering));
        std::set<std::pair<int, int>> placed;
        for (const Orvane::TileMapRendering::Placement& p : rendering.placements) {
            EXPECT_EQ(p.tile.GetCollisionRecord(), 6) << "cell " << p.column << "," << p.row;
            EXPECT_FALSE(underAChunk(p.column, p.row)) << "cell " << p.column << "," << p.row;
            placed.emplace(p.column, p.row);
        }
        EXPECT_EQ(placed.size(), rendering.placements.size());
        EXPECT_EQ(static_cast<int>(placed.size()), margin.columns * margin.rows - boxColumns * boxRows);
    }
}

// Layer files read through the framework's reader hold their shapes inside
// the layer's collision grid. The Main layer files of the stages with an
// exit hold exactly its segments from floorplans.tsv (z 0, user id 250,
// in file order), each facing the party: a segment reports a contact only
// from its left side (normal (-dy, dx)), so an edge exit's left normal
// points into the level and a zone's four normals point out of the zone.
// Every other file is empty.
struct RecordedShapes : Orvane::LayerCollisionSink {
    struct Shape {
        float x0, y0, x1, y1;  // as read: the segment's points, or the circle's box
        uint8_t z;
        uint32_t id;
    };
    std::vector<Shape> shapes;
    bool AddSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t z, uint32_t id) override {
        shapes.push_back({a.x, a.y, b.x, b.y, z, id});
        return true;
    }
    bool AddCircle(const Math::Vector2D& c, float r, uint8_t z, uint32_t id) override {
        shapes.push_back({c.x - r, c.y - r, c.x + r, c.y + r, z, id});
        return true;
    }
};

TEST(GeneratedTree, LayerCollisionFilesHoldTheirShapesInsideTheirGrids) {
    std::map<std::string, FloorPlan::Plan> plans;  // by level number
    std::size_t exitSegments = 0;
    for (const FloorPlan::Plan& plan : FloorPlan::ReadPlans(AMBLE_LEVELS)) {
        if (plan.exit.empty()) continue;
        plans.emplace(std::to_string(plan.level), plan);
        exitSegments += plan.exit.size();
    }
    ASSERT_FALSE(plans.empty());
    // The area (union of the chunks) of each level, by name.
    std::map<std::string, std::array<long, 4>> areas;
    for (const Row& row : ReadTable("tilemaps.tsv")) {
        const long x = FloorPlan::Integer(row, "x"), y = FloorPlan::Integer(row, "y");
        auto& a = areas.emplace(row.at("level"), std::array<long, 4>{x, y, x + 512, y + 512}).first->second;
        a = {std::min(a[0], x), std::min(a[1], y), std::max(a[2], x + 512), std::max(a[3], y + 512)};
    }
    std::size_t files = 0, layers = 0, withShapes = 0, exits = 0;
    for (const gen::LevelRow& level : gen::ReadLevelList(AMBLE_LEVELS)) {
        layers += static_cast<std::size_t>(level.Layers());
        for (int layer = 0; layer < level.Layers(); ++layer) {
            const std::string path =
                "Layers Collisions\\level" + std::to_string(level.number) + "_layer" + std::to_string(layer) + ".txt";
            SCOPED_TRACE(path);
            const std::string text = ReadText(TreePath(path));
            ASSERT_FALSE(text.empty());
            RecordedShapes read;
            Orvane::ReadLayerCollisionText(text, read);
            ++files;
            const gen::LevelGrid& g = level.grids[static_cast<std::size_t>(layer)];
            const float gx = g.x, gy = g.y, gw = g.width, gh = g.height;
            for (const RecordedShapes::Shape& s : read.shapes)
                EXPECT_TRUE(std::min(s.x0, s.x1) >= gx && std::min(s.y0, s.y1) >= gy &&
                            std::max(s.x0, s.x1) <= gx + gw && std::max(s.y0, s.y1) <= gy + gh);
            const auto plan = plans.find(std::to_string(level.number));
            if (layer != 2 || plan == plans.end()) {
                EXPECT_TRUE(read.shapes.empty());
                continue;
            }
            ++withShapes;
            const FloorPlan::Plan& p = plan->second;
            ASSERT_EQ(read.shapes.size(), p.exit.size());
            const std::array<long, 4>& area = areas.at(p.name);
            float zoneX = 0, zoneY = 0;  // the zone's centre
            for (const FloorPlan::Segment& e : p.exit) zoneX += e.x1 / p.exit.size(), zoneY += e.y1 / p.exit.size();
            for (std::size_t i = 0; i < p.exit.size(); ++i) {
                const RecordedShapes::Shape& s = read.shapes[i];
                const FloorPlan::Segment& e = p.exit[i];
                EXPECT_TRUE(s.x0 == e.x1 && s.y0 == e.y1 && s.x1 == e.x2 && s.y1 == e.y2) << "segment " << i;
                EXPECT_EQ(s.z, 0);
                EXPECT_EQ(s.id, Ambleroot::kExitSegment);
                ++exits;
                // The left normal, and the way from the segment's middle to the
                // point it must face: the area's centre, or away from the zone's.
                const float nx = -(s.y1 - s.y0), ny = s.x1 - s.x0;
                const float mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
                const float tx = p.exitKind == "zone" ? mx - zoneX : (area[0] + area[2]) / 2.0f - mx;
                const float ty = p.exitKind == "zone" ? my - zoneY : (area[1] + area[3]) / 2.0f - my;
                EXPECT_GT(nx * tx + ny * ty, 0) << p.name << " segment " << i << " faces away from the party";
            }
        }
    }
    // A file per layer of every level (79); the stages with an exit (12) and
    // their segments (24) as floorplans.tsv gives them.
    EXPECT_EQ(files, layers);
    EXPECT_EQ(withShapes, plans.size());
    EXPECT_EQ(exits, exitSegments);
}

// Skins read through the GUI's ".gui" reader hold the records each control
// selects (the form 7, the button 5, the radio button 10, the text edit 1,
// the scroll bars 20); every record lies in the skin's image with its slice
// lines in order, and its centre is drawn (y counts from the image's bottom).
TEST(GeneratedTree, SkinsHoldTheRecordsTheirControlsSelect) {
    for (const TestSupport::DefaultSkinCount& skin : TestSupport::kDefaultSkins) {
        SCOPED_TRACE(skin.name);
        const std::string base = std::string("Skins\\") + skin.name + "\\" + skin.name;
        std::vector<GUI::SkinRecord> records;
        ASSERT_TRUE(GUI::ReadSkinFile(TreePath(base + ".gui"), records));
        ASSERT_EQ(records.size(), static_cast<std::size_t>(skin.records));
        const PAL::Image image = Image(base + ".png");
        for (std::size_t k = 0; k < records.size(); ++k) {
            const GUI::SkinRecord& r = records[k];
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= image.width &&
                        r.y + r.height <= image.height)
                << "record " << k;
            EXPECT_TRUE(0 <= r.left && r.left <= r.right && r.right <= r.width && 0 <= r.bottom && r.bottom <= r.top &&
                        r.top <= r.height)
                << "record " << k;
            const int cx = static_cast<int>(r.x + r.width / 2),
                      cy = image.height - 1 - static_cast<int>(r.y + r.height / 2);
            EXPECT_EQ(Alpha(image, cx, cy), 255) << "record " << k;
        }
    }
}

// A text edit draws its text in the controls' default text colour over its
// skin's centre: every pixel there leaves the text readable (a contrast
// ratio of at least 4.5 to 1).
TEST(GeneratedTree, TheTextEditSkinShowsTheDefaultTextColour) {
    const std::string base = "Skins\\DefaultTextEditSkin\\DefaultTextEditSkin";
    std::vector<GUI::SkinRecord> records;
    ASSERT_TRUE(GUI::ReadSkinFile(TreePath(base + ".gui"), records));
    ASSERT_EQ(records.size(), 1u);
    const PAL::Image image = Image(base + ".png");
    auto luminance = [](float r, float g, float b) {
        auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
    };
    const Renderer::Color& text = GUI::Control::kDefaultTextColor;
    const float textLuminance = luminance(text.r, text.g, text.b);
    const GUI::SkinRecord& r = records[0];
    float worst = 1e9f;
    for (int y = static_cast<int>(r.y + r.bottom); y < static_cast<int>(r.y + r.top); ++y) {
        for (int x = static_cast<int>(r.x + r.left); x < static_cast<int>(r.x + r.right); ++x) {
            const uint8_t* p = &image.pixels[(static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4];
            const float skin = luminance(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
            const float ratio = (std::max(skin, textLuminance) + 0.05f) / (std::min(skin, textLuminance) + 0.05f);
            worst = std::min(worst, ratio);
        }
    }
    EXPECT_GE(worst, 4.5f);
}

// Cursors are 32 x 32 with the pointer's tip on the hot spot (the top-left
// corner); the window icon reads through the engine's icon reader.
TEST(GeneratedTree, CursorsAndTheIconReadBack) {
    for (const char* cursor : {"Cursors\\Arrow.png", "Cursors\\EditCursor.png", "Cursors\\Caret.png"}) {
        const PAL::Image image = Image(cursor);
        EXPECT_EQ(image.width, 32) << cursor;
        EXPECT_EQ(image.height, 32) << cursor;
    }
    EXPECT_EQ(Alpha(Image("Cursors\\Arrow.png"), 0, 0), 255);
    PAL::Image icon;
    ASSERT_TRUE(PAL::LoadIconFile(TreePath("GameIcon\\GameIcon.ico"), icon));
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 64);
}

// The guard is drawn in profile facing -x, as the arrow points: the game
// turns both by the vector from their target back to them. Its one eye
// (the near-white pixels in the upper part of the frame) lies in the left
// half of the frame.
TEST(GeneratedTree, TheGuardFacesLeft) {
    const PAL::Image guard = Image("Animations\\enemy_idle.png");
    int left = 0, right = 0;
    for (int y = 0; y < guard.height * 6 / 10; ++y) {
        for (int x = 0; x < guard.width; ++x) {
            const uint8_t* p = &guard.pixels[(static_cast<std::size_t>(y) * guard.width + x) * 4];
            if (p[0] >= 225 && p[1] >= 225 && p[2] >= 225 && p[3] == 255) ++(x < guard.width / 2 ? left : right);
        }
    }
    EXPECT_GT(left, 0);
    EXPECT_EQ(right, 0);
}

// Every sound loads whole through the sound file reader: mono 16-bit at
// 22,050 Hz, effects under 1.5 s, music loops of 24 to 32 s, none silent.
TEST(GeneratedTree, SoundsLoadAsShortEffectsAndLongLoops) {
    struct Entry {
        const char* file;
        bool music;
    } sounds[] = {
        {"checkPt.ogg", false},
        {"drop_into_hole.ogg", false},
        {"drop_into_river.ogg", false},
        {"hit_by_arrow.ogg", false},
        {"hit_by_guard.ogg", false},
        {"rock_drag.ogg", false},
        {"Pickup_Coins05.wav", false},
        {"Pickup_Coins11.wav", false},
        {"Door_SmallMetalFlapOpen1.wav", false},
        {"Hit_ImpactWood03.wav", false},
        {"title.ogg", true},
        {"won_edit5.ogg", true},
        {"outdoor_edit2.ogg", true},
        {"cave_edit.ogg", true},
        {"castle_edit.ogg", true},
        {"grabbed_jewel_edit3.ogg", true},
    };
    Sound::SoundFile::AcquireOggSupport();
    for (const Entry& s : sounds) {
        SCOPED_TRACE(s.file);
        Sound::SoundFile file;
        ASSERT_EQ(file.LoadAll(TreePath(std::string("Sounds\\") + s.file)), Sound::kOk);
        EXPECT_EQ(file.GetFormat().channels, 1);
        EXPECT_EQ(file.GetFormat().bitsPerSample, 16);
        EXPECT_EQ(file.GetFormat().sampleRate, 22050u);
        const double seconds = file.GetDataSize() / 2.0 / 22050.0;
        if (s.music) {
            EXPECT_GE(seconds, 24.0);
            EXPECT_LE(seconds, 32.0);
        } else {
            EXPECT_GT(seconds, 0.05);
            EXPECT_LT(seconds, 1.5);
        }
        const auto* pcm = reinterpret_cast<const int16_t*>(file.GetData());
        int peak = 0;
        for (uint32_t i = 0; pcm && i < file.GetDataSize() / 2; ++i) peak = std::max(peak, std::abs(int{pcm[i]}));
        EXPECT_GT(peak, 3000);
    }
    Sound::SoundFile::ReleaseOggSupport();
}

}  // namespace
