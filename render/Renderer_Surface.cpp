/*
 * Builds RGBA surfaces from decoded images, raw surface files or a generated pattern. The file
 * constructor tries the image decoder, then LoadRaw, then MakePlaceholder, stopping at the first
 * that succeeds. FromImage hands decoded rows to ConvertImagePixels, which flips them to
 * bottom-first order and spreads neighbour colours into fully transparent pixels. LoadRaw changes
 * no member until every check and read has passed.
 */
#include "Renderer_Surface.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Core_File.h"
#include "PAL_Image.h"
#include "PAL_Path.h"

namespace Renderer {

bool IsImageFileName(const std::string& fileName) {
    std::string upper = fileName;
    // The cast to unsigned char keeps std::toupper defined for bytes above 127; upper-casing lets
    // ".png" and ".Png" match as well.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char* suffix) {
        std::size_t n = std::char_traits<char>::length(suffix);
        return upper.size() >= n && upper.compare(upper.size() - n, n, suffix) == 0;
    };
    return endsWith(".PNG") || endsWith(".BMP") || endsWith(".JPG");
}

void ConvertImagePixels(const uint8_t* topFirst, int32_t width, int32_t height, uint8_t* bottomFirst) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    const std::size_t rowBytes = w * 4;
    // Per column: whether any of the three source rows around the current
    // one has alpha there. A transparent pixel whose three columns have none
    // has no neighbour to take a colour from (large empty areas of sprite
    // sheets are passed over this way).
    std::vector<uint8_t> columnAlpha(w);
    for (std::size_t row = 0; row < h; ++row) {
        // Output row 0 is the source's last row: with h = 3, output rows 0, 1, 2 come from source
        // rows 2, 1, 0.
        const std::size_t srcRow = h - 1 - row;
        const uint8_t* src = topFirst + srcRow * rowBytes;
        uint8_t* dst = bottomFirst + row * rowBytes;
        if (rowBytes > 0) std::memcpy(dst, src, rowBytes);
        bool anyTransparent = false;
        // Stops at the first alpha-0 pixel; a row without one keeps its copied bytes and needs no
        // neighbour search.
        for (std::size_t x = 0; x < w && !anyTransparent; ++x) anyTransparent = src[4 * x + 3] == 0;
        if (!anyTransparent) continue;
        // The source rows around this one (within the image).
        const std::size_t firstRow = srcRow > 0 ? srcRow - 1 : 0;
        // At the image edges the window shrinks: source row 0 looks at rows 0 and 1 only, and with
        // h = 1 both bounds are 0.
        const std::size_t lastRow = std::min(srcRow + 1, h - 1);
        bool anyAlpha = false;
        for (std::size_t x = 0; x < w; ++x) {
            uint8_t a = 0;
            // The OR of the alphas is nonzero exactly when some row in the window has alpha in
            // column x.
            for (std::size_t ny = firstRow; ny <= lastRow; ++ny) a |= topFirst[(ny * w + x) * 4 + 3];
            columnAlpha[x] = a;
            anyAlpha = anyAlpha || a != 0;
        }
        if (!anyAlpha) continue;
        for (std::size_t x = 0; x < w; ++x) {
            if (src[4 * x + 3] != 0) continue;
            const std::size_t firstColumn = x > 0 ? x - 1 : 0;
            const std::size_t lastColumn = std::min(x + 1, w - 1);
            // Skips the averaging when none of the three columns has alpha in any of the window's
            // rows.
            if (!(columnAlpha[firstColumn] | columnAlpha[x] | columnAlpha[lastColumn])) continue;
            // Average the colour of the opaque-ish neighbours in the source
            // (the pixel itself has alpha 0 and so never counts).
            unsigned sum[3] = {0, 0, 0};
            unsigned count = 0;
            for (std::size_t ny = firstRow; ny <= lastRow; ++ny) {
                const uint8_t* n = topFirst + (ny * w + firstColumn) * 4;
                for (std::size_t nx = firstColumn; nx <= lastColumn; ++nx, n += 4) {
                    // Any nonzero alpha counts fully, so a neighbour with alpha 1 weighs as much
                    // as one with 255.
                    if (n[3] == 0) continue;
                    sum[0] += n[0];
                    sum[1] += n[1];
                    sum[2] += n[2];
                    // With at most 8 counted neighbours a sum stays at or below 8 x 255 = 2040.
                    ++count;
                }
            }
            if (count > 0) {
                uint8_t* q = dst + 4 * x;
                // Integer division truncates: red values 10 and 11 over 2 neighbours give 10;
                // alpha keeps its copied 0.
                q[0] = static_cast<uint8_t>(sum[0] / count);
                q[1] = static_cast<uint8_t>(sum[1] / count);
                q[2] = static_cast<uint8_t>(sum[2] / count);
            }
        }
    }
}

// Negative sizes clamp to 0; pitch_ uses the clamped width_, which works because width_ is
// declared before pitch_.
Surface::Surface(int32_t width, int32_t height, int32_t format)
    : format_(format), width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(width_ * 4) {
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

Surface::Surface(const std::string& fileName, FirstTry first) {
    // With FirstTry::kRaw, or a name without an image extension, the decoder is not called.
    if (first == FirstTry::kImage && IsImageFileName(fileName)) {
        if (const std::shared_ptr<const PAL::Image> image = PAL::LoadSharedImageFile(PAL::ToHostPath(fileName))) {
            FromImage(*image);
            return;
        }
    }
    // An empty name goes straight to the placeholder without opening a file.
    if (!fileName.empty() && LoadRaw(fileName)) return;
    MakePlaceholder();
}

void Surface::FromImage(const PAL::Image& image) {
    format_ = 0;
    width_ = image.width;
    height_ = image.height;
    pitch_ = width_ * 4;
    pixels_.resize(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_));
    ConvertImagePixels(image.pixels.data(), width_, height_, pixels_.data());
}

// Raw surface file: int32 format, width, height, pitch, then width x height x
// 4 pixel bytes. The header is checked before anything is allocated.
bool Surface::LoadRaw(const std::string& fileName) {
    Core::DiskFile file(fileName, Core::DiskFile::ReadMode);
    if (file.Failed()) return false;
    int32_t format = file.ReadInt32();
    int32_t width = file.ReadInt32();
    int32_t height = file.ReadInt32();
    int32_t pitch = file.ReadInt32();
    if (file.HasFailed()) return false;
    if (!PAL::IsImageSizeAccepted(width, height)) return false;
    if (pitch < 0 || pitch > PAL::kMaxImageSide * 4) return false;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // A file shorter than its header claims is rejected before allocating; a 1000 x 1000 header
    // needs 4,000,000 bytes left.
    if (bytes > file.BytesLeft()) return false;
    std::vector<uint8_t> pixels(bytes);
    if (!file.Read(pixels.data(), bytes)) return false;
    // Members are written only here, so a failed load leaves them for MakePlaceholder to set.
    format_ = format;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    pixels_ = std::move(pixels);
    return true;
}

void Surface::MakePlaceholder() {
    format_ = 0;
    width_ = height_ = kPlaceholderSide;
    pitch_ = kPlaceholderSide * 4;
    pixels_.resize(static_cast<std::size_t>(kPlaceholderSide) * kPlaceholderSide * 4);
    for (int32_t r = 0; r < kPlaceholderSide; ++r) {
        for (int32_t c = 0; c < kPlaceholderSide; ++c) {
            uint8_t* p = &pixels_[(static_cast<std::size_t>(r) * kPlaceholderSide + c) * 4];
            // Both indices are below 256, so r ^ c fits a byte and gives a grey XOR pattern: (3,
            // 5) gives 6.
            p[0] = p[1] = p[2] = static_cast<uint8_t>(r ^ c);
            p[3] = 255;
        }
    }
}

}  // namespace Renderer
