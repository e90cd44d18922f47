#pragma once
// Where a picture of a fixed size lands on a drawing surface of another size
// (the game's 800 x 600 picture in a window or on a full screen), and the
// mappings between picture pixels and surface pixels that the renderer's
// viewport and the pointer both go through.
//
// Placement: scaled to fit, the picture takes the largest single factor that
// keeps all of it on the surface (its aspect kept); unscaled, the factor is 1.
// Either way it is centred, with bars where the shapes differ. A surface of
// no size is taken to be the picture's; a picture of no size maps at factor 1.
//
// Terms: surface and picture pixels count x from the left. Rectangles count
// y from the bottom (as OpenGL counts rows); points count y from the top (as
// the window system reports the pointer). The factor on each axis is the
// exact ratio of the placed size to the picture's size.
//
// Rounding: a rectangle's edge at picture coordinate c lands at
// round(c * factor), halves up, from the placement's corner, so neighbouring
// rectangles keep sharing their edges. A surface pixel shows the picture
// pixel under its centre, which is the pixel the pointer reads there; a
// picture pixel's surface point is the first surface pixel that shows it (at
// factors of 1 or more every picture pixel has one, and the two mappings
// undo each other).
#include <cstdint>

namespace Core {

struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The pixels both rectangles cover (no size when none).
    PixelRect Intersection(const PixelRect& o) const;

    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const PixelRect& o) const { return !(*this == o); }
};

class PictureFit {
public:
    static constexpr int32_t kMaxBars = 4;

    // One to one on a surface of the picture's own size.
    PictureFit() = default;
    static PictureFit Make(int32_t pictureWidth, int32_t pictureHeight, int32_t surfaceWidth, int32_t surfaceHeight,
                           bool scaleToFit);

    int32_t GetPictureWidth() const { return pictureWidth_; }
    int32_t GetPictureHeight() const { return pictureHeight_; }
    int32_t GetSurfaceWidth() const { return surfaceWidth_; }
    int32_t GetSurfaceHeight() const { return surfaceHeight_; }
    // The whole picture on the surface (y from the bottom).
    const PixelRect& GetPlacement() const { return placement_; }
    // The picture covers the surface pixel for pixel: no factor, no bars.
    bool IsOneToOne() const;
    float GetScaleX() const { return static_cast<float>(placement_.width) / static_cast<float>(PictureWidth()); }
    float GetScaleY() const { return static_cast<float>(placement_.height) / static_cast<float>(PictureHeight()); }

    // A rectangle of picture pixels on the surface, and back.
    PixelRect ToSurface(const PixelRect& picture) const;
    PixelRect ToPicture(const PixelRect& surface) const;
    // The parts of the surface outside the picture; returns how many.
    int32_t GetBars(PixelRect bars[kMaxBars]) const;

    // The picture pixel a surface point shows (y from the top); outside the
    // picture the result lies outside 0 .. size - 1.
    void PointToPicture(int64_t surfaceX, int64_t surfaceY, int64_t& pictureX, int64_t& pictureY) const;
    // The first surface pixel that shows a picture pixel (y from the top).
    void PointToSurface(int64_t pictureX, int64_t pictureY, int64_t& surfaceX, int64_t& surfaceY) const;

    bool operator==(const PictureFit& o) const {
        return pictureWidth_ == o.pictureWidth_ && pictureHeight_ == o.pictureHeight_ &&
               surfaceWidth_ == o.surfaceWidth_ && surfaceHeight_ == o.surfaceHeight_ && placement_ == o.placement_;
    }
    bool operator!=(const PictureFit& o) const { return !(*this == o); }

private:
    // The denominators of the factors: never 0.
    int32_t PictureWidth() const { return placement_.width > 0 && pictureWidth_ > 0 ? pictureWidth_ : 1; }
    int32_t PictureHeight() const { return placement_.height > 0 && pictureHeight_ > 0 ? pictureHeight_ : 1; }
    int32_t PlacedWidth() const { return placement_.width > 0 && pictureWidth_ > 0 ? placement_.width : 1; }
    int32_t PlacedHeight() const { return placement_.height > 0 && pictureHeight_ > 0 ? placement_.height : 1; }
    // The placement's top row counted from the surface's top.
    int64_t Top() const;

    int32_t pictureWidth_ = 0;
    int32_t pictureHeight_ = 0;
    int32_t surfaceWidth_ = 0;
    int32_t surfaceHeight_ = 0;
    PixelRect placement_;
};

}  // namespace Core
