// Generated sprites and a line of generated text drawn by the engine under
// Xvfb: every opaque pixel of the chosen frames and every fully covered pixel
// of the glyphs must reach the screen where the engine's frame order and
// text layout put it. The frame is written to "resgen_sprites_and_text.png"
// in the test's working folder for a person to look at.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Engine_BitmapFont.h"
#include "Engine_Camera.h"
#include "Engine_SceneGraph.h"
#include "Engine_Sprite.h"
#include "Engine_Text.h"
#include "Engine_TransformationGroup.h"
#include "Engine_Viewport.h"
#include "Internal_TextureOGL.h"
#include "Orvane_SpriteAnimation.h"
#include "PAL_Image.h"
#include "RenderTestSupport.h"
#include "ResgenTestSupport.h"
#include "TestMatrices.h"

using namespace ResgenTest;

namespace {

constexpr int kW = 400;
constexpr int kH = 240;

class GeneratedDrawing : public rt::RendererTest {
protected:
    void SetUp() override {
        Open(kW, kH);
        scene_ = new Engine::SceneGraph(renderer_.Get());
        Core::Ref<Engine::TransformationGroup> cameraGroup(new Engine::TransformationGroup());
        camera_ = new Engine::Camera(Engine::kPixelCameraFov, 1.0f, 10000.0f);
        cameraGroup->AddChild(camera_);
        // The z = 0 plane seen one unit to one pixel, origin bottom left.
        const float distance = Engine::PixelCameraDistance(kH);
        cameraGroup->SetTransformation(rt::Translation(kW / 2.0f, kH / 2.0f, distance));
        scene_->AddChild(cameraGroup);
        viewport_ = new Engine::Viewport(0, 0, kW, kH, 0);
        viewport_->SetClearColor(Renderer::Color(0, 0, 0, 1));
    }
    void TearDown() override {
        viewport_.Reset();
        camera_.Reset();
        scene_.Reset();
        Close();
    }

    void Place(const Core::Ref<Engine::Node>& node, float x, float y) {
        Core::Ref<Engine::TransformationGroup> group(new Engine::TransformationGroup());
        group->SetTransformation(rt::Translation(x, y, 0.0f));
        group->AddChild(node);
        scene_->AddChild(group);
    }

    // Draws one frame; returns the back buffer, rows bottom first.
    std::vector<uint8_t> Frame() {
        scene_->MakeCurrentAndUpdate(0.0f);
        scene_->SetViewCount(1);
        scene_->SetViewIndex(0);
        scene_->RenderView(camera_, viewport_);
        std::vector<uint8_t> pixels(static_cast<std::size_t>(kW) * kH * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    Core::Ref<Engine::SceneGraph> scene_;
    Core::Ref<Engine::Camera> camera_;
    Core::Ref<Engine::Viewport> viewport_;
};

const uint8_t* At(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
}

bool Near(const uint8_t* a, const uint8_t* b) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(a[k] - b[k]) > 3) return false;
    return true;
}

struct Shown {
    const char* name;
    int frame;
    float x, y;  // the sprite's centre on the screen
};

TEST_F(GeneratedDrawing, SpritesAndTextShowTheirGeneratedPixels) {
    const Shown shown[] = {
        {"spr_playerTest", 0, 40, 180},
        {"gob_idle_down", 2, 100, 180},          // frame 2: the top-left cell of a 2 x 2 grid
        {"ui_icons", 1, 180, 180},               // frame 1: the lep's icon, bottom-right cell
        {"env_checkpoint_active", 4, 260, 160},  // frame 4: top row, middle column of 3 x 2
        {"spr_emote_bubble", 5, 330, 180},
    };
    std::map<std::string, Row> sheets;
    for (const Row& row : ReadTable("animations.tsv")) sheets[row.at("name")] = row;

    struct Expected {
        PAL::Image image;
        int x0, y0, width, height;  // the frame's cell, rows from the top
        int left, bottom;           // where its lower-left corner lands on screen
    };
    std::vector<Expected> expected;
    for (const Shown& s : shown) {
        const Row& row = sheets.at(s.name);
        const std::vector<int> grid = FloorPlan::Wholes(row, "grid", "x"), frame = FloorPlan::Wholes(row, "frame", "x");
        const int columns = grid.at(0), fw = frame.at(0), fh = frame.at(1);
        const int frames = FloorPlan::Integer(row, "frames");
        const std::string path = TreePath(std::string("Animations\\") + s.name + ".png");
        // Cut as the game cuts its sheets: frame i at column i mod C, row
        // i div C, the frame size the image's size over the grid.
        Core::Ref<Orvane::SpriteAnimation> cut(
            new Orvane::SpriteAnimation(path, columns, grid.at(1), std::vector<float>(frames, 1.0f)));
        ASSERT_EQ(cut->GetFrameWidth(), fw);
        ASSERT_EQ(cut->GetFrameHeight(), fh);
        Engine::SpriteAnimationList animations;
        animations.push_back(cut->GetEngineAnimation());
        Core::Ref<Engine::Sprite> sprite(new Engine::Sprite(animations));
        sprite->SetCurrentFrameIndex(static_cast<uint32_t>(s.frame), true);
        Place(sprite, s.x, s.y);
        Expected e;
        ASSERT_TRUE(PAL::LoadImageFile(path, e.image));
        e.width = fw, e.height = fh;
        e.x0 = (s.frame % columns) * fw;
        e.y0 = e.image.height - (s.frame / columns + 1) * fh;
        e.left = static_cast<int>(s.x) - fw / 2, e.bottom = static_cast<int>(s.y) - fh / 2;
        expected.push_back(std::move(e));
    }

    Core::Ref<Engine::BitmapFont> font(new Engine::BitmapFont(TreePath("Fonts\\Font0\\Font0")));
    ASSERT_EQ(font->GetCellSize(), 20);
    const std::string line = "Ambleroot 2026";
    Core::Ref<Engine::Text> text(new Engine::Text(line, false));
    text->SetFont(font);
    const int textX = 20, textY = 40;
    Place(text, textX, textY);

    const std::vector<uint8_t> screen = Frame();
    std::vector<uint8_t> topFirst;
    for (int y = kH - 1; y >= 0; --y)
        topFirst.insert(topFirst.end(), At(screen, kW, 0, y), At(screen, kW, 0, y) + kW * 4);
    ASSERT_TRUE(rt::WritePng("resgen_sprites_and_text.png", kW, kH, topFirst));

    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(shown[i].name);
        const Expected& e = expected[i];
        int opaque = 0, wrong = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                const uint8_t* want = At(e.image.pixels, e.image.width, e.x0 + x, e.y0 + y);
                if (want[3] != 255) continue;
                ++opaque;
                wrong += !Near(At(screen, kW, e.left + x, e.bottom + e.height - 1 - y), want);
            }
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(wrong, 0) << "of " << opaque << " opaque pixels";
    }

    // The text: each character's cell (ten to a row from the image's top)
    // drawn at its pen position less its bearing, white in the glyph's
    // coverage over what is there. The expected grey of every pixel of the
    // line's band composes the cells in order, as blending does.
    PAL::Image glyphs;
    ASSERT_TRUE(PAL::LoadImageFile(TreePath("Fonts\\Font0\\Font0.png"), glyphs));
    const int cell = font->GetCellSize();
    std::vector<float> cover(static_cast<std::size_t>(kW) * cell, 0.0f);  // the band textY .. textY + cell
    float pen = 0;
    for (char ch : line) {
        const Engine::Glyph g = font->GetGlyph(ch);
        if (ch != ' ') {
            const float shift = pen != 0 ? std::ceil(g.bearing) : g.bearing;
            const int left = textX + static_cast<int>(pen - shift);
            const int k = ch - 32;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const float a =
                        At(glyphs.pixels, glyphs.width, (k % 10) * cell + x, (k / 10) * cell + y)[3] / 255.0f;
                    float& c = cover[static_cast<std::size_t>(cell - 1 - y) * kW + left + x];
                    c = a + (1 - a) * c;
                }
        }
        pen += static_cast<float>(g.advance);
    }
    int inked = 0, wrong = 0;
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < kW; ++x) {
            const float c = cover[static_cast<std::size_t>(y) * kW + x];
            const auto grey = static_cast<uint8_t>(std::lround(c * 255));
            const uint8_t want[4] = {grey, grey, grey, 255};
            inked += c > 0.5f;
            wrong += !Near(At(screen, kW, x, textY + y), want);
        }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(wrong, 0) << "of " << kW * cell << " pixels of the text's band";
}

// The metrics file and the glyph image agree: each glyph's ink lies inside
// its cell, starts its vertical offset below the cell's top and is as high
// as the metrics say; the space has no ink and a positive advance.
TEST_F(GeneratedDrawing, FontMetricsDescribeTheirGlyphImages) {
    for (const Row& row : ReadTable("fonts.tsv")) {
        const std::string base = "Fonts\\" + row.at("name") + "\\" + row.at("name");
        SCOPED_TRACE(base);
        Core::Ref<Engine::BitmapFont> font(new Engine::BitmapFont(TreePath(base)));
        const int cell = FloorPlan::Integer(row, "cell");
        ASSERT_EQ(font->GetCellSize(), cell);
        EXPECT_GE(font->GetLineHeight(), FloorPlan::Number(row, "size"));
        PAL::Image image;
        ASSERT_TRUE(PAL::LoadImageFile(TreePath(base + ".png"), image));
        ASSERT_EQ(image.width, image.height);
        ASSERT_EQ(font->GetTexture()->GetWidth(), image.width);
        for (int code = 32; code < 128; ++code) {
            const Engine::Glyph g = font->GetGlyph(code);
            const int k = code - 32;
            int top = -1, bottom = -1;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x)
                    if (At(image.pixels, image.width, (k % 10) * cell + x, (k / 10) * cell + y)[3] > 0) {
                        if (top < 0) top = y;
                        bottom = y;
                    }
            EXPECT_GT(g.advance, 0) << code;
            if (code == ' ' || code == 127) {
                EXPECT_EQ(top, -1) << code;
                continue;
            }
            ASSERT_GE(top, 0) << "character " << code << " has no ink";
            EXPECT_EQ(g.verticalOffset, top) << code;
            EXPECT_EQ(g.height, bottom - top + 1) << code;
        }
        // A line measures as wide as its advances and no higher than a cell.
        int advances = 0;
        for (char ch : std::string("Ambleroot")) advances += font->GetGlyph(ch).advance;
        const Math::Vector2D measured = font->MeasureText("Ambleroot");
        EXPECT_EQ(measured.x, static_cast<float>(advances));
        EXPECT_GT(measured.y, 0.5f * cell);
        EXPECT_LE(measured.y, static_cast<float>(cell));
    }
}

}  // namespace
