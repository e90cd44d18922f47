#include "Renderer_Surface.h"

#include <algorithm>
#include <cctype>

#include "Core_File.h"
#include "PAL_Image.h"
#include "PAL_Path.h"

namespace Renderer {

bool IsImageFileName(const std::string& fileName) {
    std::string upper = fileName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char* suffix) {
        std::size_t n = std::char_traits<char>::length(suffix);
        return upper.size() >= n && upper.compare(upper.size() - n, n, suffix) == 0;
    };
    return endsWith(".PNG") || endsWith(".BMP") || endsWith(".JPG");
}

void ConvertImagePixels(const uint8_t* topFirst, int32_t width, int32_t height, std::vector<uint8_t>& bottomFirst) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    bottomFirst.resize(w * h * 4);
    for (std::size_t row = 0; row < h; ++row) {
        const std::size_t srcRow = h - 1 - row;
        const uint8_t* src = topFirst + srcRow * w * 4;
        uint8_t* dst = bottomFirst.data() + row * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            const uint8_t* p = src + 4 * x;
            uint8_t* q = dst + 4 * x;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            q[3] = p[3];
            if (p[3] != 0) continue;
            // Average the colour of the opaque-ish neighbours in the source.
            unsigned sum[3] = {0, 0, 0};
            unsigned count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    long ny = static_cast<long>(srcRow) + dy;
                    long nx = static_cast<long>(x) + dx;
                    if (ny < 0 || nx < 0 || ny >= static_cast<long>(h) || nx >= static_cast<long>(w)) continue;
                    const uint8_t* n = topFirst + (static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx)) * 4;
                    if (n[3] == 0) continue;
                    sum[0] += n[0];
                    sum[1] += n[1];
                    sum[2] += n[2];
                    ++count;
                }
            }
            if (count > 0) {
                q[0] = static_cast<uint8_t>(sum[0] / count);
                q[1] = static_cast<uint8_t>(sum[1] / count);
                q[2] = static_cast<uint8_t>(sum[2] / count);
            }
        }
    }
}

Surface::Surface(int32_t width, int32_t height, int32_t format)
    : format_(format), width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(width_ * 4) {
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

Surface::Surface(const std::string& fileName) {
    if (IsImageFileName(fileName)) {
        PAL::Image image;
        if (PAL::LoadImageFile(PAL::ToHostPath(fileName), image)) {
            FromImage(image);
            return;
        }
    }
    if (!fileName.empty() && LoadRaw(fileName)) return;
    MakePlaceholder();
}

void Surface::FromImage(const PAL::Image& image) {
    format_ = 0;
    width_ = image.width;
    height_ = image.height;
    pitch_ = width_ * 4;
    ConvertImagePixels(image.pixels.data(), width_, height_, pixels_);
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
    if (bytes > file.BytesLeft()) return false;
    std::vector<uint8_t> pixels(bytes);
    if (!file.Read(pixels.data(), bytes)) return false;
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
            p[0] = p[1] = p[2] = static_cast<uint8_t>(r ^ c);
            p[3] = 255;
        }
    }
}

}  // namespace Renderer
