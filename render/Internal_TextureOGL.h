#pragma once
// OpenGL textures loaded from image files, and the texture cache through
// which every texture is loaded (one texture per file name; files that
// decode to one kept image share one OpenGL texture object).
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Renderer_ITexture.h"

namespace PAL {
struct Image;
}

namespace Renderer {

class Surface;

class TextureOGL : public ITexture {
public:
    // Loads the file (engine path) and joins the registry's list. Without a
    // current OpenGL context the texture has the placeholder's size and no
    // texture object (GetGLName 0) until it is reloaded with one.
    TextureOGL(const std::string& fileName, bool mipmaps);
    ~TextureOGL() override;

    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    int32_t GetFormat() const override { return format_; }
    int32_t GetType() const override { return 1; }
    uint32_t GetGLName() const override { return object_ ? object_->name : 0; }
    // After a lost context: forgets the texture object without deleting its
    // name (which belonged to that context, and may name another texture of
    // the new one by now), then loads the file into a name of its own.
    void Reload() override;
    void Unload() override;
    bool IsMipmapped() const override { return mipmapped_; }
    const std::string& GetFileName() const override { return fileName_; }

    void Load(const std::string& fileName, bool mipmaps);

private:
    // An OpenGL texture object, deleted with the last texture that uses it.
    struct GLObject {
        uint32_t name = 0;
        GLObject();  // a new name
        ~GLObject();
        GLObject(const GLObject&) = delete;
        GLObject& operator=(const GLObject&) = delete;
    };

    // Whether a load may take another texture's object of the same image.
    enum class Sharing { kSameImage, kOwnObject };
    void Load(const std::string& fileName, bool mipmaps, Sharing sharing);
    bool LoadImagePath(const std::string& fileName, Sharing sharing);
    void UploadSurface(const Surface& surface);
    // Another live texture's object made from the same kept image with the
    // same mipmap setting, or null.
    std::shared_ptr<GLObject> FindSameImage(const std::shared_ptr<const PAL::Image>& image) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::shared_ptr<GLObject> object_;
    std::weak_ptr<const PAL::Image> image_;  // the kept image uploaded, if any
    int32_t format_ = 0;
    std::string fileName_;
    bool mipmapsRequested_ = false;
    bool mipmapped_ = false;
};

// Every live texture and the cache by file name (exact, case-sensitive).
// Holds plain pointers: it never keeps a texture alive.
struct TextureRegistry {
    std::list<TextureOGL*> textures;
    std::map<std::string, TextureOGL*> byName;
};

void CreateTextureRegistry();
void DestroyTextureRegistry();
// Null while no renderer exists.
TextureRegistry* GetTextureRegistry();

// The texture loaded from this file name: the cached one when there is one
// (whatever its mipmap setting), else a newly loaded one entered under the name.
Core::Ref<ITexture> LoadTexture(const std::string& fileName, bool mipmaps);

// True when a texture of this file name is loaded (main thread).
bool IsTextureLoaded(const std::string& fileName);

// What the device takes: textures of any side or powers of two only, and
// the largest side. Read from the current OpenGL context; false without
// one.
struct TextureLimits {
    bool nonPowerOfTwo = false;
    int32_t maxSize = 0;
    bool operator==(const TextureLimits& o) const { return nonPowerOfTwo == o.nonPowerOfTwo && maxSize == o.maxSize; }
};
bool ReadTextureLimits(TextureLimits& limits);

// Makes what a texture load of this kept image would upload under these
// limits (level 0 at the target size, with mipmaps every level below, each
// converted as uploaded) and keeps it for that load, which then only
// uploads it. Any thread; no OpenGL call. Kept while the image lives, at
// most kPreparedTextureBytes in all (the oldest go first), and taken by the
// first load that uses it.
constexpr std::size_t kPreparedTextureBytes = std::size_t{64} << 20;
void PrepareTexture(const std::shared_ptr<const PAL::Image>& image, bool mipmaps, const TextureLimits& limits);
// Drops every preparation kept.
void ForgetPreparedTextures();
// True when such a preparation is kept (for tests).
bool IsTexturePrepared(const std::shared_ptr<const PAL::Image>& image, bool mipmaps, const TextureLimits& limits);

// Keeps every texture loaded at its making alive until it is destroyed. A
// level switch made inside one reuses the images the old and the new level
// share instead of decoding and uploading them again; what the new level
// does not take is released with the hold.
class TextureHold {
public:
    TextureHold();
    TextureHold(const TextureHold&) = delete;
    TextureHold& operator=(const TextureHold&) = delete;

private:
    std::vector<Core::Ref<ITexture>> textures_;
};

// Exactly one bit set (0 is not a power of two).
bool IsPowerOfTwo(uint32_t value);
// The nearer of the powers of two around `value` (a tie goes up); 0 gives 1.
uint32_t NearestPowerOfTwo(uint32_t value);

// Size of texture level 0 for an image: each side its nearest power of two
// unless non-power-of-two sizes are supported, then at most maxSize.
void TextureTargetSize(int32_t width, int32_t height, bool nonPowerOfTwo, int32_t maxSize, int32_t& targetWidth,
                       int32_t& targetHeight);
// Size of mipmap level k of a level-0 size: each side divided by 2^k, at least 1.
void MipmapLevelSize(int32_t width, int32_t height, int32_t level, int32_t& levelWidth, int32_t& levelHeight);

}  // namespace Renderer
