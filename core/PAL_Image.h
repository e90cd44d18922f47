#pragma once
// Image decoding for the engine: PNG, BMP and JPG files (stb_image), resampling
// with alpha (stb_image_resize), and window icons (".ico" holding PNG or 32-bit
// DIB images). Pixels are 4 bytes each (red, green, blue, alpha), top row first.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace PAL {

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height x 4 bytes, top row first
};

// Largest side, and largest pixel count, accepted from any image source.
constexpr int32_t kMaxImageSide = 65536;
constexpr int64_t kMaxImagePixels = int64_t(1) << 26;

// True when an image of width x height is within the limits above (and not
// empty).
inline bool IsImageSizeAccepted(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Pixels of decoded files kept for loading them again (LoadImageFile).
constexpr std::size_t kImageCacheBytes = std::size_t{64} << 20;

// A file last changed at least this many seconds before a load read it is
// known by its stamp (device, inode, size, modification and change times)
// from then on: loaded again while the stamp is the same, it is not read.
constexpr int kImageFileSettledSeconds = 3;

// Decodes a PNG, BMP or JPG file (host path). False when the file is missing,
// not an image stb can read, or larger than the limits above. A file loaded
// before with the same bytes gives the pixels kept from then, undecoded; a
// settled file that did not decode fails unread while its stamp stays the
// same.
bool LoadImageFile(const std::string& hostPath, Image& out);
// The same without a copy: the decoded image as it is kept for loading the
// file again, shared and never changed, or null when the file does not load.
// It stays whole while held, whatever the cache lets go of meanwhile.
std::shared_ptr<const Image> LoadSharedImageFile(const std::string& hostPath);
// Drops every kept decoded file: the next load of each decodes it again.
void ForgetDecodedImages();
// True when a load of the file (host path) would find it decoded: an image
// decoded from the bytes it holds now is kept, under its name or another's.
bool IsImageKept(const std::string& hostPath);

// Decodes image files into the kept images on a thread of its own, each as
// LoadSharedImageFile would, so that loads later in the program find them
// decoded: a level's pictures, decoded while the screen before it shows.
// Files already kept are only read; missing files and files that are not
// images are passed over. A step given to Start then runs on the same
// thread with each image that loads (what its user makes of the picture
// ahead). A load of a file the preload is decoding (or handing to that step)
// waits for it instead of decoding the file again. One batch at a time,
// started and stopped by its owner's thread; Stop, and the destructor, wait
// for the thread, which finishes the file it is at and leaves the rest.
class ImagePreload {
public:
    ImagePreload() = default;
    ~ImagePreload();
    ImagePreload(const ImagePreload&) = delete;
    ImagePreload& operator=(const ImagePreload&) = delete;

    // The step after a file's decoding, on the preload's thread, with the
    // file's name as Start was given it.
    using AfterDecode = std::function<void(const std::string& file, const std::shared_ptr<const Image>& image)>;

    // Starts decoding the files in their order: each name goes through
    // ToHostPath (PAL_Path.h) on the thread, so engine paths and host paths
    // both serve. False, and nothing started, while an earlier batch still
    // runs or when no thread can be made.
    bool Start(std::vector<std::string> files, AfterDecode afterDecode = nullptr);
    // Waits until the batch is done (every file decoded or passed over).
    void Wait();
    // Asks the thread to stop after the file it is decoding and waits for it.
    void Stop();
    // The same without the wait: IsRunning says when the thread is done.
    void RequestStop();
    bool IsRunning() const { return running_.load(); }
    bool IsStopRequested() const { return stop_.load(); }

    // Batches running in the process (their threads not yet waited for).
    static int RunningCount();
    // Called on the preload's thread before each file it decodes (null:
    // none), for tests.
    using Observer = std::function<void(const std::string& hostPath)>;
    static void SetObserver(Observer observer);

private:
    void Join();

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
};
// The same from bytes in memory.
bool DecodeImage(const uint8_t* bytes, std::size_t count, Image& out);
// Resamples `in` to width x height (alpha-weighted filtering). A size equal
// to the source's copies the pixels unchanged. `out` keeps its storage where
// it is large enough. False for a size or a source out of bounds (`out` is
// left as it was) or when the resampler itself fails (a separate `out` is
// then emptied).
bool ResizeImage(const Image& in, int32_t width, int32_t height, Image& out);
// The next level of a mipmap chain: every side of 2 or more halved (it must
// be even), a side of 1 kept, each pixel the box filter of the 2 x 2 (or
// 2 x 1) source pixels it covers. Colour is weighted by alpha as in
// ResizeImage, so transparent pixels pull no colour into visible ones; a
// block with no alpha at all averages its colours plainly. False when a side
// is odd and larger than 1, or the image is 1 x 1 (resample those), and then
// `out` is left as it was. `out` keeps its storage where it is large enough.
bool HalveImage(const Image& in, Image& out);
// Reads the largest image of an ".ico" file (host path): PNG entries and
// 32-bit uncompressed DIB entries (alpha from the pixels, or from the AND mask
// when every alpha is 0). False for anything else.
bool LoadIconFile(const std::string& hostPath, Image& out);
bool DecodeIcon(const uint8_t* bytes, std::size_t count, Image& out);
// The window icon loader (PAL::Window::SetIconLoader): the ".ico" file's
// image as a new surface, or null when it does not load.
SDL_Surface* LoadIconSurface(const std::string& hostPath);

}  // namespace PAL
