// OpenGL renderer: client arrays and drawing, raster commands, frame,
// viewport and matrices, projection, clears, read-back and the display.
#include <GL/gl.h>
#include <GL/glu.h>

#include "Internal_OGLRenderer.h"
#include "PAL_Display.h"
#include "PAL_Window.h"
#include "Renderer_BufferObject.h"
#include "Renderer_GLTranslate.h"
#include "Renderer_RasterCommand.h"
#include "Renderer_Surface.h"

namespace Renderer {

namespace {

// Turns the client array on for a non-null pointer and off for null, so a null pointer also stops
// GL from reading an array left over from an earlier call.
void ClientArray(GLenum array, const void* pointer) {
    if (pointer)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

}  // namespace

// ---------------------------------------------------------------- client arrays

void OGLRenderer::SetVertexArray(const void* positions) {
    // Kept so DrawWithStoredKind can refuse to draw while no position array is set.
    positions_ = positions;
    ClientArray(GL_VERTEX_ARRAY, positions);
    // Three tightly packed floats per vertex (stride 0); the pointer is only handed to GL when the
    // array is on.
    if (positions) glVertexPointer(3, GL_FLOAT, 0, positions);
}

void OGLRenderer::SetNormalArray(const void* normals) {
    ClientArray(GL_NORMAL_ARRAY, normals);
    if (normals) glNormalPointer(GL_FLOAT, 0, normals);
}

void OGLRenderer::SetColorArray(const void* colors) {
    ClientArray(GL_COLOR_ARRAY, colors);
    if (colors) glColorPointer(4, GL_FLOAT, 0, colors);
}

void OGLRenderer::SetSecondaryColorArray(const void* colors) {
    // The client state follows the pointer even without the extension; the pointer itself is only
    // passed when the secondary-colour entry point was loaded.
    ClientArray(GL_SECONDARY_COLOR_ARRAY, colors);
    const auto& entry = GetEntryPoints();
    if (colors && entry.secondaryColorPointerEXT) entry.secondaryColorPointerEXT(3, GL_FLOAT, 0, colors);
}

void OGLRenderer::SetTexCoordArray(int32_t unit, const void* coordinates) {
    // Units 0 to 31 match the texture slots; any other unit is ignored.
    if (unit < 0 || unit > 31) return;
    const auto& entry = GetEntryPoints();
    // The client-active unit decides which unit's coordinate array the next two calls change;
    // without multitexture every call lands on unit 0.
    if (multitexture_ && entry.clientActiveTexture)
        entry.clientActiveTexture(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
    ClientArray(GL_TEXTURE_COORD_ARRAY, coordinates);
    if (coordinates) glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
}

void OGLRenderer::SetIndexArray32(const void* indices) {
    indices_ = indices;
    // Only records the pointer and its width; DrawWithStoredKind picks the GL index type from this
    // flag.
    shortIndices_ = false;
}

void OGLRenderer::SetIndexArray16(const void* indices) {
    indices_ = indices;
    shortIndices_ = true;
}

void OGLRenderer::SetPrimitiveType(int32_t kind) { primitiveType_ = kind; }

int32_t OGLRenderer::GetPrimitiveType() { return primitiveType_; }

// ---------------------------------------------------------------- drawing

void OGLRenderer::DrawWithStoredKind(int32_t start, int32_t count) {
    GLenum primitive;
    // A missing position array, a count of zero or less, a negative start or a kind with no GL
    // primitive draws nothing and counts no draw call.
    if (positions_ && count > 0 && start >= 0 && ToGLPrimitive(primitiveType_, primitive)) {
        if (indices_) {
            const std::size_t size = shortIndices_ ? 2 : 4;
            // start counts indices, so the byte offset scales by the index width: start 6 with
            // 16-bit indices begins 12 bytes in.
            const auto* first = static_cast<const uint8_t*>(indices_) + static_cast<std::size_t>(start) * size;
            glDrawElements(primitive, count, shortIndices_ ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, first);
        } else {
            // Without an index array, start is the first vertex and count the number of vertices.
            glDrawArrays(primitive, start, count);
        }
        ++drawCalls_;
    }
}

// end is inclusive: start 0 and end 5 draw 6 elements, and end below start gives a count of zero
// or less, which draws nothing.
void OGLRenderer::DrawIndexedRange(int32_t start, int32_t end) { DrawWithStoredKind(start, end - start + 1); }

void OGLRenderer::DrawIndexed(int32_t count) { DrawWithStoredKind(0, count); }

void OGLRenderer::DrawArrays(int32_t kind, int32_t first, int32_t primitives) {
    GLenum primitive;
    if (!ToGLPrimitive(kind, primitive) || first < 0) return;
    // The result is passed to glDrawArrays as its vertex count; zero or negative returns before
    // any draw.
    const int32_t count = VertexCountOf(kind, primitives);
    if (count <= 0) return;
    glDrawArrays(primitive, first, count);
    ++drawCalls_;
}

void OGLRenderer::DrawElements(int32_t kind, int32_t first, int32_t primitives) {
    GLenum primitive;
    // Without an index buffer there is nothing to draw from.
    if (!indexBuffer_ || !ToGLPrimitive(kind, primitive) || first < 0) return;
    const int32_t count = VertexCountOf(kind, primitives);
    if (count <= 0) return;
    const bool intIndices = indexBuffer_->HasIntIndices();
    const auto* data = static_cast<const uint8_t*>(indexBuffer_->GetIndexData());
    // first counts indices in the buffer's own width: first 10 with 16-bit indices starts 20 bytes
    // into its index data.
    const std::size_t offset = static_cast<std::size_t>(first) * (intIndices ? 4 : 2);
    glDrawElements(primitive, count, intIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, data + offset);
    ++drawCalls_;
}

void OGLRenderer::SetVertexBuffer(int32_t slot, Core::Ref<BufferObject> buffer) {
    if (slot < 0 || slot >= kVertexBufferSlots) return;
    // The old buffer is unbound before the new one is bound, so setting the same buffer again
    // unbinds and rebinds it.
    if (vertexBuffers_[slot]) vertexBuffers_[slot]->Unbind();
    vertexBuffers_[slot] = buffer;
    if (vertexBuffers_[slot]) vertexBuffers_[slot]->Bind();
}

void OGLRenderer::SetIndexBuffer(Core::Ref<BufferObject> buffer) {
    if (indexBuffer_) indexBuffer_->Unbind();
    indexBuffer_ = buffer;
    if (indexBuffer_) indexBuffer_->Bind();
}

void OGLRenderer::DrawRectangle(float x1, float y1, float x2, float y2) { glRectf(x1, y1, x2, y2); }

void OGLRenderer::DrawSurface(Core::Ref<Surface> surface, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                              int32_t width, int32_t height, bool flipHorizontally, bool flipVertically) {
    // Nothing is drawn here; the command waits in the queue until Present runs it.
    rasterCommands_.emplace_back(new (CORE_HERE) DrawSurfaceCommand(surface, x, y, sourceX, sourceY, width, height,
                                                                    flipHorizontally, flipVertically));
}

// ---------------------------------------------------------------- line stipple

void OGLRenderer::SetLineStippleEnabled(bool enabled) {
    lineStipple_ = enabled;
    if (enabled)
        glEnable(GL_LINE_STIPPLE);
    else
        glDisable(GL_LINE_STIPPLE);
}

bool OGLRenderer::IsLineStippleEnabled() { return lineStipple_; }

void OGLRenderer::SetLineStipplePattern(uint16_t pattern) {
    lineStipplePattern_ = pattern;
    // glLineStipple takes the factor and the pattern together, so each setter sends both from the
    // stored values.
    glLineStipple(lineStippleFactor_, lineStipplePattern_);
}

uint16_t OGLRenderer::GetLineStipplePattern() { return lineStipplePattern_; }

void OGLRenderer::SetLineStippleFactor(int32_t factor) {
    lineStippleFactor_ = factor;
    glLineStipple(lineStippleFactor_, lineStipplePattern_);
}

int32_t OGLRenderer::GetLineStippleFactor() { return lineStippleFactor_; }

// ---------------------------------------------------------------- frame

void OGLRenderer::RunRasterCommands() {
    if (rasterCommands_.empty()) return;
    // Raster images take the picture's factor (the commands draw at the zoom
    // in force, flipped where they flip).
    GLfloat zoom[2] = {1.0f, 1.0f};
    // The caller's zoom is read first so it can be put back after the commands ran.
    glGetFloatv(GL_ZOOM_X, &zoom[0]);
    glGetFloatv(GL_ZOOM_Y, &zoom[1]);
    glPixelZoom(fit_.GetScaleX(), fit_.GetScaleY());
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // An orthographic projection over the viewport's size in picture pixels, with identity
    // modelview, so commands place images by picture pixel.
    gluOrtho2D(0.0, viewport_.width, 0.0, viewport_.height);

    DepthBufferState saved;
    GetDepthBufferState(saved);
    DepthBufferState off;
    off.function = CompareLess;
    off.testEnabled = false;
    off.writeEnabled = false;
    // Depth goes off through the setter rather than GL alone, so the stored record and the device
    // agree while commands run and when saved is put back.
    SetDepthBufferState(off);

    // Commands queued while these run wait for the next frame.
    std::vector<Core::Ref<RasterCommand>> commands;
    // Swapping empties the queue before any command runs, so one queued during Execute goes into
    // the fresh queue instead of this loop.
    commands.swap(rasterCommands_);
    for (auto& command : commands) command->Execute(*this);

    // Restores in the reverse order of setup, leaving the modelview matrix mode current.
    SetDepthBufferState(saved);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPixelZoom(zoom[0], zoom[1]);
}

void OGLRenderer::Present() {
    // Raster commands draw before the fit is taken, and the bars are cleared after both, so
    // nothing drawn this frame lands on the bars before the swap.
    RunRasterCommands();
    RefreshFit();
    ClearBars();
    if (context_ && context_->GetWindow()) PAL::SwapGLWindow(context_->GetWindow());
}

void OGLRenderer::ClearBars() {
    Core::PixelRect bars[Core::PictureFit::kMaxBars];
    // Zero bars means the picture covers the surface and nothing needs clearing.
    const int32_t count = fit_.GetBars(bars);
    if (count == 0) return;
    // Bars exist only off one to one, where the scissor test is on.
    GLfloat clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The caller's clear colour is read back so the black used for the bars does not leak into
    // later clears.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    // A full colour mask so the bars clear to black on every channel whatever the caller masked.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < count; ++i) {
        glScissor(bars[i].x, bars[i].y, bars[i].width, bars[i].height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    const ColorMaskState mask = *colorMask_;
    // The mask and scissor box go back from the stored records, the scissor box mapped through the
    // current fit.
    SetColorMaskState(mask);
    ApplyScissor();
}

void OGLRenderer::ShowPicture() {
    // Without a window there is nothing to tell.
    if (!settings_.window) return;
    settings_.window->SetPicture(settings_.width, settings_.height, settings_.fullScreen);
    settings_.window->RefreshSurfaceArea();
}

void OGLRenderer::RefreshFit() {
    // Without a window a default fit is taken.
    const Core::PictureFit fit = settings_.window ? settings_.window->GetPictureFit() : Core::PictureFit();
    if (fit == fit_) return;
    // Between two one-to-one fits the device's values stay what they are.
    const bool moved = !(fit.IsOneToOne() && fit_.IsOneToOne());
    fit_ = fit;
    if (!moved) return;
    ApplyViewport();
    ApplyScissor();
}

void OGLRenderer::ApplyViewport() {
    // The caller's viewport in picture pixels, mapped to the surface's pixels.
    const Core::PixelRect device = fit_.ToSurface({viewport_.x, viewport_.y, viewport_.width, viewport_.height});
    glViewport(device.x, device.y, device.width, device.height);
}

void OGLRenderer::SetViewport(const ViewportRecord& viewport) {
    viewport_ = viewport;
    // The fit is refreshed after viewport_ is stored, so a refresh that reapplies the viewport
    // already uses the new one.
    RefreshFit();
    ApplyViewport();
    // Depth range is not touched by the fit.
    glDepthRange(viewport.nearDepth, viewport.farDepth);
}

ViewportRecord OGLRenderer::GetViewport() {
    GLint v[4] = {0, 0, 0, 0};
    GLfloat range[2] = {0.0f, 1.0f};
    glGetIntegerv(GL_VIEWPORT, v);
    glGetFloatv(GL_DEPTH_RANGE, range);
    // In the picture's pixels: the stored viewport while the device still
    // has it (the mapping rounds), else the device's mapped back.
    const Core::PixelRect device{v[0], v[1], v[2], v[3]};
    const Core::PixelRect stored{viewport_.x, viewport_.y, viewport_.width, viewport_.height};
    // Mapping back can round off by a pixel, so the stored rectangle is returned whenever the
    // device still holds exactly its mapping.
    const Core::PixelRect picture = device == fit_.ToSurface(stored) ? stored : fit_.ToPicture(device);
    return {picture.x, picture.y, picture.width, picture.height, range[0], range[1]};
}

// ---------------------------------------------------------------- matrices

void OGLRenderer::LoadWorldView() {
    // worldView_ becomes view x world and is loaded as the modelview matrix, which leaves the
    // modelview matrix mode current.
    view_.Multiply(worldView_, world_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(worldView_.m);
}

void OGLRenderer::SetWorldMatrix(const Math::Matrix4x4& matrix) {
    world_ = matrix;
    LoadWorldView();
}

Math::Matrix4x4 OGLRenderer::GetWorldMatrix() { return world_; }

void OGLRenderer::SetViewMatrix(const Math::Matrix4x4& matrix) {
    view_ = matrix;
    LoadWorldView();
}

Math::Matrix4x4 OGLRenderer::GetViewMatrix() { return view_; }

void OGLRenderer::SetProjectionMatrix(const Math::Matrix4x4& matrix) {
    projection_ = matrix;
    glMatrixMode(GL_PROJECTION);
    // Leaves the projection matrix mode current.
    glLoadMatrixf(projection_.m);
}

Math::Matrix4x4 OGLRenderer::GetProjectionMatrix() { return projection_; }

void OGLRenderer::SetTextureMatrix(int32_t unit, const Math::Matrix4x4& matrix) {
    // Eight texture matrices exist; any other unit does nothing.
    if (unit < 0 || unit >= kTextureMatrices) return;
    // The unit is selected first because GL_TEXTURE names the active unit's matrix; the unit stays
    // selected afterwards.
    SelectTextureUnit(unit);
    textureMatrices_[unit] = matrix;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(textureMatrices_[unit].m);
}

Math::Matrix4x4 OGLRenderer::GetTextureMatrix(int32_t unit) {
    if (unit < 0 || unit >= kTextureMatrices) return Math::Matrix4x4();
    return textureMatrices_[unit];
}

namespace {

bool ProjectWith(bool project, const Math::Matrix4x4& model, const Math::Matrix4x4& projection,
                 const ViewportRecord& viewport, Math::Vector3D& out, const Math::Vector3D& point) {
    // GLU takes doubles, so the float matrices are widened element by element.
    GLdouble m[16], p[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = model.m[i];
        p[i] = projection.m[i];
    }
    const GLint v[4] = {viewport.x, viewport.y, viewport.width, viewport.height};
    GLdouble x, y, z;
    // The stored viewport is in picture pixels, so window coordinates in and out count the
    // picture's pixels, not the surface's.
    GLint ok = project ? gluProject(point.x, point.y, point.z, m, p, v, &x, &y, &z)
                       : gluUnProject(point.x, point.y, point.z, m, p, v, &x, &y, &z);
    // GLU returns false, for example, when unprojecting through a matrix with no inverse; out is
    // then left unchanged.
    if (ok != GL_TRUE) return false;
    out.Set(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return true;
}

}  // namespace

bool OGLRenderer::Project(Math::Vector3D& out, const Math::Vector3D& point) {
    return ProjectWith(true, worldView_, projection_, viewport_, out, point);
}

bool OGLRenderer::Unproject(Math::Vector3D& out, const Math::Vector3D& point) {
    return ProjectWith(false, worldView_, projection_, viewport_, out, point);
}

// ---------------------------------------------------------------- clears and read-back

void OGLRenderer::ClearColorBuffer(const Color& color) {
    // The clear colour stays set as GL state afterwards, and the clear stays inside the scissor
    // box when its test is on.
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void OGLRenderer::ClearDepthBuffer(float depth) {
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void OGLRenderer::ClearStencilBuffer(int32_t stencil) {
    glClearStencil(stencil);
    glClear(GL_STENCIL_BUFFER_BIT);
}

void OGLRenderer::ClearBuffers(const Color& color, float depth, int32_t stencil) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepth(depth);
    glClearStencil(stencil);
    // One glClear for all three buffers, with each clear value left set afterwards.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void OGLRenderer::ReadPixels(void* buffer) {
    if (!buffer || settings_.width <= 0 || settings_.height <= 0) return;
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // With alignment 4 each RGB row is padded to a multiple of four bytes: width 10 gives 30 bytes
    // padded to 32, and the buffer must hold height such rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The presented frame. Under X11 the swap copies the back buffer to the
    // window and leaves it as it was, while Mesa's software renderer cannot
    // read its front buffer: the back buffer is what the screen shows until
    // the next frame is drawn.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, settings_.width, settings_.height, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    // The caller's pack alignment is put back.
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

// ---------------------------------------------------------------- display

void OGLRenderer::SetDisplaySettings(const DisplaySettings& settings) { settings_ = settings; }

DisplaySettings OGLRenderer::GetDisplaySettings() { return settings_; }

// Returns a default-constructed triple.
ConstantTriple OGLRenderer::GetConstantTriple() { return ConstantTriple(); }

void OGLRenderer::ToggleFullScreen() {
    PAL::Window* window = settings_.window;
    // Called before any change to the window, so the pointer is kept on the picture across the
    // switch.
    if (window) window->KeepPointerOnPicture();
    if (!settings_.fullScreen) {
        adapter_->SetRequestedMode({settings_.width, settings_.height, settings_.colorBits, settings_.refreshRate});
        // Full screen is only entered when the adapter accepts a mode of the picture's size;
        // otherwise nothing changes.
        if (window && adapter_->TestRequestedMode()) {
            // Pending drawing finishes before the mode and the window change under it.
            glFinish();
            window->GetPosition(savedWindowX_, savedWindowY_);
            windowPositionSaved_ = true;
            // The window stays hidden while the mode, decoration, position and size change, and is
            // shown after.
            window->SetVisible(false);
            adapter_->SetFullScreen(true);
            window->SetDecorated(false);
            window->SetPosition(0, 0);
            window->SetClientSize(settings_.width, settings_.height);
            window->SetVisible(true);
            window->SetTopMost(true);
            settings_.fullScreen = true;
            ShowPicture();
        }
    } else if (window) {
        glFinish();
        adapter_->SetFullScreen(false);
        window->SetDecorated(true);
        window->SetClientSize(settings_.width, settings_.height);
        // Without a saved corner, as after a full-screen start, the window comes back centred.
        if (windowPositionSaved_)
            window->SetPosition(savedWindowX_, savedWindowY_);
        else
            window->Centre();
        window->SetVisible(true);
        window->SetTopMost(false);
        settings_.fullScreen = false;
        ShowPicture();
    }
    // The swap interval is set again after any switch, and also when the mode was refused.
    SetVSync();
}

void OGLRenderer::SetVSyncEnabled(bool enabled) {
    settings_.vsync = enabled;
    SetVSync();
}

bool OGLRenderer::IsVSyncEnabled() { return settings_.vsync; }

void OGLRenderer::SetVSync() {
    if (!swapControl_) return;
    // An interval of 1 waits for vertical blank on each swap; 0 does not.
    PAL::SetSwapInterval(settings_.vsync ? 1 : 0);
}

}  // namespace Renderer
