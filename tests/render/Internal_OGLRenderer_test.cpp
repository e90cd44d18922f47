/*
 * Tests the renderer's held state against OpenGL. It covers what a new renderer reports, how each
 * engine state code maps to a GL value, and how materials, texture units, textures, lights, colour
 * and line stipple reach the device. Most tests set state through renderer_ and then query GL
 * directly with glGet*, glIsEnabled or glGetTexParameteriv, so held values and device values are
 * checked apart. Getters receive structs pre-filled with non-default values, so a getter that
 * skips a field fails. Texture-unit tests bind a texture to unit 0 first, because unit state
 * reaches GL only while a texture is bound, and unbind it at the end.
 */
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <vector>

#include "Internal_TextureOGL.h"
#include "RenderTestSupport.h"
#include "Renderer_Light.h"

using namespace Renderer;

namespace {

using RendererTest = rt::RendererTest;

std::vector<double> GetDoubles(GLenum what, int count) {
    // Fills 16 slots with -12345, so a query that writes fewer values than expected shows that
    // fill value. It then keeps only count entries. Sixteen slots fit the largest query result, a
    // 4 x 4 matrix.
    std::vector<double> v(16, -12345.0);
    glGetDoublev(what, v.data());
    v.resize(count);
    return v;
}

bool IsOn(GLenum what) { return glIsEnabled(what) == GL_TRUE; }

}  // namespace

TEST_F(RendererTest, NewRendererReportsItsDefaultsAlthoughTheDeviceWasNeverTold) {
    Material material(Color(), Color(), Color(), Color(), 5.0f);
    // Shininess 5 and the blank colours differ from every default, so the expectations prove
    // GetMaterial overwrote each field.
    renderer_->GetMaterial(material);
    EXPECT_EQ(material.ambient, Color(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(material.diffuse, Color(0.8f, 0.8f, 0.8f, 1.0f));
    EXPECT_EQ(material.specular, Color(0, 0, 0, 1));
    EXPECT_EQ(material.emission, Color(0, 0, 0, 1));
    EXPECT_EQ(material.shininess, 0.0f);

    ColorMaskState mask;
    mask.red = mask.green = mask.blue = mask.alpha = false;
    renderer_->GetColorMaskState(mask);
    EXPECT_TRUE(mask.red && mask.green && mask.blue && mask.alpha);

    ScissorState scissor;
    scissor.width = 1;
    scissor.enabled = true;
    renderer_->GetScissorState(scissor);
    EXPECT_EQ(scissor.x, 0);
    EXPECT_EQ(scissor.y, 0);
    EXPECT_EQ(scissor.width, 640);
    EXPECT_EQ(scissor.height, 480);
    EXPECT_FALSE(scissor.enabled);

    AlphaBlendingState blend;
    blend.sourceFactor = 0;
    blend.enabled = true;
    renderer_->GetAlphaBlendingState(blend);
    // Blend codes 6 and 7 are the ones the state table below maps to GL_SRC_ALPHA and
    // GL_ONE_MINUS_SRC_ALPHA.
    EXPECT_EQ(blend.sourceFactor, 6);
    EXPECT_EQ(blend.destinationFactor, 7);
    EXPECT_FALSE(blend.enabled);

    AlphaTestingState alphaTest;
    alphaTest.function = 0;
    renderer_->GetAlphaTestingState(alphaTest);
    EXPECT_EQ(alphaTest.function, 7);
    EXPECT_EQ(alphaTest.reference, 0.0f);
    EXPECT_FALSE(alphaTest.enabled);

    CullingState culling;
    culling.enabled = false;
    culling.face = 1;
    // The held culling state reads as enabled, yet GL_CULL_FACE stays off: the held defaults are
    // reported without having been sent.
    renderer_->GetCullingState(culling);
    EXPECT_EQ(culling.face, 0);
    EXPECT_TRUE(culling.enabled);
    EXPECT_FALSE(IsOn(GL_CULL_FACE)) << "the device keeps OpenGL's own initial state";

    FogState fog;
    fog.mode = 2;
    fog.color = Color(0, 0, 0, 0);
    renderer_->GetFogState(fog);
    EXPECT_EQ(fog.mode, 0);
    EXPECT_EQ(fog.color, Color(1, 1, 1, 1));
    EXPECT_EQ(fog.start, 0.0f);
    EXPECT_EQ(fog.end, 100.0f);
    EXPECT_EQ(fog.density, 0.0f);
    EXPECT_FALSE(fog.enabled);

    FillingState filling;
    filling.mode = 0;
    renderer_->GetFillingState(filling);
    EXPECT_EQ(filling.mode, 2);
    ShadingState shading;
    shading.mode = 0;
    renderer_->GetShadingState(shading);
    // Shading code 1 is the one the state table maps to GL_SMOOTH.
    EXPECT_EQ(shading.mode, 1);

    DepthBufferState depth;
    depth.function = 7;
    depth.testEnabled = depth.writeEnabled = false;
    renderer_->GetDepthBufferState(depth);
    // Depth code 1 is the one the state table maps to GL_LESS.
    EXPECT_EQ(depth.function, 1);
    EXPECT_TRUE(depth.testEnabled);
    EXPECT_TRUE(depth.writeEnabled);

    StencilBufferState stencil;
    stencil.function = 0;
    stencil.failOperation = stencil.depthFailOperation = stencil.passOperation = 3;
    stencil.reference = 9;
    stencil.compareMask = stencil.writeMask = 0;
    stencil.enabled = true;
    renderer_->GetStencilBufferState(stencil);
    EXPECT_EQ(stencil.function, 7);
    EXPECT_EQ(stencil.failOperation, 0);
    EXPECT_EQ(stencil.depthFailOperation, 0);
    EXPECT_EQ(stencil.passOperation, 0);
    EXPECT_EQ(stencil.reference, 0);
    // Both masks start with all 32 bits set, even though the struct was pre-filled with 0.
    EXPECT_EQ(stencil.compareMask, 0xFFFFFFFFu);
    EXPECT_EQ(stencil.writeMask, 0xFFFFFFFFu);
    EXPECT_FALSE(stencil.enabled);

    TriangleOffsetState offset;
    offset.factor = offset.units = 3.0f;
    offset.enabled = true;
    renderer_->GetTriangleOffsetState(offset);
    EXPECT_EQ(offset.factor, 0.0f);
    EXPECT_EQ(offset.units, 0.0f);
    EXPECT_FALSE(offset.enabled);

    DitheringState dither;
    dither.enabled = false;
    renderer_->GetDitheringState(dither);
    EXPECT_TRUE(dither.enabled);
    PointState point;
    point.size = 4.0f;
    renderer_->GetPointState(point);
    EXPECT_EQ(point.size, 1.0f);
    LineState line;
    line.width = 4.0f;
    renderer_->GetLineState(line);
    EXPECT_EQ(line.width, 1.0f);

    TextureUnit5State unit;
    unit.environmentMode = 0;
    unit.filter = 1;
    unit.wrapS = unit.wrapT = 2;
    unit.enabled = unit.generateCoordinates = unit.oneDimensional = true;
    renderer_->GetTextureUnit5State(unit);
    EXPECT_EQ(unit.environmentMode, 1);
    EXPECT_EQ(unit.filter, 0);
    EXPECT_EQ(unit.wrapS, 0);
    EXPECT_EQ(unit.wrapT, 0);
    EXPECT_FALSE(unit.enabled);
    EXPECT_FALSE(unit.generateCoordinates);
    EXPECT_FALSE(unit.oneDimensional);

    LightingState lighting;
    lighting.localViewer = false;
    lighting.enabled = true;
    renderer_->GetLightingState(lighting);
    EXPECT_EQ(lighting.ambient, Color(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_TRUE(lighting.localViewer);
    EXPECT_FALSE(lighting.enabled);

    NormalizeNormalsState normalize;
    normalize.enabled = true;
    renderer_->GetNormalizeNormalsState(normalize);
    EXPECT_FALSE(normalize.enabled);

    EXPECT_EQ(renderer_->GetColor(), Color(0, 0, 0, 1));
    // Primitive type 4 is the kind for which VertexCountOf gives three vertices per primitive in
    // the draw tests.
    EXPECT_EQ(renderer_->GetPrimitiveType(), 4);
    EXPECT_FALSE(renderer_->IsLineStippleEnabled());
    EXPECT_EQ(renderer_->GetLineStipplePattern(), 0xAAAA);
    EXPECT_EQ(renderer_->GetLineStippleFactor(), 1);
    ViewportRecord viewport = renderer_->GetViewport();
    EXPECT_EQ(viewport.x, 0);
    EXPECT_EQ(viewport.y, 0);
    EXPECT_EQ(viewport.width, kWidth);
    EXPECT_EQ(viewport.height, kHeight);
    EXPECT_EQ(viewport.nearDepth, 0.0f);
    EXPECT_EQ(viewport.farDepth, 1.0f);
    // All eight light slots and all 32 texture slots start empty.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(renderer_->GetLight(i));
    for (int i = 0; i < 32; ++i) EXPECT_FALSE(renderer_->GetTexture(i));
    EXPECT_EQ(IRenderer::GetInstance().Get(), renderer_.Get());

    // The fixed device settings of construction.
    GLint twoSide = 0, colorControl = 0;
    // Settings made once at construction are read from GL: two-sided lighting and separate
    // specular colour here, then smooth lines and points, multitexture and at least two texture
    // units.
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &colorControl);
    EXPECT_EQ(twoSide, 1);
    EXPECT_EQ(colorControl, GL_SEPARATE_SPECULAR_COLOR);
    EXPECT_TRUE(IsOn(GL_LINE_SMOOTH));
    EXPECT_TRUE(IsOn(GL_POINT_SMOOTH));
    EXPECT_TRUE(ogl_->IsMultitextureAvailable());
    EXPECT_GE(ogl_->GetTextureUnitCount(), 2);
}

// One row per engine code: the state set through the renderer and what
// OpenGL reports afterwards.
struct StateCase {
    // Names the row in failure messages.
    const char* what;
    // Applies one state through the renderer. It starts from a default-built state struct, so
    // fields the row does not set keep their defaults.
    std::function<void(IRenderer&)> set;
    // Read with GetDoubles and compared with expected. The size of expected sets how many values
    // are compared: 4 for colours, 2 for polygon mode front and back.
    GLenum query;
    std::vector<double> expected;
};

TEST_F(RendererTest, EachRenderStateSetIsSeenInGL) {
    // Each helper returns a closure that builds a default state, sets only the fields under test,
    // and hands it to the renderer. The codes are captured by value, so the closure outlives the
    // helper call.
    auto depth = [](int32_t f) {
        return [f](IRenderer& r) {
            DepthBufferState s;
            s.function = f;
            r.SetDepthBufferState(s);
        };
    };
    auto alpha = [](int32_t f, float ref) {
        return [f, ref](IRenderer& r) {
            AlphaTestingState s;
            s.function = f;
            s.reference = ref;
            s.enabled = true;
            r.SetAlphaTestingState(s);
        };
    };
    auto blend = [](int32_t src, int32_t dst) {
        return [src, dst](IRenderer& r) {
            AlphaBlendingState s;
            s.sourceFactor = src;
            s.destinationFactor = dst;
            s.enabled = true;
            r.SetAlphaBlendingState(s);
        };
    };
    // Reference 3 and the 0x0F and 0xF0 masks are fixed, so the reference and mask rows can read
    // them back from any stencil row.
    auto stencil = [](int32_t f, int32_t fail, int32_t zfail, int32_t pass) {
        return [=](IRenderer& r) {
            StencilBufferState s;
            s.function = f;
            s.failOperation = fail;
            s.depthFailOperation = zfail;
            s.passOperation = pass;
            s.reference = 3;
            s.compareMask = 0x0F;
            s.writeMask = 0xF0;
            s.enabled = true;
            r.SetStencilBufferState(s);
        };
    };
    auto fog = [](int32_t mode) {
        return [mode](IRenderer& r) {
            FogState s;
            s.mode = mode;
            s.color = Color(0.25f, 0.5f, 0.75f, 1.0f);
            s.start = 2.0f;
            s.end = 50.0f;
            s.density = 0.5f;
            s.enabled = true;
            r.SetFogState(s);
        };
    };
    auto filling = [](int32_t mode) {
        return [mode](IRenderer& r) {
            FillingState s;
            s.mode = mode;
            r.SetFillingState(s);
        };
    };
    auto shading = [](int32_t mode) {
        return [mode](IRenderer& r) {
            ShadingState s;
            s.mode = mode;
            r.SetShadingState(s);
        };
    };
    auto cull = [](int32_t face, bool on) {
        return [face, on](IRenderer& r) {
            CullingState s;
            s.face = face;
            s.enabled = on;
            r.SetCullingState(s);
        };
    };

    // Rows run in order on one renderer with no reset in between, so each row sets every field its
    // query reads. Out-of-range codes show what each mapping does with them: depth 8 and alpha -1
    // give GL_NEVER, blend 11 gives GL_ZERO, filling 9 gives GL_FILL and shading 7 gives GL_FLAT.
    const std::vector<StateCase> cases = {
        {"depth 0 never", depth(0), GL_DEPTH_FUNC, {GL_NEVER}},
        {"depth 1 less", depth(1), GL_DEPTH_FUNC, {GL_LESS}},
        {"depth 2 equal", depth(2), GL_DEPTH_FUNC, {GL_EQUAL}},
        {"depth 3 lequal", depth(3), GL_DEPTH_FUNC, {GL_LEQUAL}},
        {"depth 4 greater", depth(4), GL_DEPTH_FUNC, {GL_GREATER}},
        {"depth 5 gequal", depth(5), GL_DEPTH_FUNC, {GL_GEQUAL}},
        {"depth 6 notequal", depth(6), GL_DEPTH_FUNC, {GL_NOTEQUAL}},
        {"depth 7 always", depth(7), GL_DEPTH_FUNC, {GL_ALWAYS}},
        {"depth 8 is never", depth(8), GL_DEPTH_FUNC, {GL_NEVER}},
        {"depth test on", depth(1), GL_DEPTH_TEST, {1}},
        {"depth writes on", depth(1), GL_DEPTH_WRITEMASK, {1}},
        {"depth test and writes off",
         [](IRenderer& r) {
             DepthBufferState s;
             // Clears both depth flags, but only the write mask is queried; the test flag being on
             // is covered by an earlier row.
             s.testEnabled = s.writeEnabled = false;
             r.SetDepthBufferState(s);
         },
         GL_DEPTH_WRITEMASK,
         {0}},
        {"alpha 5 gequal", alpha(5, 0.5f), GL_ALPHA_TEST_FUNC, {GL_GEQUAL}},
        {"alpha 6 notequal", alpha(6, 0.5f), GL_ALPHA_TEST_FUNC, {GL_NOTEQUAL}},
        {"alpha -1 is never", alpha(-1, 0.5f), GL_ALPHA_TEST_FUNC, {GL_NEVER}},
        {"alpha reference", alpha(7, 0.5f), GL_ALPHA_TEST_REF, {0.5}},
        {"alpha test on", alpha(7, 0.5f), GL_ALPHA_TEST, {1}},
        {"blend 0 1", blend(0, 1), GL_BLEND_SRC, {GL_ZERO}},
        {"blend 1", blend(1, 0), GL_BLEND_SRC, {GL_ONE}},
        {"blend 2", blend(2, 0), GL_BLEND_SRC, {GL_SRC_COLOR}},
        {"blend 3", blend(3, 0), GL_BLEND_SRC, {GL_ONE_MINUS_SRC_COLOR}},
        {"blend 4", blend(4, 0), GL_BLEND_SRC, {GL_DST_COLOR}},
        {"blend 5", blend(5, 0), GL_BLEND_SRC, {GL_ONE_MINUS_DST_COLOR}},
        {"blend 6", blend(6, 0), GL_BLEND_SRC, {GL_SRC_ALPHA}},
        {"blend 7", blend(7, 0), GL_BLEND_SRC, {GL_ONE_MINUS_SRC_ALPHA}},
        {"blend 8", blend(8, 0), GL_BLEND_SRC, {GL_DST_ALPHA}},
        {"blend 9", blend(9, 0), GL_BLEND_SRC, {GL_ONE_MINUS_DST_ALPHA}},
        {"blend 10", blend(10, 0), GL_BLEND_SRC, {GL_SRC_ALPHA_SATURATE}},
        {"blend 11 is zero", blend(11, 0), GL_BLEND_SRC, {GL_ZERO}},
        {"blend destination 7", blend(6, 7), GL_BLEND_DST, {GL_ONE_MINUS_SRC_ALPHA}},
        {"blend on", blend(6, 7), GL_BLEND, {1}},
        {"stencil 3 lequal", stencil(3, 0, 0, 0), GL_STENCIL_FUNC, {GL_LEQUAL}},
        {"stencil on", stencil(3, 0, 0, 0), GL_STENCIL_TEST, {1}},
        {"stencil reference", stencil(3, 0, 0, 0), GL_STENCIL_REF, {3}},
        {"stencil compare mask", stencil(3, 0, 0, 0), GL_STENCIL_VALUE_MASK, {0x0F}},
        {"stencil write mask", stencil(3, 0, 0, 0), GL_STENCIL_WRITEMASK, {0xF0}},
        {"stencil op 1 zero", stencil(7, 1, 0, 0), GL_STENCIL_FAIL, {GL_ZERO}},
        {"stencil op 2 replace", stencil(7, 2, 0, 0), GL_STENCIL_FAIL, {GL_REPLACE}},
        {"stencil op 3 incr", stencil(7, 0, 3, 0), GL_STENCIL_PASS_DEPTH_FAIL, {GL_INCR}},
        {"stencil op 4 decr", stencil(7, 0, 0, 4), GL_STENCIL_PASS_DEPTH_PASS, {GL_DECR}},
        {"stencil op 5 invert", stencil(7, 5, 0, 0), GL_STENCIL_FAIL, {GL_INVERT}},
        {"stencil op 6 keep", stencil(7, 6, 0, 0), GL_STENCIL_FAIL, {GL_KEEP}},
        {"fog 0 linear", fog(0), GL_FOG_MODE, {GL_LINEAR}},
        {"fog 1 exp", fog(1), GL_FOG_MODE, {GL_EXP}},
        {"fog 5 exp2", fog(5), GL_FOG_MODE, {GL_EXP2}},
        {"fog colour", fog(0), GL_FOG_COLOR, {0.25, 0.5, 0.75, 1.0}},
        {"fog start", fog(0), GL_FOG_START, {2.0}},
        {"fog end", fog(0), GL_FOG_END, {50.0}},
        {"fog density", fog(0), GL_FOG_DENSITY, {0.5}},
        {"fog on", fog(0), GL_FOG, {1}},
        {"filling 0 point", filling(0), GL_POLYGON_MODE, {GL_POINT, GL_POINT}},
        {"filling 1 line", filling(1), GL_POLYGON_MODE, {GL_LINE, GL_LINE}},
        {"filling 9 fill", filling(9), GL_POLYGON_MODE, {GL_FILL, GL_FILL}},
        {"shading 1 smooth", shading(1), GL_SHADE_MODEL, {GL_SMOOTH}},
        {"shading 0 flat", shading(0), GL_SHADE_MODEL, {GL_FLAT}},
        {"shading 7 flat", shading(7), GL_SHADE_MODEL, {GL_FLAT}},
        {"cull 0 back", cull(0, true), GL_CULL_FACE_MODE, {GL_BACK}},
        {"cull 3 front", cull(3, true), GL_CULL_FACE_MODE, {GL_FRONT}},
        {"cull on", cull(0, true), GL_CULL_FACE, {1}},
        {"cull off", cull(0, false), GL_CULL_FACE, {0}},
        {"scissor sent while off",
         [](IRenderer& r) {
             ScissorState s;
             s.x = 1;
             s.y = 2;
             s.width = 30;
             s.height = 20;
             // The box is sent to GL even with scissoring off, so GL_SCISSOR_BOX reads 1, 2, 30,
             // 20.
             s.enabled = false;
             r.SetScissorState(s);
         },
         GL_SCISSOR_BOX,
         {1, 2, 30, 20}},
        {"colour mask",
         [](IRenderer& r) {
             ColorMaskState s;
             s.green = false;
             // Green and alpha are turned off; red and blue keep their default true, giving 1, 0,
             // 1, 0.
             s.alpha = false;
             r.SetColorMaskState(s);
         },
         GL_COLOR_WRITEMASK,
         {1, 0, 1, 0}},
        {"line width",
         [](IRenderer& r) {
             LineState s;
             s.width = 3.0f;
             r.SetLineState(s);
         },
         GL_LINE_WIDTH,
         {3.0}},
        {"point size",
         [](IRenderer& r) {
             PointState s;
             s.size = 5.0f;
             r.SetPointState(s);
         },
         GL_POINT_SIZE,
         {5.0}},
        {"dithering off",
         [](IRenderer& r) {
             DitheringState s;
             s.enabled = false;
             r.SetDitheringState(s);
         },
         GL_DITHER,
         {0}},
        {"triangle offset",
         [](IRenderer& r) {
             TriangleOffsetState s;
             s.factor = 1.5f;
             // Units 2.0 is sent, but only the factor is queried.
             s.units = 2.0f;
             s.enabled = true;
             r.SetTriangleOffsetState(s);
         },
         GL_POLYGON_OFFSET_FACTOR,
         {1.5}},
        {"triangle offset on",
         [](IRenderer& r) {
             TriangleOffsetState s;
             // Default factor and units with only the enabled flag set still turn on
             // GL_POLYGON_OFFSET_FILL.
             s.enabled = true;
             r.SetTriangleOffsetState(s);
         },
         GL_POLYGON_OFFSET_FILL,
         {1}},
        {"normalize on",
         [](IRenderer& r) {
             NormalizeNormalsState s;
             s.enabled = true;
             r.SetNormalizeNormalsState(s);
         },
         GL_NORMALIZE,
         {1}},
        {"lighting ambient",
         [](IRenderer& r) {
             LightingState s;
             s.ambient = Color(0.5f, 0.25f, 0.125f, 1.0f);
             // localViewer false reaches GL as 0, although the held default is true.
             s.localViewer = false;
             s.enabled = true;
             r.SetLightingState(s);
         },
         GL_LIGHT_MODEL_AMBIENT,
         {0.5, 0.25, 0.125, 1.0}},
        {"lighting local viewer off",
         [](IRenderer& r) {
             LightingState s;
             s.localViewer = false;
             r.SetLightingState(s);
         },
         GL_LIGHT_MODEL_LOCAL_VIEWER,
         {0}},
        {"lighting on",
         [](IRenderer& r) {
             LightingState s;
             s.enabled = true;
             r.SetLightingState(s);
         },
         GL_LIGHTING,
         {1}},
    };
    for (const StateCase& c : cases) {
        // Each row's query runs straight after its own setter, so a later row cannot hide an
        // earlier one's result.
        c.set(*renderer_);
        std::vector<double> got = GetDoubles(c.query, static_cast<int>(c.expected.size()));
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // One error check at the end covers every row, including those with out-of-range codes.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererTest, MaterialReachesBothFaces) {
    Material m(Color(0.1f, 0.2f, 0.3f, 1), Color(0.4f, 0.5f, 0.6f, 1), Color(0.7f, 0.8f, 0.9f, 1),
               Color(0.25f, 0, 0, 1), 12.0f);
    // SetMaterial must reach both faces. Each face is read back for diffuse blue 0.6, emission red
    // 0.25 and shininess 12, and the held material keeps the specular colour.
    renderer_->SetMaterial(m);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        GLfloat v[4];
        glGetMaterialfv(face, GL_DIFFUSE, v);
        EXPECT_FLOAT_EQ(v[2], 0.6f);
        glGetMaterialfv(face, GL_EMISSION, v);
        EXPECT_FLOAT_EQ(v[0], 0.25f);
        glGetMaterialfv(face, GL_SHININESS, v);
        EXPECT_FLOAT_EQ(v[0], 12.0f);
    }
    Material back(Color(), Color(), Color(), Color(), 0.0f);
    renderer_->GetMaterial(back);
    EXPECT_EQ(back.specular, Color(0.7f, 0.8f, 0.9f, 1));
}

TEST_F(RendererTest, TextureUnitStateReachesTheDeviceOnlyWithATextureBound) {
    // Nothing bound to unit 0: only the held values change.
    TextureUnit0State state;
    state.environmentMode = 2;
    state.filter = 1;
    state.wrapS = 2;
    state.wrapT = 3;
    state.enabled = true;
    renderer_->SetTextureUnit0State(state);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE) << "OpenGL's initial mode is untouched";
    TextureUnit0State back;
    renderer_->GetTextureUnit0State(back);
    EXPECT_EQ(back.environmentMode, 2);
    EXPECT_EQ(back.wrapT, 3);
    EXPECT_TRUE(back.enabled);

    // The texture is bound to unit 0, so the rows below expect each unit state to reach GL.
    auto texture = LoadTexture("missing-for-unit-state.png", false);
    renderer_->SetTexture(0, texture);
    struct Row {
        int32_t env, filter, wrapS, wrapT;
        GLint glEnv, glMag, glMin, glWrapS, glWrapT;
    };
    // The rows show the mappings. Environment 0, 1 and 2 give REPLACE, DECAL and MODULATE, and 9
    // gives BLEND. Filter 0 gives NEAREST, 1 gives LINEAR and 7 gives NEAREST, for both
    // magnification and minification, since this texture was loaded without mipmaps. Wrap 0 gives
    // REPEAT, 1 CLAMP, 2 CLAMP_TO_EDGE, 3 CLAMP_TO_BORDER and 9 CLAMP.
    const Row rows[] = {
        {0, 0, 0, 0, GL_REPLACE, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT},
        {1, 1, 1, 2, GL_DECAL, GL_LINEAR, GL_LINEAR, GL_CLAMP, GL_CLAMP_TO_EDGE},
        {2, 7, 3, 9, GL_MODULATE, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_BORDER, GL_CLAMP},
        {9, 1, 2, 1, GL_BLEND, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP},
    };
    for (const Row& r : rows) {
        state.environmentMode = r.env;
        state.filter = r.filter;
        state.wrapS = r.wrapS;
        state.wrapT = r.wrapT;
        state.enabled = true;
        renderer_->SetTextureUnit0State(state);
        GLint v = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &v);
        EXPECT_EQ(v, r.glEnv) << "env " << r.env;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
        EXPECT_EQ(v, r.glMag) << "filter " << r.filter;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
        EXPECT_EQ(v, r.glMin) << "filter " << r.filter;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
        EXPECT_EQ(v, r.glWrapS) << "wrap " << r.wrapS;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
        EXPECT_EQ(v, r.glWrapT) << "wrap " << r.wrapT;
        // With a texture bound, enabled state turns on GL_TEXTURE_2D in every row.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    }

    // Coordinate generation of a 2D target: S, T, R and Q, eye linear.
    state.generateCoordinates = true;
    renderer_->SetTextureUnit0State(state);
    for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        EXPECT_TRUE(glIsEnabled(gen));
    GLint mode = 0;
    glGetTexGeniv(GL_Q, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_EYE_LINEAR);
    state.generateCoordinates = false;
    renderer_->SetTextureUnit0State(state);
    for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        EXPECT_FALSE(glIsEnabled(gen));
    renderer_->SetTexture(0, nullptr);
}

TEST_F(RendererTest, FilterMinificationFollowsTheMipmaps) {
    auto plain = LoadTexture("filter-plain.bin", false);
    auto mipmapped = LoadTexture("filter-mipmapped.bin", true);
    ASSERT_FALSE(plain->IsMipmapped());
    ASSERT_TRUE(mipmapped->IsMipmapped());
    TextureUnit0State state;
    // Minification depends on whether the bound texture is mipmapped. Filter 0 gives NEAREST or
    // NEAREST_MIPMAP_NEAREST and filter 1 gives LINEAR or LINEAR_MIPMAP_LINEAR, while filter 2
    // gives NEAREST even with mipmaps. Magnification is not checked here.
    const struct {
        Core::Ref<ITexture> texture;
        int32_t filter;
        GLint min;
    } rows[] = {
        {plain, 0, GL_NEAREST},
        {plain, 1, GL_LINEAR},
        {mipmapped, 0, GL_NEAREST_MIPMAP_NEAREST},
        {mipmapped, 1, GL_LINEAR_MIPMAP_LINEAR},
        {mipmapped, 2, GL_NEAREST},
    };
    for (const auto& r : rows) {
        renderer_->SetTexture(0, r.texture);
        state.filter = r.filter;
        renderer_->SetTextureUnit0State(state);
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
        // The message shows both inputs, because the expected value depends on the pair.
        EXPECT_EQ(v, r.min) << "filter " << r.filter << " mipmapped " << r.texture->IsMipmapped();
    }
    renderer_->SetTexture(0, nullptr);
}

TEST_F(RendererTest, OneDimensionalUnitSetsNoWrapTAndGeneratesSFromThePlane) {
    auto texture = LoadTexture("one-dimensional.bin", false);
    renderer_->SetTexture(0, texture);
    GLint wrapT = 0;
    // T wrap is read before the unit state is set, so the later read shows that a one-dimensional
    // unit leaves the 2D texture's T wrap alone, even with wrapT 2 requested.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    renderer_->SetTexGenPlane(0.5f, 0.0f, 0.0f, 0.25f);
    TextureUnit0State state;
    state.oneDimensional = true;
    state.generateCoordinates = true;
    state.wrapT = 2;
    state.enabled = true;
    // A one-dimensional unit enables GL_TEXTURE_1D and generates only S, using the object plane
    // passed to SetTexGenPlane: 0.5 in x and 0.25 in w.
    renderer_->SetTextureUnit0State(state);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLfloat plane[4];
    glGetTexGenfv(GL_S, GL_OBJECT_PLANE, plane);
    EXPECT_FLOAT_EQ(plane[0], 0.5f);
    EXPECT_FLOAT_EQ(plane[3], 0.25f);
    GLint after = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &after);
    EXPECT_EQ(after, wrapT);
    renderer_->SetTexture(0, nullptr);
}

TEST_F(RendererTest, TextureUnitBeyondTheDeviceFallsBackToUnitZero) {
    ASSERT_LT(ogl_->GetTextureUnitCount(), 40);
    auto texture = LoadTexture("unit-fallback.bin", false);
    renderer_->SetTexture(0, texture);
    // Unit count + 1 is past the device, so the bind happens on unit 0 and unit 0 stays active.
    // Setting unit 3's state then makes unit 3 active, which needs at least four units.
    renderer_->SetTexture(ogl_->GetTextureUnitCount() + 1, texture);
    EXPECT_EQ(ogl_->GetCurrentTextureUnit(), 0);
    renderer_->SetTextureUnit3State(TextureUnit3State());
    EXPECT_EQ(ogl_->GetCurrentTextureUnit(), 3) << "llvmpipe has at least 4 units";
    renderer_->SetTexture(0, nullptr);
    // Both slots are cleared so no reference outlives the test.
    renderer_->SetTexture(ogl_->GetTextureUnitCount() + 1, nullptr);
}

TEST_F(RendererTest, SetTextureBindsAndNullUnbindsBothTargets) {
    auto texture = LoadTexture("bind-test.bin", false);
    renderer_->SetTexture(1, texture);
    EXPECT_EQ(ogl_->GetCurrentTextureUnit(), 1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture->GetGLName());
    EXPECT_EQ(renderer_->GetTexture(1).Get(), texture.Get());
    EXPECT_FALSE(renderer_->GetTexture(0));

    // A stray 1D binding is planted, so the null SetTexture is seen to unbind both the 1D and the
    // 2D target of unit 1.
    glBindTexture(GL_TEXTURE_1D, texture->GetGLName() + 100);
    renderer_->SetTexture(1, nullptr);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(RendererTest, LightsApplyByKindAndNullResetsTheLight) {
    Core::Ref<DirectionalLight> sun(new DirectionalLight());
    sun->direction = Math::Vector3D(0.0f, -1.0f, 0.0f);
    sun->diffuse = Color(0.5f, 0.5f, 0.5f, 1.0f);
    renderer_->SetLight(2, sun);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    GLfloat v[4];
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    // A directional light is sent with w 0 and its direction negated, so (0, -1, 0) reads back as
    // position (0, 1, 0, 0) under an identity modelview.
    glGetLightfv(GL_LIGHT2, GL_POSITION, v);  // eye space; the modelview is the identity
    EXPECT_FLOAT_EQ(v[1], 1.0f);
    EXPECT_FLOAT_EQ(v[3], 0.0f);
    EXPECT_EQ(renderer_->GetLight(2).Get(), sun.Get());

    Core::Ref<SpotLight> spot(new SpotLight());
    spot->cutoff = 30.0f;
    spot->exponent = 2.0f;
    spot->linearAttenuation = 0.5f;
    renderer_->SetLight(3, spot);
    glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 30.0f);
    glGetLightfv(GL_LIGHT3, GL_LINEAR_ATTENUATION, v);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    glGetLightfv(GL_LIGHT3, GL_POSITION, v);
    // A spot light is positional, so its w is 1, and its cutoff and linear attenuation reach GL as
    // set.
    EXPECT_FLOAT_EQ(v[3], 1.0f);

    // A null light disables GL_LIGHT2, empties the slot and resets its colours to black ambient
    // and white diffuse and specular.
    renderer_->SetLight(2, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    glGetLightfv(GL_LIGHT2, GL_AMBIENT, v);
    EXPECT_EQ((std::vector<float>{v[0], v[1], v[2], v[3]}), (std::vector<float>{0, 0, 0, 1}));
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, v);
    EXPECT_EQ((std::vector<float>{v[0], v[1], v[2], v[3]}), (std::vector<float>{1, 1, 1, 1}));
    glGetLightfv(GL_LIGHT2, GL_SPECULAR, v);
    EXPECT_EQ((std::vector<float>{v[0], v[1], v[2], v[3]}), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_FALSE(renderer_->GetLight(2));
}

TEST_F(RendererTest, LightIndexOutsideZeroToSevenDoesNothing) {
    Core::Ref<PointLight> lamp(new PointLight());
    // Indices -1, 8 and 100 lie outside the eight slots.
    for (int index : {-1, 8, 100}) {
        renderer_->SetLight(index, lamp);
        EXPECT_FALSE(renderer_->GetLight(index));
    }
    // A reference count of 1 shows no slot took a reference, and no GL error shows nothing out of
    // range was sent.
    EXPECT_EQ(lamp->GetRefCount(), 1) << "no slot kept the light";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererTest, ColorAndLineStippleAreStoredAndApplied) {
    renderer_->SetColor(Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(renderer_->GetColor(), Color(0.25f, 0.5f, 0.75f, 1.0f));
    // The colour is held and also sent as GL_CURRENT_COLOR.
    EXPECT_EQ(GetDoubles(GL_CURRENT_COLOR, 4), (std::vector<double>{0.25, 0.5, 0.75, 1.0}));

    renderer_->SetLineStippleEnabled(true);
    renderer_->SetLineStipplePattern(0x0F0F);
    renderer_->SetLineStippleFactor(3);
    EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
    // Pattern and factor reach GL as GL_LINE_STIPPLE_PATTERN and GL_LINE_STIPPLE_REPEAT, each read
    // as a double, and are also held for the getters.
    EXPECT_EQ(GetDoubles(GL_LINE_STIPPLE_PATTERN, 1)[0], 0x0F0F);
    EXPECT_EQ(GetDoubles(GL_LINE_STIPPLE_REPEAT, 1)[0], 3);
    EXPECT_EQ(renderer_->GetLineStipplePattern(), 0x0F0F);
    EXPECT_EQ(renderer_->GetLineStippleFactor(), 3);
}
