#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine_BitmapFont.h"
#include "GuiAssets.h"
#include "Internal_TextureOGL.h"
#include "PAL_System.h"
#include "RenderTestSupport.h"
#include "Scratch.h"
#include "SparseFile.h"

using Engine::BitmapFont;

namespace {

// Headers: baseline offset 4, cell 32, glyph offset 2, line height 40 (the
// others are stored and unused). Every glyph: width 10, advance 12, height
// 20, spacing 1, vertical offset 0; 'b' has vertical offset 3; the space has
// advance 8.
std::vector<uint8_t> FontFile(uint32_t skipped = 3) {
    return rt::FontMetrics(
        {11, 4, 12, 32, 13, 2, 40, 14},
        [](int ch) {
            Engine::Glyph g;
            g.code = static_cast<uint16_t>(ch);
            g.width = ch == ' ' ? 0 : 10;
            g.advance = ch == ' ' ? 8 : 12;
            g.height = 20;
            g.unused0 = 77;
            g.unused1 = 78;
            g.bearing = 1.5f;
            g.spacing = 1;
            g.verticalOffset = ch == 'b' ? 3 : 0;
            return g;
        },
        skipped);
}

void WriteFont(const std::string& base, int textureSide, uint32_t skipped = 3) {
    rt::WriteFile(base + ".fbf", FontFile(skipped));
    std::vector<uint8_t> white(static_cast<std::size_t>(textureSide) * textureSide * 4, 255);
    ASSERT_TRUE(rt::WritePng(base + ".png", textureSide, textureSide, white));
}

class FontTest : public rt::RendererTest {
protected:
    void TearDown() override {
        BitmapFont::SetCache(nullptr);
        cache_.clear();  // fonts hold textures: release them while the renderer lives
        rt::RendererTest::TearDown();
    }
    BitmapFont::Cache cache_;
};

}  // namespace

TEST_F(FontTest, ReadsTheMetricsFile) {
    WriteFont(TestSupport::Scratch("font-metrics"), 512);
    EXPECT_EQ(FontFile().size(), 3300u + 2 * 3);
    Core::Ref<BitmapFont> font(new BitmapFont(TestSupport::Scratch("font-metrics")));
    EXPECT_EQ(font->GetName(), TestSupport::Scratch("font-metrics"));
    EXPECT_EQ(font->GetCellSize(), 32);
    EXPECT_EQ(font->GetBaselineOffset(), 4);
    EXPECT_EQ(font->GetGlyphOffset(), 2);
    EXPECT_EQ(font->GetLineHeight(), 40.0f);
    EXPECT_EQ(font->GetHeader(7), 14);
    Engine::Glyph a = font->GetGlyph('A');
    EXPECT_EQ(a.code, 'A');
    EXPECT_EQ(a.width, 10);
    EXPECT_EQ(a.advance, 12);
    EXPECT_EQ(a.height, 20);
    EXPECT_EQ(a.bearing, 1.5f);
    EXPECT_EQ(a.spacing, 1);
    EXPECT_EQ(font->GetGlyph('b').verticalOffset, 3);
    ASSERT_TRUE(font->GetTexture());
    EXPECT_EQ(font->GetTexture()->GetWidth(), 512);
    EXPECT_TRUE(font->GetTexture()->IsMipmapped());
}

TEST_F(FontTest, CodesOutsideTheTableGiveTheSpace) {
    WriteFont(TestSupport::Scratch("font-space"), 512);
    Core::Ref<BitmapFont> font(new BitmapFont(TestSupport::Scratch("font-space")));
    for (int code : {200, -5, 31, 128, 32}) {
        EXPECT_EQ(font->GetGlyph(code).code, ' ') << code;
        EXPECT_EQ(font->GetGlyph(code).advance, 8) << code;
        const auto uv = font->GetGlyphTexCoords(code);
        EXPECT_EQ(uv.uv[0], 0.0f) << code;
        EXPECT_EQ(uv.uv[5], 1.0f) << code;
    }
    EXPECT_EQ(font->GetGlyph(127).code, 127);
}

TEST_F(FontTest, GlyphTextureCoordinatesFollowTheCellGrid) {
    WriteFont(TestSupport::Scratch("font-cells"), 512);
    Core::Ref<BitmapFont> font(new BitmapFont(TestSupport::Scratch("font-cells")));
    // 'A' is k = 33: column 3, row 3 of 32-pixel cells in a 512-pixel texture.
    const auto a = font->GetGlyphTexCoords('A');
    const float expected[8] = {0.1875f, 0.75f, 0.25f, 0.75f, 0.25f, 0.8125f, 0.1875f, 0.8125f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(a.uv[i], expected[i]) << i;
    // '~' (126, k = 94): column 4, row 9.
    const auto tilde = font->GetGlyphTexCoords('~');
    EXPECT_FLOAT_EQ(tilde.uv[0], 0.25f);
    EXPECT_FLOAT_EQ(tilde.uv[1], (512.0f - 9 * 32 - 32) / 512.0f);
    EXPECT_FLOAT_EQ(tilde.uv[5], (512.0f - 9 * 32) / 512.0f);
}

TEST_F(FontTest, MeasureText) {
    WriteFont(TestSupport::Scratch("font-measure"), 512);
    Core::Ref<BitmapFont> font(new BitmapFont(TestSupport::Scratch("font-measure")));
    const struct {
        const char* text;
        float width, height;
    } rows[] = {
        {"", 0, 0},         {"a", 10, 20},
        {"ab", 22, 23},     {"a\nb", 22, 63},  // b one line lower, at the pen x reached after a
        {"a\r\nb", 10, 63},                    // a carriage return first: b starts at x = 0
        {" a\t", 53, 20},   {"\rab", 22, 49},  // measured from the origin
    };
    for (const auto& r : rows) {
        Math::Vector2D size = font->MeasureText(r.text);
        EXPECT_FLOAT_EQ(size.x, r.width) << '"' << r.text << '"';
        EXPECT_FLOAT_EQ(size.y, r.height) << '"' << r.text << '"';
    }
}

TEST_F(FontTest, MissingOrDamagedFilesLeaveTheMetricsZero) {
    Core::Ref<BitmapFont> missing(new BitmapFont(TestSupport::Scratch("font-missing")));
    EXPECT_EQ(missing->GetCellSize(), 0);
    EXPECT_EQ(missing->GetGlyph('A').advance, 0);
    EXPECT_EQ(missing->GetTexture()->GetWidth(), 256) << "the texture cache's placeholder";
    EXPECT_EQ(missing->MeasureText("abc").x, 0.0f);

    // A skip count larger than the file.
    WriteFont(TestSupport::Scratch("font-skip"), 64, 0);
    std::vector<uint8_t> bytes = FontFile(0);
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xFF;
    rt::WriteFile(TestSupport::Scratch("font-skip.fbf"), bytes);
    Core::Ref<BitmapFont> skip(new BitmapFont(TestSupport::Scratch("font-skip")));
    EXPECT_EQ(skip->GetCellSize(), 0);

    // A short file: the fields it does not reach stay 0.
    bytes = FontFile(0);
    bytes.resize(4 + 32 + 34 * 2);
    rt::WriteFile(TestSupport::Scratch("font-short.fbf"), bytes);
    Core::Ref<BitmapFont> shortFont(new BitmapFont(TestSupport::Scratch("font-short")));
    EXPECT_EQ(shortFont->GetCellSize(), 32);
    EXPECT_EQ(shortFont->GetGlyph('!').advance, 12);
    EXPECT_EQ(shortFont->GetGlyph('"').advance, 0);
}

// The values before the header are passed over by a seek, however many the
// count says: the files are planted with the count, a hole of zeros for the
// values, and the header and glyphs at the end. A file that ends a byte
// before its values do has no metrics. The small counts come first: should
// the values be read again, the row of 2^20 fails after 2 MiB, before the
// 8 GiB file.
TEST_F(FontTest, SkippedValuesCostNothingHoweverManyTheCountSays) {
    const std::vector<uint8_t> whole = FontFile(0);
    const std::vector<uint8_t> metrics(whole.begin() + 4, whole.end());  // header and glyphs
    const struct {
        uint32_t skipped;
        bool complete;  // else the file ends a byte before the values do
    } rows[] = {
        {0, true},         {1, true},           {1000, true},         {1u << 20, true},
        {1u << 20, false}, {0xFFFFFFFFu, true}, {0xFFFFFFFFu, false},
    };
    WriteFont(TestSupport::Scratch("font-sparse"), 64);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.skipped << " values" << (row.complete ? "" : ", cut short"));
        std::vector<uint8_t> count;
        TestSupport::PutUInt32(count, row.skipped);
        const uint64_t values = 4 + uint64_t{row.skipped} * 2;
        ASSERT_TRUE(row.complete
                        ? TestSupport::PlantSparseFile(TestSupport::Scratch("font-sparse.fbf"), values + metrics.size(),
                                                       count, metrics)
                        : TestSupport::PlantSparseFile(TestSupport::Scratch("font-sparse.fbf"), values - 1, count));
        const int64_t before = TestSupport::BytesReadByProcess();
        Core::Ref<BitmapFont> font(new BitmapFont(TestSupport::Scratch("font-sparse")));
        ASSERT_LT(TestSupport::BytesReadByProcess() - before, TestSupport::kFewBytes) << "the values were read";
        EXPECT_EQ(font->GetCellSize(), row.complete ? 32 : 0);
        EXPECT_EQ(font->GetGlyph('A').advance, row.complete ? 12 : 0);
        EXPECT_EQ(font->GetGlyph('b').verticalOffset, row.complete ? 3 : 0);
    }
    std::remove(TestSupport::Scratch("font-sparse.fbf").c_str());
}

// Crafted metrics whose layout sums would overflow: the file counts as
// damaged and measuring stays defined (UBSan ends the test otherwise).
TEST_F(FontTest, MetricsOutOfBoundsLeaveTheMetricsZero) {
    WriteFont(TestSupport::Scratch("font-huge"), 64);
    const struct {
        const char* what;
        std::size_t offset;  // of an int32 in the file written with no skipped values
        int32_t value;
    } rows[] = {
        {"baseline offset", 4 + 4 * 1, INT32_MAX},  // added to the glyph offset
        {"glyph offset", 4 + 4 * 5, INT32_MAX},
        {"cell size", 4 + 4 * 3, INT32_MIN},
        {"line height", 4 + 4 * 6, 1 << 17},
        {"advance of 'a'", 4 + 32 + 34 * ('a' - 32) + 2 + 4, INT32_MIN},  // minus the spacing
        {"spacing of 'a'", 4 + 32 + 34 * ('a' - 32) + 2 + 4 * 6, INT32_MIN},
        {"vertical offset of '~'", 4 + 32 + 34 * ('~' - 32) + 2 + 4 * 7, INT32_MAX},
    };
    for (const auto& r : rows) {
        std::vector<uint8_t> bytes = FontFile(0);
        for (int i = 0; i < 4; ++i)
            bytes[r.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(r.value) >> (8 * i));
        rt::WriteFile(TestSupport::Scratch("font-huge.fbf"), bytes);
        Core::Ref<BitmapFont> font(new BitmapFont(TestSupport::Scratch("font-huge")));
        EXPECT_EQ(font->GetCellSize(), 0) << r.what;
        EXPECT_EQ(font->GetGlyph('a').advance, 0) << r.what;
        EXPECT_EQ(font->MeasureText("ab~").x, 0.0f) << r.what;
    }
    // The largest accepted values still lay out.
    std::vector<uint8_t> bytes = FontFile(0);
    for (std::size_t offset : {4 + 4 * 1, 4 + 4 * 5})
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(65536u >> (8 * i));
    rt::WriteFile(TestSupport::Scratch("font-huge.fbf"), bytes);
    Core::Ref<BitmapFont> font(new BitmapFont(TestSupport::Scratch("font-huge")));
    EXPECT_EQ(font->GetGlyphOffset(), 65536);
    EXPECT_GT(font->MeasureText("ab").y, 0.0f);
}

TEST_F(FontTest, TheCacheSharesFontsByNameAndTheEmptyNameIsTheDefaultFont) {
    BitmapFont::SetCache(&cache_);
    // The shared default font of the tests (parallel tests read it too).
    ASSERT_TRUE(TestSupport::WriteDefaultFont());

    auto first = BitmapFont::Get("");
    auto second = BitmapFont::Get("");
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetName(),
              std::string(PAL::GetExecutableDirectory()) + "\\Resources\\Fonts\\DefaultFont\\DefaultFont");
    EXPECT_EQ(first->GetCellSize(), TestSupport::kFontCell);
    EXPECT_EQ(first->GetTexture()->GetWidth(), TestSupport::kFontCell * 10);

    WriteFont(TestSupport::Scratch("font-cached"), 64);
    auto named = BitmapFont::Get(TestSupport::Scratch("font-cached"));
    EXPECT_EQ(BitmapFont::Get(TestSupport::Scratch("font-cached")).Get(), named.Get());
    EXPECT_NE(named.Get(), first.Get());
    EXPECT_EQ(cache_.size(), 2u);
    EXPECT_EQ(cache_.count(""), 1u);
}

TEST(FontRectangles, UniteRectangles) {
    Engine::Rectangle a{0, 0, 10, 5}, b{-2, 3, 4, 10};
    Engine::Rectangle u = Engine::UniteRectangles(a, b);
    EXPECT_EQ(u.x, -2.0f);
    EXPECT_EQ(u.y, 0.0f);
    EXPECT_EQ(u.width, 12.0f);
    EXPECT_EQ(u.height, 13.0f);
}
