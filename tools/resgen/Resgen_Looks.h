#pragma once
// The looks of the sprite sheets and the style they share: flat shapes with
// a dark outline and a little shading (lighter towards the top, as if lit
// from above), a soft shadow under what stands on the ground. Each look
// draws one frame into a canvas of the frame's size.
//
// A look is named in animations.tsv as "name" or "name:variant" (the
// variant a direction, an edge list or a list of kinds); the table's colour
// is the look's main colour.
#include <string>
#include <vector>

#include "Resgen_Canvas.h"

namespace Resgen {

class FontFace;

constexpr float kPi = 3.14159265358979f;

// One frame to draw.
struct LookFrame {
    Canvas& canvas;
    float w, h;           // the frame's size
    std::string variant;  // after the look's ':'
    int frame, frames;    // this frame's index, the sheet's frame count
    Rgba colour;          // the table's colour, or the frame's tint
    const FontFace& face;
};

// The outline of a shape filled with `c`.
inline Rgba InkOf(const Rgba& c) { return WithAlpha(Shade(c, -0.7f), 255); }
// `shape` filled with `c`, lighter at its top edge, outlined `outline` wide.
void Solid(Canvas& canvas, const Shape& shape, const Rgba& c, float outline = 1.0f);
// The same without the outline.
void Shaded(Canvas& canvas, const Shape& shape, const Rgba& c);
// A soft dark ellipse on the ground.
void GroundShadow(Canvas& canvas, float cx, float cy, float rx, float ry);

// Figures (Resgen_Figures.cpp): the four party members ("gob", "lep",
// "golem", "monkey") and the others ("guard", "citizen", "king") with a
// facing variant (down, up, left, right, alone); the crowd; the HUD's
// party icons ("icons:gob,lep,..." one kind per frame).
bool DrawFigureLook(const std::string& look, const LookFrame& f);

// Mechanisms and things on the ground (Resgen_Things.cpp).
bool DrawThingLook(const std::string& look, const LookFrame& f);

// Screens: panels, buttons, the title, logos, the HUD bar, bars, boxes
// (Resgen_Screens.cpp).
bool DrawScreenLook(const std::string& look, const LookFrame& f);

}  // namespace Resgen
