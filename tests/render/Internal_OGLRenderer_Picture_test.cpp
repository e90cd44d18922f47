// The renderer's picture on a window whose surface is larger than it: a
// 100 x 100 picture, unscaled, centred on a 200 x 100 window, so its
// placement is columns 50 to 149 with bars of 50 columns on either side.
#include <GL/gl.h>

#include "RenderTestSupport.h"
#include "Renderer_Surface.h"

using namespace Renderer;

namespace {

const rt::Rgba kBlack = rt::Rgb(0, 0, 0);
const rt::Rgba kRed = rt::Rgb(255, 0, 0);
const rt::Rgba kGreen = rt::Rgb(0, 255, 0);
constexpr int kLeft = 50;  // the placement's first column

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<PAL::Window>(200, 100);
        ASSERT_NE(window_->GetHandle(), nullptr) << "no window (is an X server running?)";
        window_->SetVisible(true);
        DisplaySettings settings(100, 100);
        settings.window = window_.get();
        renderer_ = IRenderer::Create(settings);
        TestSupport::PinGLDriver();
        ogl_ = static_cast<OGLRenderer*>(renderer_.Get());
        Math::Matrix4x4 ortho;
        Math::Matrix4x4::MakeOrtho2D(ortho, 0.0f, 100.0f, 0.0f, 100.0f);
        renderer_->SetProjectionMatrix(ortho);
        // The bars hold whatever the new window held until the first Present.
        renderer_->Present();
    }
    void TearDown() override {
        renderer_.Reset();
        window_.reset();
    }

    std::unique_ptr<PAL::Window> window_;
    Core::Ref<IRenderer> renderer_;
    OGLRenderer* ogl_ = nullptr;
};

}  // namespace

TEST_F(PictureTest, ThePictureIsDrawnCentredWithBlackBars) {
    ASSERT_EQ(ogl_->GetPictureFit().GetPlacement(), (Core::PixelRect{kLeft, 0, 100, 100}));
    renderer_->ClearColorBuffer(Color(1, 0, 0, 1));
    renderer_->Present();
    EXPECT_EQ(rt::BackPixel(kLeft, 50), kRed) << "the picture's first column";
    EXPECT_EQ(rt::BackPixel(kLeft + 99, 50), kRed) << "its last column";
    EXPECT_EQ(rt::BackPixel(kLeft - 1, 50), kBlack) << "a clear of the whole display stays off the left bar";
    EXPECT_EQ(rt::BackPixel(kLeft + 100, 50), kBlack) << "and off the right bar";

    // Drawing in picture pixels lands in the placement: a quad over the
    // picture's columns 0 to 9 and rows 0 to 9.
    renderer_->SetColor(Color(0, 1, 0, 1));
    renderer_->DrawRectangle(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(rt::BackPixel(kLeft + 5, 5), kGreen);
    EXPECT_EQ(rt::BackPixel(kLeft + 10, 5), kRed);
}

TEST_F(PictureTest, ViewportsAndScissorBoxesCountPicturePixels) {
    renderer_->SetViewport({10, 20, 30, 40, 0.0f, 1.0f});
    GLint device[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, device);
    EXPECT_EQ(device[0], kLeft + 10) << "moved onto the placement";
    EXPECT_EQ(device[1], 20);
    const ViewportRecord read = renderer_->GetViewport();
    EXPECT_EQ(read.x, 10) << "read back as it was set";
    EXPECT_EQ(read.y, 20);
    EXPECT_EQ(read.width, 30);
    EXPECT_EQ(read.height, 40);

    renderer_->SetViewport({0, 0, 100, 100, 0.0f, 1.0f});
    renderer_->ClearColorBuffer(Color(1, 0, 0, 1));
    // A scissor box that reaches past the picture's left edge is cut there.
    renderer_->SetScissorState(ScissorState(-20, 0, 30, 10, true));
    renderer_->ClearColorBuffer(Color(0, 1, 0, 1));
    ScissorState held;
    renderer_->GetScissorState(held);
    EXPECT_EQ(held.x, -20) << "the held box is the caller's";
    renderer_->SetScissorState(ScissorState(0, 0, 640, 480, false));
    renderer_->Present();
    EXPECT_EQ(rt::BackPixel(kLeft + 5, 5), kGreen);
    EXPECT_EQ(rt::BackPixel(kLeft + 5, 15), kRed) << "above the box";
    EXPECT_EQ(rt::BackPixel(kLeft - 5, 5), kBlack) << "the bar, where the box reached";
}

TEST_F(PictureTest, AForeignViewportReadsBackInPicturePixels) {
    glViewport(kLeft + 4, 6, 8, 10);
    const ViewportRecord read = renderer_->GetViewport();
    EXPECT_EQ(read.x, 4);
    EXPECT_EQ(read.y, 6);
    EXPECT_EQ(read.width, 8);
    EXPECT_EQ(read.height, 10);
}

TEST_F(PictureTest, RasterImagesLandInThePlacement) {
    renderer_->ClearColorBuffer(Color(1, 0, 0, 1));
    Core::Ref<Surface> white(new Surface(4, 4, 0));
    for (uint8_t& byte : white->GetPixels()) byte = 0xFF;
    renderer_->DrawSurface(white, 0, 0, 0, 0, 4, 4, false, false);
    renderer_->Present();
    EXPECT_EQ(rt::BackPixel(kLeft, 0), rt::Rgb(255, 255, 255));
    EXPECT_EQ(rt::BackPixel(kLeft + 3, 3), rt::Rgb(255, 255, 255));
    EXPECT_EQ(rt::BackPixel(kLeft + 4, 0), kRed);
    EXPECT_EQ(rt::BackPixel(kLeft - 1, 0), kBlack);
}
