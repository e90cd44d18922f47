// Sprites and sprite animations: the frame clock, play states, animation
// selection, the texture matrix and the drawn quad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "Core_File.h"
#include "Engine_Camera.h"
#include "Engine_SceneGraph.h"
#include "Engine_Sprite.h"
#include "Engine_TransformationGroup.h"
#include "Engine_Viewport.h"
#include "RecordingRenderer.h"
#include "SameFloats.h"

namespace {

using Engine::Sprite;
using Engine::SpriteAnimation;
using Engine::SpriteFrame;

// Builds an animation of `frames` frames that all lie in row 0, at columns 0, 1, 2 and so on, each
// with the same delay. Without a texture it uses a 128 x 64 sheet, so the default 32 x 32 frames
// form a grid of 4 columns by 2 rows.
Core::Ref<SpriteAnimation> Animation(int frames, float delay, const char* name = "",
                                     Core::Ref<Renderer::ITexture> texture = nullptr, int w = 32, int h = 32) {
    Engine::SpriteFrameList list;
    for (int i = 0; i < frames; ++i) list.push_back(SpriteFrame(i, 0, delay));
    if (!texture) texture = new rt::FakeTexture("Resources\\Animations\\sheet.png", 128, 64);
    Core::Ref<SpriteAnimation> animation(new SpriteAnimation(texture, w, h, list));
    animation->SetName(name);
    return animation;
}

// Wraps the animations in a sprite. The selection tests below show that animation 0 is current
// until something else is chosen.
Core::Ref<Sprite> SpriteOf(std::initializer_list<Core::Ref<SpriteAnimation>> animations) {
    Engine::SpriteAnimationList list(animations);
    return Core::Ref<Sprite>(new Sprite(list));
}

TEST(SpriteAnimation, LoopsOverAllFramesByDefault) {
    Core::Ref<SpriteAnimation> a = Animation(4, 0.1f);
    EXPECT_EQ(a->GetLoopStartingFrame(), 0);
    EXPECT_EQ(a->GetLoopEndingFrame(), 3);
    EXPECT_EQ(a->GetFramesCount(), 4);
    // An animation with no frames reports 0 as its loop end, not -1, so a loop range is never
    // negative.
    Core::Ref<SpriteAnimation> empty = Animation(0, 0.1f);
    EXPECT_EQ(empty->GetLoopEndingFrame(), 0);
}

// Frame and flags after each update of `dt`.
struct Step {
    int frame;
    bool end;
    bool playing;
};

struct AdvanceCase {
    const char* name;
    bool loop;
    int loopStart, loopEnd;
    float speed;
    float dt;
    std::vector<Step> steps;
};

// With a 0.1 delay and dt 0.15, each update passes the delay, so the frame advances once per call.
// In "speed scales time" each update adds 0.075. The first leaves frame 0, and the second reaches
// 0.15 and moves to frame 1. The third stays on frame 1, so the 0.05 left over is not carried:
// carried, it would give 0.125 and another step. In "loop 1..2" the wrap from frame 2 goes to the
// loop start 1, not to 0, and only that update reports the end.
TEST(Sprite, FrameAdvanceTable) {
    const AdvanceCase cases[] = {
        {"no loop", false, 0, 2, 1.0f, 0.15f, {{1, false, true}, {2, false, true}, {2, true, false}, {2, true, false}}},
        {"loop 1..2",
         true,
         1,
         2,
         1.0f,
         0.15f,
         {{1, false, true}, {2, false, true}, {1, true, true}, {2, false, true}, {1, true, true}}},
        {"timer equal to the delay stays", true, 0, 2, 1.0f, 0.1f, {{0, false, true}, {1, false, true}}},
        {"one frame at most per update", true, 0, 2, 1.0f, 5.0f, {{1, false, true}, {2, false, true}, {0, true, true}}},
        {"speed scales time", true, 0, 2, 0.5f, 0.15f, {{0, false, true}, {1, false, true}, {1, false, true}}},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Core::Ref<SpriteAnimation> a = Animation(3, 0.1f);
        a->SetLoopStartingFrame(c.loopStart);
        a->SetLoopEndingFrame(c.loopEnd);
        Core::Ref<Sprite> s = SpriteOf({a});
        s->SetLoop(c.loop);
        s->SetAnimationSpeed(c.speed);
        s->Play(true);
        // The sprite starts at frame 0, so the first row already shows the result of one update.
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            s->Update(c.dt);
            EXPECT_EQ(s->GetCurrentFrameIndex(), c.steps[i].frame) << "update " << i;
            EXPECT_EQ(s->IsEndOfAnimation(), c.steps[i].end) << "update " << i;
            EXPECT_EQ(s->IsPlaying(), c.steps[i].playing) << "update " << i;
        }
    }
}

TEST(Sprite, StoppedOrEmptyAnimationsDoNotAdvance) {
    // Play was never called, so Update neither moves the frame nor runs the frame timer.
    Core::Ref<Sprite> s = SpriteOf({Animation(3, 0.1f)});
    s->Update(1.0f);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 0);
    EXPECT_FLOAT_EQ(s->GetFrameTimer(), 0.0f);
    // An animation with no frames must not advance or index past its list even while playing.
    Core::Ref<Sprite> empty = SpriteOf({Animation(0, 0.1f)});
    empty->Play(true);
    empty->Update(1.0f);
    EXPECT_EQ(empty->GetCurrentFrameIndex(), 0);
}

TEST(Sprite, PlayRestartsAnEndedAnimationAndResumesAPausedOne) {
    Core::Ref<Sprite> s = SpriteOf({Animation(3, 0.1f)});
    s->SetLoop(false);
    s->Play(true);
    // Three updates of 0.15 on 3 frames without a loop: the sprite goes 0 to 1 to 2, then ends and
    // stops.
    for (int i = 0; i < 3; ++i) s->Update(0.15f);
    ASSERT_TRUE(s->IsEndOfAnimation());
    ASSERT_FALSE(s->IsPlaying());
    // Play on an ended animation rewinds to frame 0 instead of staying on the last frame.
    s->Play(true);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 0);
    EXPECT_TRUE(s->IsPlaying());

    s->Update(0.15f);
    s->Pause();
    EXPECT_TRUE(s->IsPaused());
    EXPECT_EQ(s->GetCurrentFrameIndex(), 1);
    // While paused, Update leaves the frame as it is.
    s->Update(0.15f);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 1);
    // Play on a paused sprite resumes where it stopped; it does not rewind as it does after an
    // end.
    s->Play(true);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 1);
    EXPECT_FALSE(s->IsPaused());

    s->Play(false);  // stop
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(s->IsPaused());
    EXPECT_EQ(s->GetCurrentFrameIndex(), 0);
}

TEST(Sprite, FrameAndAnimationSelection) {
    Core::Ref<Sprite> s =
        SpriteOf({Animation(3, 0.1f, "idle"), Animation(5, 0.1f, "walk"), Animation(0, 0.1f, "none")});
    // The second argument is false here and in the steps below, so only the selection changes, not
    // the play state or timer flags.
    s->SetCurrentFrameIndex(2, false);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 2);
    s->SetCurrentFrameIndex(3, false);  // past the end: ignored
    EXPECT_EQ(s->GetCurrentFrameIndex(), 2);
    s->GoToFirstFrame(false);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 0);
    s->GoToLastFrame(false);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 2);

    // Choosing another animation by name puts its frame index back to 0.
    s->SetCurrentAnimationName("walk", false);
    EXPECT_EQ(s->GetCurrentAnimationIndex(), 1);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 0);
    EXPECT_EQ(s->GetCurrentAnimationName(), "walk");
    // An unknown name does not keep "walk": the sprite falls back to animation 0.
    s->SetCurrentAnimationName("missing", false);
    EXPECT_EQ(s->GetCurrentAnimationIndex(), 0);

    // With animation 0 current and force clear, nothing changes.
    s->SetCurrentFrameIndex(1, false);
    s->SetCurrentAnimationName("missing", false);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 1);
    s->SetCurrentAnimationName("missing", true);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 0);

    // An animation without frames keeps the old frame index.
    s->SetCurrentFrameIndex(2, false);
    s->SetCurrentAnimationIndex(2, false);
    EXPECT_EQ(s->GetCurrentAnimationIndex(), 2);
    EXPECT_EQ(s->GetCurrentFrameIndex(), 2);
    // Index 7 is past the three animations, so the call is ignored even with the flag set.
    s->SetCurrentAnimationIndex(7, true);
    EXPECT_EQ(s->GetCurrentAnimationIndex(), 2);
    // FindAnimation finds an animation by name even when it has no frames.
    EXPECT_EQ(s->FindAnimation("none"), 2);
}

TEST(Sprite, TextureMatrixPicksTheFrameCell) {
    // The second frame's column, 257, checks that columns are taken modulo 256.
    Engine::SpriteFrameList frames = {SpriteFrame(3, 1, 0.1f), SpriteFrame(256 + 1, 0, 0.1f)};
    Core::Ref<SpriteAnimation> a(new SpriteAnimation(new rt::FakeTexture("sheet", 128, 64), 32, 32, frames));
    Core::Ref<Sprite> s = SpriteOf({a});
    // Frame 0 is current. A 32 x 32 frame on a 128 x 64 sheet scales u by 32 / 128 = 0.25 and v by
    // 32 / 64 = 0.5. Column 3 and row 1 translate by 3 * 0.25 = 0.75 and 1 * 0.5 = 0.5.
    Math::Matrix4x4 m = s->ComputeTextureMatrix();
    EXPECT_FLOAT_EQ(m.m[0], 0.25f);
    EXPECT_FLOAT_EQ(m.m[5], 0.5f);
    EXPECT_FLOAT_EQ(m.m[12], 0.75f);
    EXPECT_FLOAT_EQ(m.m[13], 0.5f);
    // Columns wrap at 256.
    s->SetCurrentFrameIndex(1, false);
    m = s->ComputeTextureMatrix();
    // Column 257 & 0xff = 1 gives 1 * 0.25; row 0 gives 0.
    EXPECT_FLOAT_EQ(m.m[12], 0.25f);
    EXPECT_FLOAT_EQ(m.m[13], 0.0f);
}

// The texture matrix is MakeTranslation(su c, sv r, 0) x MakeScale(su, sv, 1)
// to the bit, for frame and texture sizes of every kind.
TEST(Sprite, TextureMatrixIsTheProductOfItsCellTranslationAndScale) {
    // The cases cover zero and negative frame sizes, 1 x 1 textures, columns past 255 and rows up
    // to 511. Since the expected value masks row with 0xff too, row 511 counts as 255.
    struct Case {
        int frameWidth, frameHeight, textureWidth, textureHeight, column, row;
    } cases[] = {
        {32, 32, 128, 64, 3, 1},    {24, 40, 100, 300, 255, 7},   {0, 16, 64, 64, 5, 0},
        {-32, 16, 128, 64, 2, 0},   {-32, -8, 96, 80, 0, 0},      {1, 1, 3, 7, 200, 250},
        {7, 9, 1, 1, 256 + 9, 511}, {4096, 4096, 1, 1, 255, 255}, {-1, 0, 3, 3, 0, 9},
    };
    for (const Case& c : cases) {
        Engine::SpriteFrameList frames = {SpriteFrame(c.column, c.row, 0.1f)};
        Core::Ref<SpriteAnimation> a(new SpriteAnimation(new rt::FakeTexture("sheet", c.textureWidth, c.textureHeight),
                                                         c.frameWidth, c.frameHeight, frames));
        const float su = static_cast<float>(c.frameWidth) / static_cast<float>(c.textureWidth);
        const float sv = static_cast<float>(c.frameHeight) / static_cast<float>(c.textureHeight);
        Math::Matrix4x4 translation, scale, expected;
        // The expected matrix is built with the same float division and the same order of
        // operations, so a bit-exact comparison can hold even for infinities from zero-sized
        // frames.
        Math::Matrix4x4::MakeTranslation(translation, su * static_cast<float>(c.column & 0xff),
                                         sv * static_cast<float>(c.row & 0xff), 0.0f);
        Math::Matrix4x4::MakeScale(scale, su, sv, 1.0f);
        translation.Multiply(expected, scale);
        EXPECT_TRUE(rt::SameFloats(SpriteOf({a})->ComputeTextureMatrix(), expected))
            << c.frameWidth << " x " << c.frameHeight << " of " << c.textureWidth << " x " << c.textureHeight;
    }
}

// Holds a scene with a single view and one group placed at (10, 20) that each test hangs its
// sprite under. The recording renderer is declared first, so the scene is destroyed before it.
class SpriteDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = new Engine::SceneGraph(renderer_.Get());
        scene_->SetViewCount(1);
        holder_ = new Engine::TransformationGroup();
        Math::Matrix4x4 at;
        Math::Matrix4x4::MakeTranslation(at, 10, 20, 0);
        holder_->SetTransformation(at);
        scene_->AddChild(holder_);
    }
    rt::RecordingScope renderer_;
    Core::Ref<Engine::SceneGraph> scene_;
    Core::Ref<Engine::TransformationGroup> holder_;
};

TEST_F(SpriteDrawTest, QuadIsTheFrameSizeMirroredWhenFlipped) {
    Core::Ref<Sprite> s = SpriteOf({Animation(1, 0.1f)});
    s->SetColor(Renderer::Color(1, 0.5f, 0.25f, 0.0f));
    s->SetOpacity(0.75f);
    holder_->AddChild(s);
    // Updating the scene gives the group and sprite their world matrices before Draw reads them.
    scene_->MakeCurrentAndUpdate(0.0f);
    s->SetFlipHorizontal(true);
    s->Draw();
    const auto& items = scene_->GetRenderQueue().GetTransparentItems();
    ASSERT_EQ(items.size(), 1u);
    const Engine::RenderItem& item = items[0];
    EXPECT_TRUE(item.sprite);
    // The quad's matrix is the parent's translation times a scale of the frame size. A horizontal
    // flip makes the x scale -32 instead of 32.
    EXPECT_FLOAT_EQ(item.worldMatrix.m[0], -32.0f);
    EXPECT_FLOAT_EQ(item.worldMatrix.m[5], 32.0f);
    EXPECT_FLOAT_EQ(item.worldMatrix.m[12], 10.0f);
    EXPECT_FLOAT_EQ(item.worldMatrix.m[13], 20.0f);
    // The item's alpha is the sprite opacity, 0.75; the color's own alpha of 0 is replaced, not
    // multiplied.
    EXPECT_EQ(item.color, Renderer::Color(1, 0.5f, 0.25f, 0.75f));
    EXPECT_EQ(item.subMeshIndex, 0);
    EXPECT_EQ(item.texture->GetWidth(), 128);

    // A hidden sprite queues nothing, so the count stays at the single earlier item.
    s->ChangeVisibility(false, false);
    s->Draw();
    EXPECT_EQ(items.size(), 1u);
}

TEST_F(SpriteDrawTest, HudSpriteGoesToTheOverlayOnTheLastView) {
    Core::Ref<Sprite> s = SpriteOf({Animation(1, 0.1f)});
    s->SetHUD(true);
    holder_->AddChild(s);
    scene_->MakeCurrentAndUpdate(0.0f);
    // The view count rises to 2 after the update, so only view index 1 is last.
    scene_->SetViewCount(2);
    scene_->SetViewIndex(0);
    s->Draw();
    // A HUD sprite draws nothing on a view other than the last one.
    EXPECT_TRUE(scene_->GetRenderQueue().GetOverlayItems().empty());
    scene_->SetViewIndex(1);
    s->Draw();
    EXPECT_EQ(scene_->GetRenderQueue().GetOverlayItems().size(), 1u);
    // HUD items go to the overlay list only, never to the transparent list.
    EXPECT_TRUE(scene_->GetRenderQueue().GetTransparentItems().empty());
}

TEST_F(SpriteDrawTest, WorldBoundingVolumeCoversTheFrame) {
    Core::Ref<Sprite> s = SpriteOf({Animation(1, 0.1f, "", nullptr, 32, 16)});
    holder_->AddChild(s);
    scene_->MakeCurrentAndUpdate(0.0f);
    Math::Frustum box;
    // For a 32 x 16 frame under a parent at (10, 20), corner 0 is (10 + 16, 20 + 8) = (26, 28),
    // and corner 6 has x 10 - 16 = -6 and z -1. So the box is centered on the parent origin,
    // reaches half the frame each way, and is one unit deep on each side of z 0.
    s->ComputeWorldBoundingVolume(box);
    EXPECT_FLOAT_EQ(box.corners[0].x, 26.0f);
    EXPECT_FLOAT_EQ(box.corners[0].y, 28.0f);
    EXPECT_FLOAT_EQ(box.corners[6].x, -6.0f);
    EXPECT_FLOAT_EQ(box.corners[6].z, -1.0f);
}

// The drawn quad's matrix is the parent's x MakeScale(sx, sy, 1) to the bit,
// whatever the parent holds (HUD sprites are drawn without culling).
TEST_F(SpriteDrawTest, WorldMatrixIsTheParentsTimesTheFrameScale) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Math::Matrix4x4 turned;
    Math::Matrix4x4::MakeRotationZ(turned, 33.0f);
    // Moves the rotation off the origin so the translation column also goes through the product.
    turned.m[12] = 0.1f;
    turned.m[13] = -7.3f;
    Math::Matrix4x4 zeros = turned;
    zeros.m[1] = -0.0f;
    zeros.m[12] = -0.0f;
    zeros.m[14] = -0.0f;
    Math::Matrix4x4 strange = turned;
    strange.m[4] = inf;
    strange.m[9] = nan;
    // Besides the infinity and NaN entries, -1e-40 is a denormal, which checks that nothing
    // flushes or rewrites the parent's entries on the way.
    strange.m[3] = -1e-40f;
    const Math::Matrix4x4 parents[] = {turned, zeros, strange};
    Core::Ref<Sprite> s = SpriteOf({Animation(1, 0.1f, "", nullptr, 24, 40)});
    s->SetHUD(true);
    holder_->AddChild(s);
    for (const Math::Matrix4x4& parent : parents) {
        // Bit 0 of `flips` selects the horizontal flip and bit 1 the vertical one, so the four
        // passes cover every pair.
        for (int flips = 0; flips < 4; ++flips) {
            s->SetFlipHorizontal((flips & 1) != 0);
            s->SetFlipVertical((flips & 2) != 0);
            holder_->SetTransformation(parent);
            scene_->MakeCurrentAndUpdate(0.0f);
            s->Draw();
            Math::Matrix4x4 scale, expected;
            Math::Matrix4x4::MakeScale(scale, (flips & 1) ? -24.0f : 24.0f, (flips & 2) ? -40.0f : 40.0f, 1.0f);
            // The expected matrix is built from the group's stored world matrix after the update,
            // not from `parent`, so only the sprite's own product is being checked.
            holder_->GetStoredWorldMatrix().Multiply(expected, scale);
            const auto& items = scene_->GetRenderQueue().GetOverlayItems();
            ASSERT_FALSE(items.empty());
            // Overlay items pile up across passes, so the last one is the one just drawn.
            EXPECT_TRUE(rt::SameFloats(items.back().worldMatrix, expected)) << "flips " << flips;
        }
    }
}

// A sprite keeps its drawing matrix, world box and view test from frame to
// frame while nothing they come from changes; each step below changes one of
// those things, and the frame must show it.
TEST(Sprite, DrawsWhatEachChangeAsksForFrameAfterFrame) {
    rt::RecordingScope renderer;
    Core::Ref<Engine::SceneGraph> scene(new Engine::SceneGraph(renderer.Get()));
    // The camera sees x and y from 0 to 800 and 600 at z = 0.
    Core::Ref<Engine::TransformationGroup> eye(new Engine::TransformationGroup());
    Core::Ref<Engine::Camera> camera(new Engine::Camera(Engine::kPixelCameraFov, 1.0f, 10000.0f));
    eye->AddChild(camera);
    scene->AddChild(eye);
    Core::Ref<Engine::Viewport> viewport(new Engine::Viewport(0, 0, 800, 600, 0));
    Core::Ref<Engine::TransformationGroup> holder(new Engine::TransformationGroup());
    Core::Ref<Engine::TransformationGroup> other(new Engine::TransformationGroup());
    scene->AddChild(holder);
    scene->AddChild(other);
    Core::Ref<SpriteAnimation> square = Animation(1, 0.1f, "square", nullptr, 32, 32);
    Core::Ref<SpriteAnimation> wide = Animation(1, 0.1f, "wide", nullptr, 64, 32);
    Core::Ref<SpriteAnimation> flat = Animation(1, 0.1f, "flat", nullptr, 64, 16);
    Core::Ref<Sprite> s = SpriteOf({square, wide, flat});
    holder->AddChild(s);
    // Puts the eye at the distance where the 600-pixel view height maps one unit to one pixel,
    // centered on (400, 300).
    const float eyeDistance = Engine::PixelCameraDistance(600);
    auto place = [](Engine::TransformationGroup& group, float x, float y) {
        Math::Matrix4x4 at;
        group.SetTransformation(Math::Matrix4x4::MakeTranslation(at, x, y, 0.0f));
    };
    place(*eye, 400, 300);
    // The eye is placed, then its z is set by hand. The later steps repeat both, because placing
    // alone would reset z to 0.
    eye->GetTransformation().m[14] = eyeDistance;
    place(*holder, 100, 100);
    // At x 5000 the second group is far outside the 0 to 800 view, so a sprite moved there is
    // culled.
    place(*other, 5000, 100);

    struct Step {
        const char* change;
        std::function<void()> make;
        bool drawn;
    } steps[] = {
        {"first frame", [] {}, true},
        {"nothing", [] {}, true},
        {"the parent moves out of view", [&] { place(*holder, -300, 100); }, false},
        {"the parent moves back", [&] { place(*holder, 100, 100); }, true},
        {"to the edge: half in view", [&] { place(*holder, 0, 599); }, true},
        {"the camera turns away", [&] { place(*eye, 3000, 300), eye->GetTransformation().m[14] = eyeDistance; }, false},
        {"the camera comes back", [&] { place(*eye, 400, 300), eye->GetTransformation().m[14] = eyeDistance; }, true},
        {"a flip", [&] { s->SetFlipHorizontal(true); }, true},
        {"a wider frame", [&] { s->SetCurrentAnimationIndex(1, true); }, true},
        {"a lower frame", [&] { s->SetCurrentAnimationIndex(2, true); }, true},
        {"another parent, out of view", [&] { holder->RemoveChild(s), other->AddChild(s); }, false},
        {"that parent comes into view", [&] { place(*other, 700, 500); }, true},
        {"the world box changed from outside", [&] { s->GetBoundingVolume().GetWorldBox().corners[0].x = -1e9f; },
         true},
    };
    for (const Step& step : steps) {
        step.make();
        // Clearing the log before each frame makes `draws` count only the draw calls of this step.
        renderer->ClearLog();
        scene->MakeCurrentAndUpdate(0.0f);
        scene->SetViewCount(1);
        scene->SetViewIndex(0);
        scene->RenderView(camera, viewport);
        ASSERT_EQ(renderer->draws.size(), step.drawn ? 1u : 0u) << step.change;
        if (!step.drawn) continue;
        const SpriteAnimation& a = *s->GetCurrentAnimation();
        Math::Matrix4x4 scale, expected;
        // The expected scale uses the current animation's frame size and flip. The vertical flip
        // is never set in this test, so the y scale stays positive.
        Math::Matrix4x4::MakeScale(scale,
                                   static_cast<float>(s->GetFlipHorizontal() ? -a.GetFrameWidth() : a.GetFrameWidth()),
                                   static_cast<float>(a.GetFrameHeight()), 1.0f);
        s->GetParent()->GetStoredWorldMatrix().Multiply(expected, scale);
        EXPECT_TRUE(rt::SameFloats(renderer->draws[0].world, expected)) << step.change;
        // The box the frame tested is the quad's own.
        const Engine::BoundingVolume& volume = std::as_const(*s).GetBoundingVolume();
        for (int i = 0; i < 8; ++i) {
            Math::Vector3D corner;
            // Every world-box corner must equal the local corner moved by the quad's matrix. This
            // ties the culling box to the matrix actually drawn.
            Math::Matrix4x4::TransformPoint(corner, expected, volume.GetLocalBox().corners[i]);
            EXPECT_TRUE(rt::SameFloats(volume.GetWorldBox().corners[i], corner)) << step.change << ", corner " << i;
        }
    }

    // A view frustum set by hand between draws is the one tested.
    scene->GetViewFrustum() = Orvane::ViewFrustum();  // every plane zero: nothing lies behind one
    const std::size_t before = scene->GetRenderQueue().GetTransparentItems().size();
    // At x -5000 the sprite is outside the camera's view, but the zeroed frustum must still let it
    // through.
    place(*other, -5000, 0);
    scene->MakeCurrentAndUpdate(0.0f);
    s->Draw();
    EXPECT_EQ(scene->GetRenderQueue().GetTransparentItems().size(), before + 1);
    // BeginView gives the camera the frustum for an 800 x 600 view. Copying it into the scene
    // makes the next Draw cull the sprite, so the count stays at one new item.
    camera->BeginView(*renderer, 800, 600);
    scene->GetViewFrustum() = camera->GetViewFrustum();
    s->Draw();
    EXPECT_EQ(scene->GetRenderQueue().GetTransparentItems().size(), before + 1);
}

TEST(Sprite, CloneSharesTheAnimations) {
    Core::Ref<Sprite> s = SpriteOf({Animation(3, 0.1f, "idle")});
    s->Play(true);
    // 0.15 passes the 0.1 delay once, so the original is on frame 1 when cloned.
    s->Update(0.15f);
    s->SetFlipVertical(true);
    Core::Ref<Sprite> copy(s->Clone());
    // The clone points to the same animation objects instead of copying them.
    EXPECT_EQ(copy->GetAnimation(0).Get(), s->GetAnimation(0).Get());
    EXPECT_EQ(copy->GetCurrentFrameIndex(), 1);
    EXPECT_TRUE(copy->IsPlaying());
    EXPECT_TRUE(copy->GetFlipVertical());
}

// The animation a sprite draws follows its index through copies and loaded
// records, including an index a damaged record puts past the list.
TEST(Sprite, CurrentAnimationFollowsCopiesAndLoadedRecords) {
    Core::Ref<Sprite> s = SpriteOf({Animation(3, 0.1f, "idle"), Animation(5, 0.1f, "walk")});
    s->Play(true);
    s->SetCurrentAnimationIndex(1, true);
    Core::Ref<Sprite> copy(s->Clone());
    EXPECT_EQ(copy->GetCurrentAnimation().Get(), s->GetAnimation(1).Get());
    EXPECT_EQ(copy->GetCurrentAnimationName(), "walk");

    Core::MemoryFile out;
    out.WriteObject(s.Get());
    // The record ends with the animation index and six flags.
    const std::size_t at = out.GetSize() - 6 - 4;
    int32_t saved = 0;
    std::memcpy(&saved, out.GetData() + at, 4);
    ASSERT_EQ(saved, 1);
    const struct {
        int32_t index;
        const char* name;  // null: no animation
    } rows[] = {
        {1, "walk"},    // as saved
        {0, "idle"},    // another one of the list
        {2, nullptr},   // one past the list (damaged record)
        {-1, nullptr},  // negative (damaged record)
    };
    for (const auto& row : rows) {
        // Each row patches a fresh copy of the saved bytes, so one row's index never leaks into
        // the next.
        std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
        std::memcpy(bytes.data() + at, &row.index, 4);
        Core::MemoryFile in(bytes.data(), bytes.size());
        Core::Ref<Core::Object> object(in.ReadObject());
        auto* loaded = dynamic_cast<Sprite*>(object.Get());
        ASSERT_NE(loaded, nullptr) << row.index;
        // The loaded index is kept exactly as read, even when it is out of range; only the current
        // animation ends up empty.
        EXPECT_EQ(loaded->GetCurrentAnimationIndex(), row.index);
        if (row.name) {
            ASSERT_TRUE(loaded->GetCurrentAnimation()) << row.index;
            EXPECT_EQ(loaded->GetCurrentAnimation().Get(), loaded->GetAnimation(row.index).Get());
            EXPECT_EQ(loaded->GetCurrentAnimationName(), row.name);
            // The sprite was saved while playing, so after loading an update of 0.15 moves a real
            // animation to frame 1.
            loaded->Update(0.15f);
            EXPECT_EQ(loaded->GetCurrentFrameIndex(), 1) << row.index;
        } else {
            EXPECT_FALSE(loaded->GetCurrentAnimation()) << row.index;
            EXPECT_EQ(loaded->GetCurrentAnimationName(), "");
            loaded->Update(0.15f);  // nothing to advance
            loaded->Draw();         // nothing to draw
            EXPECT_EQ(loaded->GetCurrentFrameIndex(), 0) << row.index;
        }
    }
}

TEST(Sprite, SavedRecordLayout) {
    Core::Ref<Sprite> s = SpriteOf({Animation(2, 0.25f, "run")});
    s->Play(true);
    s->SetFlipHorizontal(true);
    Core::MemoryFile file;
    s->Save(file);
    Core::MemoryFile node;
    s->Node::Save(node);
    // Animation record: 2 frames of 12 bytes, name, image name alone, four ints.
    const std::size_t animation = 4 + 2 * 12 + (4 + 3) + (4 + 9) + 16;
    const std::size_t reference = 1 + (4 + 23) + 4;
    // The sprite's record is the Node record plus a 4-byte count, the texture reference and the
    // animation. Then come 16, 12 and 8 bytes of further sprite fields and the six flag bytes.
    EXPECT_EQ(file.GetSize(), node.GetSize() + 4 + reference + animation + 16 + 12 + 8 + 6);
    const uint8_t* b = file.GetData() + file.GetSize() - 6;
    // Loop is on although SetLoop was never called, so looping is the default.
    const uint8_t flags[6] = {0, 1, 1, 0, 1, 0};  // end, loop, playing, paused, flip h, flip v
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], flags[i]) << i;
    const std::string bytes(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    EXPECT_NE(bytes.find("sheet.png"), std::string::npos);
    // Only the file name of the texture is written, without the directory it was loaded from.
    EXPECT_EQ(bytes.find("Animations"), std::string::npos);
}

}  // namespace
