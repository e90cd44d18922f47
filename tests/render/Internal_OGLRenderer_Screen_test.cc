// Renderer tests that change the display mode: they share the screen with
// the real-input tests, so they run alone among them.
#include <GL/gl.h>
#include <SDL.h>

#include "Core_Clock.h"
#include "HangBound.h"
#include "PAL_Display.h"
#include "RenderTestSupport.h"
#include "Renderer_Surface.h"

using namespace Renderer;

namespace {

// A small window in the bottom right corner.
class ScreenTest : public rt::RendererTest {
protected:
    // Opens a 30 x 20 window and moves it to (980, 730). It then pumps events 20 times, 5 ms
    // apart, so the move is handled before any test reads the position.
    void SetUp() override {
        Open(30, 20);
        window_->SetPosition(980, 730);
        for (int i = 0; i < 20; ++i) {
            PAL::PumpMessages();
            SDL_Delay(5);
        }
    }
};

}  // namespace

TEST_F(ScreenTest, ToggleFullScreenTwiceRestoresTheWindow) {
    int x0 = 0, y0 = 0;
    // The position before the first toggle is where the window must return to.
    window_->GetPosition(x0, y0);
    renderer_->ToggleFullScreen();
    EXPECT_TRUE(renderer_->GetDisplaySettings().fullScreen);
    EXPECT_TRUE(SDL_GetWindowFlags(window_->GetHandle()) & SDL_WINDOW_FULLSCREEN);
    // Three presented frames in full screen, with events pumped between them, let the mode switch
    // settle before switching back.
    for (int i = 0; i < 3; ++i) {
        renderer_->ClearColorBuffer(Color(0, 0, 0, 1));
        renderer_->Present();
        PAL::PumpMessages();
        SDL_Delay(20);
    }
    renderer_->ToggleFullScreen();
    EXPECT_FALSE(renderer_->GetDisplaySettings().fullScreen);
    EXPECT_FALSE(SDL_GetWindowFlags(window_->GetHandle()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(SDL_GetWindowFlags(window_->GetHandle()) & SDL_WINDOW_BORDERLESS) << "decorated again";
    EXPECT_FALSE(SDL_GetWindowFlags(window_->GetHandle()) & SDL_WINDOW_ALWAYS_ON_TOP);
    // The window manager puts the window back in its own time.
    int x1 = 0, y1 = 0, w = 0, h = 0;
    // Polls until both the position and the 30 x 20 client size match the start, or until
    // TestSupport::kHangMs has passed. The expectations after the loop report whichever value
    // never matched.
    const double end = Core::GetTimeMilliseconds() + TestSupport::kHangMs;
    do {
        PAL::PumpMessages();
        SDL_Delay(10);
        window_->GetPosition(x1, y1);
        window_->GetClientSize(w, h);
    } while ((x1 != x0 || y1 != y0 || w != 30 || h != 20) && Core::GetTimeMilliseconds() < end);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
}

TEST(FullScreenStart, ARendererAskedForFullScreenSwitchesAtConstruction) {
    std::unique_ptr<PAL::Window> window;
    // The last argument asks for full screen at construction. The renderer's settings, the window
    // flag and the adapter must all report full screen straight away, and one toggle must clear
    // both the flag and the adapter's state.
    auto renderer = rt::OpenRenderer(window, 40, 30, true);
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->GetDisplaySettings().fullScreen) << "the screen's one mode passes the test change";
    EXPECT_TRUE(SDL_GetWindowFlags(window->GetHandle()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(Adapter::GetInstance()->IsFullScreenActive());
    renderer->ToggleFullScreen();
    EXPECT_FALSE(SDL_GetWindowFlags(window->GetHandle()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(Adapter::GetInstance()->IsFullScreenActive());
    renderer.Reset();
}

// In full screen a picture of half the screen's size is drawn at factor 2
// over the whole screen: viewports, scissor boxes and raster images count
// the picture's pixels.
TEST(FullScreenPicture, APictureSmallerThanTheScreenIsScaledToFillIt) {
    PAL::DisplayMode screen;
    ASSERT_TRUE(PAL::EnsureVideo() && PAL::GetDesktopDisplayMode(screen));
    // Half the screen must be a whole number of pixels, so screens with an odd size skip the test.
    if (screen.width % 2 != 0 || screen.height % 2 != 0) GTEST_SKIP() << "the screen's size is odd";
    const int width = screen.width / 2, height = screen.height / 2;
    std::unique_ptr<PAL::Window> window;
    auto renderer = rt::OpenRenderer(window, width, height, true);
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->GetDisplaySettings().fullScreen);
    auto* ogl = static_cast<OGLRenderer*>(renderer.Get());
    // The window manager gives the window the screen; the back buffer
    // follows after a swap.
    const Core::PixelRect whole{0, 0, screen.width, screen.height};
    const double end = Core::GetTimeMilliseconds() + TestSupport::kHangMs;
    // Presents in a loop until the picture's placement covers the whole screen or the time bound
    // passes. Each swap lets the back buffer follow the window's new size.
    while (ogl->GetPictureFit().GetPlacement() != whole && Core::GetTimeMilliseconds() < end) {
        PAL::PumpMessages();
        renderer->Present();
        SDL_Delay(20);
    }
    ASSERT_EQ(ogl->GetPictureFit().GetPlacement(), whole);
    renderer->Present();

    // A viewport of width x height in picture pixels becomes the full screen in device pixels,
    // while GetViewport reads it back in picture pixels.
    renderer->SetViewport({0, 0, width, height, 0.0f, 1.0f});
    GLint device[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, device);
    EXPECT_EQ(device[2], screen.width);
    EXPECT_EQ(device[3], screen.height);
    EXPECT_EQ(renderer->GetViewport().width, width);

    // A blue clear of the whole picture, then red inside the scissor box. Scissoring is turned off
    // before DrawSurface, so the image is not clipped by the box.
    renderer->ClearColorBuffer(Color(0, 0, 1, 1));
    renderer->SetScissorState(ScissorState(10, 10, 20, 20, true));
    renderer->ClearColorBuffer(Color(1, 0, 0, 1));
    renderer->SetScissorState(ScissorState(0, 0, 640, 480, false));
    Core::Ref<Surface> white(new Surface(4, 4, 0));
    for (uint8_t& byte : white->GetPixels()) byte = 0xFF;
    renderer->DrawSurface(white, 100, 100, 0, 0, 4, 4, false, false);
    renderer->Present();
    const rt::Rgba blue = rt::Rgb(0, 0, 255), red = rt::Rgb(255, 0, 0), whiteRgb = rt::Rgb(255, 255, 255);
    EXPECT_EQ(rt::BackPixel(20, 20), red) << "the box's first pixel, 10 * 2";
    EXPECT_EQ(rt::BackPixel(59, 59), red) << "its last, 30 * 2 - 1";
    EXPECT_EQ(rt::BackPixel(60, 60), blue);
    EXPECT_EQ(rt::BackPixel(19, 19), blue);
    EXPECT_EQ(rt::BackPixel(200, 200), whiteRgb) << "the image from 100 * 2";
    EXPECT_EQ(rt::BackPixel(207, 207), whiteRgb) << "4 pixels zoomed to 8";
    EXPECT_EQ(rt::BackPixel(208, 200), blue);
    // Toggling back before the reset returns the screen to its desktop mode for the tests that
    // follow.
    renderer->ToggleFullScreen();
    renderer.Reset();
}
