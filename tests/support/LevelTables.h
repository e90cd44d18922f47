#pragma once
// The committed level tables and floor plans (game/levels), for tests, read
// with the generators' readers (GenTable.h, LevelList.h): each level's
// objects, its arrow shooters with their lanes' stoppers, and each stage's
// row of floorplans.tsv with its exit.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Ambleroot_Codes.h"
#include "GenTable.h"
#include "LevelList.h"
#include "Orvane_LayerCollisionFile.h"

namespace FloorPlan {

// One row of a table: column name -> cell, and where the row stands in its
// file.
struct Row : std::map<std::string, std::string> {
    gen::Where where;
};

// The rows of a table (GenTable.h), each as its cells by column name.
inline std::vector<Row> ReadTable(const std::string& path) {
    const gen::Table table(path);
    std::vector<Row> rows;
    for (const gen::Row& cells : table.Rows()) {
        Row row;
        row.where = cells.first;
        for (std::size_t i = 0; i < cells.second.size(); ++i)
            row[std::string(table.Columns()[i])] = std::string(cells.second[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Cells read with the generators' checked readers: a cell that is not a
// number, or one beyond any place or count the tables hold, stops the test
// with "file:line: column: ..." (a gen::Error).
constexpr int kMostCell = 1000000;
inline double Number(const Row& row, const std::string& column) {
    return gen::Number(row.at(column), row.where, column.c_str(), -kMostCell, kMostCell);
}
// A whole number; "-" (not applicable) reads 0.
inline int Integer(const Row& row, const std::string& column) {
    const std::string& cell = row.at(column);
    return cell == "-" ? 0 : gen::Whole(cell, row.where, column.c_str(), -kMostCell, kMostCell);
}
// The whole numbers of a cell split at `separator` ("32x32", "1,2").
inline std::vector<int> Wholes(const Row& row, const std::string& column, const char* separator) {
    std::vector<int> values;
    for (std::string_view part : gen::Split(row.at(column), separator))
        values.push_back(gen::Whole(part, row.where, column.c_str(), -kMostCell, kMostCell));
    return values;
}
inline bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

struct Level {
    int number;
    std::string name;          // "finalS1"
    std::vector<Row> objects;  // in creation order

    // The Main layer's objects (layer 2).
    std::vector<const Row*> Main() const {
        std::vector<const Row*> main;
        for (const Row& row : objects)
            if (row.at("layer") == "2") main.push_back(&row);
        return main;
    }
    const Row* Find(const std::string& name) const {
        for (const Row& row : objects)
            if (row.at("name") == name) return &row;
        return nullptr;
    }
};

// The tables "levelNN_<name>.tsv" of the levels the folder's levels.tsv
// names, in level order.
inline std::vector<Level> ReadLevels(const std::string& folder) {
    std::vector<Level> levels;
    for (const gen::LevelRow& row : gen::ReadLevelList(folder))
        levels.push_back({row.number, row.name, ReadTable(folder + "/" + row.TableFile())});
    return levels;
}

using Ambleroot::kFloorTile;
// Wall tiles that stop one direction of movement.
constexpr int kStopsUp = Ambleroot::kWallUpTile, kStopsDown = Ambleroot::kWallDownTile,
              kStopsRight = Ambleroot::kWallRightTile, kStopsLeft = Ambleroot::kWallLeftTile;

// An arrow shooter and its lane: where it stands, the unit step of its
// arrows, and the lane's end 192 pixels on, whose cell holds the wall tile
// that stops the lane's direction.
struct Shooter {
    std::string name;
    double x, y, dx, dy;
    int stopperTile;
    double StopX() const { return x + 192 * dx; }
    double StopY() const { return y + 192 * dy; }
};

// The shooters of a level's Main layer (class_arrowBlock); the direction is
// the suffix of the current animation's name.
inline std::vector<Shooter> Shooters(const Level& level) {
    std::vector<Shooter> shooters;
    for (const Row* row : level.Main()) {
        if (row->at("class") != "class_arrowBlock") continue;
        std::vector<std::string> animations;
        std::istringstream split(row->at("animations"));
        for (std::string a; std::getline(split, a, ';');) animations.push_back(a.substr(0, a.find(' ')));
        const std::string& current = animations.at(static_cast<std::size_t>(Integer(*row, "anim")));
        const std::string direction = current.substr(current.rfind('_') + 1);
        Shooter s{row->at("name"), Number(*row, "x"), Number(*row, "y"), 0, 0, -1};
        if (direction == "down")
            s.dy = -1, s.stopperTile = kStopsDown;
        else if (direction == "up")
            s.dy = 1, s.stopperTile = kStopsUp;
        else if (direction == "left")
            s.dx = -1, s.stopperTile = kStopsLeft;
        else if (direction == "right")
            s.dx = 1, s.stopperTile = kStopsRight;
        else
            throw std::runtime_error(level.name + ": " + s.name + " fires no known direction");
        shooters.push_back(s);
    }
    return shooters;
}

struct Segment {
    float x1, y1, x2, y2;
    bool operator==(const Segment& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

// A stage's row of floorplans.tsv.
struct Plan {
    int level;
    std::string name;
    double startX, startY;
    std::vector<std::string> party;  // "gob", "lep", ...
    std::string exitKind;            // "edge", "zone" or "object"
    std::vector<Segment> exit;       // user id 250, in file order
};

// The comma-separated numbers of a text ("x,y"), read with the checked
// reader; a fault names `where`.
inline std::vector<double> Numbers(const std::string& text, const gen::Where& where, const char* what) {
    std::vector<double> values;
    for (std::string_view part : gen::Split(text, ","))
        values.push_back(gen::Number(part, where, what, -kMostCell, kMostCell));
    return values;
}

inline std::vector<Plan> ReadPlans(const std::string& folder) {
    std::vector<Plan> plans;
    for (const Row& row : ReadTable(folder + "/floorplans.tsv")) {
        Plan plan{Integer(row, "level"), row.at("name"), 0, 0, {}, row.at("exit_kind"), {}};
        const std::vector<double> start = Numbers(row.at("start"), row.where, "start");
        plan.startX = start.at(0), plan.startY = start.at(1);
        std::istringstream members(row.at("party"));
        for (std::string m; std::getline(members, m, '+');) plan.party.push_back(m);
        if (row.at("exit_segments_250") != "-") {
            std::istringstream segments(row.at("exit_segments_250"));
            for (std::string s; std::getline(segments, s, ';');) {
                const std::vector<double> v = Numbers(s, row.where, "exit_segments_250");
                plan.exit.push_back({static_cast<float>(v.at(0)), static_cast<float>(v.at(1)),
                                     static_cast<float>(v.at(2)), static_cast<float>(v.at(3))});
            }
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

// The segments of user id 250 in a layer collision file's text.
inline std::vector<Segment> ExitSegments(const std::string& layerFileText) {
    struct Sink : Orvane::LayerCollisionSink {
        std::vector<Segment> exits;
        bool AddSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t, uint32_t id) override {
            if (id == 250) exits.push_back({a.x, a.y, b.x, b.y});
            return true;
        }
        bool AddCircle(const Math::Vector2D&, float, uint8_t, uint32_t) override { return true; }
    } sink;
    Orvane::ReadLayerCollisionText(layerFileText, sink);
    return sink.exits;
}

}  // namespace FloorPlan
