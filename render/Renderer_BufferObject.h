#pragma once
// A vertex or index buffer on the device. The engine defines no buffer class
// of its own; the renderer reaches one only through these operations.
#include "Core_Object.h"

namespace Renderer {

class BufferObject : public Core::Object {
public:
    // Index buffers: true for 32-bit indices, false for 16-bit ones.
    virtual bool HasIntIndices() const = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    // Index buffers: the address (or buffer offset) of the first index.
    virtual const void* GetIndexData() const = 0;
};

}  // namespace Renderer
