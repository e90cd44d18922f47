// The scene graph drawn by the OpenGL renderer under Xvfb: sprites, text,
// tile maps, the HUD overlay and viewports, checked pixel by pixel. The
// two-viewport frame is written to "scene_two_viewports.png" in the test's
// working folder for a person to look at.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Core_File.h"
#include "Engine_BitmapFont.h"
#include "Engine_Camera.h"
#include "Engine_SceneGraph.h"
#include "Engine_Sprite.h"
#include "Engine_Text.h"
#include "Engine_TileMap.h"
#include "Engine_TransformationGroup.h"
#include "Engine_Viewport.h"
#include "Internal_TextureOGL.h"
#include "PAL_System.h"
#include "RenderTestSupport.h"
#include "Scratch.h"
#include "TestMatrices.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

using Pixels = std::vector<uint8_t>;  // RGBA, rows top first

// An image of solid rectangles.
struct Image {
    int width, height;
    Pixels pixels;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 4), 0) {}
    // x, y from the image's top left.
    void Fill(int x0, int y0, int w, int h, rt::Rgba c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (int k = 0; k < 4; ++k)
                    pixels[static_cast<std::size_t>((y * width + x) * 4 + k)] = static_cast<uint8_t>(c[k]);
    }
    void Write(const std::string& path) const { ASSERT_TRUE(rt::WritePng(path, width, height, pixels)); }
};

using rt::Translation;

bool Near(const rt::Rgba& a, const rt::Rgba& b, int tolerance = 3) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(a[k] - b[k]) > tolerance) return false;
    return true;
}

std::string Show(const rt::Rgba& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

#define EXPECT_PIXEL(x, y, colour)                                                                        \
    do {                                                                                                  \
        const rt::Rgba got_ = rt::BackPixel((x), (y));                                                    \
        EXPECT_TRUE(Near(got_, (colour)))                                                                 \
            << "pixel (" << (x) << ", " << (y) << ") is " << Show(got_) << ", expected " << Show(colour); \
    } while (0)

const rt::Rgba kBlack = rt::Rgb(0, 0, 0);
const rt::Rgba kRed = rt::Rgb(255, 0, 0);
const rt::Rgba kGreen = rt::Rgb(0, 255, 0);
const rt::Rgba kBlue = rt::Rgb(0, 0, 255);
const rt::Rgba kYellow = rt::Rgb(255, 255, 0);
const rt::Rgba kWhite = rt::Rgb(255, 255, 255);
const rt::Rgba kGrey = rt::Rgb(40, 40, 40);

// A scene on the real renderer, seen by a camera that maps the z = 0 plane
// one unit to one pixel with the origin at the bottom left.
class ScenePixelTest : public rt::RendererTest {
protected:
    void SetUp() override {
        Open(kW, kH);
        scene_ = new Engine::SceneGraph(renderer_.Get());
        cameraGroup_ = new Engine::TransformationGroup();
        camera_ = new Engine::Camera(Engine::kPixelCameraFov, 1.0f, 10000.0f);
        cameraGroup_->AddChild(camera_);
        const float distance = Engine::PixelCameraDistance(kH);
        cameraGroup_->SetTransformation(Translation(kW / 2.0f, kH / 2.0f, distance));
        scene_->AddChild(cameraGroup_);
        viewport_ = new Engine::Viewport(0, 0, kW, kH, 0);
        viewport_->SetClearColor(Renderer::Color(0, 0, 0, 1));
    }
    void TearDown() override {
        viewport_.Reset();
        camera_.Reset();
        cameraGroup_.Reset();
        scene_.Reset();
        Close();
    }

    // A transformation group at (x, y) under the scene graph.
    Core::Ref<Engine::TransformationGroup> At(float x, float y) {
        Core::Ref<Engine::TransformationGroup> group(new Engine::TransformationGroup());
        group->SetTransformation(Translation(x, y, 0.0f));
        scene_->AddChild(group);
        return group;
    }

    // One frame of one view, left in the back buffer.
    void Frame() {
        scene_->MakeCurrentAndUpdate(0.0f);
        scene_->SetViewCount(1);
        scene_->SetViewIndex(0);
        scene_->RenderView(camera_, viewport_);
    }

    // One frame of the tile map alone, culled against the camera's view or
    // drawn whole.
    void MapFrame(Engine::TileMap& map, bool culled) {
        Renderer::IRenderer& r = *renderer_;
        scene_->MakeCurrentAndUpdate(0.0f);
        scene_->SetViewCount(1);
        scene_->SetViewIndex(0);
        viewport_->Begin(r);
        camera_->BeginView(r, kW, kH);
        scene_->GetViewFrustum() = culled ? camera_->GetViewFrustum() : Orvane::ViewFrustum();
        map.Draw();
        viewport_->Clear(r);
        scene_->Render();
        camera_->EndView(r);
        viewport_->End(r);
    }

    Core::Ref<Engine::SceneGraph> scene_;
    Core::Ref<Engine::TransformationGroup> cameraGroup_;
    Core::Ref<Engine::Camera> camera_;
    Core::Ref<Engine::Viewport> viewport_;
};

// A sheet of 4 x 2 cells of 8 x 8 pixels. Cell (c, r) of the grid: row 0 is
// the bottom row of the image. Each cell is two-coloured: its left half
// `left[c][r]`, its right half `right[c][r]`.
const rt::Rgba kLeft[4][2] = {{kRed, kBlue}, {kGreen, kYellow}, {kBlue, kWhite}, {kWhite, kRed}};
const rt::Rgba kRight[4][2] = {{kGreen, kGreen}, {kRed, kRed}, {kYellow, kGreen}, {kBlue, kBlue}};

void WriteSheet(const std::string& path) {
    Image image(32, 16);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 2; ++r) {
            const int top = 16 - 8 * (r + 1);
            image.Fill(8 * c, top, 4, 8, kLeft[c][r]);
            image.Fill(8 * c + 4, top, 4, 8, kRight[c][r]);
        }
    }
    image.Write(path);
}

TEST_F(ScenePixelTest, SpriteShowsItsFrameCellAndMirrorsWhenFlipped) {
    WriteSheet(TestSupport::Scratch("h_sprite_sheet.png"));
    Engine::SpriteFrameList frames;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) frames.push_back(Engine::SpriteFrame(c, r, 1.0f));
    Engine::SpriteAnimationList animations;
    animations.push_back(new Engine::SpriteAnimation(
        Renderer::LoadTexture(TestSupport::Scratch("h_sprite_sheet.png"), true), 8, 8, frames));
    Core::Ref<Engine::Sprite> sprite(new Engine::Sprite(animations));
    // Drawn 8 x 8 pixels large at (100, 80): scale the holder by 4 to get a
    // 32-pixel quad whose halves are easy to probe.
    Core::Ref<Engine::TransformationGroup> holder = At(100, 80);
    Math::Matrix4x4 scale, placed;
    Math::Matrix4x4::MakeScale(scale, 4, 4, 1);
    Translation(100, 80, 0).Multiply(placed, scale);
    holder->SetTransformation(placed);
    holder->AddChild(sprite);

    for (int frame = 0; frame < 8; ++frame) {
        const int c = frame % 4;
        const int r = frame / 4;
        SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
        sprite->SetCurrentFrameIndex(static_cast<uint32_t>(frame), false);
        sprite->SetFlipHorizontal(false);
        Frame();
        EXPECT_PIXEL(92, 80, kLeft[c][r]);
        EXPECT_PIXEL(108, 80, kRight[c][r]);
        EXPECT_PIXEL(92, 100, kBlack);  // outside the quad
        sprite->SetFlipHorizontal(true);
        Frame();
        EXPECT_PIXEL(92, 80, kRight[c][r]);
        EXPECT_PIXEL(108, 80, kLeft[c][r]);
    }
    // Colour modulates the texture.
    sprite->SetFlipHorizontal(false);
    sprite->SetCurrentFrameIndex(6, false);  // cell (2, 1): white left half
    sprite->SetColor(Renderer::Color(0, 1, 0, 1));
    Frame();
    EXPECT_PIXEL(92, 80, kGreen);
}

// A bitmap font: cells of 16 pixels, ten a row, in a 160 x 160 image; "A" a
// solid white cell, every other character empty (alpha 0).
std::string WriteFont(const std::string& folder) {
    const std::string base = folder + "/HFont";
    Image image(160, 160);
    const int k = 'A' - 32;
    image.Fill((k % 10) * 16, (k / 10) * 16, 16, 16, kWhite);
    image.Write(base + ".png");
    // Cell size 16, line height 20; the space advances 8, the others 16.
    rt::WriteFile(base + ".fbf", rt::FontMetrics({0, 0, 0, 16, 0, 0, 20, 0}, [](int ch) {
                      Engine::Glyph g;
                      g.code = static_cast<uint16_t>(ch);
                      g.width = g.height = 16;
                      g.advance = ch == ' ' ? 8 : 16;
                      return g;
                  }));
    return base;
}

TEST_F(ScenePixelTest, TextDrawsOneCellPerCharacter) {
    Core::Ref<Engine::BitmapFont> font(new Engine::BitmapFont(WriteFont(".")));
    ASSERT_EQ(font->GetCellSize(), 16);
    Core::Ref<Engine::Text> text(new Engine::Text("A A\nA", false));
    text->SetFont(font);
    text->color = Renderer::Color(1, 0, 0, 1);
    At(50, 100)->AddChild(text);
    Frame();
    // First line: A at x 0..16, a space of 8, A at 24..40; second line 20 below.
    EXPECT_PIXEL(58, 108, kRed);
    EXPECT_PIXEL(70, 108, kBlack);
    EXPECT_PIXEL(82, 108, kRed);
    EXPECT_PIXEL(96, 108, kBlack);
    EXPECT_PIXEL(58, 88, kRed);
    EXPECT_PIXEL(82, 88, kBlack);
    EXPECT_PIXEL(58, 120, kBlack);

    // The mesh: six vertices per character, the blank and the line break at
    // the origin.
    const Engine::Mesh& mesh = *text->GetMesh();
    ASSERT_EQ(mesh.GetPositionCount(), 30);
    EXPECT_FLOAT_EQ(mesh.GetPosition(12).x, 24.0f);
    for (int i = 6; i < 12; ++i) EXPECT_FLOAT_EQ(mesh.GetPosition(i).x, 0.0f);
    EXPECT_FLOAT_EQ(mesh.GetPosition(24).y, -20.0f);
    EXPECT_FLOAT_EQ(mesh.GetPosition(24).x, 0.0f);

    // An empty text submits nothing.
    text->SetText("");
    Frame();
    EXPECT_PIXEL(58, 108, kBlack);
}

TEST_F(ScenePixelTest, TextSavedAndLoadedFindsItsFontUnderTheResources) {
    const std::string folder = std::string(PAL::GetExecutableDirectory()) + "/Resources/Fonts/HFont";
    std::filesystem::create_directories(folder);
    WriteFont(folder);
    const std::string stored = "D:\\Elsewhere\\Resources\\Fonts\\HFont\\HFont";
    for (const std::string& name : {stored, std::string("..\\..\\etc\\HFont")}) {
        SCOPED_TRACE(name);
        Core::MemoryFile file;
        Core::Ref<Engine::Node> plain(new Engine::Node());
        plain->Save(file);
        Core::WriteString(file, "A");
        Core::WriteString(file, name);
        for (int i = 0; i < 4; ++i) file.WriteFloat(1.0f);
        file.WriteFloat(1.0f);
        file.WriteFloat(0.0f);
        file.WriteFloat(0.0f);
        file.WriteBool(false);
        for (int i = 0; i < 4; ++i) file.WriteFloat(0.0f);
        Core::MemoryFile in(file.GetData(), file.GetSize());
        Core::Ref<Engine::Text> text(new Engine::Text("", false));
        text->Load(in);
        EXPECT_FALSE(in.HasFailed());
        ASSERT_TRUE(text->GetFont());
        const std::string& loaded = text->GetFont()->GetName();
        const std::string resources = std::string(PAL::GetExecutableDirectory()) + "\\Resources\\Fonts\\";
        EXPECT_EQ(loaded.compare(0, resources.size(), resources), 0) << loaded;
        if (name == stored) {
            EXPECT_EQ(loaded, resources + "HFont\\HFont");
            EXPECT_EQ(text->GetFont()->GetCellSize(), 16);
        }
    }
}

TEST_F(ScenePixelTest, SpriteAnimationLoadsItsImageFromTheAnimationsFolder) {
    const std::string exe = PAL::GetExecutableDirectory();
    std::filesystem::create_directories(exe + "/Resources/Animations");
    WriteSheet(exe + "/Resources/Animations/h_anim_sheet.png");
    for (const char* name : {"h_anim_sheet.png", "C:\\Other\\h_anim_sheet.png", "..", ""}) {
        SCOPED_TRACE(name);
        Core::MemoryFile file;
        file.WriteInt32(1);
        file.WriteInt32(1);
        file.WriteInt32(0);
        file.WriteFloat(0.5f);
        Core::WriteString(file, "walk");
        Core::WriteString(file, name);
        for (int32_t v : {0, 0, 8, 8}) file.WriteInt32(v);
        Core::MemoryFile in(file.GetData(), file.GetSize());
        Core::Ref<Engine::SpriteAnimation> animation(new Engine::SpriteAnimation());
        animation->Load(in);
        EXPECT_EQ(animation->GetFramesCount(), 1);
        EXPECT_EQ(animation->GetName(), "walk");
        EXPECT_EQ(animation->GetFrameWidth(), 8);
        const bool valid = std::string(name).find("h_anim") != std::string::npos;
        ASSERT_EQ(static_cast<bool>(animation->GetTexture()), valid);
        if (valid) {
            EXPECT_EQ(animation->GetTexture()->GetFileName(), exe + "\\Resources\\Animations\\h_anim_sheet.png");
            EXPECT_EQ(animation->GetTexture()->GetWidth(), 32);
        }
    }
}

TEST_F(ScenePixelTest, TileMapDrawsVisibleTilesOnly) {
    // A 256-pixel bank: 16-pixel cells; cell 0x12 (column 1, row 2) blue,
    // cell 0x30 yellow.
    Image bank(256, 256);
    bank.Fill(16, 256 - 48, 16, 16, kBlue);
    bank.Fill(48, 256 - 16, 16, 16, kYellow);
    bank.Write(TestSupport::Scratch("h_tile_bank.png"));
    Core::Ref<Engine::TileBank> tileBank(
        new Engine::TileBank(Renderer::LoadTexture(TestSupport::Scratch("h_tile_bank.png"), false)));
    Core::Ref<Engine::TileMap> map(new Engine::TileMap(4, 3, tileBank));
    At(40, 30)->AddChild(map);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) map->SetTile(x, y, Engine::TileMapTile(0x12));
    map->SetTileVisible(1, 1, false);
    map->SetTile(3, 2, Engine::TileMapTile(0x30));
    Frame();
    auto centre = [](int x, int y) { return std::array<int, 2>{40 + 16 * x + 8, 30 + 16 * y + 8}; };
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            const auto p = centre(x, y);
            const rt::Rgba expected = (x == 1 && y == 1) ? kBlack : (x == 3 && y == 2) ? kYellow : kBlue;
            EXPECT_PIXEL(p[0], p[1], expected);
        }
    }
    EXPECT_PIXEL(40 + 64 + 4, 40, kBlack);

    // A new map draws nothing until tiles are made visible.
    Core::Ref<Engine::TileMap> hidden(new Engine::TileMap(4, 3, tileBank));
    At(200, 30)->AddChild(hidden);
    Frame();
    EXPECT_PIXEL(208, 38, kBlack);
}

// One cell colour of a bank picture for each of its 16 x 16 cells.
rt::Rgba CellColour(int column, int row) { return rt::Rgb(16 * column + 8, 16 * row + 8, 200); }

// A tile map partly in the picture draws the same pixels as drawn whole: a
// chunk the picture cuts draws its columns in view (its mesh laid column by
// column) or its rows in view (a mesh laid row by row), and the tiles it
// leaves out show nowhere; also where the picture cuts a chunk on every
// side, where the map is turned, and where its chunks hide tiles. The
// reference frame draws every chunk whole: the view it culls against has
// no plane (no corner lies behind one).
TEST_F(ScenePixelTest, ATileMapPartlyInThePictureDrawsWhatItDrawsWhole) {
    Image picture(256, 256);
    for (int column = 0; column < 16; ++column)
        for (int row = 0; row < 16; ++row)
            picture.Fill(16 * column, 256 - 16 * (row + 1), 16, 16, CellColour(column, row));
    picture.Write(TestSupport::Scratch("h_cells_bank.png"));
    Core::Ref<Engine::TileBank> bank(
        new Engine::TileBank(Renderer::LoadTexture(TestSupport::Scratch("h_cells_bank.png"), false)));
    // 40 x 30 tiles of 16 pixels, each showing cell (x mod 16, y mod 16).
    Core::Ref<Engine::TileMap> map(new Engine::TileMap(40, 30, bank));
    Core::Ref<Engine::TransformationGroup> holder = At(0, 0);
    holder->AddChild(map);
    const struct {
        const char* why;
        float x, y, degrees, scale;  // where the map's corner lies, its turn and scale
        bool holes;                  // every seventh tile hidden
    } cases[] = {
        {"rows and columns of chunks cut on every side", -101.5f, -70.25f, 0.0f, 1.0f, false},
        {"the map's south edge across the picture's top", -137.0f, 203.0f, 0.0f, 1.0f, false},
        {"the same over chunks that hide tiles", -137.0f, 203.0f, 0.0f, 1.0f, true},
        {"the map's east edge across the picture's left", -603.0f, -70.25f, 0.0f, 1.0f, false},
        {"the same over chunks that hide tiles", -603.0f, -70.25f, 0.0f, 1.0f, true},
        {"chunks larger than the picture, cut on every side", -1163.0f, -917.0f, 0.0f, 4.0f, true},
        {"a turned map", 61.0f, -240.0f, 30.0f, 1.0f, false},
        {"a turned map hiding tiles", -300.0f, 50.0f, -75.0f, 1.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 30; ++y) map->SetTileVisible(x, y, !c.holes || (3 * x + y) % 7 != 0);
        Math::Matrix4x4 turn, scale, turned, placed;
        Math::Matrix4x4::MakeRotationZ(turn, c.degrees);
        Math::Matrix4x4::MakeScale(scale, c.scale, c.scale, 1.0f);
        turn.Multiply(turned, scale);
        Translation(c.x, c.y, 0.0f).Multiply(placed, turned);
        holder->SetTransformation(placed);
        MapFrame(*map, false);
        const std::vector<uint8_t> whole = rt::ReadBackFrame(kW, kH);
        std::size_t shown = 0;
        for (std::size_t i = 0; i < whole.size(); i += 4) shown += whole[i + 2] != 0;
        EXPECT_GT(shown, 0u) << "the map shows";
        MapFrame(*map, true);
        EXPECT_TRUE(rt::SameFrames(rt::ReadBackFrame(kW, kH), whole, kW));
    }
}

// The tile-map draw made only to ready the driver changes no pixel of a
// frame (tiles, sprite and clear colour drawn), and the next frame is drawn
// as it was.
TEST_F(ScenePixelTest, TileMapDrawUnseenChangesNoPixel) {
    Image bank(256, 256);
    bank.Fill(0, 0, 256, 256, kBlue);
    bank.Write(TestSupport::Scratch("h_unseen_bank.png"));
    Core::Ref<Engine::TileBank> tileBank(
        new Engine::TileBank(Renderer::LoadTexture(TestSupport::Scratch("h_unseen_bank.png"), false)));
    Core::Ref<Engine::TileMap> map(new Engine::TileMap(4, 3, tileBank));
    At(40, 30)->AddChild(map);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) map->SetTileVisible(x, y, true);
    Frame();
    const std::vector<uint8_t> before = rt::ReadBackFrame(kW, kH);
    Engine::TileMap::DrawUnseen();
    EXPECT_TRUE(rt::SameFrames(rt::ReadBackFrame(kW, kH), before, kW));
    Frame();
    EXPECT_TRUE(rt::SameFrames(rt::ReadBackFrame(kW, kH), before, kW)) << "the next frame";
}

TEST_F(ScenePixelTest, TileBankLoadsItsImageFromTheTileMapsFolder) {
    const std::string exe = PAL::GetExecutableDirectory();
    std::filesystem::create_directories(exe + "/Resources/TileMaps/hLevel/hMap");
    Image image(64, 64);
    image.Write(exe + "/Resources/TileMaps/hLevel/hMap/bank.png");
    const std::string rebuilt = exe + "\\Resources\\TileMaps\\hLevel\\hMap\\bank.png";
    const struct {
        const char* stored;
        bool loads;
    } cases[] = {{"TileMaps\\hLevel\\hMap\\bank.png", true},
                 {"E:\\Old\\Resources\\TileMaps\\hLevel\\hMap\\bank.png", true},
                 {"TileMaps\\..\\..\\bank.png", false},
                 {"\\etc\\bank.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Core::MemoryFile file;
        Core::WriteString(file, c.stored);
        for (int i = 0; i < 256; ++i) {
            file.WriteInt32(i == 9 ? 1 : 0);
            if (i == 9) {
                file.WriteUInt8(4);
                file.WriteFloat(0.5f);
            }
        }
        Core::MemoryFile in(file.GetData(), file.GetSize());
        Core::Ref<Engine::TileBank> bank(new Engine::TileBank());
        bank->Load(in);
        EXPECT_FALSE(in.HasFailed());
        ASSERT_EQ(bank->GetEntry(9).size(), 1u);
        EXPECT_EQ(bank->GetEntry(9)[0].index, 4);
        ASSERT_EQ(static_cast<bool>(bank->GetTexture()), c.loads);
        if (c.loads) {
            EXPECT_EQ(bank->GetTexture()->GetFileName(), rebuilt);
            EXPECT_EQ(bank->GetTexture()->GetWidth(), 64);
        }
    }
}

class OverlayPixelTest : public ScenePixelTest {
protected:
    // An 8 x 8 HUD sprite of one colour centred on (x, y) of the overlay space.
    Core::Ref<Engine::Sprite> HudSprite(float x, float y, const std::string& image, rt::Rgba colour) {
        Image solid(8, 8);
        solid.Fill(0, 0, 8, 8, colour);
        solid.Write(image);
        Engine::SpriteAnimationList animations;
        animations.push_back(new Engine::SpriteAnimation(Renderer::LoadTexture(image, false), 8, 8,
                                                         Engine::SpriteFrameList{Engine::SpriteFrame(0, 0, 1.0f)}));
        Core::Ref<Engine::Sprite> sprite(new Engine::Sprite(animations));
        sprite->SetHUD(true);
        At(x, y)->AddChild(sprite);
        return sprite;
    }
};

TEST_F(OverlayPixelTest, OverlayOriginIsTheScreenCentreAndItsCornerTheTopRight) {
    HudSprite(0, 0, TestSupport::Scratch("h_hud_centre.png"), kRed);
    HudSprite(kW / 2.0f, kH / 2.0f, TestSupport::Scratch("h_hud_corner.png"), kGreen);
    // The camera looks far away: HUD items are not culled and not moved by it.
    cameraGroup_->SetTransformation(Translation(5000, 5000, 300));
    Frame();
    EXPECT_PIXEL(kW / 2, kH / 2, kRed);
    EXPECT_PIXEL(kW / 2 - 3, kH / 2 - 3, kRed);
    EXPECT_PIXEL(kW / 2 + 6, kH / 2, kBlack);
    EXPECT_PIXEL(kW - 2, kH - 2, kGreen);
    EXPECT_PIXEL(kW - 6, kH - 6, kBlack);
}

TEST_F(OverlayPixelTest, TwoViewportsDrawTheOverlayOnce) {
    // Half-transparent red over black: once gives about 128, twice about 191.
    Core::Ref<Engine::Sprite> hud = HudSprite(-kW / 4.0f, 40, TestSupport::Scratch("h_hud_half.png"), kRed);
    hud->SetOpacity(0.5f);
    // A world sprite seen in both views.
    Image solid(8, 8);
    solid.Fill(0, 0, 8, 8, kBlue);
    solid.Write(TestSupport::Scratch("h_world.png"));
    Engine::SpriteAnimationList animations;
    animations.push_back(new Engine::SpriteAnimation(Renderer::LoadTexture(TestSupport::Scratch("h_world.png"), false),
                                                     8, 8, Engine::SpriteFrameList{Engine::SpriteFrame(0, 0, 1.0f)}));
    At(kW / 2.0f, kH / 2.0f)->AddChild(new Engine::Sprite(animations));

    Core::Ref<Engine::Viewport> left(new Engine::Viewport(0, 0, kW / 2, kH, 0));
    Core::Ref<Engine::Viewport> right(new Engine::Viewport(kW / 2, 0, kW / 2, kH, 0));
    left->SetClearColor(Renderer::Color(0, 0, 0, 1));
    right->SetClearColor(Renderer::Color(40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1));
    Core::Ref<Engine::Viewport> views[2] = {left, right};

    scene_->MakeCurrentAndUpdate(0.016f);
    scene_->ClearScreen(Renderer::Color(1, 1, 1, 1));
    scene_->SetViewCount(2);
    for (int i = 0; i < 2; ++i) {
        scene_->SetViewIndex(i);
        scene_->RenderView(camera_, views[i]);
    }

    // Each view shows the world sprite at its own centre.
    EXPECT_PIXEL(kW / 4, kH / 2, kBlue);
    EXPECT_PIXEL(3 * kW / 4, kH / 2, kBlue);
    EXPECT_PIXEL(10, 10, kBlack);
    EXPECT_PIXEL(kW - 10, 10, kGrey);
    // The overlay, once: drawn twice it would be about 191.
    EXPECT_PIXEL(kW / 4, kH / 2 + 40, rt::Rgb(128, 0, 0));

    // The frame for a person to look at.
    Pixels frame(static_cast<std::size_t>(kW * kH * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    Pixels topFirst(frame.size());
    for (int y = 0; y < kH; ++y)
        std::copy(frame.begin() + static_cast<std::ptrdiff_t>((kH - 1 - y) * kW * 4),
                  frame.begin() + static_cast<std::ptrdiff_t>((kH - y) * kW * 4),
                  topFirst.begin() + static_cast<std::ptrdiff_t>(y * kW * 4));
    EXPECT_TRUE(rt::WritePng("scene_two_viewports.png", kW, kH, topFirst));
}

}  // namespace
