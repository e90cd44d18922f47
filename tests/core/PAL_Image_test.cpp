#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HangBound.h"
#include "PAL_Image.h"
#include "Scratch.h"
#include "SparseFile.h"
#include "TestFiles.h"

namespace {

using TestSupport::EncodePng;
using TestSupport::PutUInt16;
using TestSupport::PutUInt32;

// A 32-bit DIB as icons store it: BGRA rows bottom first, then the AND mask.
std::vector<uint8_t> Dib(int w, int h, const std::vector<uint8_t>& rgbaTopFirst, const std::vector<uint8_t>& mask) {
    std::vector<uint8_t> b;
    PutUInt32(b, 40);
    PutUInt32(b, static_cast<uint32_t>(w));
    PutUInt32(b, static_cast<uint32_t>(2 * h));
    PutUInt16(b, 1);
    PutUInt16(b, 32);
    for (int i = 0; i < 6; ++i) PutUInt32(b, 0);
    for (int row = h - 1; row >= 0; --row)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgbaTopFirst[(static_cast<std::size_t>(row) * w + x) * 4];
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
            b.push_back(p[3]);
        }
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

struct Entry {
    int w, h;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> Ico(const std::vector<Entry>& entries) {
    std::vector<uint8_t> b;
    PutUInt16(b, 0);
    PutUInt16(b, 1);
    PutUInt16(b, static_cast<uint16_t>(entries.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (const Entry& e : entries) {
        b.push_back(static_cast<uint8_t>(e.w));
        b.push_back(static_cast<uint8_t>(e.h));
        b.push_back(0);
        b.push_back(0);
        PutUInt16(b, 1);
        PutUInt16(b, 32);
        PutUInt32(b, static_cast<uint32_t>(e.data.size()));
        PutUInt32(b, offset);
        offset += static_cast<uint32_t>(e.data.size());
    }
    for (const Entry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
    return b;
}

std::vector<uint8_t> Fill(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> v;
    for (int i = 0; i < w * h; ++i) {
        v.push_back(r);
        v.push_back(g);
        v.push_back(b);
        v.push_back(a);
    }
    return v;
}

}  // namespace

TEST(IconReader, TakesTheLargestPngOrDibEntry) {
    std::vector<uint8_t> big = Fill(4, 2, 10, 20, 30, 255);
    big[3] = 0;  // top-left transparent
    const std::vector<uint8_t> ico =
        Ico({{2, 2, Dib(2, 2, Fill(2, 2, 1, 2, 3, 255), std::vector<uint8_t>(8, 0))}, {4, 2, EncodePng(4, 2, big)}});
    PAL::Image image;
    ASSERT_TRUE(PAL::DecodeIcon(ico.data(), ico.size(), image));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[3], 0);
    EXPECT_EQ(image.pixels[4], 10);
    EXPECT_EQ(image.pixels[7], 255);
}

TEST(IconReader, DibPixelsAreTopFirstRgbaWithAlphaOrTheAndMask) {
    std::vector<uint8_t> pixels = Fill(2, 2, 0, 0, 0, 255);
    pixels[0] = 200;  // top-left red
    pixels[3] = 128;
    const std::vector<uint8_t> ico = Ico({{2, 2, Dib(2, 2, pixels, std::vector<uint8_t>(8, 0))}});
    PAL::Image image;
    ASSERT_TRUE(PAL::DecodeIcon(ico.data(), ico.size(), image));
    EXPECT_EQ(image.pixels[0], 200);
    EXPECT_EQ(image.pixels[3], 128);
    EXPECT_EQ(image.pixels[7], 255);

    // Every alpha 0: opacity from the mask (1 = transparent). Mask rows are
    // bottom first, 4 bytes each; the top row's left pixel is transparent.
    std::vector<uint8_t> mask = {0x00, 0, 0, 0, 0x80, 0, 0, 0};
    const std::vector<uint8_t> old = Ico({{2, 2, Dib(2, 2, Fill(2, 2, 9, 9, 9, 0), mask)}});
    ASSERT_TRUE(PAL::DecodeIcon(old.data(), old.size(), image));
    EXPECT_EQ(image.pixels[3], 0);
    EXPECT_EQ(image.pixels[7], 255);
    EXPECT_EQ(image.pixels[11], 255);
}

TEST(IconReader, AnythingElseIsRefused) {
    PAL::Image image;
    const std::vector<uint8_t> png = EncodePng(2, 2, Fill(2, 2, 1, 1, 1, 255));
    std::vector<uint8_t> dib24 = Dib(2, 2, Fill(2, 2, 1, 1, 1, 255), std::vector<uint8_t>(8, 0));
    dib24[14] = 24;
    std::vector<uint8_t> truncated = Ico({{2, 2, png}});
    truncated.resize(truncated.size() - 10);
    std::vector<uint8_t> badOffset = Ico({{2, 2, png}});
    badOffset[18] = 0xFF;
    badOffset[19] = 0xFF;
    badOffset[20] = 0xFF;
    std::vector<uint8_t> cursor = Ico({{2, 2, png}});
    cursor[2] = 2;  // a cursor file, not an icon
    std::vector<uint8_t> manyEntries = Ico({{2, 2, png}});
    manyEntries[4] = 0xFF;
    const std::vector<std::vector<uint8_t>> bad = {
        {},        {0, 0, 1, 0}, png,         Ico({{2, 2, dib24}}),    truncated,
        badOffset, cursor,       manyEntries, Ico({{2, 2, {1, 2, 3}}})};
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(PAL::DecodeIcon(bad[i].data(), bad[i].size(), image)) << "case " << i;
    EXPECT_FALSE(PAL::LoadIconFile("no-such-icon.ico", image));
    EXPECT_EQ(PAL::LoadIconSurface("no-such-icon.ico"), nullptr);
}

TEST(IconReader, LoadsAFileIntoASurface) {
    const std::vector<uint8_t> ico = Ico({{3, 2, EncodePng(3, 2, Fill(3, 2, 7, 8, 9, 255))}});
    std::FILE* f = std::fopen(TestSupport::Scratch("icon-test.ico").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(ico.data(), 1, ico.size(), f);
    std::fclose(f);
    SDL_Surface* surface = PAL::LoadIconSurface(TestSupport::Scratch("icon-test.ico"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 3);
    EXPECT_EQ(surface->h, 2);
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[2], 9);
    SDL_FreeSurface(surface);
}

TEST(ImageDecoding, ResizeKeepsAnEqualSizeAndRefusesNonsense) {
    PAL::Image in;
    in.width = 2;
    in.height = 1;
    in.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    PAL::Image out;
    ASSERT_TRUE(PAL::ResizeImage(in, 2, 1, out));
    EXPECT_EQ(out.pixels, in.pixels);
    ASSERT_TRUE(PAL::ResizeImage(in, 4, 2, out));
    EXPECT_EQ(out.pixels.size(), 32u);
    EXPECT_FALSE(PAL::ResizeImage(in, 0, 2, out));
    EXPECT_FALSE(PAL::ResizeImage(in, 70000, 1, out));
    in.pixels.resize(4);
    EXPECT_FALSE(PAL::ResizeImage(in, 4, 2, out)) << "too few source pixels";
    EXPECT_FALSE(PAL::DecodeImage(nullptr, 0, out));
    const uint8_t garbage[16] = {1, 2, 3};
    EXPECT_FALSE(PAL::DecodeImage(garbage, sizeof garbage, out));
}

// The next mipmap level: each output pixel is the box filter of the block it
// covers, colour weighted by alpha.
TEST(ImageDecoding, HalveAveragesEachBlockWeightedByAlpha) {
    using Pixels = std::vector<uint8_t>;
    const struct {
        const char* why;
        int32_t width, height;
        Pixels in;
        int32_t outWidth, outHeight;
        Pixels out;
    } cases[] = {
        // Opaque: the plain average of the four, rounded to nearest.
        {"opaque 2 x 2",
         2,
         2,
         {0, 0, 0, 255, 255, 255, 255, 255, 10, 20, 30, 255, 11, 21, 31, 255},
         1,
         1,
         {69, 74, 79, 255}},
        // Two opaque red and two transparent black: the black pulls no colour
        // into the red, alpha is the average.
        {"transparent black beside red",
         2,
         2,
         {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255},
         1,
         1,
         {255, 0, 0, 128}},
        // Nothing visible: colours average plainly (alpha stays 0).
        {"fully transparent block", 2, 2, {200, 0, 0, 0, 0, 100, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0}, 1, 1, {50, 25, 10, 0}},
        // A side of 1 stays 1; the other halves (2 x 1 blocks).
        {"row of four",
         4,
         1,
         {0, 0, 0, 255, 255, 255, 255, 255, 10, 10, 10, 255, 20, 20, 20, 255},
         2,
         1,
         {128, 128, 128, 255, 15, 15, 15, 255}},
        {"column of two", 1, 2, {100, 0, 0, 255, 201, 0, 0, 255}, 1, 1, {151, 0, 0, 255}},
        // Each output pixel takes its own block only (no bleeding across blocks).
        {"4 x 2 two blocks",
         4,
         2,
         {9, 9, 9, 255, 9, 9, 9, 255, 1, 1, 1, 255, 1, 1, 1, 255,
          9, 9, 9, 255, 9, 9, 9, 255, 1, 1, 1, 255, 1, 1, 1, 255},
         2,
         1,
         {9, 9, 9, 255, 1, 1, 1, 255}},
    };
    for (const auto& c : cases) {
        PAL::Image in;
        in.width = c.width;
        in.height = c.height;
        in.pixels = c.in;
        PAL::Image out;
        ASSERT_TRUE(PAL::HalveImage(in, out)) << c.why;
        EXPECT_EQ(out.width, c.outWidth) << c.why;
        EXPECT_EQ(out.height, c.outHeight) << c.why;
        EXPECT_EQ(out.pixels, c.out) << c.why;
    }

    // Odd sides above 1 and the last level are left to the resampler.
    const struct { int32_t width, height; } refused[] = {{3, 2}, {2, 3}, {1, 1}, {0, 2}};
    for (const auto& r : refused) {
        PAL::Image in;
        in.width = r.width;
        in.height = r.height;
        in.pixels.assign(static_cast<std::size_t>(std::max(r.width * r.height, 0)) * 4, 7);
        PAL::Image out;
        EXPECT_FALSE(PAL::HalveImage(in, out)) << r.width << " x " << r.height;
    }
    PAL::Image shortImage;
    shortImage.width = 2;
    shortImage.height = 2;
    shortImage.pixels.assign(8, 0);
    PAL::Image out;
    EXPECT_FALSE(PAL::HalveImage(shortImage, out)) << "too few source pixels";
}

TEST(ImageDecoding, SizeLimitsOfEveryImageSource) {
    const struct {
        int64_t width, height;
        bool accepted;
    } rows[] = {{1, 1, true},        {65536, 1024, true},
                {8192, 8192, true},  {65536, 1025, false},
                {8193, 8192, false}, {65537, 1, false},
                {1, 65537, false},   {0, 5, false},
                {5, -1, false},      {int64_t(1) << 40, int64_t(1) << 40, false}};
    for (const auto& r : rows)
        EXPECT_EQ(PAL::IsImageSizeAccepted(r.width, r.height), r.accepted) << r.width << " x " << r.height;
}

// Loading a file again gives what it holds now: pixels kept from an
// earlier load serve only the very same bytes. The file is rewritten in
// place with bytes of the same size (same inode, and often the same
// modification time), so only its content tells the loads apart.
TEST(ImageDecoding, LoadingAFileAgainGivesWhatItHoldsNow) {
    const auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        return EncodePng(2, 2, rgba);
    };
    const std::vector<uint8_t> red = solid(200, 0, 0), blue = solid(0, 0, 200);
    ASSERT_EQ(red.size(), blue.size());
    std::vector<uint8_t> damaged = red;
    damaged.resize(damaged.size() / 2);
    const struct {
        const char* why;
        const std::vector<uint8_t>* bytes;
        bool loads;
        uint8_t red;
    } rows[] = {
        {"decoded", &red, true, 200},
        {"the same bytes again: the kept pixels", &red, true, 200},
        {"other bytes of the same size: decoded anew", &blue, true, 0},
        {"cut in half: refused, not served from the earlier load", &damaged, false, 0},
        {"the first bytes again", &red, true, 200},
    };
    const std::string path = TestSupport::Scratch("image_reload") + ".png";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        std::FILE* f = std::fopen(path.c_str(), "wb");  // truncated in place, the inode kept
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(row.bytes->data(), 1, row.bytes->size(), f), row.bytes->size());
        std::fclose(f);
        PAL::Image image;
        ASSERT_EQ(PAL::LoadImageFile(path, image), row.loads);
        if (!row.loads) continue;
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.pixels.size(), 16u);
        EXPECT_EQ(image.pixels[0], row.red);
        EXPECT_EQ(image.pixels[2], 200 - row.red);
    }
    std::remove(path.c_str());
}

// Files last changed long enough before they are read are known by their
// stamp, and loaded again without being read: a change of any kind shows in
// the stamp. A file rewritten in place with bytes of the same size and its
// modification time set back (only the change time differs), and one
// replaced by another file of the same size, give what they hold now; a
// second name with the same bytes shares the first's image. A file that
// does not decode is read once; loaded again unchanged it fails unread, and
// once it holds a picture it gives that.
TEST(ImageDecoding, SettledFilesKnownByTheirStampGiveWhatTheyHoldNow) {
    const auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        return rgba;
    };
    const std::vector<uint8_t> red = solid(200, 0, 0), blue = solid(0, 0, 200), green = solid(0, 200, 0);
    ASSERT_EQ(EncodePng(2, 2, red).size(), EncodePng(2, 2, blue).size());
    ASSERT_EQ(EncodePng(2, 2, red).size(), EncodePng(2, 2, green).size());
    const std::string stem = TestSupport::Scratch("image_settled");
    const std::string a = stem + "_a.png", b = stem + "_b.png", c = stem + "_c.png", d = stem + "_d.png";
    const std::string junk = "not a picture";
    constexpr uint64_t kJunkBytes = uint64_t{8} << 20;
    ASSERT_TRUE(TestSupport::PlantSparseFile(d, kJunkBytes, {junk.begin(), junk.end()}));
    for (const std::string& path : {a, b}) ASSERT_TRUE(TestSupport::WritePng(path, 2, 2, red));
    struct stat st;
    ASSERT_EQ(::stat(b.c_str(), &st), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(PAL::kImageFileSettledSeconds + 5);
    while (std::time(nullptr) <= st.st_ctim.tv_sec + PAL::kImageFileSettledSeconds &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PAL::ForgetDecodedImages();

    const std::shared_ptr<const PAL::Image> first = PAL::LoadSharedImageFile(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixels, red);
    EXPECT_EQ(PAL::LoadSharedImageFile(a), first) << "unchanged: the kept image";
    EXPECT_EQ(PAL::LoadSharedImageFile(b), first) << "the same bytes under another name";
    EXPECT_EQ(PAL::LoadSharedImageFile(b), first) << "the other name again";

    // a rewritten in place, its modification time set back.
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    const std::vector<uint8_t> bluePng = EncodePng(2, 2, blue);
    std::FILE* f = std::fopen(a.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bluePng.data(), 1, bluePng.size(), f), bluePng.size());
    std::fclose(f);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    std::shared_ptr<const PAL::Image> now = PAL::LoadSharedImageFile(a);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->pixels, blue) << "rewritten in place, the modification time kept";
    // b replaced by another file of the same size.
    ASSERT_TRUE(TestSupport::WritePng(c, 2, 2, green));
    ASSERT_EQ(std::rename(c.c_str(), b.c_str()), 0);
    now = PAL::LoadSharedImageFile(b);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->pixels, green) << "replaced";
    EXPECT_TRUE(PAL::IsImageKept(b));
    std::remove(b.c_str());
    EXPECT_EQ(PAL::LoadSharedImageFile(b), nullptr) << "removed";
    EXPECT_FALSE(PAL::IsImageKept(b));
    EXPECT_EQ(first->pixels, red) << "what the first holder got is unchanged";
    std::remove(a.c_str());

    // d does not decode.
    const auto loadReads = [&d](std::shared_ptr<const PAL::Image>& image) {
        const int64_t before = TestSupport::BytesReadByProcess();
        image = PAL::LoadSharedImageFile(d);
        return static_cast<uint64_t>(TestSupport::BytesReadByProcess() - before);
    };
    EXPECT_GE(loadReads(now), kJunkBytes) << "the first load reads it";
    EXPECT_EQ(now, nullptr);
    EXPECT_LT(loadReads(now), static_cast<uint64_t>(TestSupport::kFewBytes)) << "unchanged: refused unread";
    EXPECT_EQ(now, nullptr);
    PAL::ForgetDecodedImages();
    EXPECT_GE(loadReads(now), kJunkBytes) << "forgotten: read again";
    EXPECT_EQ(now, nullptr);
    ASSERT_EQ(::stat(d.c_str(), &st), 0);
    ASSERT_TRUE(TestSupport::PlantSparseFile(d, kJunkBytes, EncodePng(2, 2, blue)));
    const timespec junkTimes[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, d.c_str(), junkTimes, 0), 0);
    loadReads(now);
    ASSERT_NE(now, nullptr) << "rewritten in place as a picture of the same size, the modification time kept";
    EXPECT_EQ(now->pixels, blue);
    std::remove(d.c_str());
}

// A kept image is handed out itself, never copied, and never changes: a
// holder keeps the pixels it was given through a new content of the file,
// through the cache letting the entry go, and through ForgetDecodedImages.
TEST(ImageDecoding, KeptImagesAreSharedAndStayWholeWhileHeld) {
    const std::string path = TestSupport::Scratch("image_shared") + ".png";
    ASSERT_TRUE(TestSupport::WritePng(path, 2, 1, Fill(2, 1, 10, 20, 30, 255)));
    const std::shared_ptr<const PAL::Image> first = PAL::LoadSharedImageFile(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PAL::LoadSharedImageFile(path), first) << "the same bytes: the kept image itself";
    PAL::Image copy;
    ASSERT_TRUE(PAL::LoadImageFile(path, copy));
    EXPECT_EQ(copy.pixels, first->pixels) << "the copying load gives the same pixels";
    EXPECT_NE(copy.pixels.data(), first->pixels.data()) << "in storage of its own";

    const struct {
        const char* why;
        std::vector<uint8_t> rgba;  // the file's new content, 2 x 1
        bool forget;                // ForgetDecodedImages before the load
    } rows[] = {
        {"new bytes: decoded anew", Fill(2, 1, 40, 50, 60, 255), false},
        {"the cache forgot everything: decoded anew", Fill(2, 1, 70, 80, 90, 255), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        ASSERT_TRUE(TestSupport::WritePng(path, 2, 1, row.rgba));
        if (row.forget) PAL::ForgetDecodedImages();
        const std::shared_ptr<const PAL::Image> now = PAL::LoadSharedImageFile(path);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, first);
        EXPECT_EQ(now->pixels, row.rgba);
        EXPECT_EQ(first->pixels, Fill(2, 1, 10, 20, 30, 255)) << "what the first holder got is unchanged";
    }
    std::remove(path.c_str());
    EXPECT_EQ(PAL::LoadSharedImageFile(path), nullptr) << "a missing file";
}

// Two files with the same bytes under different names are one decoded
// image: the second load finds the first's pixels. A file whose bytes differ
// is decoded on its own.
TEST(ImageDecoding, FilesWithTheSameBytesShareOneDecodedImage) {
    const std::string stem = TestSupport::Scratch("image_same");
    const std::string a = stem + "_a.png", b = stem + "_b.png", c = stem + "_c.png";
    ASSERT_TRUE(TestSupport::WritePng(a, 2, 1, Fill(2, 1, 1, 2, 3, 255)));
    ASSERT_TRUE(TestSupport::WritePng(b, 2, 1, Fill(2, 1, 1, 2, 3, 255)));
    ASSERT_TRUE(TestSupport::WritePng(c, 2, 1, Fill(2, 1, 4, 5, 6, 255)));
    PAL::ForgetDecodedImages();
    const std::shared_ptr<const PAL::Image> first = PAL::LoadSharedImageFile(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PAL::LoadSharedImageFile(b), first) << "the same bytes under another name";
    const std::shared_ptr<const PAL::Image> other = PAL::LoadSharedImageFile(c);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->pixels, Fill(2, 1, 4, 5, 6, 255));
    // b rewritten with c's bytes: now it is c's image.
    ASSERT_TRUE(TestSupport::WritePng(b, 2, 1, Fill(2, 1, 4, 5, 6, 255)));
    EXPECT_EQ(PAL::LoadSharedImageFile(b), other);
    for (const std::string& path : {a, b, c}) std::remove(path.c_str());
}

static bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// Preloaded files are kept as a direct load keeps them: the load that
// follows gets the preload's image, pixel for pixel the file's. Missing
// files and files that are no image are passed over, files kept already
// only read; the step after decoding gets each image that loads, on the
// preload's thread.
TEST(ImagePreload, DecodesIntoTheKeptImagesWhatALoadWouldDecode) {
    const std::string stem = TestSupport::Scratch("image_preload");
    std::vector<std::string> files;
    std::vector<std::vector<uint8_t>> rgba;
    for (int i = 0; i < 3; ++i) {
        files.push_back(stem + "_" + std::to_string(i) + ".png");
        std::vector<uint8_t> pixels;
        for (int p = 0; p < 12; ++p)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(20 * i + p), static_cast<uint8_t>(p), 7, 255});
        rgba.push_back(pixels);
        ASSERT_TRUE(TestSupport::WritePng(files.back(), 4, 3, pixels));
    }
    const std::string notImage = stem + "_text.png", missing = stem + "_missing.png";
    std::FILE* f = std::fopen(notImage.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    PAL::ForgetDecodedImages();
    for (const std::string& file : files) EXPECT_FALSE(PAL::IsImageKept(file));

    std::vector<std::string> seen;
    std::thread::id preloadThread;
    PAL::ImagePreload::SetObserver([&](const std::string& path) {
        seen.push_back(path);
        preloadThread = std::this_thread::get_id();
    });
    std::vector<std::pair<std::string, std::shared_ptr<const PAL::Image>>> after;
    std::vector<std::thread::id> afterThreads;
    PAL::ImagePreload preload;
    ASSERT_TRUE(preload.Start({files[0], missing, notImage, files[1], files[2], files[0]},
                              [&](const std::string& path, const std::shared_ptr<const PAL::Image>& image) {
                                  after.emplace_back(path, image);
                                  afterThreads.push_back(std::this_thread::get_id());
                              }));
    preload.Wait();
    PAL::ImagePreload::SetObserver(nullptr);
    EXPECT_FALSE(preload.IsRunning());
    EXPECT_EQ(seen.size(), 6u) << "every file looked at";
    EXPECT_NE(preloadThread, std::this_thread::get_id()) << "on a thread of its own";
    ASSERT_EQ(after.size(), 4u) << "the step after each file that loads, the one kept already too";
    const std::string expected[] = {files[0], files[1], files[2], files[0]};
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].first, expected[i]);
        EXPECT_EQ(after[i].second, PAL::LoadSharedImageFile(expected[i])) << "the kept image itself";
        EXPECT_EQ(afterThreads[i], preloadThread);
    }
    EXPECT_FALSE(PAL::IsImageKept(missing));
    EXPECT_FALSE(PAL::IsImageKept(notImage));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ASSERT_TRUE(PAL::IsImageKept(files[i]));
        PAL::Image direct;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadBytes(files[i], bytes));
        ASSERT_TRUE(PAL::DecodeImage(bytes.data(), bytes.size(), direct));
        const std::shared_ptr<const PAL::Image> kept = PAL::LoadSharedImageFile(files[i]);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->width, direct.width);
        EXPECT_EQ(kept->height, direct.height);
        EXPECT_EQ(kept->pixels, direct.pixels);
        EXPECT_EQ(kept->pixels, rgba[i]);
    }
    for (const std::string& file : files) std::remove(file.c_str());
    std::remove(notImage.c_str());
}

// Stop (and the destructor) waits for the thread, which finishes the file
// it is at and leaves the rest; nothing of the preload runs afterwards, and
// a new batch can start.
TEST(ImagePreload, StopWaitsForTheThreadWhichLeavesTheRest) {
    const std::string stem = TestSupport::Scratch("image_stop");
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(stem + "_" + std::to_string(i) + ".png");
        ASSERT_TRUE(TestSupport::WritePng(files.back(), 2, 1, Fill(2, 1, static_cast<uint8_t>(i), 9, 9, 255)));
    }
    PAL::ForgetDecodedImages();
    const int before = PAL::ImagePreload::RunningCount();
    std::atomic<int> calls{0};
    {
        // Outlives the preload: a failed assertion leaves no observer behind.
        struct ObserverReset {
            ~ObserverReset() { PAL::ImagePreload::SetObserver(nullptr); }
        } reset;
        PAL::ImagePreload preload;
        // The thread stays at its first file until the stop is asked for.
        // One bound for the whole test: a stop that does not reach the
        // thread holds it once, not once for each file.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
        PAL::ImagePreload::SetObserver([&calls, &preload, end](const std::string&) {
            ++calls;
            while (!preload.IsStopRequested() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_TRUE(preload.Start(files));
        EXPECT_EQ(PAL::ImagePreload::RunningCount(), before + 1);
        EXPECT_FALSE(preload.Start(files)) << "one batch at a time";
        while (calls == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(calls.load(), 1) << "the thread is at its first file";
        preload.Stop();
        EXPECT_FALSE(preload.IsRunning());
        EXPECT_EQ(PAL::ImagePreload::RunningCount(), before);
        EXPECT_EQ(calls.load(), 1) << "nothing after the stop";
        for (std::size_t i = 1; i < files.size(); ++i) EXPECT_FALSE(PAL::IsImageKept(files[i])) << files[i];

        PAL::ImagePreload::SetObserver(nullptr);
        ASSERT_TRUE(preload.Start({files[3]})) << "a new batch after the stop";
        // The destructor stops this one and waits for it.
    }
    EXPECT_EQ(PAL::ImagePreload::RunningCount(), before);
    for (const std::string& file : files) std::remove(file.c_str());
}

// A load of the file the preload is at waits until the step after its
// decoding is done too (what the step makes, the load can take), and gets
// the preload's image.
TEST(ImagePreload, ALoadOfTheFileItIsAtWaitsForTheStepAfterDecoding) {
    const std::string file = TestSupport::Scratch("image_step") + ".png";
    ASSERT_TRUE(TestSupport::WritePng(file, 2, 2, Fill(2, 2, 10, 20, 30, 255)));
    PAL::ForgetDecodedImages();
    std::atomic<bool> loading{false}, stepDone{false};
    std::shared_ptr<const PAL::Image> stepImage;
    PAL::ImagePreload preload;
    ASSERT_TRUE(preload.Start({file}, [&](const std::string&, const std::shared_ptr<const PAL::Image>& image) {
        stepImage = image;
        // Held until the load has begun, then a while longer.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
        while (!loading && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stepDone = true;
    }));
    // Begins once the preload is at the step (the file is kept by then).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
    while (!PAL::IsImageKept(file) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loading = true;
    ASSERT_TRUE(PAL::IsImageKept(file)) << "the file was not kept while the step ran";
    const std::shared_ptr<const PAL::Image> loaded = PAL::LoadSharedImageFile(file);
    EXPECT_TRUE(stepDone) << "the load came back during the step";
    preload.Wait();
    EXPECT_EQ(loaded, stepImage);
    std::remove(file.c_str());
}

// Halving and resampling make the image in `out`'s own storage, whatever it
// held before (a larger image, a smaller one) or when it is `in` itself: the
// result is the same as into a new image.
TEST(ImageDecoding, HalveAndResizeGiveTheSameIntoAnyOutput) {
    PAL::Image in;
    in.width = 4;
    in.height = 2;
    for (int i = 0; i < 8; ++i) {
        const auto v = static_cast<uint8_t>(30 * i);
        in.pixels.insert(in.pixels.end(), {v, static_cast<uint8_t>(255 - v), 7, static_cast<uint8_t>(i % 2 ? 255 : 0)});
    }
    PAL::Image halved, resized;
    ASSERT_TRUE(PAL::HalveImage(in, halved));
    ASSERT_TRUE(PAL::ResizeImage(in, 3, 1, resized));
    PAL::Image larger;
    larger.width = 16;
    larger.height = 16;
    larger.pixels.assign(16 * 16 * 4, 0xCD);
    PAL::Image smaller;
    smaller.width = 1;
    smaller.height = 1;
    smaller.pixels.assign(4, 0xCD);
    const struct {
        const char* why;
        PAL::Image before;
    } outputs[] = {{"an output that held a larger image", larger}, {"one that held a smaller one", smaller}};
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.why);
        PAL::Image out = output.before;
        ASSERT_TRUE(PAL::HalveImage(in, out));
        EXPECT_EQ(out.width, halved.width);
        EXPECT_EQ(out.height, halved.height);
        EXPECT_EQ(out.pixels, halved.pixels);
        out = output.before;
        ASSERT_TRUE(PAL::ResizeImage(in, 3, 1, out));
        EXPECT_EQ(out.width, 3);
        EXPECT_EQ(out.pixels, resized.pixels);
        out = output.before;
        EXPECT_FALSE(PAL::HalveImage(resized, out)) << "an odd side";
        EXPECT_EQ(out.pixels, output.before.pixels) << "a refused halving leaves the output alone";
    }
    PAL::Image self = in;
    ASSERT_TRUE(PAL::HalveImage(self, self));
    EXPECT_EQ(self.pixels, halved.pixels) << "halved in place";
    self = in;
    ASSERT_TRUE(PAL::ResizeImage(self, 3, 1, self));
    EXPECT_EQ(self.pixels, resized.pixels) << "resampled in place";
}
