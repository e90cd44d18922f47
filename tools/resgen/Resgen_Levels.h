#pragma once
// The game's level tables (game/levels): the level table levels.tsv, one
// row per level, and one table per level, "levelNN_<name>.tsv", one row per
// object the level creates. The generator takes from them only what shapes
// the ground: the arrow shooters, each of whose lanes ends at a stopper
// cell, and the level names that the floor plans (floorplans.tsv in the same
// folder) refer to.
#include <string>
#include <vector>

namespace Resgen {

struct LevelTable {
    int number;
    std::string name;  // "finalS1"
    std::string file;  // "level03_finalS1.tsv"
    bool stage;        // five layers; a screen has three
};

// The level tables that the folder's levels.tsv names, in level order.
std::vector<LevelTable> ListLevelTables(const std::string& folder);

// Where a shooter fires. Its stopper stands 192 pixels (12 cells) down its
// lane.
enum class Lane { Down, Up, Left, Right };
constexpr double kLaneLength = 192;

struct Shooter {
    std::string level;  // the level's name
    std::string place;  // "level12_finalS5a.tsv:108", for messages
    double x, y;
    Lane lane;
    // The point of the lane that the stopper cell holds.
    double StopX() const { return lane == Lane::Left ? x - kLaneLength : lane == Lane::Right ? x + kLaneLength : x; }
    double StopY() const { return lane == Lane::Down ? y - kLaneLength : lane == Lane::Up ? y + kLaneLength : y; }
};

// The shooters (class_arrowBlock on the Main layer) of every level table.
// The lane is the suffix of the shooter's current animation ("..._down"),
// the one it reads when it fires.
std::vector<Shooter> ReadShooters(const std::string& folder, const std::vector<LevelTable>& levels);

}  // namespace Resgen
