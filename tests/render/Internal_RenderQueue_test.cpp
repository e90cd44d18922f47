// The render queue against a recording renderer: routing, sorting, passes,
// the overlay of the last view, backgrounds and screen objects; the scene
// graph's views, cameras and viewports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Engine_Camera.h"
#include "Engine_Lines.h"
#include "Engine_SceneGraph.h"
#include "Engine_ScreenObject.h"
#include "Engine_Sprite.h"
#include "Engine_TransformationGroup.h"
#include "Engine_Viewport.h"
#include "Internal_RenderQueue.h"
#include "RecordingRenderer.h"
#include "TestMatrices.h"

namespace {

using Engine::RenderItem;
using Engine::RenderQueue;
using Engine::SceneGraph;

using rt::Translation;

// Builds a mesh of six positions at x = 0 .. 5 with two sub-meshes, elements 0 .. 2 and 3 .. 5,
// each flagged transparent or not as asked. The routing, sorting and clipping tests pick items by
// which of the two they name.
Core::Ref<Engine::Mesh> MeshWith(bool firstTransparent, bool secondTransparent) {
    Core::Ref<Engine::Mesh> mesh(new Engine::Mesh());
    for (int i = 0; i < 6; ++i) mesh->AddPosition(Math::Vector3D(static_cast<float>(i), 0, 0));
    mesh->AddSubMesh(Engine::SubMesh(0, 2, -1, firstTransparent));
    mesh->AddSubMesh(Engine::SubMesh(3, 5, -1, secondTransparent));
    return mesh;
}

// A scene graph on a recording renderer, with one view per frame.
class QueueTest : public ::testing::Test {
protected:
    // One view at index 0 makes the rendered view also the last one, so overlay items added here
    // are kept rather than dropped, as the last-view test shows.
    void SetUp() override {
        scene_ = new SceneGraph(renderer_.Get());
        scene_->SetViewCount(1);
        scene_->SetViewIndex(0);
    }
    RenderQueue& Queue() { return scene_->GetRenderQueue(); }

    // Only effect, mesh, sub-mesh and a world translation are set; every other field keeps its
    // RenderItem default. The depth goes into the translation's z, m[14], which is what the
    // back-to-front tests read back from the recorded draws.
    RenderItem MeshItem(Core::Ref<Renderer::Effect> effect, Core::Ref<Engine::Mesh> mesh, int32_t subMesh,
                        float z = 0.0f) {
        RenderItem item;
        item.effect = effect;
        item.mesh = mesh;
        item.subMeshIndex = subMesh;
        item.worldMatrix = Translation(0, 0, z);
        return item;
    }

    // Members are destroyed in reverse order of declaration, so scene_ goes before the recording
    // renderer it was built on.
    rt::RecordingScope renderer_;
    Core::Ref<SceneGraph> scene_;
};

// Each case adds one item to an empty queue and checks how many items landed in each of the three
// lists.
TEST_F(QueueTest, ItemsAreRoutedByKindEffectAndSubMesh) {
    Core::Ref<Renderer::Effect> opaque = Renderer::Effect::CreateTexturedBlendedEffect();
    Core::Ref<Renderer::Effect> transparent = Renderer::Effect::CreateTileMapEffect();
    Core::Ref<Engine::Mesh> mesh = MeshWith(false, true);

    struct Case {
        const char* name;
        RenderItem item;
        // Expected sizes of the opaque, transparent and overlay lists after the one add.
        int opaque, transparent, overlay;
    };
    RenderItem sprite;
    sprite.sprite = true;
    RenderItem lines;
    lines.primitiveKind = 1;
    RenderItem points;
    points.primitiveKind = 0;
    RenderItem triangles;  // no mesh, kind 4
    RenderItem hudLines = lines;
    hudLines.overlay = true;
    RenderItem hudSprite = sprite;
    hudSprite.overlay = true;
    // A transparent effect outweighs an opaque sub-mesh, while an item with no effect is judged by
    // its sub-mesh alone. Sprites, lines and points go to the transparent list. Triangles without
    // a mesh and sub-mesh 2 of a two-sub-mesh mesh are dropped. HUD items go only to the overlay,
    // because view 0 of one is the last view.
    const Case cases[] = {
        {"opaque effect, opaque sub-mesh", MeshItem(opaque, mesh, 0), 1, 0, 0},
        {"opaque effect, transparent sub-mesh", MeshItem(opaque, mesh, 1), 0, 1, 0},
        {"transparent effect, opaque sub-mesh", MeshItem(transparent, mesh, 0), 0, 1, 0},
        {"no effect, opaque sub-mesh", MeshItem(nullptr, mesh, 0), 1, 0, 0},
        {"sprite", sprite, 0, 1, 0},
        {"lines", lines, 0, 1, 0},
        {"points", points, 0, 1, 0},
        {"triangles without mesh", triangles, 0, 0, 0},
        {"sub-mesh out of range", MeshItem(opaque, mesh, 2), 0, 0, 0},
        {"HUD lines", hudLines, 0, 0, 1},
        {"HUD sprite", hudSprite, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Add writes into the item it is given (the sprite test sees its effect and mesh
        // replaced), so a copy keeps the cases untouched.
        RenderItem item = c.item;
        Queue().Add(item);
        EXPECT_EQ(static_cast<int>(Queue().GetOpaqueItems().size()), c.opaque);
        EXPECT_EQ(static_cast<int>(Queue().GetTransparentItems().size()), c.transparent);
        EXPECT_EQ(static_cast<int>(Queue().GetOverlayItems().size()), c.overlay);
        // The view count is set again before clearing, so every case starts from the same one-view
        // state.
        scene_->SetViewCount(1);
        Queue().Clear();
    }
}

// Add fills a sprite item's effect and mesh with the queue's own sprite effect and unit quad. The
// quad has six positions and one transparent sub-mesh ending at element 5.
TEST_F(QueueTest, SpriteItemsTakeTheQueuesEffectAndQuad) {
    RenderItem item;
    item.sprite = true;
    Queue().Add(item);
    EXPECT_EQ(item.effect.Get(), Queue().GetSpriteEffect().Get());
    EXPECT_EQ(item.mesh.Get(), Queue().GetUnitQuad().Get());
    const Engine::Mesh& quad = *Queue().GetUnitQuad();
    EXPECT_EQ(quad.GetPositionCount(), 6);
    EXPECT_EQ(quad.GetSubMesh(0).last, 5);
    EXPECT_TRUE(quad.GetSubMesh(0).transparent);
    EXPECT_FLOAT_EQ(quad.GetPosition(2).x, 0.5f);
    EXPECT_FLOAT_EQ(quad.GetTexCoord(4).v, 1.0f);
}

// Four transparent items at z = 3, -5, 0 and -5 must come out in ascending z: -5, -5, 0, 3.
TEST_F(QueueTest, TransparentItemsAreDrawnBackToFront) {
    Core::Ref<Renderer::Effect> effect = Renderer::Effect::CreateDefaultEffect();
    Core::Ref<Engine::Mesh> mesh = MeshWith(true, true);
    const struct {
        float z;
        int subMesh;
    } adds[] = {{3.0f, 0}, {-5.0f, 1}, {0.0f, 0}, {-5.0f, 0}};
    for (const auto& a : adds) {
        RenderItem item = MeshItem(effect, mesh, a.subMesh, a.z);
        Queue().Add(item);
    }
    renderer_->ClearLog();
    scene_->Render();
    ASSERT_EQ(renderer_->draws.size(), 4u);
    const float expected[] = {-5.0f, -5.0f, 0.0f, 3.0f};
    // m[14] of the recorded world matrix is the z that MeshItem put in the translation.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(renderer_->draws[i].world.m[14], expected[i]) << i;
    // Equal depths keep the order they were added in.
    EXPECT_EQ(renderer_->draws[0].first, 3);
    EXPECT_EQ(renderer_->draws[1].first, 0);
    // Rendering empties the transparent list, so the next frame starts from nothing.
    EXPECT_TRUE(Queue().GetTransparentItems().empty());
}

// The depth pass finds an item out of order wherever it lies.
TEST_F(QueueTest, DepthOrderIsCheckedOverTheWholeList) {
    // Each row is added to a queue that the previous row's Render left empty. The draws are
    // compared with a sorted copy of the depths, so a pair out of order at the start, the end or
    // nowhere is caught alike.
    Core::Ref<Renderer::Effect> effect = Renderer::Effect::CreateDefaultEffect();
    Core::Ref<Engine::Mesh> mesh = MeshWith(true, true);
    const struct {
        const char* why;
        std::vector<float> depths;
    } rows[] = {
        {"already in order, ties kept", {-2.0f, 0.0f, 0.0f, 4.0f}},
        {"only the last pair out of order", {-2.0f, 0.0f, 4.0f, 1.0f}},
        {"only the first pair out of order", {3.0f, -1.0f, 5.0f, 6.0f}},
    };
    for (const auto& row : rows) {
        for (float z : row.depths) {
            RenderItem item = MeshItem(effect, mesh, 0, z);
            Queue().Add(item);
        }
        renderer_->ClearLog();
        scene_->Render();
        ASSERT_EQ(renderer_->draws.size(), row.depths.size()) << row.why;
        std::vector<float> expected = row.depths;
        // Tied depths are equal floats, so how std::sort orders them does not affect the
        // comparison.
        std::sort(expected.begin(), expected.end());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(renderer_->draws[i].world.m[14], expected[i]) << row.why << " " << i;
    }
}

// The expected opaque order is items without an effect first, then by effect pointer, then by mesh
// pointer, then by sub-mesh index. Items with equal keys keep their add order.
TEST_F(QueueTest, OpaqueItemsAreGroupedByEffectMeshAndSubMesh) {
    Core::Ref<Renderer::Effect> e1 = Renderer::Effect::CreateTexturedBlendedEffect();
    Core::Ref<Renderer::Effect> e2 = Renderer::Effect::CreateTexturedBlendedEffect();
    Core::Ref<Engine::Mesh> m1 = MeshWith(false, false);
    Core::Ref<Engine::Mesh> m2 = MeshWith(false, false);
    // Added interleaved; each carries its add order in its world x.
    const struct {
        Core::Ref<Renderer::Effect> effect;
        Core::Ref<Engine::Mesh> mesh;
        int subMesh;
    } adds[] = {{e2, m1, 1}, {e1, m2, 0}, {e2, m1, 0}, {e1, m1, 1}, {e2, m2, 0}, {e1, m1, 0}, {e2, m1, 1}};
    int order = 0;
    for (const auto& a : adds) {
        RenderItem item = MeshItem(a.effect, a.mesh, a.subMesh);
        item.worldMatrix.m[12] = static_cast<float>(order++);
        Queue().Add(item);
    }
    // The effect-less item is added last with x = 99; it still has to sort to the front.
    RenderItem bare = MeshItem(nullptr, m1, 0);
    bare.worldMatrix.m[12] = 99.0f;
    Queue().Add(bare);

    // The queue's own Render is called here, and the opaque list still holds all eight items
    // afterwards, so the sorted order can be read back.
    scene_->GetRenderQueue().Render();
    const auto& items = Queue().GetOpaqueItems();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_FALSE(items[0].effect);  // no effect comes first
    // std::less gives a total order over unrelated pointers, which the built-in < does not
    // guarantee.
    auto before = [](const void* a, const void* b) { return std::less<const void*>()(a, b); };
    // Starting at 2 skips the pair holding the effect-less head, which the check above already
    // covers.
    for (std::size_t i = 2; i < items.size(); ++i) {
        const RenderItem& p = items[i - 1];
        const RenderItem& q = items[i];
        const bool ordered = before(p.effect.Get(), q.effect.Get()) ||
                             (p.effect == q.effect && (before(p.mesh.Get(), q.mesh.Get()) ||
                                                       (p.mesh == q.mesh && p.subMeshIndex <= q.subMeshIndex)));
        EXPECT_TRUE(ordered) << i;
        // Equal keys keep their add order.
        if (p.effect == q.effect && p.mesh == q.mesh && p.subMeshIndex == q.subMeshIndex) {
            EXPECT_LT(p.worldMatrix.m[12], q.worldMatrix.m[12]);
        }
    }
    // Drawn in that order.
    ASSERT_EQ(renderer_->draws.size(), 8u);
    // Each draw's world x must match the sorted list at the same position, so drawing follows the
    // sorted order.
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_FLOAT_EQ(renderer_->draws[i].world.m[12], items[i].worldMatrix.m[12]);
}

// With two views, an overlay item added while view 0 is current is discarded and nothing draws. At
// view 1, the last view, it is kept, drawn once and then cleared.
TEST_F(QueueTest, OverlayItemsAreKeptOnlyOnTheLastView) {
    scene_->SetViewCount(2);
    scene_->SetViewIndex(0);
    RenderItem hud;
    hud.sprite = true;
    hud.overlay = true;
    hud.subMeshIndex = 0;
    Queue().Add(hud);
    EXPECT_TRUE(Queue().GetOverlayItems().empty());
    renderer_->ClearLog();
    scene_->Render();
    EXPECT_TRUE(renderer_->draws.empty());

    scene_->SetViewIndex(1);
    Queue().Add(hud);
    ASSERT_EQ(Queue().GetOverlayItems().size(), 1u);
    scene_->Render();
    EXPECT_EQ(renderer_->draws.size(), 1u);
    EXPECT_TRUE(Queue().GetOverlayItems().empty());
}

// Where a point of the overlay lands in normalised device coordinates.
Math::Vector3D DeviceOf(const rt::DrawRecord& d, const Math::Vector3D& local) {
    Math::Vector4D p;
    p.Set(local.x, local.y, local.z, 1.0f);
    Math::Vector4D w, v, c;
    Math::Matrix4x4::TransformVector4(w, d.world, p);
    Math::Matrix4x4::TransformVector4(v, d.view, w);
    Math::Matrix4x4::TransformVector4(c, d.projection, v);
    return Math::Vector3D(c.x / c.w, c.y / c.w, c.z / c.w);
}

TEST_F(QueueTest, OverlayPutsTheOriginAtTheCentreAndPixelsAtZeroDepth) {
    // Two overlay lines are placed by translation, one at the origin and one at (400, 300). The
    // first must land at the device centre and the second at (1, 1), so the overlay maps 400 and
    // 300 pixels to the unit half-extents.
    for (const auto& at : {Math::Vector3D(0, 0, 0), Math::Vector3D(400, 300, 0)}) {
        RenderItem item;
        item.primitiveKind = 1;
        item.overlay = true;
        item.worldMatrix = Translation(at.x, at.y, at.z);
        Queue().Add(item);
    }
    // The view's own viewport and scissor are put back afterwards.
    Renderer::ViewportRecord small;
    small.x = 10;
    small.width = 100;
    small.height = 50;
    renderer_->SetViewport(small);
    renderer_->ClearLog();
    scene_->Render();
    ASSERT_EQ(renderer_->draws.size(), 2u);
    // The points are at each item's local origin because their positions come only from the world
    // translation.
    const Math::Vector3D centre = DeviceOf(renderer_->draws[0], Math::Vector3D(0, 0, 0));
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    const Math::Vector3D corner = DeviceOf(renderer_->draws[1], Math::Vector3D(0, 0, 0));
    EXPECT_NEAR(corner.x, 1.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
    EXPECT_EQ(renderer_->GetViewport().x, 10);
    EXPECT_EQ(renderer_->GetViewport().width, 100);
}

// Circle(10, 90) gives five lines, or ten points, as in the table test below. It sits under a
// transformation group so that the update places it before Draw queues it.
TEST_F(QueueTest, LineItemsAreDrawnWithTheLineEffectAndTheirOwnColour) {
    Core::Ref<Engine::Circle> circle(new Engine::Circle(10.0f, 90));
    circle->color = Renderer::Color(1, 0, 0, 1);
    circle->opacity = 0.5f;
    Core::Ref<Engine::TransformationGroup> holder(new Engine::TransformationGroup());
    scene_->AddChild(holder);
    holder->AddChild(circle);
    scene_->MakeCurrentAndUpdate(0.0f);
    circle->Draw();
    ASSERT_EQ(Queue().GetTransparentItems().size(), 1u);
    EXPECT_EQ(Queue().GetTransparentItems()[0].vertexCount, 10);
    renderer_->ClearLog();
    scene_->Render();
    ASSERT_EQ(renderer_->draws.size(), 1u);
    EXPECT_EQ(renderer_->draws[0].call, "DrawIndexed");
    // Ten vertices end at index 9.
    EXPECT_EQ(renderer_->draws[0].last, 9);
    EXPECT_EQ(renderer_->draws[0].primitive, 1);
    // The drawn colour is the circle's colour with its alpha multiplied by the opacity: 1 × 0.5.
    EXPECT_EQ(renderer_->draws[0].color, Renderer::Color(1, 0, 0, 0.5f));
    // The draw reads the circle's own point storage directly.
    EXPECT_EQ(renderer_->draws[0].vertices, circle->GetPoints().data());
    // The line effect's pass was applied around the draw and taken back.
    EXPECT_EQ(renderer_->Count("SetLightingState"), 2);
}

// A particle item has its effect replaced by the queue's particle effect. It stays in the opaque
// list here because its sub-mesh is opaque, and its blend factors are carried onto that effect's
// blending state.
TEST_F(QueueTest, ParticleItemsBlendWithTheirOwnFactors) {
    Core::Ref<Engine::Mesh> mesh = MeshWith(false, false);
    RenderItem item = MeshItem(Renderer::Effect::CreateTexturedBlendedEffect(), mesh, 0);
    item.particle = true;
    item.sourceFactor = Renderer::BlendOne;
    item.destinationFactor = Renderer::BlendOne;
    Queue().Add(item);
    EXPECT_EQ(item.effect.Get(), Queue().GetParticleEffect().Get());
    ASSERT_EQ(Queue().GetOpaqueItems().size(), 1u);
    scene_->Render();
    ASSERT_EQ(renderer_->draws.size(), 1u);
    EXPECT_EQ(Queue().GetParticleEffect()->blendingState->sourceFactor, Renderer::BlendOne);
}

// Known held states are set first, then two textured sprites, one lines item and one opaque mesh
// are queued. After the four draws every state, and the empty texture unit 0, must be back to the
// value it had before.
TEST_F(QueueTest, HeldStatesAfterRenderEqualThoseBefore) {
    renderer_->depth.writeEnabled = true;
    renderer_->culling.enabled = true;
    renderer_->alphaBlending.enabled = false;
    renderer_->alphaTesting.enabled = false;
    renderer_->lighting.enabled = true;
    renderer_->unit0.enabled = false;
    Core::Ref<Renderer::ITexture> texture(new rt::FakeTexture("sheet", 64, 64));
    RenderItem sprite;
    sprite.sprite = true;
    sprite.subMeshIndex = 0;
    sprite.texture = texture;
    Queue().Add(sprite);
    Queue().Add(sprite);
    RenderItem lines;
    lines.primitiveKind = 1;
    Queue().Add(lines);
    RenderItem opaque = MeshItem(Renderer::Effect::CreateTexturedBlendedEffect(), MeshWith(false, false), 0);
    Queue().Add(opaque);

    scene_->Render();
    EXPECT_EQ(renderer_->draws.size(), 4u);
    EXPECT_TRUE(renderer_->depth.writeEnabled);
    EXPECT_TRUE(renderer_->culling.enabled);
    EXPECT_FALSE(renderer_->alphaBlending.enabled);
    EXPECT_FALSE(renderer_->alphaTesting.enabled);
    EXPECT_TRUE(renderer_->lighting.enabled);
    EXPECT_FALSE(renderer_->unit0.enabled);
    EXPECT_FALSE(renderer_->GetTexture(0));
    // During the draws the effects' states were in force.
    EXPECT_TRUE(renderer_->draws[0].blending);
    EXPECT_FALSE(renderer_->draws[0].depthWrite);
    // The sprite's texture was bound for its draw.
    int spriteDraws = 0;
    for (const auto& d : renderer_->draws)
        if (d.texture == texture.Get()) ++spriteDraws;
    EXPECT_EQ(spriteDraws, 2);
}

// Consecutive items (in drawing order) that share effect, texture and
// primitive kind are one run: one capture, apply and restore of the effect
// and one texture binding around their draws, which keep their order.
TEST_F(QueueTest, ConsecutiveItemsDrawingAlikeAreOneRun) {
    // Two textures and one tile-map effect make the run boundaries visible.
    Core::Ref<Renderer::ITexture> a(new rt::FakeTexture("a", 64, 64));
    Core::Ref<Renderer::ITexture> b(new rt::FakeTexture("b", 64, 64));
    Core::Ref<Renderer::Effect> tiles = Renderer::Effect::CreateTileMapEffect();
    Core::Ref<Engine::Mesh> mesh = MeshWith(true, true);
    // Texture coordinates let mesh items with this mesh join runs; compare the mesh without any in
    // the next test.
    for (int i = 0; i < 6; ++i) mesh->AddTexCoord(Engine::TexCoord(0, 0));
    auto sprite = [](const Core::Ref<Renderer::ITexture>& texture) {
        RenderItem item;
        item.sprite = true;
        item.subMeshIndex = 0;
        item.texture = texture;
        return item;
    };
    RenderItem lines;
    lines.primitiveKind = 1;
    lines.vertexCount = 2;
    // A particle item of the same mesh. Its own blend factors keep it out of the neighbouring
    // tile-map runs.
    RenderItem particle = MeshItem(tiles, mesh, 0);
    particle.particle = true;
    // Each row adds one item at depth 0 and says which run it joins; a run's
    // number grows by one from the row before when the item starts a new one.
    const struct {
        const char* what;
        RenderItem item;
        int run;
    } rows[] = {
        {"sprite of a", sprite(a), 0},
        {"sprite of a", sprite(a), 0},
        {"sprite of b: another texture", sprite(b), 1},
        {"sprite of b", sprite(b), 1},
        {"lines: drawn on their own", lines, 2},
        {"sprite of b after the lines", sprite(b), 3},
        {"tile map mesh: another effect", MeshItem(tiles, mesh, 0), 4},
        {"its second sub-mesh", MeshItem(tiles, mesh, 1), 4},
        {"a particle: its own factors", particle, 5},
        {"tile map mesh after it", MeshItem(tiles, mesh, 0), 6},
        {"sprite of a", sprite(a), 7},
    };
    for (const auto& row : rows) {
        RenderItem item = row.item;
        // &row - rows is the row's index. It goes into world x so the draws can be matched to
        // rows, and every item stays at depth 0.
        item.worldMatrix.m[12] = static_cast<float>(&row - rows);
        Queue().Add(item);
    }
    renderer_->ClearLog();
    scene_->Render();

    // The last row is run 7, so there are 8 runs and 16 depth-buffer state calls.
    const int runs = rows[std::size(rows) - 1].run + 1;
    // Every effect here holds a depth-buffer state: applied and restored once a run.
    EXPECT_EQ(renderer_->Count("SetDepthBufferState"), 2 * runs);
    ASSERT_EQ(renderer_->draws.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        // All depths tie, so the draws must keep the rows' order exactly.
        EXPECT_FLOAT_EQ(renderer_->draws[i].world.m[12], static_cast<float>(i));
    }
    EXPECT_EQ(renderer_->draws[2].texture, b.Get());
    EXPECT_EQ(renderer_->draws[10].texture, a.Get());
    // Draw 7 is the tile-map mesh's second sub-mesh, which starts at element 3.
    EXPECT_EQ(renderer_->draws[7].first, 3);
}

// A mesh item draws the elements of the part it names alone, clipped to its
// sub-mesh, whether it joins a run (a mesh with texture coordinates) or is
// drawn on its own (one without).
TEST_F(QueueTest, AMeshItemDrawsThePartOfItsSubMeshItNames) {
    // The full int32 range stands for "no part"; clipping it to sub-mesh 1 gives that sub-mesh's
    // own 3 .. 5.
    constexpr int32_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
    Core::Ref<Renderer::Effect> tiles = Renderer::Effect::CreateTileMapEffect();
    Core::Ref<Engine::Mesh> alone = MeshWith(false, false);  // sub-meshes 0 .. 2 and 3 .. 5
    Core::Ref<Engine::Mesh> joining = MeshWith(false, false);
    for (int i = 0; i < 6; ++i) joining->AddTexCoord(Engine::TexCoord(0, 0));
    const struct {
        const char* why;
        int32_t subMesh, first, last;  // the item's
        int32_t drawnFirst, drawnLast;
    } rows[] = {
        {"no part: the whole sub-mesh", 1, kLow, kHigh, 3, 5},
        {"a part inside it", 1, 4, 4, 4, 4},
        {"a part reaching before it", 1, 0, 4, 3, 4},
        {"a part reaching past it", 0, 1, 5, 1, 2},
    };
    // Every row runs twice: once with the mesh that has no texture coordinates and once with the
    // one that has them.
    for (const Core::Ref<Engine::Mesh>& mesh : {alone, joining}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.why) + (mesh == joining ? ", joining a run" : ", on its own"));
            RenderItem item = MeshItem(tiles, mesh, row.subMesh);
            item.firstElement = row.first;
            item.lastElement = row.last;
            Queue().Add(item);
            renderer_->ClearLog();
            scene_->Render();
            // The queue is emptied after each row so the next row's render records exactly one
            // draw.
            scene_->GetRenderQueue().Clear();
            ASSERT_EQ(renderer_->draws.size(), 1u);
            EXPECT_EQ(renderer_->draws[0].first, row.drawnFirst);
            EXPECT_EQ(renderer_->draws[0].last, row.drawnLast);
        }
    }
}

// Two viewports sharing one background texture queue two backgrounds. Drawing them binds "sky"
// once and logs one "SetTexture 0 -". The background pass's unit-0 and depth states are each
// applied once and restored once.
TEST_F(QueueTest, BackgroundsSharingEffectAndTextureBindOnce) {
    Core::Ref<Renderer::ITexture> shared(new rt::FakeTexture("sky", 16, 16));
    Core::Ref<Renderer::ITexture> other(new rt::FakeTexture("hills", 16, 16));
    Core::Ref<Engine::Viewport> a(new Engine::Viewport(0, 0, 400, 600, 0));
    Core::Ref<Engine::Viewport> b(new Engine::Viewport(400, 0, 400, 600, 0));
    a->SetBackgroundTexture(shared);
    b->SetBackgroundTexture(shared);
    a->DrawBackground();
    b->DrawBackground();
    ASSERT_EQ(Queue().GetBackgrounds().size(), 2u);
    renderer_->ClearLog();
    scene_->Render();
    EXPECT_EQ(renderer_->draws.size(), 2u);
    EXPECT_EQ(renderer_->Count("SetTexture 0 sky"), 1);
    EXPECT_EQ(renderer_->Count("SetTexture 0 -"), 1);
    // The textured replace pass (texture unit 0, depth) applied once, restored once.
    EXPECT_EQ(renderer_->Count("SetTextureUnit0State"), 2);
    EXPECT_EQ(renderer_->Count("SetDepthBufferState"), 2);
    // Rendering empties the background list.
    EXPECT_TRUE(Queue().GetBackgrounds().empty());

    // Different textures rebind; the shared effect still applies once.
    a->SetBackgroundTexture(other);
    a->DrawBackground();
    b->DrawBackground();
    renderer_->ClearLog();
    scene_->Render();
    EXPECT_EQ(renderer_->Count("SetTexture 0 hills"), 1);
    EXPECT_EQ(renderer_->Count("SetTexture 0 sky"), 1);
    EXPECT_EQ(renderer_->Count("SetTextureUnit0State"), 2);
}

TEST_F(QueueTest, BackgroundFillsTheViewportInItsOwnPixels) {
    // The viewport starts at (100, 50) and is 200 by 100, so its far corner is (300, 150).
    Core::Ref<Engine::Viewport> viewport(new Engine::Viewport(100, 50, 200, 100, 0));
    viewport->SetBackgroundTexture(new rt::FakeTexture("bg", 16, 16));
    renderer_->ClearLog();
    // Begin and End bracket the render so that the background is drawn inside this viewport.
    viewport->Begin(*renderer_);
    viewport->DrawBackground();
    scene_->Render();
    viewport->End(*renderer_);
    ASSERT_EQ(renderer_->draws.size(), 1u);
    const rt::DrawRecord& d = renderer_->draws[0];
    EXPECT_EQ(d.first, 0);
    EXPECT_EQ(d.last, 5);
    // Corner 2 of the quad, (300, 150), maps to the viewport's top right.
    Math::Vector4D p, c;
    p.Set(300, 150, 0, 1);
    // Only the projection is applied here, and the far corner must come out at (1, 1), so the quad
    // is given in the viewport's own pixels.
    Math::Matrix4x4::TransformVector4(c, d.projection, p);
    EXPECT_NEAR(c.x, 1.0f, 1e-5f);
    EXPECT_NEAR(c.y, 1.0f, 1e-5f);
    // Backgrounds are drawn in untinted white.
    EXPECT_EQ(d.color, Renderer::Color(1, 1, 1, 1));
    // A viewport without a background queues nothing.
    Core::Ref<Engine::Viewport> plain(new Engine::Viewport(0, 0, 10, 10, 0));
    plain->DrawBackground();
    EXPECT_TRUE(Queue().GetBackgrounds().empty());
}

// Two drawable text contexts at depths 2 and 1 are queued, plus one with nothing set.
// AddScreenObject refuses the undrawable one. Rendering draws by ascending depth, near before far,
// then forgets the objects and unbinds texture unit 0.
TEST_F(QueueTest, ScreenObjectsAreDrawnByDepthAndForgotten) {
    auto context = [](float depth, const char* name) {
        Core::Ref<Engine::TextRenderContext> c(new Engine::TextRenderContext());
        c->SetEffect(Renderer::Effect::CreateTexturedBlendedEffect());
        c->SetTexture(new rt::FakeTexture(name, 8, 8));
        c->SetDepth(depth);
        return c;
    };
    Core::Ref<Engine::TextRenderContext> far = context(2.0f, "far");
    Core::Ref<Engine::TextRenderContext> near = context(1.0f, "near");
    Queue().AddScreenObject(far);
    Queue().AddScreenObject(near);
    Core::Ref<Engine::TextRenderContext> undrawable(new Engine::TextRenderContext());
    EXPECT_FALSE(undrawable->IsDrawable());
    Queue().AddScreenObject(undrawable);
    ASSERT_EQ(Queue().GetScreenObjects().size(), 2u);

    renderer_->ClearLog();
    Queue().RenderScreenObjects();
    ASSERT_EQ(renderer_->draws.size(), 2u);
    EXPECT_EQ(renderer_->draws[0].texture->GetFileName(), "near");
    EXPECT_EQ(renderer_->draws[1].texture->GetFileName(), "far");
    EXPECT_TRUE(Queue().GetScreenObjects().empty());
    EXPECT_FALSE(renderer_->GetTexture(0));
}

// A constructed context and a Reset one must both read: two triangles indexed 0, 1, 2 and 0, 2, 3,
// opaque black, not drawable, primitive type 4, six indices and kind 0.
TEST(TextRenderContext, ConstructedAndResetValues) {
    Engine::TextRenderContext context;
    auto check = [](const Engine::TextRenderContext& c) {
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(c.GetIndices()[i], indices[i]);
        EXPECT_EQ(c.GetColor(), Renderer::Color(0, 0, 0, 1));
        EXPECT_FALSE(c.IsDrawable());
        EXPECT_EQ(c.GetPrimitiveType(), 4);
        EXPECT_EQ(c.GetIndexCount(), 6);
        EXPECT_EQ(c.GetKind(), 0);
    };
    check(context);
    // With an effect, a colour and corner 2 set, the context reports drawable.
    context.SetEffect(Renderer::Effect::CreateDefaultEffect());
    context.SetColor(Renderer::Color(1, 1, 1, 1));
    context.SetCorner(2, Math::Vector3D(5, 5, 0));
    EXPECT_TRUE(context.IsDrawable());
    // The copy refers to the same effect and has the moved corner.
    Engine::TextRenderContext copy(context);
    EXPECT_EQ(copy.GetEffect().Get(), context.GetEffect().Get());
    EXPECT_FLOAT_EQ(copy.GetVertices()[2].x, 5.0f);
    context.Reset();
    check(context);
    // Reset also puts the moved corner back to 0.
    EXPECT_FLOAT_EQ(context.GetVertices()[2].x, 0.0f);
}

// ----------------------------------------------------------- scene graph views

class ViewTest : public QueueTest {
protected:
    // Adds a camera under its own transformation group, so tests can move the camera by moving the
    // group.
    void SetUp() override {
        QueueTest::SetUp();
        cameraGroup_ = new Engine::TransformationGroup();
        camera_ = new Engine::Camera(45.0f, 1.0f, 1000.0f);
        cameraGroup_->AddChild(camera_);
        scene_->AddChild(cameraGroup_);
    }

    Core::Ref<Engine::TransformationGroup> cameraGroup_;
    Core::Ref<Engine::Camera> camera_;
};

TEST_F(ViewTest, RenderViewDrawsThroughTheCameraAndPutsTheRendererBack) {
    // The camera sits at z = 100, so the view matrix drawn with must translate by -100.
    cameraGroup_->SetTransformation(Translation(0, 0, 100));
    Core::Ref<Engine::Lines> lines(new Engine::Lines());
    lines->AddLine(Math::Vector3D(0, 0, 0), Math::Vector3D(10, 0, 0));
    scene_->AddChild(lines);
    scene_->MakeCurrentAndUpdate(0.016f);

    // A distinctive view matrix and scissor are set before RenderView; afterwards both must be
    // back exactly as set.
    const Math::Matrix4x4 view = Translation(1, 2, 3);
    renderer_->SetViewMatrix(view);
    Renderer::ScissorState scissor;
    scissor.x = 7;
    scissor.enabled = false;
    renderer_->SetScissorState(scissor);
    Core::Ref<Engine::Viewport> viewport(new Engine::Viewport(0, 0, 400, 300, 0));
    renderer_->ClearLog();
    scene_->RenderView(camera_, viewport);

    ASSERT_EQ(renderer_->draws.size(), 1u);
    EXPECT_FLOAT_EQ(renderer_->draws[0].view.m[14], -100.0f);
    EXPECT_FLOAT_EQ(renderer_->draws[0].view.m[12], 0.0f);
    // Cleared inside the viewport after the walk, before the draw.
    const auto clear = std::find(renderer_->calls.begin(), renderer_->calls.end(), "ClearBuffers");
    const auto draw = std::find(renderer_->calls.begin(), renderer_->calls.end(), "DrawIndexed 0 1");
    EXPECT_LT(clear, draw);
    // The renderer's view matrix, projection entry m[11], viewport width 800 and scissor are back
    // to what they were before RenderView.
    EXPECT_FLOAT_EQ(renderer_->GetViewMatrix().m[12], 1.0f);
    EXPECT_FLOAT_EQ(renderer_->GetProjectionMatrix().m[11], 0.0f);
    EXPECT_EQ(renderer_->GetViewport().width, 800);
    EXPECT_EQ(renderer_->scissor.x, 7);
    EXPECT_FALSE(renderer_->scissor.enabled);
}

// Both frames render a left and a right view. HUD lines appear only in the right, last view, and
// world lines appear in both. The second frame shows nothing carries over from the first.
TEST_F(ViewTest, TwoViewportsDrawTheOverlayOnce) {
    Core::Ref<Engine::Lines> hud(new Engine::Lines());
    hud->AddLine(Math::Vector3D(0, 0, 0), Math::Vector3D(1, 0, 0));
    hud->SetHUD(true);
    Core::Ref<Engine::Lines> world(new Engine::Lines());
    world->AddLine(Math::Vector3D(0, 0, -10), Math::Vector3D(1, 0, -10));
    scene_->AddChild(hud);
    scene_->AddChild(world);
    Core::Ref<Engine::Viewport> left(new Engine::Viewport(0, 0, 400, 600, 0));
    Core::Ref<Engine::Viewport> right(new Engine::Viewport(400, 0, 400, 600, 0));

    for (int frame = 0; frame < 2; ++frame) {
        scene_->MakeCurrentAndUpdate(0.016f);
        renderer_->ClearLog();
        // The view count is set every frame before view 0, and view 1 is the last.
        scene_->SetViewCount(2);
        int hudDraws[2] = {0, 0};
        int worldDraws[2] = {0, 0};
        Core::Ref<Engine::Viewport> viewports[2] = {left, right};
        for (int i = 0; i < 2; ++i) {
            scene_->SetViewIndex(i);
            const std::size_t first = renderer_->draws.size();
            scene_->RenderView(camera_, viewports[i]);
            for (std::size_t d = first; d < renderer_->draws.size(); ++d) {
                // Draws are attributed to a node by the point storage they read.
                if (renderer_->draws[d].vertices == hud->GetPoints().data()) ++hudDraws[i];
                if (renderer_->draws[d].vertices == world->GetPoints().data()) ++worldDraws[i];
            }
            if (i == 0) {
                // After view 0 the overlay list is still empty, because HUD items are dropped on a
                // view that is not the last.
                EXPECT_TRUE(Queue().GetOverlayItems().empty());
            }
        }
        EXPECT_EQ(hudDraws[0], 0);
        EXPECT_EQ(hudDraws[1], 1);
        EXPECT_EQ(worldDraws[0], 1);
        EXPECT_EQ(worldDraws[1], 1);
    }
}

// ClearScreen logs one colour clear, no full or depth clear, and leaves the renderer's viewport as
// set before.
TEST_F(ViewTest, ClearScreenClearsColourOnlyOverTheDisplay) {
    Renderer::ViewportRecord before;
    before.x = 5;
    before.width = 50;
    before.height = 60;
    renderer_->SetViewport(before);
    renderer_->ClearLog();
    scene_->ClearScreen(Renderer::Color(0, 0, 1, 1));
    EXPECT_EQ(renderer_->Count("ClearColorBuffer"), 1);
    EXPECT_EQ(renderer_->Count("ClearBuffers"), 0);
    EXPECT_EQ(renderer_->Count("ClearDepthBuffer"), 0);
    EXPECT_EQ(renderer_->GetViewport().x, 5);
    EXPECT_EQ(renderer_->GetViewport().width, 50);
}

TEST_F(ViewTest, SpritesOutsideTheViewSubmitNothing) {
    // One animation with a single 32 by 32 frame is enough for the sprite to submit a draw.
    const Engine::SpriteFrameList frames = {Engine::SpriteFrame(0, 0, 0.1f)};
    Engine::SpriteAnimationList animations;
    animations.push_back(new Engine::SpriteAnimation(new rt::FakeTexture("s", 32, 32), 32, 32, frames));
    Core::Ref<Engine::TransformationGroup> holder(new Engine::TransformationGroup());
    Core::Ref<Engine::Sprite> sprite(new Engine::Sprite(animations));
    holder->AddChild(sprite);
    scene_->AddChild(holder);
    // The camera is at z = 500 and the sprite at x = 5000, so the sprite is outside the camera's
    // view and nothing is submitted.
    cameraGroup_->SetTransformation(Translation(0, 0, 500));
    holder->SetTransformation(Translation(5000, 0, 0));
    Core::Ref<Engine::Viewport> viewport(new Engine::Viewport(0, 0, 800, 600, 0));

    scene_->MakeCurrentAndUpdate(0.0f);
    renderer_->ClearLog();
    scene_->RenderView(camera_, viewport);
    EXPECT_TRUE(renderer_->draws.empty());

    // A second camera that looks at it sees it.
    Core::Ref<Engine::TransformationGroup> otherGroup(new Engine::TransformationGroup());
    Core::Ref<Engine::Camera> other(new Engine::Camera(45.0f, 1.0f, 1000.0f));
    otherGroup->AddChild(other);
    otherGroup->SetTransformation(Translation(5000, 0, 500));
    scene_->AddChild(otherGroup);
    // Updated again so the new camera is placed before it renders; it then sees the sprite and
    // draws it once.
    scene_->MakeCurrentAndUpdate(0.0f);
    scene_->RenderView(other, viewport);
    EXPECT_EQ(renderer_->draws.size(), 1u);

    // A HUD sprite is never culled.
    sprite->SetHUD(true);
    renderer_->ClearLog();
    scene_->RenderView(camera_, viewport);
    EXPECT_EQ(renderer_->draws.size(), 1u);
}

// Before any update the camera's world box has corner 0 at x = 10 while its local box has corner 0
// at x = 1.
TEST_F(ViewTest, NewCameraBoxIsTheCubeOfHalfSizeTenUntilItsFirstUpdate) {
    Core::Ref<Engine::Camera> camera(new Engine::Camera(45.0f, 1.0f, 100.0f));
    EXPECT_FLOAT_EQ(camera->GetBoundingVolume().GetWorldBox().corners[0].x, 10.0f);
    EXPECT_FLOAT_EQ(camera->GetBoundingVolume().GetLocalBox().corners[0].x, 1.0f);
    Core::Ref<Engine::TransformationGroup> group(new Engine::TransformationGroup());
    group->SetTransformation(Translation(20, 0, 0));
    group->AddChild(camera);
    scene_->AddChild(group);
    scene_->MakeCurrentAndUpdate(0.0f);
    // After an update under a group at x = 20, the world corners become 20 ± 1: corner 0 at 21 and
    // corner 6 at 19.
    EXPECT_FLOAT_EQ(camera->GetBoundingVolume().GetWorldBox().corners[0].x, 21.0f);
    EXPECT_FLOAT_EQ(camera->GetBoundingVolume().GetWorldBox().corners[6].x, 19.0f);
}

// Cloning makes the copy the current scene graph and its queue the queue instance. The copy shares
// the renderer and has as many children as the original.
TEST_F(ViewTest, CloneOfTheSceneGraphBecomesCurrentWithItsOwnQueue) {
    Core::Ref<SceneGraph> copy(scene_->Clone());
    EXPECT_EQ(SceneGraph::GetCurrent(), copy.Get());
    EXPECT_EQ(RenderQueue::GetInstance(), &copy->GetRenderQueue());
    EXPECT_EQ(copy->GetRenderer(), renderer_.Get());
    EXPECT_EQ(copy->GetChildCount(), scene_->GetChildCount());
    // Destroying the copy clears both the current scene graph and the queue instance to null. The
    // original has to be made current again, which MakeCurrentAndUpdate does.
    copy.Reset();
    EXPECT_EQ(SceneGraph::GetCurrent(), nullptr);
    EXPECT_EQ(RenderQueue::GetInstance(), nullptr);
    scene_->MakeCurrentAndUpdate(0.0f);
    EXPECT_EQ(SceneGraph::GetCurrent(), scene_.Get());
}

TEST(Viewport, BeginAndEndPutTheRenderersViewportAndScissorBack) {
    // A renderer of its own, with a distinctive viewport and scissor width to check against after
    // End.
    rt::RecordingScope renderer;
    Renderer::ViewportRecord before;
    before.x = 1;
    before.y = 2;
    before.width = 3;
    before.height = 4;
    renderer->SetViewport(before);
    Renderer::ScissorState scissor;
    scissor.width = 99;
    renderer->SetScissorState(scissor);
    // A zero-width viewport must be set and restored just like a 200-wide one.
    for (int width : {200, 0}) {
        Core::Ref<Engine::Viewport> viewport(new Engine::Viewport(10, 20, width, 100, 0));
        viewport->Begin(*renderer);
        EXPECT_EQ(renderer->GetViewport().x, 10);
        EXPECT_EQ(renderer->GetViewport().width, width);
        // Begin turns on a scissor at the viewport's own origin, y = 20.
        EXPECT_TRUE(renderer->scissor.enabled);
        EXPECT_EQ(renderer->scissor.y, 20);
        viewport->End(*renderer);
        EXPECT_EQ(renderer->GetViewport().x, 1);
        EXPECT_EQ(renderer->GetViewport().height, 4);
        EXPECT_FALSE(renderer->scissor.enabled);
        EXPECT_EQ(renderer->scissor.width, 99);
    }
}

// ------------------------------------------------------------- circles, lines

TEST(Circle, BuildTable) {
    // For each case: radius, angle step, expected line count, and whether the last point returns
    // to (radius, 0).
    struct Case {
        float radius;
        int step;
        int lines;
        bool closed;
    };
    // The counts fit one zero-length first line plus 360 / step rounded down. 90 gives 1 + 4,
    // closing at 360. 100 gives 1 + 3, ending at 300, so not closed. 5 gives 1 + 72. 361 gives
    // only the zero line, which ends at (radius, 0). Zero and negative steps give no lines.
    const Case cases[] = {{10, 90, 5, true}, {10, 100, 4, false}, {2, 5, 73, true}, {1, 360, 2, true},
                          {1, 0, 0, false},  {1, -5, 0, false},   {1, 361, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Core::Ref<Engine::Circle> circle(new Engine::Circle(c.radius, c.step));
        ASSERT_EQ(circle->GetLineCount(), c.lines);
        const auto& p = circle->GetPoints();
        // With no lines there are no points to check.
        if (c.lines == 0) continue;
        EXPECT_FLOAT_EQ(p[0].x, c.radius);
        EXPECT_FLOAT_EQ(p[1].x, c.radius);  // the first line has length zero
        // Every line starts where the previous one ended, so point 2k equals point 2k - 1.
        for (std::size_t i = 2; i < p.size(); i += 2) {
            EXPECT_EQ(p[i].x, p[i - 1].x);
            EXPECT_EQ(p[i].y, p[i - 1].y);
        }
        const Math::Vector3D& last = p.back();
        EXPECT_EQ(std::fabs(last.x - c.radius) < 1e-4f && std::fabs(last.y) < 1e-4f, c.closed);
    }
    // With step 90, point 3 ends the first quarter at (0, 10) and point 5 ends at (-10, 0), so the
    // circle turns counter-clockwise.
    Core::Ref<Engine::Circle> quarter(new Engine::Circle(10, 90));
    const auto& p = quarter->GetPoints();
    EXPECT_NEAR(p[3].x, 0.0f, 1e-5f);
    EXPECT_NEAR(p[3].y, 10.0f, 1e-5f);  // counter-clockwise
    EXPECT_NEAR(p[5].x, -10.0f, 1e-5f);
}

TEST(Lines, CopiesOfLinesAreWhiteButCopiesOfCirclesKeepTheirColour) {
    Core::Ref<Engine::Lines> lines(new Engine::Lines());
    lines->AddLine(Math::Vector3D(0, 0, 0), Math::Vector3D(1, 1, 0));
    lines->AddLine(Math::Vector3D(2, 0, 0), Math::Vector3D(3, 1, 0));
    lines->SetLineEnd(1, Math::Vector3D(9, 9, 0));
    lines->color = Renderer::Color(1, 0, 0, 1);
    lines->opacity = 0.25f;
    Core::Ref<Engine::Lines> copy(lines->Clone());
    EXPECT_EQ(copy->color, Renderer::Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(copy->opacity, 1.0f);
    ASSERT_EQ(copy->GetLineCount(), 2);
    EXPECT_FLOAT_EQ(copy->GetLineEnd(1)->x, 9.0f);

    // A copied circle keeps the original's colour and opacity.
    Core::Ref<Engine::Circle> circle(new Engine::Circle(1, 90));
    circle->color = Renderer::Color(0, 1, 0, 1);
    circle->opacity = 0.5f;
    Core::Ref<Engine::Circle> circleCopy(circle->Clone());
    EXPECT_EQ(circleCopy->color, Renderer::Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(circleCopy->opacity, 0.5f);
}

TEST_F(QueueTest, ShownBoundingVolumesAreQueuedAsCubesAtTheirWorldCorners) {
    // The group is at x = 5 and holds a camera and a plain group. With bounding volumes shown, the
    // scene graph, the transformation group and the camera queue one transparent cube each, in
    // that order, while the plain group queues nothing.
    Core::Ref<Engine::TransformationGroup> group(new Engine::TransformationGroup());
    group->SetTransformation(Translation(5, 0, 0));
    Core::Ref<Engine::Camera> camera(new Engine::Camera(45.0f, 1.0f, 100.0f));
    Core::Ref<Engine::Group> plain(new Engine::Group());
    group->AddChild(camera);
    group->AddChild(plain);
    scene_->AddChild(group);
    scene_->ChangeShowBoundingVolume(true, true);
    scene_->MakeCurrentAndUpdate(0.0f);
    // Submitting through the scene's own frustum is what queues the cubes.
    scene_->Submit(scene_->GetViewFrustum());

    // The scene graph, the transformation group and the camera; a plain group
    // draws nothing.
    const Engine::Node* owners[] = {scene_.Get(), group.Get(), camera.Get()};
    const auto& items = Queue().GetTransparentItems();
    ASSERT_EQ(items.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RenderItem& item = items[i];
        const Engine::BoundingVolume& volume = owners[i]->GetBoundingVolume();
        EXPECT_EQ(item.mesh.Get(), volume.GetDebugMesh().Get());
        ASSERT_TRUE(item.effect);
        EXPECT_TRUE(item.effect->IsTransparent());
        EXPECT_EQ(item.subMeshIndex, 0);
        EXPECT_EQ(item.primitiveKind, 4);
        const Math::Matrix4x4 identity;
        // The cube's positions are already world corners, so its world matrix is identity.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(item.worldMatrix.m[k], identity.m[k]) << "the cube is in world corners";
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(item.mesh->GetPosition(c).x, volume.GetWorldBox().corners[c].x);
            EXPECT_EQ(item.mesh->GetPosition(c).y, volume.GetWorldBox().corners[c].y);
        }
    }
    EXPECT_EQ(items[1].effect.Get(), group->GetEffect().Get());
    // The camera's local box reaches x = 1, so moved by 5 its corner 0 is at 6.
    EXPECT_FLOAT_EQ(items[2].mesh->GetPosition(0).x, 6.0f) << "the camera's unit cube moved with its group";
}

TEST_F(QueueTest, EmptyLinesQueueNothing) {
    Core::Ref<Engine::Lines> lines(new Engine::Lines());
    scene_->AddChild(lines);
    scene_->MakeCurrentAndUpdate(0.0f);
    // A Lines node with no lines queues nothing.
    lines->Draw();
    EXPECT_TRUE(Queue().GetTransparentItems().empty());
    lines->AddLine(Math::Vector3D(), Math::Vector3D(1, 0, 0));
    lines->AddLine(Math::Vector3D(), Math::Vector3D(0, 1, 0));
    lines->Draw();
    ASSERT_EQ(Queue().GetTransparentItems().size(), 1u);
    // Two lines become one item of four vertices.
    EXPECT_EQ(Queue().GetTransparentItems()[0].vertexCount, 4);
}

}  // namespace
