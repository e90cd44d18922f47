#pragma once
// The fixture of the GUI tests: a GUI on an 800 x 600 window
// (GuiHarness.h), with helpers to read what a frame queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "Internal_RenderQueue.h"
#include "RenderTestSupport.h"

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gui_.Open()) << "no window or assets (is an X server running?)"; }
    void TearDown() override { gui_.Close(); }

    const Core::Vector<Core::Ref<Engine::ScreenObject>>& Queued() { return gui_.Queue().GetScreenObjects(); }
    // Whether the frame queued this object.
    bool IsQueued(const Engine::ScreenObject* object) {
        for (const auto& queued : Queued())
            if (queued.Get() == object) return true;
        return false;
    }
    static rt::Rgba Pixel(int x, int y) { return rt::BackPixel(x, y); }
    // A colour as the back buffer holds it (RGB bytes of the 0..1 components).
    static rt::Rgba Bytes(const Renderer::Color& c) {
        auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
        return {byte(c.r), byte(c.g), byte(c.b), 255};
    }
    static rt::Rgba Bytes(std::array<uint8_t, 4> c) { return {c[0], c[1], c[2], 255}; }

    TestSupport::GuiHarness gui_;
};

// Channels within `tolerance` of each other (alpha ignored).
inline ::testing::AssertionResult NearColor(const rt::Rgba& actual, const rt::Rgba& expected, int tolerance = 2) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") instead of (" << expected[0]
                   << ", " << expected[1] << ", " << expected[2] << ")";
    }
    return ::testing::AssertionSuccess();
}
