// The graphic element: image quads (clipping, flips, colour, effects), text
// layout with the pen rules, string contexts, queueing and persistence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core_File.h"
#include "GuiTest.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"
#include "Scratch.h"

using GUI::GraphicElement;
using GUI::NRectangle;
using GUI::TRectangle;

namespace {

class GraphicsTest : public GuiTest {
protected:
    GraphicElement& G() { return *GUI::GetGraphicElement(); }

    // A font whose letters have advance 10, float offset 1.5 and int offset
    // 2, the space advance 6; cells of 16, lines of 20.
    Core::Ref<Engine::BitmapFont> PenFont() {
        const std::string base = TestSupport::Scratch("gui-pen-font");
        rt::WriteFile(base + ".fbf", rt::FontMetrics({0, 0, 0, 16, 0, 0, 20, 0}, [](int ch) {
                          Engine::Glyph g;
                          g.code = static_cast<uint16_t>(ch);
                          g.width = 8;
                          g.advance = ch == ' ' ? 6 : 10;
                          g.height = 12;
                          g.bearing = ch == ' ' ? 0.0f : 1.5f;
                          g.spacing = ch == ' ' ? 0 : 2;
                          return g;
                      }));
        EXPECT_TRUE(rt::WritePng(base + ".png", 160, 160, TestSupport::SolidImage(160, 160, {255, 255, 255, 255})));
        return Core::Ref<Engine::BitmapFont>(new Engine::BitmapFont(base));
    }
};

Math::Vector3D Corner(const Engine::ScreenObject& o, int i) { return o.GetVertices()[i]; }

}  // namespace

TEST_F(GraphicsTest, ImageQuadsAreClippedAndTheirTextureCornersFollowTheFlips) {
    // Half of the quad lies left of the screen: it is cut at x = 0 and its
    // texture starts at u = 0.5.
    const TRectangle quad(-50, 100, 100, 40);
    struct Row {
        bool horizontal, vertical;
        int corners[4];  // which clipped texture corner each drawn corner takes
    } rows[] = {
        {false, false, {0, 1, 2, 3}},
        {false, true, {3, 2, 1, 0}},
        {true, false, {1, 0, 3, 2}},
        {true, true, {2, 3, 0, 1}},
    };
    const float clippedUV[4][2] = {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.horizontal) + std::to_string(row.vertical));
        G().Reset();
        G().SetFlips(row.horizontal, row.vertical);
        G().SetColor(Renderer::Color(0.1f, 0.2f, 0.3f, 0.9f));
        G().SetAlpha(0.5f);
        G().SetDepth(7.0f);
        Engine::TextRenderContext context;
        G().DrawImageInto(context, quad, G().GetWhiteTexture());
        ASSERT_TRUE(context.GetDrawFlag());
        const float x[4] = {0, 50, 50, 0}, y[4] = {100, 100, 140, 140};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Corner(context, i).x, x[i]);
            EXPECT_EQ(Corner(context, i).y, y[i]);
            EXPECT_FLOAT_EQ(context.GetTexCoords()[2 * i], clippedUV[row.corners[i]][0]) << i;
            EXPECT_FLOAT_EQ(context.GetTexCoords()[2 * i + 1], clippedUV[row.corners[i]][1]) << i;
        }
        // The colour's own alpha is not used; the alpha field is.
        EXPECT_EQ(context.GetColor(), Renderer::Color(0.1f, 0.2f, 0.3f, 0.5f));
        EXPECT_EQ(context.GetDepth(), 7.0f);
        EXPECT_EQ(context.GetEffect().Get(), G().GetEffect().Get());
    }

    G().Reset();
    G().SetSecondEffect(true);
    Engine::TextRenderContext second;
    G().DrawImageInto(second, quad, G().GetWhiteTexture());
    EXPECT_EQ(second.GetEffect().Get(), G().GetSecondImageEffect().Get());

    // Outside the clip rectangle: nothing to draw and nothing queued.
    G().Reset();
    G().SetClipRectangle(NRectangle(500, 500, 10, 10));
    Core::Ref<Engine::TextRenderContext> outside(new Engine::TextRenderContext());
    G().DrawImageInto(*outside, quad, G().GetWhiteTexture());
    EXPECT_FALSE(outside->GetDrawFlag());
    G().QueueImage(outside);
    G().DrawImage(quad, G().GetWhiteTexture());
    G().FillRectangle(quad);
    EXPECT_TRUE(Queued().empty());

    // Inside: FillRectangle queues a new white quad; reset restores the screen clip.
    G().Reset();
    EXPECT_FALSE(NRectangle::NotEqual(G().GetClipRectangle(), NRectangle(0, 0, 800, 600)));
    G().FillRectangle(NRectangle(10, 10, 5, 5));
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued()[0]->GetTexture().Get(), G().GetWhiteTexture().Get());
    EXPECT_EQ(Queued()[0]->GetKind(), 0);
}

TEST_F(GraphicsTest, TextFollowsThePenRules) {
    Core::Ref<Engine::BitmapFont> font = PenFont();
    const struct Row {
        const char* name;
        float x, y;
        std::string text;
        NRectangle clip;
        std::vector<std::pair<float, float>> glyphs;  // lower-left corner of each quad added
    } rows[] = {
        // At pen x != 0: left = x + 2 - ceil(1.5) and the pen moves by 2 + 10 - 2.
        {"two letters", 100, 300, "ab", {0, 0, 800, 600}, {{100, 300}, {110, 300}}},
        // A tab moves the pen by four space advances.
        {"tab", 100, 300, "a\tb", {0, 0, 800, 600}, {{100, 300}, {134, 300}}},
        {"space", 100, 300, "a b", {0, 0, 800, 600}, {{100, 300}, {116, 300}}},
        // A line feed goes one line down and back to x; a carriage return does nothing.
        {"line feed", 100, 300, "a\nb", {0, 0, 800, 600}, {{100, 300}, {100, 280}}},
        {"carriage return", 100, 300, "a\rb", {0, 0, 800, 600}, {{100, 300}, {110, 300}}},
        // At pen x = 0: left = -1.5 and the pen goes to 10 - 2.
        {"pen at zero", 0, 300, "ab", {0, 0, 800, 600}, {{0, 300}, {8, 300}}},
        // A glyph cut to half a pixel adds nothing but still moves the pen.
        {"sub-pixel glyph", 100, 300, "ab", {115.5f, 0, 600, 600}, {{115.5f, 300}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        G().Reset();
        G().SetClipRectangle(row.clip);
        G().SetColor(Renderer::Color(1, 0, 0, 0.25f));
        G().SetAlpha(0.75f);
        G().SetDepth(3.0f);
        Engine::StringRenderContext context;
        G().DrawText(context, row.x, row.y, row.text, font.Get());
        EXPECT_TRUE(context.GetDrawFlag());
        ASSERT_EQ(context.GetGlyphCount(), static_cast<int32_t>(row.glyphs.size()));
        for (std::size_t k = 0; k < row.glyphs.size(); ++k) {
            EXPECT_FLOAT_EQ(Corner(context, static_cast<int>(4 * k)).x, row.glyphs[k].first) << k;
            EXPECT_FLOAT_EQ(Corner(context, static_cast<int>(4 * k)).y, row.glyphs[k].second) << k;
        }
        EXPECT_EQ(context.GetColor(), Renderer::Color(1, 0, 0, 0.75f));
        EXPECT_EQ(context.GetDepth(), 3.0f);
        EXPECT_EQ(context.GetTexture().Get(), font->GetTexture().Get());
        EXPECT_TRUE(context.IsDrawable());
    }

    // Two glyphs: the 16-bit indices of two quads.
    Engine::StringRenderContext two;
    G().Reset();
    G().DrawText(two, 100, 100, "ab", font.Get());
    const uint16_t expected[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    ASSERT_EQ(two.GetIndexCount(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(two.GetIndices()[i], expected[i]);
    EXPECT_EQ(two.GetPrimitiveType(), 4);
    EXPECT_EQ(two.GetKind(), 1);

    // A text whose measured rectangle misses the clip rectangle: invisible and empty.
    G().SetClipRectangle(NRectangle(0, 0, 50, 50));
    G().DrawText(two, 100, 100, "ab", font.Get());
    EXPECT_FALSE(two.GetDrawFlag());
    EXPECT_EQ(two.GetGlyphCount(), 0);
    EXPECT_EQ(two.GetVertices(), nullptr);
    Core::Ref<Engine::StringRenderContext> queued(new Engine::StringRenderContext());
    G().DrawText(*queued, 100, 100, "ab", font.Get());
    G().QueueText(queued);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(GraphicsTest, AStringContextHoldsNoMoreGlyphsThanItsIndicesAddress) {
    // Glyphs that do not advance all stay visible: 20,000 of them would need
    // indices past 65,535.
    const std::string base = TestSupport::Scratch("gui-still-font");
    rt::WriteFile(base + ".fbf", rt::FontMetrics({0, 0, 0, 4, 0, 0, 4, 0}, [](int ch) {
                      Engine::Glyph g;
                      g.code = static_cast<uint16_t>(ch);
                      g.width = 4;
                      g.height = 4;
                      return g;
                  }));
    ASSERT_TRUE(rt::WritePng(base + ".png", 40, 40, TestSupport::SolidImage(40, 40, {255, 255, 255, 255})));
    Core::Ref<Engine::BitmapFont> font(new Engine::BitmapFont(base));
    Engine::StringRenderContext context;
    G().Reset();
    G().DrawText(context, 100, 100, std::string(20000, 'x'), font.Get());
    EXPECT_EQ(context.GetGlyphCount(), Engine::StringRenderContext::kMaxGlyphs);
    ASSERT_EQ(context.GetIndexCount(), 6 * Engine::StringRenderContext::kMaxGlyphs);
    EXPECT_EQ(context.GetIndices()[context.GetIndexCount() - 1], 65535);
}

TEST_F(GraphicsTest, ResetKeepsTheFontAndTheStateSurvivesSaveAndLoad) {
    Core::Ref<Engine::BitmapFont> font = Engine::BitmapFont::Get(GUI::GetFontPath("DefaultFont"));
    G().SetFont(font);
    G().SetColor(Renderer::Color(0.25f, 0.5f, 0.75f, 1.0f));
    G().SetAlpha(0.5f);
    G().SetDepth(12.0f);
    G().SetClipRectangle(NRectangle(1, 2, 3, 4));
    G().SetFlips(true, false);
    G().SetSecondEffect(true);

    Core::MemoryFile file;
    G().Save(file);
    G().Reset();
    EXPECT_EQ(G().GetFont().Get(), font.Get()) << "reset keeps the font";
    EXPECT_EQ(G().GetAlpha(), 1.0f);
    EXPECT_FALSE(G().GetSecondEffect());
    G().SetFont(Core::Ref<Engine::BitmapFont>());

    Core::MemoryFile in(file.GetData(), file.GetSize());
    G().Load(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(G().GetColor(), Renderer::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(G().GetAlpha(), 0.5f);
    EXPECT_EQ(G().GetDepth(), 12.0f);
    EXPECT_FALSE(NRectangle::NotEqual(G().GetClipRectangle(), NRectangle(1, 2, 3, 4)));
    EXPECT_TRUE(G().GetSecondEffect());
    EXPECT_EQ(G().GetFont().Get(), font.Get()) << "the font comes back from the cache by its name";
}
