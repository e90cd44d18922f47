/*
 * Tests PictureFit with an 800 x 600 picture on surfaces of several sizes, either scaled by one
 * factor to fit or left unscaled, and centred in both cases. Make fixes the factor and the
 * placement; GetPlacement, IsOneToOne, GetBars and the rectangle and point mappings in both
 * directions all follow from them. Table rows carry their own arithmetic in the why text. The
 * random and exhaustive tests check round trips only where the factor is 1 or more.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Core_PictureFit.h"

using Core::PictureFit;
using Core::PixelRect;

namespace {

// Formats a rectangle as {x, y, width, height} for the failure messages.
std::string Text(const PixelRect& r) {
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + "}";
}

}  // namespace

TEST(PictureFitTest, ThePictureIsPlacedCentredAtOneFactor) {
    struct Row {
        const char* why;
        int32_t surfaceWidth, surfaceHeight;
        bool scaleToFit;
        PixelRect placement;
    };
    // The factor is the smaller of surface width / 800 and surface height / 600, or 1 when
    // unscaled. The picture's size at that factor is rounded, and the spare width or height is
    // halved, with the odd extra pixel going right or below, as the 1365 row shows.
    const Row rows[] = {
        {"the picture's own shape: 1.28 both ways, no bars", 1024, 768, true, {0, 0, 1024, 768}},
        {"a wide screen: 1080 / 600 = 1.8 fills the height, 1440 wide, (1920 - 1440) / 2 = 240 each side",
         1920,
         1080,
         true,
         {240, 0, 1440, 1080}},
        {"5:4: 1280 / 800 = 1.6 fills the width, 960 high, (1024 - 960) / 2 = 32 above and below",
         1280,
         1024,
         true,
         {0, 32, 1280, 960}},
        {"1366 x 768: 1024 wide, 342 left over, 171 each side", 1366, 768, true, {171, 0, 1024, 768}},
        {"an odd remainder: 341 left over, 170 on the left, 171 on the right", 1365, 768, true, {170, 0, 1024, 768}},
        {"700 * 800 / 600 = 933.3 rounds to 933; (1000 - 933) / 2 = 33", 1000, 700, true, {33, 0, 933, 700}},
        {"a smaller screen shrinks the picture: 0.8", 640, 480, true, {0, 0, 640, 480}},
        {"the picture's own size: one to one", 800, 600, true, {0, 0, 800, 600}},
        {"unscaled, centred: (1024 - 800) / 2 = 112, (768 - 600) / 2 = 84", 1024, 768, false, {112, 84, 800, 600}},
        {"unscaled on a smaller surface: the picture overhangs on every side", 640, 480, false, {-80, -60, 800, 600}},
        {"a surface of unknown size is taken as the picture's", 0, 0, true, {0, 0, 800, 600}},
    };
    for (const Row& row : rows) {
        const PictureFit fit = PictureFit::Make(800, 600, row.surfaceWidth, row.surfaceHeight, row.scaleToFit);
        EXPECT_EQ(fit.GetPlacement(), row.placement) << row.why << ": " << Text(fit.GetPlacement());
    }
    // One to one needs both a factor of 1 and a placement that covers the whole surface. 1024 x
    // 768 scaled has no bars but a factor of 1.28; 801 x 600 unscaled has factor 1 but a spare
    // column.
    EXPECT_TRUE(PictureFit::Make(800, 600, 800, 600, true).IsOneToOne());
    EXPECT_TRUE(PictureFit::Make(800, 600, 800, 600, false).IsOneToOne());
    EXPECT_FALSE(PictureFit::Make(800, 600, 1024, 768, true).IsOneToOne()) << "scaled, even without bars";
    EXPECT_FALSE(PictureFit::Make(800, 600, 801, 600, false).IsOneToOne()) << "a bar one column wide";
}

TEST(PictureFitTest, RectanglesMapWithTheirEdgesRounded) {
    const PictureFit wide = PictureFit::Make(800, 600, 1920, 1080, true);     // 1.8 from (240, 0)
    const PictureFit same = PictureFit::Make(800, 600, 1024, 768, true);      // 1.28 from (0, 0)
    const PictureFit centred = PictureFit::Make(800, 600, 1024, 768, false);  // 1 from (112, 84)
    struct Row {
        const char* why;
        // A reference to one of the three fits above, which outlive the rows.
        const PictureFit& fit;
        PixelRect picture, surface;
    };
    const Row rows[] = {
        {"the whole picture is the placement", wide, {0, 0, 800, 600}, {240, 0, 1440, 1080}},
        {"100 * 1.8 = 180, 300 * 1.8 = 540; 50 * 1.8 = 90, 150 * 1.8 = 270",
         wide,
         {100, 50, 200, 100},
         {420, 90, 360, 180}},
        {"1.28 rounds down to 1, 2.56 up to 3: the edges, not the size, are rounded", same, {1, 1, 1, 1}, {1, 1, 2, 2}},
        {"its neighbour starts where it ends (3.84 to 4)", same, {2, 2, 1, 1}, {3, 3, 1, 1}},
        {"left of and below the picture stays linear: -10 * 1.8 = -18", wide, {-10, -10, 10, 10}, {222, -18, 18, 18}},
        {"unscaled: only moved", centred, {0, 0, 400, 300}, {112, 84, 400, 300}},
    };
    // Every row also checks that ToPicture undoes ToSurface, including rectangles lying partly
    // left of and above the picture, where negative coordinates are scaled the same way.
    for (const Row& row : rows) {
        const PixelRect surface = row.fit.ToSurface(row.picture);
        EXPECT_EQ(surface, row.surface) << row.why << ": " << Text(surface);
        EXPECT_EQ(row.fit.ToPicture(surface), row.picture) << row.why;
    }
}

// At factors of 1 or more every picture rectangle comes back from the
// surface as it was (a viewport set and read back).
TEST(PictureFitTest, RectanglesComeBackWhereThePictureIsEnlarged) {
    // A fixed seed keeps the 500 random rectangles per surface the same on each run, so a failure
    // repeats. Positions reach far outside the picture, and sizes include zero.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> position(-2000, 2000), size(0, 1200);
    // 801 x 600 scaled still gives factor 1 (600 / 600), so every surface here keeps or enlarges
    // the picture. Where it shrinks, two picture edges can round to one surface edge, and the
    // round trip cannot hold.
    for (const auto& surface : {std::pair<int, int>{1024, 768}, {1920, 1080}, {1280, 1024}, {1366, 768}, {801, 600}}) {
        for (bool scale : {true, false}) {
            const PictureFit fit = PictureFit::Make(800, 600, surface.first, surface.second, scale);
            for (int i = 0; i < 500; ++i) {
                const PixelRect r{position(random), position(random), size(random), size(random)};
                ASSERT_EQ(fit.ToPicture(fit.ToSurface(r)), r)
                    << Text(r) << " on " << surface.first << " x " << surface.second << (scale ? " scaled" : "");
            }
        }
    }
}

TEST(PictureFitTest, TheBarsAreTheSurfaceOutsideThePicture) {
    struct Row {
        const char* why;
        int32_t surfaceWidth, surfaceHeight;
        bool scaleToFit;
        std::vector<PixelRect> bars;
    };
    const Row rows[] = {
        {"left and right of a wide screen", 1920, 1080, true, {{0, 0, 240, 1080}, {1680, 0, 240, 1080}}},
        {"below and above on 5:4", 1280, 1024, true, {{0, 0, 1280, 32}, {0, 992, 1280, 32}}},
        {"none on the picture's shape", 1024, 768, true, {}},
        {"all four round an unscaled picture",
         1024,
         768,
         false,
         {{0, 0, 112, 768}, {912, 0, 112, 768}, {112, 0, 800, 84}, {112, 684, 800, 84}}},
        {"one column right of an unscaled picture", 801, 600, false, {{800, 0, 1, 600}}},
        {"none where the picture overhangs the surface", 640, 480, false, {}},
    };
    for (const Row& row : rows) {
        const PictureFit fit = PictureFit::Make(800, 600, row.surfaceWidth, row.surfaceHeight, row.scaleToFit);
        // GetBars fills up to kMaxBars entries and returns how many it wrote. Unscaled bars come
        // as left, right, top and bottom; the top and bottom ones are only as wide as the picture,
        // so no bar overlaps another.
        PixelRect bars[PictureFit::kMaxBars];
        const int32_t count = fit.GetBars(bars);
        EXPECT_EQ(std::vector<PixelRect>(bars, bars + count), row.bars) << row.why;
    }
}

TEST(PictureFitTest, APointReadsThePicturePixelUnderItsCentre) {
    const PictureFit wide = PictureFit::Make(800, 600, 1920, 1080, true);  // 1.8 from (240, 0)
    const PictureFit same = PictureFit::Make(800, 600, 1024, 768, true);   // 1.28
    const PictureFit tall = PictureFit::Make(800, 600, 1280, 1024, true);  // 1.6, 32 rows above
    struct Row {
        const char* why;
        const PictureFit& fit;
        int64_t surfaceX, surfaceY, pictureX, pictureY;
    };
    // PointToPicture takes the centre of the surface pixel, subtracts the placement offset,
    // divides by the factor and rounds down, so bar pixels give -1. On 5:4, row 31 has centre
    // 31.5, and 31.5 - 32 = -0.5, which / 1.6 = -0.31 rounds down to -1. Column 100 gives 100.5 /
    // 1.6 = 62.8, pixel 62.
    const Row rows[] = {
        {"the placement's top-left pixel is the picture's", wide, 240, 0, 0, 0},
        {"the bar's last column lies left of the picture", wide, 239, 0, -1, 0},
        {"the placement's bottom-right pixel", wide, 1679, 1079, 799, 599},
        {"right of the placement; row centre 500.5 / 1.8 = 278.06", wide, 1680, 500, 800, 278},
        {"centre 2.5 / 1.28 = 1.95: pixel 1", same, 2, 2, 1, 1},
        {"centre 1.5 / 1.28 = 1.17: pixel 1 too", same, 1, 1, 1, 1},
        {"centre 0.5 / 1.28: pixel 0", same, 0, 0, 0, 0},
        {"the bar above a 5:4 picture", tall, 100, 31, 62, -1},
        {"the picture's first row starts 32 rows down", tall, 100, 32, 62, 0},
    };
    for (const Row& row : rows) {
        int64_t x = 0, y = 0;
        row.fit.PointToPicture(row.surfaceX, row.surfaceY, x, y);
        EXPECT_EQ(x, row.pictureX) << row.why;
        EXPECT_EQ(y, row.pictureY) << row.why;
    }
}

// Where the picture is enlarged, the surface point of a picture pixel is
// the first that shows it: it reads back as that pixel, and the point before
// it as the pixel before.
TEST(PictureFitTest, APicturePixelsPointIsTheFirstSurfacePixelShowingIt) {
    for (const auto& surface : {std::pair<int, int>{1024, 768}, {1920, 1080}, {1280, 1024}, {800, 600}}) {
        const PictureFit fit = PictureFit::Make(800, 600, surface.first, surface.second, true);
        // p stays within 0 to 599, so it is a valid row and column. For p = 0 the point before the
        // placement lies in a bar, or at -1 on 1024 x 768, and must still read as pixel -1.
        for (int64_t p = 0; p < 600; ++p) {
            int64_t sx = 0, sy = 0, x = 0, y = 0;
            fit.PointToSurface(p, p, sx, sy);
            fit.PointToPicture(sx, sy, x, y);
            ASSERT_EQ(x, p) << surface.first << " x " << surface.second;
            ASSERT_EQ(y, p) << surface.first << " x " << surface.second;
            // The surface pixel just before must show the previous picture pixel. This proves
            // PointToSurface gives the first surface pixel of each picture pixel, not a later one.
            fit.PointToPicture(sx - 1, sy - 1, x, y);
            ASSERT_EQ(x, p - 1) << surface.first << " x " << surface.second;
            ASSERT_EQ(y, p - 1) << surface.first << " x " << surface.second;
        }
    }
}
