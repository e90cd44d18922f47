#include <GL/gl.h>
#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FifoInPlace.h"
#include "Internal_TextureOGL.h"
#include "PAL_Image.h"
#include "PAL_Path.h"
#include "RenderTestSupport.h"
#include "Renderer_IRenderer.h"
#include "Renderer_Surface.h"
#include "Scratch.h"
#include "SparseFile.h"

using namespace Renderer;

namespace {

using TextureTest = rt::RendererTest;

// The test's picture files are in the process's own folder.
std::string Tex(const std::string& name) { return TestSupport::Scratch(name); }

struct TexImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA, row 0 first as stored in the texture
    rt::Rgba At(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

TexImage ReadTextureName(GLuint name, int level = 0) {
    TexImage image;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &image.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &image.height);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!image.pixels.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return image;
}

TexImage ReadTexture(const ITexture& texture, int level = 0) { return ReadTextureName(texture.GetGLName(), level); }

// RGBA rows, top row first, as an image file would hold them.
void WritePng(const std::string& path, int w, int h, const std::vector<rt::Rgba>& topFirst) {
    std::vector<uint8_t> bytes;
    for (const auto& p : topFirst)
        for (int c : p) bytes.push_back(static_cast<uint8_t>(c));
    ASSERT_TRUE(rt::WritePng(path, w, h, bytes)) << path;
}

std::vector<uint8_t> RawSurface(int32_t format, int32_t w, int32_t h, int32_t pitch, std::size_t pixelBytes) {
    std::vector<uint8_t> bytes;
    rt::PutInt32(bytes, format);
    rt::PutInt32(bytes, w);
    rt::PutInt32(bytes, h);
    rt::PutInt32(bytes, pitch);
    for (std::size_t i = 0; i < pixelBytes; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
    return bytes;
}

const rt::Rgba kRed = {255, 0, 0, 255};
const rt::Rgba kGreen = {0, 255, 0, 255};

}  // namespace

TEST_F(TextureTest, MissingFileGivesThePlaceholder) {
    for (const char* name : {"missing-placeholder.png", "missing-placeholder.raw", ""}) {
        auto texture = LoadTexture(name, false);
        EXPECT_EQ(texture->GetWidth(), 256) << name;
        EXPECT_EQ(texture->GetHeight(), 256) << name;
        TexImage image = ReadTexture(*texture);
        ASSERT_EQ(image.width, 256) << name;
        EXPECT_EQ(image.At(3, 5), (rt::Rgba{6, 6, 6, 255})) << name;
        EXPECT_EQ(image.At(255, 0), (rt::Rgba{255, 255, 255, 255})) << name;
        EXPECT_EQ(texture->GetFileName(), name);
        EXPECT_EQ(texture->GetType(), 1);
        EXPECT_EQ(texture->GetFormat(), 0);
    }
}

TEST_F(TextureTest, ImagesAreStoredBottomRowFirst) {
    WritePng(Tex("tex-bottom-first.png"), 2, 2, {kRed, kRed, kGreen, kGreen});
    auto texture = LoadTexture(Tex("tex-bottom-first.png"), false);
    EXPECT_EQ(texture->GetWidth(), 2);
    EXPECT_EQ(texture->GetHeight(), 2);
    TexImage image = ReadTexture(*texture);
    EXPECT_EQ(image.At(0, 0), kGreen);
    EXPECT_EQ(image.At(1, 1), kRed);
    Surface surface(Tex("tex-bottom-first.png"));
    EXPECT_EQ(surface.GetPitch(), 8);
    EXPECT_EQ(surface.GetPixels()[1], 255) << "first row is the bottom (green) row";
}

TEST_F(TextureTest, TransparentPixelsTakeTheColourOfTheirOpaqueNeighbours) {
    // Row: opaque red, transparent black, two transparent blues; a second row
    // of transparent grey below, with an opaque white under the last pixel.
    WritePng(Tex("tex-fill.png"), 4, 2,
             {kRed,
              {0, 0, 0, 0},
              {0, 0, 50, 0},
              {0, 0, 60, 0},  //
              {90, 90, 90, 0},
              {90, 90, 90, 0},
              {90, 90, 90, 0},
              {200, 100, 0, 255}});
    auto texture = LoadTexture(Tex("tex-fill.png"), false);
    TexImage image = ReadTexture(*texture);
    // Texture row 1 is the image's top row.
    EXPECT_EQ(image.At(1, 1), (rt::Rgba{255, 0, 0, 0})) << "next to red: red, alpha 0";
    EXPECT_EQ(image.At(2, 1), (rt::Rgba{200, 100, 0, 0})) << "only the diagonal neighbour is opaque";
    EXPECT_EQ(image.At(0, 0), (rt::Rgba{255, 0, 0, 0}));
    EXPECT_EQ(image.At(1, 0), (rt::Rgba{255, 0, 0, 0}));
    EXPECT_EQ(image.At(2, 0), (rt::Rgba{200, 100, 0, 0}));
    EXPECT_EQ(image.At(3, 1), (rt::Rgba{200, 100, 0, 0}));
    EXPECT_EQ(image.At(0, 1), kRed);

    // Averages are over the opaque neighbours, truncated; an isolated
    // transparent pixel keeps its colour.
    WritePng(Tex("tex-fill-average.png"), 3, 3,
             {{0, 0, 0, 0},
              {10, 0, 0, 255},
              {0, 0, 0, 0},  //
              {0, 0, 0, 0},
              {7, 7, 7, 0},
              {0, 0, 0, 0},  //
              {0, 0, 0, 0},
              {0, 0, 0, 0},
              {25, 3, 0, 255}});
    TexImage average = ReadTexture(*LoadTexture(Tex("tex-fill-average.png"), false));
    EXPECT_EQ(average.At(1, 1), (rt::Rgba{17, 1, 0, 0}));
    WritePng(Tex("tex-fill-lonely.png"), 2, 1, {{1, 2, 3, 0}, {4, 5, 6, 0}});
    TexImage lonely = ReadTexture(*LoadTexture(Tex("tex-fill-lonely.png"), false));
    EXPECT_EQ(lonely.At(0, 0), (rt::Rgba{1, 2, 3, 0}));
    EXPECT_EQ(lonely.At(1, 0), (rt::Rgba{4, 5, 6, 0}));
}

// The conversion writes every byte of its output, so the output needs no
// clearing: an output full of 0xCD must come out as the image, bottom row
// first, with transparent pixels coloured from their opaque neighbours.
TEST(ImageConversion, EveryByteOfTheOutputIsWritten) {
    using Bytes = std::vector<uint8_t>;
    const struct {
        const char* why;
        int32_t width, height;
        Bytes topFirst, bottomFirst;
    } rows[] = {
        {"opaque: the rows swap",
         2,
         2,
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255},
         {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}},
        // The transparent pixel takes its one opaque neighbour's colour.
        {"transparent beside opaque", 2, 1, {200, 100, 50, 255, 0, 0, 0, 0}, {200, 100, 50, 255, 200, 100, 50, 0}},
        // No opaque neighbour anywhere: every pixel is copied as it is.
        {"nothing visible", 3, 1, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}},
        // The bottom row's transparent pixel averages the two opaque ones
        // above it: (10 + 30) / 2 and so on.
        {"average of two above",
         2,
         2,
         {10, 20, 30, 255, 30, 40, 50, 255, 0, 0, 0, 0, 90, 90, 90, 0},
         {20, 30, 40, 0, 20, 30, 40, 0, 10, 20, 30, 255, 30, 40, 50, 255}},
    };
    for (const auto& row : rows) {
        Bytes out(row.bottomFirst.size() + 4, 0xCD);
        ConvertImagePixels(row.topFirst.data(), row.width, row.height, out.data());
        EXPECT_EQ(Bytes(out.begin(), out.end() - 4), row.bottomFirst) << row.why;
        EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xCD)) << row.why << ": nothing past the image";
    }
}

// Texture loads reuse their working buffers: each texture, at every level,
// still holds only its own image, whatever was loaded before it (a larger
// mipmapped image, then an odd size that needs the resampler, then a small
// one with transparent pixels).
TEST_F(TextureTest, EachTextureHoldsOnlyItsOwnImageWhateverCameBefore) {
    const rt::Rgba kBlue = {0, 0, 255, 255};
    WritePng(Tex("tex-seq-large.png"), 64, 32, std::vector<rt::Rgba>(64 * 32, kRed));
    WritePng(Tex("tex-seq-odd.png"), 6, 3, std::vector<rt::Rgba>(6 * 3, kGreen));
    WritePng(Tex("tex-seq-small.png"), 2, 1, {kBlue, {0, 0, 0, 0}});
    auto large = LoadTexture(Tex("tex-seq-large.png"), true);
    auto odd = LoadTexture(Tex("tex-seq-odd.png"), true);
    auto small = LoadTexture(Tex("tex-seq-small.png"), true);
    const struct {
        const char* why;
        const ITexture* texture;
        int levels;
        rt::Rgba colour;  // of every pixel at every level (alpha aside)
    } rows[] = {
        {"64 x 32 red", large.Get(), 7, kRed},
        {"6 x 3 green: 6 x 3, 3 x 1, 1 x 1", odd.Get(), 3, kGreen},
        {"2 x 1 blue beside transparent", small.Get(), 2, kBlue},
    };
    for (const auto& row : rows) {
        for (int level = 0; level < row.levels; ++level) {
            const TexImage image = ReadTexture(*row.texture, level);
            ASSERT_FALSE(image.pixels.empty()) << row.why << ", level " << level;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    rt::Rgba p = image.At(x, y);
                    p[3] = row.colour[3];
                    EXPECT_EQ(p, row.colour) << row.why << ", level " << level << " at " << x << ", " << y;
                }
        }
        EXPECT_EQ(ReadTexture(*row.texture, row.levels).width, 0) << row.why << ": no level more";
    }
    EXPECT_EQ(ReadTexture(*small, 0).At(1, 0), (rt::Rgba{0, 0, 255, 0})) << "the transparent pixel, coloured blue";
}

TEST_F(TextureTest, OneTextureObjectPerFileNameReloadedAfterTheLastRelease) {
    WritePng(Tex("tex-cache.png"), 1, 1, {kRed});
    auto first = LoadTexture(Tex("tex-cache.png"), false);
    auto second = LoadTexture(Tex("tex-cache.png"), true);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_FALSE(second->IsMipmapped()) << "the cached texture keeps its own setting";
    EXPECT_EQ(GetTextureRegistry()->byName.count(Tex("tex-cache.png")), 1u);
    EXPECT_EQ(ReadTexture(*first).At(0, 0), kRed);

    WritePng(Tex("tex-cache.png"), 1, 1, {kGreen});
    EXPECT_EQ(ReadTexture(*LoadTexture(Tex("tex-cache.png"), false)).At(0, 0), kRed) << "not decoded again";
    first.Reset();
    second.Reset();
    EXPECT_EQ(GetTextureRegistry()->byName.count(Tex("tex-cache.png")), 0u);
    EXPECT_TRUE(GetTextureRegistry()->textures.empty());
    auto third = LoadTexture(Tex("tex-cache.png"), false);
    EXPECT_EQ(ReadTexture(*third).At(0, 0), kGreen) << "decoded again after the last release";
    EXPECT_NE(LoadTexture("TEX-CACHE.png", false).Get(), third.Get()) << "names compare exactly";
}

TEST_F(TextureTest, TheExtensionTestIsOnTheUpperCasedName) {
    EXPECT_TRUE(IsImageFileName("a.png"));
    EXPECT_TRUE(IsImageFileName("a.Png"));
    EXPECT_TRUE(IsImageFileName("a.BMP"));
    EXPECT_TRUE(IsImageFileName("a.jpg"));
    EXPECT_FALSE(IsImageFileName("a.jpeg"));
    EXPECT_FALSE(IsImageFileName("a.png.txt"));
    EXPECT_FALSE(IsImageFileName("png"));

    WritePng(Tex("tex-mixed.Png"), 3, 1, {kRed, kRed, kRed});
    EXPECT_EQ(LoadTexture(Tex("tex-mixed.Png"), false)->GetWidth(), 3);
    // A PNG named ".jpeg" is not handed to the image decoder; read as a raw
    // surface its header is nonsense, so it gives the placeholder.
    WritePng(Tex("tex-named.jpeg"), 3, 1, {kRed, kRed, kRed});
    EXPECT_EQ(LoadTexture(Tex("tex-named.jpeg"), false)->GetWidth(), 256);
}

TEST(TextureSizes, PowersOfTwo) {
    const struct {
        uint32_t value, nearest;
        bool power;
    } rows[] = {{0, 1, false},
                {1, 1, true},
                {2, 2, true},
                {3, 4, false},
                {5, 4, false},
                {6, 8, false},
                {600, 512, false},
                {768, 1024, false},
                {767, 512, false},
                {100, 128, false},
                {96, 128, false},
                {1024, 1024, true},
                {0x80000000u, 0x80000000u, true},
                {0xC0000000u, 0x80000000u, false},
                {0xFFFFFFFFu, 0x80000000u, false}};
    for (const auto& r : rows) {
        EXPECT_EQ(NearestPowerOfTwo(r.value), r.nearest) << r.value;
        EXPECT_EQ(IsPowerOfTwo(r.value), r.power) << r.value;
    }
}

TEST(TextureSizes, TargetAndMipmapLevels) {
    int32_t w = 0, h = 0;
    TextureTargetSize(600, 300, false, 4096, w, h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 256);
    TextureTargetSize(768, 100, false, 4096, w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 128);
    TextureTargetSize(600, 300, true, 4096, w, h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 300);
    TextureTargetSize(5000, 300, true, 4096, w, h);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 300);

    std::vector<std::pair<int, int>> levels;
    for (int k = 0; k < 12; ++k) {
        MipmapLevelSize(256, 64, k, w, h);
        levels.emplace_back(w, h);
        if (w == 1 && h == 1) break;
    }
    EXPECT_EQ(levels, (std::vector<std::pair<int, int>>{
                          {256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}));
}

// A mipmapped image of one colour gets every level down to 1 x 1, each of
// that colour, and none past it. Sides that halve exactly take the box
// filter; a side that does not (3 of 6, 1 of 3) takes the resampler.
TEST_F(TextureTest, MipmappedImagesGetEveryLevelDownToOnePixel) {
    struct Case {
        std::string file;
        int width, height;
        rt::Rgba colour;
        bool nonPowerOfTwo;                       // needs the extension
        std::vector<std::pair<int, int>> levels;  // every level's size
    } cases[] = {
        {Tex("tex-mipmaps.png"),
         256,
         64,
         kRed,
         false,
         {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        // 12 x 6 halves to 6 x 3; 3 x 1 needs the resampler for its height,
        // 1 x 1 for its width.
        {Tex("tex-mip-odd.png"), 12, 6, kGreen, true, {{12, 6}, {6, 3}, {3, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.nonPowerOfTwo && !IsExtensionSupported("GL_ARB_texture_non_power_of_two")) {
            std::printf("%s: skipped, no non-power-of-two textures\n", c.file.c_str());
            continue;
        }
        WritePng(c.file, c.width, c.height,
                 std::vector<rt::Rgba>(static_cast<std::size_t>(c.width) * c.height, c.colour));
        auto texture = LoadTexture(c.file, true);
        EXPECT_TRUE(texture->IsMipmapped());
        const int count = static_cast<int>(c.levels.size());
        for (int level = 0; level < count; ++level) {
            TexImage image = ReadTexture(*texture, level);
            EXPECT_EQ(std::make_pair(image.width, image.height), c.levels[static_cast<std::size_t>(level)])
                << "level " << level;
            if (!image.pixels.empty()) {
                EXPECT_EQ(image.At(0, 0), c.colour) << "level " << level;
            }
        }
        EXPECT_EQ(ReadTexture(*texture, count).width, 0) << "no level past 1 x 1";
    }
}

// Each level comes from the one before it by the 2 x 2 box filter: a 4 x 4
// image of four 2 x 2 quarters gives the quarters' colours at level 1 and
// their average at level 2, exactly (the texture stores the bottom row first).
TEST_F(TextureTest, MipmapLevelsAreBoxFilteredFromTheLevelBefore) {
    const rt::Rgba kBlue = {0, 0, 255, 255};
    const rt::Rgba kWhite = {255, 255, 255, 255};
    const rt::Rgba quarters[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};  // [top/bottom][left/right]
    std::vector<rt::Rgba> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pixels.push_back(quarters[y / 2][x / 2]);
    WritePng(Tex("tex-mip-quarters.png"), 4, 4, pixels);
    auto texture = LoadTexture(Tex("tex-mip-quarters.png"), true);
    TexImage level0 = ReadTexture(*texture, 0);
    ASSERT_EQ(level0.width, 4);
    EXPECT_EQ(level0.At(0, 0), kBlue) << "level 0 is the image itself, bottom row first";
    EXPECT_EQ(level0.At(3, 3), kGreen);
    TexImage level1 = ReadTexture(*texture, 1);
    ASSERT_EQ(level1.width, 2);
    ASSERT_EQ(level1.height, 2);
    EXPECT_EQ(level1.At(0, 0), kBlue);
    EXPECT_EQ(level1.At(1, 0), kWhite);
    EXPECT_EQ(level1.At(0, 1), kRed);
    EXPECT_EQ(level1.At(1, 1), kGreen);
    TexImage level2 = ReadTexture(*texture, 2);
    ASSERT_EQ(level2.width, 1);
    // (255 + 0 + 0 + 255 + 2) / 4 and so on: the plain average when all is opaque.
    EXPECT_EQ(level2.At(0, 0), (rt::Rgba{128, 128, 128, 255}));
}

TEST_F(TextureTest, ImagesLargerThanTheDeviceAreRescaledToAPowerOfTwo) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    const int width = maxSize + 1;
    std::vector<rt::Rgba> pixels(static_cast<std::size_t>(width), kGreen);
    WritePng(Tex("tex-too-wide.png"), width, 1, pixels);
    auto texture = LoadTexture(Tex("tex-too-wide.png"), false);
    EXPECT_EQ(texture->GetWidth(), width) << "the decoded image's size";
    TexImage image = ReadTexture(*texture);
    EXPECT_EQ(image.width, maxSize);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.At(maxSize / 2, 0), kGreen);

    // The same for a raw surface, resampled by GLU.
    std::vector<uint8_t> raw = RawSurface(0, width, 1, width * 4, 0);
    for (int i = 0; i < width; ++i) raw.insert(raw.end(), {0, 0, 200, 255});
    rt::WriteFile(Tex("tex-too-wide.raw"), raw);
    auto rawTexture = LoadTexture(Tex("tex-too-wide.raw"), false);
    EXPECT_EQ(rawTexture->GetWidth(), width);
    TexImage rawImage = ReadTexture(*rawTexture);
    EXPECT_EQ(rawImage.width, maxSize);
    EXPECT_EQ(rawImage.At(maxSize / 2, 0), (rt::Rgba{0, 0, 200, 255}));
}

TEST_F(TextureTest, RawSurfaceFilesAndTheirChecks) {
    rt::WriteFile(Tex("tex-raw-good.raw"), RawSurface(7, 2, 3, 8, 2 * 3 * 4));
    Surface good(Tex("tex-raw-good.raw"));
    EXPECT_EQ(good.GetFormat(), 7);
    EXPECT_EQ(good.GetWidth(), 2);
    EXPECT_EQ(good.GetHeight(), 3);
    EXPECT_EQ(good.GetPitch(), 8);
    ASSERT_EQ(good.GetPixels().size(), 24u);
    EXPECT_EQ(good.GetPixels()[5], 35);
    auto texture = LoadTexture(Tex("tex-raw-good.raw"), false);
    EXPECT_EQ(texture->GetWidth(), 2);
    EXPECT_EQ(ReadTexture(*texture).At(1, 0), (rt::Rgba{28, 35, 42, 49}));

    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {Tex("tex-raw-huge.raw"), RawSurface(0, 1 << 30, 1 << 30, 0, 16)},
        {Tex("tex-raw-negative.raw"), RawSurface(0, -2, 3, 8, 24)},
        {Tex("tex-raw-zero.raw"), RawSurface(0, 0, 3, 0, 24)},
        {Tex("tex-raw-short.raw"), RawSurface(0, 4, 4, 16, 63)},
        {Tex("tex-raw-wide.raw"), RawSurface(0, 100000, 1, 400000, 64)},
        {Tex("tex-raw-pitch.raw"), RawSurface(0, 2, 2, -8, 16)},
        {Tex("tex-raw-header.raw"), {1, 2, 3, 4, 5, 6}},
        {Tex("tex-raw-empty.raw"), {}},
    };
    for (const auto& b : bad) {
        rt::WriteFile(b.name, b.bytes);
        Surface surface(b.name);
        EXPECT_EQ(surface.GetWidth(), 256) << b.name;
        EXPECT_EQ(surface.GetHeight(), 256) << b.name;
        EXPECT_EQ(surface.GetPixels().size(), 256u * 256u * 4u) << b.name;
    }
}

// A FIFO in an image's place, under an image's name or a raw surface's,
// gives the placeholder at once: neither the image reader nor the raw
// surface reader after it waits for a writer.
TEST(SurfaceFile, AFifoInAnImagesPlaceGivesThePlaceholderAtOnce) {
    for (const char* extension : {".png", ".raw"}) {
        SCOPED_TRACE(extension);
        TestSupport::FifoInPlace fifo(Tex(std::string("tex-fifo") + extension));
        ASSERT_TRUE(fifo.Made());
        int32_t width = 0;
        EXPECT_TRUE(fifo.ReturnsByItself([&] { width = Surface(fifo.Path()).GetWidth(); }));
        EXPECT_EQ(width, Surface::kPlaceholderSide);
    }
}

TEST_F(TextureTest, LoadingATextureLeavesTheRenderersBindingAlone) {
    auto bound = LoadTexture(Tex("tex-bound.raw"), false);
    renderer_->SetTexture(0, bound);
    WritePng(Tex("tex-later.png"), 1, 1, {kRed});
    auto later = LoadTexture(Tex("tex-later.png"), false);
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), bound->GetGLName());
    renderer_->SetTexture(0, nullptr);
}

TEST_F(TextureTest, UnloadAndReload) {
    WritePng(Tex("tex-reload.png"), 1, 1, {kRed});
    auto texture = LoadTexture(Tex("tex-reload.png"), false);
    GLuint name = texture->GetGLName();
    EXPECT_TRUE(glIsTexture(name));
    texture->Unload();
    EXPECT_FALSE(glIsTexture(name));
    WritePng(Tex("tex-reload.png"), 1, 1, {kGreen});
    texture->Reload();
    EXPECT_NE(texture->GetGLName(), 0u);
    EXPECT_EQ(ReadTexture(*texture).At(0, 0), kGreen);
}

TEST_F(TextureTest, AnUnloadedTextureNeverDeletesTheNameAgain) {
    WritePng(Tex("tex-unload-once.png"), 1, 1, {kRed});
    auto texture = LoadTexture(Tex("tex-unload-once.png"), false);
    const GLuint name = texture->GetGLName();
    texture->Unload();
    EXPECT_EQ(texture->GetGLName(), 0u);
    // Another texture object takes the freed name.
    glBindTexture(GL_TEXTURE_2D, name);
    const uint8_t green[4] = {0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(glIsTexture(name));
    texture.Reset();
    EXPECT_TRUE(glIsTexture(name)) << "releasing the unloaded texture deleted another texture's object";
    glDeleteTextures(1, &name);
}

// Reload follows a lost context: the texture's previous name belonged to
// it, and may name another texture of the new context by now. So a reload
// deletes no name, neither its own previous one (nor, when that texture
// shared its object, the name the other texture still holds) nor one made
// at that number behind its back, and it makes a name of its own, not one
// lent by a texture of the same picture. For pictures, raw surfaces and the
// placeholder, with and without mipmaps.
TEST_F(TextureTest, AReloadDeletesNoNameAndMakesItsOwn) {
    const std::vector<rt::Rgba> picture = {kRed, kGreen, kGreen, kRed};
    WritePng(Tex("tex-lost-a.png"), 2, 2, picture);
    WritePng(Tex("tex-lost-b.png"), 2, 2, picture);
    rt::WriteFile(Tex("tex-lost.raw"), RawSurface(0, 2, 2, 8, 16));
    const struct {
        std::string file;
        std::string sameBytes;  // another file of the same picture, or none
    } files[] = {
        {Tex("tex-lost-a.png"), Tex("tex-lost-b.png")},
        {Tex("tex-lost-a.png"), ""},
        {Tex("tex-lost.raw"), ""},
        {"missing-lost.png", ""},  // the placeholder
    };
    const auto alive = [](GLuint name) { return glIsTexture(name) == GL_TRUE; };
    for (const auto& row : files) {
        for (const bool mipmaps : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.file << (mipmaps ? " with mipmaps" : ""));
            PAL::ForgetDecodedImages();
            auto texture = LoadTexture(row.file, mipmaps);
            const TexImage loaded = ReadTexture(*texture);
            Core::Ref<ITexture> other =
                !row.sameBytes.empty() ? LoadTexture(row.sameBytes, mipmaps) : Core::Ref<ITexture>();
            const GLuint previous = texture->GetGLName();
            ASSERT_TRUE(alive(previous));
            if (other) {
                ASSERT_EQ(other->GetGLName(), previous) << "the picture's textures share one object";
            }

            texture->Reload();
            EXPECT_TRUE(alive(previous)) << "the previous name was deleted";
            EXPECT_NE(texture->GetGLName(), previous) << "not a name of its own";
            EXPECT_TRUE(alive(texture->GetGLName()));
            EXPECT_EQ(ReadTexture(*texture).pixels, loaded.pixels);
            if (other) {
                EXPECT_EQ(other->GetGLName(), previous) << "the other texture keeps its object";
                EXPECT_EQ(ReadTexture(*other).pixels, loaded.pixels);
                other->Reload();
                EXPECT_TRUE(alive(previous)) << "the other's reload deleted the name";
                EXPECT_NE(other->GetGLName(), previous);
                EXPECT_NE(other->GetGLName(), texture->GetGLName()) << "a name lent by the reloaded texture";
                other.Reset();
            }

            // The context is lost: its names are gone, and the new context
            // gives the number to another texture, made behind its back.
            const GLuint lost = texture->GetGLName();
            glDeleteTextures(1, &lost);
            const uint8_t green[4] = {0, 255, 0, 255};
            glBindTexture(GL_TEXTURE_2D, lost);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
            glBindTexture(GL_TEXTURE_2D, 0);
            ASSERT_TRUE(alive(lost));
            texture->Reload();
            EXPECT_TRUE(alive(lost)) << "another texture's name was deleted";
            const TexImage behind = ReadTextureName(lost);
            ASSERT_EQ(behind.width, 1);
            EXPECT_EQ(behind.At(0, 0), kGreen) << "its pixels were replaced";
            EXPECT_NE(texture->GetGLName(), lost);
            EXPECT_EQ(ReadTexture(*texture).pixels, loaded.pixels);
            texture.Reset();
            for (GLuint name : {previous, lost}) glDeleteTextures(1, &name);
        }
    }
}

// A picture the decoder refuses gives the placeholder, and each load reads
// it once: the raw reader after the decoder takes only its header. The file
// is planted anew before each load, so that it is never settled (a settled
// one is refused unread, see PAL_Image_test) and every load reads it. For
// each picture kind, with and without mipmaps.
TEST_F(TextureTest, AnUndecodablePictureIsReadOnceALoad) {
    constexpr uint64_t kBytes = uint64_t{8} << 20;
    const std::string junk = "not a picture";
    for (const std::string& file : {Tex("tex-junk.png"), Tex("tex-junk.bmp"), Tex("tex-junk.jpg")}) {
        for (const bool mipmaps : {false, true}) {
            for (int load = 0; load < 2; ++load) {
                SCOPED_TRACE(testing::Message() << file << (mipmaps ? " with mipmaps" : "") << ", load " << load);
                ASSERT_TRUE(TestSupport::PlantSparseFile(file, kBytes, {junk.begin(), junk.end()}));
                const int64_t before = TestSupport::BytesReadByProcess();
                auto texture = LoadTexture(file, mipmaps);
                const auto read = static_cast<uint64_t>(TestSupport::BytesReadByProcess() - before);
                EXPECT_EQ(texture->GetWidth(), Surface::kPlaceholderSide);
                EXPECT_GE(read, kBytes);
                EXPECT_LT(read, kBytes + TestSupport::kFewBytes) << "read more than once";
            }
        }
        std::remove(file.c_str());
    }
}

// Files of the same bytes decode to one kept image, and their textures
// (one per file name, each with its own name) share one texture object when
// loaded with the same mipmap setting, as a stage's chunks share their tile
// bank's picture. The object lives while any of them uses it.
TEST_F(TextureTest, FilesOfOnePictureShareOneTextureObject) {
    const std::vector<rt::Rgba> picture = {kRed, kGreen, kGreen, kRed};
    WritePng(Tex("tex-bank-a.png"), 2, 2, picture);
    WritePng(Tex("tex-bank-b.png"), 2, 2, picture);
    WritePng(Tex("tex-bank-c.png"), 2, 2, {kGreen, kGreen, kGreen, kRed});
    const struct {
        const char* why;
        std::string file;
        bool mipmaps;
        bool shares;
        rt::Rgba topLeft;  // of the other file (the texture holds the bottom row first)
    } rows[] = {
        {"the same bytes, the same setting", Tex("tex-bank-b.png"), false, true, kRed},
        {"the same bytes with mipmaps: other levels", Tex("tex-bank-b.png"), true, false, kRed},
        {"other bytes", Tex("tex-bank-c.png"), false, false, kGreen},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        PAL::ForgetDecodedImages();
        auto a = LoadTexture(Tex("tex-bank-a.png"), false);
        const GLuint name = a->GetGLName();
        auto other = LoadTexture(row.file, row.mipmaps);
        EXPECT_NE(other.Get(), a.Get());
        EXPECT_EQ(other->GetFileName(), row.file);
        EXPECT_EQ(other->GetGLName() == name, row.shares);
        EXPECT_EQ(other->IsMipmapped(), row.mipmaps);
        a.Reset();
        EXPECT_EQ(glIsTexture(other->GetGLName()), GL_TRUE) << "the object stays with the other texture";
        EXPECT_EQ(ReadTexture(*other).At(0, 1), row.topLeft);
        other.Reset();
        EXPECT_TRUE(GetTextureRegistry()->textures.empty());
        EXPECT_EQ(glIsTexture(name), GL_FALSE) << "deleted with its last texture";
    }
    // Unloading one leaves the other's object alone.
    auto a = LoadTexture(Tex("tex-bank-a.png"), false);
    auto b = LoadTexture(Tex("tex-bank-b.png"), false);
    ASSERT_EQ(b->GetGLName(), a->GetGLName());
    const GLuint shared = a->GetGLName();
    a->Unload();
    EXPECT_EQ(a->GetGLName(), 0u);
    EXPECT_EQ(b->GetGLName(), shared);
    EXPECT_EQ(ReadTexture(*b).At(0, 1), kRed);
}

// Levels made ahead on another thread (PrepareTexture) are what the load
// would make: every level of the texture the same, for pictures whose sides
// halve and whose sides need the resampler, with and without mipmaps. The
// load takes them; a preparation under other limits is not used.
TEST_F(TextureTest, LevelsMadeAheadAreTheLevelsALoadMakes) {
    TextureLimits limits;
    ASSERT_TRUE(ReadTextureLimits(limits));
    std::vector<rt::Rgba> pixels;
    for (int i = 0; i < 12 * 6; ++i)
        pixels.push_back({static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), 40, i % 5 ? 255 : 0});
    WritePng(Tex("tex-ahead.png"), 12, 6, pixels);
    const auto levelsOf = [](const ITexture& texture) {
        std::vector<TexImage> levels;
        for (int level = 0; ReadTexture(texture, level).width > 0; ++level)
            levels.push_back(ReadTexture(texture, level));
        return levels;
    };
    for (const bool mipmaps : {true, false}) {
        SCOPED_TRACE(mipmaps ? "mipmaps" : "one level");
        PAL::ForgetDecodedImages();
        std::vector<TexImage> direct;
        {
            auto texture = LoadTexture(Tex("tex-ahead.png"), mipmaps);
            direct = levelsOf(*texture);
        }
        ASSERT_EQ(direct.size(), mipmaps ? 4u : 1u);
        PAL::ForgetDecodedImages();
        const auto image = PAL::LoadSharedImageFile(PAL::ToHostPath(Tex("tex-ahead.png")));
        ASSERT_NE(image, nullptr);
        TextureLimits other = limits;
        other.maxSize = 4;
        std::thread ahead([&] {
            PrepareTexture(image, mipmaps, limits);
            PrepareTexture(image, mipmaps, other);
        });
        ahead.join();
        ASSERT_TRUE(IsTexturePrepared(image, mipmaps, limits));
        EXPECT_FALSE(IsTexturePrepared(image, !mipmaps, limits));
        auto texture = LoadTexture(Tex("tex-ahead.png"), mipmaps);
        EXPECT_FALSE(IsTexturePrepared(image, mipmaps, limits)) << "taken by the load";
        EXPECT_TRUE(IsTexturePrepared(image, mipmaps, other)) << "made for other limits: not this load's";
        const std::vector<TexImage> made = levelsOf(*texture);
        ASSERT_EQ(made.size(), direct.size());
        for (std::size_t level = 0; level < made.size(); ++level) {
            EXPECT_EQ(made[level].width, direct[level].width) << "level " << level;
            EXPECT_EQ(made[level].height, direct[level].height) << "level " << level;
            EXPECT_EQ(made[level].pixels, direct[level].pixels) << "level " << level;
        }
    }
}

// Fonts, saved text nodes and animations may load their textures before any
// renderer exists: nothing can be uploaded then, and nothing may crash. The
// texture keeps the placeholder's size and no texture object until a reload.
TEST(TextureWithoutContext, LoadingGivesThePlaceholderState) {
    ASSERT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    ASSERT_TRUE(rt::WritePng(Tex("tex-no-context.png"), 4, 4, white));
    const struct {
        std::string file;
        bool mipmaps;
    } rows[] = {
        {Tex("tex-no-context.png"), true},   // decoded image, every mipmap level
        {Tex("tex-no-context.png"), false},  // decoded image, one level
        {"missing-no-context.raw", true},    // placeholder surface through the mipmap builder
        {"missing-no-context.raw", false},
    };
    for (const auto& r : rows) {
        Core::Ref<ITexture> texture = LoadTexture(r.file, r.mipmaps);
        EXPECT_EQ(texture->GetWidth(), Surface::kPlaceholderSide) << r.file << " " << r.mipmaps;
        EXPECT_EQ(texture->GetHeight(), Surface::kPlaceholderSide) << r.file << " " << r.mipmaps;
        EXPECT_EQ(texture->GetGLName(), 0u) << r.file << " " << r.mipmaps;
        texture->Reload();
        EXPECT_EQ(texture->GetGLName(), 0u) << r.file << " " << r.mipmaps;
    }
}
