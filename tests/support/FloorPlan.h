#pragma once
// The stages' floor plans, for tests: the ground of the generated tile maps
// and a conservative search that walks the start party of a stage's floor
// plan (LevelTables.h) over that ground from the first checkpoint to the
// exit.
//
// The search moves the party's horizontal formation on an 8-pixel grid,
// breadth first, four neighbours. The formation is n members of 32 x 32
// pixels, the controller's member on the right at the searched position and
// the others 32 pixels apart to its left. It is blocked by every cell whose
// tile is not floor (17) or that lies outside the chunks (the ring and the
// lane stoppers included); by the Main layer's geometry bodies (profiles G
// and GN) by their collision actor's rectangle, except the party's own
// formation bodies, templates, characters, the controller, levers and
// checkpoints; by closed doors (frame 0); by traps unless open (frame 1),
// grown by 8; by shooters and a 6-pixel strip along each lane up to its
// stopper; by standing guards ("obj_enemy" sprites) within 28 pixels and
// walking guards (class_enemy) within 130 (their sight and a margin).
// Boulders never move. It reaches an exit when the formation comes within
// 4 pixels of one of its segments and overlaps its extent by 8 pixels or
// more.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Ambleroot_CollisionActors.h"
#include "Collision_TileMap.h"
#include "LevelTables.h"

namespace FloorPlan {

// The tiles of a level's chunks, read from the generated collision files
// through the engine's reader, by world cell (x and y divided by 16,
// rounded down).
class Ground {
public:
    // `resources` is the host folder of the Resources tree.
    Ground(const Level& level, const std::string& resources) {
        for (const Row& row : level.objects) {
            if (row.at("kind") != "tilemap") continue;
            const int x = static_cast<int>(Number(row, "x")), y = static_cast<int>(Number(row, "y"));
            const std::string k = row.at("name").substr(std::string("tileMap").size());
            Collision2D::TileMap map;
            map.ReadInformation(resources + "/TileMaps/" + level.name + "/" + row.at("resource") + "/collision_tileMap" +
                                k + ".txt");
            if (x % 16 || y % 16 || map.cellSize != 16) throw std::runtime_error(level.name + ": a chunk off the cells");
            for (int32_t column = 0; column < map.columns; ++column)
                for (int32_t r = 0; r < map.rows; ++r) {
                    const Collision2D::Cell* cell = map.GetCell(column, r);
                    tiles_[{x / 16 + column, y / 16 + r}] = cell && cell->isUsed ? cell->myTileIndex : -1;
                }
        }
    }
    // The tile of a world cell; -1 outside the chunks.
    int Tile(int cellX, int cellY) const {
        const auto t = tiles_.find({cellX, cellY});
        return t == tiles_.end() ? -1 : t->second;
    }
    // Every cell whose tile is not floor, by world cell.
    std::map<std::pair<int, int>, int> Walls() const {
        std::map<std::pair<int, int>, int> walls;
        for (const auto& t : tiles_)
            if (t.second != kFloorTile) walls.insert(t);
        return walls;
    }
    // The area's bounding box in world cells (lowest and one past the highest).
    std::array<int, 4> Cells() const {
        std::array<int, 4> box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const auto& t : tiles_) {
            box[0] = std::min(box[0], t.first.first), box[1] = std::min(box[1], t.first.second);
            box[2] = std::max(box[2], t.first.first + 1), box[3] = std::max(box[3], t.first.second + 1);
        }
        return box;
    }

private:
    std::map<std::pair<int, int>, int> tiles_;
};

struct Box {
    double x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    double DistanceTo(double x, double y) const {
        const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
        return std::sqrt(dx * dx + dy * dy);
    }
};

struct SearchResult {
    bool reached = false;
    double x = 0, y = 0;   // where the controller's member stands when reached
    int depth = 0;         // steps of 8 pixels
    std::set<std::pair<int, int>> explored;  // grid steps from the start
    // The positions walked, from the start to where the exit was reached.
    std::vector<std::pair<double, double>> path;
};

// What the search needs of a stage: its level, its plan and the exit read
// from the generated Main layer file (empty for finalS4a, whose goal is the
// throw point below "obj_lever1"). `from`, when given, is searched from
// instead of the first checkpoint (a party that respawned elsewhere).
inline SearchResult SearchExit(const Level& level, const Plan& plan, const std::vector<Segment>& exits,
                               const Ground& ground, const std::pair<double, double>* from = nullptr) {
    const int members = static_cast<int>(plan.party.size());
    const auto footprint = [members](double x, double y) {
        return Box{x - 32.0 * (members - 1) - 16, y - 16, x + 16, y + 16};
    };
    std::vector<Box> boxes;
    struct Disc {
        double x, y, radius;
    };
    std::vector<Disc> discs;
    for (const Shooter& s : Shooters(level))
        boxes.push_back({std::min(s.x, s.StopX()) - 3, std::min(s.y, s.StopY()) - 3, std::max(s.x, s.StopX()) + 3,
                         std::max(s.y, s.StopY()) + 3});
    const Row* start = nullptr;
    int startNumber = INT32_MAX;
    for (const Row* row : level.Main()) {
        const std::string& name = row->at("name");
        if (StartsWith(name, "obj_checkpoint") && name.size() > 14 &&
            name.find_first_not_of("0123456789", 14) == std::string::npos && std::stoi(name.substr(14)) < startNumber)
            start = row, startNumber = std::stoi(name.substr(14));
        const std::string& body = row->at("body");
        if (body != "G" && body != "GN") continue;
        bool skipped = false;
        for (const char* prefix : {"obj_col", "cobj_", "obj_character", "obj_controller", "obj_lever", "obj_checkpoint"})
            skipped = skipped || StartsWith(name, prefix);
        if (skipped) continue;
        const double x = Number(*row, "x"), y = Number(*row, "y");
        if (row->at("class") == "class_enemy") {
            discs.push_back({x, y, 130});
            continue;
        }
        if (StartsWith(name, "obj_enemy")) {
            discs.push_back({x, y, 28});
            continue;
        }
        const int frameIndex = Integer(*row, "frame");
        if (StartsWith(name, "obj_door") && frameIndex != 0) continue;
        double grow = 0;
        if (row->at("class") == "class_trap") {
            if (frameIndex == 1) continue;
            grow = 8;
        }
        const Ambleroot::CollisionActorData& actor = Ambleroot::GetCollisionActorData(Integer(*row, "actor"));
        const int anim = Integer(*row, "anim");
        if (anim >= actor.animationCount || frameIndex >= actor.animations[anim].frameCount)
            throw std::runtime_error(level.name + ": " + name + " has no such collision frame");
        const Ambleroot::CollisionFrameData& f = actor.animations[anim].frames[frameIndex];
        // A sprite's scale does not reach its collision body: the rectangle
        // is the actor's as it stands.
        double left = f.left, right = f.right;
        if (row->at("flip_h") == "1") {
            const double l = left;
            left = -right, right = -l;
        }
        boxes.push_back({x + std::min(left, right) - grow, y + f.bottom - grow, x + std::max(left, right) + grow,
                         y + f.top + grow});
    }
    if (!start) throw std::runtime_error(level.name + ": no checkpoint");
    const double x0 = from ? from->first : Number(*start, "x"), y0 = from ? from->second : Number(*start, "y");
    const Row* lever = exits.empty() ? level.Find("obj_lever1") : nullptr;
    if (exits.empty() && !lever) throw std::runtime_error(level.name + ": no exit and no lever");

    const auto blocked = [&](double x, double y) {
        const Box b = footprint(x, y);
        for (int cx = static_cast<int>(std::floor(b.x0 / 16)); cx * 16 < b.x1; ++cx)
            for (int cy = static_cast<int>(std::floor(b.y0 / 16)); cy * 16 < b.y1; ++cy)
                if (ground.Tile(cx, cy) != kFloorTile) return true;
        // A body touching another's edge already collides with it.
        const Box touch{b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1};
        for (const Box& o : boxes)
            if (touch.Overlaps(o)) return true;
        for (const Disc& d : discs)
            if (b.DistanceTo(d.x, d.y) < d.radius) return true;
        return false;
    };
    const auto reached = [&](double x, double y) {
        const Box b = footprint(x, y);
        if (lever) {
            const double lx = Number(*lever, "x"), ly = Number(*lever, "y");
            return std::abs(x - lx) <= 4 && y >= ly - 200 && y <= ly - 40;
        }
        for (const Segment& s : exits) {
            const double sx0 = std::min(s.x1, s.x2), sx1 = std::max(s.x1, s.x2);
            const double sy0 = std::min(s.y1, s.y2), sy1 = std::max(s.y1, s.y2);
            if (sx0 == sx1) {
                const double gap = std::max({b.x0 - sx0, 0.0, sx0 - b.x1});
                if (gap <= 4 && std::min(b.y1, sy1) - std::max(b.y0, sy0) >= 8) return true;
            } else if (sy0 == sy1) {
                const double gap = std::max({b.y0 - sy0, 0.0, sy0 - b.y1});
                if (gap <= 4 && std::min(b.x1, sx1) - std::max(b.x0, sx0) >= 8) return true;
            } else {
                throw std::runtime_error(level.name + ": an exit segment that is not level or upright");
            }
        }
        return false;
    };

    SearchResult result;
    if (blocked(x0, y0)) return result;
    const std::array<int, 4> area = ground.Cells();  // the search never leaves the chunks
    std::deque<std::pair<std::pair<int, int>, int>> queue{{{0, 0}, 0}};
    std::map<std::pair<int, int>, std::pair<int, int>> cameFrom;
    result.explored.insert({0, 0});
    while (!queue.empty()) {
        const auto [step, depth] = queue.front();
        queue.pop_front();
        const double x = x0 + 8.0 * step.first, y = y0 + 8.0 * step.second;
        if (reached(x, y)) {
            result.reached = true, result.x = x, result.y = y, result.depth = depth;
            for (std::pair<int, int> at = step;; at = cameFrom.at(at)) {
                result.path.insert(result.path.begin(), {x0 + 8.0 * at.first, y0 + 8.0 * at.second});
                if (at == std::pair<int, int>{0, 0}) break;
            }
            return result;
        }
        for (const auto& d : {std::pair<int, int>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const std::pair<int, int> next{step.first + d.first, step.second + d.second};
            const double nx = x0 + 8.0 * next.first, ny = y0 + 8.0 * next.second;
            if (nx < area[0] * 16 || ny < area[1] * 16 || nx > area[2] * 16 || ny > area[3] * 16) continue;
            if (result.explored.count(next) || blocked(nx, ny)) continue;
            result.explored.insert(next);
            cameFrom[next] = step;
            queue.push_back({next, depth + 1});
        }
    }
    return result;
}

}  // namespace FloorPlan
