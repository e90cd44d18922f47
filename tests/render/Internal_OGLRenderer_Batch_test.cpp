// Merged batches on the OpenGL renderer under Xvfb: every scene drawn with
// batching gives the very bytes that drawing item by item gives (sprites,
// tile maps, text and mixed effects), in far fewer draw calls; a batch leaves
// the renderer's records and OpenGL's matrices as item-by-item drawing does.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Engine_BitmapFont.h"
#include "Engine_Lines.h"
#include "Engine_Text.h"
#include "Engine_TileMap.h"
#include "Internal_OGLRendererBatch.h"
#include "Internal_TextureOGL.h"
#include "RenderTestSupport.h"
#include "Scratch.h"
#include "SpriteScene.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

using Pixels = std::vector<uint8_t>;

// A 256 x 256 tile bank: cell (c, r) a square inset by c % 4 pixels in a
// colour of its own on transparent black, so tile edges and flips show.
void WriteTileBank(const std::string& path) {
    Pixels rgba(256 * 256 * 4, 0);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int c = x / 16, r = y / 16, inset = c % 4;
            const int lx = x % 16, ly = y % 16;
            if (lx < inset || ly < inset / 2 || lx >= 16 - inset / 2 || ly >= 16 - inset) continue;
            uint8_t* p = &rgba[static_cast<std::size_t>((y * 256 + x) * 4)];
            p[0] = static_cast<uint8_t>(40 + 13 * c);
            p[1] = static_cast<uint8_t>(40 + 13 * r);
            p[2] = static_cast<uint8_t>(255 - 7 * (c + r));
            p[3] = static_cast<uint8_t>(lx + ly < 6 ? 128 : 255);
        }
    }
    ASSERT_TRUE(rt::WritePng(path, 256, 256, rgba));
}

// A font of 16-pixel cells whose every glyph is a disc of radius 6.
Core::Ref<Engine::BitmapFont> DiscFont() {
    Pixels rgba(160 * 160 * 4, 0);
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            const int dx = x % 16 - 8, dy = y % 16 - 8;
            if (dx * dx + dy * dy > 36) continue;
            for (int k = 0; k < 4; ++k) rgba[static_cast<std::size_t>((y * 160 + x) * 4 + k)] = 255;
        }
    }
    EXPECT_TRUE(rt::WritePng(TestSupport::Scratch("b_font.png"), 160, 160, rgba));
    rt::WriteFile(TestSupport::Scratch("b_font.fbf"), rt::FontMetrics({0, 0, 0, 16, 0, 0, 20, 0}, [](int ch) {
                      Engine::Glyph g;
                      g.code = static_cast<uint16_t>(ch);
                      g.width = g.height = 16;
                      g.advance = 13;
                      return g;
                  }));
    return Core::Ref<Engine::BitmapFont>(new Engine::BitmapFont(TestSupport::Scratch("b_font")));
}

Math::Matrix4x4 Turned(float x, float y, float z, float degrees, float scale = 1.0f) {
    Math::Matrix4x4 rotation, size, turned, placed;
    Math::Matrix4x4::MakeRotationZ(rotation, degrees);
    Math::Matrix4x4::MakeScale(size, scale, scale, 1.0f);
    rotation.Multiply(turned, size);
    rt::Translation(x, y, z).Multiply(placed, turned);
    return placed;
}

void AddTileMaps(rt::SpriteScene& scene) {
    WriteTileBank(TestSupport::Scratch("b_tiles.png"));
    Core::Ref<Engine::TileBank> bank(
        new Engine::TileBank(Renderer::LoadTexture(TestSupport::Scratch("b_tiles.png"), false)));
    bank->SetEntry(
        0x21, Engine::TileAnimation{Engine::TileAnimationFrame(0x22, 0.1f), Engine::TileAnimationFrame(0x23, 0.1f)});
    // 40 x 20 tiles: six chunks of one effect, a run of its own.
    Core::Ref<Engine::TileMap> map(new Engine::TileMap(40, 20, bank));
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 20; ++y) {
            map->SetTile(x, y, Engine::TileMapTile(static_cast<uint8_t>((x * 7 + y * 3) % 64)));
            map->SetFlipHorizontal(x, y, (x + y) % 5 == 0);
            map->SetFlipVertical(x, y, (x * y) % 7 == 0);
        }
    }
    map->SetTile(3, 3, Engine::TileMapTile(0x21));
    map->SetTileVisible(5, 5, false);
    scene.Place(map, Turned(-7.25f, 3.5f, -2.0f, 0.0f, 0.5f));
    // Turned, scaled and at a fractional place: vertices whose rounding the
    // driver may do otherwise are drawn on their own.
    Core::Ref<Engine::TileMap> turned(new Engine::TileMap(12, 9, bank));
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 9; ++y) turned->SetTile(x, y, Engine::TileMapTile(static_cast<uint8_t>(x + 16 * y)));
    turned->SetOpacity(0.7f);
    scene.Place(turned, Turned(150.3f, 40.7f, 0.5f, 23.0f, 0.8f));
}

void AddTexts(rt::SpriteScene& scene) {
    Core::Ref<Engine::BitmapFont> font = DiscFont();
    const struct {
        const char* text;
        Math::Matrix4x4 placement;
        Renderer::Color colour;
    } texts[] = {
        {"Batched text", rt::Translation(12, 200, 0), Renderer::Color(1, 0.5f, 0.25f, 1)},
        {"at a fraction\nof a pixel", rt::Translation(40.375f, 150.6f, 0.25f), Renderer::Color(0.2f, 1, 0.6f, 1)},
        {"turned", Turned(200, 120, 0, -35.0f), Renderer::Color(0.8f, 0.8f, 1, 1)},
    };
    for (const auto& t : texts) {
        Core::Ref<Engine::Text> text(new Engine::Text(t.text, false));
        text->SetFont(font);
        text->color = t.colour;
        text->opacity = 0.85f;
        scene.Place(text, t.placement);
    }
}

void AddLines(rt::SpriteScene& scene) {
    Core::Ref<Engine::Lines> lines(new Engine::Lines());
    for (int i = 0; i < 12; ++i)
        lines->AddLine(Math::Vector3D(0, static_cast<float>(10 * i), 0),
                       Math::Vector3D(300, static_cast<float>(15 * i), 0));
    lines->color = Renderer::Color(1, 1, 0, 1);
    scene.Place(lines, rt::Translation(5, 5, 0));
}

void AddHudSprite(rt::SpriteScene& scene) {
    Engine::SpriteAnimationList animations;
    animations.push_back(rt::SheetAnimation(Renderer::LoadTexture(TestSupport::Scratch("b_sheet.png"), false)));
    Core::Ref<Engine::Sprite> hud(new Engine::Sprite(animations));
    hud->SetHUD(true);
    hud->SetOpacity(0.6f);
    scene.Place(hud, rt::Translation(-100.5f, 60, 0));
}

class BatchTest : public rt::RendererTest {
protected:
    void SetUp() override {
        Open(kW, kH);
        ASSERT_TRUE(rt::WriteSpriteSheet(TestSupport::Scratch("b_sheet.png")));
        ASSERT_TRUE(rt::WriteSpriteSheet(TestSupport::Scratch("b_sheet2.png")));
    }
};

TEST_F(BatchTest, BatchedFramesEqualItemByItemFrames) {
    struct Case {
        const char* name;
        int sprites;
        bool varied;
        std::function<void(rt::SpriteScene&)> extra;
        // Draw calls of the batched frame, at most.
        uint64_t batchedDraws;
    };
    const Case cases[] = {
        // One texture at one depth: one run.
        {"sprites", 300, false, nullptr, 1},
        // Two textures (first and second half) at three depths: six runs.
        {"varied sprites", 300, true, nullptr, 6},
        // The plain map's six chunks in one call; the turned map's chunks
        // on their own where they must be.
        {"tile maps", 0, false, AddTileMaps, 1 + 1},
        // Each text has its own effect: three runs of one.
        {"text", 0, false, AddTexts, 3},
        // Sprite runs cut by a tile map, text, lines and the HUD pass.
        {"mixed effects", 120, true,
         [](rt::SpriteScene& scene) {
             AddTileMaps(scene);
             AddTexts(scene);
             AddLines(scene);
             AddHudSprite(scene);
         },
         6 + 2 + 3 + 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::SpriteSceneOptions options;
        options.count = c.sprites;
        options.width = kW;
        options.height = kH;
        options.seed = 5;
        options.varied = c.varied;
        options.secondSheet = Renderer::LoadTexture(TestSupport::Scratch("b_sheet2.png"), false);
        rt::SpriteScene scene(renderer_.Get(), Renderer::LoadTexture(TestSupport::Scratch("b_sheet.png"), false),
                              options);
        if (c.extra) c.extra(scene);
        // The first update advances the tile animations; both frames below
        // show the same instant.
        scene.Frame(0.15f);

        Pixels frames[2];
        uint64_t draws[2];
        for (int batched = 1; batched >= 0; --batched) {
            ogl_->SetBatching(batched == 1);
            const uint64_t before = ogl_->GetDrawCallCount();
            scene.Frame(0.0f);
            draws[batched] = ogl_->GetDrawCallCount() - before;
            frames[batched] = rt::ReadBackFrame(kW, kH);
        }
        ogl_->SetBatching(true);

        // Something was drawn: the clear colour is 26, 26, 26.
        int drawn = 0;
        for (std::size_t i = 0; i < frames[0].size(); i += 4) drawn += frames[0][i] != 26 || frames[0][i + 2] != 26;
        EXPECT_GT(drawn, kW * kH / 20);

        EXPECT_TRUE(rt::SameFrames(frames[0], frames[1], kW));
        EXPECT_LE(draws[1], c.batchedDraws);
        EXPECT_GE(draws[0], draws[1] + static_cast<uint64_t>(c.sprites) - c.batchedDraws);
    }
}

// The vertices a batch's elements reach, in element order.
std::vector<Renderer::BatchBuilder::Vertex> Reached(const Renderer::BatchBuilder& builder) {
    std::vector<Renderer::BatchBuilder::Vertex> out;
    for (uint32_t index : builder.GetIndices()) out.push_back(builder.GetVertices()[index]);
    return out;
}

// Items from several arrays in one batch (the builder shares the vertices
// that one item's elements repeat): every element reaches the vertex it
// reaches when its item is built alone, and an element naming no vertex
// sends its item back to be drawn on its own, leaving the batch as it was.
TEST(BatchBuilder, EveryElementReachesTheVertexOfItsItemBuiltAlone) {
    // The unit quad's layout: two triangles, corners repeated as vertices.
    const Math::Vector3D quad[6] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0},
                                    {0.5f, 0.5f, 0},   {-0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}};
    const float quadTex[12] = {0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0};
    const uint32_t quadIndices[6] = {0, 1, 2, 3, 4, 5};
    // Four corners, the same position twice with two texture coordinates.
    const Math::Vector3D shared[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}};
    const float sharedTex[8] = {0, 0, 1, 0, 1, 1, 0.5f, 1};
    const uint32_t sharedIndices[9] = {0, 1, 2, 2, 3, 0, 3, 1, 7};
    const Math::Matrix4x4 worlds[3] = {Turned(100, 50, 0, 0, 32.0f), Turned(20.5f, 8.25f, -1, 30.0f),
                                       rt::Translation(-3, 4, 0)};
    Math::Matrix4x4 cell;
    Math::Matrix4x4::MakeScale(cell, 0.25f, 0.5f, 1.0f);
    cell.m[12] = 0.75f;

    auto item = [&](const Math::Vector3D* positions, const float* tex, const uint32_t* indices, int count, int first,
                    int last, int world) {
        Renderer::BatchItem it;
        it.worldMatrix = &worlds[world];
        it.textureMatrix = &cell;
        it.color = Renderer::Color(1, 0.5f, 0.25f, 1);
        it.positions = positions;
        it.texCoords = tex;
        it.indices = indices;
        it.vertexCount = count;
        it.first = first;
        it.last = last;
        return it;
    };
    const struct {
        const char* what;
        Renderer::BatchItem item;
        bool joins;
    } steps[] = {
        {"quad", item(quad, quadTex, quadIndices, 6, 0, 5, 0), true},
        {"quad again, elsewhere", item(quad, quadTex, quadIndices, 6, 0, 5, 1), true},
        {"shared corners", item(shared, sharedTex, sharedIndices, 4, 0, 5, 2), true},
        {"the same arrays, another range", item(shared, sharedTex, sharedIndices, 4, 3, 7, 0), true},
        {"an element naming no vertex", item(shared, sharedTex, sharedIndices, 4, 3, 8, 2), false},
        {"no indices", item(quad, quadTex, nullptr, 6, 1, 4, 2), true},
        {"quad once more", item(quad, quadTex, quadIndices, 6, 0, 5, 0), true},
    };
    const Math::Matrix4x4 view = rt::Translation(-400, -300, -724.264f);
    Math::Matrix4x4 projection;
    Math::Matrix4x4::MakePerspective(projection, 45.0f, 4.0f / 3.0f, 1.0f, 10000.0f);

    Renderer::BatchBuilder batch;
    batch.Begin(view, projection);
    std::vector<Renderer::BatchBuilder::Vertex> expected;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t vertices = batch.GetVertices().size(), indices = batch.GetIndices().size();
        EXPECT_EQ(batch.Append(step.item), step.joins);
        if (!step.joins) {
            EXPECT_EQ(batch.GetVertices().size(), vertices);
            EXPECT_EQ(batch.GetIndices().size(), indices);
            continue;
        }
        Renderer::BatchBuilder alone;
        alone.Begin(view, projection);
        ASSERT_TRUE(alone.Append(step.item));
        const auto own = Reached(alone);
        EXPECT_EQ(own.size(), static_cast<std::size_t>(step.item.last - step.item.first + 1));
        expected.insert(expected.end(), own.begin(), own.end());
        const auto all = Reached(batch);
        ASSERT_EQ(all.size(), expected.size());
        EXPECT_EQ(std::memcmp(all.data(), expected.data(), all.size() * sizeof all[0]), 0);
    }
    // The quad's six elements share four vertices.
    Renderer::BatchBuilder one;
    one.Begin(view, projection);
    ASSERT_TRUE(one.Append(steps[0].item));
    EXPECT_EQ(one.GetVertices().size(), 4u);
}

// The texel step of a batch: the most texels one pixel's step crosses along
// s plus along t, over its triangles, on a 200 x 100 viewport seen through a
// pixel projection, for a 16 x 16 texture. A batch under one texel per pixel
// only magnifies, so the renderer lets the driver skip mipmap levels for it.
TEST(BatchBuilder, TheTexelStepIsTheMostTexelsOnePixelStepCrosses) {
    const Math::Vector3D corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t quad[6] = {0, 1, 2, 2, 3, 0};
    // A triangle whose corners lie on one line: it covers no pixel.
    const uint32_t flat[3] = {0, 1, 1};
    Math::Matrix4x4 pixels, perspective;
    Math::Matrix4x4::MakeOrtho2D(pixels, 0, 200, 0, 100);
    Math::Matrix4x4::MakePerspective(perspective, 45.0f, 2.0f, 1.0f, 1000.0f);
    const Math::Matrix4x4 identity;
    auto scaled = [](float x, float y) {
        Math::Matrix4x4 m;
        Math::Matrix4x4::MakeScale(m, x, y, 1.0f);
        return m;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        Math::Matrix4x4 world;
        const uint32_t* indices;
        int last;
        const Math::Matrix4x4* projection;
        float step;
    } cases[] = {
        // 16 texels over 64 pixels along x, over 32 along y.
        {"magnified", scaled(64, 32), quad, 5, &pixels, 0.25f + 0.5f},
        // One texel a pixel each way: the level of detail may reach 1.
        {"one to one", scaled(16, 16), quad, 5, &pixels, 2.0f},
        {"minified", scaled(8, 8), quad, 5, &pixels, 4.0f},
        // Turned by 45 degrees at 32 x 32: each coordinate moves by
        // 0.5 / sqrt(2) texels along x and along y.
        {"turned", Turned(100, 50, 0, 45.0f, 32.0f), quad, 5, &pixels, 2.0f * 0.5f / std::sqrt(2.0f)},
        {"covering nothing", scaled(8, 8), flat, 2, &pixels, 0.0f},
        // w varies: the step varies across a triangle.
        {"seen in perspective", Turned(0, 0, -100, 0, 64.0f), quad, 5, &perspective, infinity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Renderer::BatchItem item;
        item.worldMatrix = &c.world;
        item.textureMatrix = &identity;
        item.positions = corners;
        item.texCoords = texCoords;
        item.indices = c.indices;
        item.vertexCount = 4;
        item.first = 0;
        item.last = c.last;
        Renderer::BatchBuilder batch;
        batch.Begin(identity, *c.projection);
        ASSERT_TRUE(batch.Append(item));
        const float step = batch.LargestTexelStep(200, 100, 16, 16);
        if (std::isinf(c.step))
            EXPECT_TRUE(std::isinf(step)) << step;
        else
            EXPECT_NEAR(step, c.step, 1e-4f);
    }
}

// Three quads through DrawBatch, batched and item by item: the renderer's
// records and OpenGL's matrices, current colour and client arrays end alike.
TEST_F(BatchTest, ABatchLeavesTheStateOfItsLastItem) {
    const Math::Vector3D positions[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    const Math::Matrix4x4 worlds[3] = {rt::Translation(5, 5, 0), Turned(30, 20, 0, 0, 2.0f),
                                       rt::Translation(40, 8.5f, 0)};
    Math::Matrix4x4 cell;
    Math::Matrix4x4::MakeScale(cell, 0.25f, 0.5f, 1.0f);
    const Math::Matrix4x4 textures[3] = {Math::Matrix4x4(), cell, rt::Translation(0.25f, 0, 0)};
    const Renderer::Color colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0.25f, 0.5f, 0.75f, 1}};
    Renderer::BatchItem items[3];
    for (int i = 0; i < 3; ++i) {
        items[i].worldMatrix = &worlds[i];
        items[i].textureMatrix = &textures[i];
        items[i].color = colours[i];
        items[i].positions = positions;
        items[i].texCoords = texCoords;
        items[i].indices = indices;
        items[i].vertexCount = 4;
        items[i].first = 0;
        items[i].last = 5;
    }
    renderer_->SetViewMatrix(rt::Translation(3, 2, 0));

    struct Snapshot {
        float modelView[16], projection[16], texture[16], colour[4];
        bool vertexArray, colourArray, texCoordArray;
    };
    Snapshot seen[2];
    for (int batched = 0; batched < 2; ++batched) {
        SCOPED_TRACE(batched ? "batched" : "item by item");
        ogl_->SetBatching(batched == 1);
        const uint64_t before = ogl_->GetDrawCallCount();
        renderer_->DrawBatch(Renderer::PrimitiveTriangles, items, 3);
        EXPECT_EQ(ogl_->GetDrawCallCount() - before, batched ? 1u : 3u);
        EXPECT_EQ(renderer_->GetColor(), colours[2]);
        EXPECT_EQ(std::memcmp(renderer_->GetWorldMatrix().m, worlds[2].m, sizeof worlds[2].m), 0);
        EXPECT_EQ(std::memcmp(renderer_->GetTextureMatrix(0).m, textures[2].m, sizeof textures[2].m), 0);
        Snapshot& s = seen[batched];
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_TEXTURE_MATRIX, s.texture);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        s.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        s.colourArray = glIsEnabled(GL_COLOR_ARRAY);
        s.texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        EXPECT_FALSE(s.vertexArray || s.colourArray || s.texCoordArray);
    }
    EXPECT_EQ(std::memcmp(seen[0].modelView, seen[1].modelView, sizeof seen[0].modelView), 0);
    EXPECT_EQ(std::memcmp(seen[0].projection, seen[1].projection, sizeof seen[0].projection), 0);
    EXPECT_EQ(std::memcmp(seen[0].texture, seen[1].texture, sizeof seen[0].texture), 0);
    EXPECT_EQ(std::memcmp(seen[0].colour, seen[1].colour, sizeof seen[0].colour), 0);
}

}  // namespace
