#pragma once
// The OpenGL 1.x fixed-function renderer.
//
// The display settings' width x height is the picture every caller draws
// (viewports, scissor boxes and raster positions count its pixels). Where
// the window's surface differs (a full screen without a mode of the
// picture's size), the picture is placed on it by the window's picture fit
// (PAL::Window::GetPictureFit, the rule the mouse reads the pointer by): the
// device's viewport and scissor box are the caller's mapped through the fit,
// raster images are zoomed by its factor, drawing and clears stay inside the
// placed picture, and the bars around it are cleared black at each Present.
#include <cstdint>
#include <string>
#include <vector>

#include "Core_PictureFit.h"
#include "Internal_OGLRendererBatch.h"
#include "Math_Vector4D.h"
#include "Renderer_AdapterInformation.h"
#include "Renderer_BufferObject.h"
#include "Renderer_IRenderer.h"
#include "Renderer_ITexture.h"
#include "Renderer_Light.h"
#include "Renderer_RasterCommand.h"
#include "Renderer_States.h"

namespace Renderer {

class RasterCommand;
class Light;
struct LightDescription;

class OGLRenderer : public IRenderer {
public:
    static constexpr int32_t kTextureSlots = 32;
    static constexpr int32_t kTextureMatrices = 8;
    static constexpr int32_t kLights = 8;
    static constexpr int32_t kVertexBufferSlots = 16;

    // The window of the settings must exist.
    explicit OGLRenderer(const DisplaySettings& settings);
    ~OGLRenderer() override;

    void SetMaterial(const Material& state) override;
    void SetNormalizeNormalsState(const NormalizeNormalsState& state) override;
    void SetLightingState(const LightingState& state) override;
    void SetTextureUnit7State(const TextureUnit7State& state) override;
    void SetTextureUnit6State(const TextureUnit6State& state) override;
    void SetTextureUnit5State(const TextureUnit5State& state) override;
    void SetTextureUnit4State(const TextureUnit4State& state) override;
    void SetTextureUnit3State(const TextureUnit3State& state) override;
    void SetTextureUnit2State(const TextureUnit2State& state) override;
    void SetTextureUnit1State(const TextureUnit1State& state) override;
    void SetTextureUnit0State(const TextureUnit0State& state) override;
    void SetLineState(const LineState& state) override;
    void SetPointState(const PointState& state) override;
    void SetDitheringState(const DitheringState& state) override;
    void SetTriangleOffsetState(const TriangleOffsetState& state) override;
    void SetStencilBufferState(const StencilBufferState& state) override;
    void SetDepthBufferState(const DepthBufferState& state) override;
    void SetShadingState(const ShadingState& state) override;
    void SetFillingState(const FillingState& state) override;
    void SetFogState(const FogState& state) override;
    void SetCullingState(const CullingState& state) override;
    void SetAlphaTestingState(const AlphaTestingState& state) override;
    void SetAlphaBlendingState(const AlphaBlendingState& state) override;
    void SetScissorState(const ScissorState& state) override;
    void SetColorMaskState(const ColorMaskState& state) override;

    void GetMaterial(Material& state) override;
    void GetNormalizeNormalsState(NormalizeNormalsState& state) override;
    void GetLightingState(LightingState& state) override;
    void GetTextureUnit7State(TextureUnit7State& state) override;
    void GetTextureUnit6State(TextureUnit6State& state) override;
    void GetTextureUnit5State(TextureUnit5State& state) override;
    void GetTextureUnit4State(TextureUnit4State& state) override;
    void GetTextureUnit3State(TextureUnit3State& state) override;
    void GetTextureUnit2State(TextureUnit2State& state) override;
    void GetTextureUnit1State(TextureUnit1State& state) override;
    void GetTextureUnit0State(TextureUnit0State& state) override;
    void GetLineState(LineState& state) override;
    void GetPointState(PointState& state) override;
    void GetDitheringState(DitheringState& state) override;
    void GetTriangleOffsetState(TriangleOffsetState& state) override;
    void GetStencilBufferState(StencilBufferState& state) override;
    void GetDepthBufferState(DepthBufferState& state) override;
    void GetShadingState(ShadingState& state) override;
    void GetFillingState(FillingState& state) override;
    void GetFogState(FogState& state) override;
    void GetCullingState(CullingState& state) override;
    void GetAlphaTestingState(AlphaTestingState& state) override;
    void GetAlphaBlendingState(AlphaBlendingState& state) override;
    void GetScissorState(ScissorState& state) override;
    void GetColorMaskState(ColorMaskState& state) override;

    void SetTexture(int32_t unit, Core::Ref<ITexture> texture) override;
    Core::Ref<ITexture> GetTexture(int32_t unit) override;
    void SetLight(int32_t index, Core::Ref<Light> light) override;
    Core::Ref<Light> GetLight(int32_t index) override;
    void SetTexGenPlane(float a, float b, float c, float d) override;
    void SetColor(const Color& color) override;
    Color GetColor() override;

    void SetVertexArray(const void* positions) override;
    void SetNormalArray(const void* normals) override;
    void SetColorArray(const void* colors) override;
    void SetSecondaryColorArray(const void* colors) override;
    void SetTexCoordArray(int32_t unit, const void* coordinates) override;
    void SetIndexArray32(const void* indices) override;
    void SetIndexArray16(const void* indices) override;
    void SetPrimitiveType(int32_t kind) override;
    int32_t GetPrimitiveType() override;
    void DrawIndexedRange(int32_t start, int32_t end) override;
    void DrawIndexed(int32_t count) override;
    void DrawArrays(int32_t kind, int32_t first, int32_t primitives) override;
    void DrawElements(int32_t kind, int32_t first, int32_t primitives) override;
    // Merges runs of triangle items into one draw call of vertices
    // transformed here, exactly as the driver would have transformed them;
    // an item that cannot be reproduced exactly is drawn on its own.
    void DrawBatch(int32_t kind, const BatchItem* items, int32_t count) override;
    void SetVertexBuffer(int32_t slot, Core::Ref<BufferObject> buffer) override;
    void SetIndexBuffer(Core::Ref<BufferObject> buffer) override;
    void DrawSurface(Core::Ref<Surface> surface, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY, int32_t width,
                     int32_t height, bool flipHorizontally, bool flipVertically) override;
    void DrawRectangle(float x1, float y1, float x2, float y2) override;
    void SetLineStippleEnabled(bool enabled) override;
    bool IsLineStippleEnabled() override;
    void SetLineStipplePattern(uint16_t pattern) override;
    uint16_t GetLineStipplePattern() override;
    void SetLineStippleFactor(int32_t factor) override;
    int32_t GetLineStippleFactor() override;
    void Present() override;
    void SetViewport(const ViewportRecord& viewport) override;
    ViewportRecord GetViewport() override;
    void SetWorldMatrix(const Math::Matrix4x4& matrix) override;
    Math::Matrix4x4 GetWorldMatrix() override;
    void SetViewMatrix(const Math::Matrix4x4& matrix) override;
    Math::Matrix4x4 GetViewMatrix() override;
    void SetProjectionMatrix(const Math::Matrix4x4& matrix) override;
    Math::Matrix4x4 GetProjectionMatrix() override;
    void SetTextureMatrix(int32_t unit, const Math::Matrix4x4& matrix) override;
    Math::Matrix4x4 GetTextureMatrix(int32_t unit) override;
    bool Project(Math::Vector3D& out, const Math::Vector3D& point) override;
    bool Unproject(Math::Vector3D& out, const Math::Vector3D& point) override;
    void ClearColorBuffer(const Color& color) override;
    void ClearDepthBuffer(float depth) override;
    void ClearStencilBuffer(int32_t stencil) override;
    void ClearBuffers(const Color& color, float depth, int32_t stencil) override;
    void ReadPixels(void* buffer) override;
    void SetDisplaySettings(const DisplaySettings& settings) override;
    DisplaySettings GetDisplaySettings() override;
    ConstantTriple GetConstantTriple() override;
    void ToggleFullScreen() override;
    void SetVSyncEnabled(bool enabled) override;
    bool IsVSyncEnabled() override;

    // Capabilities found at construction.
    bool IsMultitextureAvailable() const { return multitexture_; }
    int32_t GetTextureUnitCount() const { return textureUnits_; }
    bool IsSwapControlAvailable() const { return swapControl_; }
    int32_t GetCurrentTextureUnit() const { return currentUnit_; }
    const std::vector<std::string>& GetGLExtensions() const { return glExtensions_; }
    const std::vector<std::string>& GetGLUExtensions() const { return gluExtensions_; }
    const std::vector<std::string>& GetWindowSystemExtensions() const { return windowSystemExtensions_; }
    const RenderingContext* GetRenderingContext() const { return context_.Get(); }
    // Where the picture lands on the window's surface, as last taken from
    // the window.
    const Core::PictureFit& GetPictureFit() const { return fit_; }

    // On by default; off, DrawBatch draws every item on its own (same pixels,
    // one draw call each).
    void SetBatching(bool enabled) { batching_ = enabled; }
    bool IsBatching() const { return batching_; }
    // Draw calls made since construction (batched runs count once).
    uint64_t GetDrawCallCount() const { return drawCalls_; }

    // Applies the vsync flag through the swap interval (when swap control is
    // available); a refused interval is not an error.
    void SetVSync();

private:
    void SelectTextureUnit(int32_t unit);
    void SetTextureUnitState(int32_t unit, const TexturingState& state);
    void ApplyTextureUnitState(const TexturingState& state);
    void ApplyLight(int32_t index, const LightDescription& light);
    void LoadWorldView();
    void DrawWithStoredKind(int32_t start, int32_t count);
    bool CanTransformBatches() const;
    void FlushBatch();
    // For a batch about to be drawn from a mipmapped texture that it only
    // magnifies: sets unit 0's minification filter to its magnification
    // filter and returns the filter to put back after the draw; else 0.
    int32_t MagnifyOnly();
    void RunRasterCommands();
    void FillExtensions();
    // Tells the window the picture and how it is shown (after the
    // full-screen state changes); the next viewport or Present takes the fit.
    void ShowPicture();
    // Takes the window's fit; when it moved, the device's viewport and
    // scissor box follow.
    void RefreshFit();
    void ApplyViewport();
    void ApplyScissor();
    void ClearBars();

    DisplaySettings settings_;
    bool multitexture_ = false;
    int32_t textureUnits_ = 1;
    bool swapControl_ = false;
    Core::Ref<ITexture> textures_[kTextureSlots];
    Math::Matrix4x4 world_, view_, worldView_, projection_;
    Math::Matrix4x4 textureMatrices_[kTextureMatrices];
    ViewportRecord viewport_;
    Core::PictureFit fit_;
    int32_t currentUnit_ = 0;
    Core::Ref<BufferObject> vertexBuffers_[kVertexBufferSlots];
    Core::Ref<BufferObject> indexBuffer_;
    const void* positions_ = nullptr;
    const void* indices_ = nullptr;
    bool shortIndices_ = false;
    int32_t primitiveType_ = PrimitiveTriangles;
    Color color_{0.0f, 0.0f, 0.0f, 1.0f};
    Core::Ref<Material> material_;
    Core::Ref<Light> lights_[kLights];
    std::vector<Core::Ref<RasterCommand>> rasterCommands_;
    Math::Vector4D texGenPlane_;
    Core::Ref<ColorMaskState> colorMask_;
    Core::Ref<ScissorState> scissor_;
    Core::Ref<AlphaBlendingState> alphaBlending_;
    Core::Ref<AlphaTestingState> alphaTesting_;
    Core::Ref<CullingState> culling_;
    Core::Ref<FogState> fog_;
    Core::Ref<FillingState> filling_;
    Core::Ref<ShadingState> shading_;
    Core::Ref<DepthBufferState> depthBuffer_;
    Core::Ref<StencilBufferState> stencilBuffer_;
    Core::Ref<TriangleOffsetState> triangleOffset_;
    Core::Ref<DitheringState> dithering_;
    Core::Ref<PointState> point_;
    Core::Ref<LineState> line_;
    Core::Ref<TexturingState> textureUnitStates_[8];
    Core::Ref<LightingState> lighting_;
    Core::Ref<NormalizeNormalsState> normalizeNormals_;
    // The window's corner before its last switch to full screen; none yet
    // after a full-screen start (the window then comes back centred).
    int32_t savedWindowX_ = 0, savedWindowY_ = 0;
    bool windowPositionSaved_ = false;
    bool lineStipple_ = false;
    uint16_t lineStipplePattern_ = 0xAAAA;
    int32_t lineStippleFactor_ = 1;
    std::vector<std::string> glExtensions_;
    std::vector<std::string> gluExtensions_;
    std::vector<std::string> windowSystemExtensions_;
    Core::Ref<RenderingContext> context_;
    AdapterHandle adapter_;

    bool batching_ = true;
    uint64_t drawCalls_ = 0;
    BatchBuilder batch_;
    // The last item appended since the last flush (null when none).
    const BatchItem* lastBatched_ = nullptr;
};

}  // namespace Renderer
