#include "Resgen_Canvas.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Resgen {

Rgba Shade(const Rgba& c, float amount) {
    Rgba out = c;
    for (int k = 0; k < 3; ++k) {
        const float v = c[static_cast<std::size_t>(k)];
        const float target = amount > 0 ? 255.0f : 0.0f;
        out[static_cast<std::size_t>(k)] =
            static_cast<uint8_t>(std::lround(v + (target - v) * std::min(1.0f, std::fabs(amount))));
    }
    return out;
}

Rgba TextColourOn(const Rgba& background) {
    const int luminance = (299 * background[0] + 587 * background[1] + 114 * background[2]) / 1000;
    return luminance > 140 ? Rgba{20, 20, 24, 255} : Rgba{250, 250, 250, 255};
}

Rgba WithAlpha(const Rgba& c, uint8_t alpha) { return {c[0], c[1], c[2], alpha}; }

namespace {
// The byte count of a canvas, checked before anything is allocated.
std::size_t CheckedBytes(int width, int height) {
    if (!Canvas::Fits(width, height))
        throw Error("image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}
}  // namespace

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(CheckedBytes(width, height)) {
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::copy(fill.begin(), fill.end(), pixels_.begin() + i);
}

Rgba Canvas::At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Canvas::Set(int x, int y, const Rgba& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::copy(c.begin(), c.end(), pixels_.begin() + (static_cast<std::size_t>(y) * width_ + x) * 4);
}

void Canvas::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f) return;
    uint8_t* d = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const float sa = c[3] / 255.0f * std::min(coverage, 1.0f);
    const float da = d[3] / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    if (oa <= 0.0f) return;
    for (int k = 0; k < 3; ++k) {
        const float v = (c[static_cast<std::size_t>(k)] * sa + d[k] * da * (1.0f - sa)) / oa;
        d[k] = static_cast<uint8_t>(std::lround(std::min(255.0f, v)));
    }
    d[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
}

void Canvas::Fill(int x, int y, int w, int h, const Rgba& c) {
    for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx) Set(xx, yy, c);
}

void Canvas::FillRect(float x, float y, float w, float h, const Rgba& c) {
    FillShape(x, y, x + w, y + h, c, [=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; });
}

void Canvas::FillRoundRect(float x, float y, float w, float h, float radius, const Rgba& c) {
    const float r = std::min({radius, w / 2, h / 2});
    FillShape(x, y, x + w, y + h, c, [=](float px, float py) {
        if (px < x || px >= x + w || py < y || py >= y + h) return false;
        const float cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    });
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, const Rgba& c) {
    if (rx <= 0 || ry <= 0) return;
    FillShape(cx - rx, cy - ry, cx + rx, cy + ry, c, [=](float px, float py) {
        const float u = (px - cx) / rx, v = (py - cy) / ry;
        return u * u + v * v <= 1.0f;
    });
}

void Canvas::FillPolygon(const std::vector<Point>& points, const Rgba& c) {
    if (points.size() < 3) return;
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    FillShape(x0, y0, x1, y1, c, [&points](float px, float py) {
        bool in = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    });
}

void Canvas::StrokeRect(float x, float y, float w, float h, float t, const Rgba& c) {
    FillShape(x, y, x + w, y + h, c, [=](float px, float py) {
        const bool inOuter = px >= x && px < x + w && py >= y && py < y + h;
        const bool inInner = px >= x + t && px < x + w - t && py >= y + t && py < y + h - t;
        return inOuter && !inInner;
    });
}

void Canvas::Line(Point a, Point b, float thickness, const Rgba& c) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    const float half = thickness / 2;
    FillShape(std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half,
              std::max(a.y, b.y) + half, c, [=](float px, float py) {
                  float t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0f;
                  t = std::clamp(t, 0.0f, 1.0f);
                  const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
                  return ex * ex + ey * ey <= half * half;
              });
}

void Canvas::Paste(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy)
        for (int sx = 0; sx < source.width_; ++sx) Set(x + sx, y + sy, source.At(sx, sy));
}

std::string EncodePng(const Canvas& canvas) {
    std::string out;
    stbi_write_png_compression_level = 8;
    const int ok = stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &out, canvas.Width(), canvas.Height(), 4, canvas.Pixels().data(), canvas.Width() * 4);
    if (!ok) throw Error("PNG encoding failed");
    return out;
}

}  // namespace Resgen
