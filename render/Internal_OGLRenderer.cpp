// OpenGL renderer: construction, held states, texture units, lights, colour.
#include "Internal_OGLRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "Internal_TextureOGL.h"
#include "PAL_Window.h"
#include "Renderer_BufferObject.h"
#include "Renderer_GLTranslate.h"
#include "Renderer_ITexture.h"
#include "Renderer_Light.h"
#include "Renderer_RasterCommand.h"

namespace Renderer {

namespace {

// Raw pointer to the current renderer, set by Create and SetInstance and cleared by the destructor
// when it names the renderer being destroyed; GetInstance and IsExtensionSupported read it and may
// see null.
IRenderer* g_renderer = nullptr;

void Enable(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// A colour as the four floats OpenGL takes.
struct GLColor {
    // The GLColor temporaries built inside gl calls live until the end of the full expression, so
    // passing their array pointer to OpenGL is valid for that call.
    explicit GLColor(const Color& c) { c.ToArray(v); }
    GLfloat v[4];
};

}  // namespace

// ---------------------------------------------------------------- interface statics

DisplaySettings::DisplaySettings(int32_t clientWidth, int32_t clientHeight) : width(clientWidth), height(clientHeight) {
    // Width and height come from the caller's client size, while refresh rate and colour depth are
    // taken from the display mode current at construction.
    DisplayMode current = DisplayModes::GetCurrentDisplayMode();
    refreshRate = current.refreshRate;
    colorBits = current.colorBits;
}

Core::Ref<IRenderer> IRenderer::Create(const DisplaySettings& settings) {
    auto* renderer = new (CORE_HERE) OGLRenderer(settings);
    g_renderer = renderer;
    return Core::Ref<IRenderer>(renderer);
}

Core::Ref<IRenderer> IRenderer::GetInstance() { return Core::Ref<IRenderer>(g_renderer); }

void IRenderer::SetInstance(IRenderer* renderer) { g_renderer = renderer; }

// Each row is 3 bytes per pixel, padded up to a multiple of 4. Example: width 5 gives 15 bytes,
// padded to 16, so height 2 needs 32; width 4 needs no padding (12). A zero or negative size gives
// 0.
std::size_t IRenderer::GetReadPixelsSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    return row * static_cast<std::size_t>(height);
}

// A count of zero or less draws nothing.
void IRenderer::DrawBatch(int32_t kind, const BatchItem* items, int32_t count) {
    for (int32_t i = 0; i < count; ++i) DrawBatchItem(kind, items[i]);
}

// 32-bit indices win over 16-bit ones when both are set. Normal and colour arrays are cleared so
// arrays from an earlier draw cannot feed this item. Matrices are only replaced when the item
// supplies them, and every array is unbound again afterwards. The item's colour stays current
// after the call.
void IRenderer::DrawBatchItem(int32_t kind, const BatchItem& item) {
    SetVertexArray(item.positions);
    if (item.indices)
        SetIndexArray32(item.indices);
    else if (item.shortIndices)
        SetIndexArray16(item.shortIndices);
    SetNormalArray(nullptr);
    SetColorArray(nullptr);
    SetSecondaryColorArray(nullptr);
    SetTexCoordArray(0, item.texCoords);
    SetPrimitiveType(kind);
    SetColor(item.color);
    if (item.worldMatrix) SetWorldMatrix(*item.worldMatrix);
    if (item.textureMatrix) SetTextureMatrix(0, *item.textureMatrix);
    DrawIndexedRange(item.first, item.last);
    SetVertexArray(nullptr);
    SetIndexArray32(nullptr);
    SetNormalArray(nullptr);
    SetColorArray(nullptr);
    SetSecondaryColorArray(nullptr);
    SetTexCoordArray(0, nullptr);
}

// Works only when the global renderer is an OGLRenderer, and matches whole extension names exactly
// against the list gathered at construction.
bool IsExtensionSupported(const std::string& name) {
    auto* renderer = dynamic_cast<OGLRenderer*>(g_renderer);
    if (!renderer) return false;
    const auto& list = renderer->GetGLExtensions();
    return std::find(list.begin(), list.end(), name) != list.end();
}

// ---------------------------------------------------------------- construction

OGLRenderer::OGLRenderer(const DisplaySettings& settings) : settings_(settings) {
    // The viewport starts as the full client area.
    viewport_ = {0, 0, settings.width, settings.height, 0.0f, 1.0f};
    // With a zero plane, one-dimensional coordinate generation yields 0 everywhere until
    // SetTexGenPlane is called.
    texGenPlane_.SetZero();

    // These values equal OpenGL's own fixed-function material defaults: ambient 0.2, diffuse 0.8,
    // black specular and emission, shininess 0.
    material_ = new (CORE_HERE) Material(Color(0.2f, 0.2f, 0.2f, 1.0f), Color(0.8f, 0.8f, 0.8f, 1.0f),
                                         Color(0.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    // Held states are allocated once and live as long as the renderer. They are only sent to
    // OpenGL by their Set methods, and the Get methods return these copies without querying
    // OpenGL.
    colorMask_ = new (CORE_HERE) ColorMaskState();
    scissor_ = new (CORE_HERE) ScissorState();
    alphaBlending_ = new (CORE_HERE) AlphaBlendingState();
    alphaTesting_ = new (CORE_HERE) AlphaTestingState();
    culling_ = new (CORE_HERE) CullingState();
    fog_ = new (CORE_HERE) FogState();
    filling_ = new (CORE_HERE) FillingState();
    shading_ = new (CORE_HERE) ShadingState();
    depthBuffer_ = new (CORE_HERE) DepthBufferState();
    stencilBuffer_ = new (CORE_HERE) StencilBufferState();
    triangleOffset_ = new (CORE_HERE) TriangleOffsetState();
    dithering_ = new (CORE_HERE) DitheringState();
    point_ = new (CORE_HERE) PointState();
    line_ = new (CORE_HERE) LineState();
    // One held state per unit 0 to 7; SetTextureUnitState indexes this array directly, so its unit
    // must stay in that range.
    textureUnitStates_[0] = new (CORE_HERE) TextureUnit0State();
    textureUnitStates_[1] = new (CORE_HERE) TextureUnit1State();
    textureUnitStates_[2] = new (CORE_HERE) TextureUnit2State();
    textureUnitStates_[3] = new (CORE_HERE) TextureUnit3State();
    textureUnitStates_[4] = new (CORE_HERE) TextureUnit4State();
    textureUnitStates_[5] = new (CORE_HERE) TextureUnit5State();
    textureUnitStates_[6] = new (CORE_HERE) TextureUnit6State();
    textureUnitStates_[7] = new (CORE_HERE) TextureUnit7State();
    lighting_ = new (CORE_HERE) LightingState();
    normalizeNormals_ = new (CORE_HERE) NormalizeNormalsState();

    // With no window in the settings the adapter and context receive a null handle.
    SDL_Window* window = settings_.window ? settings_.window->GetHandle() : nullptr;
    adapter_->SetWindow(window);

    // When the requested mode fails its test the flag is cleared, so the destructor does not try
    // to leave a full-screen mode that was never entered.
    if (settings_.fullScreen) {
        adapter_->SetRequestedMode({settings_.width, settings_.height, settings_.colorBits, settings_.refreshRate});
        if (adapter_->TestRequestedMode())
            adapter_->SetFullScreen(true);
        else
            settings_.fullScreen = false;
    }
    ShowPicture();

    PixelFormatDescription requirement;
    requirement.colorBits = settings_.colorBits;
    requirement.depthBits = settings_.depthBits;
    requirement.stencilBits = settings_.stencilBits;
    requirement.samples = settings_.samples;
    // Multisampling is requested exactly when a nonzero sample count is set.
    requirement.multisampling = settings_.samples != 0;
    requirement.swapMethod = 1;
    int32_t format = adapter_->ChoosePixelFormat(requirement);
    // The window takes the same pixel format as the rendering context created next.
    if (settings_.window) settings_.window->SetPixelFormat(format);

    context_ = new (CORE_HERE) RenderingContext(window, format);
    // The context must be current before FillExtensions, because glGetString needs a current
    // OpenGL context.
    context_->MakeCurrent(window);
    adapter_->DescribeCurrentContext(context_->GetExtensions().windowSystem);

    FillExtensions();
    // Without GL_ARB_multitexture, multitexture_ stays false and SelectTextureUnit falls back to
    // unit 0 for any other unit. The queried count is clamped to at least 1.
    if (std::find(glExtensions_.begin(), glExtensions_.end(), "GL_ARB_multitexture") != glExtensions_.end()) {
        multitexture_ = true;
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        textureUnits_ = std::max(units, 1);
    }
    // swapControl_ is worked out before SetVSync is called.
    swapControl_ = std::find(windowSystemExtensions_.begin(), windowSystemExtensions_.end(), "WGL_EXT_swap_control") !=
                   windowSystemExtensions_.end();
    SetVSync();

    // Lighting applies to both faces, and specular light is added after texturing instead of being
    // modulated by the texture.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glHint(GL_FOG_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);

    // All matrices are reset to a default-constructed matrix so the renderer starts from known
    // transforms.
    SetWorldMatrix(Math::Matrix4x4());
    SetViewMatrix(Math::Matrix4x4());
    SetProjectionMatrix(Math::Matrix4x4());
    SetTextureMatrix(0, Math::Matrix4x4());

    SetViewport({0, 0, settings_.width, settings_.height, 0.0f, 1.0f});
    // The texture registry is created last, once the context is current.
    CreateTextureRegistry();
}

OGLRenderer::~OGLRenderer() {
    // Texture references are dropped before the context is released. The full-screen exit depends
    // on the flag, which the constructor clears when the mode was refused.
    DestroyTextureRegistry();
    for (auto& t : textures_) t.Reset();
    context_.Reset();
    if (settings_.fullScreen) adapter_->SetFullScreen(false);
    adapter_->SetWindow(nullptr);
    // The global must not outlive the renderer it names.
    if (g_renderer == this) g_renderer = nullptr;
}

void OGLRenderer::FillExtensions() {
    // The lists are cleared first, so calling this again does not duplicate entries.
    glExtensions_.clear();
    gluExtensions_.clear();
    windowSystemExtensions_.clear();
    SplitExtensionString(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), glExtensions_);
    SplitExtensionString(reinterpret_cast<const char*>(gluGetString(GLU_EXTENSIONS)), gluExtensions_);
    // The window-system list is only copied when a context exists.
    if (context_) windowSystemExtensions_ = context_->GetExtensions().windowSystem;
}

// ---------------------------------------------------------------- texture units

void OGLRenderer::SelectTextureUnit(int32_t unit) {
    const auto& entry = GetEntryPoints();
    // Unit 0 is always accepted. It is activated through the entry point only when multitexturing
    // is available.
    if (unit == 0) {
        currentUnit_ = 0;
        if (multitexture_ && textureUnits_ >= 1 && entry.activeTexture) entry.activeTexture(GL_TEXTURE0_ARB);
        return;
    }
    // Other units need multitexturing, a unit below the reported count, and at most 31, the
    // highest texture enumerant. Example: with 4 units, a request for unit 5 sets currentUnit_ to
    // 0 without calling activeTexture.
    if (multitexture_ && unit >= 0 && unit < textureUnits_ && unit <= 31) {
        currentUnit_ = unit;
        if (entry.activeTexture) entry.activeTexture(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
    } else {
        currentUnit_ = 0;
    }
}

// The held state is stored even when nothing is bound. It is applied to whatever unit the
// selection settled on.
void OGLRenderer::SetTextureUnitState(int32_t unit, const TexturingState& state) {
    TexturingState& held = *textureUnitStates_[unit];
    held = state;
    SelectTextureUnit(unit);
    ApplyTextureUnitState(held);
}

void OGLRenderer::ApplyTextureUnitState(const TexturingState& state) {
    // With no texture on the current unit nothing is sent to OpenGL, though the held state has
    // already been recorded.
    ITexture* texture = textures_[currentUnit_].Get();
    if (!texture) return;
    const GLenum target = state.oneDimensional ? GL_TEXTURE_1D : GL_TEXTURE_2D;
    Enable(target, state.enabled);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(ToGLMagnificationFilter(state.filter)));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    static_cast<GLint>(ToGLMinificationFilter(state.filter, texture->IsMipmapped())));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
              static_cast<GLint>(ToGLTextureEnvironmentMode(state.environmentMode)));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(ToGLTextureWrap(state.wrapS)));
    // One-dimensional textures have no T wrap.
    if (target == GL_TEXTURE_2D)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(ToGLTextureWrap(state.wrapT)));

    // For 2D textures each generated coordinate follows one eye-space axis: S from x, T from y, R
    // from z and Q from w. These are the identity plane rows under eye-linear generation.
    if (state.generateCoordinates && target == GL_TEXTURE_2D) {
        static const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        static const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
        static const GLenum gens[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
        for (int i = 0; i < 4; ++i) glEnable(gens[i]);
        for (int i = 0; i < 4; ++i) glTexGenfv(coords[i], GL_EYE_PLANE, planes[i]);
        for (int i = 0; i < 4; ++i) glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    } else if (state.generateCoordinates) {
        const GLfloat plane[4] = {texGenPlane_.x, texGenPlane_.y, texGenPlane_.z, texGenPlane_.w};
        glEnable(GL_TEXTURE_GEN_S);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, plane);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    } else if (target == GL_TEXTURE_2D) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
    }
}

// Generates Set and Get for units 0 to 7. Get assigns only the TexturingState part of the caller's
// object, leaving any members the derived unit type adds untouched.
#define OGL_TEXTURE_UNIT_OPS(N)                                                                                       \
    void OGLRenderer::SetTextureUnit##N##State(const TextureUnit##N##State& state) { SetTextureUnitState(N, state); } \
    void OGLRenderer::GetTextureUnit##N##State(TextureUnit##N##State& state) {                                        \
        static_cast<TexturingState&>(state) = *textureUnitStates_[N];                                                 \
    }

OGL_TEXTURE_UNIT_OPS(0)
OGL_TEXTURE_UNIT_OPS(1)
OGL_TEXTURE_UNIT_OPS(2)
OGL_TEXTURE_UNIT_OPS(3)
OGL_TEXTURE_UNIT_OPS(4)
OGL_TEXTURE_UNIT_OPS(5)
OGL_TEXTURE_UNIT_OPS(6)
OGL_TEXTURE_UNIT_OPS(7)
#undef OGL_TEXTURE_UNIT_OPS

void OGLRenderer::SetTexture(int32_t unit, Core::Ref<ITexture> texture) {
    // Out-of-range units are ignored. The unit is selected first so the bind lands on it.
    if (unit < 0 || unit >= kTextureSlots) return;
    SelectTextureUnit(unit);
    textures_[unit] = texture;
    if (textures_[unit]) {
        // A texture type of 1 binds to the 2D target; any other type binds to the 1D target.
        glBindTexture(textures_[unit]->GetType() == 1 ? GL_TEXTURE_2D : GL_TEXTURE_1D, textures_[unit]->GetGLName());
    } else {
        // A null texture unbinds both targets on the unit.
        glBindTexture(GL_TEXTURE_1D, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

Core::Ref<ITexture> OGLRenderer::GetTexture(int32_t unit) {
    if (unit < 0 || unit >= kTextureSlots) return nullptr;
    return textures_[unit];
}

// ---------------------------------------------------------------- states

void OGLRenderer::SetMaterial(const Material& state) {
    *material_ = state;
    // The held copy is written first, and both faces get the same material.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, GLColor(state.ambient).v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, GLColor(state.diffuse).v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, GLColor(state.specular).v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, GLColor(state.emission).v);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, state.shininess);
}

void OGLRenderer::SetNormalizeNormalsState(const NormalizeNormalsState& state) {
    *normalizeNormals_ = state;
    Enable(GL_NORMALIZE, state.enabled);
}

void OGLRenderer::SetLightingState(const LightingState& state) {
    *lighting_ = state;
    Enable(GL_LIGHTING, state.enabled);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, state.localViewer ? 1.0f : 0.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, GLColor(state.ambient).v);
}

void OGLRenderer::SetLineState(const LineState& state) {
    *line_ = state;
    glLineWidth(state.width);
}

void OGLRenderer::SetPointState(const PointState& state) {
    *point_ = state;
    glPointSize(state.size);
}

void OGLRenderer::SetDitheringState(const DitheringState& state) {
    *dithering_ = state;
    Enable(GL_DITHER, state.enabled);
}

void OGLRenderer::SetTriangleOffsetState(const TriangleOffsetState& state) {
    *triangleOffset_ = state;
    Enable(GL_POLYGON_OFFSET_FILL, state.enabled);
    // The offset only applies to filled polygons, not to lines or points.
    glPolygonOffset(state.factor, state.units);
}

void OGLRenderer::SetStencilBufferState(const StencilBufferState& state) {
    *stencilBuffer_ = state;
    Enable(GL_STENCIL_TEST, state.enabled);
    glStencilMask(state.writeMask);
    glStencilFunc(ToGLCompareFunction(state.function), state.reference, state.compareMask);
    // Operations go in OpenGL's order: stencil fail, depth fail, then pass.
    glStencilOp(ToGLStencilOperation(state.failOperation), ToGLStencilOperation(state.depthFailOperation),
                ToGLStencilOperation(state.passOperation));
}

void OGLRenderer::SetDepthBufferState(const DepthBufferState& state) {
    *depthBuffer_ = state;
    Enable(GL_DEPTH_TEST, state.testEnabled);
    // Depth writes are set independently of the depth test flag.
    glDepthMask(state.writeEnabled ? GL_TRUE : GL_FALSE);
    glDepthFunc(ToGLCompareFunction(state.function));
}

void OGLRenderer::SetShadingState(const ShadingState& state) {
    *shading_ = state;
    glShadeModel(ToGLShadingMode(state.mode));
}

void OGLRenderer::SetFillingState(const FillingState& state) {
    *filling_ = state;
    glPolygonMode(GL_FRONT_AND_BACK, ToGLFillingMode(state.mode));
}

void OGLRenderer::SetFogState(const FogState& state) {
    *fog_ = state;
    Enable(GL_FOG, state.enabled);
    glFogi(GL_FOG_MODE, static_cast<GLint>(ToGLFogMode(state.mode)));
    glFogfv(GL_FOG_COLOR, GLColor(state.color).v);
    glFogf(GL_FOG_DENSITY, state.density);
    glFogf(GL_FOG_START, state.start);
    glFogf(GL_FOG_END, state.end);
}

void OGLRenderer::SetCullingState(const CullingState& state) {
    *culling_ = state;
    Enable(GL_CULL_FACE, state.enabled);
    glCullFace(ToGLCullFace(state.face));
}

void OGLRenderer::SetAlphaTestingState(const AlphaTestingState& state) {
    *alphaTesting_ = state;
    Enable(GL_ALPHA_TEST, state.enabled);
    glAlphaFunc(ToGLCompareFunction(state.function), state.reference);
}

void OGLRenderer::SetAlphaBlendingState(const AlphaBlendingState& state) {
    *alphaBlending_ = state;
    Enable(GL_BLEND, state.enabled);
    glBlendFunc(ToGLBlendFactor(state.sourceFactor), ToGLBlendFactor(state.destinationFactor));
}

void OGLRenderer::SetScissorState(const ScissorState& state) {
    *scissor_ = state;
    ApplyScissor();
}

void OGLRenderer::ApplyScissor() {
    const ScissorState& held = *scissor_;
    // At one-to-one fit the held rectangle is used as given, and the test follows its enabled
    // flag.
    if (fit_.IsOneToOne()) {
        Enable(GL_SCISSOR_TEST, held.enabled);
        glScissor(held.x, held.y, held.width, held.height);
        return;
    }
    // Off one to one the test stays on: nothing reaches the bars.
    Core::PixelRect box = fit_.GetPlacement();
    // Otherwise the box is the placement, cut down to the held rectangle mapped onto the surface
    // when scissoring is enabled. Example: placement (80, 0, 640, 480) with scissoring disabled
    // scissors to exactly that placement.
    if (held.enabled) box = box.Intersection(fit_.ToSurface({held.x, held.y, held.width, held.height}));
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

void OGLRenderer::SetColorMaskState(const ColorMaskState& state) {
    *colorMask_ = state;
    glColorMask(state.red ? GL_TRUE : GL_FALSE, state.green ? GL_TRUE : GL_FALSE, state.blue ? GL_TRUE : GL_FALSE,
                state.alpha ? GL_TRUE : GL_FALSE);
}

// Each getter copies the last value set, or the construction default, without asking OpenGL.
void OGLRenderer::GetMaterial(Material& state) { state = *material_; }
void OGLRenderer::GetNormalizeNormalsState(NormalizeNormalsState& state) { state = *normalizeNormals_; }
void OGLRenderer::GetLightingState(LightingState& state) { state = *lighting_; }
void OGLRenderer::GetLineState(LineState& state) { state = *line_; }
void OGLRenderer::GetPointState(PointState& state) { state = *point_; }
void OGLRenderer::GetDitheringState(DitheringState& state) { state = *dithering_; }
void OGLRenderer::GetTriangleOffsetState(TriangleOffsetState& state) { state = *triangleOffset_; }
void OGLRenderer::GetStencilBufferState(StencilBufferState& state) { state = *stencilBuffer_; }
void OGLRenderer::GetDepthBufferState(DepthBufferState& state) { state = *depthBuffer_; }
void OGLRenderer::GetShadingState(ShadingState& state) { state = *shading_; }
void OGLRenderer::GetFillingState(FillingState& state) { state = *filling_; }
void OGLRenderer::GetFogState(FogState& state) { state = *fog_; }
void OGLRenderer::GetCullingState(CullingState& state) { state = *culling_; }
void OGLRenderer::GetAlphaTestingState(AlphaTestingState& state) { state = *alphaTesting_; }
void OGLRenderer::GetAlphaBlendingState(AlphaBlendingState& state) { state = *alphaBlending_; }
void OGLRenderer::GetScissorState(ScissorState& state) { state = *scissor_; }
void OGLRenderer::GetColorMaskState(ColorMaskState& state) { state = *colorMask_; }

// ---------------------------------------------------------------- lights

void OGLRenderer::SetLight(int32_t index, Core::Ref<Light> light) {
    // Only the eight lights exist; any other index does nothing.
    if (index < 0 || index >= kLights) return;
    // The reference is kept even when Describe fails; in that case OpenGL's light keeps its
    // previous settings.
    lights_[index] = light;
    LightDescription description;
    if (LightDescription::Describe(light.Get(), description)) ApplyLight(index, description);
}

Core::Ref<Light> OGLRenderer::GetLight(int32_t index) {
    if (index < 0 || index >= kLights) return nullptr;
    return lights_[index];
}

void OGLRenderer::ApplyLight(int32_t index, const LightDescription& light) {
    if (index < 0 || index >= kLights) return;
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(index);
    Enable(id, light.enabled);
    glLightfv(id, GL_AMBIENT, GLColor(light.ambient).v);
    glLightfv(id, GL_DIFFUSE, GLColor(light.diffuse).v);
    glLightfv(id, GL_SPECULAR, GLColor(light.specular).v);
    // A directional light is passed as its negated direction with w = 0, which OpenGL treats as a
    // light at infinity. Attenuation is skipped because OpenGL ignores it for such lights.
    if (light.kind == LightDescription::Directional) {
        const GLfloat position[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0.0f};
        glLightfv(id, GL_POSITION, position);
        return;
    }
    // OpenGL transforms light positions by the model-view matrix current at this call, so the
    // matrix in effect when SetLight runs decides where the light ends up.
    const GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
    glLightfv(id, GL_POSITION, position);
    if (light.kind == LightDescription::Spot) {
        const GLfloat direction[3] = {light.direction.x, light.direction.y, light.direction.z};
        glLightf(id, GL_SPOT_CUTOFF, light.spotCutoff);
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        glLightf(id, GL_SPOT_EXPONENT, light.spotExponent);
    } else {
        // A cutoff of 180 turns a point light back from any earlier spot settings.
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
    glLightf(id, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, light.linearAttenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
}

// ---------------------------------------------------------------- colour, tex gen

void OGLRenderer::SetTexGenPlane(float a, float b, float c, float d) { texGenPlane_.Set(a, b, c, d); }

void OGLRenderer::SetColor(const Color& color) {
    // The colour is cached so GetColor can return it without a query, and it stays current for
    // later vertices until it is replaced.
    color_ = color;
    glColor4f(color.r, color.g, color.b, color.a);
}

Color OGLRenderer::GetColor() { return color_; }

}  // namespace Renderer
