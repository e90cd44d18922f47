#include "PAL_Image.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <limits>
#include <list>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "PAL_File.h"
#include "PAL_ImageCodecs.h"
#include "PAL_Path.h"

namespace PAL {

namespace {

// Largest image or icon file read into memory.
constexpr long kMaxFileBytes = 256L * 1024 * 1024;

// What identifies a file's content without reading it: the file itself
// (device, inode), its size, and the moments of its last write (mtime) and
// last change of any kind (ctime, which no caller can set back).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit FileStamp(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim) {}
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// A file last changed kImageFileSettledSeconds before it was read will show
// a later change in its stamp: file times come from a clock that may lag the
// system's by a tick, and some file systems keep whole seconds only.
constexpr time_t kSettledSeconds = kImageFileSettledSeconds;

// A file's bytes as read for decoding, in storage that is not cleared first
// (it is written whole).
struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    std::size_t size = 0;

    bool operator==(const FileBytes& o) const {
        return size == o.size && (size == 0 || std::memcmp(data.get(), o.data.get(), size) == 0);
    }
};

// Reads a regular file whole. `stamp` is the file's as opened; `settled`
// tells whether a later change will show in it (see kSettledSeconds).
bool ReadFileBytes(const std::string& hostPath, FileBytes& bytes, std::unique_ptr<FileStamp>& stamp, bool& settled) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat st;
    const int fd = OpenRegularFile(hostPath, &st);
    if (fd < 0) return false;
    bool ok = st.st_size <= kMaxFileBytes;
    if (ok) {
        bytes.size = static_cast<std::size_t>(st.st_size);
        bytes.data.reset(new uint8_t[std::max<std::size_t>(bytes.size, 1)]);
        std::size_t done = 0;
        while (ok && done < bytes.size) {
            const ssize_t n = ::read(fd, bytes.data.get() + done, bytes.size - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
        stamp.reset(new FileStamp(st));
        settled = st.st_ctim.tv_sec + kSettledSeconds < now.tv_sec;
    }
    ::close(fd);
    return ok;
}

// The images LoadSharedImageFile decoded, each with the bytes of the file it
// came from. An entry serves a load of any file that holds exactly those
// bytes (decoding depends on nothing else), so a file that changed is
// decoded anew, and a copy of a file under another name is not. A file whose
// bytes were found kept is known by its stamp from then on, and loaded again
// without being read while its stamp stays the same; files changed shortly
// before they were read are read every time. The least recently used entries
// go once the pixels kept pass kImageCacheBytes. Levels load the same sprite
// sheets, tile banks and skins again at every switch; this spares their
// decoding, and the preload's reading spares a level's switch reading them.
// Entries are handed out shared, never copied: an image is never changed
// once kept, and one that goes stays alive for whoever still holds it. A
// file that does not decode is known by its stamp the same way: loaded
// again unchanged, it fails without being read.
class DecodedImageCache {
    struct Entry;

public:
    static DecodedImageCache& Instance() {
        static DecodedImageCache cache;
        return cache;
    }

    // The image kept for the path when the file's stamp is the one its bytes
    // were last found with. Else null, and `undecodable` tells whether the
    // file did not decode when it last had this stamp.
    std::shared_ptr<const Image> FindByStamp(const std::string& hostPath, bool& undecodable) {
        undecodable = false;
        struct stat st;
        if (::stat(hostPath.c_str(), &st) != 0) return nullptr;
        const FileStamp stamp(st);
        std::lock_guard<std::mutex> lock(mutex_);
        const auto known = stamps_.find(hostPath);
        if (known == stamps_.end() || !(known->second.stamp == stamp)) {
            const auto failed = undecodable_.find(hostPath);
            undecodable = failed != undecodable_.end() && failed->second == stamp;
            return nullptr;
        }
        entries_.splice(entries_.begin(), entries_, known->second.entry);
        return known->second.entry->image;
    }
    // A file that did not decode, remembered by its stamp when settled: a
    // load of it unchanged fails without reading it again.
    void NoteUndecodable(const std::string& hostPath, const FileStamp& stamp, bool settled) {
        std::lock_guard<std::mutex> lock(mutex_);
        undecodable_.erase(hostPath);
        if (settled) undecodable_.emplace(hostPath, stamp);
    }
    // The entry of the path when it holds these bytes, else any entry that
    // holds them (the same picture under another name: the tile banks of a
    // stage's chunks are one image in as many files). A settled stamp is
    // remembered for the path.
    std::shared_ptr<const Image> Find(const std::string& hostPath, const FileBytes& bytes, const FileStamp& stamp,
                                      bool settled) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto same = Lookup(hostPath, bytes);
        if (same == entries_.end()) return nullptr;
        undecodable_.erase(hostPath);
        entries_.splice(entries_.begin(), entries_, same);
        Remember(hostPath, stamp, settled, same);
        return same->image;
    }
    // The same, leaving the order of use and the stamps as they are.
    bool Holds(const std::string& hostPath, const FileBytes& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        return Lookup(hostPath, bytes) != entries_.end();
    }
    bool HoldsByStamp(const std::string& hostPath) {
        struct stat st;
        if (::stat(hostPath.c_str(), &st) != 0) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        const auto known = stamps_.find(hostPath);
        return known != stamps_.end() && known->second.stamp == FileStamp(st);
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
        stamps_.clear();
        undecodable_.clear();
        pixelBytes_ = 0;
    }

    void Keep(const std::string& hostPath, FileBytes bytes, const FileStamp& stamp, bool settled,
              std::shared_ptr<const Image> image) {
        std::lock_guard<std::mutex> lock(mutex_);
        undecodable_.erase(hostPath);
        if (image->pixels.size() > kImageCacheBytes) return;
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->hostPath != hostPath) continue;
            Erase(it);
            break;
        }
        pixelBytes_ += image->pixels.size();
        entries_.push_front({hostPath, std::move(bytes), std::move(image), {}});
        Remember(hostPath, stamp, settled, entries_.begin());
        while (pixelBytes_ > kImageCacheBytes) Erase(std::prev(entries_.end()));
    }

private:
    struct Entry {
        std::string hostPath;
        FileBytes bytes;
        std::shared_ptr<const Image> image;
        std::vector<std::string> stamped;  // paths whose stamps name this entry
    };
    struct Known {
        FileStamp stamp;
        std::list<Entry>::iterator entry;
    };
    // Under the lock.
    std::list<Entry>::iterator Lookup(const std::string& hostPath, const FileBytes& bytes) {
        auto same = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (!(it->bytes == bytes)) continue;
            same = it;
            if (it->hostPath == hostPath) break;
        }
        return same;
    }
    void Remember(const std::string& hostPath, const FileStamp& stamp, bool settled, std::list<Entry>::iterator entry) {
        const auto known = stamps_.find(hostPath);
        if (known != stamps_.end()) {
            if (known->second.entry == entry && known->second.stamp == stamp) return;
            Forget(known);
        }
        if (!settled) return;
        stamps_.emplace(hostPath, Known{stamp, entry});
        entry->stamped.push_back(hostPath);
    }
    void Forget(std::unordered_map<std::string, Known>::iterator known) {
        std::vector<std::string>& paths = known->second.entry->stamped;
        paths.erase(std::find(paths.begin(), paths.end(), known->first));
        stamps_.erase(known);
    }
    void Erase(std::list<Entry>::iterator entry) {
        for (const std::string& path : entry->stamped) stamps_.erase(path);
        pixelBytes_ -= entry->image->pixels.size();
        entries_.erase(entry);
    }

    std::mutex mutex_;
    std::condition_variable preloaded_;
    std::list<Entry> entries_;  // the most recently used first
    std::unordered_map<std::string, Known> stamps_;
    std::unordered_map<std::string, FileStamp> undecodable_;  // host path: its stamp when it failed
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
    DecodedImageCache& cache = DecodedImageCache::Instance();
    bool undecodable = false;
    if (std::shared_ptr<const Image> kept = cache.FindByStamp(hostPath, undecodable)) return kept;
    if (undecodable) return nullptr;
    if (waitForPreload && cache.WaitForPreload(hostPath)) {
        if (std::shared_ptr<const Image> kept = cache.FindByStamp(hostPath, undecodable)) return kept;
        if (undecodable) return nullptr;
    }
    FileBytes bytes;
    std::unique_ptr<FileStamp> stamp;
    bool settled = false;
    if (!ReadFileBytes(hostPath, bytes, stamp, settled)) return nullptr;
    if (std::shared_ptr<const Image> kept = cache.Find(hostPath, bytes, *stamp, settled)) return kept;
    auto image = std::make_shared<Image>();
    if (!DecodeImage(bytes.data.get(), bytes.size, *image)) {
        cache.NoteUndecodable(hostPath, *stamp, settled);
        return nullptr;
    }
    cache.Keep(hostPath, std::move(bytes), *stamp, settled, image);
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
    DecodedImageCache& cache = DecodedImageCache::Instance();
    if (cache.HoldsByStamp(hostPath)) return true;
    FileBytes bytes;
    std::unique_ptr<FileStamp> stamp;
    bool settled = false;
    return ReadFileBytes(hostPath, bytes, stamp, settled) && cache.Holds(hostPath, bytes);
}

namespace {

std::atomic<int> g_runningPreloads{0};
std::mutex g_observerMutex;
ImagePreload::Observer g_observer;

}  // namespace

ImagePreload::~ImagePreload() { Stop(); }

bool ImagePreload::Start(std::vector<std::string> files, AfterDecode afterDecode) {
    if (running_) return false;
    Join();  // a batch that ended by itself
    stop_ = false;
    running_ = true;
    ++g_runningPreloads;
    try {
        thread_ = std::thread([this, names = std::move(files), after = std::move(afterDecode)] {
            for (const std::string& name : names) {
                if (stop_) break;
                const std::string path = ToHostPath(name);
                Observer observer;
                {
                    std::lock_guard<std::mutex> lock(g_observerMutex);
                    observer = g_observer;
                }
                if (observer) observer(path);
                if (stop_) break;
                // A file kept already (under its name or another) is only
                // read. Loads that wait for this decode (and the step after
                // it) are let go however it ends.
                struct Preloading {
                    const std::string& path;
                    explicit Preloading(const std::string& p) : path(p) {
                        DecodedImageCache::Instance().BeginPreload(path);
                    }
                    ~Preloading() { DecodedImageCache::Instance().EndPreload(path); }
                } preloading(path);
                const std::shared_ptr<const Image> image = LoadAndKeep(path, false);
                if (image && after && !stop_) after(name, image);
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
    if (!ReadWholeHostFile(hostPath, static_cast<std::size_t>(kMaxFileBytes), bytes)) return false;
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
