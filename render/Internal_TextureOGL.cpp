#include "Internal_TextureOGL.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <memory>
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

}  // namespace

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
    if (name_ != 0) {
        GLuint name = name_;
        glDeleteTextures(1, &name);
    }
}

void TextureOGL::Reload() { Load(fileName_, mipmapsRequested_); }

void TextureOGL::Unload() {
    GLuint name = name_;
    glDeleteTextures(1, &name);
    // The name is free for other textures now: the destructor must not
    // delete it a second time.
    name_ = 0;
}

void TextureOGL::Load(const std::string& fileName, bool mipmaps) {
    mipmapsRequested_ = mipmaps;
    mipmapped_ = mipmaps;
    if (!PAL::GetCurrentGLContext()) {
        // Nothing can be uploaded (and GLU's mipmap builder would crash):
        // the placeholder's size and no texture object, until a reload.
        width_ = height_ = Surface::kPlaceholderSide;
        format_ = 0;
        name_ = 0;
        return;
    }
    if (LoadImagePath(fileName)) return;
    Surface surface(fileName);
    UploadSurface(surface);
}

// PNG, BMP and JPG files: level 0 resampled from the decoded image to the
// target size, and with mipmaps every level down to 1 x 1, each made from the
// level before it: the 2 x 2 box filter where the sides halve exactly, the
// resampler where a side is odd. The decoded image is the one kept for
// loading the file again, read where it is.
bool TextureOGL::LoadImagePath(const std::string& fileName) {
    width_ = height_ = format_ = 0;
    if (!IsImageFileName(fileName)) return false;
    const std::shared_ptr<const PAL::Image> image = PAL::LoadSharedImageFile(PAL::ToHostPath(fileName));
    if (!image) return false;
    width_ = image->width;
    height_ = image->height;

    int32_t targetWidth = 0, targetHeight = 0;
    TextureTargetSize(width_, height_, IsExtensionSupported("GL_ARB_texture_non_power_of_two"), MaxTextureSize(),
                      targetWidth, targetHeight);

    UploadScope scope;
    GLuint name = 0;
    glGenTextures(1, &name);
    name_ = name;
    glBindTexture(GL_TEXTURE_2D, name);
    UploadBuffers ownBuffers;
    UploadBuffers& buffers = g_uploads ? *g_uploads : ownBuffers;
    // Level 0 is the largest: its room serves every level.
    uint8_t* pixels =
        buffers.Converted(static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight) * 4);
    const PAL::Image* current = image.get();  // the level being uploaded, top row first
    for (int32_t level = 0;; ++level) {
        int32_t w = 0, h = 0;
        MipmapLevelSize(targetWidth, targetHeight, level, w, h);
        if (w != current->width || h != current->height) {
            PAL::Image& next = buffers.NextLevel(current);
            const bool halved = level > 0 && PAL::HalveImage(*current, next) && next.width == w && next.height == h;
            if (!halved && !PAL::ResizeImage(*current, w, h, next)) break;
            current = &next;
        }
        ConvertImagePixels(current->pixels.data(), w, h, pixels);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (!mipmapsRequested_ || (w == 1 && h == 1)) break;
    }
    buffers.GiveBackLarge();
    return true;
}

void TextureOGL::UploadSurface(const Surface& surface) {
    width_ = surface.GetWidth();
    height_ = surface.GetHeight();
    format_ = 0;
    UploadScope scope;
    GLuint name = 0;
    glGenTextures(1, &name);
    name_ = name;
    glBindTexture(GL_TEXTURE_2D, name);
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
