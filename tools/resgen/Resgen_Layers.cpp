// Layer collision files: the static line segments and circles of each layer
// of each level, as "Resources\Layers Collisions\level<N>_layer<K>.txt":
//
//   segments <count>
//   x1,y1,x2,y2,z,userId      (one line per segment)
//   circles <count>
//   x,y,radius,z,userId       (one line per circle)
//
// The shapes come from layers.tsv and, for the Main layer (2) of each stage,
// from the level folder's floorplans.tsv: its exit, static segments of user
// id 250 at z 0, in the order the floor plan writes them. Segments report a
// contact only from their left side, so a floor plan writes each one with
// its left normal facing the party that walks into it. Layers with nothing
// get both counts 0. Every shape must lie inside its layer's collision grid,
// where the collision layer registers it.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Ambleroot_Codes.h"
#include "Resgen_Generators.h"
#include "Resgen_Levels.h"
#include "Resgen_Output.h"
#include "Resgen_Table.h"

namespace Resgen {

namespace {

struct Grid {
    double x, y, width, height;
    bool Holds(double px, double py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
};

// The shape's numbers as written in the table, checked: coordinates and z
// are numbers, z lies in 0..255 and the user id is an unsigned integer.
std::vector<std::string> ShapeFields(const Table::Row& row, const std::vector<std::string>& words, std::size_t count,
                                     std::vector<double>& values) {
    if (words.size() != count + 1) row.Fail("shapes", "\"" + words[0] + "\" needs " + std::to_string(count) + " numbers");
    std::vector<std::string> fields(words.begin() + 1, words.end());
    values.clear();
    for (const std::string& f : fields) {
        double v;
        if (!ParseNumber(f, v)) row.Fail("shapes", "not a number: \"" + f + "\"");
        values.push_back(v);
    }
    const double z = values[count - 2];
    int id;
    if (z < 0 || z > 255 || z != std::floor(z)) row.Fail("shapes", "z must be 0..255");
    if (!ParseInt(fields[count - 1], id) || id < 0) row.Fail("shapes", "the user id must be an unsigned integer");
    return fields;
}

std::string Joined(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + f;
    return line;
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
// that has a table, the name of that table, and segments of four numbers
// with a length ("-" for none).
std::map<int, Exit> ReadExits(const Table& plans, const std::vector<LevelTable>& levels) {
    std::map<int, Exit> exits;
    for (const Table::Row& row : plans.Rows()) {
        const int number = row.Int("level");
        const LevelTable* level = nullptr;
        for (const LevelTable& l : levels)
            if (l.number == number) level = &l;
        if (!level) row.Fail("level", "no level table for level " + row.Text("level"));
        if (exits.count(number)) row.Fail("level", "a second floor plan for level " + row.Text("level"));
        if (row.Text("name") != level->name) row.Fail("name", "level " + row.Text("level") + " is " + level->name);
        Exit exit{&row, {}, {}};
        if (row.Text(kExitColumn) != "-")
            for (const std::string& segment : Split(row.Text(kExitColumn), ';')) {
                const std::vector<std::string> fields = Split(segment, ',');
                if (fields.size() != 4) row.Fail(kExitColumn, "a segment is x1,y1,x2,y2: \"" + segment + "\"");
                std::vector<double> v(4);
                for (std::size_t i = 0; i < 4; ++i)
                    if (!ParseNumber(fields[i], v[i])) row.Fail(kExitColumn, "not a number: \"" + fields[i] + "\"");
                if (v[0] == v[2] && v[1] == v[3]) row.Fail(kExitColumn, "a segment of length 0: \"" + segment + "\"");
                exit.points.push_back(v);
                exit.lines.push_back(segment + ",0," + std::to_string(Ambleroot::kExitSegment));
            }
        exits.emplace(number, std::move(exit));
    }
    return exits;
}

}  // namespace

int GenerateLayers(const Inputs& in, Output& out) {
    const Table plans(in.levelsFolder, "floorplans.tsv");
    std::map<int, Exit> exits = ReadExits(plans, ListLevelTables(in.levelsFolder));
    const Table table(in.dataFolder, "layers.tsv");
    for (const Table::Row& row : table.Rows()) {
        const std::vector<std::string> g = Split(row.Text("grid"), ',');
        Grid grid{};
        if (g.size() != 4 || !ParseNumber(g[0], grid.x) || !ParseNumber(g[1], grid.y) ||
            !ParseNumber(g[2], grid.width) || !ParseNumber(g[3], grid.height))
            row.Fail("grid", "not x,y,width,height");
        std::vector<std::string> segments, circles;
        for (const std::string& shape : Split(row.Text("shapes"), ';')) {
            std::vector<std::string> words;
            for (const std::string& w : Split(shape, ' '))
                if (!w.empty()) words.push_back(w);
            if (words.empty()) continue;
            std::vector<double> v;
            if (words[0] == "segment") {
                const auto fields = ShapeFields(row, words, 6, v);
                if (!grid.Holds(v[0], v[1]) || !grid.Holds(v[2], v[3])) row.Fail("shapes", "segment outside the grid");
                segments.push_back(Joined(fields));
            } else if (words[0] == "circle") {
                const auto fields = ShapeFields(row, words, 5, v);
                if (v[2] <= 0 || !grid.Holds(v[0] - v[2], v[1] - v[2]) || !grid.Holds(v[0] + v[2], v[1] + v[2]))
                    row.Fail("shapes", "circle outside the grid");
                circles.push_back(Joined(fields));
            } else {
                row.Fail("shapes", "unknown shape \"" + words[0] + "\"");
            }
        }
        const auto exit = exits.find(row.Int("level"));
        if (row.Int("layer") == kMainLayer && exit != exits.end()) {
            for (const std::vector<double>& v : exit->second.points)
                if (!grid.Holds(v[0], v[1]) || !grid.Holds(v[2], v[3]))
                    exit->second.row->Fail(kExitColumn, "segment outside the Main layer's grid");
            segments.insert(segments.end(), exit->second.lines.begin(), exit->second.lines.end());
            exit->second.used = true;
        }
        TextFile f;
        f.Line("segments " + std::to_string(segments.size()));
        for (const std::string& s : segments) f.Line(s);
        f.Line("circles " + std::to_string(circles.size()));
        for (const std::string& c : circles) f.Line(c);
        out.Write("Layers Collisions\\level" + std::to_string(row.Int("level")) + "_layer" +
                      std::to_string(row.Int("layer")) + ".txt",
                  f.Text());
    }
    for (const auto& exit : exits)
        if (!exit.second.used) exit.second.row->Fail("level", "level " + std::to_string(exit.first) + " has no Main layer");
    return static_cast<int>(table.Rows().size());
}

}  // namespace Resgen
