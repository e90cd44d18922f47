#pragma once
// A decoded image in memory: 4 bytes a pixel (red, green, blue, alpha), the
// first row is the bottom row of the image.
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Object.h"

namespace PAL {
struct Image;
}

namespace Renderer {

class Surface : public Core::Object {
public:
    static constexpr int32_t kPlaceholderSide = 256;

    // What a surface made from a file tries first: the image decoder for a
    // PNG, BMP or JPG name, or (for a caller that tried it already, so that
    // one load reads the file once) the raw form only.
    enum class FirstTry { kImage, kRaw };

    // Loads a PNG, BMP or JPG file (by the upper-cased extension), else a raw
    // surface file (whose size must pass PAL::IsImageSizeAccepted), else
    // gives the 256 x 256 placeholder. `fileName` is an engine path.
    explicit Surface(const std::string& fileName, FirstTry first = FirstTry::kImage);
    // A zero-filled surface; pitch width x 4.
    Surface(int32_t width, int32_t height, int32_t format);

    int32_t GetFormat() const { return format_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetPitch() const { return pitch_; }
    const std::vector<uint8_t>& GetPixels() const { return pixels_; }
    std::vector<uint8_t>& GetPixels() { return pixels_; }

    // Builds a surface from a decoded image (top row first): rows reversed to
    // bottom first, fully transparent pixels given the colour of their
    // non-transparent neighbours.
    void FromImage(const PAL::Image& image);

private:
    bool LoadRaw(const std::string& fileName);
    void MakePlaceholder();

    int32_t format_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t pitch_ = 0;
    std::vector<uint8_t> pixels_;
};

// True when the upper-cased name ends with ".PNG", ".BMP" or ".JPG".
bool IsImageFileName(const std::string& fileName);

// Converts decoded RGBA pixels (top row first) to the surface row order
// (bottom row first) and fills every pixel of alpha 0 with the average colour
// of its non-transparent neighbours (alpha stays 0), measured on the source.
// Every one of the width x height x 4 bytes at `bottomFirst` is written, so
// they need no clearing first.
void ConvertImagePixels(const uint8_t* topFirst, int32_t width, int32_t height, uint8_t* bottomFirst);

}  // namespace Renderer
