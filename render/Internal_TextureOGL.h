#pragma once
// OpenGL textures loaded from image files, and the texture cache through
// which every texture is loaded (one texture object per file name).
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Renderer_ITexture.h"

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
    uint32_t GetGLName() const override { return name_; }
    void Reload() override;
    void Unload() override;
    bool IsMipmapped() const override { return mipmapped_; }
    const std::string& GetFileName() const override { return fileName_; }

    void Load(const std::string& fileName, bool mipmaps);

private:
    bool LoadImagePath(const std::string& fileName);
    void UploadSurface(const Surface& surface);

    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t name_ = 0;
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
