#pragma once
// The one rendering device of the engine: everything the scene graph, the
// render queue, effects, the GUI and the application frame ask of the
// graphics hardware. OGLRenderer (Internal_OGLRenderer.h) is the OpenGL 1.x
// implementation; tests may stand in a fake through SetInstance.
#include <cstdint>
#include <string>

#include "Core_Object.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector3D.h"
#include "Renderer_Color.h"

namespace PAL {
class Window;
}

namespace Renderer {

class ITexture;
class Light;
class BufferObject;
class Surface;

// The render states (Renderer_States.h includes them all).
class AlphaBlendingState;
class AlphaTestingState;
class ColorMaskState;
class CullingState;
class DepthBufferState;
class DitheringState;
class FillingState;
class FogState;
class LightingState;
class LineState;
class Material;
class NormalizeNormalsState;
class PointState;
class ScissorState;
class ShadingState;
class StencilBufferState;
class TextureUnit0State;
class TextureUnit1State;
class TextureUnit2State;
class TextureUnit3State;
class TextureUnit4State;
class TextureUnit5State;
class TextureUnit6State;
class TextureUnit7State;
class TriangleOffsetState;

struct DisplaySettings {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    int32_t samples = 0;  // multisample count; 0 is off
    int32_t colorBits = 32;
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    PAL::Window* window = nullptr;
    bool fullScreen = false;
    bool vsync = false;

    DisplaySettings() = default;
    // Refresh rate and colour bits from the current desktop mode; no
    // multisampling, depth 24, stencil 8, no window, windowed, no vsync.
    DisplaySettings(int32_t clientWidth, int32_t clientHeight);
};

struct ViewportRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float nearDepth = 0.0f;
    float farDepth = 1.0f;
};

struct ConstantTriple {
    bool first = false;
    int32_t second = 1;
    bool third = false;
};

// Primitive kinds of SetPrimitiveType, DrawArrays and DrawElements.
enum PrimitiveKind : int32_t {
    PrimitivePoints = 0,
    PrimitiveLines = 1,
    PrimitiveLineStrip = 2,
    PrimitiveTriangles = 4,
    PrimitiveTriangleStrip = 5,
    PrimitiveTriangleFan = 6,
};

// One item of DrawBatch: elements first .. last (inclusive) of its own client
// arrays, drawn with its own world matrix, texture matrix of unit 0 and colour.
struct BatchItem {
    const Math::Matrix4x4* worldMatrix = nullptr;
    const Math::Matrix4x4* textureMatrix = nullptr;
    Color color;
    const Math::Vector3D* positions = nullptr;
    // Two floats per position, for texture unit 0.
    const float* texCoords = nullptr;
    // Null: element i is vertex i (or shortIndices[i] when those are given).
    const uint32_t* indices = nullptr;
    // 16-bit indices, used when indices is null.
    const uint16_t* shortIndices = nullptr;
    // Entries of the position and texture-coordinate arrays.
    int32_t vertexCount = 0;
    int32_t first = 0;
    int32_t last = -1;

    // Takes the other item's arrays and element range (not its matrices or
    // colour).
    void TakeArrays(const BatchItem& other) {
        positions = other.positions;
        texCoords = other.texCoords;
        indices = other.indices;
        shortIndices = other.shortIndices;
        vertexCount = other.vertexCount;
        first = other.first;
        last = other.last;
    }
    // The vertex that element e names.
    uint32_t VertexOf(int32_t e) const {
        if (indices) return indices[e];
        if (shortIndices) return shortIndices[e];
        return static_cast<uint32_t>(e);
    }
    bool HasArraysOf(const BatchItem& other) const {
        return positions == other.positions && texCoords == other.texCoords && indices == other.indices &&
               shortIndices == other.shortIndices && vertexCount == other.vertexCount && first == other.first &&
               last == other.last;
    }
};

class IRenderer : public Core::Object {
public:
    // Set state: copies the values into the held state of that group and
    // applies them to the device.
    virtual void SetMaterial(const Material& state) = 0;
    virtual void SetNormalizeNormalsState(const NormalizeNormalsState& state) = 0;
    virtual void SetLightingState(const LightingState& state) = 0;
    virtual void SetTextureUnit7State(const TextureUnit7State& state) = 0;
    virtual void SetTextureUnit6State(const TextureUnit6State& state) = 0;
    virtual void SetTextureUnit5State(const TextureUnit5State& state) = 0;
    virtual void SetTextureUnit4State(const TextureUnit4State& state) = 0;
    virtual void SetTextureUnit3State(const TextureUnit3State& state) = 0;
    virtual void SetTextureUnit2State(const TextureUnit2State& state) = 0;
    virtual void SetTextureUnit1State(const TextureUnit1State& state) = 0;
    virtual void SetTextureUnit0State(const TextureUnit0State& state) = 0;
    virtual void SetLineState(const LineState& state) = 0;
    virtual void SetPointState(const PointState& state) = 0;
    virtual void SetDitheringState(const DitheringState& state) = 0;
    virtual void SetTriangleOffsetState(const TriangleOffsetState& state) = 0;
    virtual void SetStencilBufferState(const StencilBufferState& state) = 0;
    virtual void SetDepthBufferState(const DepthBufferState& state) = 0;
    virtual void SetShadingState(const ShadingState& state) = 0;
    virtual void SetFillingState(const FillingState& state) = 0;
    virtual void SetFogState(const FogState& state) = 0;
    virtual void SetCullingState(const CullingState& state) = 0;
    virtual void SetAlphaTestingState(const AlphaTestingState& state) = 0;
    virtual void SetAlphaBlendingState(const AlphaBlendingState& state) = 0;
    virtual void SetScissorState(const ScissorState& state) = 0;
    virtual void SetColorMaskState(const ColorMaskState& state) = 0;

    // Get state: copies the held values into the given state (the device is
    // not queried).
    virtual void GetMaterial(Material& state) = 0;
    virtual void GetNormalizeNormalsState(NormalizeNormalsState& state) = 0;
    virtual void GetLightingState(LightingState& state) = 0;
    virtual void GetTextureUnit7State(TextureUnit7State& state) = 0;
    virtual void GetTextureUnit6State(TextureUnit6State& state) = 0;
    virtual void GetTextureUnit5State(TextureUnit5State& state) = 0;
    virtual void GetTextureUnit4State(TextureUnit4State& state) = 0;
    virtual void GetTextureUnit3State(TextureUnit3State& state) = 0;
    virtual void GetTextureUnit2State(TextureUnit2State& state) = 0;
    virtual void GetTextureUnit1State(TextureUnit1State& state) = 0;
    virtual void GetTextureUnit0State(TextureUnit0State& state) = 0;
    virtual void GetLineState(LineState& state) = 0;
    virtual void GetPointState(PointState& state) = 0;
    virtual void GetDitheringState(DitheringState& state) = 0;
    virtual void GetTriangleOffsetState(TriangleOffsetState& state) = 0;
    virtual void GetStencilBufferState(StencilBufferState& state) = 0;
    virtual void GetDepthBufferState(DepthBufferState& state) = 0;
    virtual void GetShadingState(ShadingState& state) = 0;
    virtual void GetFillingState(FillingState& state) = 0;
    virtual void GetFogState(FogState& state) = 0;
    virtual void GetCullingState(CullingState& state) = 0;
    virtual void GetAlphaTestingState(AlphaTestingState& state) = 0;
    virtual void GetAlphaBlendingState(AlphaBlendingState& state) = 0;
    virtual void GetScissorState(ScissorState& state) = 0;
    virtual void GetColorMaskState(ColorMaskState& state) = 0;

    // Textures, one per unit (0-31).
    virtual void SetTexture(int32_t unit, Core::Ref<ITexture> texture) = 0;
    virtual Core::Ref<ITexture> GetTexture(int32_t unit) = 0;

    // Lights 0-7; any other index does nothing.
    virtual void SetLight(int32_t index, Core::Ref<Light> light) = 0;
    virtual Core::Ref<Light> GetLight(int32_t index) = 0;

    // Object plane of one-dimensional texture-coordinate generation.
    virtual void SetTexGenPlane(float a, float b, float c, float d) = 0;

    virtual void SetColor(const Color& color) = 0;
    virtual Color GetColor() = 0;

    // Client arrays (caller memory, null disables): positions are 3 floats,
    // normals 3 floats, colours 4 floats, secondary colours 3 floats, texture
    // coordinates 2 floats.
    virtual void SetVertexArray(const void* positions) = 0;
    virtual void SetNormalArray(const void* normals) = 0;
    virtual void SetColorArray(const void* colors) = 0;
    virtual void SetSecondaryColorArray(const void* colors) = 0;
    virtual void SetTexCoordArray(int32_t unit, const void* coordinates) = 0;
    virtual void SetIndexArray32(const void* indices) = 0;
    virtual void SetIndexArray16(const void* indices) = 0;

    virtual void SetPrimitiveType(int32_t kind) = 0;
    virtual int32_t GetPrimitiveType() = 0;

    // Elements start .. end (inclusive) with the stored kind.
    virtual void DrawIndexedRange(int32_t start, int32_t end) = 0;
    // Elements 0 .. count - 1 with the stored kind.
    virtual void DrawIndexed(int32_t count) = 0;
    virtual void DrawArrays(int32_t kind, int32_t first, int32_t primitives) = 0;
    // Through the index buffer (SetIndexBuffer).
    virtual void DrawElements(int32_t kind, int32_t first, int32_t primitives) = 0;

    // Draws the items in order with the states in force, as if for each item
    // its arrays were bound (vertices, 32- or 16-bit indices, texture coordinates of
    // unit 0; normals, colours and secondary colours off), then SetPrimitiveType
    // (kind), SetColor, SetWorldMatrix, SetTextureMatrix(0, ...),
    // DrawIndexedRange(first, last), and its arrays unbound. This is what the
    // base does; a renderer may merge the items into fewer draw calls when the
    // pixels stay the same. Afterwards colour, world matrix and texture matrix
    // 0 hold the last item's values and no client array is bound.
    virtual void DrawBatch(int32_t kind, const BatchItem* items, int32_t count);

    virtual void SetVertexBuffer(int32_t slot, Core::Ref<BufferObject> buffer) = 0;
    virtual void SetIndexBuffer(Core::Ref<BufferObject> buffer) = 0;

    // Queues a copy of the surface's pixels to the viewport (pixels, origin
    // bottom left), drawn over the scene at the next Present.
    virtual void DrawSurface(Core::Ref<Surface> surface, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                             int32_t width, int32_t height, bool flipHorizontally, bool flipVertically) = 0;
    virtual void DrawRectangle(float x1, float y1, float x2, float y2) = 0;

    virtual void SetLineStippleEnabled(bool enabled) = 0;
    virtual bool IsLineStippleEnabled() = 0;
    virtual void SetLineStipplePattern(uint16_t pattern) = 0;
    virtual uint16_t GetLineStipplePattern() = 0;
    virtual void SetLineStippleFactor(int32_t factor) = 0;
    virtual int32_t GetLineStippleFactor() = 0;

    // Runs the queued raster commands and swaps the buffers.
    virtual void Present() = 0;

    virtual void SetViewport(const ViewportRecord& viewport) = 0;
    // What the device reports, not the stored copy.
    virtual ViewportRecord GetViewport() = 0;

    virtual void SetWorldMatrix(const Math::Matrix4x4& matrix) = 0;
    virtual Math::Matrix4x4 GetWorldMatrix() = 0;
    virtual void SetViewMatrix(const Math::Matrix4x4& matrix) = 0;
    virtual Math::Matrix4x4 GetViewMatrix() = 0;
    virtual void SetProjectionMatrix(const Math::Matrix4x4& matrix) = 0;
    virtual Math::Matrix4x4 GetProjectionMatrix() = 0;
    virtual void SetTextureMatrix(int32_t unit, const Math::Matrix4x4& matrix) = 0;
    virtual Math::Matrix4x4 GetTextureMatrix(int32_t unit) = 0;

    // Object to window coordinates and back; false (out untouched) when the
    // matrices cannot do it.
    virtual bool Project(Math::Vector3D& out, const Math::Vector3D& point) = 0;
    virtual bool Unproject(Math::Vector3D& out, const Math::Vector3D& point) = 0;

    virtual void ClearColorBuffer(const Color& color) = 0;
    virtual void ClearDepthBuffer(float depth) = 0;
    virtual void ClearStencilBuffer(int32_t stencil) = 0;
    virtual void ClearBuffers(const Color& color, float depth, int32_t stencil) = 0;

    // The frame last presented, display width x height, as RGB bytes with rows
    // padded to 4 bytes (see GetReadPixelsSize).
    virtual void ReadPixels(void* buffer) = 0;

    virtual void SetDisplaySettings(const DisplaySettings& settings) = 0;
    virtual DisplaySettings GetDisplaySettings() = 0;
    virtual ConstantTriple GetConstantTriple() = 0;
    virtual void ToggleFullScreen() = 0;
    virtual void SetVSyncEnabled(bool enabled) = 0;
    virtual bool IsVSyncEnabled() = 0;

    // Creates the OpenGL renderer and makes it the global one. The global
    // adds no reference: the caller's Ref keeps the renderer alive.
    static Core::Ref<IRenderer> Create(const DisplaySettings& settings);
    // The global renderer (null before Create).
    static Core::Ref<IRenderer> GetInstance();
    // Makes another renderer (a test's fake) the global one.
    static void SetInstance(IRenderer* renderer);

    // Bytes ReadPixels writes for a display of width x height.
    static std::size_t GetReadPixelsSize(int32_t width, int32_t height);

protected:
    // One item of DrawBatch drawn on its own, through the calls listed there.
    void DrawBatchItem(int32_t kind, const BatchItem& item);
};

// True when the global renderer's OpenGL extension list holds `name` exactly.
bool IsExtensionSupported(const std::string& name);

}  // namespace Renderer
