/*
 * Centres a picture on a surface, optionally scaled to fill one side while keeping its shape, and
 * maps rectangles and points between picture and surface pixels. Make fixes the placement once;
 * the conversions and GetBars all read it. Rectangles count y from the bottom, while the point
 * conversions count it from the surface's top edge through Top().
 */
#include "Core_PictureFit.h"

#include <algorithm>
#include <limits>

namespace Core {

namespace {

// Division rounded down (the divisor is positive).
int64_t FloorDiv(int64_t a, int64_t d) {
    // Rounds toward minus infinity where C++ division truncates: for -7 / 2, q is -3 and the
    // remainder is -1, so the result is -4.
    const int64_t q = a / d;
    return (a % d != 0 && a < 0) ? q - 1 : q;
}

// Ceiling through the floor of the negation: CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t d) { return -FloorDiv(-a, d); }

// a / d rounded to the nearest integer, halves up.
int64_t RoundDiv(int64_t a, int64_t d) { return FloorDiv(2 * a + d, 2 * d); }

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Edges are summed in int64 so x + width cannot overflow; disjoint rectangles give a zero width or
// height.
PixelRect PixelRect::Intersection(const PixelRect& o) const {
    const int64_t left = std::max(x, o.x), bottom = std::max(y, o.y);
    const int64_t right = std::min(int64_t{x} + width, int64_t{o.x} + o.width);
    const int64_t top = std::min(int64_t{y} + height, int64_t{o.y} + o.height);
    return {Clamp32(left), Clamp32(bottom), Clamp32(std::max<int64_t>(right - left, 0)),
            Clamp32(std::max<int64_t>(top - bottom, 0))};
}

PictureFit PictureFit::Make(int32_t pictureWidth, int32_t pictureHeight, int32_t surfaceWidth, int32_t surfaceHeight,
                            bool scaleToFit) {
    PictureFit fit;
    fit.pictureWidth_ = pictureWidth;
    fit.pictureHeight_ = pictureHeight;
    // With the picture's size the placement comes out {0, 0, pictureWidth, pictureHeight}, scaled
    // or not, so IsOneToOne holds.
    if (surfaceWidth <= 0 || surfaceHeight <= 0) {
        // A surface of unknown size is taken to be the picture's.
        surfaceWidth = pictureWidth;
        surfaceHeight = pictureHeight;
    }
    fit.surfaceWidth_ = surfaceWidth;
    fit.surfaceHeight_ = surfaceHeight;
    // An empty or negative picture gets an empty placement at the origin and returns before any
    // division by its size.
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        fit.placement_ = {0, 0, std::max(pictureWidth, 0), std::max(pictureHeight, 0)};
        return fit;
    }
    int64_t width = pictureWidth, height = pictureHeight;
    if (scaleToFit) {
        // The surface is narrower than the picture's shape (or as narrow):
        // the width fills it; else the height does.
        if (int64_t{surfaceWidth} * pictureHeight <= int64_t{surfaceHeight} * pictureWidth) {
            width = surfaceWidth;
            height = std::max<int64_t>(RoundDiv(int64_t{surfaceWidth} * pictureHeight, pictureWidth), 1);
        } else {
            // Example: 640x480 on 1920x1080 gives 1920*480 = 921600 above 1080*640 = 691200, so
            // height is 1080 and width RoundDiv(691200, 480) = 1440.
            height = surfaceHeight;
            width = std::max<int64_t>(RoundDiv(int64_t{surfaceHeight} * pictureWidth, pictureHeight), 1);
        }
    }
    // Floor division centres it: the 1440-wide placement gets x = 240, and an unscaled picture one
    // pixel wider than the surface gets x = -1.
    fit.placement_ = {Clamp32(FloorDiv(surfaceWidth - width, 2)), Clamp32(FloorDiv(surfaceHeight - height, 2)),
                      static_cast<int32_t>(width), static_cast<int32_t>(height)};
    return fit;
}

bool PictureFit::IsOneToOne() const {
    return pictureWidth_ == surfaceWidth_ && pictureHeight_ == surfaceHeight_ &&
           placement_ == PixelRect{0, 0, surfaceWidth_, surfaceHeight_};
}

int64_t PictureFit::Top() const { return int64_t{surfaceHeight_} - placement_.y - placement_.height; }

PixelRect PictureFit::ToSurface(const PixelRect& picture) const {
    // Each edge is scaled on its own and the size is their difference, so adjacent rectangles stay
    // adjacent: picture x 0..1 maps to 240..242.
    const auto x = [&](int64_t c) { return placement_.x + RoundDiv(c * PlacedWidth(), PictureWidth()); };
    const auto y = [&](int64_t c) { return placement_.y + RoundDiv(c * PlacedHeight(), PictureHeight()); };
    const int64_t left = x(picture.x), bottom = y(picture.y);
    const int64_t right = x(int64_t{picture.x} + picture.width), top = y(int64_t{picture.y} + picture.height);
    return {Clamp32(left), Clamp32(bottom), Clamp32(right - left), Clamp32(top - bottom)};
}

PixelRect PictureFit::ToPicture(const PixelRect& surface) const {
    const auto x = [&](int64_t e) { return RoundDiv((e - placement_.x) * PictureWidth(), PlacedWidth()); };
    const auto y = [&](int64_t e) { return RoundDiv((e - placement_.y) * PictureHeight(), PlacedHeight()); };
    const int64_t left = x(surface.x), bottom = y(surface.y);
    const int64_t right = x(int64_t{surface.x} + surface.width), top = y(int64_t{surface.y} + surface.height);
    return {Clamp32(left), Clamp32(bottom), Clamp32(right - left), Clamp32(top - bottom)};
}

// Left and right bars span the full height, while bottom and top bars lie only between them, so no
// pixel is counted twice. The example yields {0,0,240,1080} and {1680,0,240,1080}.
int32_t PictureFit::GetBars(PixelRect bars[kMaxBars]) const {
    // The placement clipped to the surface; the bars are what is left.
    const int32_t left = std::clamp(placement_.x, 0, surfaceWidth_);
    const int32_t right = Clamp32(std::clamp<int64_t>(int64_t{placement_.x} + placement_.width, left, surfaceWidth_));
    const int32_t bottom = std::clamp(placement_.y, 0, surfaceHeight_);
    const int32_t top = Clamp32(std::clamp<int64_t>(int64_t{placement_.y} + placement_.height, bottom, surfaceHeight_));
    const PixelRect candidates[kMaxBars] = {
        {0, 0, left, surfaceHeight_},
        {right, 0, surfaceWidth_ - right, surfaceHeight_},
        {left, 0, right - left, bottom},
        {left, top, right - left, surfaceHeight_ - top},
    };
    int32_t count = 0;
    for (const PixelRect& bar : candidates)
        if (bar.width > 0 && bar.height > 0) bars[count++] = bar;
    return count;
}

void PictureFit::PointToPicture(int64_t surfaceX, int64_t surfaceY, int64_t& pictureX, int64_t& pictureY) const {
    // Maps the surface pixel's centre, (2s+1)/2, and floors: in the example surface x 242 gives
    // 5*640/2880, which is 1.
    pictureX = FloorDiv((2 * (surfaceX - placement_.x) + 1) * PictureWidth(), 2 * int64_t{PlacedWidth()});
    pictureY = FloorDiv((2 * (surfaceY - Top()) + 1) * PictureHeight(), 2 * int64_t{PlacedHeight()});
}

void PictureFit::PointToSurface(int64_t pictureX, int64_t pictureY, int64_t& surfaceX, int64_t& surfaceY) const {
    // The first pixel whose centre is at or past the picture pixel's edge.
    surfaceX = placement_.x + CeilDiv(2 * pictureX * PlacedWidth() - PictureWidth(), 2 * int64_t{PictureWidth()});
    surfaceY = Top() + CeilDiv(2 * pictureY * PlacedHeight() - PictureHeight(), 2 * int64_t{PictureHeight()});
}

}  // namespace Core
