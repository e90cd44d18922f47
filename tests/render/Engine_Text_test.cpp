// Text nodes against a recording renderer: the layout of bearing and
// spacing, the screen flag, culling and HUD text, and the saved record.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Core_File.h"
#include "Engine_BitmapFont.h"
#include "Engine_Camera.h"
#include "Engine_SceneGraph.h"
#include "Engine_Text.h"
#include "Engine_TransformationGroup.h"
#include "Engine_Viewport.h"
#include "PAL_System.h"
#include "RecordingRenderer.h"
#include "RenderTestSupport.h"
#include "Renderer_States.h"
#include "TestMatrices.h"

namespace {

using Engine::Text;
using rt::Translation;

// Cell 16, line height 20. Every glyph: advance 12, spacing 1, bearing 1.5;
// the space advances 8. Written under the resource folder, where a saved
// text finds its font again.
std::string WriteFont() {
    const std::string folder = std::string(PAL::GetExecutableDirectory()) + "/Resources/Fonts/TextFont";
    std::filesystem::create_directories(folder);
    rt::WriteFile(folder + "/TextFont.fbf", rt::FontMetrics({0, 4, 0, 16, 0, 2, 20, 0}, [](int ch) {
                      Engine::Glyph g;
                      g.code = static_cast<uint16_t>(ch);
                      g.width = g.height = 16;
                      g.advance = ch == ' ' ? 8 : 12;
                      g.spacing = 1;
                      g.bearing = 1.5f;
                      return g;
                  }));
    return std::string(PAL::GetExecutableDirectory()) + "\\Resources\\Fonts\\TextFont\\TextFont";
}

int TextureFilterOf(const Renderer::Effect& effect) {
    Core::Ref<Renderer::Pass> pass = effect.GetTechnique(0)->GetPass(0);
    for (uint32_t i = 0; i < pass->GetStateCount(); ++i) {
        if (auto* t = dynamic_cast<const Renderer::TextureUnit0State*>(pass->GetState(i).Get())) return t->filter;
    }
    return -1;
}

// A scene graph on a recording renderer, its camera 500 units above the
// origin looking down the z axis.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = new Engine::BitmapFont(WriteFont());
        ASSERT_EQ(font_->GetCellSize(), 16);
        scene_ = new Engine::SceneGraph(renderer_.Get());
        Core::Ref<Engine::TransformationGroup> cameraGroup(new Engine::TransformationGroup());
        camera_ = new Engine::Camera(45.0f, 1.0f, 1000.0f);
        cameraGroup->AddChild(camera_);
        cameraGroup->SetTransformation(Translation(0, 0, 500));
        scene_->AddChild(cameraGroup);
        viewport_ = new Engine::Viewport(0, 0, 800, 600, 0);
    }

    // A text node with the font under a group at (x, y).
    Core::Ref<Text> Place(const std::string& string, bool screen, float x, float y) {
        Core::Ref<Text> text(new Text(string, screen));
        text->SetFont(font_);
        Core::Ref<Engine::TransformationGroup> group(new Engine::TransformationGroup());
        group->SetTransformation(Translation(x, y, 0));
        group->AddChild(text);
        scene_->AddChild(group);
        placed_.push_back(group);
        return text;
    }
    // Takes every placed text out of the scene.
    void RemovePlaced() {
        for (const auto& group : placed_) scene_->RemoveChild(group);
        placed_.clear();
    }

    // Draws one view; the number of draws that show the text's mesh.
    int DrawsOf(const Text& text) {
        scene_->MakeCurrentAndUpdate(0.0f);
        scene_->SetViewCount(1);
        scene_->SetViewIndex(0);
        renderer_->ClearLog();
        scene_->RenderView(camera_, viewport_);
        int draws = 0;
        for (const auto& d : renderer_->draws) draws += d.vertices == &text.GetMesh()->GetPosition(0) ? 1 : 0;
        return draws;
    }

    rt::RecordingScope renderer_;
    Core::Ref<Engine::BitmapFont> font_;
    Core::Ref<Engine::SceneGraph> scene_;
    Core::Ref<Engine::Camera> camera_;
    Core::Ref<Engine::Viewport> viewport_;
    std::vector<Core::Ref<Engine::TransformationGroup>> placed_;
};

TEST_F(TextTest, BearingAndSpacingPlaceEachCell) {
    Core::Ref<Text> text = Place("a b", false, 0, 0);
    ASSERT_EQ(DrawsOf(*text), 1);
    const Engine::Mesh& mesh = *text->GetMesh();
    ASSERT_EQ(mesh.GetPositionCount(), 18);
    // 'a' starts the line: shifted left by its bearing, 1.5.
    EXPECT_FLOAT_EQ(mesh.GetPosition(0).x, -1.5f);
    EXPECT_FLOAT_EQ(mesh.GetPosition(1).x, 14.5f);
    EXPECT_FLOAT_EQ(mesh.GetPosition(2).y, 16.0f);
    // The space: six vertices at the origin.
    for (int i = 6; i < 12; ++i)
        EXPECT_FLOAT_EQ(std::abs(mesh.GetPosition(i).x) + std::abs(mesh.GetPosition(i).y), 0.0f);
    // 'b': origin = a's advance 12 - a's spacing 1 + the space's 8 + b's
    // spacing 1 = 20, shifted left by its bearing rounded up, 2.
    EXPECT_FLOAT_EQ(mesh.GetPosition(12).x, 18.0f);
    EXPECT_FLOAT_EQ(mesh.GetPosition(13).x, 34.0f);
    // Corners 0, 1, 2, 2, 3, 0 carry the glyph's texture corners.
    const Engine::GlyphTexCoords b = font_->GetGlyphTexCoords('b');
    const int corners[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(mesh.GetTexCoord(12 + i).u, b.uv[2 * corners[i]]) << i;
        EXPECT_FLOAT_EQ(mesh.GetTexCoord(12 + i).v, b.uv[2 * corners[i] + 1]) << i;
    }
}

TEST_F(TextTest, ScreenTextCulledTextAndHudText) {
    const struct {
        const char* what;
        bool screen;
        float x;
        bool hud;
        int draws;
    } rows[] = {
        {"in view", false, 0, false, 1},
        {"screen flag: nearest filter, never drawn", true, 0, false, 0},
        {"far outside the view: culled", false, 5000, false, 0},
        {"HUD text is never culled", false, 5000, true, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        RemovePlaced();
        Core::Ref<Text> text = Place("ab", r.screen, r.x, 0);
        text->SetHUD(r.hud);
        EXPECT_EQ(text->IsScreenText(), r.screen);
        EXPECT_EQ(TextureFilterOf(*text->GetEffect()), r.screen ? Renderer::FilterNearest : Renderer::FilterLinear);
        EXPECT_EQ(DrawsOf(*text), r.draws);
    }
}

TEST_F(TextTest, SavedRecordRoundTripsAndTheScreenFlagChoosesTheEffect) {
    for (bool screen : {false, true}) {
        SCOPED_TRACE(screen);
        Core::Ref<Text> text(new Text("Hi", screen));
        text->SetFont(font_);
        text->color = Renderer::Color(0.25f, 0.5f, 0.75f, 0.125f);
        text->opacity = 0.5f;

        Core::MemoryFile out;
        out.WriteObject(text.Get());
        // The node's record, then: text, font name, colour, opacity, the
        // vector, the screen flag and four floats.
        Core::MemoryFile expected;
        expected.WriteUInt8(1);
        Core::WriteString(expected, "Engine::Text");
        expected.WriteInt32(1);
        text->Engine::Node::Save(expected);
        Core::WriteString(expected, "Hi");
        Core::WriteString(expected, font_->GetName());
        for (float v : {0.25f, 0.5f, 0.75f, 0.125f, 0.5f, 0.0f, 0.0f}) expected.WriteFloat(v);
        expected.WriteBool(screen);
        for (float v : {0.0f, 0.0f, 1.0f, 0.0f}) expected.WriteFloat(v);
        EXPECT_EQ(out.Bytes(), expected.Bytes());

        Core::MemoryFile in(out.GetData(), out.GetSize());
        Core::Ref<Text> loaded(dynamic_cast<Text*>(in.ReadObject()));
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(*loaded->GetText(), "Hi");
        EXPECT_EQ(loaded->color, text->color);
        EXPECT_EQ(loaded->opacity, 0.5f);
        EXPECT_EQ(loaded->IsScreenText(), screen);
        EXPECT_EQ(TextureFilterOf(*loaded->GetEffect()), screen ? Renderer::FilterNearest : Renderer::FilterLinear);
        ASSERT_TRUE(loaded->GetFont());
        EXPECT_EQ(loaded->GetFont()->GetName(), font_->GetName());
        EXPECT_EQ(loaded->GetFont()->GetCellSize(), 16);
        // Saved again, the loaded node writes the same bytes.
        Core::MemoryFile again;
        again.WriteObject(loaded.Get());
        EXPECT_EQ(again.Bytes(), out.Bytes());
    }
}

}  // namespace
