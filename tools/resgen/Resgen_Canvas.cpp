/*
 * Draws the tool's pictures and moves them between pixel buffers and PNG bytes. Image is a bounded
 * straight-RGBA buffer, and stb encodes and decodes it to PNG. Shape only records path steps, and
 * Canvas replays them into its cairo context. Each drawing call follows the same order on that
 * shared context: Path sets the current path, Source sets the colour or gradient, then cairo
 * fills, strokes or clips and uses up the path. Pixels are converted to cairo's premultiplied
 * words on the way in (Draw) and back to straight RGBA on the way out (ToImage).
 */
#include "Resgen_Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Resgen {

// Each of red, green and blue moves toward 255 or 0 by |amount|, capped at 1, and alpha stays as
// copied from `c`. For example, v = 100 and amount = 0.5 gives 100 + 155 * 0.5 = 177.5, which
// rounds to 178. An amount of 0 changes nothing, because the factor is 0.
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
    // The weights add up to 1000, so this is a weighted average in 0..255, truncated by the
    // integer division. Grey {200,200,200} gives 200 > 140, so the text is dark. Pure red gives
    // 299 * 255 / 1000 = 76, so the text is white.
    const int luminance = (299 * background[0] + 587 * background[1] + 114 * background[2]) / 1000;
    return luminance > 140 ? Rgba{20, 20, 24, 255} : Rgba{250, 250, 250, 255};
}

Rgba WithAlpha(const Rgba& c, uint8_t alpha) { return {c[0], c[1], c[2], alpha}; }

// t is used as given, with no clamping. Mixing 0 with 255 at t = 0.5 gives 127.5, which rounds to
// 128.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    Rgba out;
    for (std::size_t k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(std::lround(a[k] + (b[k] - a[k]) * t));
    return out;
}

// ---------------------------------------------------------------- Image

namespace {
// The byte count of an image, checked before anything is allocated.
std::size_t CheckedBytes(int width, int height) {
    // A side must be 1..kMaxSide, so the largest buffer is 8192 * 8192 * 4 = 268,435,456 bytes,
    // and that product cannot overflow size_t.
    if (!Image::Fits(width, height))
        throw Error("image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}
}  // namespace

// width_ and height_ are declared before pixels_, so CheckedBytes runs, and can throw, before the
// vector allocates. The loop then writes `fill` into every 4-byte pixel.
Image::Image(int width, int height, Rgba fill) : width_(width), height_(height), pixels_(CheckedBytes(width, height)) {
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::copy(fill.begin(), fill.end(), pixels_.begin() + i);
}

// The caller must keep (x, y) inside the image, because unlike Set this reads without a bounds
// check.
Rgba Image::At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Image::Set(int x, int y, const Rgba& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::copy(c.begin(), c.end(), pixels_.begin() + (static_cast<std::size_t>(y) * width_ + x) * 4);
}

// Clips on both axes and copies whole row spans, alpha included, with no blending. For example, x
// = -3 with a 10-wide source into a 5-wide image gives left = 0 and right = min(5, 7) = 5, so each
// row copies 5 pixels starting at source column 3. Rows above the top are skipped by starting sy
// at -y, and rows below the bottom end the loop.
void Image::Paste(const Image& source, int x, int y) {
    const int left = std::max(0, x), right = std::min(width_, x + source.width_);
    if (left >= right) return;
    for (int sy = std::max(0, -y); sy < source.height_ && y + sy < height_; ++sy) {
        const auto from = source.pixels_.begin() + (static_cast<std::ptrdiff_t>(sy) * source.width_ + (left - x)) * 4;
        std::copy(from, from + (right - left) * 4,
                  pixels_.begin() + (static_cast<std::ptrdiff_t>(y + sy) * width_ + left) * 4);
    }
}

std::string EncodePng(const Image& image) {
    std::string out;
    // This sets stb's global compression level on every call, so every encode uses level 8
    // whatever else has set it.
    stbi_write_png_compression_level = 8;
    // stb passes the PNG in chunks, and the callback appends each chunk to `out`. The row stride
    // is Width * 4 because Image rows are packed.
    const int ok = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, image.Width(), image.Height(), 4, image.Pixels().data(), image.Width() * 4);
    if (!ok) throw Error("PNG encoding failed");
    return out;
}

Image DecodePng(const std::string& bytes, const std::string& name) {
    int width = 0, height = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // stb takes an int length, so a larger buffer is cut to INT32_MAX bytes.
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    // Only the header is read here, so a non-PNG or oversized image is refused before any pixel
    // memory is decoded.
    if (!stbi_info_from_memory(data, size, &width, &height, &channels) || !Image::Fits(width, height))
        throw Error(name + ": not a PNG image of at most " + std::to_string(Image::kMaxSide) + " a side");
    // Asking for 4 channels makes stb return RGBA whatever the file holds. The unique_ptr frees
    // the buffer on every path, including a throw from the Image constructor.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, size, &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) throw Error(name + ": damaged PNG image");
    Image image(width, height);
    // width * height * 4 bytes, exactly what stb produced for 4 components.
    std::copy_n(pixels.get(), image.Pixels().size(), image.Pixels().begin());
    return image;
}

// ---------------------------------------------------------------- Shape

Shape& Shape::MoveTo(Point p) {
    // Every step has room for three points. Move and Line use only p[0], and Close uses none.
    steps_.push_back({Op::Move, {p, {}, {}}});
    return *this;
}

Shape& Shape::LineTo(Point p) {
    steps_.push_back({Op::Line, {p, {}, {}}});
    return *this;
}

Shape& Shape::CurveTo(Point control1, Point control2, Point end) {
    steps_.push_back({Op::Curve, {control1, control2, end}});
    return *this;
}

// The start point is the last point recorded, skipping Close steps (a Curve's end is p[2]); with
// no steps it is (0,0). Each cubic control lies 2/3 of the way toward the quadratic control. For
// example, from (0,0) with control (3,0) and end (3,3), the controls are (2,0) and (3,1).
Shape& Shape::QuadTo(Point control, Point end) {
    Point from{};
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
        if (step->op == Op::Close) continue;
        from = step->op == Op::Curve ? step->p[2] : step->p[0];
        break;
    }
    const auto toward = [](Point a, Point b) { return Point{a.x + (b.x - a.x) * 2 / 3, a.y + (b.y - a.y) * 2 / 3}; };
    return CurveTo(toward(from, control), toward(end, control), end);
}

Shape& Shape::Close() {
    steps_.push_back({Op::Close, {}});
    return *this;
}

// Control points are included, so a curve's box can be larger than what is drawn. The first point
// seeds the box so the starting zeros do not pull it toward the origin; with no points the box
// stays {0,0,0,0}.
Shape::Bounds Shape::Box() const {
    Bounds b{0, 0, 0, 0};
    bool first = true;
    for (const Step& s : steps_) {
        const int points = s.op == Op::Curve ? 3 : s.op == Op::Close ? 0 : 1;
        for (int i = 0; i < points; ++i) {
            const Point& p = s.p[i];
            if (first) b = {p.x, p.y, p.x, p.y}, first = false;
            b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
        }
    }
    return b;
}

Shape& Shape::Add(const Shape& other) {
    steps_.insert(steps_.end(), other.steps_.begin(), other.steps_.end());
    return *this;
}

// The corners go top-left, top-right, bottom-right, bottom-left, which is clockwise with y growing
// downward.
Shape Shape::Rect(float x, float y, float w, float h) {
    return Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

namespace {
// The control points' distance for a quarter circle of radius 1.
constexpr float kQuarter = 0.5522848f;
constexpr float kPi = 3.14159265358979f;
}  // namespace

Shape Shape::RoundRect(float x, float y, float w, float h, float r) {
    // r is clamped to 0..min(w/2, h/2); for example, w = 10, h = 4 and r = 5 give r = 2. k is each
    // handle's distance from its corner, about 0.895 for r = 2. When r reaches half a side, that
    // side's LineTo has zero length.
    r = std::max(0.0f, std::min({r, w / 2, h / 2}));
    const float k = r * (1 - kQuarter);
    Shape s;
    s.MoveTo({x + r, y}).LineTo({x + w - r, y});
    s.CurveTo({x + w - k, y}, {x + w, y + k}, {x + w, y + r}).LineTo({x + w, y + h - r});
    s.CurveTo({x + w, y + h - k}, {x + w - k, y + h}, {x + w - r, y + h}).LineTo({x + r, y + h});
    s.CurveTo({x + k, y + h}, {x, y + h - k}, {x, y + h - r}).LineTo({x, y + r});
    s.CurveTo({x, y + k}, {x + k, y}, {x + r, y});
    return s.Close();
}

// The path starts at the rightmost point and heads toward larger y first, which is clockwise on
// screen. Each quarter is one cubic with handles rx * kQuarter and ry * kQuarter long.
Shape Shape::Ellipse(float cx, float cy, float rx, float ry) {
    const float kx = rx * kQuarter, ky = ry * kQuarter;
    Shape s;
    s.MoveTo({cx + rx, cy});
    s.CurveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    s.CurveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    s.CurveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    s.CurveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    return s.Close();
}

// Only a non-empty list is closed, so no points gives an empty shape.
Shape Shape::Polygon(const std::vector<Point>& points) {
    Shape s = Polyline(points);
    if (!points.empty()) s.Close();
    return s;
}

Shape Shape::Polyline(const std::vector<Point>& points) {
    Shape s;
    for (std::size_t i = 0; i < points.size(); ++i) i == 0 ? s.MoveTo(points[i]) : s.LineTo(points[i]);
    return s;
}

// For a0 = 0 and a1 = π there are 2 pieces of π/2, and handle = 4/3 * tan(π/8) * r ≈ 0.552 r,
// which is kQuarter. A zero sweep still makes one piece, a curve of zero length at a0.
Shape Shape::Arc(Point centre, float r, float a0, float a1) {
    // Pieces of at most a quarter turn, each a cubic with the standard
    // handle length 4/3 tan(angle / 4).
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (kPi / 2))));
    // When a1 < a0 the step and the handle are both negative, so the controls flip along with the
    // direction of travel.
    const float step = (a1 - a0) / pieces, handle = 4.0f / 3.0f * std::tan(step / 4) * r;
    const auto at = [&](float a) { return Point{centre.x + r * std::cos(a), centre.y + r * std::sin(a)}; };
    Shape s;
    s.MoveTo(at(a0));
    for (int i = 0; i < pieces; ++i) {
        const float b0 = a0 + step * i, b1 = b0 + step;
        const Point p0 = at(b0), p1 = at(b1);
        // The tangent at angle b is (-sin b, cos b). The first control goes forward along it from
        // p0, and the second goes backward from p1.
        s.CurveTo({p0.x - handle * std::sin(b0), p0.y + handle * std::cos(b0)},
                  {p1.x + handle * std::sin(b1), p1.y - handle * std::cos(b1)}, p1);
    }
    return s;
}

// ---------------------------------------------------------------- Paint

Paint Paint::Linear(Point from, Point to, const Rgba& a, const Rgba& b) {
    return Paint(Kind::Linear, from, to, 0, a, b);
}

Paint Paint::Radial(Point centre, float radius, const Rgba& inner, const Rgba& outer) {
    // A radial gradient keeps its centre in both points and grows from radius 0 to `radius`.
    return Paint(Kind::Radial, centre, centre, radius, inner, outer);
}

// ---------------------------------------------------------------- Canvas

namespace {
// Colour bytes are turned into cairo's 0..1 range; stops take straight, not premultiplied, colour.
void AddStop(cairo_pattern_t* pattern, double offset, const Rgba& c) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
}
}  // namespace

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    // Called only for its throw on a bad size; the byte count is not needed.
    CheckedBytes(width, height);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // cairo reports failures through status rather than a null result, and a failure making the
    // surface carries through to the context. The destructor does not run when the constructor
    // throws, so both are released here first.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        throw Error("cannot make a canvas of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    }
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
    // Figures drawn the same way round add up: overlapping parts of one
    // shape stay filled.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// cairo_new_path drops any path left from earlier so only this shape's steps are drawn.
void Canvas::Path(const Shape& shape) {
    cairo_new_path(cr_);
    for (const Shape::Step& s : shape.steps_) {
        switch (s.op) {
            case Shape::Op::Move: cairo_move_to(cr_, s.p[0].x, s.p[0].y); break;
            case Shape::Op::Line: cairo_line_to(cr_, s.p[0].x, s.p[0].y); break;
            case Shape::Op::Curve:
                cairo_curve_to(cr_, s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y);
                break;
            case Shape::Op::Close: cairo_close_path(cr_); break;
        }
    }
}

void Canvas::Source(const Paint& paint) {
    if (paint.kind_ == Paint::Kind::Solid) {
        const Rgba& c = paint.a_;
        cairo_set_source_rgba(cr_, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
        return;
    }
    cairo_pattern_t* pattern =
        paint.kind_ == Paint::Kind::Linear
            ? cairo_pattern_create_linear(paint.p0_.x, paint.p0_.y, paint.p1_.x, paint.p1_.y)
            : cairo_pattern_create_radial(paint.p0_.x, paint.p0_.y, 0, paint.p0_.x, paint.p0_.y, paint.radius_);
    AddStop(pattern, 0, paint.a_);
    AddStop(pattern, 1, paint.b_);
    // PAD continues the end colours beyond the gradient's range instead of leaving it transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr_, pattern);
    // cairo_set_source takes its own reference, so the local reference is released here.
    cairo_pattern_destroy(pattern);
}

void Canvas::Clear(const Rgba& c) {
    // The save/restore pair puts back the operator, source, matrix and clip this call changes. The
    // identity matrix and reset clip make the paint cover the whole surface. The SOURCE operator
    // replaces pixels instead of blending, so a transparent `c` really empties the canvas.
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_reset_clip(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    Source(c);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Canvas::Fill(const Shape& shape, const Paint& paint) {
    Path(shape);
    Source(paint);
    // The path must be set before the source, and cairo_fill uses up the path.
    cairo_fill(cr_);
}

void Canvas::Stroke(const Shape& shape, float width, const Paint& paint, Join join, Cap cap) {
    Path(shape);
    Source(paint);
    // The width is in user units, so it grows and shrinks with Scale. Width, join and cap stay set
    // on the context afterward, but every Stroke sets them again.
    cairo_set_line_width(cr_, width);
    // Any join other than Round or Miter maps to bevel, and any cap other than Round or Butt maps
    // to square.
    cairo_set_line_join(cr_, join == Join::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == Join::Miter ? CAIRO_LINE_JOIN_MITER
                                                   : CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_cap(cr_, cap == Cap::Round  ? CAIRO_LINE_CAP_ROUND
                            : cap == Cap::Butt ? CAIRO_LINE_CAP_BUTT
                                               : CAIRO_LINE_CAP_SQUARE);
    cairo_stroke(cr_);
}

void Canvas::Outlined(const Shape& shape, const Paint& fill, const Rgba& outline, float width) {
    // The stroke comes second so its inner half covers the fill's edge. It uses the default round
    // joins and caps.
    Fill(shape, fill);
    Stroke(shape, width, outline);
}

void Canvas::Mask(const std::vector<uint8_t>& coverage, int width, int height, float x, float y, const Rgba& colour) {
    // Sizes that do not match the coverage are ignored without drawing anything.
    if (width <= 0 || height <= 0 || coverage.size() < static_cast<std::size_t>(width) * height) return;
    // A8 rows must use cairo's stride, rounded up to 4 bytes (width 5 gives stride 8), so packed
    // rows are copied into padded ones.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    std::vector<uint8_t> rows(static_cast<std::size_t>(stride) * height);
    for (int row = 0; row < height; ++row)
        std::copy_n(coverage.begin() + static_cast<std::ptrdiff_t>(row) * width, width,
                    rows.begin() + static_cast<std::ptrdiff_t>(row) * stride);
    cairo_surface_t* mask = cairo_image_surface_create_for_data(rows.data(), CAIRO_FORMAT_A8, width, height, stride);
    Source(colour);
    cairo_mask_surface(cr_, mask, x, y);
    // The surface borrows `rows`, so it is destroyed while that buffer still exists.
    cairo_surface_destroy(mask);
}

void Canvas::Draw(const Image& image, float x, float y, Filter filter) {
    // Premultiplied, in cairo's native-endian words.
    const int stride = image.Width() * 4;
    std::vector<uint32_t> words(static_cast<std::size_t>(image.Width()) * image.Height());
    const std::vector<uint8_t>& p = image.Pixels();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const uint32_t a = p[i * 4 + 3];
        // Premultiplies with rounding: v = 200 and a = 128 give (25600 + 127) / 255 = 100.
        const auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
        // Alpha goes in the top byte, then red, green and blue; as whole words this layout holds
        // on either byte order.
        words[i] = a << 24 | pre(p[i * 4]) << 16 | pre(p[i * 4 + 1]) << 8 | pre(p[i * 4 + 2]);
    }
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(words.data()), CAIRO_FORMAT_ARGB32, image.Width(), image.Height(), stride);
    // The surface is placed at (x, y) in user space, so translation, rotation and scale apply.
    // cairo's default OVER operator blends it over the canvas.
    cairo_set_source_surface(cr_, source, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr_),
                             filter == Filter::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr_);
    cairo_set_source_rgba(cr_, 0, 0, 0, 0);  // lets go of the surface before it goes
    cairo_surface_destroy(source);
}

// cairo_save and cairo_restore keep the whole graphics state, so source, line settings and
// operator come back too, not only the matrix and clip.
Canvas::Saved::Saved(Canvas& canvas) : canvas_(canvas) { cairo_save(canvas_.cr_); }
Canvas::Saved::~Saved() { cairo_restore(canvas_.cr_); }

// These compose with the current matrix, so the last call applies to coordinates first.
// Translate(x, y) then Scale(s, s) sends (u, v) to (x + s * u, y + s * v).
void Canvas::Translate(float x, float y) { cairo_translate(cr_, x, y); }
void Canvas::Rotate(float radians) { cairo_rotate(cr_, radians); }
void Canvas::Scale(float x, float y) { cairo_scale(cr_, x, y); }

void Canvas::Clip(const Shape& shape) {
    Path(shape);
    // The new clip intersects the existing one and uses up the path.
    cairo_clip(cr_);
}

Image Canvas::ToImage() const {
    // Flushing puts any pending drawing into memory before the raw words are read.
    cairo_surface_flush(surface_);
    Image image(width_, height_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<uint8_t>& out = image.Pixels();
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            // Reading whole native-endian words puts alpha in the top byte on any byte order. Rows
            // are found through the stride cairo reports.
            const uint32_t word = row[x], a = word >> 24;
            uint8_t* d = &out[(static_cast<std::size_t>(y) * width_ + x) * 4];
            // Fully transparent pixels keep the Image's zero fill and are never divided by a = 0.
            if (a == 0) continue;
            const auto straight = [a](uint32_t v) {
                // Undoes the premultiplication with rounding and caps at 255: v = 100 and a = 128
                // give (25500 + 64) / 128 = 199.
                return static_cast<uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
            };
            d[0] = straight(word >> 16 & 0xFF);
            d[1] = straight(word >> 8 & 0xFF);
            d[2] = straight(word & 0xFF);
            d[3] = static_cast<uint8_t>(a);
        }
    }
    return image;
}

}  // namespace Resgen
