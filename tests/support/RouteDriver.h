#pragma once
// Routes through the stages and a driver that plays them through the
// game's input only.
//
// A stage's route is its rows of game/levels/routes.tsv (a stage without
// rows has the one step "exit"). Each step is planned when the driver comes
// to it, with the floor-plan search (FloorPlan.h) over the stage as it
// stands then (StateOf reads the live game: holes destroyed, doors opened,
// boulders and guards moved), and becomes actions: walks to axis-aligned
// waypoints, formation keys, and keys held for frames or until something
// happens in the game.
//
//   kind       arguments                 what the party does
//   walk       x,y                       walks there (the controller)
//   exit       -                         walks beside the exit and into it
//   throw      lever facing [across]     walks to where the gob, facing that
//                                        way, has the lever 40 to 200 px
//                                        ahead in a clear line (or the line
//                                        at `across`, x or y, beside the
//                                        lever's centre, within its box);
//                                        faces it, throws, and waits for
//                                        the lever
//   push       boulder facing x,y        walks the golem in line behind the
//                                        boulder, then holds the arrow until
//                                        the boulder stands at x,y or past
//   open       door@x,y facing           walks the monkey up to the door,
//                                        then holds the arrow until it opens
//   formation  H|V|C                     Q, E or W (it must fit)
//   rotate     -                         R: every member one place on
//   lure       guard x,y facing [trap]   walks the controller to x,y, faces,
//                                        throws (the lep's gold) and waits
//                                        until the guard (by its home,
//                                        "name@x,y" for a repeated name) is
//                                        lured; the trap named ("name@x,y")
//                                        holds it after, open to walk over
//   volley     shooter frames            waits for the shooter's next shot,
//                                        then the frames
//   cross      x,y                       walks there as walk does, over the
//                                        shooters' lanes (after a volley)
//   wait       frames                    does nothing for the frames
//
//   rd::Stages stages(AMBLE_LEVELS, "Resources");
//   rd::Driver driver(*stages.Get("finalS1"));
//   while (...) { driver.BeforeFrame(input); gt::StepFrame(*game, gt::kFrame); }
//
// A walk holds the arrows toward the current waypoint along each axis that
// still differs by more than 1 pixel (two at once on a diagonal leg); any
// other key is held alone, after a frame with nothing held, and released
// for a frame after. A jump
// of the controller of more than 8 pixels in one frame is a respawn: after a
// rest of 3 frames, the route starts again from its first step, passing the
// throws, pushes and opens whose effect the game still shows (more than 3
// respawns fail). No progress toward a waypoint for 60 frames fails, and so
// does every wait past its limit. Same game and inputs: same frames.
//
// DryRun plays a route on the level tables instead (each step's effect
// made as an edit of the state), for the frames a route needs and to check
// every stage's route without the game.
//
// PlanStep, DryRun and the driver take searches kept by an earlier run
// (KeptSearches) when given: a run that should time the game, not the
// search, searches only a world not kept.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_class_arrowBlock.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_class_enemy.h"
#include "Core_Hash.h"
#include "FakeInput.h"
#include "FloorPlan.h"
#include "GenTable.h"
#include "Internal_Keyboard.h"
#include "Orvane_Level.h"

namespace rd {

// ---------------------------------------------------------------- stages

// One row of routes.tsv.
struct RouteStep {
    std::string kind;
    std::vector<std::string> args;
    std::string place;  // "routes.tsv:12", for messages
};

// A stage as the search sees it.
struct Stage {
    FloorPlan::Level level;
    FloorPlan::Plan plan;
    std::vector<FloorPlan::Segment> exits;  // from the generated Main layer file
    std::shared_ptr<FloorPlan::Ground> ground;
    FloorPlan::State solved;       // gates.tsv's solved row; none without one
    std::vector<RouteStep> route;  // routes.tsv's rows; "exit" without any
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream split(text);
    for (std::string w; split >> w;) words.push_back(w);
    return words;
}

// One row of gates.tsv: whether the party reaches the stage's exit with
// the mechanism in a state.
struct Gate {
    std::string stage, which;     // which: "closed" or "solved"
    bool lone;                    // one member instead of the stage's party
    std::vector<int> formations;  // the formations the party may take
    FloorPlan::State state;
    bool reaches;
    // Walking guards left out of the search and played in the game
    // ("played"), or kept at a disc ("-").
    FloorPlan::Obstacles::Guards guards = FloorPlan::Obstacles::Guards::Kept;
};

inline std::vector<Gate> ReadGates(const std::string& levelsFolder) {
    const std::map<std::string, std::vector<int>> parties{
        {"lone", FloorPlan::AllFormations()},
        {"party", FloorPlan::AllFormations()},
        {"line-row", {FloorPlan::kH, FloorPlan::kV}},
    };
    std::vector<Gate> gates;
    for (const FloorPlan::Row& row : FloorPlan::ReadTable(levelsFolder + "/gates.tsv")) {
        const auto party = parties.find(row.at("party"));
        const std::string& exit = row.at("exit");
        const std::string& guards = row.at("guards");
        if (party == parties.end() || (exit != "reached" && exit != "not reached") ||
            (guards != "played" && guards != "-"))
            throw std::runtime_error("gates.tsv: " + row.at("stage") +
                                     ": party lone|party|line-row, exit reached|not reached, guards played|-");
        gates.push_back(
            {row.at("stage"), row.at("case"), party->first == "lone", party->second,
             FloorPlan::ParseState(row.at("state")), exit == "reached",
             guards == "played" ? FloorPlan::Obstacles::Guards::Played : FloorPlan::Obstacles::Guards::Kept});
    }
    return gates;
}

inline std::vector<std::pair<std::string, RouteStep>> ReadRoutes(const std::string& levelsFolder) {
    std::vector<std::pair<std::string, RouteStep>> steps;
    const gen::Table table(levelsFolder + "/routes.tsv", "stage\tkind\targs");
    for (const gen::Row& row : table.Rows()) {
        const std::string args(table.Cell(row, "args"));
        steps.push_back({std::string(table.Cell(row, "stage")),
                         {std::string(table.Cell(row, "kind")), args == "-" ? std::vector<std::string>{} : Words(args),
                          "routes.tsv:" + std::to_string(row.first.line)}});
    }
    return steps;
}

// The stages of floorplans.tsv, read from the committed tables and the
// generated files under `resources`; only the one named `only` when given
// (a test that plays one stage reads no other stage's tile maps).
class Stages {
public:
    Stages(const std::string& levelsFolder, const std::string& resources, const std::string& only = "") {
        const std::vector<FloorPlan::Level> levels = FloorPlan::ReadLevels(levelsFolder);
        const std::vector<Gate> gates = ReadGates(levelsFolder);
        const auto routes = ReadRoutes(levelsFolder);
        for (const FloorPlan::Plan& plan : FloorPlan::ReadPlans(levelsFolder)) {
            if (!only.empty() && plan.name != only) continue;
            for (const FloorPlan::Level& level : levels) {
                if (level.number != plan.level) continue;
                Stage stage{level, plan, {}, nullptr, {}, {}};
                stage.exits = FloorPlan::ExitSegments(
                    ReadText(resources + "/Layers Collisions/level" + std::to_string(plan.level) + "_layer2.txt"));
                stage.ground = std::make_shared<FloorPlan::Ground>(level, resources);
                for (const Gate& gate : gates)
                    if (gate.stage == plan.name && gate.which == "solved" && !gate.lone) stage.solved = gate.state;
                for (const auto& step : routes)
                    if (step.first == plan.name) stage.route.push_back(step.second);
                if (stage.route.empty()) stage.route.push_back({"exit", {}, "the default route"});
                stages_.push_back(std::move(stage));
            }
        }
    }
    const std::vector<Stage>& All() const { return stages_; }
    const Stage* Get(const std::string& name) const {
        for (const Stage& stage : stages_)
            if (stage.plan.name == name) return &stage;
        return nullptr;
    }

private:
    std::vector<Stage> stages_;
};

// ---------------------------------------------------------------- the exit route

enum class Kind { Walk, Formation, Rotate, Push, Face, Attack };

inline const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Walk: return "walk";
        case Kind::Formation: return "formation";
        case Kind::Rotate: return "rotate";
        case Kind::Push: return "push";
        case Kind::Face: return "face";
        default: return "attack";
    }
}

struct Step {
    Kind kind;
    double x, y;      // walk: the waypoint; push: where the push starts
    int32_t key = 0;  // formation, rotate, push and face: the key pressed
};

// Frames a push into an exit holds its arrow.
constexpr int kPushFrames = 20;

inline int32_t FormationKey(int formation) {
    return formation == FloorPlan::kV ? Input::KeyE : formation == FloorPlan::kC ? Input::KeyW : Input::KeyQ;
}

inline int32_t ArrowKey(const std::string& facing) {
    const std::pair<int, int> d = FloorPlan::Direction(facing);
    return d.first > 0 ? Input::KeyRight : d.first < 0 ? Input::KeyLeft : d.second > 0 ? Input::KeyUp : Input::KeyDown;
}

// The arrow that walks the footprint at `p` into the exit segment it
// reached (within 4 pixels, overlapping its extent by 8): toward an upright
// segment's x, or a level one's y.
inline int32_t ArrowIntoExit(const std::vector<FloorPlan::Segment>& exits, const FloorPlan::Pose& p, int members) {
    const FloorPlan::Box b = FloorPlan::Footprint(p.formation, members, p.x, p.y);
    for (const FloorPlan::Segment& s : exits) {
        const double x0 = std::min<double>(s.x1, s.x2), x1 = std::max<double>(s.x1, s.x2);
        const double y0 = std::min<double>(s.y1, s.y2), y1 = std::max<double>(s.y1, s.y2);
        if (x0 == x1 && std::min(b.y1, y1) - std::max(b.y0, y0) >= 8 && std::max({b.x0 - x0, 0.0, x0 - b.x1}) <= 4)
            return x0 >= (b.x0 + b.x1) / 2 ? Input::KeyRight : Input::KeyLeft;
        if (y0 == y1 && std::min(b.x1, x1) - std::max(b.x0, x0) >= 8 && std::max({b.y0 - y0, 0.0, y0 - b.y1}) <= 4)
            return y0 >= (b.y0 + b.y1) / 2 ? Input::KeyUp : Input::KeyDown;
    }
    return 0;
}

// A search's path (a pose a frame) as waypoints where the frame's move
// changes (a leg moves the same way every frame: along an axis or at 45
// degrees), formation changes and turns of the order (R) where they come,
// and the end.
inline std::vector<Step> Legs(const FloorPlan::SearchResult& found) {
    std::vector<Step> legs;
    const auto& path = found.path;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i].formation != path[i - 1].formation) {
            legs.push_back({Kind::Formation, path[i].x, path[i].y, FormationKey(path[i].formation)});
            continue;
        }
        if (path[i].turns != path[i - 1].turns) {
            legs.push_back({Kind::Rotate, path[i].x, path[i].y, Input::KeyR});
            continue;
        }
        const bool last = i + 1 == path.size();
        if (!last && path[i + 1].formation == path[i].formation) {
            const double ax = path[i].x - path[i - 1].x, ay = path[i].y - path[i - 1].y;
            const double bx = path[i + 1].x - path[i].x, by = path[i + 1].y - path[i].y;
            if (ax == bx && ay == by) continue;
        }
        legs.push_back({Kind::Walk, path[i].x, path[i].y});
    }
    return legs;
}

// The route from checkpoint 0, or from `from`, to the exit in the stage's
// solved state; empty when the search finds no way.
inline std::vector<Step> MakeRoute(const Stage& stage, const FloorPlan::Pose* from = nullptr) {
    const FloorPlan::SearchResult found =
        FloorPlan::SearchExit(stage.level, stage.plan, stage.exits, *stage.ground, stage.solved, from);
    if (!found.reached) return {};
    std::vector<Step> route = Legs(found);
    if (stage.exits.empty()) {
        route.push_back({Kind::Face, found.at.x, found.at.y, Input::KeyUp});
        route.push_back({Kind::Attack, found.at.x, found.at.y, Input::KeySpace});
    } else {
        const int members = static_cast<int>(stage.plan.party.size());
        route.push_back({Kind::Push, found.at.x, found.at.y, ArrowIntoExit(stage.exits, found.at, members)});
    }
    return route;
}

// Rows "stage, step, kind, x, y" (header first) for people to read.
inline void WriteRoutes(const std::string& path, const std::vector<std::pair<std::string, std::vector<Step>>>& routes) {
    std::ofstream out(path, std::ios::binary);
    out << "stage\tstep\tkind\tx\ty\n";
    for (const auto& route : routes)
        for (std::size_t i = 0; i < route.second.size(); ++i)
            out << route.first << '\t' << i << '\t' << KindName(route.second[i].kind) << '\t' << route.second[i].x
                << '\t' << route.second[i].y << '\n';
}

// ---------------------------------------------------------------- planning

// What a step does once planned.
struct Action {
    enum class Kind { Walk, Tap, HoldFor, HoldUntil, WaitUntil } kind;
    double x = 0, y = 0;  // Walk
    int32_t key = 0;
    int frames = 0;              // HoldFor: how long; the Until kinds: the limit
    std::function<bool()> done;  // the Until kinds, read in the game
    std::string what;            // what a failed wait was for

    static Action WalkTo(double x, double y) { return {Kind::Walk, x, y, 0, 0, nullptr, ""}; }
    static Action Press(Kind kind, int32_t key, int frames = 0) { return {kind, 0, 0, key, frames, nullptr, ""}; }
    static Action Until(Kind kind, int32_t key, int frames, std::function<bool()> done, std::string what) {
        return {kind, 0, 0, key, frames, std::move(done), std::move(what)};
    }
};

// Where a planned step leaves the party, and what it made of the stage.
struct Planned {
    std::vector<Action> actions;
    FloorPlan::Pose end;
    FloorPlan::State effect;  // edits that the step's play makes
    int frames = 0;           // an estimate, for the limits of runs
    std::string failure;      // why it cannot be planned
};

// The stage as a step is planned: its level with the edits play has made,
// where the party stands, and the kinds of its members by party index.
struct World {
    const Stage* stage;
    FloorPlan::Level level;
    FloorPlan::Pose pose;
    std::vector<std::string> party;

    int IndexOf(const std::string& kind) const {
        for (std::size_t i = 0; i < party.size(); ++i)
            if (party[i] == kind) return static_cast<int>(i);
        return -1;
    }
    int Members() const { return static_cast<int>(party.size()); }
    // The Main-layer row of "name" or "name@x,y".
    const FloorPlan::Row* Find(const std::string& text) const {
        const FloorPlan::NameAt which = FloorPlan::ParseNameAt(text);
        for (const FloorPlan::Row* row : level.Main())
            if (row->at("name") == which.name &&
                (!which.placed || (FloorPlan::Number(*row, "x") == which.x && FloorPlan::Number(*row, "y") == which.y)))
                return row;
        return nullptr;
    }
};

// The kinds of a level table's party ("obj_character<N>" rows, by N).
inline std::vector<std::string> TableParty(const FloorPlan::Level& level) {
    std::map<int, std::string> byNumber;
    for (const FloorPlan::Row* row : level.Main()) {
        const std::string& name = row->at("name");
        const std::string prefix = "obj_character", kind = "class_character_";
        if (!FloorPlan::StartsWith(name, prefix) || name.size() == prefix.size() ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos ||
            !FloorPlan::StartsWith(row->at("class"), kind))
            continue;
        byNumber[std::stoi(name.substr(prefix.size()))] = row->at("class").substr(kind.size());
    }
    std::vector<std::string> party;
    for (const auto& member : byNumber) party.push_back(member.second);
    return party;
}

// Frames a walk waits for a formation it changes into.
constexpr int kFormationWait = 60;

// Keys tapped: released before and after.
inline void AddTap(Planned& p, int32_t key) { p.actions.push_back(Action::Press(Action::Kind::Tap, key)); }

// Walks along a search's path, with the formation keys where it changes.
inline void AddLegs(Planned& p, const FloorPlan::SearchResult& found, const FloorPlan::Pose& from) {
    FloorPlan::Pose at = from;
    for (const Step& leg : Legs(found)) {
        if (leg.kind == Kind::Rotate) {
            AddTap(p, leg.key);
            p.frames += 3;
            continue;
        }
        if (leg.kind == Kind::Formation) {
            AddTap(p, leg.key);
            const int formation = leg.key == Input::KeyE   ? FloorPlan::kV
                                  : leg.key == Input::KeyW ? FloorPlan::kC
                                                           : FloorPlan::kH;
            p.actions.push_back(Action::Until(
                Action::Kind::WaitUntil, 0, kFormationWait,
                [formation] {
                    const auto* c = Ambleroot::FindObject<class_controller>("obj_controller");
                    return c && c->GetFormation() == formation;
                },
                "the formation the walk takes"));
            p.frames += 3;
        } else {
            p.actions.push_back(Action::WalkTo(leg.x, leg.y));
            p.frames += static_cast<int>(std::ceil(std::max(std::abs(leg.x - at.x), std::abs(leg.y - at.y)) / 2));
            at.x = leg.x, at.y = leg.y;
        }
    }
    p.end = found.at;
}

// Route searches kept by everything they were made from: the stage, the
// route's step (its place in routes.tsv, its kind and arguments), the
// search's turn within the step, the world (the party's pose and kinds,
// every cell of the level's rows as play has edited them) and what the
// searches read of the generated files (the stage's ground, cell by cell,
// and its exit segments). The game plays the same from the same input, so
// a run plans the same steps in the same worlds as the run before it: the
// searches kept from one run (Save) serve the next (Load) without a search.
// A world not kept is searched, and kept: a table or a ground edited since
// is searched afresh. For a benchmark that times the game's frames, not the
// route search. A kept result holds what a plan reads of a search: reached,
// the pose reached, the depth and the path.
class KeptSearches {
public:
    // The search's key in world `w`: the step, its turn, the digest of the
    // step's kind and arguments, the world and the stage's generated files.
    static std::string Key(const RouteStep& step, int turn, const World& w) {
        Core::Fnv1a64 hash;
        const auto add = [&hash](const std::string& text) { hash.Add(text).Add("\t"); };
        add(step.kind);
        for (const std::string& arg : step.args) add(arg);
        hash.Add("\n");
        const uint64_t ground = w.stage->ground ? w.stage->ground->Digest() : 0;
        hash.Add(&ground, sizeof ground);
        for (const FloorPlan::Segment& exit : w.stage->exits) hash.Add(&exit, sizeof exit);
        hash.Add("\n");
        add(Exact(w.pose.x)), add(Exact(w.pose.y));
        add(std::to_string(w.pose.formation)), add(std::to_string(w.pose.turns));
        for (const std::string& kind : w.party) add(kind);
        for (const FloorPlan::Row& row : w.level.objects) {
            hash.Add("\n");
            for (const auto& cell : row) add(cell.first), add(cell.second);
        }
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash.value));
        // Words without spaces ("the default route" has some).
        std::string place = step.place;
        std::replace(place.begin(), place.end(), ' ', '_');
        return w.stage->plan.name + ' ' + place + ' ' + std::to_string(turn) + ' ' + digest;
    }
    // The kept result of the key, else `search`'s, kept.
    template <class Search>
    FloorPlan::SearchResult Find(const std::string& key, Search search) {
        used_.insert(key);
        const auto kept = kept_.find(key);
        if (kept != kept_.end()) return kept->second;
        ++made_;
        FloorPlan::SearchResult found = search();
        found.seen.clear();
        kept_[key] = found;
        return found;
    }
    // Searches made since the last Load (none kept for them).
    int Made() const { return made_; }
    // Keys asked for since the last Load.
    std::size_t Asked() const { return used_.size(); }
    std::size_t Size() const { return kept_.size(); }
    // Drops the kept searches that no Find asked for since the last Load.
    void ForgetUnused() {
        for (auto kept = kept_.begin(); kept != kept_.end();)
            kept = used_.count(kept->first) ? std::next(kept) : kept_.erase(kept);
    }

    // A line a search: the key's four words, reached, depth, and the path's
    // poses (x y formation turns each; the last is the pose reached).
    void Save(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        for (const auto& kept : kept_) {
            out << kept.first << ' ' << kept.second.reached << ' ' << kept.second.depth << ' '
                << kept.second.path.size();
            for (const FloorPlan::Pose& p : kept.second.path)
                out << ' ' << Exact(p.x) << ' ' << Exact(p.y) << ' ' << p.formation << ' ' << p.turns;
            out << '\n';
        }
    }
    // False, and nothing kept, without a readable file of Save's lines.
    bool Load(const std::string& path) {
        kept_.clear(), used_.clear(), made_ = 0;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string stage, place, turn, digest;
            FloorPlan::SearchResult found;
            std::size_t poses = 0;
            words >> stage >> place >> turn >> digest >> found.reached >> found.depth >> poses;
            // A path is a frame a pose: no route leg takes an hour.
            if (!words || poses > kMostPoses) return kept_.clear(), false;
            for (std::size_t i = 0; i < poses && words; ++i) {
                FloorPlan::Pose p;
                words >> p.x >> p.y >> p.formation >> p.turns;
                if (p.formation < FloorPlan::kH || p.formation > FloorPlan::kC || p.turns < 0)
                    return kept_.clear(), false;
                found.path.push_back(p);
            }
            if (!words) return kept_.clear(), false;
            if (!found.path.empty()) found.at = found.path.back();
            kept_[stage + ' ' + place + ' ' + turn + ' ' + digest] = std::move(found);
        }
        return true;
    }

private:
    static std::string Exact(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", v);
        return text;
    }
    static constexpr std::size_t kMostPoses = 60 * 60 * 60;
    std::map<std::string, FloorPlan::SearchResult> kept_;
    std::set<std::string> used_;
    int made_ = 0;
};

// A walk to where `goal` holds, then the exact point (x, y) for the
// controller when given. The search comes from `kept` under `key` when
// given.
inline bool AddSearch(Planned& p, const World& w, const FloorPlan::Obstacles& obstacles, const FloorPlan::Goal& goal,
                      const std::string& what, KeptSearches* kept = nullptr, const std::string& key = "") {
    // The route's own steps turn the order (R); the walks between them do not,
    // and hold one arrow at a time.
    const auto search = [&] {
        return FloorPlan::Search(obstacles, w.Members(), w.pose, goal, FloorPlan::AllFormations(), false, true);
    };
    const FloorPlan::SearchResult found = kept ? kept->Find(key, search) : search();
    if (!found.reached) {
        p.failure = "no way to " + what;
        return false;
    }
    AddLegs(p, found, w.pose);
    return true;
}

// From where the search stopped (within 4 px) to the exact point: along x,
// then along y.
inline void AddExactWalk(Planned& p, double x, double y) {
    p.frames += static_cast<int>(std::ceil((std::abs(x - p.end.x) + std::abs(y - p.end.y)) / 2));
    if (x != p.end.x && y != p.end.y) p.actions.push_back(Action::WalkTo(x, p.end.y));
    p.actions.push_back(Action::WalkTo(x, y));
    p.end.x = x, p.end.y = y;
}

inline int Count(const std::string& text) { return std::stoi(text); }

// Game reads the Until actions make (null-safe: nothing found, not done).
inline const Orvane::Sprite* LiveSprite(const std::string& name) { return Ambleroot::FindObject<Orvane::Sprite>(name); }

// The live object of a table row of a repeated name: the one nearest the
// row's place (doors and fences do not move).
inline Orvane::GameObject* LiveAt(const std::string& name, double x, double y) {
    std::vector<Orvane::GameObject*> found;
    Orvane::GetCurrentLevelObjectsByName(name, found);
    Orvane::GameObject* best = nullptr;
    double bestDistance = 1e18;
    for (Orvane::GameObject* object : found) {
        if (!object) continue;
        const double d = std::abs(object->GetPositionX() - x) + std::abs(object->GetPositionY() - y);
        if (d < bestDistance) best = object, bestDistance = d;
    }
    return best;
}

inline class_enemy* LiveGuard(const std::string& name, double homeX, double homeY) {
    std::vector<Orvane::GameObject*> found;
    Orvane::GetCurrentLevelObjectsByName(name, found);
    for (Orvane::GameObject* object : found) {
        auto* guard = dynamic_cast<class_enemy*>(object);
        if (guard && guard->GetHome().x == static_cast<float>(static_cast<int>(homeX)) &&
            guard->GetHome().y == static_cast<float>(static_cast<int>(homeY)))
            return guard;
    }
    return nullptr;
}

constexpr double kRouteMargin = 3;  // px between a route's party and any body
constexpr int kThrowWait = 150;     // a rock flies 224 px at 3 px a frame
constexpr int kFrameLimit = 60;     // a push's cell, a door's opening, a formation key
constexpr int kLureWait = 240;      // gold lands, the guard sees it and walks to it
constexpr int kVolleyWait = 130;    // a shooter fires every 2 s
// Between a pusher and what it walks into: the search stops within 4 px
// of a spot on its 8 px grid, and a body 1 px from another touches it.
constexpr double kGap = 6;
// A boulder this close to a switch's centre on both axes presses it: its
// box (14 px each way) meets the switch's core (its 16 px less the 10 px
// margin the switch keeps).
constexpr double kOnSwitch = 20;

// Where a member stands to walk into a body's box the way `d`: in line
// with the body's centre (x, y), its 32 px square kGap short of the box.
inline std::pair<double, double> Behind(const FloorPlan::Box& box, std::pair<int, int> d, double x, double y) {
    const double half = FloorPlan::kMember / 2;
    return {d.first > 0   ? box.x0 - half - kGap
            : d.first < 0 ? box.x1 + half + kGap
                          : x,
            d.second > 0   ? box.y0 - half - kGap
            : d.second < 0 ? box.y1 + half + kGap
                           : y};
}

// Whether the game shows a step's lasting effect: a lever thrown (frame
// 1), a boulder at or past its place, a door off its closed frame, a lured
// guard gone (it walked over a trap). Null for steps without one (walks,
// formations and waits are played again after a respawn, and so are lures
// whose guard lives).
inline std::function<bool()> EffectShown(const RouteStep& step) {
    const std::vector<std::string>& a = step.args;
    if (step.kind == "throw" && (a.size() == 2 || a.size() == 3)) {
        const std::string name = a[0];
        return [name] {
            const Orvane::Sprite* lever = LiveSprite(name);
            return lever && lever->GetCurrentFrameIndex() == 1;
        };
    }
    if (step.kind == "push" && a.size() == 3) {
        const std::string name = a[0];
        const std::pair<int, int> d = FloorPlan::Direction(a[1]);
        const std::pair<double, double> to = FloorPlan::ParsePoint(a[2]);
        return [name, d, to] {
            const Orvane::Sprite* b = LiveSprite(name);
            return b && (b->GetPositionX() - to.first) * d.first >= 0 &&
                   (b->GetPositionY() - to.second) * d.second >= 0;
        };
    }
    if (step.kind == "open" && a.size() == 2) {
        const FloorPlan::NameAt door = FloorPlan::ParseNameAt(a[0]);
        return [door] {
            const auto* sprite = dynamic_cast<const Orvane::Sprite*>(LiveAt(door.name, door.x, door.y));
            return sprite && sprite->GetCurrentFrameIndex() != 0;
        };
    }
    if (step.kind == "lure" && (a.size() == 3 || a.size() == 4)) {
        const FloorPlan::NameAt guard = FloorPlan::ParseNameAt(a[0]);
        return [guard] {
            return guard.placed ? LiveGuard(guard.name, guard.x, guard.y) == nullptr
                                : LiveSprite(guard.name) == nullptr;
        };
    }
    return nullptr;
}

// One step being planned: the step, the world it starts from, what stands
// in the party's way there, and the plan so far.
struct StepPlan {
    const RouteStep& step;
    const World& w;
    const FloorPlan::Obstacles obstacles;
    KeptSearches* kept;
    int searches = 0;  // made so far
    Planned p;

    // A route keeps 3 px clear of bodies: the driver stops within a pixel of
    // each waypoint.
    StepPlan(const RouteStep& s, const World& world, KeptSearches* keptSearches = nullptr)
        : step(s), w(world), obstacles(world.level, *world.stage->ground, kRouteMargin), kept(keptSearches) {
        p.end = w.pose;
    }
    const std::vector<std::string>& Args() const { return step.args; }
    // False, the plan failed with the step's place.
    bool Fail(const std::string& what) {
        p.failure = step.place + ": " + step.kind + ": " + what;
        return false;
    }
    bool Need(std::size_t n, const std::string& what) { return Args().size() == n || Fail("needs " + what); }
    // A walk to where `goal` holds.
    bool SearchTo(const FloorPlan::Obstacles& over, const FloorPlan::Goal& goal, const std::string& what) {
        const std::string key = kept ? KeptSearches::Key(step, searches, w) : "";
        ++searches;
        return AddSearch(p, w, over, goal, what, kept, key) || Fail(p.failure);
    }
    // A walk of the controller to the point x,y.
    bool WalkTo(const std::string& point, const FloorPlan::Obstacles& over) {
        const std::pair<double, double> to = FloorPlan::ParsePoint(point);
        if (!SearchTo(over, FloorPlan::MemberAtGoal(to.first, to.second, 0, w.Members()), point)) return false;
        AddExactWalk(p, to.first, to.second);
        return true;
    }
    // The member of the kind walks up behind the body's row, facing it,
    // then holds the arrow that way until the step's effect shows.
    bool WalkInto(const FloorPlan::Row& body, const std::string& kind, const std::string& facing, int limit) {
        const int member = w.IndexOf(kind);
        if (member < 0) return Fail("no " + kind + " in the party");
        const std::pair<int, int> d = FloorPlan::Direction(facing);
        const std::pair<double, double> spot =
            Behind(FloorPlan::RowBox(w.level, body), d, FloorPlan::Number(body, "x"), FloorPlan::Number(body, "y"));
        if (!SearchTo(obstacles, FloorPlan::MemberAtGoal(spot.first, spot.second, member, w.Members()),
                      "behind " + body.at("name")))
            return false;
        const std::pair<double, double> place = FloorPlan::PlaceOf(p.end.formation, member);
        AddExactWalk(p, spot.first - place.first, spot.second - place.second);
        p.actions.push_back(Action::Until(Action::Kind::HoldUntil, ArrowKey(facing), limit, EffectShown(step),
                                          step.kind + " " + Args()[0]));
        return true;
    }
    void Wait(int frames, std::function<bool()> done, const std::string& what) {
        p.actions.push_back(Action::Until(Action::Kind::WaitUntil, 0, frames, std::move(done), what));
    }
};

inline bool PlanWalk(StepPlan& s) {
    if (!s.Need(1, "x,y")) return false;
    if (s.step.kind == "walk") return s.WalkTo(s.Args()[0], s.obstacles);
    // The lanes are crossed between volleys.
    FloorPlan::Level open = s.w.level;
    open.objects.erase(std::remove_if(open.objects.begin(), open.objects.end(),
                                      [](const FloorPlan::Row& r) { return r.at("class") == "class_arrowBlock"; }),
                       open.objects.end());
    return s.WalkTo(s.Args()[0], FloorPlan::Obstacles(open, *s.w.stage->ground, kRouteMargin));
}

inline bool PlanExit(StepPlan& s) {
    const std::vector<FloorPlan::Segment>& exits = s.w.stage->exits;
    if (exits.empty()) return s.Fail("the stage has no exit segments (throw at its lever)");
    if (!s.SearchTo(s.obstacles, FloorPlan::ExitGoal(exits, s.w.Members()), "the exit")) return false;
    const int32_t arrow = ArrowIntoExit(exits, s.p.end, s.w.Members());
    if (!arrow) return s.Fail("no arrow leads into the exit");
    s.p.actions.push_back(Action::Press(Action::Kind::HoldFor, arrow, kPushFrames));
    s.p.frames += kPushFrames;
    return true;
}

inline bool PlanThrow(StepPlan& s) {
    const std::vector<std::string>& a = s.Args();
    if (a.size() != 3 && !s.Need(2, "a lever, a facing and maybe the line across")) return false;
    const FloorPlan::Row* lever = s.w.Find(a[0]);
    const int gob = s.w.IndexOf("gob");
    if (!lever || gob < 0) return s.Fail("no " + a[0] + " or no gob in the party");
    const double x = FloorPlan::Number(*lever, "x"), y = FloorPlan::Number(*lever, "y");
    const bool across = a.size() == 3;
    std::vector<double> line{0};
    if (across) line = FloorPlan::Numbers(a[2], {"a throw's line across", 0}, "the line across");
    if (line.size() != 1) return s.Fail("the line across is one number: " + a[2]);
    const bool upright = FloorPlan::Direction(a[1]).first == 0;
    if (across && std::abs(line[0] - (upright ? x : y)) > FloorPlan::kLeverHalf)
        return s.Fail("the line " + a[2] + " misses " + a[0] + "'s box");
    const double aimX = across && upright ? line[0] : x, aimY = across && !upright ? line[0] : y;
    if (!s.SearchTo(s.obstacles, FloorPlan::ThrowGoal(s.obstacles, aimX, aimY, a[1], gob, s.w.Members()),
                    "a throw at " + a[0]))
        return false;
    AddTap(s.p, ArrowKey(a[1]));
    AddTap(s.p, Input::KeySpace);
    s.Wait(kThrowWait, EffectShown(s.step), a[0] + " thrown");
    s.p.frames += 6 + kThrowWait / 2;
    if (s.w.level.Find(a[0] + "Destroy")) s.p.effect.push_back({FloorPlan::Edit::Kind::Gone, a[0] + "Destroy"});
    return true;
}

inline bool PlanPush(StepPlan& s) {
    if (!s.Need(3, "a boulder, a facing and the boulder's place x,y")) return false;
    const std::vector<std::string>& a = s.Args();
    const FloorPlan::Row* boulder = s.w.Find(a[0]);
    if (!boulder) return s.Fail("no " + a[0]);
    const std::pair<int, int> d = FloorPlan::Direction(a[1]);
    const double dx = FloorPlan::ParsePoint(a[2]).first - FloorPlan::Number(*boulder, "x");
    const double dy = FloorPlan::ParsePoint(a[2]).second - FloorPlan::Number(*boulder, "y");
    const double cells = (dx * d.first + dy * d.second) / 16;
    if (dx * d.second != 0 || dy * d.first != 0 || cells < 0 || cells != std::floor(cells))
        return s.Fail("the place is not whole cells ahead of the boulder");
    if (!s.WalkInto(*boulder, "golem", a[1], kFrameLimit * static_cast<int>(cells + 1))) return false;
    s.p.frames += 12 * static_cast<int>(cells) + 4;
    s.p.end.x += dx, s.p.end.y += dy;
    const std::pair<double, double> to = FloorPlan::ParsePoint(a[2]);
    s.p.effect.push_back({FloorPlan::Edit::Kind::Moved, a[0], false, 0, 0, to.first, to.second});
    // A boulder left on a floor switch holds it pressed: its fence goes.
    for (const FloorPlan::Row* row : s.w.level.Main()) {
        const std::string fence = row->at("name") + "Disappear";
        if (row->at("class") == "class_switch" && s.w.Find(fence) &&
            std::abs(FloorPlan::Number(*row, "x") - to.first) < kOnSwitch &&
            std::abs(FloorPlan::Number(*row, "y") - to.second) < kOnSwitch)
            s.p.effect.push_back({FloorPlan::Edit::Kind::Gone, fence});
    }
    return true;
}

inline bool PlanOpen(StepPlan& s) {
    if (!s.Need(2, "a door@x,y and a facing")) return false;
    const FloorPlan::Row* door = s.w.Find(s.Args()[0]);
    if (!door) return s.Fail("no " + s.Args()[0]);
    if (!s.WalkInto(*door, "monkey", s.Args()[1], kFrameLimit)) return false;
    s.p.frames += 10;
    // The door swings away from the monkey.
    const std::pair<int, int> d = FloorPlan::Direction(s.Args()[1]);
    FloorPlan::Edit open{FloorPlan::Edit::Kind::Open, door->at("name"), true, FloorPlan::Number(*door, "x"),
                         FloorPlan::Number(*door, "y")};
    open.frame = d.first > 0 || d.second < 0 ? 1 : 2;
    s.p.effect.push_back(open);
    return true;
}

inline bool PlanFormation(StepPlan& s) {
    const std::vector<std::string>& a = s.Args();
    if (a.size() != 1 || (a[0] != "H" && a[0] != "V" && a[0] != "C")) return s.Fail("needs H, V or C");
    const int f = a[0] == "V" ? FloorPlan::kV : a[0] == "C" ? FloorPlan::kC : FloorPlan::kH;
    const FloorPlan::Box b = FloorPlan::Footprint(f, s.w.Members(), s.w.pose.x, s.w.pose.y);
    if (FloorPlan::Obstacles(s.w.level, *s.w.stage->ground).Blocked(b) ||
        !Ambleroot::GroundTakesFormation(s.obstacles.ground(), static_cast<float>(b.x0), static_cast<float>(b.y0),
                                         static_cast<float>(b.x1), static_cast<float>(b.y1)))
        return s.Fail("it does not fit");
    AddTap(s.p, FormationKey(f));
    s.Wait(
        kFrameLimit,
        [f] {
            const auto* c = Ambleroot::FindObject<class_controller>("obj_controller");
            return c && c->GetFormation() == f;
        },
        "the formation " + a[0]);
    s.p.frames += 4;
    s.p.end.formation = f;
    return true;
}

inline bool PlanRotate(StepPlan& s) {
    AddTap(s.p, Input::KeyR);
    s.p.frames += 3;
    return true;
}

inline bool PlanLure(StepPlan& s) {
    const std::vector<std::string>& a = s.Args();
    if (a.size() != 4 && !s.Need(3, "a guard, x,y, a facing and maybe the trap it falls in")) return false;
    // The guard by its home, the table's place: one that chased the party
    // rests a few pixels off it.
    const World asPlaced{s.w.stage, s.w.stage->level, s.w.pose, s.w.party};
    const FloorPlan::Row* guard = asPlaced.Find(a[0]);
    if (!guard || s.w.IndexOf("lep") < 0) return s.Fail("no " + a[0] + " or no lep in the party");
    if (!s.WalkTo(a[1], s.obstacles)) return false;
    AddTap(s.p, ArrowKey(a[2]));
    AddTap(s.p, Input::KeySpace);
    const std::string name = guard->at("name");
    const double hx = FloorPlan::Number(*guard, "x"), hy = FloorPlan::Number(*guard, "y");
    s.Wait(
        kLureWait,
        [name, hx, hy] {
            const class_enemy* g = LiveGuard(name, hx, hy);
            return g && (g->IsLured() || g->IsEating());
        },
        a[0] + " lured");
    s.p.frames += 6 + kLureWait / 2;
    // A second gold for the same guard finds it gone already.
    if (s.w.Find(a[0])) s.p.effect.push_back({FloorPlan::Edit::Kind::Gone, name, true, hx, hy});
    // The trap the guard falls in holds it (frame 1): the way over it is open.
    if (a.size() == 4) {
        const FloorPlan::State trap = FloorPlan::ParseState("open " + a[3]);
        if (!s.w.Find(a[3])) return s.Fail("no " + a[3]);
        s.p.effect.insert(s.p.effect.end(), trap.begin(), trap.end());
    }
    return true;
}

inline bool PlanVolley(StepPlan& s) {
    if (!s.Need(2, "a shooter and frames")) return false;
    const FloorPlan::Row* row = s.w.Find(s.Args()[0]);
    if (!row || row->at("class") != "class_arrowBlock") return s.Fail("no shooter " + s.Args()[0]);
    const std::string name = row->at("name");
    const double x = FloorPlan::Number(*row, "x"), y = FloorPlan::Number(*row, "y");
    // The timer counts down from the period (below 0 before a shot); a shot
    // sets it back up.
    auto last = std::make_shared<float>(std::numeric_limits<float>::infinity());
    s.Wait(
        kVolleyWait,
        [name, x, y, last] {
            const auto* shooter = dynamic_cast<const class_arrowBlock*>(LiveAt(name, x, y));
            if (!shooter) return false;
            const bool up = shooter->GetTimer() > *last;
            *last = shooter->GetTimer();
            return up;
        },
        name + " firing");
    s.Wait(Count(s.Args()[1]), nullptr, "");
    s.p.frames += kVolleyWait / 2 + Count(s.Args()[1]);
    return true;
}

inline bool PlanWait(StepPlan& s) {
    if (!s.Need(1, "frames")) return false;
    s.Wait(Count(s.Args()[0]), nullptr, "");
    s.p.frames += Count(s.Args()[0]);
    return true;
}

// A step planned from the world: its actions, where it leaves the party and
// what it makes of the stage; `failure` says why it cannot be planned. Its
// searches come from `kept` when given.
inline Planned PlanStep(const RouteStep& step, const World& w, KeptSearches* kept = nullptr) {
    static const std::map<std::string, bool (*)(StepPlan&)> kPlanners = {
        {"walk", PlanWalk},           {"cross", PlanWalk},    {"exit", PlanExit},     {"throw", PlanThrow},
        {"push", PlanPush},           {"open", PlanOpen},     {"rotate", PlanRotate}, {"lure", PlanLure},
        {"formation", PlanFormation}, {"volley", PlanVolley}, {"wait", PlanWait},
    };
    StepPlan s(step, w, kept);
    const auto planner = kPlanners.find(step.kind);
    if (planner == kPlanners.end())
        s.Fail("not a kind of step");
    else
        planner->second(s);
    return s.p;
}

// The route played on the tables from checkpoint 0 in the stage's first
// state: each step planned where the last left the party, its effect made
// an edit. `frames` sums the steps' estimates; `failure` names the first
// step that cannot be planned.
struct DryRunResult {
    int frames = 0;
    std::string failure;
    std::vector<Planned> steps;
};

inline DryRunResult DryRun(const Stage& stage, KeptSearches* kept = nullptr) {
    DryRunResult result;
    FloorPlan::State state;
    World w{&stage, stage.level, {}, TableParty(stage.level)};
    const FloorPlan::Row* start = stage.level.Find("obj_checkpoint0");
    w.pose = {FloorPlan::Number(*start, "x"), FloorPlan::Number(*start, "y"), FloorPlan::kH};
    for (const RouteStep& step : stage.route) {
        w.level = FloorPlan::Applied(stage.level, state);
        Planned planned = PlanStep(step, w, kept);
        if (!planned.failure.empty()) {
            result.failure = planned.failure;
            return result;
        }
        result.frames += planned.frames;
        state.insert(state.end(), planned.effect.begin(), planned.effect.end());
        w.pose = planned.end;
        // R moves every member one place on, the last to the lead.
        if (step.kind == "rotate") std::rotate(w.party.rbegin(), w.party.rbegin() + 1, w.party.rend());
        result.steps.push_back(std::move(planned));
    }
    return result;
}

// ---------------------------------------------------------------- the live game

// The stage's state as the game shows it: for each Main-layer row that can
// block, the live object gone (destroyed, or hidden when the table shows
// it), moved, or a door off its closed frame. Guards are told apart by
// their homes, other repeated names by where their rows place them.
inline FloorPlan::State StateOf(const Stage& stage) {
    FloorPlan::State state;
    for (const FloorPlan::Row* row : stage.level.Main()) {
        const std::string& name = row->at("name");
        const std::string& body = row->at("body");
        if ((body != "G" && body != "GN") || FloorPlan::NeverBlocks(name) || row->at("class") == "class_arrowBlock")
            continue;
        const double x = FloorPlan::Number(*row, "x"), y = FloorPlan::Number(*row, "y");
        if (row->at("class") == "class_trap") {
            // One that holds a guard is open to walk over.
            const auto* trap = dynamic_cast<const Orvane::Sprite*>(LiveAt(name, x, y));
            const std::string& anim = trap ? trap->GetCurrentAnimationName() : std::string();
            if (trap && anim.size() >= 4 && anim.compare(anim.size() - 4, 4, "open") == 0 &&
                trap->GetCurrentFrameIndex() == 1)
                state.push_back({FloorPlan::Edit::Kind::Open, name, true, x, y});
            continue;
        }
        const Orvane::GameObject* live = row->at("class") == "class_enemy" ? LiveGuard(name, x, y) : LiveAt(name, x, y);
        if (!live || (!live->GetVisible() && row->at("visible") == "1")) {
            state.push_back({FloorPlan::Edit::Kind::Gone, name, true, x, y});
            continue;
        }
        const auto* sprite = dynamic_cast<const Orvane::Sprite*>(live);
        if (FloorPlan::StartsWith(name, "obj_door") && sprite && sprite->GetCurrentFrameIndex() != 0) {
            state.push_back({FloorPlan::Edit::Kind::Open, name, true, x, y});
            state.back().frame = sprite->GetCurrentFrameIndex();
        }
        if (live->GetPositionX() != x || live->GetPositionY() != y)
            state.push_back(
                {FloorPlan::Edit::Kind::Moved, name, true, x, y, live->GetPositionX(), live->GetPositionY()});
    }
    return state;
}

// The live party's kinds by party index, and its pose.
inline World LiveWorld(const Stage& stage, const class_controller& controller) {
    World w{&stage, FloorPlan::Applied(stage.level, StateOf(stage)), {}, {}};
    w.pose = {controller.GetPositionX(), controller.GetPositionY(), controller.GetFormation()};
    w.party.assign(static_cast<std::size_t>(controller.GetPartyCount()), "");
    for (int32_t i = 0; i < controller.GetPartyCount(); ++i) {
        const class_character* member = controller.GetMember(i);
        const int index = member ? member->GetPartyIndex() : -1;
        if (index >= 0 && index < controller.GetPartyCount())
            w.party[static_cast<std::size_t>(index)] = member->GetKindName();
    }
    return w;
}

class Driver {
public:
    // A party that fell respawns again in the next update (the cell under
    // a member's centre is read before the move shows), which drops the
    // keys held then: after a respawn keys wait this many frames.
    static constexpr int kRespawnRest = 3;

    // Its searches come from `kept` when given.
    explicit Driver(const Stage& stage, KeptSearches* kept = nullptr) : stage_(stage), kept_(kept) {}

    bool Finished() const { return next_ >= stage_.route.size() && actions_.empty() && held_.empty(); }
    const std::string& Failure() const { return failure_; }
    int Respawns() const { return respawns_; }

    // Sets the keys for the coming frame. False once the driver has failed.
    bool BeforeFrame(ft::FakeInput& input) {
        if (!failure_.empty()) return false;
        ++frame_;
        const class_controller* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        if (!controller) return Hold(input, {}), true;
        const double x = controller->GetPositionX(), y = controller->GetPositionY();
        if (seen_ && std::abs(x - lastX_) + std::abs(y - lastY_) > 8) {
            if (++respawns_ > 3) return Fail("more than 3 respawns", x, y);
            next_ = 0, actions_.clear();
            restUntil_ = frame_ + kRespawnRest;
        }
        seen_ = true, lastX_ = x, lastY_ = y;
        if (frame_ < restUntil_) return Hold(input, {}), true;
        std::vector<int32_t> keys;
        while (true) {
            if (actions_.empty()) {
                if (next_ >= stage_.route.size()) break;
                if (!PlanNext(*controller)) return false;
                continue;
            }
            Action& a = actions_.front();
            if (a.kind == Action::Kind::Walk) {
                if (std::abs(a.x - x) > FloorPlan::kReached) keys.push_back(a.x > x ? Input::KeyRight : Input::KeyLeft);
                if (std::abs(a.y - y) > FloorPlan::kReached) keys.push_back(a.y > y ? Input::KeyUp : Input::KeyDown);
                if (keys.empty()) {
                    Pop();
                    continue;
                }
                const double distance = std::abs(a.x - x) + std::abs(a.y - y);
                if (distance < best_) {
                    best_ = distance, stuck_ = 0;
                } else if (++stuck_ >= kFrameLimit) {
                    return Fail("no progress for 60 frames toward (" + Text(a.x, a.y) + ")", x, y, keys.front());
                }
                break;
            }
            if (a.kind == Action::Kind::WaitUntil) {
                if (a.done && a.done()) {
                    Pop();
                    continue;
                }
                if (++stepFrames_ > a.frames) {
                    if (a.done) return Fail("waited " + std::to_string(a.frames) + " frames for " + a.what, x, y);
                    Pop();
                    continue;
                }
                break;
            }
            // A key of its own: nothing held first, then the key, then a
            // frame released.
            const bool alone = held_.size() == 1 && held_.front() == a.key;
            if (!held_.empty() && !alone) break;
            const bool holding = a.kind == Action::Kind::Tap       ? stepFrames_ < 1
                                 : a.kind == Action::Kind::HoldFor ? stepFrames_ < a.frames
                                                                   : !a.done();
            if (holding) {
                if (a.kind == Action::Kind::HoldUntil && stepFrames_ >= a.frames)
                    return Fail("held " + std::to_string(a.frames) + " frames for " + a.what, x, y, a.key);
                keys.push_back(a.key);
                ++stepFrames_;
                break;
            }
            if (!held_.empty()) break;
            Pop();
        }
        Hold(input, keys);
        return true;
    }

    // The failure's text: stage, frame, step, position and held key.
    std::string Describe(const std::string& what, double x, double y, int32_t key) const {
        const std::size_t step = next_ ? next_ - 1 : 0;
        const std::string place = step < stage_.route.size() ? stage_.route[step].place : "";
        char text[512];
        std::snprintf(text, sizeof text, "%s: %s at frame %d, step %s, controller at (%g,%g), key %d",
                      stage_.plan.name.c_str(), what.c_str(), frame_, place.c_str(), x, y, key);
        return text;
    }

private:
    static std::string Text(double x, double y) {
        char text[64];
        std::snprintf(text, sizeof text, "%g,%g", x, y);
        return text;
    }
    // Plans the next step of the route from the game as it stands; a step
    // whose effect the game already shows (after a respawn) is passed.
    bool PlanNext(const class_controller& controller) {
        const RouteStep& step = stage_.route[next_++];
        const std::function<bool()> shown = EffectShown(step);
        if (shown && shown()) return true;
        Planned planned = PlanStep(step, LiveWorld(stage_, controller), kept_);
        if (!planned.failure.empty())
            return Fail(planned.failure, controller.GetPositionX(), controller.GetPositionY());
        actions_.assign(planned.actions.begin(), planned.actions.end());
        ResetProgress();
        return true;
    }
    void Pop() {
        actions_.erase(actions_.begin());
        ResetProgress();
    }
    // Holds exactly the keys given.
    void Hold(ft::FakeInput& input, const std::vector<int32_t>& keys) {
        for (int32_t key : held_)
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) input.Hold(Input::KeyToVirtualKey[key], false);
        for (int32_t key : keys) input.Hold(Input::KeyToVirtualKey[key]);
        held_ = keys;
    }
    bool Fail(const std::string& what, double x, double y, int32_t key = 0) {
        failure_ = Describe(what, x, y, key);
        return false;
    }
    void ResetProgress() { best_ = 1e18, stuck_ = 0, stepFrames_ = 0; }

    const Stage& stage_;
    KeptSearches* kept_;
    std::vector<Action> actions_;
    std::size_t next_ = 0;
    int frame_ = 0, respawns_ = 0, stuck_ = 0, stepFrames_ = 0;
    double best_ = 1e18, lastX_ = 0, lastY_ = 0;
    bool seen_ = false;
    std::vector<int32_t> held_;  // the keys held in the last frame
    int restUntil_ = 0;          // no key before this frame
    std::string failure_;
};

}  // namespace rd
