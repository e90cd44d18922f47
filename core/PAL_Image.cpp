#include "PAL_Image.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <mutex>
#include <system_error>

#include "PAL_ImageCodecs.h"

namespace PAL {

namespace {

// Largest image or icon file read into memory.
constexpr long kMaxFileBytes = 256L * 1024 * 1024;

bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& bytes) {
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) return false;
    std::FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) return false;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    bool ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    return ok;
}

// The images LoadSharedImageFile decoded, by host path, each with the bytes of
// the file it came from. An entry serves a load of any file that holds
// exactly those bytes (decoding depends on nothing else), so a file that
// changed is decoded anew, and a copy of a file under another name is not.
// The least recently used entries go once the pixels kept pass
// kImageCacheBytes. Levels load the same sprite sheets,
// tile banks and skins again at every switch; this spares their decoding.
// Entries are handed out shared, never copied: an image is never changed
// once kept, and one that goes stays alive for whoever still holds it.
class DecodedImageCache {
public:
    static DecodedImageCache& Instance() {
        static DecodedImageCache cache;
        return cache;
    }

    // The entry of the path when it holds these bytes, else any entry that
    // holds them (the same picture under another name: the tile banks of a
    // stage's chunks are one image in as many files).
    std::shared_ptr<const Image> Find(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto same = Lookup(hostPath, bytes);
        if (same == entries_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, same);
        return same->image;
    }
    // The same, leaving the order of use as it is.
    bool Holds(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        return Lookup(hostPath, bytes) != entries_.end();
    }

    // A preload's decoding of the file, which a load of it waits for rather
    // than decode the file a second time meanwhile.
    void BeginPreload(const std::string& hostPath) {
        std::lock_guard<std::mutex> lock(mutex_);
        preloading_.push_back(hostPath);
    }
    void EndPreload(const std::string& hostPath) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            preloading_.erase(std::find(preloading_.begin(), preloading_.end(), hostPath));
        }
        preloaded_.notify_all();
    }
    // True when it waited for a preload of the file.
    bool WaitForPreload(const std::string& hostPath) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto decoding = [&] {
            return std::find(preloading_.begin(), preloading_.end(), hostPath) != preloading_.end();
        };
        if (!decoding()) return false;
        preloaded_.wait(lock, [&] { return !decoding(); });
        return true;
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
        pixelBytes_ = 0;
    }

    void Keep(const std::string& hostPath, std::vector<uint8_t> bytes, std::shared_ptr<const Image> image) {
        if (image->pixels.size() > kImageCacheBytes) return;
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->hostPath != hostPath) continue;
            pixelBytes_ -= it->image->pixels.size();
            entries_.erase(it);
            break;
        }
        pixelBytes_ += image->pixels.size();
        entries_.push_front({hostPath, std::move(bytes), std::move(image)});
        while (pixelBytes_ > kImageCacheBytes) {
            pixelBytes_ -= entries_.back().image->pixels.size();
            entries_.pop_back();
        }
    }

private:
    struct Entry {
        std::string hostPath;
        std::vector<uint8_t> bytes;
        std::shared_ptr<const Image> image;
    };
    // Under the lock.
    std::list<Entry>::iterator Lookup(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
        auto same = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->bytes.size() != bytes.size() || it->bytes != bytes) continue;
            same = it;
            if (it->hostPath == hostPath) break;
        }
        return same;
    }

    std::mutex mutex_;
    std::condition_variable preloaded_;
    std::list<Entry> entries_;  // the most recently used first
    std::size_t pixelBytes_ = 0;
    std::vector<std::string> preloading_;  // host paths
};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool IsPng(const uint8_t* bytes, std::size_t count) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return count >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

// A 32-bit BI_RGB DIB as stored in icons: BITMAPINFOHEADER, BGRA rows bottom
// first, then a 1-bit AND mask (rows padded to 4 bytes); the header's height
// counts both.
bool DecodeIconDib(const uint8_t* dib, std::size_t count, Image& out) {
    if (count < 40) return false;
    uint32_t headerSize = U32(dib);
    int32_t width = static_cast<int32_t>(U32(dib + 4));
    int32_t doubledHeight = static_cast<int32_t>(U32(dib + 8));
    uint16_t bitCount = U16(dib + 14);
    uint32_t compression = U32(dib + 16);
    if (headerSize < 40 || headerSize > count || bitCount != 32 || compression != 0) return false;
    if (width <= 0 || width > 1024 || doubledHeight <= 0 || doubledHeight > 2048) return false;
    int32_t height = doubledHeight / 2;
    if (height <= 0) return false;
    std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::size_t maskRow = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
    if (pixelBytes > count - headerSize) return false;
    const uint8_t* pixels = dib + headerSize;
    std::size_t maskBytes = maskRow * static_cast<std::size_t>(height);
    const uint8_t* mask = (count - headerSize - pixelBytes >= maskBytes) ? pixels + pixelBytes : nullptr;

    out.width = width;
    out.height = height;
    out.pixels.assign(pixelBytes, 0);
    bool anyAlpha = false;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* src = pixels + static_cast<std::size_t>(height - 1 - row) * rowBytes;
        uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            dst[4 * x + 0] = src[4 * x + 2];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + 0];
            dst[4 * x + 3] = src[4 * x + 3];
            anyAlpha = anyAlpha || src[4 * x + 3] != 0;
        }
    }
    if (!anyAlpha) {
        // Old-style icon: opacity comes from the AND mask (1 = transparent).
        for (int32_t row = 0; row < height; ++row) {
            const uint8_t* m = mask ? mask + static_cast<std::size_t>(height - 1 - row) * maskRow : nullptr;
            uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * rowBytes;
            for (int32_t x = 0; x < width; ++x) {
                bool transparent = m && ((m[x / 8] >> (7 - x % 8)) & 1);
                dst[4 * x + 3] = transparent ? 0 : 255;
            }
        }
    }
    return true;
}

}  // namespace

bool DecodeImage(const uint8_t* bytes, std::size_t count, Image& out) {
    if (!bytes || count == 0 || count > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(count), &w, &h, &channels)) return false;
    if (!IsImageSizeAccepted(w, h)) return false;
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(count), &w, &h, &channels, 4);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

namespace {

std::shared_ptr<const Image> LoadAndKeep(const std::string& hostPath, bool waitForPreload) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(hostPath, bytes)) return nullptr;
    DecodedImageCache& cache = DecodedImageCache::Instance();
    if (std::shared_ptr<const Image> kept = cache.Find(hostPath, bytes)) return kept;
    if (waitForPreload && cache.WaitForPreload(hostPath)) {
        if (std::shared_ptr<const Image> kept = cache.Find(hostPath, bytes)) return kept;
    }
    auto image = std::make_shared<Image>();
    if (!DecodeImage(bytes.data(), bytes.size(), *image)) return nullptr;
    cache.Keep(hostPath, std::move(bytes), image);
    return image;
}

}  // namespace

std::shared_ptr<const Image> LoadSharedImageFile(const std::string& hostPath) { return LoadAndKeep(hostPath, true); }

bool LoadImageFile(const std::string& hostPath, Image& out) {
    const std::shared_ptr<const Image> image = LoadSharedImageFile(hostPath);
    if (!image) return false;
    out = *image;
    return true;
}

void ForgetDecodedImages() { DecodedImageCache::Instance().Clear(); }

bool IsImageKept(const std::string& hostPath) {
    std::vector<uint8_t> bytes;
    return ReadWholeFile(hostPath, bytes) && DecodedImageCache::Instance().Holds(hostPath, bytes);
}

namespace {

std::atomic<int> g_runningPreloads{0};
std::mutex g_observerMutex;
ImagePreload::Observer g_observer;

}  // namespace

ImagePreload::~ImagePreload() { Stop(); }

bool ImagePreload::Start(std::vector<std::string> hostPaths) {
    if (running_) return false;
    Join();  // a batch that ended by itself
    stop_ = false;
    running_ = true;
    ++g_runningPreloads;
    try {
        thread_ = std::thread([this, paths = std::move(hostPaths)] {
            for (const std::string& path : paths) {
                if (stop_) break;
                Observer observer;
                {
                    std::lock_guard<std::mutex> lock(g_observerMutex);
                    observer = g_observer;
                }
                if (observer) observer(path);
                if (stop_) break;
                // A file kept already (under its name or another) is only
                // read. Loads that wait for this decode are let go however it ends.
                struct Preloading {
                    const std::string& path;
                    explicit Preloading(const std::string& p) : path(p) {
                        DecodedImageCache::Instance().BeginPreload(path);
                    }
                    ~Preloading() { DecodedImageCache::Instance().EndPreload(path); }
                } preloading(path);
                LoadAndKeep(path, false);
            }
            running_ = false;
        });
    } catch (const std::system_error&) {
        running_ = false;
        --g_runningPreloads;
        return false;
    }
    return true;
}

void ImagePreload::Join() {
    if (!thread_.joinable()) return;
    thread_.join();
    --g_runningPreloads;
}

void ImagePreload::Wait() { Join(); }

void ImagePreload::RequestStop() { stop_ = true; }

void ImagePreload::Stop() {
    stop_ = true;
    Join();
}

int ImagePreload::RunningCount() { return g_runningPreloads.load(); }

void ImagePreload::SetObserver(Observer observer) {
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = std::move(observer);
}

bool ResizeImage(const Image& in, int32_t width, int32_t height, Image& out) {
    if (in.width <= 0 || in.height <= 0 || !IsImageSizeAccepted(width, height)) return false;
    if (in.pixels.size() < static_cast<std::size_t>(in.width) * static_cast<std::size_t>(in.height) * 4) return false;
    if (width == in.width && height == in.height) {
        if (&out != &in) out = in;
        return true;
    }
    // Made in `out` itself, in the storage it has, unless it is `in`.
    Image aliased;
    Image& result = &out == &in ? aliased : out;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    int ok = stbir_resize_uint8_generic(in.pixels.data(), in.width, in.height, in.width * 4, result.pixels.data(),
                                        width, height, width * 4, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT,
                                        STBIR_COLORSPACE_LINEAR, nullptr);
    if (!ok) {
        result = Image();
        return false;
    }
    if (&result != &out) out = std::move(result);
    return true;
}

bool HalveImage(const Image& in, Image& out) {
    if (in.width <= 0 || in.height <= 0 || (in.width == 1 && in.height == 1)) return false;
    if ((in.width > 1 && in.width % 2 != 0) || (in.height > 1 && in.height % 2 != 0)) return false;
    const std::size_t inWidth = static_cast<std::size_t>(in.width);
    if (in.pixels.size() < inWidth * static_cast<std::size_t>(in.height) * 4) return false;
    const int32_t width = std::max(in.width / 2, 1);
    const int32_t height = std::max(in.height / 2, 1);
    // Offsets of the second pixel across and down of a block. A side of 1
    // repeats its pixel (offset 0): the same weights as a 2 x 1 block.
    const std::size_t across = in.width > 1 ? 4 : 0;
    const std::size_t down = in.height > 1 ? inWidth * 4 : 0;
    // Made in `out` itself, in the storage it has, unless it is `in`.
    Image aliased;
    Image& result = &out == &in ? aliased : out;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    uint8_t* q = result.pixels.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = in.pixels.data() + static_cast<std::size_t>(y) * (down ? 2 : 1) * inWidth * 4;
        for (int32_t x = 0; x < width; ++x, q += 4) {
            const uint8_t* p = row + static_cast<std::size_t>(x) * (across ? 8 : 4);
            const uint8_t* block[4] = {p, p + across, p + down, p + down + across};
            const uint32_t alpha = uint32_t{block[0][3]} + block[1][3] + block[2][3] + block[3][3];
            q[3] = static_cast<uint8_t>((alpha + 2) / 4);
            if (alpha == 0 || alpha == 4 * 255) {
                // Equal weights (nothing visible, or all opaque): the plain average.
                for (int c = 0; c < 3; ++c)
                    q[c] =
                        static_cast<uint8_t>((uint32_t{block[0][c]} + block[1][c] + block[2][c] + block[3][c] + 2) / 4);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                uint32_t weighted = 0;
                for (const uint8_t* s : block) weighted += uint32_t{s[c]} * s[3];
                q[c] = static_cast<uint8_t>((weighted + alpha / 2) / alpha);
            }
        }
    }
    if (&result != &out) out = std::move(result);
    return true;
}

bool DecodeIcon(const uint8_t* bytes, std::size_t count, Image& out) {
    if (!bytes || count < 6) return false;
    if (U16(bytes) != 0 || U16(bytes + 2) != 1) return false;
    std::size_t entries = U16(bytes + 4);
    if (entries == 0 || 6 + entries * 16 > count) return false;

    // The largest entry that decodes wins; ties go to the first.
    Image best;
    for (std::size_t i = 0; i < entries; ++i) {
        const uint8_t* e = bytes + 6 + i * 16;
        uint32_t size = U32(e + 8);
        uint32_t offset = U32(e + 12);
        if (offset > count || size > count - offset || size == 0) continue;
        const uint8_t* data = bytes + offset;
        Image image;
        bool ok = IsPng(data, size) ? DecodeImage(data, size, image) : DecodeIconDib(data, size, image);
        if (ok && static_cast<int64_t>(image.width) * image.height > static_cast<int64_t>(best.width) * best.height)
            best = std::move(image);
    }
    if (best.width == 0) return false;
    out = std::move(best);
    return true;
}

bool LoadIconFile(const std::string& hostPath, Image& out) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(hostPath, bytes)) return false;
    return DecodeIcon(bytes.data(), bytes.size(), out);
}

SDL_Surface* LoadIconSurface(const std::string& hostPath) {
    Image image;
    if (!LoadIconFile(hostPath, image)) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                    image.pixels.data() + static_cast<std::size_t>(y) * row, row);
    SDL_UnlockSurface(surface);
    return surface;
}

}  // namespace PAL
