#include "Internal_TextureOGL.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "PAL_Display.h"
#include "PAL_Image.h"
#include "PAL_Path.h"
#include "Renderer_IRenderer.h"
#include "Renderer_Surface.h"

namespace Renderer {

namespace {

TextureRegistry* g_registry = nullptr;

// What a texture load fills besides the texture, kept from one load to the
// next while a renderer exists: a level switch loads dozens of textures, and
// buffers new to each were cleared and faulted in page by page. A load that
// needs more than kKeptUploadBytes a buffer gives its buffers back after.
class UploadBuffers {
public:
    static constexpr std::size_t kKeptUploadBytes = std::size_t{8} << 20;

    // Room for `bytes` converted bytes; its content is left as it is.
    uint8_t* Converted(std::size_t bytes) {
        if (bytes > convertedBytes_) {
            converted_.reset(new uint8_t[bytes]);
            convertedBytes_ = bytes;
        }
        return converted_.get();
    }
    // A buffer for the next mipmap level: not the one `current` is.
    PAL::Image& NextLevel(const PAL::Image* current) { return current == &levels_[0] ? levels_[1] : levels_[0]; }
    void GiveBackLarge() {
        if (convertedBytes_ > kKeptUploadBytes) {
            converted_.reset();
            convertedBytes_ = 0;
        }
        for (PAL::Image& level : levels_) {
            if (level.pixels.capacity() > kKeptUploadBytes) level = PAL::Image();
        }
    }

private:
    std::unique_ptr<uint8_t[]> converted_;  // bottom row first, as uploaded
    std::size_t convertedBytes_ = 0;
    PAL::Image levels_[2];  // the mipmap levels made, in turns
};

UploadBuffers* g_uploads = nullptr;

// Saves the unpack alignment and the 2D binding of the active unit; restores
// both, so loading a texture never changes what the renderer has bound.
class UploadScope {
public:
    UploadScope() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~UploadScope() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding_));
    }

private:
    GLint alignment_ = 4;
    GLint binding_ = 0;
};

GLint MaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 64;
}

// The levels a texture of the image uploads: level 0 resampled to the
// target size and, with mipmaps, every level down to 1 x 1, each made from
// the level before it (the 2 x 2 box filter where the sides halve exactly,
// the resampler where a side is odd). Each is converted into the room
// `room`(w, h) gives and handed to `take`(level, w, h, pixels). Stops at a
// level the resampler cannot make.
template <class Room, class Take>
void MakeLevels(const PAL::Image& image, int32_t targetWidth, int32_t targetHeight, bool mipmaps,
                UploadBuffers& buffers, Room room, Take take) {
    const PAL::Image* current = &image;  // the level being made, top row first
    for (int32_t level = 0;; ++level) {
        int32_t w = 0, h = 0;
        MipmapLevelSize(targetWidth, targetHeight, level, w, h);
        if (w != current->width || h != current->height) {
            PAL::Image& next = buffers.NextLevel(current);
            const bool halved = level > 0 && PAL::HalveImage(*current, next) && next.width == w && next.height == h;
            if (!halved && !PAL::ResizeImage(*current, w, h, next)) break;
            current = &next;
        }
        uint8_t* pixels = room(w, h);
        ConvertImagePixels(current->pixels.data(), w, h, pixels);
        take(level, w, h, pixels);
        if (!mipmaps || (w == 1 && h == 1)) break;
    }
    buffers.GiveBackLarge();
}

bool SameImage(const std::weak_ptr<const PAL::Image>& a, const std::shared_ptr<const PAL::Image>& b) {
    return b && !a.owner_before(b) && !b.owner_before(a);
}

// The levels PrepareTexture made, each converted as uploaded.
struct PreparedLevel {
    int32_t width = 0, height = 0;
    std::unique_ptr<uint8_t[]> pixels;
};
struct Prepared {
    std::weak_ptr<const PAL::Image> image;
    bool mipmaps = false;
    TextureLimits limits;
    std::vector<PreparedLevel> levels;
    std::size_t bytes = 0;

    bool IsFor(const std::shared_ptr<const PAL::Image>& of, bool withMipmaps, const TextureLimits& under) const {
        return mipmaps == withMipmaps && limits == under && SameImage(image, of);
    }
};

// The preparations kept for their loads, the newest first; any thread.
class PreparedTextures {
public:
    static PreparedTextures& Instance() {
        static PreparedTextures prepared;
        return prepared;
    }

    bool Holds(const std::shared_ptr<const PAL::Image>& image, bool mipmaps, const TextureLimits& limits) {
        std::lock_guard<std::mutex> lock(mutex_);
        return Find(image, mipmaps, limits) != entries_.end();
    }
    // Entries whose image is gone go with it; a second one for an image is
    // not kept.
    void Keep(Prepared prepared) {
        if (prepared.bytes > kPreparedTextureBytes) return;
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            it = it->image.expired() ? Erase(it) : std::next(it);
        }
        const std::shared_ptr<const PAL::Image> image = prepared.image.lock();
        if (!image || Find(image, prepared.mipmaps, prepared.limits) != entries_.end()) return;
        bytes_ += prepared.bytes;
        entries_.push_front(std::move(prepared));
        while (bytes_ > kPreparedTextureBytes) Erase(std::prev(entries_.end()));
    }
    bool Take(const std::shared_ptr<const PAL::Image>& image, bool mipmaps, const TextureLimits& limits,
              Prepared& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = Find(image, mipmaps, limits);
        if (it == entries_.end()) return false;
        out = std::move(*it);
        Erase(it);
        return true;
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
        bytes_ = 0;
    }

private:
    std::list<Prepared>::iterator Find(const std::shared_ptr<const PAL::Image>& image, bool mipmaps,
                                       const TextureLimits& limits) {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const Prepared& p) { return p.IsFor(image, mipmaps, limits); });
    }
    std::list<Prepared>::iterator Erase(std::list<Prepared>::iterator it) {
        bytes_ -= it->bytes;
        return entries_.erase(it);
    }

    std::mutex mutex_;
    std::list<Prepared> entries_;
    std::size_t bytes_ = 0;
};

}  // namespace

bool ReadTextureLimits(TextureLimits& limits) {
    if (!PAL::GetCurrentGLContext()) return false;
    limits.nonPowerOfTwo = IsExtensionSupported("GL_ARB_texture_non_power_of_two");
    limits.maxSize = MaxTextureSize();
    return true;
}

void PrepareTexture(const std::shared_ptr<const PAL::Image>& image, bool mipmaps, const TextureLimits& limits) {
    if (!image || limits.maxSize <= 0) return;
    PreparedTextures& store = PreparedTextures::Instance();
    if (store.Holds(image, mipmaps, limits)) return;
    Prepared prepared;
    prepared.image = image;
    prepared.mipmaps = mipmaps;
    prepared.limits = limits;
    int32_t targetWidth = 0, targetHeight = 0;
    TextureTargetSize(image->width, image->height, limits.nonPowerOfTwo, limits.maxSize, targetWidth, targetHeight);
    UploadBuffers buffers;  // this thread's own
    MakeLevels(
        *image, targetWidth, targetHeight, mipmaps, buffers,
        [&](int32_t w, int32_t h) {
            const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
            prepared.levels.push_back({w, h, std::unique_ptr<uint8_t[]>(new uint8_t[bytes])});
            prepared.bytes += bytes;
            return prepared.levels.back().pixels.get();
        },
        [](int32_t, int32_t, int32_t, const uint8_t*) {});
    store.Keep(std::move(prepared));
}

void ForgetPreparedTextures() { PreparedTextures::Instance().Clear(); }

bool IsTexturePrepared(const std::shared_ptr<const PAL::Image>& image, bool mipmaps, const TextureLimits& limits) {
    return PreparedTextures::Instance().Holds(image, mipmaps, limits);
}

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

uint32_t NearestPowerOfTwo(uint32_t value) {
    if (value == 0) return 1;
    if (IsPowerOfTwo(value)) return value;
    uint32_t lower = 1u << 31;
    while (!(value & lower)) lower >>= 1;
    uint64_t upper = lower == (1u << 31) ? (1ull << 31) : static_cast<uint64_t>(lower) * 2;
    return (value - lower < upper - value) ? lower : static_cast<uint32_t>(upper);
}

void TextureTargetSize(int32_t width, int32_t height, bool nonPowerOfTwo, int32_t maxSize, int32_t& targetWidth,
                       int32_t& targetHeight) {
    targetWidth = width;
    targetHeight = height;
    if (!nonPowerOfTwo) {
        targetWidth =
            static_cast<int32_t>(std::min<uint32_t>(NearestPowerOfTwo(static_cast<uint32_t>(width)), 1u << 30));
        targetHeight =
            static_cast<int32_t>(std::min<uint32_t>(NearestPowerOfTwo(static_cast<uint32_t>(height)), 1u << 30));
    }
    targetWidth = std::min(targetWidth, maxSize);
    targetHeight = std::min(targetHeight, maxSize);
}

void MipmapLevelSize(int32_t width, int32_t height, int32_t level, int32_t& levelWidth, int32_t& levelHeight) {
    levelWidth = level >= 31 ? 0 : width >> level;
    levelHeight = level >= 31 ? 0 : height >> level;
    levelWidth = std::max(levelWidth, 1);
    levelHeight = std::max(levelHeight, 1);
}

void CreateTextureRegistry() {
    if (!g_registry) g_registry = new TextureRegistry();
    if (!g_uploads) g_uploads = new UploadBuffers();
}

void DestroyTextureRegistry() {
    delete g_registry;
    g_registry = nullptr;
    delete g_uploads;
    g_uploads = nullptr;
}

TextureRegistry* GetTextureRegistry() { return g_registry; }

bool IsTextureLoaded(const std::string& fileName) { return g_registry && g_registry->byName.count(fileName) != 0; }

Core::Ref<ITexture> LoadTexture(const std::string& fileName, bool mipmaps) {
    if (g_registry) {
        auto it = g_registry->byName.find(fileName);
        if (it != g_registry->byName.end()) return Core::Ref<ITexture>(it->second);
    }
    auto* texture = new (CORE_HERE) TextureOGL(fileName, mipmaps);
    if (g_registry) g_registry->byName[fileName] = texture;
    return Core::Ref<ITexture>(texture);
}

TextureHold::TextureHold() {
    if (!g_registry) return;
    textures_.reserve(g_registry->textures.size());
    for (TextureOGL* texture : g_registry->textures) textures_.emplace_back(texture);
}

TextureOGL::TextureOGL(const std::string& fileName, bool mipmaps) : fileName_(fileName) {
    Load(fileName, mipmaps);
    if (g_registry) g_registry->textures.push_back(this);
}

TextureOGL::~TextureOGL() {
    if (g_registry) {
        g_registry->textures.remove(this);
        auto it = g_registry->byName.find(fileName_);
        if (it != g_registry->byName.end() && it->second == this) g_registry->byName.erase(it);
    }
}

TextureOGL::GLObject::GLObject() {
    GLuint made = 0;
    glGenTextures(1, &made);
    name = made;
}

TextureOGL::GLObject::~GLObject() {
    if (name == 0) return;
    GLuint deleted = name;
    glDeleteTextures(1, &deleted);
}

void TextureOGL::Reload() {
    // The last user of the object disowns its name, so that nothing deletes
    // it; other textures that share the object keep it until their reload.
    if (object_ && object_.use_count() == 1) object_->name = 0;
    object_.reset();
    Load(fileName_, mipmapsRequested_, Sharing::kOwnObject);
}

// The object goes with its last user: the destructor never deletes a name
// a second time, and another texture of the same image keeps its own.
void TextureOGL::Unload() { object_.reset(); }

std::shared_ptr<TextureOGL::GLObject> TextureOGL::FindSameImage(const std::shared_ptr<const PAL::Image>& image) const {
    if (!g_registry) return nullptr;
    for (const TextureOGL* other : g_registry->textures) {
        if (other != this && other->object_ && other->mipmapsRequested_ == mipmapsRequested_ &&
            SameImage(other->image_, image))
            return other->object_;
    }
    return nullptr;
}

void TextureOGL::Load(const std::string& fileName, bool mipmaps) { Load(fileName, mipmaps, Sharing::kSameImage); }

void TextureOGL::Load(const std::string& fileName, bool mipmaps, Sharing sharing) {
    mipmapsRequested_ = mipmaps;
    mipmapped_ = mipmaps;
    if (!PAL::GetCurrentGLContext()) {
        // Nothing can be uploaded (and GLU's mipmap builder would crash):
        // the placeholder's size and no texture object, until a reload.
        width_ = height_ = Surface::kPlaceholderSide;
        format_ = 0;
        object_.reset();
        image_.reset();
        return;
    }
    if (LoadImagePath(fileName, sharing)) return;
    // LoadImagePath gave the decoder its try: a picture it refused is not
    // read a second time. The raw form, else the placeholder.
    Surface surface(fileName, Surface::FirstTry::kRaw);
    UploadSurface(surface);
}

// PNG, BMP and JPG files: the levels of MakeLevels from the decoded image,
// the one kept for loading the file again, read where it is. A texture of
// the same kept image (another file of the same bytes) lends its object
// when `sharing` allows; levels prepared ahead are only uploaded.
bool TextureOGL::LoadImagePath(const std::string& fileName, Sharing sharing) {
    width_ = height_ = format_ = 0;
    object_.reset();
    image_.reset();
    if (!IsImageFileName(fileName)) return false;
    const std::shared_ptr<const PAL::Image> image = PAL::LoadSharedImageFile(PAL::ToHostPath(fileName));
    if (!image) return false;
    width_ = image->width;
    height_ = image->height;
    image_ = image;
    if (sharing == Sharing::kSameImage && (object_ = FindSameImage(image))) return true;

    TextureLimits limits;
    ReadTextureLimits(limits);
    int32_t targetWidth = 0, targetHeight = 0;
    TextureTargetSize(width_, height_, limits.nonPowerOfTwo, limits.maxSize, targetWidth, targetHeight);

    UploadScope scope;
    object_ = std::make_shared<GLObject>();
    glBindTexture(GL_TEXTURE_2D, object_->name);
    const auto upload = [](int32_t level, int32_t w, int32_t h, const uint8_t* pixels) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    };
    Prepared prepared;
    if (PreparedTextures::Instance().Take(image, mipmapsRequested_, limits, prepared)) {
        for (std::size_t level = 0; level < prepared.levels.size(); ++level) {
            const PreparedLevel& made = prepared.levels[level];
            upload(static_cast<int32_t>(level), made.width, made.height, made.pixels.get());
        }
        return true;
    }
    UploadBuffers ownBuffers;
    UploadBuffers& buffers = g_uploads ? *g_uploads : ownBuffers;
    // Level 0 is the largest: its room serves every level.
    const std::size_t levelZero = static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight) * 4;
    MakeLevels(
        *image, targetWidth, targetHeight, mipmapsRequested_, buffers,
        [&](int32_t, int32_t) { return buffers.Converted(levelZero); }, upload);
    return true;
}

void TextureOGL::UploadSurface(const Surface& surface) {
    width_ = surface.GetWidth();
    height_ = surface.GetHeight();
    format_ = 0;
    UploadScope scope;
    object_ = std::make_shared<GLObject>();
    glBindTexture(GL_TEXTURE_2D, object_->name);
    const uint8_t* pixels = surface.GetPixels().data();
    if (mipmapsRequested_) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    const GLint maxSize = MaxTextureSize();
    const bool nonPowerOfTwo = IsExtensionSupported("GL_ARB_texture_non_power_of_two");
    const bool tooLarge = width_ > maxSize || height_ > maxSize;
    const bool notPowerOfTwo =
        !IsPowerOfTwo(static_cast<uint32_t>(width_)) || !IsPowerOfTwo(static_cast<uint32_t>(height_));
    if (tooLarge || (!nonPowerOfTwo && notPowerOfTwo)) {
        int32_t w = 0, h = 0;
        TextureTargetSize(width_, height_, false, maxSize, w, h);
        std::vector<uint8_t> scaled(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        gluScaleImage(GL_RGBA, width_, height_, GL_UNSIGNED_BYTE, pixels, w, h, GL_UNSIGNED_BYTE, scaled.data());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, scaled.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
}

}  // namespace Renderer
