// Screen objects in runs: which objects share a run and in what order
// (ScreenRuns on its own), and, on the OpenGL renderer under Xvfb, frames
// drawn in runs that equal, byte for byte, the frames that drawing one by one
// in depth order gives.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Internal_RenderQueue.h"
#include "Internal_ScreenRuns.h"
#include "Internal_TextureOGL.h"
#include "RecordingRenderer.h"
#include "RenderTestSupport.h"
#include "Scratch.h"
#include "TestMatrices.h"

namespace {

// A quad whose PrepareDraw can set its particle effect's destination factor
// (setting 1: additive, 0: over), and that can claim to draw nothing.
class Quad : public Engine::TextRenderContext {
public:
    static constexpr int32_t kNoSetting = Engine::ScreenObject::kEffectAsLeft;

    int32_t setting = kNoSetting;
    bool empty = false;

    int32_t GetEffectSetting() const override { return setting; }
    int32_t GetIndexCount() const override { return empty ? 0 : Engine::TextRenderContext::GetIndexCount(); }
    void PrepareDraw() override {
        if (setting == kNoSetting) return;
        auto* effect = dynamic_cast<Renderer::ParticleEffect*>(GetEffect().Get());
        if (!effect) return;
        effect->destinationFactor = setting == 1 ? Renderer::BlendOne : Renderer::BlendOneMinusSrcAlpha;
        effect->ApplyParameters();
    }
};

Core::Ref<Quad> MakeQuad(float x, float y, float width, float height, Core::Ref<Renderer::Effect> effect,
                         Core::Ref<Renderer::ITexture> texture, float depth = 0.0f) {
    Core::Ref<Quad> quad(new Quad());
    quad->SetEffect(effect);
    quad->SetTexture(texture);
    quad->SetCorner(0, Math::Vector3D(x, y, 0));
    quad->SetCorner(1, Math::Vector3D(x + width, y, 0));
    quad->SetCorner(2, Math::Vector3D(x + width, y + height, 0));
    quad->SetCorner(3, Math::Vector3D(x, y + height, 0));
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) quad->SetTexCoord(i, uv[i][0], uv[i][1]);
    quad->SetColor(Renderer::Color(1, 1, 1, 1));
    quad->SetDepth(depth);
    return quad;
}

using Runs = std::vector<std::vector<int32_t>>;

Runs RunsOf(const Engine::ScreenRuns& planner) {
    Runs runs;
    for (const auto& run : planner.GetRuns()) {
        runs.emplace_back();
        for (int32_t k = run.first; k < run.first + run.count; ++k) runs.back().push_back(planner.GetOrder()[k]);
    }
    return runs;
}

// Objects join the last run of their kind only when no object of a later run
// is near; settings and empty objects as the header says.
TEST(ScreenRuns, ObjectsJoinTheLastRunOfTheirKindOnlyWhenNothingLaterIsNear) {
    const auto effect = Renderer::Effect::CreateTexturedBlendedEffect();
    const auto particle = Core::Ref<Renderer::Effect>(Renderer::Effect::CreateParticleEffect());
    const Core::Ref<Renderer::ITexture> skin(new rt::FakeTexture("skin", 16, 16));
    const Core::Ref<Renderer::ITexture> font(new rt::FakeTexture("font", 16, 16));
    auto s = [&](float x, float y) { return MakeQuad(x, y, 60, 20, effect, skin); };
    auto t = [&](float x, float y) { return MakeQuad(x + 10, y + 5, 30, 10, effect, font); };
    auto turned = [&](Core::Ref<Quad> quad) {
        Math::Matrix4x4 rotation;
        Math::Matrix4x4::MakeRotationZ(rotation, 10.0f);
        quad->SetWorldMatrix(rotation);
        return quad;
    };
    auto lines = [&](Core::Ref<Quad> quad) {
        quad->SetPrimitiveType(Renderer::PrimitiveLines);
        return quad;
    };
    auto with = [](Core::Ref<Quad> quad, int32_t setting, bool empty = false) {
        quad->setting = setting;
        quad->empty = empty;
        return quad;
    };
    auto pt = [&](float x, float y, Core::Ref<Renderer::ITexture> texture) {
        return MakeQuad(x, y, 20, 20, particle, texture);
    };

    const struct {
        const char* name;
        std::vector<Core::Ref<Quad>> objects;
        Runs runs;
        std::vector<int32_t> preparers;  // of the runs, when checked
    } cases[] = {
        // Three buttons side by side (64 pixels apart): skins, then labels.
        {"buttons", {s(0, 0), t(0, 0), s(64, 0), t(64, 0), s(128, 0), t(128, 0)}, {{0, 2, 4}, {1, 3, 5}}, {}},
        // The second skin covers the first label: it stays after it.
        {"a skin over a label", {s(0, 0), t(0, 0), s(20, 0), t(20, 0)}, {{0}, {1}, {2}, {3}}, {}},
        // Boxes grow by a pixel each: 1.5 pixels apart is near, 3 apart is not.
        {"near", {s(0, 0), MakeQuad(61.5f, 0, 10, 10, effect, font), s(73, 0)}, {{0}, {1}, {2}}, {}},
        {"apart", {s(0, 0), MakeQuad(61.5f, 0, 10, 10, effect, font), s(74.5f, 0)}, {{0, 2}, {1}}, {}},
        // A turned object or lines cover the whole display; lines are a run of one.
        {"turned", {s(0, 0), turned(t(0, 300)), s(200, 0)}, {{0}, {1}, {2}}, {}},
        {"lines", {s(0, 0), lines(t(0, 300)), s(200, 0), lines(t(0, 400))}, {{0}, {1}, {2}, {3}}, {}},
        // An empty object draws nothing and holds nothing back.
        {"empty", {s(0, 0), with(t(0, 0), Quad::kNoSetting, true), s(0, 100)}, {{0, 2}}, {}},
        // An object without a setting draws with the last one set before it:
        // the label of 0 goes with 0's setting, that of 3 with 3's; the first
        // label comes before any setting.
        {"settings",
         {pt(0, 100, font), with(pt(0, 0, skin), 1), pt(0, 30, font), with(pt(50, 0, skin), 0), pt(50, 30, font),
          with(pt(100, 0, skin), 1), pt(100, 30, font)},
         {{0}, {1, 5}, {2, 6}, {3}, {4}},
         {-1, 1, 1, 3, 3}},
    };
    Engine::ScreenRuns planner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Core::Vector<Core::Ref<Engine::ScreenObject>> objects(c.objects.begin(), c.objects.end());
        planner.Plan(objects, 800, 600);
        EXPECT_EQ(RunsOf(planner), c.runs);
        if (!c.preparers.empty()) {
            std::vector<int32_t> preparers;
            for (const auto& run : planner.GetRuns()) preparers.push_back(run.preparer);
            EXPECT_EQ(preparers, c.preparers);
            // The last object with a setting puts the effect back as it was.
            EXPECT_EQ(planner.GetLastPreparers(), std::vector<int32_t>{5});
        }
        for (std::size_t r = 0; r < planner.GetRuns().size(); ++r)
            EXPECT_EQ(planner.GetRuns()[r].batched, std::string(c.name) != "lines" || r % 2 == 0) << r;
    }
}

constexpr int kW = 200;
constexpr int kH = 150;

using Pixels = std::vector<uint8_t>;

// A 16 x 16 image of colour and alpha gradients with transparent corners.
void WriteGradient(const std::string& path, int seed) {
    Pixels rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgba[static_cast<std::size_t>((y * 16 + x) * 4)];
            p[0] = static_cast<uint8_t>(16 * x + 40 * seed);
            p[1] = static_cast<uint8_t>(16 * y + 90 * seed);
            p[2] = static_cast<uint8_t>(255 - 12 * (x + y));
            p[3] = (x + y < 3 || x + y > 27) ? 0 : static_cast<uint8_t>(96 + 9 * x);
        }
    }
    ASSERT_TRUE(rt::WritePng(path, 16, 16, rgba));
}

class ScreenRunsFrames : public rt::RendererTest {
protected:
    void SetUp() override {
        Open(kW, kH);
        for (int i = 0; i < 3; ++i) {
            const std::string name = TestSupport::Scratch("screen_runs_") + std::to_string(i) + ".png";
            WriteGradient(name, i);
            textures_.push_back(Renderer::LoadTexture(name, false));
        }
        queue_.SetRenderer(renderer_.Get());
    }

    // The objects drawn one by one and in runs: both frames, and the draw
    // calls of the frame in runs.
    uint64_t DrawBothWays(const std::vector<Core::Ref<Quad>>& objects, Pixels frames[2]) {
        uint64_t draws = 0;
        for (int batched = 0; batched < 2; ++batched) {
            renderer_->ClearBuffers(Renderer::Color(0.1f, 0.2f, 0.3f, 1), 1.0f, 0);
            for (const auto& object : objects) queue_.AddScreenObject(object);
            queue_.SetScreenObjectBatching(batched == 1);
            const uint64_t before = ogl_->GetDrawCallCount();
            queue_.RenderScreenObjects();
            draws = ogl_->GetDrawCallCount() - before;
            frames[batched] = rt::ReadBackFrame(kW, kH);
        }
        return draws;
    }

    std::vector<Core::Ref<Renderer::ITexture>> textures_;
    Engine::RenderQueue queue_;
};

TEST_F(ScreenRunsFrames, FramesInRunsEqualFramesDrawnOneByOne) {
    const auto blended = Renderer::Effect::CreateTexturedBlendedEffect();
    const auto nearest = Renderer::Effect::CreateTexturedBlendedNearestEffect();
    const Core::Ref<Renderer::Effect> particle(Renderer::Effect::CreateParticleEffect());
    const Core::Ref<Renderer::Effect> effects[3] = {blended, nearest, particle};

    struct Case {
        const char* name;
        std::vector<Core::Ref<Quad>> objects;
        // Draw calls of the frame in runs, at most.
        uint64_t draws;
    };
    std::vector<Case> cases;
    {
        // A form of 24 buttons: the form, the skins, the labels.
        Case grid{"button grid", {MakeQuad(0, 0, kW, kH, blended, textures_[2], -1.0f)}, 3};
        for (int i = 0; i < 24; ++i) {
            const float x = 2.0f + 33.0f * static_cast<float>(i % 6), y = 3.0f + 36.0f * static_cast<float>(i / 6);
            grid.objects.push_back(MakeQuad(x, y, 30, 20, nearest, textures_[0]));
            auto label = MakeQuad(x + 4.5f, y + 3.25f, 21, 12, nearest, textures_[1]);
            label->SetColor(Renderer::Color(0.2f, 0.3f, 0.9f, 0.8f));
            grid.objects.push_back(label);
        }
        cases.push_back(grid);
    }
    {
        // 300 quads of every size, effect, texture, setting, colour and depth,
        // at fractional places, many overlapping; some turned, some lines.
        Case mixed{"overlapping mix", {}, 300};
        std::mt19937 random(3);
        auto next = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
        for (int i = 0; i < 300; ++i) {
            const float x = static_cast<float>(next(kW * 8)) / 8.0f - 10.0f;
            const float y = static_cast<float>(next(kH * 8)) / 8.0f - 10.0f;
            const float w = 1.0f + static_cast<float>(next(40 * 4)) / 4.0f,
                        h = 1.0f + static_cast<float>(next(30 * 4)) / 4.0f;
            auto quad = MakeQuad(x, y, w, h, effects[next(3)], textures_[static_cast<std::size_t>(next(3))],
                                 static_cast<float>(next(4)));
            quad->SetColor(Renderer::Color(0.5f + 0.1f * static_cast<float>(next(6)), 1.0f, 0.75f,
                                           0.25f + 0.25f * static_cast<float>(next(4))));
            if (next(4) == 0) quad->setting = next(2);
            if (next(30) == 0) {
                Math::Matrix4x4 rotation;
                Math::Matrix4x4::MakeRotationZ(rotation, 3.0f);
                quad->SetWorldMatrix(rotation);
            }
            if (next(40) == 0) quad->SetPrimitiveType(Renderer::PrimitiveLines);
            mixed.objects.push_back(quad);
        }
        cases.push_back(mixed);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels frames[2];
        const uint64_t draws = DrawBothWays(c.objects, frames);
        EXPECT_TRUE(rt::SameFrames(frames[0], frames[1], kW));
        EXPECT_LE(draws, c.draws);
        // Something was drawn: the clear colour is 26, 51, 77.
        int drawn = 0;
        for (std::size_t i = 0; i < frames[0].size(); i += 4) drawn += frames[0][i + 2] != 77;
        EXPECT_GT(drawn, kW * kH / 4);
    }
}

// Mipmapped textures in runs: a run that only magnifies its texture is drawn
// without the driver choosing mipmap levels, one that reaches one texel a
// pixel or more is not; either way the frame is the one drawn one by one,
// and the texture keeps its mipmap filter afterwards.
TEST_F(ScreenRunsFrames, RunsOfMipmappedTexturesGiveTheFramesDrawnOneByOne) {
    WriteGradient(TestSupport::Scratch("screen_runs_mipmapped.png"), 1);
    const Core::Ref<Renderer::ITexture> mipmapped =
        Renderer::LoadTexture(TestSupport::Scratch("screen_runs_mipmapped.png"), true);
    ASSERT_TRUE(mipmapped && mipmapped->IsMipmapped());
    const auto linear = Renderer::Effect::CreateTexturedBlendedEffect();
    const auto nearest = Renderer::Effect::CreateTexturedBlendedNearestEffect();
    auto quad = [&](float x, float y, float w, float h, Core::Ref<Renderer::Effect> effect) {
        return MakeQuad(x, y, w, h, effect, mipmapped);
    };
    const struct {
        const char* name;
        std::vector<Core::Ref<Quad>> objects;
    } cases[] = {
        // The 16 x 16 image over 40 to 150 pixels, at whole and fractional places.
        {"magnified",
         {quad(2, 3, 64, 48, linear), quad(70.5f, 10.25f, 120, 40, linear), quad(10, 60, 150, 80, linear)}},
        {"magnified, nearest", {quad(2, 3, 64, 48, nearest), quad(70.5f, 10.25f, 120, 40, nearest)}},
        // Under one texel a pixel along x, more along y.
        {"stretched one way", {quad(2, 3, 120, 12, linear), quad(5.5f, 40.5f, 100, 10, linear)}},
        {"one to one", {quad(2, 3, 16, 16, linear), quad(30.5f, 20.25f, 16, 16, linear)}},
        // One minified quad among magnified ones: the run reads the levels.
        {"magnified and minified",
         {quad(2, 3, 64, 48, linear), quad(80, 60, 7, 5, linear), quad(100, 10, 4, 4, linear)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels frames[2];
        DrawBothWays(c.objects, frames);
        EXPECT_TRUE(rt::SameFrames(frames[0], frames[1], kW));
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_2D, mipmapped->GetGLName());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_TRUE(filter == GL_LINEAR_MIPMAP_LINEAR || filter == GL_NEAREST_MIPMAP_NEAREST) << filter;
    }
}

// After a frame in runs the renderer's view, projection, viewport and
// scissor are back, the texture unit is empty, and each effect holds the
// setting that drawing one by one leaves.
TEST_F(ScreenRunsFrames, AFrameInRunsLeavesTheStateOfAFrameDrawnOneByOne) {
    const Core::Ref<Renderer::ParticleEffect> particle = Renderer::Effect::CreateParticleEffect();
    std::vector<Core::Ref<Quad>> objects = {MakeQuad(0, 0, 20, 20, particle, textures_[0]),
                                            MakeQuad(40, 0, 20, 20, particle, textures_[1]),
                                            MakeQuad(80, 0, 20, 20, particle, textures_[0])};
    // In runs, the third object joins the first one's run, and the second
    // object's run, of setting 1, is drawn last.
    objects[0]->setting = 0;
    objects[1]->setting = 1;
    objects[2]->setting = 0;
    renderer_->SetViewMatrix(rt::Translation(3, 4, 5));
    renderer_->SetViewport({10, 20, 100, 80, 0.0f, 1.0f});
    const Math::Matrix4x4 projection = renderer_->GetProjectionMatrix();
    for (int batched = 0; batched < 2; ++batched) {
        SCOPED_TRACE(batched ? "in runs" : "one by one");
        particle->destinationFactor = Renderer::BlendZero;
        for (const auto& object : objects) queue_.AddScreenObject(object);
        queue_.SetScreenObjectBatching(batched == 1);
        queue_.RenderScreenObjects();
        EXPECT_EQ(particle->destinationFactor, Renderer::BlendOneMinusSrcAlpha);
        EXPECT_EQ(std::memcmp(renderer_->GetViewMatrix().m, rt::Translation(3, 4, 5).m, sizeof projection.m), 0);
        EXPECT_EQ(std::memcmp(renderer_->GetProjectionMatrix().m, projection.m, sizeof projection.m), 0);
        EXPECT_EQ(renderer_->GetViewport().x, 10);
        EXPECT_EQ(renderer_->GetViewport().height, 80);
        EXPECT_FALSE(renderer_->GetTexture(0));
        EXPECT_TRUE(queue_.GetScreenObjects().empty());
    }
}

}  // namespace
