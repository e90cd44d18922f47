/*
 * Tests the OpenGL renderer's draw calls, raster commands, viewport, matrices, clears and display
 * settings by drawing into the back buffer and reading pixels or GL state back. Most tests use the
 * rt::RendererTest fixture's renderer_. DrawTest adds four quadrant triangles, a black clear and a
 * white current colour, so a quadrant counts as drawn when its probe pixel reads white. The raster
 * tests use a 50 x 4 surface whose pixel colours encode column and row, so a probed colour tells
 * which source pixel landed there. The Present tests check that running queued raster commands
 * leaves the matrices, the matrix mode and the depth state as they were.
 */
#include <GL/gl.h>

#include <vector>

#include "RenderTestSupport.h"
#include "Renderer_GLTranslate.h"
#include "Renderer_RasterCommand.h"
#include "Renderer_Surface.h"

using namespace Renderer;

namespace {

using RendererTest = rt::RendererTest;

const rt::Rgba kBlack = rt::Rgb(0, 0, 0);
// White matches the current colour DrawTest sets, so a probe that reads kWhite was covered by
// drawn geometry.
const rt::Rgba kWhite = rt::Rgb(255, 255, 255);

// One triangle in each quadrant of the 64 x 48 client area, in the order
// bottom left, bottom right, top left, top right; (ox + 8, oy + 6) lies in
// each.
std::vector<float> QuadrantTriangles() {
    std::vector<float> v;
    const float origins[4][2] = {{0, 0}, {32, 0}, {0, 24}, {32, 24}};
    for (const auto& o : origins) {
        // Each triangle has corners (ox+2, oy+2), (ox+30, oy+2) and (ox+2, oy+22) at z 0, three
        // floats per vertex. For origin (32, 0) that gives (34,2), (62,2) and (34,22), which
        // enclose the probe (40, 6). Vertices 3k to 3k+2 form quadrant k's triangle.
        const float p[9] = {o[0] + 2, o[1] + 2, 0, o[0] + 30, o[1] + 2, 0, o[0] + 2, o[1] + 22, 0};
        v.insert(v.end(), p, p + 9);
    }
    return v;
}

// Same order as the triangles, so entry k of DrawnQuadrants answers for quadrant k: bottom left,
// bottom right, top left, top right.
const int kProbe[4][2] = {{8, 6}, {40, 6}, {8, 30}, {40, 30}};

std::vector<bool> DrawnQuadrants() {
    std::vector<bool> drawn;
    // Only an exact match with white counts as drawn; any other colour at the probe reads as
    // false.
    for (const auto& p : kProbe) drawn.push_back(rt::BackPixel(p[0], p[1]) == kWhite);
    return drawn;
}

class DrawTest : public RendererTest {
protected:
    // The clear to opaque black and the white current colour give every test a black back buffer
    // and white geometry, so DrawnQuadrants sees only what the test itself drew.
    void SetUp() override {
        RendererTest::SetUp();
        vertices_ = QuadrantTriangles();
        renderer_->ClearColorBuffer(Color(0, 0, 0, 1));
        renderer_->SetColor(Color(1, 1, 1, 1));
    }
    // The vertex and index pointers refer to test-owned arrays: vertices_, which is destroyed with
    // the fixture, and function statics. They are cleared before the base tear-down. The renderer_
    // check covers a SetUp that ended before a renderer existed.
    void TearDown() override {
        if (renderer_) {
            renderer_->SetVertexArray(nullptr);
            renderer_->SetIndexArray16(nullptr);
        }
        RendererTest::TearDown();
    }
    std::vector<float> vertices_;
};

}  // namespace

TEST_F(DrawTest, DrawIndexedRangeDrawsFromTheStartIndexWithTheStoredKind) {
    // Indices name the triangles in reverse order: 6..11 are the bottom ones.
    static const uint16_t indices[12] = {9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2};
    renderer_->SetVertexArray(vertices_.data());
    renderer_->SetIndexArray16(indices);
    renderer_->SetPrimitiveType(PrimitiveTriangles);
    // Entries 6 to 11 of the index array are read, both ends included: {3,4,5,0,1,2}. These are
    // the bottom-right and bottom-left triangles, drawn with the stored triangle kind. Six entries
    // make two triangles, which is why the end index counts.
    renderer_->DrawIndexedRange(6, 11);
    EXPECT_EQ(DrawnQuadrants(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(DrawTest, DrawIndexedWith32BitIndicesAndWithoutIndices) {
    static const uint32_t indices[6] = {9, 10, 11, 0, 1, 2};
    renderer_->SetVertexArray(vertices_.data());
    renderer_->SetIndexArray32(indices);
    // Reads the first three 32-bit entries, {9,10,11}, the top-right triangle. No kind is set in
    // this test, so the expectation holds only if the renderer's starting kind draws triangles.
    renderer_->DrawIndexed(3);
    EXPECT_EQ(DrawnQuadrants(), (std::vector<bool>{false, false, false, true}));

    // With the 32-bit index pointer cleared, DrawIndexedRange takes vertices in order. The
    // top-right triangle from the previous draw is still in the back buffer, so the expectation
    // adds bottom right to it.
    renderer_->SetIndexArray32(nullptr);
    renderer_->DrawIndexedRange(3, 5);  // vertices 3..5 directly
    EXPECT_EQ(DrawnQuadrants(), (std::vector<bool>{false, true, false, true}));
}

TEST_F(DrawTest, NothingIsDrawnWithoutVerticesOrForUnknownKinds) {
    static const uint16_t indices[3] = {0, 1, 2};
    renderer_->SetIndexArray16(indices);
    renderer_->DrawIndexed(3);  // no vertex array
    renderer_->SetVertexArray(vertices_.data());
    // Kind 3 gives no vertices: VertexCountOf(3, n) is 0 in DrawArraysCountsVerticesByKind.
    renderer_->SetPrimitiveType(3);
    renderer_->DrawIndexed(3);
    renderer_->SetPrimitiveType(PrimitiveTriangles);
    renderer_->DrawIndexed(0);
    // DrawArrays takes a kind, a first vertex and a primitive count. With kinds 3 and 7 nothing
    // may appear.
    renderer_->DrawArrays(3, 0, 4);
    renderer_->DrawArrays(7, 0, 4);
    EXPECT_EQ(DrawnQuadrants(), (std::vector<bool>{false, false, false, false}));
    // The GL error check catches any of the calls above that passed a missing array or an unknown
    // kind on to GL instead of dropping it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawTest, DrawArraysCountsVerticesByKind) {
    renderer_->SetVertexArray(vertices_.data());
    renderer_->SetPrimitiveType(PrimitiveLines);
    // Starting at vertex 3, two triangles use vertices 3 to 8, which are the bottom-right and
    // top-left triangles.
    renderer_->DrawArrays(PrimitiveTriangles, 3, 2);  // vertices 3..8; the stored kind is not consulted
    EXPECT_EQ(DrawnQuadrants(), (std::vector<bool>{false, true, true, false}));
    // VertexCountOf(kind, n) turns a primitive count into a vertex count. For n = 4 the
    // expectations give kind 0 -> 4 (one per primitive), 1 -> 8 (two each), 2 -> 5 (n + 1), 4 ->
    // 12 (three each), 5 and 6 -> 6 (n + 2), and kind 3 -> 0.
    EXPECT_EQ(VertexCountOf(0, 4), 4);
    EXPECT_EQ(VertexCountOf(1, 4), 8);
    EXPECT_EQ(VertexCountOf(2, 4), 5);
    EXPECT_EQ(VertexCountOf(4, 4), 12);
    EXPECT_EQ(VertexCountOf(5, 4), 6);
    EXPECT_EQ(VertexCountOf(6, 4), 6);
    EXPECT_EQ(VertexCountOf(3, 4), 0);
}

TEST_F(DrawTest, DrawElementsWithoutAnIndexBufferDrawsNothing) {
    renderer_->SetVertexArray(vertices_.data());
    // DrawElements needs an index array. Without one it draws nothing, whereas DrawIndexedRange
    // with no indices takes vertices in order.
    renderer_->DrawElements(PrimitiveTriangles, 0, 4);
    EXPECT_EQ(DrawnQuadrants(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(DrawTest, DrawRectangleFillsInPixels) {
    // The rectangle starting at (32, 24) covers the top-right probe (40, 30) and none of the
    // others, so its coordinates land as window pixels.
    renderer_->DrawRectangle(32, 24, 64, 48);
    EXPECT_EQ(DrawnQuadrants(), (std::vector<bool>{false, false, false, true}));
}

// ---------------------------------------------------------------- raster commands

namespace {

// 50 x 4: red = 5 x column, green = 60 x row.
Core::Ref<Surface> ColumnSurface() {
    // The surface holds 4 bytes per pixel, R, G, B, A, in 4 rows of 50 pixels laid out row after
    // row.
    Core::Ref<Surface> s(new Surface(50, 4, 0));
    auto& p = s->GetPixels();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 50; ++c) {
            uint8_t* q = &p[(r * 50 + c) * 4];
            // Red 5 * c reaches 245 at column 49 and green 60 * r reaches 180 at row 3. Both stay
            // below 256, so each pixel's colour names its column and row.
            q[0] = static_cast<uint8_t>(5 * c);
            q[1] = static_cast<uint8_t>(60 * r);
            q[2] = 0;
            q[3] = 255;
        }
    return s;
}

}  // namespace

TEST_F(RendererTest, DrawSurfaceClipsAtTheViewportAndAdvancesTheSource) {
    renderer_->ClearColorBuffer(Color(0, 0, 1, 1));
    // The arguments are surface, destination x and y, source x and y, width, height, horizontal
    // flip and vertical flip. At x = -10 the first 10 source columns fall left of the viewport.
    // They must be skipped in the source rather than squeezed, so device column 0 shows source
    // column 10 (red 50) and column 39 shows source column 49, row 3 (245, 180).
    DrawSurfaceCommand command(ColumnSurface(), -10, 0, 0, 0, 50, 4, false, false);
    command.Execute(*renderer_);
    // 40 columns drawn, starting 10 columns into the source.
    EXPECT_EQ(rt::BackPixel(0, 0), rt::Rgb(50, 0, 0));
    EXPECT_EQ(rt::BackPixel(39, 3), rt::Rgb(245, 180, 0));
    // Column 40 and row 4 lie past the surface's right and top edges, so the blue clear remains
    // there. Row 0 of the source lands at y 0, so rows run upward without a flip.
    EXPECT_EQ(rt::BackPixel(40, 0), rt::Rgb(0, 0, 255));
    EXPECT_EQ(rt::BackPixel(0, 4), rt::Rgb(0, 0, 255));
}

TEST_F(RendererTest, DrawSurfaceTable) {
    struct Case {
        const char* what;
        int x, y, sx, sy, w, h;
        bool flipH, flipV;
        int probeX, probeY;
        rt::Rgba expected;
    };
    const rt::Rgba blue = rt::Rgb(0, 0, 255);
    // Traces: "source offset" puts source (3,1) at (5,5), giving red 15 and green 60. "Clipped at
    // the bottom" with y = -2 drops rows 0 and 1, so device row 0 shows row 2 (green 120).
    // "Clipped at the right" at x = 40 keeps 24 columns, so column 63 shows source column 23 (red
    // 115). The horizontal flip of 10 columns puts column 9 (red 45) at x 0. The vertical flip of
    // 4 rows puts row 3 (green 180) at y 0.
    const Case cases[] = {
        {"plain", 5, 5, 0, 0, 50, 4, false, false, 5, 5, rt::Rgb(0, 0, 0)},
        {"source offset", 5, 5, 3, 1, 10, 2, false, false, 5, 5, rt::Rgb(15, 60, 0)},
        {"source clipped to the surface", 0, 10, 45, 0, 20, 1, false, false, 5, 10, blue},
        {"clipped at the bottom", 0, -2, 0, 0, 50, 4, false, false, 0, 0, rt::Rgb(0, 120, 0)},
        {"clipped at the right", 40, 0, 0, 0, 50, 1, false, false, 63, 0, rt::Rgb(115, 0, 0)},
        {"horizontal flip", 0, 0, 0, 0, 10, 1, true, false, 0, 0, rt::Rgb(45, 0, 0)},
        {"vertical flip", 0, 0, 0, 0, 10, 4, false, true, 0, 0, rt::Rgb(0, 180, 0)},
        {"outside on the left", -60, 0, 0, 0, 50, 4, false, false, 0, 0, blue},
        {"outside above", 0, 48, 0, 0, 50, 4, false, false, 0, 47, blue},
        {"negative source", 0, 0, -5, 0, 10, 1, false, false, 0, 0, blue},
        {"source beyond the surface", 0, 0, 60, 0, 10, 1, false, false, 0, 0, blue},
    };
    // Each case starts from a fresh blue clear and a new surface. For "source clipped to the
    // surface", columns 45 onward are requested but only 45 to 49 exist, so (5,10), which would be
    // column 50, stays blue. The off-viewport and bad-source cases must leave the probe blue.
    for (const Case& c : cases) {
        renderer_->ClearColorBuffer(Color(0, 0, 1, 1));
        DrawSurfaceCommand command(ColumnSurface(), c.x, c.y, c.sx, c.sy, c.w, c.h, c.flipH, c.flipV);
        command.Execute(*renderer_);
        EXPECT_EQ(rt::BackPixel(c.probeX, c.probeY), c.expected) << c.what;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererTest, PresentWithAnEmptyQueueChangesNoMatrix) {
    Math::Matrix4x4 world;
    Math::Matrix4x4::MakeTranslation(world, 3, 4, 5);
    renderer_->SetWorldMatrix(world);
    GLfloat before[16], projectionBefore[16], after[16], projectionAfter[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    GLint modeBefore = 0, modeAfter = 0;
    glGetIntegerv(GL_MATRIX_MODE, &modeBefore);
    // With no raster command queued, Present must leave the modelview (here a 3, 4, 5
    // translation), the projection and the current matrix mode exactly as they were.
    renderer_->Present();
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetIntegerv(GL_MATRIX_MODE, &modeAfter);
    EXPECT_EQ(std::vector<float>(before, before + 16), std::vector<float>(after, after + 16));
    EXPECT_EQ(std::vector<float>(projectionBefore, projectionBefore + 16),
              std::vector<float>(projectionAfter, projectionAfter + 16));
    EXPECT_EQ(modeBefore, modeAfter);
}

TEST_F(RendererTest, PresentRestoresDepthStateAndMatricesAfterRasterCommands) {
    DepthBufferState depth;
    depth.function = CompareGreater;
    renderer_->SetDepthBufferState(depth);
    // DrawSurface through the renderer goes onto the queue that Present runs. Afterwards the depth
    // function and test, the projection and the modelview matrix mode must be back as they were
    // before.
    renderer_->DrawSurface(ColumnSurface(), 0, 0, 0, 0, 50, 4, false, false);
    GLfloat projectionBefore[16], projectionAfter[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    renderer_->Present();
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    EXPECT_EQ(std::vector<float>(projectionBefore, projectionBefore + 16),
              std::vector<float>(projectionAfter, projectionAfter + 16));
    DepthBufferState back;
    renderer_->GetDepthBufferState(back);
    EXPECT_EQ(back.function, CompareGreater);
    EXPECT_TRUE(back.testEnabled);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

namespace {

// 30 x 20: rows of 90 bytes, padded.
class SmallWindowTest : public rt::RendererTest {
protected:
    // Calls Open(30, 20) instead of the base SetUp, so window and renderer are 30 x 20.
    void SetUp() override { Open(30, 20); }
};

rt::Rgba ShownPixel(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    // Row stride is the RGB width rounded up to a multiple of 4 bytes: 30 * 3 = 90, and (90 + 3) /
    // 4 * 4 = 92. Pixel (x, y) starts at y * row + 3x.
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const uint8_t* p = &rgb[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x) * 3];
    return rt::Rgb(p[0], p[1], p[2]);
}

}  // namespace

TEST_F(SmallWindowTest, ReadPixelsAfterPresentShowsTheFrameWithItsRasterCommands) {
    Core::Ref<Surface> patch(new Surface(8, 8, 0));
    for (std::size_t i = 0; i < patch->GetPixels().size(); i += 4) {
        // Every pixel gets green 255 and alpha 255. Bytes i and i + 2 keep what the surface holds.
        patch->GetPixels()[i + 1] = 255;
        patch->GetPixels()[i + 3] = 255;
    }
    const std::size_t size = IRenderer::GetReadPixelsSize(30, 20);
    EXPECT_EQ(size, 92u * 20u) << "rows of 90 bytes padded to 92";
    std::vector<uint8_t> rgb;
    renderer_->ClearColorBuffer(Color(1, 0, 0, 1));
    // The 8 x 8 patch at (4, 4) covers pixels 4 to 11, so (6, 6) is green and (12, 12), just past
    // it, is red.
    renderer_->DrawSurface(patch, 4, 4, 0, 0, 8, 8, false, false);
    renderer_->Present();
    // The buffer is 16 bytes longer than GetReadPixelsSize and filled with 0xAB. If rgb[size]
    // still holds 0xAB, ReadPixels wrote no more than size bytes.
    rgb.assign(size + 16, 0xAB);
    renderer_->ReadPixels(rgb.data());
    EXPECT_EQ(ShownPixel(rgb, 30, 0, 0), rt::Rgb(255, 0, 0));
    EXPECT_EQ(ShownPixel(rgb, 30, 29, 19), rt::Rgb(255, 0, 0));
    EXPECT_EQ(ShownPixel(rgb, 30, 6, 6), rt::Rgb(0, 255, 0));
    EXPECT_EQ(ShownPixel(rgb, 30, 12, 12), rt::Rgb(255, 0, 0));
    EXPECT_EQ(rgb[size], 0xAB) << "nothing written past the rows";
}

// ---------------------------------------------------------------- viewport and matrices

TEST_F(RendererTest, GetViewportReportsTheDevice) {
    // The first read returns the set rectangle and depth range. After a direct glViewport the next
    // read reports 1, 2, 3, 4, so GetViewport takes the rectangle from GL rather than from the
    // stored record.
    renderer_->SetViewport({4, 6, 20, 10, 0.25f, 0.75f});
    ViewportRecord v = renderer_->GetViewport();
    EXPECT_EQ(v.x, 4);
    EXPECT_EQ(v.width, 20);
    EXPECT_FLOAT_EQ(v.nearDepth, 0.25f);
    EXPECT_FLOAT_EQ(v.farDepth, 0.75f);
    glViewport(1, 2, 3, 4);
    v = renderer_->GetViewport();
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.width, 3);
    EXPECT_EQ(v.height, 4);
}

TEST_F(RendererTest, WorldViewIsViewTimesWorld) {
    Math::Matrix4x4 world, view, expected;
    Math::Matrix4x4::MakeTranslation(world, 10, 0, 0);
    Math::Matrix4x4::MakeScale(view, 2, 2, 2);
    renderer_->SetWorldMatrix(world);
    renderer_->SetViewMatrix(view);
    // Multiply writes view * world into expected. With a scale of 2 and a translation of 10, the
    // translation slot m[12] becomes 20.
    view.Multiply(expected, world);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(std::vector<float>(m, m + 16), std::vector<float>(expected.m, expected.m + 16));
    EXPECT_FLOAT_EQ(m[12], 20.0f) << "the translation is scaled by the view";
    EXPECT_EQ(renderer_->GetWorldMatrix().m[12], 10.0f);
    EXPECT_EQ(renderer_->GetViewMatrix().m[0], 2.0f);

    Math::Matrix4x4 texture;
    Math::Matrix4x4::MakeTranslation(texture, 0.5f, 0, 0);
    // SetTextureMatrix(1, ...) leaves unit 1 active, so GL_TEXTURE_MATRIX reads unit 1's matrix.
    // Unit 0's held matrix keeps translation 0.
    renderer_->SetTextureMatrix(1, texture);
    EXPECT_EQ(ogl_->GetCurrentTextureUnit(), 1);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.5f);
    EXPECT_EQ(renderer_->GetTextureMatrix(1).m[12], 0.5f);
    EXPECT_EQ(renderer_->GetTextureMatrix(0).m[12], 0.0f);
}

TEST_F(RendererTest, ProjectAndUnprojectThroughTheStoredMatricesAndViewport) {
    Math::Vector3D out(-1, -1, -1);
    // Under the fixture's stored matrices and viewport, (16, 12, 0) projects to window (16, 12)
    // with depth 0.5. Unproject of that result returns the same point within 1e-4.
    ASSERT_TRUE(renderer_->Project(out, Math::Vector3D(16, 12, 0)));
    EXPECT_FLOAT_EQ(out.x, 16.0f);
    EXPECT_FLOAT_EQ(out.y, 12.0f);
    EXPECT_FLOAT_EQ(out.z, 0.5f);
    Math::Vector3D back;
    ASSERT_TRUE(renderer_->Unproject(back, out));
    EXPECT_NEAR(back.x, 16.0f, 1e-4);
    EXPECT_NEAR(back.y, 12.0f, 1e-4);

    Math::Matrix4x4 singular;
    // A zero scale makes the projection singular. Unproject must then return false and leave its
    // output vector unchanged.
    Math::Matrix4x4::MakeScale(singular, 0, 0, 0);
    renderer_->SetProjectionMatrix(singular);
    Math::Vector3D untouched(7, 8, 9);
    EXPECT_FALSE(renderer_->Unproject(untouched, Math::Vector3D(1, 1, 0)));
    EXPECT_EQ(untouched.x, 7.0f);
    EXPECT_EQ(untouched.z, 9.0f);
}

TEST_F(RendererTest, ClearsFillTheirBuffers) {
    DepthBufferState depth;
    depth.function = CompareLess;
    renderer_->SetDepthBufferState(depth);
    StencilBufferState stencil;
    renderer_->SetStencilBufferState(stencil);
    renderer_->ClearBuffers(Color(0, 1, 0, 1), 0.5f, 3);
    EXPECT_EQ(rt::BackPixel(10, 10), rt::Rgb(0, 255, 0));
    GLfloat d = 0;
    // Depth and stencil are read straight from GL, so these checks see the cleared buffers
    // themselves, not any held values.
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    EXPECT_NEAR(d, 0.5f, 1e-6);
    GLint s = 0;
    glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_INT, &s);
    EXPECT_EQ(s, 3);
    // Each single-buffer clear changes only its own buffer. Colour and stencil are read back; the
    // depth clear is only called.
    renderer_->ClearColorBuffer(Color(1, 0, 0, 1));
    renderer_->ClearStencilBuffer(5);
    renderer_->ClearDepthBuffer(1.0f);
    EXPECT_EQ(rt::BackPixel(10, 10), rt::Rgb(255, 0, 0));
    glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_INT, &s);
    EXPECT_EQ(s, 5);
}

TEST_F(RendererTest, DisplaySettingsAreStoredAndAppliedLater) {
    DisplaySettings s = renderer_->GetDisplaySettings();
    EXPECT_EQ(s.width, kWidth);
    EXPECT_EQ(s.depthBits, 24);
    EXPECT_EQ(s.stencilBits, 8);
    EXPECT_EQ(s.window, window_.get());
    s.width = 100;
    // SetDisplaySettings only stores the settings: the width reads back as 100, while the viewport
    // keeps kWidth.
    renderer_->SetDisplaySettings(s);
    EXPECT_EQ(renderer_->GetDisplaySettings().width, 100);
    EXPECT_EQ(renderer_->GetViewport().width, kWidth) << "nothing applied";
    // GetConstantTriple returns false, 1, false on a new renderer.
    ConstantTriple t = renderer_->GetConstantTriple();
    EXPECT_FALSE(t.first);
    EXPECT_EQ(t.second, 1);
    EXPECT_FALSE(t.third);
    renderer_->SetVSyncEnabled(true);
    EXPECT_TRUE(renderer_->IsVSyncEnabled()) << "a refused swap interval is not an error";
}

TEST(RendererGlobal, TheGlobalRendererGoesWithItsRenderer) {
    std::unique_ptr<PAL::Window> window;
    // Creating a renderer makes it IRenderer::GetInstance and enables extension queries.
    // IsExtensionSupported matches whole names, so the truncated name fails. Once the test's
    // reference is reset, the instance is empty and queries return false.
    auto renderer = rt::OpenRenderer(window, 32, 32);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(IRenderer::GetInstance().Get(), renderer.Get());
    EXPECT_TRUE(IsExtensionSupported("GL_ARB_multitexture"));
    EXPECT_FALSE(IsExtensionSupported("GL_ARB_multitextur"));
    renderer.Reset();
    EXPECT_FALSE(IRenderer::GetInstance());
    EXPECT_FALSE(IsExtensionSupported("GL_ARB_multitexture"));
}
