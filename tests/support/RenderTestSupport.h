#pragma once
// A small GL window with the renderer on it, and pixel helpers.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine_BitmapFont.h"
#include "GLDriverPin.h"
#include "Internal_OGLRenderer.h"
#include "Math_Matrix4x4.h"
#include "PAL_Window.h"
#include "Renderer_IRenderer.h"
#include "TestFiles.h"

namespace rt {

using Rgba = std::array<int, 4>;
using TestSupport::PutInt32;
using TestSupport::PutUInt16;
using TestSupport::WriteFile;
using TestSupport::WritePng;

// A shown window of width x height with the renderer on it (the global one);
// null when no window can be made. Keeps the OpenGL driver loaded.
inline Core::Ref<Renderer::IRenderer> OpenRenderer(std::unique_ptr<PAL::Window>& window, int width, int height,
                                                   bool fullScreen = false) {
    window = std::make_unique<PAL::Window>(width, height);
    if (window->GetHandle() == nullptr) return Core::Ref<Renderer::IRenderer>();
    window->SetVisible(true);
    Renderer::DisplaySettings settings(width, height);
    settings.window = window.get();
    settings.fullScreen = fullScreen;
    Core::Ref<Renderer::IRenderer> renderer = Renderer::IRenderer::Create(settings);
    TestSupport::PinGLDriver();
    return renderer;
}

// A ".fbf" metrics file: `skipped` 16-bit values, the eight header values,
// then the records that `glyph` gives for the characters 32 to 127.
inline std::vector<uint8_t> FontMetrics(const std::array<int32_t, 8>& header,
                                        const std::function<Engine::Glyph(int)>& glyph, uint32_t skipped = 0) {
    std::vector<uint8_t> b;
    PutInt32(b, static_cast<int32_t>(skipped));
    for (uint32_t i = 0; i < skipped; ++i) PutUInt16(b, 0xBEEF);
    for (int32_t h : header) PutInt32(b, h);
    for (int ch = 32; ch < 128; ++ch) {
        const Engine::Glyph g = glyph(ch);
        uint32_t bearing;
        std::memcpy(&bearing, &g.bearing, 4);
        PutUInt16(b, g.code);
        for (int32_t v : {g.width, g.advance, g.height, g.unused0, g.unused1, static_cast<int32_t>(bearing), g.spacing,
                          g.verticalOffset})
            PutInt32(b, v);
    }
    return b;
}

// A pixel of the back buffer (origin bottom left).
inline Rgba BackPixel(int x, int y) {
    uint8_t p[4] = {0, 0, 0, 0};
    GLint alignment;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return {p[0], p[1], p[2], p[3]};
}

inline Rgba Rgb(int r, int g, int b) { return {r, g, b, 255}; }

// The back buffer's width x height pixels as RGBA bytes, bottom row first.
inline std::vector<uint8_t> ReadBackFrame(int width, int height) {
    std::vector<uint8_t> frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

// Two frames of ReadBackFrame of one width hold the same bytes; otherwise
// how many pixels differ and where the first one is.
inline ::testing::AssertionResult SameFrames(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "frames of different sizes";
    int differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], 4) == 0) continue;
        if (differing++ == 0) first = i / 4;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % width << ", "
                                         << first / width << ")";
}

// The renderer on a shown window of kWidth x kHeight with an orthographic
// projection of the client area (1 unit = 1 pixel, origin bottom left).
class RendererTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override { Open(kWidth, kHeight); }
    void TearDown() override { Close(); }

    void Open(int width, int height) {
        renderer_ = OpenRenderer(window_, width, height);
        ASSERT_TRUE(renderer_) << "no window (is an X server running?)";
        ogl_ = static_cast<Renderer::OGLRenderer*>(renderer_.Get());
        Math::Matrix4x4 ortho;
        Math::Matrix4x4::MakeOrtho2D(ortho, 0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
        renderer_->SetProjectionMatrix(ortho);
    }
    void Close() {
        ogl_ = nullptr;
        renderer_.Reset();
        window_.reset();
    }

    std::unique_ptr<PAL::Window> window_;
    Core::Ref<Renderer::IRenderer> renderer_;
    Renderer::OGLRenderer* ogl_ = nullptr;
};

}  // namespace rt
