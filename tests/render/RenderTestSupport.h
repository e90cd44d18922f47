#pragma once
// A small GL window with the renderer on it, and pixel helpers.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Internal_OGLRenderer.h"
#include "Math_Matrix4x4.h"
#include "PAL_Window.h"
#include "Renderer_IRenderer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rt {

using Rgba = std::array<int, 4>;

// Keeps the OpenGL driver module loaded until the process ends. The X display
// closes (and the driver is unloaded) before the leak checker runs; leaks in
// an unloaded module cannot be attributed to it, so its suppression would not
// apply.
inline void PinGLDriver() {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos ||
                name.find("libGLX_mesa") != std::string::npos)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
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

// Writes RGBA pixels (rows top first) as a PNG.
inline bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

// Writes raw bytes to a file.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline void PutInt32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
inline void PutUInt16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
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
        window_ = std::make_unique<PAL::Window>(width, height);
        ASSERT_NE(window_->GetHandle(), nullptr) << "no window (is an X server running?)";
        window_->SetVisible(true);
        Renderer::DisplaySettings settings(width, height);
        settings.window = window_.get();
        renderer_ = Renderer::IRenderer::Create(settings);
        ogl_ = static_cast<Renderer::OGLRenderer*>(renderer_.Get());
        PinGLDriver();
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
