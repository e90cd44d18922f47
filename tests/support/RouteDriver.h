#pragma once
// Routes through the stages and a driver that walks the party along them.
//
// A route is the floor-plan search's path (FloorPlan.h) merged into
// axis-aligned waypoints, then a push into the exit (the arrow that leads
// into the nearest exit segment, held for kPushFrames); finalS4a instead
// faces up and attacks from its throw point (the rock hits the lever,
// whose bridge ends the stage).
//
//   rd::Stages stages(AMBLE_LEVELS, "Resources");
//   rd::Driver driver(stages.Get("finalS1"));
//   while (...) { driver.BeforeFrame(input); gt::StepFrame(*game, gt::kFrame); }
//
// The driver holds one key at a time: each frame it reads "obj_controller"'s
// position and holds the arrow toward the current waypoint along the axis
// that still differs by more than 1 pixel, then takes the next waypoint. A
// jump of more than 8 pixels in one frame is a respawn: it searches again
// from where the party stands (more than 3 fail). No progress toward a
// waypoint for 60 frames fails. Same game and inputs: same frames.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_class_controller.h"
#include "FakeInput.h"
#include "FloorPlan.h"
#include "Internal_Keyboard.h"

namespace rd {

enum class Kind { Walk, Push, Face, Attack };

inline const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Walk: return "walk";
    case Kind::Push: return "push";
    case Kind::Face: return "face";
    default: return "attack";
    }
}

struct Step {
    Kind kind;
    double x, y;      // walk: the waypoint; push: where the push starts
    int32_t key = 0;  // push and face: the arrow held
};

// Frames a push into an exit holds its arrow.
constexpr int kPushFrames = 20;

// A stage as the search sees it.
struct Stage {
    FloorPlan::Level level;
    FloorPlan::Plan plan;
    std::vector<FloorPlan::Segment> exits;  // from the generated Main layer file
    std::shared_ptr<FloorPlan::Ground> ground;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The 13 stages of floorplans.tsv, read from the committed tables and the
// generated files under `resources`; only the one named `only` when given
// (a test that plays one stage reads no other stage's tile maps).
class Stages {
public:
    Stages(const std::string& levelsFolder, const std::string& resources, const std::string& only = "") {
        const std::vector<FloorPlan::Level> levels = FloorPlan::ReadLevels(levelsFolder);
        for (const FloorPlan::Plan& plan : FloorPlan::ReadPlans(levelsFolder)) {
            if (!only.empty() && plan.name != only) continue;
            for (const FloorPlan::Level& level : levels) {
                if (level.number != plan.level) continue;
                Stage stage{level, plan, {}, nullptr};
                stage.exits = FloorPlan::ExitSegments(ReadText(resources + "/Layers Collisions/level" +
                                                               std::to_string(plan.level) + "_layer2.txt"));
                stage.ground = std::make_shared<FloorPlan::Ground>(level, resources);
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

// The arrow that walks the formation at (x, y) into the exit segment it
// reached (within 4 pixels, overlapping its extent by 8): toward an upright
// segment's x, or a level one's y.
inline int32_t ArrowIntoExit(const Stage& stage, double x, double y, int members) {
    const double left = x - 32.0 * (members - 1) - 16, right = x + 16, bottom = y - 16, top = y + 16;
    for (const FloorPlan::Segment& s : stage.exits) {
        const double x0 = std::min<double>(s.x1, s.x2), x1 = std::max<double>(s.x1, s.x2);
        const double y0 = std::min<double>(s.y1, s.y2), y1 = std::max<double>(s.y1, s.y2);
        if (x0 == x1 && std::min(top, y1) - std::max(bottom, y0) >= 8 &&
            std::max({left - x0, 0.0, x0 - right}) <= 4)
            return x0 >= (left + right) / 2 ? Input::KeyRight : Input::KeyLeft;
        if (y0 == y1 && std::min(right, x1) - std::max(left, x0) >= 8 &&
            std::max({bottom - y0, 0.0, y0 - top}) <= 4)
            return y0 >= (bottom + top) / 2 ? Input::KeyUp : Input::KeyDown;
    }
    return 0;
}

// The route from checkpoint 0, or from `from`; empty when the search finds
// no way.
inline std::vector<Step> MakeRoute(const Stage& stage, const std::pair<double, double>* from = nullptr) {
    const FloorPlan::SearchResult found =
        FloorPlan::SearchExit(stage.level, stage.plan, stage.exits, *stage.ground, from);
    std::vector<Step> route;
    if (!found.reached) return route;
    const auto& path = found.path;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        // A waypoint where the direction changes, and at the end.
        if (!last) {
            const double ax = path[i].first - path[i - 1].first, ay = path[i].second - path[i - 1].second;
            const double bx = path[i + 1].first - path[i].first, by = path[i + 1].second - path[i].second;
            if (ax == bx && ay == by) continue;
        }
        route.push_back({Kind::Walk, path[i].first, path[i].second});
    }
    if (stage.exits.empty()) {
        route.push_back({Kind::Face, found.x, found.y, Input::KeyUp});
        route.push_back({Kind::Attack, found.x, found.y, Input::KeySpace});
    } else {
        const int members = static_cast<int>(stage.plan.party.size());
        route.push_back({Kind::Push, found.x, found.y, ArrowIntoExit(stage, found.x, found.y, members)});
    }
    return route;
}

// Frames the route takes at 2 pixels a frame, with its push or throw.
inline int RouteFrames(const std::vector<Step>& route, double x, double y) {
    double frames = 0;
    for (const Step& step : route) {
        if (step.kind == Kind::Walk) {
            frames += (std::abs(step.x - x) + std::abs(step.y - y)) / 2;
            x = step.x, y = step.y;
        } else {
            frames += step.kind == Kind::Push ? kPushFrames : 1;
        }
    }
    return static_cast<int>(std::ceil(frames));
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

class Driver {
public:
    explicit Driver(const Stage& stage) : stage_(stage), route_(MakeRoute(stage)) {}

    const std::vector<Step>& Route() const { return route_; }
    bool Finished() const { return next_ >= route_.size() && held_ == 0; }
    const std::string& Failure() const { return failure_; }
    int Respawns() const { return respawns_; }

    // Sets the keys for the coming frame. False once the driver has failed.
    bool BeforeFrame(ft::FakeInput& input) {
        if (!failure_.empty()) return false;
        ++frame_;
        const class_controller* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        if (!controller) return Hold(input, 0), true;
        const double x = controller->GetPositionX(), y = controller->GetPositionY();
        if (seen_ && std::abs(x - lastX_) + std::abs(y - lastY_) > 8) {
            if (++respawns_ > 3) return Fail("more than 3 respawns", x, y);
            const std::pair<double, double> from{x, y};
            route_ = MakeRoute(stage_, &from);
            next_ = 0;
            if (route_.empty()) return Fail("no way from the respawn point", x, y);
            ResetProgress();
        }
        seen_ = true, lastX_ = x, lastY_ = y;
        int32_t key = 0;
        while (next_ < route_.size()) {
            const Step& step = route_[next_];
            if (step.kind == Kind::Walk) {
                if (std::abs(step.x - x) > 1) {
                    key = step.x > x ? Input::KeyRight : Input::KeyLeft;
                } else if (std::abs(step.y - y) > 1) {
                    key = step.y > y ? Input::KeyUp : Input::KeyDown;
                } else {
                    ++next_, ResetProgress();
                    continue;
                }
                const double distance = std::abs(step.x - x) + std::abs(step.y - y);
                if (distance < best_) {
                    best_ = distance, stuck_ = 0;
                } else if (++stuck_ >= 60) {
                    return Fail("no progress for 60 frames", x, y, key);
                }
                break;
            }
            // Push, face and attack: the key for their frames, then released.
            const int frames = step.kind == Kind::Push ? kPushFrames : 1;
            if (stepFrames_ < frames && !(held_ && held_ != step.key)) {
                key = step.key;
                ++stepFrames_;
                break;
            }
            if (held_) break;  // one frame released between keys
            ++next_, ResetProgress();
        }
        Hold(input, key);
        return true;
    }

    // The failure's text: stage, frame, waypoint, position and held key.
    std::string Describe(const std::string& what, double x, double y, int32_t key) const {
        char text[256];
        std::snprintf(text, sizeof text, "%s: %s at frame %d, waypoint %zu (%g,%g), controller at (%g,%g), key %d",
                      stage_.plan.name.c_str(), what.c_str(), frame_, next_,
                      next_ < route_.size() ? route_[next_].x : 0.0, next_ < route_.size() ? route_[next_].y : 0.0,
                      x, y, key);
        return text;
    }

private:
    void Hold(ft::FakeInput& input, int32_t key) {
        if (held_ && held_ != key) input.Hold(Input::KeyToVirtualKey[held_], false);
        if (key) input.Hold(Input::KeyToVirtualKey[key]);
        held_ = key;
    }
    bool Fail(const std::string& what, double x, double y, int32_t key = 0) {
        failure_ = Describe(what, x, y, key);
        return false;
    }
    void ResetProgress() { best_ = 1e18, stuck_ = 0, stepFrames_ = 0; }

    const Stage& stage_;
    std::vector<Step> route_;
    std::size_t next_ = 0;
    int frame_ = 0, respawns_ = 0, stuck_ = 0, stepFrames_ = 0;
    double best_ = 1e18, lastX_ = 0, lastY_ = 0;
    bool seen_ = false;
    int32_t held_ = 0;
    std::string failure_;
};

}  // namespace rd
