// Mechanisms and things on the ground, each showing its state by its shape:
// the lever's handle up or down, the floor switch raised or pressed, the
// trap hidden, rustling or open, the checkpoint's flag furled or flying,
// doors shut, swinging or open, fences, boulders, shooters aimed their way,
// arrows, rocks and gold in flight, water holes and pits, and bridge pieces
// whose planks run on from piece to piece into one deck.
#include <algorithm>
#include <cmath>

#include "Resgen_Looks.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

const Rgba kWood = {141, 99, 60, 255};
const Rgba kIron = {84, 90, 96, 255};
const Rgba kStoneGrey = {128, 128, 128, 255};
const Rgba kGoldCoin = {255, 202, 40, 255};
const Rgba kPitDark = {18, 14, 12, 255};
const Rgba kEarth = {109, 76, 53, 255};

bool Has(const std::string& list, const std::string& word) {
    for (std::string_view part : gen::Split(list, ","))
        if (part == word) return true;
    return false;
}

// Draws `draw` in a frame turned so that its +x points `direction`
// ("right", "down", "left", "up"; up is the image's top), in a square
// `side` wide (the frame's shorter side).
template <class Draw>
void Turned(Canvas& c, float w, float h, const std::string& direction, Draw draw) {
    Canvas::Saved saved(c);
    c.Translate(w / 2, h / 2);
    const float quarter = kPi / 2;
    c.Rotate(direction == "down" ? quarter : direction == "left" ? 2 * quarter : direction == "up" ? -quarter : 0);
    const bool across = direction == "down" || direction == "up";
    const float tw = across ? h : w, th = across ? w : h;
    c.Translate(-tw / 2, -th / 2);
    draw(tw, th);
}

// ---------------------------------------------------------------- boulder, rocks, gold

void Rock(Canvas& c, float cx, float cy, float r, const Rgba& colour) {
    const std::vector<Point> corners = {{0.95f, 0.1f},  {0.7f, 0.75f},   {0.05f, 0.98f}, {-0.7f, 0.72f},
                                        {-0.98f, 0.0f}, {-0.68f, -0.7f}, {0.1f, -0.95f}, {0.75f, -0.62f}};
    std::vector<Point> points;
    for (const Point& p : corners) points.push_back({cx + p.x * r, cy + p.y * r});
    Shape rock;
    rock.MoveTo({(points[7].x + points[0].x) / 2, (points[7].y + points[0].y) / 2});
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& corner = points[i];
        const Point& next = points[(i + 1) % points.size()];
        rock.QuadTo(corner, {(corner.x + next.x) / 2, (corner.y + next.y) / 2});
    }
    rock.Close();
    Solid(c, rock, colour, std::max(1.0f, r / 10));
    c.Fill(Shape::Ellipse(cx - r * 0.3f, cy - r * 0.35f, r * 0.3f, r * 0.2f), WithAlpha(Shade(colour, 0.5f), 170));
}

void Boulder(const LookFrame& f) {
    const float r = std::min(f.w, f.h) / 2 - 1;
    GroundShadow(f.canvas, f.w / 2 + 1, f.h / 2 + r * 0.6f, r * 0.9f, r * 0.35f);
    Rock(f.canvas, f.w / 2, f.h / 2, r, f.colour);
    const Rgba crack = InkOf(f.colour);
    f.canvas.Stroke(
        Shape::Polyline({{f.w * 0.55f, f.h * 0.22f}, {f.w * 0.48f, f.h * 0.42f}, {f.w * 0.6f, f.h * 0.55f}}), 1.0f,
        crack);
    f.canvas.Stroke(Shape::Polyline({{f.w * 0.3f, f.h * 0.68f}, {f.w * 0.42f, f.h * 0.75f}}), 1.0f, crack);
}

void Coin(Canvas& c, float cx, float cy, float rx, float ry) {
    Solid(c, Shape::Ellipse(cx, cy, rx, ry), kGoldCoin, 0.9f);
    c.Stroke(Shape::Ellipse(cx, cy, rx * 0.6f, ry * 0.6f), 0.8f, Shade(kGoldCoin, -0.25f));
}

// A coin in flight: spinning (seen edge-on a little), a sparkle.
void FlyingGold(const LookFrame& f) {
    const float r = f.h / 2 - 1.5f;
    Coin(f.canvas, f.w / 2, f.h / 2, r * 0.75f, r);
    const Rgba shine = {255, 250, 220, 255};
    const float sx = f.w / 2 + r * 0.9f, sy = f.h / 2 - r * 0.6f;
    f.canvas.Stroke(Shape::Segment({sx - 3, sy}, {sx + 3, sy}), 1.0f, shine);
    f.canvas.Stroke(Shape::Segment({sx, sy - 3}, {sx, sy + 3}), 1.0f, shine);
}

// Gold on the ground: a small heap of coins.
void GroundGold(const LookFrame& f) {
    GroundShadow(f.canvas, f.w / 2, f.h * 0.75f, f.w * 0.4f, f.h * 0.18f);
    const float rx = f.w * 0.16f, ry = f.h * 0.18f;
    const Point coins[] = {{0.3f, 0.68f}, {0.5f, 0.72f}, {0.7f, 0.68f}, {0.4f, 0.5f}, {0.6f, 0.5f}, {0.5f, 0.32f}};
    for (const Point& p : coins) Coin(f.canvas, f.w * p.x, f.h * p.y, rx, ry);
}

// ---------------------------------------------------------------- arrows

// Points -x: head on the left, feathers on the right.
void Arrow(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float mid = f.h / 2, t = std::max(1.5f, f.h * 0.22f);
    const Rgba feather = {229, 57, 53, 255};
    for (const float side : {-1.0f, 1.0f})
        Solid(c,
              Shape::Polygon({{f.w * 0.7f, mid},
                              {f.w * 0.86f, mid + side * f.h * 0.45f},
                              {f.w, mid + side * f.h * 0.45f},
                              {f.w * 0.88f, mid}}),
              feather, 0.7f);
    Solid(c, Shape::Rect(f.w * 0.2f, mid - t / 2, f.w * 0.72f, t), f.colour, 0.7f);
    Solid(c, Shape::Polygon({{0.5f, mid}, {f.w * 0.3f, 0.5f}, {f.w * 0.24f, mid}, {f.w * 0.3f, f.h - 0.5f}}),
          kStoneGrey, 0.7f);
}

// ---------------------------------------------------------------- lever, switch, checkpoint

// The lever: a plate, a handle tilted left and up (ready) or flat to the
// right (pulled), a red knob at its end.
void Lever(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float s = f.w / 32;
    GroundShadow(c, 16 * s, 27 * s, 11 * s, 2.5f * s);
    Solid(c, Shape::RoundRect(6 * s, 21 * s, 20 * s, 7 * s, 2 * s), Shade(f.colour, -0.2f));
    const Point pivot = {16 * s, 23 * s};
    const Point tip = f.frame == 0 ? Point{7 * s, 5 * s} : Point{28 * s, 22 * s};
    c.Stroke(Shape::Segment(pivot, tip), 4 * s, InkOf(kWood), Join::Round, Cap::Round);
    c.Stroke(Shape::Segment(pivot, tip), 2.2f * s, kWood, Join::Round, Cap::Round);
    Solid(c, Shape::Circle(pivot, 2.6f * s), f.colour);
    Solid(c, Shape::Circle(tip, 3.6f * s), {211, 47, 47, 255});
}

// The floor switch: a plate raised on its base (shadowed sides), or
// pressed flush (darker, lines of the base round it).
void Switch(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float s = f.w / 32;
    Solid(c, Shape::RoundRect(3 * s, 3 * s, 26 * s, 26 * s, 3 * s), Shade(f.colour, -0.45f));
    if (f.frame == 0) {
        Solid(c, Shape::RoundRect(6 * s, 8 * s, 20 * s, 20 * s, 3 * s), Shade(f.colour, -0.25f));  // the side
        Solid(c, Shape::RoundRect(6 * s, 4.5f * s, 20 * s, 19 * s, 3 * s), Shade(f.colour, 0.2f));
        c.Stroke(Shape::Segment({9 * s, 7.5f * s}, {23 * s, 7.5f * s}), 1.2f * s,
                 WithAlpha(Shade(f.colour, 0.7f), 200));
    } else {
        Solid(c, Shape::RoundRect(6.5f * s, 6.5f * s, 19 * s, 19 * s, 3 * s), Shade(f.colour, -0.15f));
        c.Stroke(Shape::RoundRect(7.5f * s, 7.5f * s, 17 * s, 17 * s, 2.5f * s), 1.0f * s, Shade(f.colour, -0.4f));
    }
}

// The checkpoint: a pole with a grey flag furled against it (not yet
// reached) or a coloured flag flying, its wave moving frame by frame. The
// pole's tip stands an eighth of the frame below its top, so that a sign
// standing just behind the checkpoint shows its post over the flag.
void Checkpoint(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float pole = 2.5f, px = f.w * 0.25f, tip = f.h * 0.12f;
    GroundShadow(c, px + 4, f.h - 3, 9, 2.5f);
    Solid(c, Shape::Ellipse(px + pole / 2, f.h - 4, 5, 2.5f), kStoneGrey, 0.8f);
    Solid(c, Shape::Rect(px, tip + 5, pole, f.h - tip - 9), {110, 110, 116, 255}, 0.8f);
    Solid(c, Shape::Circle({px + pole / 2, tip + 4.5f}, 2.2f), {255, 213, 79, 255}, 0.8f);
    if (f.variant == "inactive") {
        Solid(c,
              Shape::Polygon(
                  {{px + pole, tip + 8}, {px + pole + 5, tip + 10}, {px + pole + 4, tip + 34}, {px + pole, tip + 36}}),
              f.colour, 0.8f);
        return;
    }
    const float phase = f.frame * 2 * kPi / std::max(1, f.frames);
    const float top = tip + 7, depth = 16, length = f.w - px - pole - 1.5f;
    Shape flag;
    const float x0 = px + pole, x1 = x0 + length;
    const float a = std::sin(phase) * 3, b = std::sin(phase + kPi) * 3;
    flag.MoveTo({x0, top});
    flag.CurveTo({x0 + length / 3, top + a}, {x0 + 2 * length / 3, top + b}, {x1, top + 2});
    flag.LineTo({x1 - 2, top + depth / 2 + 1}).LineTo({x1, top + depth - 2});
    flag.CurveTo({x0 + 2 * length / 3, top + depth + b}, {x0 + length / 3, top + depth + a}, {x0, top + depth});
    flag.Close();
    Solid(c, flag, f.colour, 0.9f);
    c.Fill(Shape::Circle({x0 + length * 0.42f, top + depth / 2 + (a + b) / 4}, 3), {255, 235, 59, 255});
}

// ---------------------------------------------------------------- traps

// Tufts of grass over a trap; `lean` bends them (rustling).
void Tufts(Canvas& c, float s, const Rgba& colour, float lean) {
    const Point roots[] = {{7, 10}, {18, 8}, {26, 13}, {10, 22}, {21, 21}, {15, 28}, {27, 27}, {5, 29}};
    for (const Point& r : roots)
        for (int k = -1; k <= 1; ++k) {
            const Point base = {(r.x + k * 1.6f) * s, r.y * s};
            const Point top = {(r.x + k * 2.6f + lean) * s, (r.y - 5.5f + static_cast<float>(std::abs(k))) * s};
            c.Stroke(Shape::Segment(base, top), 1.1f * s, k == 0 ? Shade(colour, 0.3f) : Shade(colour, -0.15f));
        }
}

// The trap in the grass (or on a floor: boards over it): hidden, rustling
// (the cover shakes, motion marks beside it), open (a pit with spikes; a
// victim's hat in it in the second frame).
void Trap(const LookFrame& f, bool indoors) {
    Canvas& c = f.canvas;
    const float s = f.w / 32;
    const std::string& state = f.variant;
    if (state == "open") {
        Solid(c, Shape::RoundRect(1 * s, 1 * s, 30 * s, 30 * s, 5 * s), indoors ? Shade(f.colour, 0.2f) : kEarth);
        c.Fill(Shape::RoundRect(4 * s, 4 * s, 24 * s, 24 * s, 4 * s),
               Paint::Radial({16 * s, 16 * s}, 16 * s, kPitDark, Shade(kEarth, -0.5f)));
        for (int k = 0; k < 9; ++k) {
            const float x = (7 + (k % 3) * 9) * s, y = (9 + (k / 3) * 8) * s;
            Solid(c, Shape::Polygon({{x - 2 * s, y + 3 * s}, {x, y - 3 * s}, {x + 2 * s, y + 3 * s}}), kStoneGrey,
                  0.6f);
        }
        if (f.frame == 1) {  // something fell in
            Solid(c, Shape::Ellipse(16 * s, 20 * s, 7 * s, 3 * s), {27, 94, 32, 255});
            Solid(c, Shape::RoundRect(12 * s, 12 * s, 8 * s, 8 * s, 1.5f * s), {27, 94, 32, 255});
        }
        return;
    }
    const float shake = state == "rustling" ? (f.frame % 2 == 0 ? -3.0f : 3.0f) : 0.0f;
    {
        Canvas::Saved saved(c);
        c.Translate(shake * s * 0.3f, 0);
        if (indoors) {
            Solid(c, Shape::Rect(3 * s, 3 * s, 26 * s, 26 * s), f.colour, 1.0f * s);
            for (int k = 1; k < 4; ++k)
                c.Stroke(Shape::Segment({(3 + k * 6.5f) * s, 3 * s}, {(3 + k * 6.5f) * s, 29 * s}), 0.8f * s,
                         InkOf(f.colour));
            if (state == "rustling") c.Fill(Shape::Rect(3 * s, 3 * s, 26 * s, 2 * s), {20, 16, 12, 200});  // lifted
            c.Stroke(Shape::Rect(3 * s, 3 * s, 26 * s, 26 * s), 1.0f * s, Shade(f.colour, -0.5f), Join::Miter);
        } else {
            c.Fill(Shape::Ellipse(16 * s, 16 * s, 15 * s, 14 * s), WithAlpha(Shade(f.colour, -0.15f), 170));
            Tufts(c, s, state == "rustling" ? Shade(f.colour, 0.15f) : f.colour, shake);
        }
    }
    if (state == "rustling") {  // shake marks on both sides, leaves flying off
        const Rgba mark = {250, 250, 235, 230};
        for (const float side : {-1.0f, 1.0f})
            for (int k = 0; k < 2; ++k) {
                const float x = 16 + side * (12.5f + k * 2.5f), y0 = 10 + k * 4 + (f.frame % 2) * 2;
                c.Stroke(Shape::Segment({x * s, y0 * s}, {(x + side * 1.5f) * s, (y0 + 7) * s}), 1.3f * s, mark);
            }
        const float leafX = f.frame % 2 == 0 ? 7 : 25;
        Solid(c, Shape::Ellipse(leafX * s, 4 * s, 2.2f * s, 1.2f * s), Shade(f.colour, 0.35f), 0.6f * s);
    }
}

// ---------------------------------------------------------------- doors and fences

// A double door across its frame (leaves side by side along x): posts at
// both ends; the leaves meet in the middle (closed), are swung halfway
// (drawn foreshortened), or stand folded against the posts (open).
void DoorAcross(Canvas& c, float w, float h, const Rgba& wood, int frame) {
    const float post = std::max(4.0f, w * 0.09f);
    const Rgba stone = {120, 118, 112, 255};
    Solid(c, Shape::Rect(0.5f, 0.5f, post, h - 1), stone);
    Solid(c, Shape::Rect(w - post - 0.5f, 0.5f, post, h - 1), stone);
    const float span = w - 2 * post, inset = h * 0.12f;
    const float share = frame == 0 ? 1.0f : frame == 1 ? 0.55f : 0.14f;  // of each half's width
    const Rgba leaf = frame == 1 ? Shade(wood, -0.12f) : wood;
    for (const float side : {-1.0f, 1.0f}) {
        const float length = span / 2 * share;
        const float x0 = side < 0 ? post : w - post - length;
        const float near = frame == 1 ? h * 0.08f : 0.0f;  // swung leaves lean out of the frame
        const float y0 = inset - near, y1 = h - inset + near;
        Shape s = Shape::Polygon({{x0, y0},
                                  {x0 + length, y0 + (frame == 1 ? near * 2 : 0)},
                                  {x0 + length, y1 - (frame == 1 ? near * 2 : 0)},
                                  {x0, y1}});
        Solid(c, s, leaf, std::max(1.0f, w / 48));
        const int planks = std::max(1, static_cast<int>(length / 8));
        for (int k = 1; k < planks; ++k) {
            const float x = x0 + length * k / planks;
            c.Stroke(Shape::Segment({x, y0 + 1.5f}, {x, y1 - 1.5f}), 0.8f, Shade(leaf, -0.3f));
        }
        if (frame == 2) continue;
        for (const float band : {0.28f, 0.72f}) {
            const float y = y0 + (y1 - y0) * band;
            c.Fill(Shape::Rect(x0 + 1, y - h * 0.03f, length - 2, h * 0.06f), kIron);
        }
        if (frame == 0) {
            const float ringX = side < 0 ? x0 + length - w * 0.06f : x0 + w * 0.06f;
            c.Stroke(Shape::Circle({ringX, h / 2}, std::max(1.5f, w * 0.03f)), std::max(1.0f, w / 64),
                     {255, 213, 79, 255});
        }
    }
}

void Door(const LookFrame& f) {
    if (f.variant == "v") {
        Turned(f.canvas, f.w, f.h, "down", [&](float w, float h) { DoorAcross(f.canvas, w, h, f.colour, f.frame); });
    } else {
        DoorAcross(f.canvas, f.w, f.h, f.colour, f.frame);
    }
}

// A wooden fence along x, seen from the side the party stands on: two
// rails, pointed pickets.
void FenceAlong(Canvas& c, float w, float h, const Rgba& wood) {
    const float rail = h * 0.16f;
    for (const float y : {h * 0.3f, h * 0.66f})
        Solid(c, Shape::Rect(0.5f, y - rail / 2, w - 1, rail), Shade(wood, -0.1f), 0.8f);
    const float pitch = h * 0.5f;
    for (float x = pitch / 2; x < w; x += pitch) {
        const float pw = h * 0.26f;
        Solid(c,
              Shape::Polygon({{x - pw / 2, h * 0.95f},
                              {x - pw / 2, h * 0.2f},
                              {x, h * 0.04f},
                              {x + pw / 2, h * 0.2f},
                              {x + pw / 2, h * 0.95f}}),
              wood, 0.9f);
    }
}

// A wooden fence along y, seen from above: two rails between square posts.
void FenceDown(Canvas& c, float w, float h, const Rgba& wood) {
    for (const float x : {w * 0.36f, w * 0.64f})
        Solid(c, Shape::Rect(x - w * 0.07f, 1, w * 0.14f, h - 2), Shade(wood, -0.1f), 0.8f);
    const float post = w * 0.42f;
    for (float y = w * 0.3f; y < h; y += w * 0.9f) {
        GroundShadow(c, w / 2 + 2, y + post * 0.6f, post * 0.7f, post * 0.35f);
        Solid(c, Shape::RoundRect(w / 2 - post / 2, y - post / 2, post, post, 2), wood, 1.0f);
        c.Fill(Shape::Circle({w / 2, y}, post * 0.18f), Shade(wood, -0.3f));
    }
}

void Fence(const LookFrame& f) {
    if (f.variant == "v") {
        FenceDown(f.canvas, f.w, f.h, f.colour);
    } else {
        FenceAlong(f.canvas, f.w, f.h, f.colour);
    }
}

// ---------------------------------------------------------------- bridges

// A bridge deck: planks laid across the way over it (the way runs along x
// for "h", along y for "v"), one every 4 pixels from the frame's edge, so
// pieces placed side by side continue one another's planks; a rail along
// every edge the variant names (top, bottom, left, right).
void Bridge(const LookFrame& f) {
    Canvas& c = f.canvas;
    const std::vector<std::string_view> parts = gen::Split(f.variant, ":");
    const bool along = parts[0] != "v";
    const std::string edges(parts.size() > 1 ? parts[1] : (along ? "top,bottom" : "left,right"));
    c.Clear(f.colour);
    constexpr float kPlank = 4;
    const float length = along ? f.w : f.h, across = along ? f.h : f.w;
    for (float k = 0; k < length; k += kPlank) {
        const int n = static_cast<int>(k / kPlank);
        const Rgba tone = Shade(f.colour, (n % 3 == 1) ? 0.08f : (n % 3 == 2) ? -0.06f : 0.0f);
        const Shape plank = along ? Shape::Rect(k, 0, kPlank, across) : Shape::Rect(0, k, across, kPlank);
        c.Fill(plank, tone);
        const Shape seam = along ? Shape::Rect(k, 0, 0.8f, across) : Shape::Rect(0, k, across, 0.8f);
        c.Fill(seam, Shade(f.colour, -0.4f));
    }
    const float rail = 3;
    const Rgba railColour = Shade(f.colour, -0.35f);
    if (Has(edges, "top")) c.Fill(Shape::Rect(0, 0, f.w, rail), railColour);
    if (Has(edges, "bottom")) c.Fill(Shape::Rect(0, f.h - rail, f.w, rail), railColour);
    if (Has(edges, "left")) c.Fill(Shape::Rect(0, 0, rail, f.h), railColour);
    if (Has(edges, "right")) c.Fill(Shape::Rect(f.w - rail, 0, rail, f.h), railColour);
}

// ---------------------------------------------------------------- water and pits

void WaterHole(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float r = std::min(f.w, f.h) / 4;
    Solid(c, Shape::RoundRect(0.5f, 0.5f, f.w - 1, f.h - 1, r), kEarth);
    c.Fill(Shape::RoundRect(4, 4, f.w - 8, f.h - 8, r - 2),
           Paint::Radial({f.w / 2, f.h / 2}, std::max(f.w, f.h) / 2, Shade(f.colour, -0.25f), Shade(f.colour, 0.15f)));
    const Rgba ripple = WithAlpha(Shade(f.colour, 0.6f), 200);
    for (float y = 14; y < f.h - 10; y += 16)
        for (float x = 14 + std::fmod(y, 32) / 2; x < f.w - 14; x += 26)
            c.Stroke(Shape::Arc({x, y + 4}, 5, kPi * 1.2f, kPi * 1.8f), 1.3f, ripple);
}

void Pit(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float r = std::min(f.w, f.h) / 5;
    Solid(c, Shape::RoundRect(0.5f, 0.5f, f.w - 1, f.h - 1, r), kEarth);
    c.Fill(Shape::RoundRect(5, 5, f.w - 10, f.h - 10, r - 3),
           Paint::Radial({f.w / 2, f.h / 2}, std::max(f.w, f.h) / 2, f.colour, Shade(kEarth, -0.55f)));
    for (float x = 16; x < f.w - 12; x += 37) {
        Rock(c, x, 5, 3.5f, kStoneGrey);
        Rock(c, x + 14, f.h - 5, 3, kStoneGrey);
    }
}

// ---------------------------------------------------------------- shooters

// A stone block with a crossbow aimed along +x: relaxed (idle), drawn with
// a bolt on it (arming), or loosed with a flash at its mouth (fired).
void ShooterAlong(Canvas& c, float w, float h, const Rgba& stone, int frame) {
    GroundShadow(c, w / 2 + 1, h * 0.8f, w * 0.4f, h * 0.12f);
    Solid(c, Shape::RoundRect(w * 0.12f, h * 0.12f, w * 0.6f, h * 0.76f, w * 0.1f), stone);
    c.Stroke(Shape::Segment({w * 0.12f, h / 2}, {w * 0.72f, h / 2}), 0.8f, InkOf(stone));
    Solid(c, Shape::Rect(w * 0.42f, h * 0.42f, w * 0.5f, h * 0.16f), kWood, 0.8f);  // the stock, aimed
    const float bowX = w * 0.78f, pull = frame == 1 ? w * 0.2f : frame == 2 ? -w * 0.02f : w * 0.06f;
    Shape bow;
    bow.MoveTo({bowX - w * 0.08f, h * 0.14f}).QuadTo({bowX + w * 0.08f, h / 2}, {bowX - w * 0.08f, h * 0.86f});
    c.Stroke(bow, 2.4f, InkOf(kWood));
    c.Stroke(bow, 1.4f, {161, 136, 127, 255});
    c.Stroke(Shape::Polyline({{bowX - w * 0.08f, h * 0.14f}, {bowX - pull, h / 2}, {bowX - w * 0.08f, h * 0.86f}}),
             0.8f, {230, 230, 230, 255});
    if (frame == 1) {
        c.Stroke(Shape::Segment({bowX - pull, h / 2}, {w * 0.98f, h / 2}), 1.3f, {93, 64, 55, 255});
        Solid(c, Shape::Polygon({{w, h / 2}, {w * 0.9f, h * 0.42f}, {w * 0.9f, h * 0.58f}}), kStoneGrey, 0.6f);
    }
    if (frame == 2) {
        const Rgba flash = {255, 183, 77, 255};
        for (const float dy : {-0.16f, 0.0f, 0.16f})
            c.Stroke(Shape::Segment({w * 0.86f, h / 2 + h * dy * 0.4f}, {w * 0.99f, h / 2 + h * dy}), 1.2f, flash);
    }
}

void Shooter(const LookFrame& f) {
    Turned(f.canvas, f.w, f.h, f.variant, [&](float w, float h) { ShooterAlong(f.canvas, w, h, f.colour, f.frame); });
}

// ---------------------------------------------------------------- jewel and altar

void Jewel(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float w = f.w, h = f.h, o = std::max(1.0f, w / 32);
    const Point top = {w / 2, h * 0.06f}, left = {w * 0.06f, h * 0.38f}, right = {w * 0.94f, h * 0.38f},
                bottom = {w / 2, h * 0.94f};
    const Point crownL = {w * 0.3f, h * 0.38f}, crownR = {w * 0.7f, h * 0.38f};
    Solid(c, Shape::Polygon({top, right, bottom, left}), f.colour, o);
    c.Fill(Shape::Polygon({top, crownR, crownL}), Shade(f.colour, 0.45f));
    c.Fill(Shape::Polygon({left, crownL, bottom}), Shade(f.colour, -0.2f));
    c.Fill(Shape::Polygon({right, crownR, bottom}), Shade(f.colour, -0.35f));
    c.Stroke(Shape::Polygon({top, right, bottom, left}), o, InkOf(f.colour));
    c.Stroke(Shape::Polyline({left, right}), o * 0.7f, InkOf(f.colour));
    c.Fill(Shape::Ellipse(w * 0.42f, h * 0.22f, w * 0.06f, h * 0.04f), {255, 255, 255, 220});
}

void Altar(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float s = f.w / 32;
    GroundShadow(c, 16 * s, 28 * s, 13 * s, 3 * s);
    Solid(c, Shape::RoundRect(3 * s, 14 * s, 26 * s, 15 * s, 2 * s), Shade(kStoneGrey, 0.2f));
    Solid(c, Shape::RoundRect(2 * s, 9 * s, 28 * s, 7 * s, 2 * s), Shade(kStoneGrey, 0.35f));
    Solid(c, Shape::Ellipse(16 * s, 11 * s, 8 * s, 3.5f * s), f.colour);  // the cushion
    c.Fill(Shape::Rect(13.5f * s, 18 * s, 5 * s, 8 * s), Shade(kStoneGrey, -0.1f));
}

// ---------------------------------------------------------------- signs, bubbles, buttons

void Sign(const LookFrame& f) {
    Canvas& c = f.canvas;
    GroundShadow(c, f.w / 2, f.h - 2, 6, 1.8f);
    Solid(c, Shape::Rect(f.w / 2 - 2, f.h * 0.5f, 4, f.h * 0.5f - 1), Shade(f.colour, -0.3f), 0.8f);
    Solid(c, Shape::RoundRect(1, 1, f.w - 2, f.h * 0.64f, 3), f.colour);
    c.Stroke(Shape::Segment({3, f.h * 0.35f}, {f.w - 3, f.h * 0.35f}), 0.7f, Shade(f.colour, -0.2f));
}

void Warning(const LookFrame& f) {
    Canvas& c = f.canvas;
    Shape sign = Shape::Polygon({{f.w / 2, 1.5f}, {f.w - 1.5f, f.h - 2}, {1.5f, f.h - 2}});
    c.Stroke(sign, 3.5f, InkOf(f.colour), Join::Round);
    c.Fill(sign, f.colour);
}

void Bubble(const LookFrame& f) {
    Canvas& c = f.canvas;
    const Rgba ink = {40, 40, 48, 255};
    Shape bubble = Shape::RoundRect(1, 1, f.w - 2, f.h * 0.72f, f.w * 0.22f);
    bubble.Add(Shape::Polygon({{f.w * 0.22f, f.h * 0.6f}, {f.w * 0.46f, f.h * 0.6f}, {f.w * 0.16f, f.h - 1}}));
    c.Stroke(bubble, 2, ink);
    c.Fill(bubble, f.colour);
}

// The big red push button on a metal ring.
void PushButton(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float r = std::min(f.w, f.h) / 2;
    Solid(c, Shape::Circle({f.w / 2, f.h / 2}, r - 1), kStoneGrey, 1.5f);
    Solid(c, Shape::Circle({f.w / 2, f.h / 2 - r * 0.06f}, r * 0.72f), f.colour, 1.5f);
    c.Fill(Shape::Ellipse(f.w / 2 - r * 0.25f, f.h / 2 - r * 0.35f, r * 0.28f, r * 0.16f),
           WithAlpha(Shade(f.colour, 0.6f), 200));
}

void Pointer(const LookFrame& f) {
    const std::vector<Point> arrow = {{1, 1}, {1, 23}, {6.5f, 18}, {10.5f, 27}, {14, 25.5f}, {10, 17}, {17, 17}};
    Shape shape = Shape::Polygon(arrow);
    f.canvas.Stroke(shape, 2, {20, 20, 24, 255}, Join::Miter);
    f.canvas.Fill(shape, f.colour);
}

}  // namespace

bool DrawThingLook(const std::string& look, const LookFrame& f) {
    struct Entry {
        const char* look;
        void (*draw)(const LookFrame&);
    };
    static const Entry kLooks[] = {
        {"boulder", Boulder},
        {"rock", Boulder},
        {"coin", FlyingGold},
        {"gold", GroundGold},
        {"arrow", Arrow},
        {"lever", Lever},
        {"switch", Switch},
        {"checkpoint", Checkpoint},
        {"door", Door},
        {"fence", Fence},
        {"bridge", Bridge},
        {"water", WaterHole},
        {"pit", Pit},
        {"shooter", Shooter},
        {"jewel", Jewel},
        {"altar", Altar},
        {"sign", Sign},
        {"warning", Warning},
        {"bubble", Bubble},
        {"pushbutton", PushButton},
        {"pointer", Pointer},
        {"grasstrap", [](const LookFrame& f) { Trap(f, false); }},
        {"floortrap", [](const LookFrame& f) { Trap(f, true); }},
    };
    for (const Entry& e : kLooks)
        if (look == e.look) {
            e.draw(f);
            return true;
        }
    return false;
}

}  // namespace Resgen
