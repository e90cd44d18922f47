// gen_level_content: turns the level table (game/levels/levels.tsv, one row
// per level) into the game's level list (game/Ambleroot_LevelList.h
// includes it), and the tables of the levels' objects (game/levels/
// levelNN_<name>.tsv, one row per object a level creates) into the constant
// tables that game/Ambleroot_LevelContent.cpp walks. Every row is checked
// against the tables' notation, against its level's row of levels.tsv,
// against the collision actor it names (game/collision_shapes/actors.tsv)
// and against the generated resources (tools/resgen/data/animations.tsv and
// tilemaps.tsv), so the tables, the actors and the images cannot drift
// apart. Any problem stops it with file:line and nothing is written; on
// success it writes both outputs and prints the totals.
//
//   gen_level_content LEVELS_FOLDER ACTORS.tsv ANIMATIONS.tsv TILEMAPS.tsv CONTENT.inc LIST.inc
//
// Only files named "level" + two digits + "_<name>.tsv" are level tables;
// other files of the folder are left alone, and levels.tsv must name every
// level table there is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../gen_support/GenTable.h"
#include "../gen_support/LevelList.h"

namespace {

using namespace gen;

constexpr int kHudLayer = 0;
constexpr int kMainLayer = 2;
constexpr int kActorCount = 116;
constexpr int kMaxGridSide = 64;
constexpr int kMaxAnimations = 64;

constexpr std::string_view kLevelHeader =
    "layer\tpos\tkind\tclass\tname\tx\ty\tz\tanimations\tactor\tbody\topacity\tplay\tanim\tframe\tloop\tvisible\t"
    "rotation\tscale_x\tscale_y\tflip_h\tcolour\tresource\trecord";
constexpr std::size_t kLevelColumns = 24;

// The one row whose animations list its actor's in another order (the four
// shooter directions; their shapes are identical): level name, layer,
// position. Keyed by name, so that inserting a level leaves it on its row.
struct Exception {
    std::string_view level;
    int layer, position;
};
constexpr Exception kAnimationOrderException{"finalS5a", 2, 108};

// The classes a row may construct: the table's name and the walker's
// enumerator. Sprites first; the text and the chunk close the list.
struct ClassName {
    std::string_view table;
    std::string_view id;
    std::string_view kind;
};
constexpr ClassName kClasses[] = {
    {"Orvane::Sprite", "Sprite", "sprite"},
    {"cursor_Class", "cursor_Class", "sprite"},
    {"class_arrowBlock", "class_arrowBlock", "sprite"},
    {"class_movableObject", "class_movableObject", "sprite"},
    {"class_switch", "class_switch", "sprite"},
    {"class_rock", "class_rock", "sprite"},
    {"class_groundGold", "class_groundGold", "sprite"},
    {"class_controller", "class_controller", "sprite"},
    {"class_arrow", "class_arrow", "sprite"},
    {"class_airGold", "class_airGold", "sprite"},
    {"class_character_gob", "class_character_gob", "sprite"},
    {"class_character_lep", "class_character_lep", "sprite"},
    {"class_character_golem", "class_character_golem", "sprite"},
    {"class_character_monkey", "class_character_monkey", "sprite"},
    {"class_trap", "class_trap", "sprite"},
    {"class_lever", "class_lever", "sprite"},
    {"class_enemy", "class_enemy", "sprite"},
    {"class_endObject", "class_endObject", "sprite"},
    {"class_FPSText", "class_FPSText", "text"},
    {"class_tilemap", "class_tilemap", "tilemap"},
};
constexpr std::string_view kProfiles[] = {"-", "R", "RI", "G", "GN", "R8"};
constexpr std::string_view kProfileIds[] = {"None", "R", "RI", "G", "GN", "R8"};

void ExpectDash(std::string_view cell, const Where& where, const char* what, std::string_view kind) {
    if (cell != "-") Fail(where, std::string(what) + ": expected \"-\" for a " + std::string(kind));
}

// ---------------------------------------------------------------- references

struct ActorAnimation {
    std::string name;
    int frames;
};

// Per actor index: its animations with their frame counts.
std::vector<std::vector<ActorAnimation>> ReadActors(const std::string& path) {
    const Lines file = ReadLines(path);
    std::vector<std::vector<ActorAnimation>> actors;
    for (const auto& [where, cells] : Rows(file, "", 0)) {
        if (cells.size() < 3) Fail(where, "expected index, animations and frames");
        if (Whole(cells[0], where, "index") != static_cast<int>(actors.size()))
            Fail(where, "expected the row of actor " + std::to_string(actors.size()));
        std::vector<std::string_view> names = Split(cells[1], ", ");
        std::vector<std::string_view> counts = Split(cells[2], ", ");
        if (names.size() != counts.size()) Fail(where, "animation names and frame counts differ in number");
        std::vector<ActorAnimation> animations;
        for (std::size_t a = 0; a < names.size(); ++a)
            animations.push_back({std::string(names[a]), Whole(counts[a], where, "frames")});
        actors.push_back(std::move(animations));
    }
    if (actors.size() != kActorCount)
        Fail({path, static_cast<int>(file.lines.size())}, "expected " + std::to_string(kActorCount) + " actors");
    return actors;
}

struct Sheet {
    int columns, rows, frames;
};

// The sprite sheets resgen draws: name -> grid and frame count.
std::map<std::string, Sheet> ReadSheets(const std::string& path) {
    const Lines file = ReadLines(path);
    std::map<std::string, Sheet> sheets;
    for (const auto& [where, cells] : Rows(file, "", 0)) {
        if (cells.size() < 3) Fail(where, "expected name, grid and frames");
        std::vector<std::string_view> grid = Split(cells[1], "x");
        if (grid.size() != 2) Fail(where, "grid: expected CxR");
        sheets[std::string(cells[0])] = {Whole(grid[0], where, "grid"), Whole(grid[1], where, "grid"),
                                         Whole(cells[2], where, "frames")};
    }
    return sheets;
}

// The chunks resgen writes, as "level|k|folder|x|y".
std::set<std::string> ReadChunks(const std::string& path) {
    const Lines file = ReadLines(path);
    std::set<std::string> chunks;
    for (const auto& [where, cells] : Rows(file, "level\tfolder\tk\tx\ty", 5)) {
        chunks.insert(std::string(cells[0]) + "|" + std::string(cells[2]) + "|" + std::string(cells[1]) + "|" +
                      std::string(cells[3]) + "|" + std::string(cells[4]));
    }
    return chunks;
}

struct References {
    std::vector<std::vector<ActorAnimation>> actors;
    std::map<std::string, Sheet> sheets;
    std::set<std::string> chunks;
};

// ---------------------------------------------------------------- level tables

struct LevelFile {
    int number;
    std::string name;
    std::string path;
};

// The level tables of the folder, which must be those levels.tsv names.
void CheckLevelFiles(const std::string& folder, const std::vector<LevelRow>& levels) {
    std::vector<LevelFile> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        const std::size_t n = file.size();
        if (n < 13 || file.compare(0, 5, "level") != 0 || !IsDigits(std::string_view(file).substr(5, 2)) ||
            file[7] != '_' || file.compare(n - 4, 4, ".tsv") != 0)
            continue;
        files.push_back({std::stoi(file.substr(5, 2)), file.substr(8, n - 12), entry.path().string()});
    }
    if (error) Fail({folder, 0}, "cannot list: " + error.message());
    std::sort(files.begin(), files.end(), [](const LevelFile& a, const LevelFile& b) { return a.path < b.path; });
    for (const LevelFile& file : files) {
        const bool listed = file.number < static_cast<int>(levels.size()) && levels[file.number].name == file.name;
        if (!listed) Fail({file.path, 0}, "a level table that levels.tsv does not name");
    }
    if (files.size() != levels.size())
        Fail({folder, 0},
             "expected " + std::to_string(levels.size()) + " level tables, found " + std::to_string(files.size()));
}

struct Output {
    std::ostringstream objects, animations, layers;
    int objectCount = 0, animationCount = 0, layerCount = 0;
    int sprites = 0, texts = 0, chunks = 0, bodies = 0;
};

const ClassName* FindClass(std::string_view name) {
    for (const ClassName& c : kClasses)
        if (c.table == name) return &c;
    return nullptr;
}

int ProfileIndex(std::string_view body) {
    for (std::size_t i = 0; i < std::size(kProfiles); ++i)
        if (kProfiles[i] == body) return static_cast<int>(i);
    return -1;
}

struct Animation {
    std::string name;
    int columns, rows, frames;
    std::string delay;
};

// "asset CxR d*n" joined by ";".
std::vector<Animation> ReadAnimations(std::string_view cell, const Where& where, const References& references) {
    std::vector<Animation> list;
    for (std::string_view item : Split(cell, ";")) {
        std::vector<std::string_view> parts = Split(item, " ");
        if (parts.size() != 3)
            Fail(where, "animations: expected \"asset CxR d*n\", found \"" + std::string(item) + "\"");
        if (!IsName(parts[0])) Fail(where, "animations: the asset name \"" + std::string(parts[0]) + "\"");
        std::vector<std::string_view> grid = Split(parts[1], "x");
        std::vector<std::string_view> delays = Split(parts[2], "*");
        if (grid.size() != 2) Fail(where, "animations: expected a grid CxR, found \"" + std::string(parts[1]) + "\"");
        if (delays.size() != 2) Fail(where, "animations: expected delays d*n, found \"" + std::string(parts[2]) + "\"");
        Animation animation{std::string(parts[0]), Whole(grid[0], where, "animation columns"),
                            Whole(grid[1], where, "animation rows"), Whole(delays[1], where, "frame count"),
                            FloatText(delays[0], where, "frame delay")};
        if (animation.columns < 1 || animation.rows < 1 || animation.columns > kMaxGridSide ||
            animation.rows > kMaxGridSide)
            Fail(where, "animations: grid " + std::string(parts[1]) + " outside 1x1 to 64x64");
        if (animation.frames < 1 || animation.frames > animation.columns * animation.rows)
            Fail(where, "animations: " + animation.name + " has " + std::to_string(animation.frames) + " frames for " +
                            std::to_string(animation.columns * animation.rows) + " grid cells");
        if (std::strtof(animation.delay.c_str(), nullptr) <= 0.0f)
            Fail(where, "animations: " + animation.name + " has a frame delay that is not positive");
        auto sheet = references.sheets.find(animation.name);
        if (sheet == references.sheets.end())
            Fail(where, "animations: " + animation.name + " is not a sprite sheet of the resources");
        if (sheet->second.columns != animation.columns || sheet->second.rows != animation.rows ||
            sheet->second.frames != animation.frames)
            Fail(where, "animations: " + animation.name + " differs from its sprite sheet (" +
                            std::to_string(sheet->second.columns) + "x" + std::to_string(sheet->second.rows) + ", " +
                            std::to_string(sheet->second.frames) + " frames)");
        list.push_back(std::move(animation));
    }
    if (list.size() > kMaxAnimations) Fail(where, "animations: more than 64");
    return list;
}

void CheckAgainstActor(const std::vector<Animation>& list, int actor, const Where& where, const Exception& place,
                       const References& references) {
    const std::vector<ActorAnimation>& expected = references.actors[static_cast<std::size_t>(actor)];
    auto key = [](const std::string& name, int frames) { return name + "/" + std::to_string(frames); };
    std::vector<std::string> mine, theirs;
    for (const Animation& a : list) mine.push_back(key(a.name, a.frames));
    for (const ActorAnimation& a : expected) theirs.push_back(key(a.name, a.frames));
    if (mine == theirs) return;
    const Exception& allowed = kAnimationOrderException;
    if (place.level == allowed.level && place.layer == allowed.layer && place.position == allowed.position) {
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        if (mine == theirs) return;
    }
    Fail(where, "animations differ from those of collision actor " + std::to_string(actor));
}

void ReadLevel(const std::string& folder, const LevelRow& level, const References& references, Output& out) {
    const Lines file = ReadLines(folder + "/" + level.TableFile());
    const int layerCount = level.Layers();
    std::vector<std::vector<std::string>> layerObjects(static_cast<std::size_t>(layerCount));
    std::vector<int> layerFirst(static_cast<std::size_t>(layerCount), -1);
    int previousLayer = -1, previousPosition = 0;
    bool sawNonChunk = false;
    int carriers = 0, jewels = 0;
    const bool jewelLevel = level.jewel;
    std::set<std::string> seenNames;

    for (const auto& [where, c] : Rows(file, kLevelHeader, kLevelColumns)) {
        const int layer = Whole(c[0], where, "layer");
        const int position = Whole(c[1], where, "pos");
        if (layer < 0 || layer >= layerCount)
            Fail(where, "layer " + std::to_string(layer) + " beyond the level's " + std::to_string(layerCount));
        if (layer != kHudLayer && layer != kMainLayer)
            Fail(where, "objects in layer " + std::to_string(layer) + ", which receives none");
        if (layer < previousLayer) Fail(where, "layers out of order");
        if (layer != previousLayer) {
            previousPosition = 0;
            sawNonChunk = false;
        }
        if (position != previousPosition + 1)
            Fail(where,
                 "expected position " + std::to_string(previousPosition + 1) + " of layer " + std::to_string(layer));
        previousLayer = layer;
        previousPosition = position;

        const std::string_view kind = c[2];
        const ClassName* cls = FindClass(c[3]);
        if (!cls) Fail(where, "unknown class \"" + std::string(c[3]) + "\"");
        if (kind != "sprite" && kind != "text" && kind != "tilemap")
            Fail(where, "kind \"" + std::string(kind) + "\": expected sprite, text or tilemap");
        if (cls->kind != kind) Fail(where, "class " + std::string(c[3]) + " is not a " + std::string(kind));
        if (c[4].empty()) Fail(where, "an empty name");
        const std::string name = Quoted(c[4], where);
        const std::string x = FloatText(c[5], where, "x"), y = FloatText(c[6], where, "y"),
                          z = FloatText(c[7], where, "z");
        const std::string opacity = FloatText(c[11], where, "opacity");
        const bool visible = Flag(c[16], where, "visible");
        const std::string rotation = FloatText(c[17], where, "rotation");
        const std::string scaleX = FloatText(c[18], where, "scale_x"), scaleY = FloatText(c[19], where, "scale_y");

        std::vector<Animation> animations;
        int actor = -1, profile = 0, anim = 0, frame = 0, chunkDigit = -1;
        bool play = false, loop = false, flip = false, coloured = false;
        std::string colour[4] = {"1.0f", "1.0f", "1.0f", "1.0f"};
        std::string resource = "nullptr";
        if (kind == "sprite") {
            if (layer == kMainLayer) sawNonChunk = true;
            animations = ReadAnimations(c[8], where, references);
            actor = Whole(c[9], where, "actor");
            if (actor < 0 || actor >= kActorCount) Fail(where, "actor " + std::to_string(actor) + " outside 0-115");
            CheckAgainstActor(animations, actor, where, {level.name, layer, position}, references);
            profile = ProfileIndex(c[10]);
            if (profile < 0) Fail(where, "unknown body profile \"" + std::string(c[10]) + "\"");
            play = Flag(c[12], where, "play");
            anim = Whole(c[13], where, "anim");
            if (anim < 0 || anim >= static_cast<int>(animations.size()))
                Fail(where, "anim " + std::to_string(anim) + ": no such animation in the row");
            frame = Whole(c[14], where, "frame");
            if (frame < 0 || frame >= animations[static_cast<std::size_t>(anim)].frames)
                Fail(where, "frame " + std::to_string(frame) + ": no such frame in animation " + std::to_string(anim));
            loop = Flag(c[15], where, "loop");
            flip = Flag(c[20], where, "flip_h");
            if (c[21] != "-") {
                std::vector<std::string_view> rgba = Split(c[21], ",");
                if (rgba.size() != 4) Fail(where, "colour: expected r,g,b,a");
                for (int i = 0; i < 4; ++i) colour[i] = FloatText(rgba[static_cast<std::size_t>(i)], where, "colour");
                coloured = true;
            }
            ExpectDash(c[22], where, "resource", "sprite");
        } else {
            for (int column : {8, 9, 10, 12, 13, 14, 15, 20, 21}) ExpectDash(c[column], where, "a sprite cell", kind);
            if (kind == "text") {
                if (layer != kHudLayer) Fail(where, "a text outside layer 0");
                if (c[22].substr(0, 11) != "\\Resources\\") Fail(where, "resource: a font path from \\Resources\\ on");
                resource = Quoted(c[22], where);
            } else {
                if (layer != kMainLayer) Fail(where, "a chunk outside layer 2");
                if (sawNonChunk) Fail(where, "a chunk after other objects of its layer");
                // "tileMap" + k, in a folder "tileMap" + k + four digits.
                const std::string_view chunk = c[4];
                const std::string_view folder = c[22];
                if (chunk.substr(0, 7) != "tileMap" || !IsDigits(chunk.substr(7)) || chunk.size() > 9)
                    Fail(where, "a chunk name \"tileMap\" and its digit");
                const std::string_view digit = chunk.substr(7);
                if (folder.size() != chunk.size() + 4 || folder.substr(0, chunk.size()) != chunk ||
                    !IsDigits(folder.substr(chunk.size())))
                    Fail(where, "the chunk's folder \"" + std::string(folder) + "\" does not match its name digit");
                chunkDigit = std::stoi(std::string(digit));
                const std::string key = level.name + "|" + std::string(digit) + "|" + std::string(folder) + "|" +
                                        std::string(c[5]) + "|" + std::string(c[6]);
                if (!references.chunks.count(key))
                    Fail(where, "chunk " + std::string(folder) + " at (" + std::string(c[5]) + ", " +
                                    std::string(c[6]) + ") is not a tile map of the resources");
                resource = Quoted(folder, where);
            }
        }

        const std::string_view recordCell = c[23];
        std::string record = "None";
        if (recordCell == "carrier" || recordCell == "jewel") {
            if (!jewelLevel) Fail(where, "a record outside the jewel levels (levels.tsv: jewel 1)");
            if (recordCell == "carrier") {
                if (++carriers > 1) Fail(where, "a second carrier");
                record = "Carrier";
            } else {
                if (++jewels > 1) Fail(where, "a second jewel");
                record = "Jewel";
            }
        } else if (recordCell != "-") {
            Fail(where, "record \"" + std::string(recordCell) + "\": expected carrier, jewel or -");
        }

        if (layerFirst[static_cast<std::size_t>(layer)] < 0)
            layerFirst[static_cast<std::size_t>(layer)] = out.objectCount;
        const int firstAnimation = out.animationCount;
        for (const Animation& a : animations) {
            out.animations << "    {" << Quoted(a.name, where) << ", " << a.columns << ", " << a.rows << ", "
                           << a.frames << ", " << a.delay << "},\n";
            ++out.animationCount;
        }
        out.objects << "    {LevelObjectKind::"
                    << (kind == "sprite" ? "Sprite"
                        : kind == "text" ? "Text"
                                         : "Chunk")
                    << ", LevelClass::" << cls->id << ", " << name << ", " << x << ", " << y << ", " << z << ", "
                    << firstAnimation << ", " << animations.size() << ", " << actor
                    << ", BodyProfile::" << kProfileIds[profile] << ", " << opacity << ", " << play << ", " << anim
                    << ", " << frame << ", " << loop << ", " << visible << ", " << rotation << ", " << scaleX << ", "
                    << scaleY << ", " << flip << ", " << coloured << ", {" << colour[0] << ", " << colour[1] << ", "
                    << colour[2] << ", " << colour[3] << "}, " << resource << ", " << chunkDigit
                    << ", LevelRecord::" << record << "},  // " << level.number << "/" << layer << "/" << position
                    << "\n";
        ++out.objectCount;
        layerObjects[static_cast<std::size_t>(layer)].push_back(std::string(c[4]));
        out.sprites += kind == "sprite";
        out.texts += kind == "text";
        out.chunks += kind == "tilemap";
        out.bodies += profile != 0;
    }
    if (jewelLevel && (carriers != 1 || jewels != 1))
        Fail({file.path, static_cast<int>(file.lines.size())}, "expected one carrier and one jewel record");

    for (int k = 0; k < layerCount; ++k) {
        const int count = static_cast<int>(layerObjects[static_cast<std::size_t>(k)].size());
        const int first = count ? layerFirst[static_cast<std::size_t>(k)] : out.objectCount;
        out.layers << "    {" << level.number << ", " << k << ", \"" << level.name << "\", " << first << ", " << count
                   << ", \"Ambleroot_MyLevelFactory_" << level.number << "_" << k << "\"},\n";
        ++out.layerCount;
    }
}

std::string GenerateContent(const std::string& folder, const std::vector<LevelRow>& levels,
                            const References& references, Output& out) {
    out.objects << std::boolalpha;
    for (const LevelRow& level : levels) ReadLevel(folder, level, references, out);
    std::ostringstream text;
    text << "// Generated by gen_level_content from the level tables: do not edit.\n"
         << "constexpr LevelAnimationData kLevelAnimationData[] = {\n"
         << out.animations.str() << "};\n\n"
         << "constexpr LevelObjectData kLevelObjectData[] = {\n"
         << out.objects.str() << "};\n\n"
         << "constexpr LevelLayerData kLevelLayerData[] = {\n"
         << out.layers.str() << "};\n";
    return text.str();
}

std::string TrackOrNull(const std::string& track, const Where& where) {
    return track.empty() ? "nullptr" : Quoted(track, where);
}

// The level list: one LevelEntry (game/Ambleroot_LevelList.h) per row.
std::string GenerateList(const std::vector<LevelRow>& levels) {
    std::ostringstream text;
    text << std::boolalpha << "// Generated by gen_level_content from levels.tsv: do not edit.\n"
         << "inline constexpr LevelEntry kLevelList[] = {\n";
    for (const LevelRow& level : levels) {
        text << "    {" << Quoted(level.name, level.where) << ", LevelShell::" << level.levelClass->id << ", "
             << level.Layers() << ", {";
        for (const LevelGrid& g : level.grids)
            text << (&g == &level.grids.front() ? "" : ", ") << "{" << g.x << ", " << g.y << ", " << g.width << ", "
                 << g.height << "}";
        text << "}, " << level.topDepth.literal << ", {" << level.clear[0] << ", " << level.clear[1] << ", "
             << level.clear[2] << "}, " << level.clears << ", " << level.cameraX.literal << ", "
             << level.cameraY.literal << ", " << TrackOrNull(level.music, level.where) << ", "
             << TrackOrNull(level.musicWon, level.where) << ", " << level.jewel << "},  // " << level.number << "\n";
    }
    text << "};\n";
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: gen_level_content LEVELS_FOLDER ACTORS.tsv ANIMATIONS.tsv TILEMAPS.tsv "
                     "CONTENT.inc LIST.inc\n");
        return 2;
    }
    try {
        const std::string folder = argv[1];
        References references{ReadActors(argv[2]), ReadSheets(argv[3]), ReadChunks(argv[4])};
        const std::vector<LevelRow> levels = ReadLevelList(folder);
        CheckLevelFiles(folder, levels);
        Output out;
        const std::string content = GenerateContent(folder, levels, references, out);
        const std::string list = GenerateList(levels);
        WriteFile(argv[5], content);
        WriteFile(argv[6], list);
        std::printf(
            "gen_level_content: %zu levels, %d layers, %d objects (%d sprites, %d texts, %d chunks), "
            "%d animations, %d bodies\n",
            levels.size(), out.layerCount, out.objectCount, out.sprites, out.texts, out.chunks, out.animationCount,
            out.bodies);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_level_content: %s\n", e.what());
        return 1;
    }
}
