#pragma once
// An RGBA image the generators draw into, with the few shapes they need.
// Coordinates are pixels from the top-left corner, y growing downward (the
// order PNG files store their rows in); callers that think of cells counted
// from the bottom convert with FromBottom. Shapes are anti-aliased by 4 x 4
// supersampling and blended over what is there.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Resgen_Table.h"

namespace Resgen {

// `c` with its red, green and blue scaled towards white (amount > 0) or
// black (amount < 0); amount in -1..1. Alpha is kept.
Rgba Shade(const Rgba& c, float amount);
// Black or white, whichever reads better on `background`.
Rgba TextColourOn(const Rgba& background);
Rgba WithAlpha(const Rgba& c, uint8_t alpha);

struct Point {
    float x, y;
};

class Canvas {
public:
    // Sides above this (a slip in a table) are refused.
    static constexpr int kMaxSide = 8192;
    // Whether an image of width x height (64-bit products: the sides may
    // come straight from a table) has sides from 1 to kMaxSide.
    static bool Fits(int64_t width, int64_t height) {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    }

    // Refuses a size that does not fit before it allocates anything.
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    Rgba At(int x, int y) const;
    // The top edge of a band `height` high whose bottom edge is `bottom`
    // pixels above the image's bottom edge.
    int FromBottom(int bottom, int height) const { return height_ - bottom - height; }

    void Set(int x, int y, const Rgba& c);
    // Source-over blending of `c` with its alpha scaled by `coverage` (0..1).
    void Blend(int x, int y, const Rgba& c, float coverage = 1.0f);
    // Overwrites a rectangle (no blending); clipped to the image.
    void Fill(int x, int y, int w, int h, const Rgba& c);
    void FillRect(float x, float y, float w, float h, const Rgba& c);
    void FillRoundRect(float x, float y, float w, float h, float radius, const Rgba& c);
    void FillEllipse(float cx, float cy, float rx, float ry, const Rgba& c);
    // Even-odd filled polygon.
    void FillPolygon(const std::vector<Point>& points, const Rgba& c);
    // A frame `thickness` wide along the inside of the rectangle.
    void StrokeRect(float x, float y, float w, float h, float thickness, const Rgba& c);
    void Line(Point a, Point b, float thickness, const Rgba& c);
    // Copies `source` with its top-left corner at (x, y), replacing pixels.
    void Paste(const Canvas& source, int x, int y);

    // Any shape: `inside(px, py)` for sample points within [x0, x1) x [y0, y1).
    template <class Inside>
    void FillShape(float x0, float y0, float x1, float y1, const Rgba& c, Inside inside);

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

template <class Inside>
void Canvas::FillShape(float x0, float y0, float x1, float y1, const Rgba& c, Inside inside) {
    constexpr int kSamples = 4;
    const int left = std::max(0, static_cast<int>(x0) - 1), right = std::min(width_, static_cast<int>(x1) + 2);
    const int top = std::max(0, static_cast<int>(y0) - 1), bottom = std::min(height_, static_cast<int>(y1) + 2);
    if (left >= right || top >= bottom) return;
    // Which pixel corners lie inside, for the row above and the row below
    // the current pixels. A pixel whose four corners are inside is covered
    // (the shapes drawn here have no features finer than a pixel); the
    // others are sampled.
    std::vector<char> above(static_cast<std::size_t>(right - left + 1)), below(above.size());
    for (int x = left; x <= right; ++x) above[static_cast<std::size_t>(x - left)] = inside(float(x), float(top));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x <= right; ++x) below[static_cast<std::size_t>(x - left)] = inside(float(x), y + 1.0f);
        for (int x = left; x < right; ++x) {
            const std::size_t i = static_cast<std::size_t>(x - left);
            if (above[i] && above[i + 1] && below[i] && below[i + 1]) {
                Blend(x, y, c);
                continue;
            }
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
            if (hits) Blend(x, y, c, static_cast<float>(hits) / (kSamples * kSamples));
        }
        above.swap(below);
    }
}

// The image as PNG bytes (fixed compression: the same pixels give the same
// bytes).
std::string EncodePng(const Canvas& canvas);

}  // namespace Resgen
