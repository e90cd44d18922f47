// Screen pieces: message panels (parchment on light colours, slate on dark
// ones), buttons (lit when selected: the first of two frames), the title's
// landscape with its Start plate, the splash logos, the HUD bar, the
// formation boxes, the volume bar, plain fills, the leader's marker and the
// collision probes.
#include <algorithm>
#include <cmath>

#include "Resgen_Looks.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

const Rgba kHighlight = {255, 213, 79, 255};

bool Light(const Rgba& c) { return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000 > 140; }

// A panel: parchment with a brown border and darker edges, or slate with a
// thin light rim, depending on its colour.
void Panel(Canvas& c, float x, float y, float w, float h, const Rgba& colour) {
    const float r = std::max(3.0f, std::min({w, h, 96.0f}) / 8), border = std::max(1.5f, std::min(w, h) / 40);
    if (Light(colour)) {
        const Rgba edge = {121, 85, 61, colour[3]};
        c.Fill(Shape::RoundRect(x, y, w, h, r), edge);
        c.Fill(
            Shape::RoundRect(x + border, y + border, w - 2 * border, h - 2 * border, r - border / 2),
            Paint::Radial({x + w / 2, y + h / 2}, std::max(w, h) * 0.62f, Shade(colour, 0.25f), Shade(colour, -0.12f)));
        return;
    }
    c.Fill(Shape::RoundRect(x, y, w, h, r),
           Paint::Linear({0, y}, {0, y + h}, Shade(colour, 0.12f), Shade(colour, -0.2f)));
    c.Stroke(Shape::RoundRect(x + border, y + border, w - 2 * border, h - 2 * border, r - border),
             std::max(1.0f, border * 0.6f), WithAlpha(Shade(colour, 0.45f), colour[3]));
}

// A button: a rounded plate with a darker base under it; the selected
// frame is brighter with a gold rim.
void Button(const LookFrame& f) {
    Canvas& c = f.canvas;
    const bool selected = f.frames > 1 && f.frame == 0;
    const Rgba face = selected ? Shade(f.colour, 0.22f) : f.colour;
    const float r = std::min(f.h / 3, 14.0f), base = std::max(2.0f, f.h / 14);
    c.Fill(Shape::RoundRect(1, 1 + base, f.w - 2, f.h - 2 - base, r), InkOf(f.colour));
    c.Fill(Shape::RoundRect(1, 1, f.w - 2, f.h - 2 - base, r),
           Paint::Linear({0, 1}, {0, f.h - base}, Shade(face, 0.3f), Shade(face, -0.1f)));
    c.Stroke(Shape::RoundRect(1.5f, 1.5f, f.w - 3, f.h - 3 - base, r), selected ? 2.5f : 1.2f,
             selected ? kHighlight : InkOf(f.colour));
}

// The title's picture: sky, far hills, the castle on its hill, near
// hills with trees, and the Start plate on the hit area at the centre
// (selected in frame 0).
void Title(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float w = f.w, h = f.h;
    c.Fill(Shape::Rect(0, 0, w, h), Paint::Linear({0, 0}, {0, h * 0.6f}, {120, 180, 230, 255}, {214, 236, 245, 255}));
    c.Fill(Shape::Circle({w * 0.09f, h * 0.1f}, 30), {255, 241, 180, 255});
    const Rgba far = Mix(f.colour, {150, 190, 210, 255}, 0.55f);
    Shape farHills;
    farHills.MoveTo({0, h * 0.52f});
    for (int k = 0; k < 4; ++k)
        farHills.QuadTo({w * (k + 0.5f) / 4, h * (k % 2 ? 0.36f : 0.42f)}, {w * (k + 1) / 4, h * 0.5f});
    farHills.LineTo({w, h}).LineTo({0, h}).Close();
    c.Fill(farHills, far);
    // The castle on the right hill.
    const Rgba wall = {120, 112, 120, 255};
    const float cx = w * 0.8f, ground = h * 0.47f;
    Solid(c, Shape::Rect(cx - 50, ground - 46, 100, 50), wall, 2);
    for (const float tx : {cx - 62.0f, cx + 38.0f}) {
        Solid(c, Shape::Rect(tx, ground - 84, 24, 88), wall, 2);
        Solid(c, Shape::Polygon({{tx - 4, ground - 84}, {tx + 12, ground - 112}, {tx + 28, ground - 84}}),
              {183, 28, 28, 255}, 2);
    }
    Solid(c, Shape::RoundRect(cx - 10, ground - 24, 20, 28, 9), {62, 39, 35, 255}, 1.5f);
    Shape nearHills;
    nearHills.MoveTo({0, h * 0.62f});
    nearHills.QuadTo({w * 0.25f, h * 0.5f}, {w * 0.5f, h * 0.6f});
    nearHills.QuadTo({w * 0.75f, h * 0.7f}, {w, h * 0.58f});
    nearHills.LineTo({w, h}).LineTo({0, h}).Close();
    c.Fill(nearHills, Paint::Linear({0, h * 0.5f}, {0, h}, Shade(f.colour, 0.35f), f.colour));
    for (int k = 0; k < 7; ++k) {  // trees along the near hills
        const float x = w * (0.06f + 0.14f * k), y = h * (0.6f + 0.05f * std::sin(k * 1.7f));
        if (x > w * 0.36f && x < w * 0.64f) continue;  // the Start plate stands there
        Solid(c, Shape::Rect(x - 3, y - 4, 6, 16), {93, 64, 55, 255}, 1.2f);
        Solid(c, Shape::Circle({x, y - 14}, 16), Shade(f.colour, 0.15f), 1.5f);
    }
    // The Start plate: 120 x 115 pixels from 60 left to 60 right of the
    // centre and from 25 above to 90 below it (the picture's hit area).
    const LookFrame plate{c, 120, 115, "", f.frame, f.frames, {76, 140, 60, 255}, f.face};
    Canvas::Saved saved(c);
    c.Translate(w / 2 - 60, h / 2 - 25);
    Button(plate);
}

// A splash logo: a dark card with an emblem at its left and the maker's
// name (the caption) beside it.
void Logo(const LookFrame& f) {
    Canvas& c = f.canvas;
    Panel(c, 0, 0, f.w, f.h, f.colour);
    const float r = f.h * 0.32f, cx = f.h * 0.55f, cy = f.h / 2;
    const Rgba accent = f.variant == "ring" ? Rgba{100, 181, 246, 255} : Rgba{255, 183, 77, 255};
    if (f.variant == "ring") {
        c.Stroke(Shape::Circle({cx, cy}, r), r * 0.22f, accent);
        c.Fill(Shape::Circle({cx + r * 0.7f, cy - r * 0.7f}, r * 0.22f), Shade(accent, 0.4f));
    } else {
        Shape gem = Shape::Polygon({{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}});
        c.Fill(gem, accent);
        c.Fill(Shape::Polygon({{cx, cy - r}, {cx + r, cy}, {cx, cy}}), Shade(accent, 0.35f));
        c.Fill(Shape::Polygon({{cx, cy + r}, {cx - r, cy}, {cx, cy}}), Shade(accent, -0.3f));
    }
}

// The HUD bar: dark (the icons on it must stand out from any floor),
// rounded at the top, a thin gold line along its top.
void HudBar(const LookFrame& f) {
    Canvas& c = f.canvas;
    const float r = f.h * 0.3f;
    Shape bar;
    bar.MoveTo({0, f.h}).LineTo({0, r}).QuadTo({0, 0}, {r, 0}).LineTo({f.w - r, 0}).QuadTo({f.w, 0}, {f.w, r});
    bar.LineTo({f.w, f.h}).Close();
    c.Fill(bar, Paint::Linear({0, 0}, {0, f.h}, f.colour, Shade(f.colour, -0.35f)));
    Shape rim;
    rim.MoveTo({1.5f, f.h}).LineTo({1.5f, r}).QuadTo({1.5f, 1.5f}, {r, 1.5f}).LineTo({f.w - r, 1.5f});
    rim.QuadTo({f.w - 1.5f, 1.5f}, {f.w - 1.5f, r}).LineTo({f.w - 1.5f, f.h});
    c.Stroke(rim, 1.5f, WithAlpha(kHighlight, 200));
}

// A formation box: where a party member would stand; a tick when it fits,
// a cross when something is in the way (the frame's tint says which).
void FormationBox(const LookFrame& f) {
    Canvas& c = f.canvas;
    c.Fill(Shape::RoundRect(1, 1, f.w - 2, f.h - 2, 4), WithAlpha(f.colour, 90));
    c.Stroke(Shape::RoundRect(1.5f, 1.5f, f.w - 3, f.h - 3, 4), 2, f.colour);
    const Rgba mark = WithAlpha(Shade(f.colour, 0.5f), 255);
    const float s = f.w / 32;
    if (f.frame == 0) {
        c.Stroke(Shape::Polyline({{10 * s, 16 * s}, {14.5f * s, 21 * s}, {22 * s, 11 * s}}), 3 * s, InkOf(f.colour));
        c.Stroke(Shape::Polyline({{10 * s, 16 * s}, {14.5f * s, 21 * s}, {22 * s, 11 * s}}), 1.8f * s, mark);
    } else {
        for (const float d : {1.0f, -1.0f}) {
            const Shape stroke =
                Shape::Segment({16 * s - 6 * s, 16 * s - 6 * s * d}, {16 * s + 6 * s, 16 * s + 6 * s * d});
            c.Stroke(stroke, 3.2f * s, InkOf(f.colour));
            c.Stroke(stroke, 2 * s, mark);
        }
    }
}

// The volume bar: a slate panel with twenty segments, lit up to the
// frame's share (frame 0 none, the last all).
void VolumeBar(const LookFrame& f) {
    Canvas& c = f.canvas;
    Panel(c, 0, 0, f.w, f.h, {38, 50, 56, 255});
    const int segments = std::max(1, f.frames - 1);
    const float left = 8, right = f.w - 8, gap = 1, top = f.h * 0.5f, bottom = f.h * 0.85f;
    const float each = (right - left) / segments;
    for (int k = 0; k < segments; ++k) {
        const float x = left + k * each;
        const float rise = (bottom - top) * (0.35f + 0.65f * (k + 1) / segments);
        const bool lit = k < f.frame;
        c.Fill(Shape::Rect(x + gap / 2, bottom - rise, each - gap, rise), lit ? f.colour : Rgba{70, 80, 88, 255});
    }
}

// The party leader's marker: a ring on the ground around the leader's feet
// (the lower part of the frame), a light line on a dark one so that it reads
// on any floor.
void Marker(const LookFrame& f) {
    const Shape ring = Shape::Ellipse(f.w / 2, f.h * 0.82f, f.w * 0.44f, f.h * 0.12f);
    f.canvas.Stroke(ring, 3.2f, WithAlpha(InkOf(f.colour), 170));
    f.canvas.Stroke(ring, 1.6f, f.colour);
}

void Probe(const LookFrame& f) {
    f.canvas.Clear(WithAlpha(f.colour, 0x50));
    f.canvas.Stroke(Shape::Rect(0.5f, 0.5f, f.w - 1, f.h - 1), 1, f.colour, Join::Miter);
}

}  // namespace

bool DrawScreenLook(const std::string& look, const LookFrame& f) {
    if (look == "panel")
        Panel(f.canvas, 0, 0, f.w, f.h, f.colour);
    else if (look == "button")
        Button(f);
    else if (look == "title")
        Title(f);
    else if (look == "logo")
        Logo(f);
    else if (look == "hud")
        HudBar(f);
    else if (look == "formation")
        FormationBox(f);
    else if (look == "bar")
        VolumeBar(f);
    else if (look == "marker")
        Marker(f);
    else if (look == "probe")
        Probe(f);
    else
        return false;
    return true;
}

}  // namespace Resgen
