// The level table (game/levels/levels.tsv) read and checked: the one reader
// of the game's list of levels, shared by gen_level_content (which turns it
// into the game's level list), resgen (each layer's collision grid, the
// music) and the tests. The table's own comment says what each column
// holds. Header only, standard library only.
#pragma once

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "GenTable.h"

namespace gen {

constexpr std::string_view kLevelListFile = "levels.tsv";
constexpr std::string_view kLevelListHeader =
    "level\tname\tclass\tlayers\tgrids\ttop_depth\tclear\tclears\tcamera_start\tmusic\tmusic_won\tjewel";

// Level tables are named with two digits.
constexpr int kMaxLevels = 100;
// A screen's layers and a stage's.
constexpr int kScreenLayers = 3;
constexpr int kStageLayers = 5;
// Collision grids, in whole units: at most 1,000 cells of 100 a side, and an
// origin within a million units.
constexpr int kMaxCollisionGridSide = 100000;
constexpr int kMaxCollisionGridOrigin = 1000000;
constexpr std::size_t kMaxMusicName = 64;
constexpr std::size_t kMaxLevelName = 64;
// World positions (the camera's start, objects, chunks, exits) lie within a
// million units of the origin, as the collision grids do.
constexpr float kMaxPosition = static_cast<float>(kMaxCollisionGridOrigin);
// The top layer's depth: in front of the others (depth 1), and near enough
// for a camera's view.
constexpr float kMinTopDepth = 1.0f;
constexpr float kMaxTopDepth = 100000.0f;

// The level objects a row may name: the table's class and the game's
// enumerator.
struct LevelClassName {
    std::string_view table;
    std::string_view id;
};
constexpr LevelClassName kLevelClasses[] = {
    {"class_splashScreen", "SplashScreen"},
    {"class_startScreen", "StartScreen"},
    {"class_playMenu", "PlayMenu"},
};

// A layer's collision grid: origin, width and height.
struct LevelGrid {
    int x, y, width, height;
};

struct LevelRow {
    Where where;
    int number;
    std::string name;
    const LevelClassName* levelClass;
    std::vector<LevelGrid> grids;  // one per layer
    TableFloat topDepth;
    std::array<int, 3> clear;  // red, green, blue: 0-255
    bool clears;
    TableFloat cameraX, cameraY;
    std::string music;     // empty: none
    std::string musicWon;  // empty: music
    bool jewel;

    int Layers() const { return static_cast<int>(grids.size()); }
    // "level03_finalS1.tsv": the table of the level's objects.
    std::string TableFile() const {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "level%02d_", number);
        return prefix + name + ".tsv";
    }
};

namespace level_list {

inline const LevelClassName* ClassOf(std::string_view cell, const Where& where) {
    for (const LevelClassName& c : kLevelClasses)
        if (c.table == cell) return &c;
    Fail(where, "class: " + Quote(cell) + " is not class_splashScreen, class_startScreen or class_playMenu");
}

inline std::vector<LevelGrid> Grids(std::string_view cell, int layers, const Where& where) {
    const std::vector<std::string_view> items = Split(cell, ";");
    if (static_cast<int>(items.size()) != layers)
        Fail(where, "grids: " + std::to_string(items.size()) + " grids for " + std::to_string(layers) + " layers");
    std::vector<LevelGrid> grids;
    for (std::string_view item : items) {
        const std::vector<std::string_view> v = Split(item, ",");
        if (v.size() != 4) Fail(where, "grids: expected x,y,width,height, found " + Quote(item));
        const auto origin = [&where](std::string_view cell) {
            return Whole(cell, where, "grids: an origin", -kMaxCollisionGridOrigin, kMaxCollisionGridOrigin);
        };
        const auto side = [&where](std::string_view cell) {
            return Whole(cell, where, "grids: a side", 1, kMaxCollisionGridSide);
        };
        grids.push_back({origin(v[0]), origin(v[1]), side(v[2]), side(v[3])});
    }
    return grids;
}

inline std::array<int, 3> Colour(std::string_view cell, const Where& where) {
    const std::array<uint8_t, 3> bytes = HexColour<3>(cell, where, "clear");
    return {bytes[0], bytes[1], bytes[2]};
}

// "-" or a track file "<letters, digits, '_', '-', '.'>.ogg".
inline std::string Music(std::string_view cell, const Where& where, const char* what) {
    if (cell == "-") return "";
    bool ok = cell.size() > 4 && cell.size() <= kMaxMusicName && cell.substr(cell.size() - 4) == ".ogg";
    for (char c : cell) {
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.');
    }
    if (!ok) Fail(where, std::string(what) + ": expected \"-\" or a track name.ogg, found " + Quote(cell));
    return std::string(cell);
}

inline LevelRow ReadRow(const Row& row, int number) {
    const Where& where = row.first;
    const std::vector<std::string_view>& c = row.second;
    LevelRow level{where, number, std::string(c[1]), ClassOf(c[2], where), {}, {}, {}, false, {}, {}, {}, {}, false};
    if (Whole(c[0], where, "level", 0, kMaxLevels - 1) != number)
        Fail(where, "level: expected level " + std::to_string(number));
    if (!IsName(level.name) || level.name.size() > kMaxLevelName)
        Fail(where,
             "name: 1 to " + std::to_string(kMaxLevelName) + " letters, digits and '_', found " + Quote(level.name));
    const int layers = Whole(c[3], where, "layers", kScreenLayers, kStageLayers);
    if (layers != kScreenLayers && layers != kStageLayers)
        Fail(where, "layers: expected 3 or 5, found " + std::to_string(layers));
    level.grids = Grids(c[4], layers, where);
    level.topDepth = ReadFloat(c[5], where, "top_depth", kMinTopDepth, kMaxTopDepth);
    level.clear = Colour(c[6], where);
    level.clears = Flag(c[7], where, "clears");
    const std::vector<std::string_view> camera = Split(c[8], ",");
    if (camera.size() != 2) Fail(where, "camera_start: expected x,y, found " + Quote(c[8]));
    level.cameraX = ReadFloat(camera[0], where, "camera_start", -kMaxPosition, kMaxPosition);
    level.cameraY = ReadFloat(camera[1], where, "camera_start", -kMaxPosition, kMaxPosition);
    level.music = Music(c[9], where, "music");
    level.musicWon = Music(c[10], where, "music_won");
    level.jewel = Flag(c[11], where, "jewel");
    return level;
}

}  // namespace level_list

// Every row of the level table of a level folder (game/levels), checked:
// levels 0, 1, 2, ... in order, at least one and at most 100, each name once.
// Messages name the table by its path, or `shownAs` when given.
inline std::vector<LevelRow> ReadLevelList(const std::string& levelsFolder, const std::string& shownAs = {}) {
    const std::string path = levelsFolder + "/" + std::string(kLevelListFile);
    const Lines file = ReadLines(path, shownAs);
    std::vector<LevelRow> levels;
    std::set<std::string> names;
    for (const Row& row : Rows(file, kLevelListHeader, kHeaderColumns)) {
        if (levels.size() == static_cast<std::size_t>(kMaxLevels))
            Fail(row.first, "more than " + std::to_string(kMaxLevels) + " levels");
        levels.push_back(level_list::ReadRow(row, static_cast<int>(levels.size())));
        if (!names.insert(levels.back().name).second) Fail(row.first, "name: a second level " + levels.back().name);
    }
    if (levels.empty()) Fail({file.path, LastLine(file)}, "no levels");
    return levels;
}

}  // namespace gen
