#pragma once
// Commands queued between frames and run by the renderer's Present, over the
// finished scene, in a 2D projection of the viewport.
#include <cstdint>

#include "Core_Object.h"

namespace Renderer {

class IRenderer;
class Surface;

class RasterCommand : public Core::Object {
public:
    virtual void Execute(IRenderer& renderer) = 0;
};

// Copies a rectangle of a surface's pixels to the viewport (pixels, origin at
// the bottom left), clipped to the surface and to the viewport.
class DrawSurfaceCommand : public RasterCommand {
public:
    DrawSurfaceCommand(Core::Ref<Surface> surface, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                       int32_t width, int32_t height, bool flipHorizontally, bool flipVertically);
    void Execute(IRenderer& renderer) override;

private:
    Core::Ref<Surface> surface_;
    int32_t x_, y_, sourceX_, sourceY_, width_, height_;
    bool flipHorizontally_, flipVertically_;
};

}  // namespace Renderer
