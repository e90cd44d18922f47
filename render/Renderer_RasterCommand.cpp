/*
 * Runs a queued surface blit. The requested rectangle is clipped first to the surface, then to the
 * viewport. The source corner is shifted by whatever was cut off at the left or bottom, and the
 * rest is drawn with glDrawPixels. The unpack settings and pixel zoom are saved first and restored
 * afterwards; the raster position is reset to the origin.
 */
#include "Renderer_RasterCommand.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Renderer_IRenderer.h"
#include "Renderer_Surface.h"

namespace Renderer {

DrawSurfaceCommand::DrawSurfaceCommand(Core::Ref<Surface> surface, int32_t x, int32_t y, int32_t sourceX,
                                       int32_t sourceY, int32_t width, int32_t height, bool flipHorizontally,
                                       bool flipVertically)
    : surface_(surface),
      x_(x),
      y_(y),
      sourceX_(sourceX),
      sourceY_(sourceY),
      width_(width),
      height_(height),
      flipHorizontally_(flipHorizontally),
      flipVertically_(flipVertically) {}

void DrawSurfaceCommand::Execute(IRenderer& renderer) {
    if (!surface_) return;
    const int32_t surfaceWidth = surface_->GetWidth();
    const int32_t surfaceHeight = surface_->GetHeight();
    // A source outside the surface draws nothing (OpenGL would read past the
    // pixels).
    if (sourceX_ < 0 || sourceY_ < 0 || sourceX_ >= surfaceWidth || sourceY_ >= surfaceHeight) return;
    // Limits the size to what remains of the surface from the source corner. For example, a
    // 100-wide surface with sourceX 80 and width 50 gives 20.
    int32_t width = std::min(width_, surfaceWidth - sourceX_);
    int32_t height = std::min(height_, surfaceHeight - sourceY_);

    const ViewportRecord viewport = renderer.GetViewport();
    const int64_t left = std::max<int64_t>(x_, 0);
    const int64_t bottom = std::max<int64_t>(y_, 0);
    // 64-bit sums keep x + width from overflowing. For example, x = -10, width 30 and viewport
    // width 640 give left 0 and right 20, so 20 pixels are drawn starting 10 pixels into the
    // source.
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x_) + width, viewport.width);
    const int64_t top = std::min<int64_t>(static_cast<int64_t>(y_) + height, viewport.height);
    if (right - left < 1 || top - bottom < 1) return;

    const int32_t sourceX = sourceX_ + static_cast<int32_t>(left - x_);
    const int32_t sourceY = sourceY_ + static_cast<int32_t>(bottom - y_);
    const GLsizei drawWidth = static_cast<GLsizei>(right - left);
    const GLsizei drawHeight = static_cast<GLsizei>(top - bottom);

    GLint alignment, rowLength, skipPixels, skipRows;
    GLfloat oldZoomX, oldZoomY;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetFloatv(GL_ZOOM_X, &oldZoomX);
    glGetFloatv(GL_ZOOM_Y, &oldZoomY);

    // The zoom in force is the picture's factor on the device (1 where the
    // picture is drawn one to one); a flip turns it over.
    GLint rasterX = static_cast<GLint>(left);
    GLint rasterY = static_cast<GLint>(bottom);
    GLfloat zoomX = std::fabs(oldZoomX), zoomY = std::fabs(oldZoomY);
    // With a negative zoom glDrawPixels fills leftwards or downwards from the raster position, so
    // a flipped image starts at the far edge of the clipped rectangle.
    if (flipHorizontally_) {
        rasterX = static_cast<GLint>(right);
        zoomX = -zoomX;
    }
    if (flipVertically_) {
        rasterY = static_cast<GLint>(top);
        zoomY = -zoomY;
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Setting the row length to the full surface width lets the skip values pick the sub-rectangle
    // out of the whole RGBA image.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surfaceWidth);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, sourceX);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, sourceY);
    glPixelZoom(zoomX, zoomY);
    glRasterPos2i(rasterX, rasterY);
    glDrawPixels(drawWidth, drawHeight, GL_RGBA, GL_UNSIGNED_BYTE, surface_->GetPixels().data());

    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelZoom(oldZoomX, oldZoomY);
    glRasterPos2i(0, 0);
}

}  // namespace Renderer
