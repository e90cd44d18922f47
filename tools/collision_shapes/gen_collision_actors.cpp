// gen_collision_actors: turns the committed tables of the game's collision
// actors (game/collision_shapes/actors.tsv and shapes.tsv) into the constant
// tables that game/Ambleroot_CollisionActors.cpp walks. Text outside the
// tables' notation and any disagreement between the two tables stop it with
// file:line; on success it writes OUTPUT and prints the totals.
//
//   gen_collision_actors ACTORS.tsv SHAPES.tsv OUTPUT.inc
//
// The output holds unflipped values only: the engine makes the flipped
// variants when the game adds each rectangle and shape with the mirror flag.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../gen_support/GenTable.h"

namespace {

using namespace gen;

constexpr int kActorCount = 116;
// Every value is a whole number; far below 2^24, so each is exact as a float.
constexpr long kMaxMagnitude = 100000;
constexpr long kMaxFrames = 1000;
constexpr std::string_view kActorsHeader = "index\tanimations\tframes\trectangle\tlevels\tshapes";
constexpr std::string_view kShapesHeader = "index\tanimations\tframes\tshapes in order";

enum class Kind { HotSpot, LineSegment, Circle };

struct Shape {
    Kind kind;
    long x1 = 0, y1 = 0, x2 = 0, y2 = 0, radius = 0, code = 0;
};

struct Frame {
    long top = 0, left = 0, right = 0, bottom = 0;
    bool hasRectangle = false;
    bool hasShapes = false;
    std::vector<Shape> shapes;
};

struct Animation {
    std::string name;
    std::vector<Frame> frames;
};

struct Actor {
    std::vector<Animation> animations;
    bool listed = false;
    Where row;
};

// A cursor over one cell that reads the tables' notation exactly.
class Text {
public:
    Text(std::string_view text, const Where& where) : text_(text), where_(where) {}

    bool Try(std::string_view literal) {
        if (text_.substr(0, literal.size()) != literal) return false;
        text_.remove_prefix(literal.size());
        return true;
    }
    void Expect(std::string_view literal) {
        if (!Try(literal)) Fail(where_, "expected \"" + std::string(literal) + "\" at \"" + std::string(text_) + "\"");
    }
    long Number() {
        bool negative = Try("-");
        std::size_t digits = 0;
        long value = 0;
        while (digits < text_.size() && text_[digits] >= '0' && text_[digits] <= '9') {
            value = value * 10 + (text_[digits] - '0');
            if (value > kMaxMagnitude) Fail(where_, "number beyond " + std::to_string(kMaxMagnitude));
            ++digits;
        }
        if (digits == 0) Fail(where_, "expected a whole number at \"" + std::string(text_) + "\"");
        text_.remove_prefix(digits);
        return negative ? -value : value;
    }
    // "(x, y)"
    void Point(long& x, long& y) {
        Expect("(");
        x = Number();
        Expect(", ");
        y = Number();
        Expect(")");
    }
    void End() {
        if (!text_.empty()) Fail(where_, "unexpected \"" + std::string(text_) + "\"");
    }

private:
    std::string_view text_;
    const Where& where_;
};

long WholeCell(std::string_view cell, const Where& where) {
    Text text(cell, where);
    long value = text.Number();
    text.End();
    return value;
}

// top, left, right, bottom
void ReadRectangle(Text& text, const Where& where, Frame& frame) {
    frame.top = text.Number();
    text.Expect(", ");
    frame.left = text.Number();
    text.Expect(", ");
    frame.right = text.Number();
    text.Expect(", ");
    frame.bottom = text.Number();
    text.End();
    if (frame.top < frame.bottom) Fail(where, "rectangle with its top below its bottom");
    if (frame.left > frame.right) Fail(where, "rectangle with its left right of its right");
    frame.hasRectangle = true;
}

// "T, L, R, B" for every frame, or "frame N: T, L, R, B; frames A-B: T, L, R, B"
// for the frames of a single-animation actor.
void ReadRectangles(std::string_view cell, const Where& where, Actor& actor) {
    if (cell.substr(0, 5) != "frame") {
        Frame rectangle;
        Text text(cell, where);
        ReadRectangle(text, where, rectangle);
        for (Animation& animation : actor.animations)
            for (Frame& frame : animation.frames) frame = rectangle;
        return;
    }
    if (actor.animations.size() != 1) Fail(where, "rectangles by frame need an actor with one animation");
    std::vector<Frame>& frames = actor.animations[0].frames;
    for (std::string_view part : Split(cell, "; ")) {
        Text text(part, where);
        long first, last;
        if (text.Try("frames ")) {
            first = text.Number();
            text.Expect("-");
            last = text.Number();
        } else {
            text.Expect("frame ");
            first = last = text.Number();
        }
        text.Expect(": ");
        if (first < 0 || first > last || last >= static_cast<long>(frames.size()))
            Fail(where, "frame range outside the actor");
        Frame rectangle;
        ReadRectangle(text, where, rectangle);
        for (long f = first; f <= last; ++f) {
            if (frames[f].hasRectangle) Fail(where, "frame " + std::to_string(f) + " given two rectangles");
            frames[f] = rectangle;
        }
    }
    for (std::size_t f = 0; f < frames.size(); ++f)
        if (!frames[f].hasRectangle) Fail(where, "frame " + std::to_string(f) + " has no rectangle");
}

std::vector<Actor> ReadActors(const std::string& path) {
    const Lines lines = ReadLines(path);
    std::vector<Actor> actors;
    for (const auto& [where, cells] : Rows(lines, kActorsHeader, 6)) {
        if (WholeCell(cells[0], where) != static_cast<long>(actors.size()))
            Fail(where, "expected the row of actor " + std::to_string(actors.size()));
        if (actors.size() == kActorCount) Fail(where, "more than " + std::to_string(kActorCount) + " actors");
        Actor actor;
        actor.row = where;
        std::vector<std::string_view> names = Split(cells[1], ", ");
        std::vector<std::string_view> counts = Split(cells[2], ", ");
        if (names.size() != counts.size()) Fail(where, "animation names and frame counts differ in number");
        for (std::size_t a = 0; a < names.size(); ++a) {
            if (!IsName(names[a])) Fail(where, "animation name \"" + std::string(names[a]) + "\"");
            long frames = WholeCell(counts[a], where);
            if (frames < 1 || frames > kMaxFrames) Fail(where, "frame count " + std::to_string(frames));
            actor.animations.push_back({std::string(names[a]), std::vector<Frame>(frames)});
        }
        ReadRectangles(cells[3], where, actor);
        if (cells[4].empty()) Fail(where, "no levels");
        if (cells[5] == "listed")
            actor.listed = true;
        else if (cells[5] != "-")
            Fail(where, "the shapes cell is \"listed\" or \"-\"");
        actors.push_back(std::move(actor));
    }
    if (actors.size() != kActorCount) Fail({path, static_cast<int>(lines.lines.size())}, "fewer than 116 actors");
    return actors;
}

// The frames one selector names, as (animation, frame) pairs.
std::vector<std::pair<std::size_t, std::size_t>> SelectFrames(std::string_view selector, const Where& where,
                                                              const Actor& actor) {
    std::vector<std::pair<std::size_t, std::size_t>> selected;
    auto wholeAnimation = [&](std::size_t a) {
        for (std::size_t f = 0; f < actor.animations[a].frames.size(); ++f) selected.emplace_back(a, f);
    };
    auto animationIndex = [&](long a) {
        if (a < 0 || a >= static_cast<long>(actor.animations.size())) Fail(where, "no animation " + std::to_string(a));
        return static_cast<std::size_t>(a);
    };
    auto frameIndex = [&](std::size_t a, long f) {
        if (f < 0 || f >= static_cast<long>(actor.animations[a].frames.size()))
            Fail(where, "no frame " + std::to_string(f) + " in animation " + std::to_string(a));
        return static_cast<std::size_t>(f);
    };
    Text text(selector, where);
    if (text.Try("all frames")) {
        for (std::size_t a = 0; a < actor.animations.size(); ++a) wholeAnimation(a);
    } else if (text.Try("frame ")) {
        if (actor.animations.size() != 1) Fail(where, "\"frame N\" needs an actor with one animation");
        selected.emplace_back(0, frameIndex(0, text.Number()));
    } else {
        text.Expect("animation ");
        std::size_t a = animationIndex(text.Number());
        if (text.Try(" frame "))
            selected.emplace_back(a, frameIndex(a, text.Number()));
        else {
            text.Try(" (all frames)");
            wholeAnimation(a);
        }
    }
    text.End();
    return selected;
}

std::vector<Shape> ReadShapes(std::string_view cell, const Where& where) {
    std::vector<Shape> shapes;
    for (std::string_view item : Split(cell, "; ")) {
        Text text(item, where);
        if (text.Try("hot spot ")) {
            Shape s{Kind::HotSpot};
            text.Point(s.x1, s.y1);
            shapes.push_back(s);
        } else if (text.Try("segment ")) {
            Shape s{Kind::LineSegment};
            text.Point(s.x1, s.y1);
            text.Expect(" to ");
            text.Point(s.x2, s.y2);
            text.Expect(" code ");
            s.code = text.Number();
            shapes.push_back(s);
        } else if (text.Try("circle ")) {
            Shape s{Kind::Circle};
            text.Point(s.x1, s.y1);
            text.Expect(" radius ");
            s.radius = text.Number();
            text.Expect(" code ");
            s.code = text.Number();
            shapes.push_back(s);
        } else {
            // Four edges, clockwise: top, left, right, bottom.
            text.Expect("box x ");
            long x0 = text.Number();
            text.Expect("..");
            long x1 = text.Number();
            text.Expect(", y ");
            long y0 = text.Number();
            text.Expect("..");
            long y1 = text.Number();
            text.Expect(", code ");
            long codes[4];
            codes[0] = text.Number();
            if (text.Try("/")) {
                for (int i = 1; i < 4; ++i) {
                    if (i > 1) text.Expect("/");
                    codes[i] = text.Number();
                }
            } else {
                codes[1] = codes[2] = codes[3] = codes[0];
            }
            if (x0 >= x1 || y0 >= y1) Fail(where, "box with its ends out of order");
            shapes.push_back({Kind::LineSegment, x0, y1, x1, y1, 0, codes[0]});
            shapes.push_back({Kind::LineSegment, x0, y0, x0, y1, 0, codes[1]});
            shapes.push_back({Kind::LineSegment, x1, y1, x1, y0, 0, codes[2]});
            shapes.push_back({Kind::LineSegment, x1, y0, x0, y0, 0, codes[3]});
        }
        text.End();
    }
    return shapes;
}

void ReadShapeTable(const std::string& path, std::vector<Actor>& actors) {
    const Lines lines = ReadLines(path);
    long previous = -1;
    for (const auto& [where, cells] : Rows(lines, kShapesHeader, 4)) {
        long index = WholeCell(cells[0], where);
        if (index < 0 || index >= kActorCount) Fail(where, "no actor " + std::to_string(index));
        if (index < previous) Fail(where, "actors out of order");
        Actor& actor = actors[index];
        if (index == previous) {
            if (!cells[1].empty()) Fail(where, "a continuation line leaves the animation cell empty");
        } else {
            std::string expected = actor.animations[0].name;
            if (actor.animations.size() > 1)
                expected += " (" + std::to_string(actor.animations.size()) + " animations)";
            if (cells[1] != expected) Fail(where, "expected the animation cell \"" + expected + "\"");
            if (!actor.listed)
                Fail(where, "shapes for an actor not marked \"listed\" at " + actor.row.file + ":" +
                                std::to_string(actor.row.line));
        }
        previous = index;
        std::vector<Shape> shapes = ReadShapes(cells[3], where);
        for (std::string_view selector : Split(cells[2], "; ")) {
            for (auto [a, f] : SelectFrames(selector, where, actor)) {
                Frame& frame = actor.animations[a].frames[f];
                if (frame.hasShapes)
                    Fail(where,
                         "animation " + std::to_string(a) + " frame " + std::to_string(f) + " given two shape lists");
                frame.hasShapes = true;
                frame.shapes = shapes;
            }
        }
    }
    for (const Actor& actor : actors) {
        bool hasShapes = false;
        for (const Animation& animation : actor.animations)
            for (const Frame& frame : animation.frames) hasShapes = hasShapes || frame.hasShapes;
        if (actor.listed && !hasShapes) Fail(actor.row, "\"listed\" but no shapes in " + path);
    }
}

std::string Float(long value) { return std::to_string(value) + ".0f"; }

struct Totals {
    std::size_t animations = 0, frames = 0, segments = 0, circles = 0, hotSpots = 0;
};

std::string Generate(const std::vector<Actor>& actors, Totals& totals) {
    std::ostringstream shapes, frames, animations, rows;
    std::size_t shapeCount = 0, frameCount = 0, animationCount = 0;
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const Actor& actor = actors[i];
        frames << "    // actor " << i << "\n";
        rows << "    {kCollisionAnimationData + " << animationCount << ", " << actor.animations.size() << "},  // " << i
             << "\n";
        for (const Animation& animation : actor.animations) {
            animations << "    {\"" << animation.name << "\", kCollisionFrameData + " << frameCount << ", "
                       << animation.frames.size() << "},\n";
            for (const Frame& frame : animation.frames) {
                frames << "    {" << Float(frame.top) << ", " << Float(frame.left) << ", " << Float(frame.right) << ", "
                       << Float(frame.bottom) << ", ";
                if (frame.shapes.empty())
                    frames << "nullptr, 0},\n";
                else
                    frames << "kCollisionShapeData + " << shapeCount << ", " << frame.shapes.size() << "},\n";
                for (const Shape& s : frame.shapes) {
                    static const char* const kKinds[] = {"HotSpot", "LineSegment", "Circle"};
                    shapes << "    {CollisionShapeKind::" << kKinds[static_cast<int>(s.kind)] << ", " << Float(s.x1)
                           << ", " << Float(s.y1) << ", " << Float(s.x2) << ", " << Float(s.y2) << ", "
                           << Float(s.radius) << ", " << s.code << "},";
                    if (&s == &frame.shapes.front()) shapes << "  // actor " << i;
                    shapes << "\n";
                    totals.segments += s.kind == Kind::LineSegment;
                    totals.circles += s.kind == Kind::Circle;
                    totals.hotSpots += s.kind == Kind::HotSpot;
                }
                shapeCount += frame.shapes.size();
                ++frameCount;
            }
            ++animationCount;
        }
    }
    totals.animations = animationCount;
    totals.frames = frameCount;
    std::ostringstream out;
    out << "// Generated by gen_collision_actors from actors.tsv and shapes.tsv: do not edit.\n"
        << "constexpr CollisionShapeData kCollisionShapeData[] = {\n"
        << shapes.str() << "};\n\n"
        << "constexpr CollisionFrameData kCollisionFrameData[] = {\n"
        << frames.str() << "};\n\n"
        << "constexpr CollisionAnimationData kCollisionAnimationData[] = {\n"
        << animations.str() << "};\n\n"
        << "constexpr CollisionActorData kCollisionActorData[] = {\n"
        << rows.str() << "};\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_collision_actors ACTORS.tsv SHAPES.tsv OUTPUT.inc\n");
        return 2;
    }
    try {
        std::vector<Actor> actors = ReadActors(argv[1]);
        ReadShapeTable(argv[2], actors);
        Totals totals;
        std::string text = Generate(actors, totals);
        WriteFile(argv[3], text);
        std::printf(
            "gen_collision_actors: %zu actors, %zu animations, %zu frames, %zu line segments, %zu circles, "
            "%zu hot spots\n",
            actors.size(), totals.animations, totals.frames, totals.segments, totals.circles, totals.hotSpots);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_collision_actors: %s\n", e.what());
        return 1;
    }
}
