#pragma once
// The stages' floor plans, for tests: the ground of the generated tile maps,
// the state of a stage's mechanisms as edits of its level table, and a
// search that plays a party over that ground by the game's own movement
// rule (Ambleroot_PartyMovement.h).
//
// The search is breadth first over frames. Its state is the controller's
// position (whole pixels), the formation (as the controller numbers them: 0
// H, 1 V, 2 C) and, for goals that ask for one member, how often R turned
// the order. From a state, one frame holds any of the 15 sets of arrows
// (two or more at once included) and moves the party as the controller
// does (StepOverGround), holds none (SettleOverGround), changes the
// formation in place where it fits, or presses R. Members stand 32 px
// apart: H to the left of the controller's member, V below it, C (four
// members only) a square to its lower left. A lone member is always H.
//
// What the ground does not decide comes from the Main layer's objects, the
// geometry bodies (profiles G and GN) but the party's own formation bodies,
// templates, characters, the controller, checkpoints and levers with their
// Appear and Switched targets (a lever's Destroy target, the hole it
// removes, stands until the state says it is gone). A body with wall
// segments (codes 101-104: boulders, fences, doors shut or open, shooters)
// stops the party as the controller's contacts do: a step along an axis is
// undone when, after it, a segment that stops that way touches a member's
// box (ends included) or lies inside it (an edge that slid over the
// segment's end); an edge slides along the other segments. A shut door's
// ends (the sides of its box between its faces) stop as its faces do; the
// game eases a party held onto one off it, which the search, trying every
// position, does not need. The walking
// guard's chase is not played here: the party never touches (1 px early)
// the other bodies, traps unless open (frame 1) grown by 8, a 6-pixel strip
// along each shooter's lane up to its stopper, standing guards ("obj_enemy"
// sprites) within 28 pixels and walking guards (class_enemy) within 130
// (their sight and a margin), the rest by their boxes. With the guards
// left to play (Guards::Played) the search keeps clear of no walking guard
// and meets a closed trap by its box, as the game lets a member pass beside
// it: the way it finds is played in the game, where the guards chase. A formation changes
// only where its box touches no body's box (the controller's probe) nor an
// open door's leaves. A member whose centre stands on a fall tile (4)
// falls: the search does not go there.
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
#include "Ambleroot_PartyMovement.h"
#include "Collision_TileMap.h"
#include "Core_Hash.h"
#include "LevelTables.h"

namespace FloorPlan {

// The tiles of a level's chunks, read from the generated collision files
// through the engine's reader, by world cell (x and y divided by 16,
// rounded down): the ground the game's movement rule reads.
class Ground : public Ambleroot::GroundCells {
public:
    // `resources` is the host folder of the Resources tree.
    Ground(const Level& level, const std::string& resources) {
        struct Read {
            int x, y;                               // the chunk's first world cell
            std::vector<std::array<int, 3>> cells;  // column, row; tile and code below
        };
        std::map<std::pair<int, int>, std::pair<int, int>> read;  // world cell -> tile, code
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
                    const bool used = cell && cell->isUsed;
                    read[{x / 16 + column, y / 16 + r}] = {used ? cell->myTileIndex : -1, used ? cell->Id() : 0};
                }
        }
        if (!read.empty()) Fill(read);
        Core::Fnv1a64 hash;
        hash.Add(box_.data(), sizeof box_);
        hash.Add(tiles_.data(), tiles_.size() * sizeof tiles_[0]).Add(codes_.data(), codes_.size() * sizeof codes_[0]);
        digest_ = hash.value;
    }
    // The tile of a world cell; -1 outside the chunks.
    int Tile(int cellX, int cellY) const { return TileAt(cellX, cellY); }
    int32_t TileAt(int32_t cellX, int32_t cellY) const override {
        return Inside(cellX, cellY) ? tiles_[Index(cellX, cellY)] : kOutside;
    }
    int32_t CodeAt(int32_t cellX, int32_t cellY) const override {
        return Inside(cellX, cellY) ? codes_[Index(cellX, cellY)] : 0;
    }
    bool IsEmpty() const override { return tiles_.empty(); }
    // The area's bounding box in world cells (lowest and one past the highest).
    std::array<int, 4> Cells() const { return box_; }
    // The digest of every cell's tile and code: grounds that differ in a
    // cell differ in it (as far as a 64-bit hash tells).
    uint64_t Digest() const { return digest_; }

private:
    static constexpr int kNoTile = 255;
    void Fill(const std::map<std::pair<int, int>, std::pair<int, int>>& read) {
        box_ = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const auto& t : read) {
            box_[0] = std::min(box_[0], t.first.first), box_[1] = std::min(box_[1], t.first.second);
            box_[2] = std::max(box_[2], t.first.first + 1), box_[3] = std::max(box_[3], t.first.second + 1);
        }
        width_ = box_[2] - box_[0];
        const std::size_t size = static_cast<std::size_t>(width_) * (box_[3] - box_[1]);
        tiles_.assign(size, kOutside);
        codes_.assign(size, 0);
        for (const auto& t : read) {
            const std::size_t at = Index(t.first.first, t.first.second);
            // A cell of no tile inside a chunk reads as no floor, but not as
            // outside the map.
            tiles_[at] = t.second.first < 0 ? kNoTile : t.second.first;
            codes_[at] = t.second.second;
        }
    }
    bool Inside(int cellX, int cellY) const {
        return cellX >= box_[0] && cellX < box_[2] && cellY >= box_[1] && cellY < box_[3];
    }
    std::size_t Index(int cellX, int cellY) const {
        return static_cast<std::size_t>(cellY - box_[1]) * width_ + (cellX - box_[0]);
    }

    std::array<int, 4> box_{0, 0, 0, 0};
    int width_ = 0;
    std::vector<int16_t> tiles_, codes_;
    uint64_t digest_ = 0;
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
    const std::vector<double> v = Numbers(text, {"a state's point", 0}, "x,y");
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

// A body's wall segment, axis-aligned (x0 <= x1, y0 <= y1), and the move
// direction it stops (Ambleroot::WallWay: code 101 stops a move up, 102
// down, 103 right, 104 left).
struct Wall {
    double x0, y0, x1, y1;
    int way;
    // As the game's movement rule reads it.
    Ambleroot::WallEdge Edge() const {
        Ambleroot::WallEdge e;
        e.x0 = static_cast<float>(x0), e.y0 = static_cast<float>(y0), e.x1 = static_cast<float>(x1),
        e.y1 = static_cast<float>(y1), e.way = way;
        return e;
    }
};

// The wall segments of a row's current frame, on the level.
inline std::vector<Wall> WallsOf(const Level& level, const Row& row) {
    RowBox(level, row);  // the frame exists
    const Ambleroot::CollisionActorData& actor = Ambleroot::GetCollisionActorData(Integer(row, "actor"));
    const Ambleroot::CollisionFrameData& f = actor.animations[Integer(row, "anim")].frames[Integer(row, "frame")];
    const double x = Number(row, "x"), y = Number(row, "y"), flip = row.at("flip_h") == "1" ? -1 : 1;
    std::vector<Wall> walls;
    for (int i = 0; i < f.shapeCount; ++i) {
        const Ambleroot::CollisionShapeData& s = f.shapes[i];
        const int way = Ambleroot::WallWay(static_cast<uint32_t>(s.code));
        if (s.kind != Ambleroot::CollisionShapeKind::LineSegment || way < 0) continue;
        const double x1 = x + flip * s.x1, x2 = x + flip * s.x2;
        walls.push_back({std::min(x1, x2), y + std::min(s.y1, s.y2), std::max(x1, x2), y + std::max(s.y1, s.y2), way});
    }
    return walls;
}

// What stands in a party's way on a level (edited by its state).
class Obstacles {
public:
    // Walking guards kept at a disc, or left out for the game to play.
    enum class Guards { Kept, Played };
    struct Disc {
        double x, y, radius;
    };
    // The margin of a party that meets bodies as the game does.
    static constexpr double kTouching = 1;

    // `margin`: how near a body the party comes. kTouching: as the game,
    // walls by their segments (see the top of this file), other bodies
    // touching already collides. More: every body's box is kept that far
    // (a route's walks, which the driver stops within a pixel).
    Obstacles(const Level& level, const Ground& ground, double margin = kTouching, Guards guards = Guards::Kept)
        : ground_(ground), margin_(margin) {
        const bool exact = margin <= kTouching;
        for (const Shooter& s : Shooters(level))
            boxes_.push_back({std::min(s.x, s.StopX()) - 3, std::min(s.y, s.StopY()) - 3, std::max(s.x, s.StopX()) + 3,
                              std::max(s.y, s.StopY()) + 3});
        for (const Row* row : level.Main()) {
            const std::string& name = row->at("name");
            const std::string& body = row->at("body");
            if ((body != "G" && body != "GN") || NeverBlocks(name)) continue;
            const double x = Number(*row, "x"), y = Number(*row, "y");
            if (row->at("class") == "class_enemy") {
                if (guards == Guards::Kept) discs_.push_back({x, y, 130});
                continue;
            }
            if (StartsWith(name, "obj_enemy")) {
                discs_.push_back({x, y, 28});
                continue;
            }
            const int frame = Integer(*row, "frame");
            // A trap that holds a guard (frame 1 of its opening) is walked over.
            if (row->at("class") == "class_trap" && frame == 1) continue;
            std::vector<Wall> walls = WallsOf(level, *row);
            if (StartsWith(name, "obj_door") && frame == 0) AddShutDoorEnds(walls);
            // Bodies with walls: their segments in the game's meeting, their
            // boxes for a formation's probe; every box for a route's walks.
            std::vector<Box>& to = exact && !walls.empty() ? walled_ : boxes_;
            if (exact) walls_.insert(walls_.end(), walls.begin(), walls.end());
            if (StartsWith(name, "obj_door") && frame != 0) {
                for (const Box& leaf : EdgeBoxes(level, *row)) to.push_back(leaf);
                continue;
            }
            Box b = RowBox(level, *row);
            if (row->at("class") == "class_trap" && guards == Guards::Kept)
                b = {b.x0 - 8, b.y0 - 8, b.x1 + 8, b.y1 + 8};
            to.push_back(b);
        }
    }

    // A party's footprint meets a body's box, or a guard's reach: where a
    // formation cannot be taken.
    bool Blocked(const Box& b) const { return Hazard(b) || Meets(b, walled_); }
    // The footprint meets a body that is not walls (in the game's meeting;
    // every body for a route's walks): where the party may not step.
    bool Hazard(const Box& b) const {
        if (Meets(b, boxes_)) return true;
        for (const Disc& d : discs_)
            if (b.DistanceTo(d.x, d.y) < d.radius) return true;
        return false;
    }
    // How far a member centred at (x, y) moves the way `way` until its box
    // touches a wall that stops that way (0: touching already, or the wall
    // within the box); -1 for none within 8 px (Ambleroot::EdgeGap).
    double WallAhead(double x, double y, int way) const {
        const Math::Vector2D centre(static_cast<float>(x), static_cast<float>(y));
        const auto half = static_cast<float>(kMember / 2);
        double nearest = -1;
        for (const Wall& w : walls_) {
            const double gap = Ambleroot::EdgeGap(centre, w.Edge(), way, half, half);
            if (gap >= 0 && (nearest < 0 || gap < nearest)) nearest = gap;
        }
        return nearest;
    }
    // A thrown thing flies through the box: every cell is floor or water and
    // no body stands in it. A projectile reads the cells under its box with
    // both edges in (Ambleroot::GroundMeetsCodes): a box whose edge lies on
    // a wall cell's edge meets the wall.
    bool FlightClear(const Box& b) const {
        for (int cx = static_cast<int>(std::floor(b.x0 / 16)); cx <= static_cast<int>(std::floor(b.x1 / 16)); ++cx)
            for (int cy = static_cast<int>(std::floor(b.y0 / 16)); cy <= static_cast<int>(std::floor(b.y1 / 16)); ++cy)
                if (ground_.Tile(cx, cy) != kFloorTile && ground_.Tile(cx, cy) != kFallTile) return false;
        for (const std::vector<Box>* list : {&boxes_, &walled_})
            for (const Box& o : *list)
                if (b.Overlaps(o)) return false;
        return true;
    }
    const Ground& ground() const { return ground_; }

private:
    // A shut door's ends, the sides of its faces' box between them, stop
    // the ways toward them as the game reads them ahead.
    static void AddShutDoorEnds(std::vector<Wall>& faces) {
        if (faces.empty()) return;
        double x0 = faces[0].x0, y0 = faces[0].y0, x1 = faces[0].x1, y1 = faces[0].y1;
        for (const Wall& w : faces)
            x0 = std::min(x0, w.x0), y0 = std::min(y0, w.y0), x1 = std::max(x1, w.x1), y1 = std::max(y1, w.y1);
        if (faces[0].x0 == faces[0].x1) {  // upright faces: level ends
            faces.push_back({x0, y0, x1, y0, Ambleroot::kWayUp});
            faces.push_back({x0, y1, x1, y1, Ambleroot::kWayDown});
        } else {
            faces.push_back({x0, y0, x0, y1, Ambleroot::kWayRight});
            faces.push_back({x1, y0, x1, y1, Ambleroot::kWayLeft});
        }
    }

    bool Meets(const Box& b, const std::vector<Box>& boxes) const {
        const Box touch{b.x0 - margin_, b.y0 - margin_, b.x1 + margin_, b.y1 + margin_};
        for (const Box& o : boxes)
            if (touch.Overlaps(o)) return true;
        return false;
    }

    const Ground& ground_;
    double margin_;
    std::vector<Box> boxes_;   // bodies the party never touches
    std::vector<Box> walled_;  // the boxes of bodies met by their walls
    std::vector<Wall> walls_;  // their wall segments
    std::vector<Disc> discs_;
};

// ---------------------------------------------------------------- search

struct Pose {
    double x = 0, y = 0;
    int formation = kH;
    int turns = 0;  // how often R moved every member one place on
};

// Where the member of party index `index` at the search's start stands
// after the pose's turns of R.
inline std::pair<double, double> MemberPlace(const Pose& p, int members, int index) {
    return PlaceOf(p.formation, members > 0 ? (index + p.turns) % members : 0);
}

// What a search looks for; `byMember` when it asks where one member stands
// (the search then presses R too).
struct Goal {
    std::function<bool(const Pose&)> holds;
    bool byMember = false;
    bool operator()(const Pose& p) const { return holds(p); }
};

struct SearchResult {
    bool reached = false;
    Pose at;          // the controller's pose when reached
    int depth = 0;    // frames, a formation change or R counting one
    long states = 0;  // poses reached
    // The poses passed, one a frame, from the start to where the goal was
    // reached.
    std::vector<Pose> path;
    // The controller's positions reached, any formation: a bitmap of the
    // search's area (x0, y0 and the width in pixels).
    std::vector<uint8_t> seen;
    int x0 = 0, y0 = 0, width = 0;
};

// The party's speed on each axis, px a frame.
constexpr float kSpeed = 2.0f;

// The game's movement over a level: the ground rule, with its answers kept
// (a party's free distance by the controller's position, formation and
// way, read once), and the bodies' walls, which undo a step that brings an
// edge onto them (0: the party stays on that axis).
class KeptWays : public Ambleroot::FreeWays {
public:
    KeptWays(const Obstacles& obstacles, int x0, int y0, int width, int height)
        : rule_(obstacles.ground()), obstacles_(obstacles), x0_(x0), y0_(y0), width_(width), height_(height) {}
    void SetFormation(int formation) { formation_ = formation; }
    float Free(const Math::Vector2D* centres, int32_t count, int32_t way) const override {
        const float d = Kept(ground_, centres, way, [&] { return rule_.Free(centres, count, way); });
        if (d <= 0.0f) return d;
        const float gap = Kept(walls_, centres, way, [&] {
            float nearest = -1.0f;
            for (int32_t k = 0; k < count; ++k) {
                const auto g = static_cast<float>(obstacles_.WallAhead(centres[k].x, centres[k].y, way));
                if (g >= 0.0f && (nearest < 0.0f || g < nearest)) nearest = g;
            }
            return nearest;
        });
        return Ambleroot::StepShortOfWall(d, gap, kSpeed);
    }

private:
    using Table = std::array<std::vector<float>, 12>;
    // The answer of `compute` for the party whose controller stands at
    // centres[0], kept by whole-pixel position, formation and way.
    template <class Compute>
    float Kept(Table& table, const Math::Vector2D* centres, int32_t way, Compute compute) const {
        const double x = centres[0].x, y = centres[0].y;
        const long ix = std::lround(x) - x0_, iy = std::lround(y) - y0_;
        if (x != std::floor(x) || y != std::floor(y) || ix < 0 || iy < 0 || ix >= width_ || iy >= height_)
            return compute();
        std::vector<float>& kept = table[formation_ * 4 + way];
        if (kept.empty()) kept.assign(static_cast<std::size_t>(width_) * height_, kUnknown);
        float& answer = kept[static_cast<std::size_t>(iy) * width_ + ix];
        if (answer == kUnknown) answer = compute();
        return answer;
    }

    static constexpr float kUnknown = -1e9f;
    Ambleroot::GroundWays rule_;
    const Obstacles& obstacles_;
    int x0_, y0_, width_, height_;
    int formation_ = kH;
    mutable Table ground_, walls_;
};

// How near a driver walks to a pose before it counts it reached (px).
constexpr double kReached = 1;

// Breadth first over frames from `from` (which itself is not tested: a
// party may stand touching what it just pushed) until `goal` holds,
// changing only into the formations `allowed`; R only for a goal by member
// when `turn` allows it. With `oneArrow` (a route's walk) it holds one arrow
// a frame at most, and passes only poses that rest or settle to a rest a
// pixel away, since a driver may rest between its legs.
inline SearchResult Search(const Obstacles& obstacles, int members, const Pose& from, const Goal& goal,
                           const std::vector<int>& allowed = AllFormations(), bool turn = true, bool oneArrow = false) {
    const Ground& ground = obstacles.ground();
    const std::vector<int> formations = Formations(members, allowed);
    const std::array<int, 4> cells = ground.Cells();
    SearchResult result;
    result.x0 = cells[0] * 16, result.y0 = cells[1] * 16, result.width = (cells[2] - cells[0]) * 16;
    const int height = (cells[3] - cells[1]) * 16;
    const int turns = goal.byMember && turn && members > 1 ? members : 1;
    const long area = static_cast<long>(result.width) * height;
    if (from.x != std::floor(from.x) || from.y != std::floor(from.y))
        throw std::runtime_error("the search starts on whole pixels");
    KeptWays ways(obstacles, result.x0, result.y0, result.width, height);

    // A state: turn, formation, y, x in the area.
    const auto index = [&](const Pose& p) -> long {
        const long ix = std::lround(p.x) - result.x0, iy = std::lround(p.y) - result.y0;
        if (ix < 0 || iy < 0 || ix >= result.width || iy >= height) return -1;
        return ((static_cast<long>(p.turns) * 3 + p.formation) * height + iy) * result.width + ix;
    };
    const auto pose = [&](long i) {
        const long ix = i % result.width, rest = i / result.width;
        const long iy = rest % height, f = (rest / height) % 3, t = rest / height / 3;
        return Pose{static_cast<double>(result.x0 + ix), static_cast<double>(result.y0 + iy), static_cast<int>(f),
                    static_cast<int>(t)};
    };
    const auto centresOf = [members](const Pose& p, Math::Vector2D* out) {
        for (int k = 0; k < members; ++k) {
            const std::pair<double, double> place = PlaceOf(p.formation, k);
            out[k] = Math::Vector2D(static_cast<float>(p.x + place.first), static_cast<float>(p.y + place.second));
        }
    };
    // No member falls and nothing stands in the party's way (walls stopped
    // the step already); a formation taken there touches no body.
    const auto standing = [&](const Pose& p, bool formed) {
        Math::Vector2D centres[Ambleroot::kMostMembers];
        centresOf(p, centres);
        for (int k = 0; k < members; ++k)
            if (ground.TileAt(Ambleroot::WorldCell(centres[k].x), Ambleroot::WorldCell(centres[k].y)) == kFallTile)
                return false;
        const Box b = Footprint(p.formation, members, p.x, p.y);
        return formed ? !obstacles.Blocked(b) : !obstacles.Hazard(b);
    };

    std::vector<int32_t> cameFrom(static_cast<std::size_t>(area) * 3 * turns, -1);
    Pose start = from;
    start.formation = members == 1 ? static_cast<int>(kH) : from.formation;
    start.turns = 0;
    const long first = index(start);
    if (first < 0) throw std::runtime_error("the search starts outside the ground");
    result.seen.assign(static_cast<std::size_t>(area), 0);
    std::deque<std::pair<long, int>> queue{{first, 0}};
    cameFrom[static_cast<std::size_t>(first)] = static_cast<int32_t>(first);
    result.seen[static_cast<std::size_t>(first % area)] = 1;
    result.states = 1;
    const auto visit = [&](long from, const Pose& p, int depth, bool formed = false) {
        const long i = index(p);
        if (i < 0 || cameFrom[static_cast<std::size_t>(i)] >= 0 || !standing(p, formed)) return;
        if (oneArrow) {
            Math::Vector2D centres[Ambleroot::kMostMembers];
            float steps[4];
            centresOf(p, centres);
            ways.SetFormation(p.formation);
            Ambleroot::SettleOverGround(ways, centres, members, steps);
            const Pose settled{centres[0].x, centres[0].y, p.formation, p.turns};
            // A pose the settle moves by a pixel at most is passed when the
            // pose it settles to stands and rests: a driver counts a pose
            // within a pixel as reached, and rests there. In a corridor one
            // member wide no whole pixel rests but one whose settle moves
            // back and forth and ends where it began.
            bool rests = settled.x == p.x && settled.y == p.y;
            if (!rests && std::abs(settled.x - p.x) <= kReached && std::abs(settled.y - p.y) <= kReached &&
                standing(settled, false)) {
                Ambleroot::SettleOverGround(ways, centres, members, steps);
                rests = centres[0].x == settled.x && centres[0].y == settled.y;
            }
            ways.SetFormation(pose(from).formation);
            if (!rests) return;
        }
        cameFrom[static_cast<std::size_t>(i)] = static_cast<int32_t>(from);
        result.seen[static_cast<std::size_t>(i % area)] = 1;
        ++result.states;
        queue.push_back({i, depth});
    };
    while (!queue.empty()) {
        const auto [node, depth] = queue.front();
        queue.pop_front();
        const Pose here = pose(node);
        if (goal(here)) {
            result.reached = true, result.at = here, result.depth = depth;
            for (long at = node;; at = cameFrom[static_cast<std::size_t>(at)]) {
                result.path.insert(result.path.begin(), pose(at));
                if (at == first) break;
            }
            return result;
        }
        ways.SetFormation(here.formation);
        Math::Vector2D centres[Ambleroot::kMostMembers];
        float steps[4];
        // A frame with no arrow (the party settles), then every set of them.
        for (uint8_t held = 0; held < 16; ++held) {
            if (oneArrow && (held & (held - 1))) continue;
            centresOf(here, centres);
            if (held)
                Ambleroot::StepOverGround(ways, centres, members, held, kSpeed, kSpeed, steps);
            else
                Ambleroot::SettleOverGround(ways, centres, members, steps);
            Pose next = here;
            next.x = centres[0].x, next.y = centres[0].y;
            if (next.x != here.x || next.y != here.y) visit(node, next, depth + 1);
        }
        for (int f : formations) {
            if (f == here.formation) continue;
            const Box b = Footprint(f, members, here.x, here.y);
            if (!Ambleroot::GroundTakesFormation(ground, static_cast<float>(b.x0), static_cast<float>(b.y0),
                                                 static_cast<float>(b.x1), static_cast<float>(b.y1)))
                continue;
            Pose next = here;
            next.formation = f;
            visit(node, next, depth + 1, true);
        }
        if (turns > 1) {
            Pose next = here;
            next.turns = (here.turns + 1) % turns;
            visit(node, next, depth + 1);
        }
    }
    return result;
}

// ---------------------------------------------------------------- goals

// The footprint comes within 4 pixels of one of the segments and overlaps
// its extent by 8 pixels or more.
inline Goal ExitGoal(const std::vector<Segment>& exits, int members) {
    return {[exits, members](const Pose& p) {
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
            },
            false};
}

// A unit step along an axis, by the controller's facing names.
inline std::pair<int, int> Direction(const std::string& facing) {
    if (facing == "Up") return {0, 1};
    if (facing == "Down") return {0, -1};
    if (facing == "Left") return {-1, 0};
    if (facing == "Right") return {1, 0};
    throw std::runtime_error("not Up, Down, Left or Right: \"" + facing + "\"");
}

// A rock's reach, its radius, and how far behind its thrower it starts; a
// lever's half side.
constexpr double kThrowNear = 40, kThrowFar = 200, kRockRadius = 4, kThrowBehind = 10, kRockRange = 224,
                 kLeverHalf = 13;

// The member of party index `thrower` stands within 4 pixels of the line
// through the target along the facing, 40 to 200 pixels before it, and the
// rock's flight to it is clear: a throw a route can aim.
inline Goal ThrowGoal(const Obstacles& obstacles, double tx, double ty, const std::string& facing, int thrower,
                      int members) {
    const std::pair<int, int> d = Direction(facing);
    return {[&obstacles, tx, ty, d, thrower, members](const Pose& p) {
                const std::pair<double, double> place = MemberPlace(p, members, thrower);
                const double x = p.x + place.first, y = p.y + place.second;
                const double across = d.first ? std::abs(y - ty) : std::abs(x - tx);
                const double ahead = d.first ? (tx - x) * d.first : (ty - y) * d.second;
                if (across > 4 || ahead < kThrowNear || ahead > kThrowFar) return false;
                const double r = kRockRadius;
                const double fromX = x - d.first * kThrowBehind, fromY = y - d.second * kThrowBehind;
                // From where the rock starts to 20 pixels short of the target's centre.
                const double toX = tx - d.first * 20, toY = ty - d.second * 20;
                return obstacles.FlightClear({std::min(fromX, toX) - r, std::min(fromY, toY) - r,
                                              std::max(fromX, toX) + r, std::max(fromY, toY) + r});
            },
            true};
}

// The member of party index `thrower`, facing that way, throws a rock that
// meets the lever's box: from any line across the box and the rock's
// radius, from where the rock starts (10 px behind the thrower) up to its
// whole range short of the box, over a clear flight. What a gate must keep
// shut.
inline Goal RockReachGoal(const Obstacles& obstacles, double tx, double ty, const std::string& facing, int thrower,
                          int members) {
    const std::pair<int, int> d = Direction(facing);
    return {[&obstacles, tx, ty, d, thrower, members](const Pose& p) {
                const std::pair<double, double> place = MemberPlace(p, members, thrower);
                const double x = p.x + place.first - d.first * kThrowBehind;
                const double y = p.y + place.second - d.second * kThrowBehind;
                const double across = d.first ? std::abs(y - ty) : std::abs(x - tx);
                // How far the rock flies until its edge reaches the box's near side.
                const double toBox = (d.first ? (tx - x) * d.first : (ty - y) * d.second) - kLeverHalf - kRockRadius;
                if (across > kLeverHalf + kRockRadius || toBox > kRockRange || toBox < -2 * (kLeverHalf + kRockRadius))
                    return false;
                const double r = kRockRadius, flown = std::max(toBox, 0.0);
                const double toX = x + d.first * flown, toY = y + d.second * flown;
                return obstacles.FlightClear(
                    {std::min(x, toX) - r, std::min(y, toY) - r, std::max(x, toX) + r, std::max(y, toY) + r});
            },
            true};
}

// The member of party index `member` stands within `tolerance` pixels of
// (x, y) on both axes.
inline Goal MemberAtGoal(double x, double y, int member, int members, double tolerance = 4) {
    return {[x, y, member, members, tolerance](const Pose& p) {
                const std::pair<double, double> place = MemberPlace(p, members, member);
                return std::abs(p.x + place.first - x) <= tolerance && std::abs(p.y + place.second - y) <= tolerance;
            },
            true};
}

// The checkpoint a state's last "at" edit names, else "obj_checkpoint0".
inline std::string StartCheckpoint(const State& state) {
    std::string name = "obj_checkpoint0";
    for (const Edit& e : state)
        if (e.kind == Edit::Kind::At) name = e.name;
    return name;
}

// What the search needs of a stage: its level, its plan and the exit read
// from the generated Main layer file (empty for finalS4a, whose goal is a
// rock thrown up by the gob, the party's first member, that reaches
// "obj_lever1"), in the state given. `from`, when given, is searched from
// instead of the state's start checkpoint (a party that respawned
// elsewhere). The party takes only the formations `allowed`; `guards`
// as Obstacles takes them.
inline SearchResult SearchExit(const Level& level, const Plan& plan, const std::vector<Segment>& exits,
                               const Ground& ground, const State& state = {}, const Pose* from = nullptr,
                               const std::vector<int>& allowed = AllFormations(),
                               Obstacles::Guards guards = Obstacles::Guards::Kept) {
    const Level edited = Applied(level, state);
    const Obstacles obstacles(edited, ground, Obstacles::kTouching, guards);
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
    return Search(obstacles, members, start,
                  RockReachGoal(obstacles, Number(*lever, "x"), Number(*lever, "y"), "Up", 0, members), allowed);
}

}  // namespace FloorPlan
