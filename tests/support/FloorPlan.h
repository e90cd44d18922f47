#pragma once
// The stages' floor plans, for tests: the ground of the generated tile maps,
// the state of a stage's mechanisms as edits of its level table, and a
// conservative search that walks a party over that ground.
//
// The search moves the party on an 8-pixel grid, breadth first. Its state
// is the controller's position and the formation (as the controller
// numbers them: 0 H, 1 V, 2 C); a step moves 8 pixels along an axis or
// changes the formation in place, where the new footprint is free (as the
// game's formation keys do). The footprints are n members of 32 x 32
// pixels: H with the others 32 apart to the left of the controller's
// member, V below it, C (four members only) a 64 x 64 square to its lower
// left. A lone member is always H.
//
// A footprint is blocked by every cell whose tile is not floor (17) or that
// lies outside the chunks (the ring, inner walls, water and the lane
// stoppers included); by the Main layer's geometry bodies (profiles G and
// GN) by their collision actor's rectangle, except the party's own
// formation bodies, templates, characters, the controller, checkpoints and
// levers with their Appear and Switched targets (a lever's Destroy target,
// the hole it removes, blocks until the state says it is gone); by closed
// doors (frame 0) and open doors' leaves; by traps unless open (frame 1), grown by 8; by shooters
// and a 6-pixel strip along each lane up to its stopper; by standing guards
// ("obj_enemy" sprites) within 28 pixels and walking guards (class_enemy)
// within 130 (their sight and a margin). A body touching another's edge
// already collides with it: boxes are met 1 pixel early.
//
// A state is written as edits of the Main layer's rows, joined by "; ":
//   gone obj_lever1Destroy          every row of the name leaves the level
//   open obj_door@560,196           the row of the name at (560, 196) shows frame 1
//   open obj_door@560,196 2         ... frame 2 (a door swung up or left)
//   moved obj_boulder1 384,160      the row stands at (384, 160)
//   at obj_checkpoint1              the party starts at that checkpoint (where
//                                   L, the next-checkpoint key, puts it)
// ("name@x,y" picks one row of a repeated name; "-" is the untouched level).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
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
            map.ReadInformation(resources + "/TileMaps/" + level.name + "/" + row.at("resource") +
                                "/collision_tileMap" + k + ".txt");
            if (x % 16 || y % 16 || map.cellSize != 16)
                throw std::runtime_error(level.name + ": a chunk off the cells");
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

// The game's fall tile: rivers, which thrown things fly over.
constexpr int kFallTile = 4;

struct Box {
    double x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    double DistanceTo(double x, double y) const {
        const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
        return std::sqrt(dx * dx + dy * dy);
    }
};

// ---------------------------------------------------------------- formations

enum Formation : int { kH = 0, kV = 1, kC = 2 };
constexpr double kMember = 32;  // a member's side, and the spacing of a formation

// Where the member of a party index stands from the controller, as the
// game places it.
inline std::pair<double, double> PlaceOf(int formation, int index) {
    static constexpr double kCube[4][2] = {{0, 0}, {0, -kMember}, {-kMember, -kMember}, {-kMember, 0}};
    if (formation == kV) return {0, -kMember * index};
    if (formation == kC && index < 4) return {kCube[index][0], kCube[index][1]};
    return {-kMember * index, 0};
}

inline Box Footprint(int formation, int members, double x, double y) {
    const double along = kMember * (members - 1), half = kMember / 2;
    if (formation == kV) return {x - half, y - along - half, x + half, y + half};
    if (formation == kC) return {x - kMember - half, y - kMember - half, x + half, y + half};
    return {x - along - half, y - half, x + half, y + half};
}

// Every formation, the search's default.
inline const std::vector<int>& AllFormations() {
    static const std::vector<int> all{kH, kV, kC};
    return all;
}

// The formations of `allowed` that a party of `members` can take.
inline std::vector<int> Formations(int members, const std::vector<int>& allowed = AllFormations()) {
    std::vector<int> can{kH};
    if (members > 1) can.push_back(kV);
    if (members == 4) can.push_back(kC);
    can.erase(
        std::remove_if(can.begin(), can.end(),
                       [&allowed](int f) { return std::find(allowed.begin(), allowed.end(), f) == allowed.end(); }),
        can.end());
    return can;
}

// ---------------------------------------------------------------- state

struct Edit {
    enum class Kind { Gone, Open, Moved, At } kind;
    std::string name;
    bool placed = false;  // (x, y) picks the row
    double x = 0, y = 0;
    double toX = 0, toY = 0;  // Moved
    int frame = 1;            // Open: 1 swung down or right, 2 up or left
};
using State = std::vector<Edit>;

inline std::pair<double, double> ParsePoint(const std::string& text) {
    const std::vector<double> v = Numbers(text);
    if (v.size() != 2) throw std::runtime_error("not a point x,y: \"" + text + "\"");
    return {v[0], v[1]};
}

// "name", or "name@x,y" for the object of a repeated name that the level
// table places at (x, y).
struct NameAt {
    std::string name;
    bool placed = false;
    double x = 0, y = 0;
};

inline NameAt ParseNameAt(const std::string& text) {
    const std::size_t sign = text.find('@');
    if (sign == std::string::npos) return {text};
    const std::pair<double, double> at = ParsePoint(text.substr(sign + 1));
    return {text.substr(0, sign), true, at.first, at.second};
}

inline State ParseState(const std::string& text) {
    State state;
    if (text == "-" || text.empty()) return state;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find("; ", at), text.size());
        std::istringstream words(text.substr(at, end - at));
        std::string kind, object, to;
        words >> kind >> object >> to;
        const NameAt which = ParseNameAt(object);
        Edit e{Edit::Kind::Gone, which.name, which.placed, which.x, which.y};
        if (kind == "open")
            e.kind = Edit::Kind::Open;
        else if (kind == "moved")
            e.kind = Edit::Kind::Moved;
        else if (kind == "at")
            e.kind = Edit::Kind::At;
        else if (kind != "gone")
            throw std::runtime_error("not gone, open, moved or at: \"" + kind + "\"");
        const bool swung = e.kind == Edit::Kind::Open && (to == "1" || to == "2");
        if (object.empty() || ((e.kind == Edit::Kind::Moved) != !to.empty() && !swung))
            throw std::runtime_error("a bad edit: \"" + text.substr(at, end - at) + "\"");
        if (e.kind == Edit::Kind::Moved) std::tie(e.toX, e.toY) = ParsePoint(to);
        if (swung) e.frame = to[0] - '0';
        state.push_back(e);
        at = end + 2;
    }
    return state;
}

inline std::string NumberText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The level with the state's edits made; an edit that names no row of the
// Main layer throws.
inline Level Applied(const Level& level, const State& state) {
    Level edited = level;
    for (const Edit& e : state) {
        int matched = 0;
        for (auto row = edited.objects.begin(); row != edited.objects.end();) {
            const bool match = row->at("layer") == "2" && row->at("name") == e.name &&
                               (!e.placed || (Number(*row, "x") == e.x && Number(*row, "y") == e.y));
            if (!match) {
                ++row;
                continue;
            }
            ++matched;
            if (e.kind == Edit::Kind::At) {
                ++row;
                continue;
            }
            if (e.kind == Edit::Kind::Gone) {
                row = edited.objects.erase(row);
                continue;
            }
            if (e.kind == Edit::Kind::Open) (*row)["frame"] = std::to_string(e.frame);
            if (e.kind == Edit::Kind::Moved) (*row)["x"] = NumberText(e.toX), (*row)["y"] = NumberText(e.toY);
            ++row;
        }
        if (!matched) throw std::runtime_error(level.name + ": no object " + e.name + " to edit");
    }
    return edited;
}

// ---------------------------------------------------------------- obstacles

inline bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A Main-layer object that never stands in the party's way.
inline bool NeverBlocks(const std::string& name) {
    for (const char* prefix : {"obj_col", "cobj_", "obj_character", "obj_controller", "obj_checkpoint"})
        if (StartsWith(name, prefix)) return true;
    return StartsWith(name, "obj_lever") && !EndsWith(name, "Destroy");
}

// The collision rectangle of a row's current frame, on the level.
inline Box RowBox(const Level& level, const Row& row) {
    const Ambleroot::CollisionActorData& actor = Ambleroot::GetCollisionActorData(Integer(row, "actor"));
    const int anim = Integer(row, "anim"), frameIndex = Integer(row, "frame");
    if (anim >= actor.animationCount || frameIndex >= actor.animations[anim].frameCount)
        throw std::runtime_error(level.name + ": " + row.at("name") + " has no such collision frame");
    const Ambleroot::CollisionFrameData& f = actor.animations[anim].frames[frameIndex];
    // A sprite's scale does not reach its collision body: the rectangle is
    // the actor's as it stands.
    double left = f.left, right = f.right;
    if (row.at("flip_h") == "1") {
        const double l = left;
        left = -right, right = -l;
    }
    const double x = Number(row, "x"), y = Number(row, "y");
    return {x + std::min(left, right), y + f.bottom, x + std::max(left, right), y + f.top};
}

// The boxes of a row's current frame's segments, each a line's bounds (an
// open door's leaves are boxes drawn as four edges).
inline std::vector<Box> EdgeBoxes(const Level& level, const Row& row) {
    RowBox(level, row);  // the frame exists
    const Ambleroot::CollisionActorData& actor = Ambleroot::GetCollisionActorData(Integer(row, "actor"));
    const Ambleroot::CollisionFrameData& f = actor.animations[Integer(row, "anim")].frames[Integer(row, "frame")];
    const double x = Number(row, "x"), y = Number(row, "y"), flip = row.at("flip_h") == "1" ? -1 : 1;
    std::vector<Box> boxes;
    for (int i = 0; i < f.shapeCount; ++i) {
        const Ambleroot::CollisionShapeData& s = f.shapes[i];
        if (s.kind != Ambleroot::CollisionShapeKind::LineSegment) continue;
        const double x1 = x + flip * s.x1, x2 = x + flip * s.x2;
        boxes.push_back({std::min(x1, x2), y + std::min(s.y1, s.y2), std::max(x1, x2), y + std::max(s.y1, s.y2)});
    }
    return boxes;
}

// What stands in a party's way on a level (edited by its state).
class Obstacles {
public:
    struct Disc {
        double x, y, radius;
    };

    Obstacles(const Level& level, const Ground& ground) : ground_(ground) {
        for (const Shooter& s : Shooters(level))
            boxes_.push_back({std::min(s.x, s.StopX()) - 3, std::min(s.y, s.StopY()) - 3, std::max(s.x, s.StopX()) + 3,
                              std::max(s.y, s.StopY()) + 3});
        for (const Row* row : level.Main()) {
            const std::string& name = row->at("name");
            const std::string& body = row->at("body");
            if ((body != "G" && body != "GN") || NeverBlocks(name)) continue;
            const double x = Number(*row, "x"), y = Number(*row, "y");
            if (row->at("class") == "class_enemy") {
                discs_.push_back({x, y, 130});
                continue;
            }
            if (StartsWith(name, "obj_enemy")) {
                discs_.push_back({x, y, 28});
                continue;
            }
            const int frame = Integer(*row, "frame");
            if (StartsWith(name, "obj_door") && frame != 0) {
                for (const Box& leaf : EdgeBoxes(level, *row)) boxes_.push_back(leaf);
                continue;
            }
            Box b = RowBox(level, *row);
            if (row->at("class") == "class_trap") {
                if (frame == 1) continue;
                b = {b.x0 - 8, b.y0 - 8, b.x1 + 8, b.y1 + 8};
            }
            boxes_.push_back(b);
        }
    }

    // Some cell under the box is not floor, or a body or a guard's reach
    // meets it.
    bool Blocked(const Box& b) const {
        if (!AllTiles(b, [](int tile) { return tile == kFloorTile; })) return true;
        const Box touch{b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1};
        for (const Box& o : boxes_)
            if (touch.Overlaps(o)) return true;
        for (const Disc& d : discs_)
            if (b.DistanceTo(d.x, d.y) < d.radius) return true;
        return false;
    }
    // A thrown thing flies through the box: every cell is floor or water and
    // no body stands in it.
    bool FlightClear(const Box& b) const {
        if (!AllTiles(b, [](int tile) { return tile == kFloorTile || tile == kFallTile; })) return false;
        for (const Box& o : boxes_)
            if (b.Overlaps(o)) return false;
        return true;
    }
    const Ground& ground() const { return ground_; }

private:
    template <class Accept>
    bool AllTiles(const Box& b, Accept accept) const {
        for (int cx = static_cast<int>(std::floor(b.x0 / 16)); cx * 16 < b.x1; ++cx)
            for (int cy = static_cast<int>(std::floor(b.y0 / 16)); cy * 16 < b.y1; ++cy)
                if (!accept(ground_.Tile(cx, cy))) return false;
        return true;
    }

    const Ground& ground_;
    std::vector<Box> boxes_;
    std::vector<Disc> discs_;
};

// ---------------------------------------------------------------- search

struct Pose {
    double x = 0, y = 0;
    int formation = kH;
};

using Goal = std::function<bool(const Pose&)>;

struct SearchResult {
    bool reached = false;
    Pose at;                                 // where the controller's member stands when reached
    int depth = 0;                           // steps (8 pixels, or a formation change)
    std::set<std::pair<int, int>> explored;  // grid steps from the start, any formation
    // The poses passed, from the start to where the goal was reached.
    std::vector<Pose> path;
};

// Breadth first from `from` (which itself is not tested: a party may stand
// touching what it just pushed) until `goal` holds, within the chunks,
// changing only into the formations `allowed`.
inline SearchResult Search(const Obstacles& obstacles, int members, const Pose& from, const Goal& goal,
                           const std::vector<int>& allowed = AllFormations()) {
    using Node = std::array<int, 3>;  // grid x, grid y, formation
    const std::vector<int> formations = Formations(members, allowed);
    const auto pose = [&from](const Node& n) { return Pose{from.x + 8.0 * n[0], from.y + 8.0 * n[1], n[2]}; };
    const auto isFree = [&](const Pose& p) { return !obstacles.Blocked(Footprint(p.formation, members, p.x, p.y)); };
    const std::array<int, 4> area = obstacles.ground().Cells();  // the search never leaves the chunks
    SearchResult result;
    const Node start{0, 0, members == 1 ? static_cast<int>(kH) : from.formation};
    std::deque<std::pair<Node, int>> queue{{start, 0}};
    std::map<Node, Node> cameFrom{{start, start}};
    result.explored.insert({0, 0});
    while (!queue.empty()) {
        const auto [node, depth] = queue.front();
        queue.pop_front();
        const Pose here = pose(node);
        if (goal(here)) {
            result.reached = true, result.at = here, result.depth = depth;
            for (Node at = node;; at = cameFrom.at(at)) {
                result.path.insert(result.path.begin(), pose(at));
                if (at == start) break;
            }
            return result;
        }
        std::vector<Node> next;
        for (const auto& d : {std::pair<int, int>{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            next.push_back({node[0] + d.first, node[1] + d.second, node[2]});
        for (int f : formations)
            if (f != node[2]) next.push_back({node[0], node[1], f});
        for (const Node& n : next) {
            const Pose p = pose(n);
            if (p.x < area[0] * 16 || p.y < area[1] * 16 || p.x > area[2] * 16 || p.y > area[3] * 16) continue;
            if (cameFrom.count(n) || !isFree(p)) continue;
            cameFrom[n] = node;
            result.explored.insert({n[0], n[1]});
            queue.push_back({n, depth + 1});
        }
    }
    return result;
}

// ---------------------------------------------------------------- goals

// The footprint comes within 4 pixels of one of the segments and overlaps
// its extent by 8 pixels or more.
inline Goal ExitGoal(const std::vector<Segment>& exits, int members) {
    return [exits, members](const Pose& p) {
        const Box b = Footprint(p.formation, members, p.x, p.y);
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
                throw std::runtime_error("an exit segment that is not level or upright");
            }
        }
        return false;
    };
}

// A unit step along an axis, by the controller's facing names.
inline std::pair<int, int> Direction(const std::string& facing) {
    if (facing == "Up") return {0, 1};
    if (facing == "Down") return {0, -1};
    if (facing == "Left") return {-1, 0};
    if (facing == "Right") return {1, 0};
    throw std::runtime_error("not Up, Down, Left or Right: \"" + facing + "\"");
}

// A rock's reach, its radius, and how far behind its thrower it starts.
constexpr double kThrowNear = 40, kThrowFar = 200, kRockRadius = 4, kThrowBehind = 10;

// The member of party index `thrower` stands within 4 pixels of the line
// through the target along the facing, 40 to 200 pixels before it, and the
// rock's flight to it is clear.
inline Goal ThrowGoal(const Obstacles& obstacles, double tx, double ty, const std::string& facing, int thrower) {
    const std::pair<int, int> d = Direction(facing);
    return [&obstacles, tx, ty, d, thrower](const Pose& p) {
        const std::pair<double, double> place = PlaceOf(p.formation, thrower);
        const double x = p.x + place.first, y = p.y + place.second;
        const double across = d.first ? std::abs(y - ty) : std::abs(x - tx);
        const double ahead = d.first ? (tx - x) * d.first : (ty - y) * d.second;
        if (across > 4 || ahead < kThrowNear || ahead > kThrowFar) return false;
        const double r = kRockRadius;
        const double fromX = x - d.first * kThrowBehind, fromY = y - d.second * kThrowBehind;
        // From where the rock starts to 20 pixels short of the target's centre.
        const double toX = tx - d.first * 20, toY = ty - d.second * 20;
        return obstacles.FlightClear(
            {std::min(fromX, toX) - r, std::min(fromY, toY) - r, std::max(fromX, toX) + r, std::max(fromY, toY) + r});
    };
}

// The member of party index `member` stands within `tolerance` pixels of
// (x, y) on both axes.
inline Goal MemberAtGoal(double x, double y, int member, double tolerance = 4) {
    return [x, y, member, tolerance](const Pose& p) {
        const std::pair<double, double> place = PlaceOf(p.formation, member);
        return std::abs(p.x + place.first - x) <= tolerance && std::abs(p.y + place.second - y) <= tolerance;
    };
}

// The checkpoint a state's last "at" edit names, else "obj_checkpoint0".
inline std::string StartCheckpoint(const State& state) {
    std::string name = "obj_checkpoint0";
    for (const Edit& e : state)
        if (e.kind == Edit::Kind::At) name = e.name;
    return name;
}

// What the search needs of a stage: its level, its plan and the exit read
// from the generated Main layer file (empty for finalS4a, whose goal is the
// throw point below "obj_lever1"), in the state given. `from`, when given,
// is searched from instead of the state's start checkpoint (a party that
// respawned elsewhere). The party takes only the formations `allowed`.
inline SearchResult SearchExit(const Level& level, const Plan& plan, const std::vector<Segment>& exits,
                               const Ground& ground, const State& state = {}, const Pose* from = nullptr,
                               const std::vector<int>& allowed = AllFormations()) {
    const Level edited = Applied(level, state);
    const Obstacles obstacles(edited, ground);
    const int members = static_cast<int>(plan.party.size());
    Pose start;
    if (from) {
        start = *from;
    } else {
        const Row* checkpoint = level.Find(StartCheckpoint(state));
        if (!checkpoint) throw std::runtime_error(level.name + ": no checkpoint " + StartCheckpoint(state));
        start = {Number(*checkpoint, "x"), Number(*checkpoint, "y"), kH};
    }
    if (!exits.empty()) return Search(obstacles, members, start, ExitGoal(exits, members), allowed);
    const Row* lever = level.Find("obj_lever1");
    if (!lever) throw std::runtime_error(level.name + ": no exit and no lever");
    return Search(obstacles, members, start, ThrowGoal(obstacles, Number(*lever, "x"), Number(*lever, "y"), "Up", 0),
                  allowed);
}

}  // namespace FloorPlan
