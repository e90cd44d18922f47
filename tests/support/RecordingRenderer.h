#pragma once
// A renderer that draws nothing: it keeps every value it is given (so the
// Get operations answer like the real renderer's records) and, when a test
// asks (`logging`, or a RecordingScope), logs the calls the scene graph and
// the render queue make, with a record of every draw.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Math_Matrix4x4.h"
#include "Renderer_IRenderer.h"
#include "Renderer_ITexture.h"
#include "Renderer_Light.h"
#include "Renderer_States.h"
#include "Renderer_Surface.h"

namespace rt {

// A texture of a given size that exists only by name.
class FakeTexture : public Renderer::ITexture {
public:
    // Only the name and size come from the caller; format, type and GL name are fixed constants,
    // and Reload and Unload do nothing.
    FakeTexture(const std::string& name, int32_t width, int32_t height) : name_(name), width_(width), height_(height) {}
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    int32_t GetFormat() const override { return 0; }
    int32_t GetType() const override { return 1; }
    uint32_t GetGLName() const override { return 0; }
    void Reload() override {}
    void Unload() override {}
    bool IsMipmapped() const override { return false; }
    const std::string& GetFileName() const override { return name_; }

private:
    std::string name_;
    int32_t width_;
    int32_t height_;
};

// One draw call with the values in force when it was made.
struct DrawRecord {
    std::string call;  // "DrawIndexedRange", "DrawIndexed", "DrawElements", "DrawArrays"
    // What first and last hold depends on the call. DrawIndexedRange gives start and end, and
    // DrawIndexed gives 0 and count-1. DrawArrays and DrawElements put `first` here and the
    // primitive count in `last`.
    int32_t first = 0;
    int32_t last = 0;
    int32_t primitive = 0;
    // Null when nothing is bound to unit 0 at the time of the draw.
    const Renderer::ITexture* texture = nullptr;  // bound to unit 0
    Math::Matrix4x4 world;
    Math::Matrix4x4 view;
    Math::Matrix4x4 projection;
    Math::Matrix4x4 textureMatrix;
    Renderer::Color color;
    const void* vertices = nullptr;
    bool blending = false;
    bool depthWrite = false;
};

class RecordingRenderer : public Renderer::IRenderer {
public:
    // The viewport gets the same size as the display settings, so GetViewport answers with the
    // window's size before any SetViewport.
    explicit RecordingRenderer(int32_t width = 800, int32_t height = 600) {
        settings_.width = width;
        settings_.height = height;
        viewport_.width = width;
        viewport_.height = height;
    }

    // Every call in order, e.g. "SetDepthBufferState", "SetTexture 0 grass".
    std::vector<std::string> calls;
    std::vector<DrawRecord> draws;
    // Off until a test that reads the log turns it on: a game run for
    // thousands of frames would grow it by megabytes a level switch.
    bool logging = false;

    void ClearLog() {
        calls.clear();
        draws.clear();
    }
    // Counts only entries that match the whole string. Count("SetTexture") finds none of the
    // entries like "SetTexture 0 grass"; the full text must be given.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls)
            if (c == call) ++n;
        return n;
    }

    // Held values.
    Renderer::Material material{Renderer::Color(0.2f, 0.2f, 0.2f, 1.0f), Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f),
                                Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f), Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f};
    Renderer::NormalizeNormalsState normalizeNormals;
    Renderer::LightingState lighting;
    Renderer::TextureUnit0State unit0;
    Renderer::TextureUnit1State unit1;
    Renderer::TextureUnit2State unit2;
    Renderer::TextureUnit3State unit3;
    Renderer::TextureUnit4State unit4;
    Renderer::TextureUnit5State unit5;
    Renderer::TextureUnit6State unit6;
    Renderer::TextureUnit7State unit7;
    Renderer::LineState line;
    Renderer::PointState point;
    Renderer::DitheringState dithering;
    Renderer::TriangleOffsetState triangleOffset;
    Renderer::StencilBufferState stencil;
    Renderer::DepthBufferState depth;
    Renderer::ShadingState shading;
    Renderer::FillingState filling;
    Renderer::FogState fog;
    Renderer::CullingState culling;
    Renderer::AlphaTestingState alphaTesting;
    Renderer::AlphaBlendingState alphaBlending;
    Renderer::ScissorState scissor;
    Renderer::ColorMaskState colorMask;

// Each use defines a Set that copies the struct and logs "Set" plus the type name, e.g.
// "SetDepthBufferState", and a Get that copies it back without logging.
#define RT_STATE(Name, field)                          \
    void Set##Name(const Renderer::Name& s) override { \
        field = s;                                     \
        Log("Set" #Name);                              \
    }                                                  \
    void Get##Name(Renderer::Name& s) override { s = field; }
    RT_STATE(Material, material)
    RT_STATE(NormalizeNormalsState, normalizeNormals)
    RT_STATE(LightingState, lighting)
    RT_STATE(TextureUnit7State, unit7)
    RT_STATE(TextureUnit6State, unit6)
    RT_STATE(TextureUnit5State, unit5)
    RT_STATE(TextureUnit4State, unit4)
    RT_STATE(TextureUnit3State, unit3)
    RT_STATE(TextureUnit2State, unit2)
    RT_STATE(TextureUnit1State, unit1)
    RT_STATE(TextureUnit0State, unit0)
    RT_STATE(LineState, line)
    RT_STATE(PointState, point)
    RT_STATE(DitheringState, dithering)
    RT_STATE(TriangleOffsetState, triangleOffset)
    RT_STATE(StencilBufferState, stencil)
    RT_STATE(DepthBufferState, depth)
    RT_STATE(ShadingState, shading)
    RT_STATE(FillingState, filling)
    RT_STATE(FogState, fog)
    RT_STATE(CullingState, culling)
    RT_STATE(AlphaTestingState, alphaTesting)
    RT_STATE(AlphaBlendingState, alphaBlending)
    RT_STATE(ScissorState, scissor)
    RT_STATE(ColorMaskState, colorMask)
#undef RT_STATE

    void SetTexture(int32_t unit, Core::Ref<Renderer::ITexture> texture) override {
        // A unit outside 0 to 31 is not stored but is still logged; a null texture shows as "-".
        if (unit >= 0 && unit < 32) textures_[unit] = texture;
        Log("SetTexture " + std::to_string(unit) + " " + (texture ? texture->GetFileName() : std::string("-")));
    }
    Core::Ref<Renderer::ITexture> GetTexture(int32_t unit) override {
        // Units outside the array give an empty Ref instead of indexing out of range.
        return unit >= 0 && unit < 32 ? textures_[unit] : Core::Ref<Renderer::ITexture>();
    }
    void SetLight(int32_t index, Core::Ref<Renderer::Light> light) override {
        // Holds up to 8 lights; an index outside 0 to 7 is dropped. Light calls are never logged.
        if (index >= 0 && index < 8) lights_[index] = light;
    }
    Core::Ref<Renderer::Light> GetLight(int32_t index) override {
        return index >= 0 && index < 8 ? lights_[index] : Core::Ref<Renderer::Light>();
    }
    void SetTexGenPlane(float, float, float, float) override {}
    void SetColor(const Renderer::Color& c) override {
        color_ = c;
        Log("SetColor");
    }
    Renderer::Color GetColor() override { return color_; }

    // Only the vertex pointer is kept, because Draw copies it into each record. The other array
    // setters just log whether they were given null.
    void SetVertexArray(const void* p) override {
        vertices_ = p;
        Log(p ? "SetVertexArray" : "SetVertexArray null");
    }
    void SetNormalArray(const void* p) override { Log(p ? "SetNormalArray" : "SetNormalArray null"); }
    void SetColorArray(const void* p) override { Log(p ? "SetColorArray" : "SetColorArray null"); }
    void SetSecondaryColorArray(const void* p) override {
        Log(p ? "SetSecondaryColorArray" : "SetSecondaryColorArray null");
    }
    void SetTexCoordArray(int32_t, const void* p) override { Log(p ? "SetTexCoordArray" : "SetTexCoordArray null"); }
    // Both index setters write the same field, so GetIndexArray cannot tell 16-bit from 32-bit
    // indices. Only the log entry tells them apart.
    void SetIndexArray32(const void* p) override {
        indices_ = p;
        Log(p ? "SetIndexArray32" : "SetIndexArray32 null");
    }
    void SetIndexArray16(const void* p) override {
        indices_ = p;
        Log(p ? "SetIndexArray16" : "SetIndexArray16 null");
    }
    const void* GetVertexArray() const { return vertices_; }
    const void* GetIndexArray() const { return indices_; }

    void SetPrimitiveType(int32_t kind) override {
        primitive_ = kind;
        Log("SetPrimitiveType " + std::to_string(kind));
    }
    int32_t GetPrimitiveType() override { return primitive_; }
    void DrawIndexedRange(int32_t start, int32_t end) override { Draw("DrawIndexedRange", start, end, primitive_); }
    // A count of 6 records first 0 and last 5; a count of 0 gives last -1.
    void DrawIndexed(int32_t count) override { Draw("DrawIndexed", 0, count - 1, primitive_); }
    // The kind passed here is recorded as the draw's primitive and does not change the type that
    // SetPrimitiveType held.
    void DrawArrays(int32_t kind, int32_t first, int32_t primitives) override {
        Draw("DrawArrays", first, primitives, kind);
    }
    void DrawElements(int32_t kind, int32_t first, int32_t primitives) override {
        Draw("DrawElements", first, primitives, kind);
    }
    void SetVertexBuffer(int32_t, Core::Ref<Renderer::BufferObject>) override { Log("SetVertexBuffer"); }
    void SetIndexBuffer(Core::Ref<Renderer::BufferObject>) override { Log("SetIndexBuffer"); }
    void DrawSurface(Core::Ref<Renderer::Surface>, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool,
                     bool) override {}
    void DrawRectangle(float, float, float, float) override {}
    void SetLineStippleEnabled(bool) override {}
    bool IsLineStippleEnabled() override { return false; }
    void SetLineStipplePattern(uint16_t) override {}
    // Line stipple settings are not kept; the Gets return fixed values.
    uint16_t GetLineStipplePattern() override { return 0xAAAA; }
    void SetLineStippleFactor(int32_t) override {}
    int32_t GetLineStippleFactor() override { return 1; }
    void Present() override { Log("Present"); }

    void SetViewport(const Renderer::ViewportRecord& v) override {
        viewport_ = v;
        Log("SetViewport");
    }
    Renderer::ViewportRecord GetViewport() override { return viewport_; }
    void SetWorldMatrix(const Math::Matrix4x4& m) override {
        world_ = m;
        Log("SetWorldMatrix");
    }
    Math::Matrix4x4 GetWorldMatrix() override { return world_; }
    void SetViewMatrix(const Math::Matrix4x4& m) override {
        view_ = m;
        Log("SetViewMatrix");
    }
    Math::Matrix4x4 GetViewMatrix() override { return view_; }
    void SetProjectionMatrix(const Math::Matrix4x4& m) override {
        projection_ = m;
        Log("SetProjectionMatrix");
    }
    Math::Matrix4x4 GetProjectionMatrix() override { return projection_; }
    void SetTextureMatrix(int32_t unit, const Math::Matrix4x4& m) override {
        // Only unit 0's matrix is kept, and the call is logged for every unit. GetTextureMatrix
        // ignores its argument and returns unit 0's matrix.
        if (unit == 0) textureMatrix_ = m;
        Log("SetTextureMatrix");
    }
    Math::Matrix4x4 GetTextureMatrix(int32_t) override { return textureMatrix_; }
    // Both report failure and leave the output vector untouched.
    bool Project(Math::Vector3D&, const Math::Vector3D&) override { return false; }
    bool Unproject(Math::Vector3D&, const Math::Vector3D&) override { return false; }
    void ClearColorBuffer(const Renderer::Color&) override { Log("ClearColorBuffer"); }
    void ClearDepthBuffer(float) override { Log("ClearDepthBuffer"); }
    void ClearStencilBuffer(int32_t) override { Log("ClearStencilBuffer"); }
    void ClearBuffers(const Renderer::Color&, float, int32_t) override { Log("ClearBuffers"); }
    void ReadPixels(void*) override {}
    // Not logged, and it does not change the viewport the constructor set.
    void SetDisplaySettings(const Renderer::DisplaySettings& s) override { settings_ = s; }
    Renderer::DisplaySettings GetDisplaySettings() override { return settings_; }
    Renderer::ConstantTriple GetConstantTriple() override { return {}; }
    void ToggleFullScreen() override {}
    void SetVSyncEnabled(bool) override {}
    bool IsVSyncEnabled() override { return false; }

private:
    // Every logged setter goes through here, so turning `logging` off stops all entries at once
    // while values are still held.
    void Log(const std::string& call) {
        if (logging) calls.push_back(call);
    }
    // With logging off it returns before building a record, so `draws` stays empty just as `calls`
    // does.
    void Draw(const char* call, int32_t first, int32_t last, int32_t primitive) {
        if (!logging) return;
        // The entry adds the two numbers, e.g. DrawIndexed(6) logs "DrawIndexed 0 5", which Count
        // must match exactly.
        Log(std::string(call) + " " + std::to_string(first) + " " + std::to_string(last));
        DrawRecord d;
        d.call = call;
        d.first = first;
        d.last = last;
        d.primitive = primitive;
        // The record takes a raw pointer out of the Ref held for unit 0.
        d.texture = textures_[0].Get();
        d.world = world_;
        d.view = view_;
        d.projection = projection_;
        d.textureMatrix = textureMatrix_;
        d.color = color_;
        d.vertices = vertices_;
        // The flags are read from the held AlphaBlendingState and DepthBufferState, so a draw
        // records whichever of them was last set.
        d.blending = alphaBlending.enabled;
        d.depthWrite = depth.writeEnabled;
        draws.push_back(d);
    }

    // Sized to match the 0 to 31 bounds checks in SetTexture and GetTexture; slots start empty.
    Core::Ref<Renderer::ITexture> textures_[32];
    Core::Ref<Renderer::Light> lights_[8];
    Renderer::Color color_{0.0f, 0.0f, 0.0f, 1.0f};
    const void* vertices_ = nullptr;
    const void* indices_ = nullptr;
    int32_t primitive_ = 4;
    Renderer::ViewportRecord viewport_;
    Math::Matrix4x4 world_, view_, projection_, textureMatrix_;
    Renderer::DisplaySettings settings_;
};

// Installs a recording renderer, logging, as the global one for a test's
// lifetime.
class RecordingScope {
public:
    // The previous global renderer is read before the new one is installed, so the destructor can
    // put it back.
    explicit RecordingScope(int32_t width = 800, int32_t height = 600)
        : renderer_(new RecordingRenderer(width, height)), previous_(Renderer::IRenderer::GetInstance().Get()) {
        // Logging is on from the start, so the test sees the calls made after this.
        renderer_->logging = true;
        Renderer::IRenderer::SetInstance(renderer_.Get());
    }
    // Puts back exactly the pointer it replaced, even if that was null. Nested scopes must end in
    // reverse order of creation so that each one restores the renderer the one before it
    // installed.
    ~RecordingScope() { Renderer::IRenderer::SetInstance(previous_); }
    RecordingRenderer& operator*() const { return *renderer_; }
    RecordingRenderer* operator->() const { return renderer_.Get(); }
    RecordingRenderer* Get() const { return renderer_.Get(); }

private:
    // The scope keeps the renderer through this Ref, so `calls` and `draws` stay readable for the
    // scope's whole life.
    Core::Ref<RecordingRenderer> renderer_;
    // A plain pointer that is only handed back to SetInstance.
    Renderer::IRenderer* previous_;
};

}  // namespace rt
