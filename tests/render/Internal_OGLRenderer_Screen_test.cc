// Renderer tests that change the display mode: they share the screen with
// the real-input tests, so they run alone among them.
#include <SDL.h>

#include "RenderTestSupport.h"

using namespace Renderer;

namespace {

// A small window in the bottom right corner.
class ScreenTest : public rt::RendererTest {
protected:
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
    window_->GetPosition(x0, y0);
    renderer_->ToggleFullScreen();
    EXPECT_TRUE(renderer_->GetDisplaySettings().fullScreen);
    EXPECT_TRUE(SDL_GetWindowFlags(window_->GetHandle()) & SDL_WINDOW_FULLSCREEN);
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
    for (int i = 0; i < 10; ++i) {
        PAL::PumpMessages();
        SDL_Delay(10);
    }
    int x1 = 0, y1 = 0;
    window_->GetPosition(x1, y1);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    int w = 0, h = 0;
    window_->GetClientSize(w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
}

TEST(FullScreenStart, ARendererAskedForFullScreenSwitchesAtConstruction) {
    std::unique_ptr<PAL::Window> window;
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
