#pragma once
// Pictures for the generated files, in two kinds:
//
//   Image   straight (not premultiplied) RGBA bytes, rows top first: what
//           PNG files hold and what sheets and banks are assembled from.
//   Canvas  a drawing surface over cairo: shapes (paths of lines and
//           curves) filled or stroked with solid colours or gradients,
//           anti-aliased and blended over what is there, under a
//           transformation that a Canvas::Saved scope puts back.
//
// Coordinates are pixels from the top-left corner, y growing downward (the
// order PNG files store their rows in); callers that think of cells counted
// from the bottom convert with FromBottom. Drawing depends only on its
// inputs: the same calls give the same pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "Resgen_Table.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace Resgen {

// `c` with its red, green and blue scaled towards white (amount > 0) or
// black (amount < 0); amount in -1..1. Alpha is kept.
Rgba Shade(const Rgba& c, float amount);
// Black or white, whichever reads better on `background`.
Rgba TextColourOn(const Rgba& background);
Rgba WithAlpha(const Rgba& c, uint8_t alpha);
// The colour between `a` (t = 0) and `b` (t = 1), alpha included.
Rgba Mix(const Rgba& a, const Rgba& b, float t);

struct Point {
    float x, y;
};

class Image {
public:
    // Sides above this (a slip in a table) are refused.
    static constexpr int kMaxSide = 8192;
    // Whether an image of width x height (64-bit products: the sides may
    // come straight from a table) has sides from 1 to kMaxSide.
    static bool Fits(int64_t width, int64_t height) {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    }

    // Refuses a size that does not fit before it allocates anything.
    Image(int width, int height, Rgba fill = {0, 0, 0, 0});

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    std::vector<uint8_t>& Pixels() { return pixels_; }
    Rgba At(int x, int y) const;
    // The top edge of a band `height` high whose bottom edge is `bottom`
    // pixels above the image's bottom edge.
    int FromBottom(int bottom, int height) const { return height_ - bottom - height; }

    // Outside the image: nothing.
    void Set(int x, int y, const Rgba& c);
    // Copies `source` with its top-left corner at (x, y), replacing pixels.
    void Paste(const Image& source, int x, int y);

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// The image as PNG bytes (fixed compression: the same pixels give the same
// bytes).
std::string EncodePng(const Image& image);
// A PNG read back (the generated tree's own files); throws when it is not
// one or has a side above Image::kMaxSide.
Image DecodePng(const std::string& bytes, const std::string& name);

// A path of one or more figures, each begun by MoveTo. Fills follow the
// nonzero rule: figures drawn the same way round (the constructors below all
// go clockwise on the screen) add up.
class Shape {
public:
    Shape& MoveTo(Point p);
    Shape& LineTo(Point p);
    // A cubic Bezier curve from the current point to `end`.
    Shape& CurveTo(Point control1, Point control2, Point end);
    // A quadratic curve, as the cubic it equals.
    Shape& QuadTo(Point control, Point end);
    Shape& Close();
    // The figures of `other` after this one's.
    Shape& Add(const Shape& other);
    // A box around every point and control point (empty for no points).
    struct Bounds {
        float x0, y0, x1, y1;
    };
    Bounds Box() const;

    static Shape Rect(float x, float y, float w, float h);
    // Corners of radius r (at most half the shorter side).
    static Shape RoundRect(float x, float y, float w, float h, float r);
    static Shape Ellipse(float cx, float cy, float rx, float ry);
    static Shape Circle(Point centre, float r) { return Ellipse(centre.x, centre.y, r, r); }
    // Closed through the points.
    static Shape Polygon(const std::vector<Point>& points);
    // Open through the points (for strokes).
    static Shape Polyline(const std::vector<Point>& points);
    static Shape Segment(Point a, Point b) { return Polyline({a, b}); }
    // An arc of the circle around `centre` from angle a0 to a1 (radians,
    // clockwise on the screen), open.
    static Shape Arc(Point centre, float r, float a0, float a1);

private:
    friend class Canvas;
    enum class Op { Move, Line, Curve, Close };
    struct Step {
        Op op;
        Point p[3];
    };
    std::vector<Step> steps_;
};

// What a shape is filled or stroked with: one colour, or a gradient between
// two along a line (linear) or out from a centre (radial).
class Paint {
public:
    Paint(const Rgba& colour) : kind_(Kind::Solid), a_(colour), b_(colour) {}  // NOLINT: a colour is a paint
    // {r, g, b, a} written in place.
    Paint(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : Paint(Rgba{r, g, b, a}) {}
    static Paint Linear(Point from, Point to, const Rgba& a, const Rgba& b);
    static Paint Radial(Point centre, float radius, const Rgba& inner, const Rgba& outer);

private:
    friend class Canvas;
    enum class Kind { Solid, Linear, Radial };
    Paint(Kind kind, Point p0, Point p1, float radius, const Rgba& a, const Rgba& b)
        : kind_(kind), p0_(p0), p1_(p1), radius_(radius), a_(a), b_(b) {}
    Kind kind_;
    Point p0_{}, p1_{};
    float radius_ = 0;
    Rgba a_, b_;
};

enum class Join { Round, Miter, Bevel };
// How an image drawn scaled picks its pixels: blended between neighbours,
// or the nearest one (sharp pixel art).
enum class Filter { Smooth, Nearest };
enum class Cap { Round, Butt, Square };

class Canvas {
public:
    // Transparent; refuses a size that does not fit before it allocates.
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Every pixel replaced by `c`, whatever the transformation.
    void Clear(const Rgba& c);
    void Fill(const Shape& shape, const Paint& paint);
    void Stroke(const Shape& shape, float width, const Paint& paint, Join join = Join::Round, Cap cap = Cap::Round);
    // Filled, then its edge stroked `width` wide (half of it outside).
    void Outlined(const Shape& shape, const Paint& fill, const Rgba& outline, float width);
    // `colour` through a coverage mask (0..255, `width` x `height`, rows top
    // first) with its top-left corner at (x, y).
    void Mask(const std::vector<uint8_t>& coverage, int width, int height, float x, float y, const Rgba& colour);
    // `image` blended over the canvas with its top-left corner at (x, y),
    // under the transformation.
    void Draw(const Image& image, float x, float y, Filter filter = Filter::Smooth);

    // The transformation and clip, saved when made and put back when it
    // goes: the changes made while it lives are undone together.
    class Saved {
    public:
        explicit Saved(Canvas& canvas);
        ~Saved();
        Saved(const Saved&) = delete;
        Saved& operator=(const Saved&) = delete;

    private:
        Canvas& canvas_;
    };
    void Translate(float x, float y);
    // Radians, clockwise on the screen.
    void Rotate(float radians);
    void Scale(float x, float y);
    // Later drawing only inside `shape` (until the Saved scope ends).
    void Clip(const Shape& shape);

    Image ToImage() const;

private:
    void Path(const Shape& shape);
    void Source(const Paint& paint);

    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace Resgen
