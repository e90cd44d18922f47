// Layer collision files: the static line segments and circles of each layer
// of each level, as "Resources\Layers Collisions\level<N>_layer<K>.txt":
//
//   segments <count>
//   x1,y1,x2,y2,z,userId      (one line per segment)
//   circles <count>
//   x,y,radius,z,userId       (one line per circle)
//
// One file for every layer of every level of the level table (levels.tsv).
// The shapes come from the level folder's floorplans.tsv, for the Main layer
// (2) of each stage: its exit, static segments of user id 250 at z 0, in the
// order the floor plan writes them. Segments report a contact only from
// their left side, so a floor plan writes each one with its left normal
// facing the party that walks into it. Layers with nothing get both counts
// 0. Every shape must lie inside its layer's collision grid (the level
// table's), where the collision layer registers it.
#include <map>
#include <string>
#include <vector>

#include "../gen_support/LevelList.h"
#include "Ambleroot_Codes.h"
#include "Resgen_Generators.h"
#include "Resgen_Output.h"
#include "Resgen_Table.h"

namespace Resgen {

namespace {

bool Holds(const gen::LevelGrid& grid, double x, double y) {
    return x >= grid.x && x <= grid.x + grid.width && y >= grid.y && y <= grid.y + grid.height;
}

constexpr int kMainLayer = 2;
const char* const kExitColumn = "exit_segments_250";

struct Exit {
    const Table::Row* row;                    // its floor plan
    std::vector<std::vector<double>> points;  // x1, y1, x2, y2 of each segment
    std::vector<std::string> lines;           // each as the layer file writes it
    bool used = false;
};

// The exits of the floor plans by level number, each row checked: a level
// of the level table, that level's name, and segments of four numbers with
// a length ("-" for none).
std::map<int, Exit> ReadExits(const Table& plans, const std::vector<gen::LevelRow>& levels) {
    std::map<int, Exit> exits;
    for (const Table::Row& row : plans.Rows()) {
        const int number = row.Int("level", 0, gen::kMaxLevels - 1);
        if (number >= static_cast<int>(levels.size()))
            row.Fail("level", "no level table for level " + row.Text("level"));
        const gen::LevelRow* level = &levels[static_cast<std::size_t>(number)];
        if (exits.count(number)) row.Fail("level", "a second floor plan for level " + row.Text("level"));
        if (row.Text("name") != level->name) row.Fail("name", "level " + row.Text("level") + " is " + level->name);
        Exit exit{&row, {}, {}};
        if (row.Text(kExitColumn) != "-")
            for (std::string_view segment : gen::Split(row.Text(kExitColumn), ";")) {
                const std::vector<std::string_view> fields = gen::Split(segment, ",");
                if (fields.size() != 4) row.Fail(kExitColumn, "a segment is x1,y1,x2,y2: " + gen::Quote(segment));
                std::vector<double> v(4);
                for (std::size_t i = 0; i < 4; ++i)
                    v[i] = gen::Number(fields[i], row.Where(), kExitColumn, -gen::kMaxPosition, gen::kMaxPosition);
                if (v[0] == v[2] && v[1] == v[3])
                    row.Fail(kExitColumn, "a segment of length 0: " + gen::Quote(segment));
                exit.points.push_back(v);
                exit.lines.push_back(std::string(segment) + ",0," + std::to_string(Ambleroot::kExitSegment));
            }
        exits.emplace(number, std::move(exit));
    }
    return exits;
}

// A layer's file: its segments, and no circles.
std::string LayerFile(const std::vector<std::string>& segments) {
    TextFile f;
    f.Line("segments " + std::to_string(segments.size()));
    for (const std::string& s : segments) f.Line(s);
    f.Line("circles 0");
    return f.Text();
}

}  // namespace

int GenerateLayers(const Inputs& in, Output& out) {
    const std::vector<gen::LevelRow> levels = gen::ReadLevelList(in.levelsFolder, std::string(gen::kLevelListFile));
    const Table plans(in.levelsFolder, "floorplans.tsv");
    std::map<int, Exit> exits = ReadExits(plans, levels);
    int files = 0;
    for (const gen::LevelRow& level : levels) {
        for (int layer = 0; layer < level.Layers(); ++layer) {
            const gen::LevelGrid& grid = level.grids[static_cast<std::size_t>(layer)];
            std::vector<std::string> segments;
            const auto exit = exits.find(level.number);
            if (layer == kMainLayer && exit != exits.end()) {
                for (const std::vector<double>& v : exit->second.points)
                    if (!Holds(grid, v[0], v[1]) || !Holds(grid, v[2], v[3]))
                        exit->second.row->Fail(kExitColumn, "segment outside the Main layer's grid");
                segments = exit->second.lines;
                exit->second.used = true;
            }
            out.Write(
                "Layers Collisions\\level" + std::to_string(level.number) + "_layer" + std::to_string(layer) + ".txt",
                LayerFile(segments));
            ++files;
        }
    }
    for (const auto& exit : exits)
        if (!exit.second.used)
            exit.second.row->Fail("level", "level " + std::to_string(exit.first) + " has no Main layer");
    return files;
}

}  // namespace Resgen
