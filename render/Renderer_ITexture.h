#pragma once
// A texture on the device, as the renderer binds it.
#include <cstdint>
#include <string>

#include "Core_Object.h"

namespace Renderer {

class ITexture : public Core::Object {
public:
    // Size of the decoded image (also when a resampled copy was uploaded).
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetFormat() const = 0;
    // 1: two-dimensional.
    virtual int32_t GetType() const = 0;
    virtual uint32_t GetGLName() const = 0;
    // Loads the file again into a new texture object; the old object is not
    // deleted (Unload it first).
    virtual void Reload() = 0;
    // Deletes the texture object (the GL name becomes 0).
    virtual void Unload() = 0;
    virtual bool IsMipmapped() const = 0;
    virtual const std::string& GetFileName() const = 0;
};

}  // namespace Renderer
