// Tile banks and tile maps: chunking, tile vertices and texture coordinates,
// flips, visibility, animation, culling (of chunks, and of the columns or
// rows of a chunk partly in view), what a chunk with hidden tiles draws,
// and the saved bank record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "Core_File.h"
#include "Engine_BoundingVolume.h"
#include "Engine_SceneGraph.h"
#include "Engine_TileMap.h"
#include "Engine_TransformationGroup.h"
#include "RecordingRenderer.h"
#include "SameFloats.h"
#include "TestMatrices.h"

namespace {

using Engine::TileBank;
using Engine::TileMap;
using Engine::TileMapTile;

Core::Ref<TileBank> Bank(int width = 256) {
    return Core::Ref<TileBank>(
        new TileBank(new rt::FakeTexture("C:\\Game\\Resources\\TileMaps\\lvl\\map\\bank.png", width, width)));
}

TEST(TileMap, ChunkGridOfA40By20Map) {
    Core::Ref<TileMap> map(new TileMap(40, 20, Bank()));
    EXPECT_EQ(map->GetColumnsCount(), 40);
    EXPECT_EQ(map->GetRowsCount(), 20);
    ASSERT_EQ(map->GetChunkColumns(), 3);
    ASSERT_EQ(map->GetChunkRows(), 2);
    const Engine::TileMapChunk& last = map->GetChunk(2, 1);
    EXPECT_EQ(last.x0, 32);
    EXPECT_EQ(last.x1, 40);
    EXPECT_EQ(last.y0, 16);
    EXPECT_EQ(last.y1, 20);
    EXPECT_EQ(last.mesh->GetPositionCount(), 8 * 4 * 6);
    EXPECT_EQ(last.mesh->GetSubMesh(0).last, 191);
    EXPECT_TRUE(last.mesh->GetSubMesh(0).transparent);
    // The box still covers 16 x 16 tiles of 16 pixels.
    EXPECT_FLOAT_EQ(last.box.corners[6].x, 512.0f);
    EXPECT_FLOAT_EQ(last.box.corners[0].x, 768.0f);
    EXPECT_FLOAT_EQ(last.box.corners[0].y, 512.0f);
    EXPECT_FLOAT_EQ(map->GetChunk(0, 0).box.corners[6].z, -1.0f);
    // The map box is the map's size in pixels.
    EXPECT_FLOAT_EQ(map->GetBox().corners[0].x, 640.0f);
    EXPECT_FLOAT_EQ(map->GetBox().corners[0].y, 320.0f);
}

TEST(TileMap, NewMapShowsTheBankRepeatedWithEveryTileHidden) {
    Core::Ref<TileMap> map(new TileMap(20, 18, Bank()));
    EXPECT_EQ(map->GetTile(0, 0).index, 0x00);
    EXPECT_EQ(map->GetTile(1, 2).index, 0x12);
    EXPECT_EQ(map->GetTile(17, 16).index, 0x10);
    for (int x : {0, 5, 19})
        for (int y : {0, 7, 17}) EXPECT_FALSE(map->IsTileVisible(x, y));
    const Engine::TileMapChunk& chunk = map->GetChunk(1, 1);
    for (int i = 0; i < chunk.mesh->GetPositionCount(); i += 6) {
        const Math::Vector3D& first = chunk.mesh->GetPosition(i);
        for (int k = 1; k < 6; ++k) {
            EXPECT_EQ(chunk.mesh->GetPosition(i + k).x, first.x);
            EXPECT_EQ(chunk.mesh->GetPosition(i + k).y, first.y);
        }
    }
}

TEST(TileMap, TileVerticesLieWhereTheSettersWriteThem) {
    Core::Ref<TileMap> map(new TileMap(40, 20, Bank()));
    for (int x : {0, 15, 16, 33, 39}) {
        for (int y : {0, 15, 16, 19}) {
            map->SetTile(x, y, TileMapTile(0x12));
            const Engine::TileMapChunk& chunk = map->GetChunk(x / 16, y / 16);
            const int first = TileMap::FirstVertex(chunk, x, y);
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float expected[6][2] = {{fx, fy},         {fx + 1, fy}, {fx + 1, fy + 1},
                                          {fx + 1, fy + 1}, {fx, fy + 1}, {fx, fy}};
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(chunk.mesh->GetPosition(first + k).x, expected[k][0]) << x << "," << y;
                EXPECT_EQ(chunk.mesh->GetPosition(first + k).y, expected[k][1]) << x << "," << y;
            }
            map->SetTileVisible(x, y, false);
            EXPECT_FALSE(map->IsTileVisible(x, y));
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(chunk.mesh->GetPosition(first + k).x, fx);
                EXPECT_EQ(chunk.mesh->GetPosition(first + k).y, fy);
            }
        }
    }
}

struct FlipCase {
    bool horizontal, vertical;
    float u0, u1, v0, v1;  // at x, at x + 1, at y, at y + 1
};

TEST(TileMap, TextureCoordinatesPullTwoEdgesHalfATexelIn) {
    const float h = 1.0f / 512.0f;
    const FlipCase cases[] = {
        {false, false, 0.0625f + h, 0.125f, 0.125f, 0.1875f - h},
        {true, false, 0.125f - h, 0.0625f, 0.125f, 0.1875f - h},
        {false, true, 0.0625f + h, 0.125f, 0.1875f, 0.125f + h},
        {true, true, 0.125f - h, 0.0625f, 0.1875f, 0.125f + h},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontal) + std::to_string(c.vertical));
        Core::Ref<TileMap> map(new TileMap(4, 4, Bank()));
        map->SetTile(2, 3, TileMapTile(0x12));
        map->SetFlipHorizontal(2, 3, c.horizontal);
        map->SetFlipVertical(2, 3, c.vertical);
        EXPECT_EQ(map->GetFlipHorizontal(2, 3), c.horizontal);
        EXPECT_EQ(map->GetFlipVertical(2, 3), c.vertical);
        const Engine::TileMapChunk& chunk = map->GetChunk(0, 0);
        const int first = TileMap::FirstVertex(chunk, 2, 3);
        const float expected[6][2] = {{c.u0, c.v0}, {c.u1, c.v0}, {c.u1, c.v1},
                                      {c.u1, c.v1}, {c.u0, c.v1}, {c.u0, c.v0}};
        for (int k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(chunk.mesh->GetTexCoord(first + k).u, expected[k][0]) << k;
            EXPECT_FLOAT_EQ(chunk.mesh->GetTexCoord(first + k).v, expected[k][1]) << k;
        }
    }
}

TEST(TileMap, CoordinatesOutsideTheMapAreIgnored) {
    Core::Ref<TileMap> map(new TileMap(4, 4, Bank()));
    map->SetTile(4, 0, TileMapTile(1));
    map->SetTileVisible(-1, 0, true);
    map->SetFlipHorizontal(0, 4, true);
    EXPECT_EQ(map->GetTile(9, 9).flags, 0);
    EXPECT_FALSE(map->IsTileVisible(-1, 0));
}

TEST(TileMap, AnimatedTilesStepThroughTheirFrames) {
    Core::Ref<TileBank> bank = Bank();
    bank->SetEntry(0x05, {Engine::TileAnimationFrame(0x21, 0.5f), Engine::TileAnimationFrame(0x33, 0.5f)});
    bank->SetEntry(0x06, {Engine::TileAnimationFrame(0x40, 0.1f)});
    Core::Ref<TileMap> map(new TileMap(4, 4, bank));
    map->SetTile(1, 1, TileMapTile(0x05));
    map->SetTile(2, 2, TileMapTile(0x06));
    const Engine::TileMapChunk& chunk = map->GetChunk(0, 0);
    const int animated = TileMap::FirstVertex(chunk, 1, 1);
    const int single = TileMap::FirstVertex(chunk, 2, 2);
    const float h = 1.0f / 512.0f;
    // Displayed cells: 0x21 is column 2, row 1.
    EXPECT_FLOAT_EQ(chunk.mesh->GetTexCoord(animated).u, 2.0f / 16 + h);
    EXPECT_FLOAT_EQ(chunk.mesh->GetTexCoord(animated).v, 1.0f / 16);
    EXPECT_FLOAT_EQ(chunk.mesh->GetTexCoord(single).u, 4.0f / 16 + h);

    rt::RecordingScope renderer;
    Core::Ref<Engine::SceneGraph> scene(new Engine::SceneGraph(renderer.Get()));
    scene->SetViewCount(1);
    scene->AddChild(map);
    const float steps[] = {0.3f, 0.3f, 0.3f, 0.3f};
    const int frames[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        scene->MakeCurrentAndUpdate(steps[i]);
        EXPECT_EQ(map->GetCurrentFrame(0x05), frames[i]) << i;
        EXPECT_EQ(map->GetCurrentFrame(0x06), 0) << i;
    }
    // The drawn chunk shows the current frame.
    scene->MakeCurrentAndUpdate(0.6f);
    ASSERT_EQ(map->GetCurrentFrame(0x05), 1);
    map->Draw();
    EXPECT_FLOAT_EQ(chunk.mesh->GetTexCoord(animated).u, 3.0f / 16 + h);
    EXPECT_FLOAT_EQ(chunk.mesh->GetTexCoord(animated).v, 3.0f / 16);
    EXPECT_FLOAT_EQ(chunk.mesh->GetTexCoord(single).u, 4.0f / 16 + h);

    // A copy restarts every animation.
    Core::Ref<TileMap> copy(map->Clone());
    EXPECT_EQ(copy->GetCurrentFrame(0x05), 0);
    EXPECT_EQ(copy->GetTile(1, 1).index, 0x05);
    EXPECT_NE(copy->GetChunk(0, 0).mesh.Get(), chunk.mesh.Get());
    EXPECT_EQ(copy->GetTileBank().Get(), bank.Get());
    EXPECT_NE(copy->GetEffect().Get(), map->GetEffect().Get());
    EXPECT_EQ(copy->GetEffect()->GetTexture(1).Get(), bank->GetTexture().Get());
}

// DrawUnseen sends one tile-map draw through the queue's renderer that
// leaves every pixel as it was (colour alpha 0 under the tile-map effect's
// alpha test, no depth writes) over the whole picture (identity view and
// projection, the tile stretched over -1..1). The view and projection are
// put back, and the queue is left empty for the next render.
TEST(TileMap, DrawUnseenDrawsOneTransparentTileOverThePicture) {
    rt::RecordingScope renderer;
    Core::Ref<Engine::SceneGraph> scene(new Engine::SceneGraph(renderer.Get()));
    scene->SetViewCount(1);
    const Math::Matrix4x4 view = rt::Translation(5.0f, 6.0f, -7.0f), projection = rt::Translation(1.0f, 2.0f, 3.0f);
    renderer->SetViewMatrix(view);
    renderer->SetProjectionMatrix(projection);
    TileMap::DrawUnseen();
    ASSERT_EQ(renderer->draws.size(), 1u);
    const rt::DrawRecord& draw = renderer->draws[0];
    EXPECT_EQ(draw.color.a, 0.0f);
    EXPECT_FALSE(draw.depthWrite);
    EXPECT_TRUE(draw.blending);
    EXPECT_TRUE(rt::SameFloats(draw.view, Math::Matrix4x4()));
    EXPECT_TRUE(rt::SameFloats(draw.projection, Math::Matrix4x4()));
    const struct {
        float x, y;  // a corner of the tile, in tiles
        float clipX, clipY;
    } corners[] = {{0, 0, -1, -1}, {1, 1, 1, 1}};
    for (const auto& c : corners) {
        Math::Vector3D clip;
        Math::Matrix4x4::TransformPoint(clip, draw.world, Math::Vector3D(c.x, c.y, 0.0f));
        EXPECT_FLOAT_EQ(clip.x, c.clipX);
        EXPECT_FLOAT_EQ(clip.y, c.clipY);
    }
    EXPECT_TRUE(rt::SameFloats(renderer->GetViewMatrix(), view));
    EXPECT_TRUE(rt::SameFloats(renderer->GetProjectionMatrix(), projection));
    scene->Render();
    EXPECT_EQ(renderer->draws.size(), 1u) << "nothing left queued";
}

class TileMapDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = new Engine::SceneGraph(renderer_.Get());
        scene_->SetViewCount(1);
        holder_ = new Engine::TransformationGroup();
        scene_->AddChild(holder_);
        map_ = new TileMap(40, 20, Bank(128));  // 8-pixel tiles, every one shown
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 20; ++y) map_->SetTileVisible(x, y, true);
        holder_->AddChild(map_);
    }
    Engine::RenderQueue& Queue() { return scene_->GetRenderQueue(); }

    // A camera at (x, y, distance) looking down -z.
    void LookFrom(float x, float y, float distance) {
        Core::Ref<Engine::TransformationGroup> group(new Engine::TransformationGroup());
        Core::Ref<Engine::Camera> camera(new Engine::Camera(45.0f, 1.0f, 1000.0f));
        group->AddChild(camera);
        Math::Matrix4x4 at;
        Math::Matrix4x4::MakeTranslation(at, x, y, distance);
        group->SetTransformation(at);
        scene_->AddChild(group);
        scene_->MakeCurrentAndUpdate(0.0f);
        camera->BeginView(*renderer_, 800, 600);
        scene_->GetViewFrustum() = camera->GetViewFrustum();
        camera->EndView(*renderer_);
    }

    rt::RecordingScope renderer_;
    Core::Ref<Engine::SceneGraph> scene_;
    Core::Ref<Engine::TransformationGroup> holder_;
    Core::Ref<TileMap> map_;
};

TEST_F(TileMapDrawTest, EveryChunkIsQueuedScaledToTheCellSize) {
    map_->SetColor(Renderer::Color(1, 0, 0, 0));
    map_->SetOpacity(0.5f);
    scene_->MakeCurrentAndUpdate(0.0f);
    map_->Draw();
    const auto& items = Queue().GetTransparentItems();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_FLOAT_EQ(items[0].worldMatrix.m[0], 8.0f);
    EXPECT_FLOAT_EQ(items[0].worldMatrix.m[5], 8.0f);
    EXPECT_FLOAT_EQ(items[0].worldMatrix.m[10], 1.0f);
    EXPECT_EQ(items[0].color, Renderer::Color(1, 0, 0, 0.5f));
    EXPECT_EQ(items[0].effect.Get(), map_->GetEffect().Get());
    EXPECT_EQ(items[5].mesh.Get(), map_->GetChunk(2, 1).mesh.Get());
}

TEST_F(TileMapDrawTest, ChunksOutsideTheViewAreCulled) {
    // Looking at the map's lower-left corner from close by: only chunk (0, 0)
    // (128 x 128 pixels) is in sight.
    LookFrom(40.0f, 40.0f, 60.0f);
    map_->Draw();
    ASSERT_EQ(Queue().GetTransparentItems().size(), 1u);
    const Engine::Mesh* drawn = Queue().GetTransparentItems()[0].mesh.Get();
    const Engine::TileMapChunk& chunk = map_->GetChunk(0, 0);
    EXPECT_TRUE(drawn == chunk.mesh.Get() || drawn == chunk.rowMesh.Get());
    Queue().Clear();

    // Far away: nothing.
    LookFrom(5000.0f, 0.0f, 60.0f);
    map_->Draw();
    EXPECT_TRUE(Queue().GetTransparentItems().empty());

    // A HUD map is never culled.
    map_->SetHUD(true);
    map_->Draw();
    EXPECT_EQ(Queue().GetOverlayItems().size(), 6u);
}

// The tiles the queued items draw, with the chunk (column, row) each comes
// from: the first vertex of each tile of their element ranges lies on the
// tile's lower-left corner. Each tile's vertices are those of the chunk's
// every-tile mesh laid column by column (its positions and its texture
// coordinates), in whichever order it is drawn. The map's chunks start at
// (0, 0).
struct Queued {
    std::set<std::pair<int, int>> tiles;
    std::map<std::pair<int, int>, int> itemsPerChunk;
};

Queued QueuedTiles(TileMap& map, const Core::Vector<Engine::RenderItem>& items) {
    Queued queued;
    for (const Engine::RenderItem& item : items) {
        const Engine::SubMesh& range = item.mesh->GetSubMesh(item.subMeshIndex);
        const int32_t first = std::max(range.first, item.firstElement);
        const int32_t last = std::min(range.last, item.lastElement);
        EXPECT_EQ(first % 6, 0);
        EXPECT_EQ((last + 1) % 6, 0);
        EXPECT_LE(first, last) << "an item draws something";
        if (first > last) continue;
        const Math::Vector3D& corner = item.mesh->GetPosition(first);
        ++queued.itemsPerChunk[{static_cast<int>(corner.x) / 16, static_cast<int>(corner.y) / 16}];
        for (int32_t e = first; e <= last; e += 6) {
            const Math::Vector3D& p = item.mesh->GetPosition(e);
            const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
            EXPECT_TRUE(queued.tiles.emplace(x, y).second) << "twice";
            const Engine::TileMapChunk& chunk = map.GetChunk(x / 16, y / 16);
            const int at = TileMap::FirstVertex(chunk, x, y);
            for (int v = 0; v < 6; ++v) {
                EXPECT_TRUE(rt::SameFloats(item.mesh->GetPosition(e + v), chunk.mesh->GetPosition(at + v)))
                    << x << ", " << y << " vertex " << v;
                EXPECT_EQ(item.mesh->GetTexCoord(e + v).u, chunk.mesh->GetTexCoord(at + v).u) << x << ", " << y;
                EXPECT_EQ(item.mesh->GetTexCoord(e + v).v, chunk.mesh->GetTexCoord(at + v).v) << x << ", " << y;
            }
        }
    }
    return queued;
}

// A map partly in view queues one item per chunk in view. A chunk the view
// cuts draws one band of it: its columns in view with all their rows, or
// its rows in view with all their columns, the one with fewer tiles
// (columns on a tie), of its visible tiles: every visible tile that a test
// of each tile's own box keeps, and no others outside the band. The map:
// 40 x 20 tiles of 8 pixels, chunks of 128 pixels (the last column of
// chunks 8 tiles wide, the last row 4 high).
TEST_F(TileMapDrawTest, AChunkPartlyInViewQueuesOneBandOfItsTilesInView) {
    const struct {
        const char* why;
        float x, y, distance;  // the camera
        bool holes;            // every fifth tile hidden
    } cases[] = {
        {"the lower-left corner: rows and columns of chunk (0, 0) cut", 40.3f, 37.1f, 60.0f, false},
        {"a strip along the south edge across every chunk column: rows", 161.7f, -107.3f, 300.0f, false},
        {"the same strip over chunks that hide tiles", 161.7f, -107.3f, 300.0f, true},
        {"a strip along the north edge, the last chunk row cut", 161.7f, 267.9f, 300.0f, true},
        {"a view inside one chunk, cut on every side", 187.9f, 61.3f, 20.0f, false},
        {"the same view in a chunk that hides tiles", 187.9f, 61.3f, 20.0f, true},
        {"the east edge: the last chunk column cut, columns", 331.1f, 83.4f, 70.0f, true},
        {"the west edge over every chunk row: columns", -155.3f, 80.0f, 300.0f, false},
        {"the whole map", 160.0f, 80.0f, 400.0f, false},
        {"far away: nothing", 5000.0f, 0.0f, 60.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 20; ++y) map_->SetTileVisible(x, y, !c.holes || (x + 2 * y) % 5 != 0);
        LookFrom(c.x, c.y, c.distance);
        Queue().Clear();
        map_->Draw();
        // The tiles in view, hidden or not, and the rectangle around them.
        std::set<std::pair<int, int>> inView;
        int x0 = 40, x1 = 0, y0 = 20, y1 = 0;
        for (int x = 0; x < 40; ++x) {
            for (int y = 0; y < 20; ++y) {
                const Math::Frustum box =
                    Engine::BoundingVolume::MakeBox(8.0f * x, 8.0f * (x + 1), 8.0f * y, 8.0f * (y + 1), -1.0f, 0.0f);
                if (scene_->GetViewFrustum().ClassifyBox(box) == Math::Outside) continue;
                inView.emplace(x, y);
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
        }
        // Each chunk's band of that rectangle, its visible tiles.
        std::set<std::pair<int, int>> band;
        for (int cx = 0; cx < 3; ++cx) {
            for (int cy = 0; cy < 2; ++cy) {
                const int cx0 = 16 * cx, cx1 = std::min(cx0 + 16, 40), cy0 = 16 * cy, cy1 = std::min(cy0 + 16, 20);
                const int w = std::min(cx1, x1) - std::max(cx0, x0), h = std::min(cy1, y1) - std::max(cy0, y0);
                if (w <= 0 || h <= 0) continue;
                const bool byRow = (cx1 - cx0) * h < w * (cy1 - cy0);
                for (int x = byRow ? cx0 : std::max(cx0, x0); x < (byRow ? cx1 : std::min(cx1, x1)); ++x)
                    for (int y = byRow ? std::max(cy0, y0) : cy0; y < (byRow ? std::min(cy1, y1) : cy1); ++y)
                        if (map_->IsTileVisible(x, y)) band.emplace(x, y);
            }
        }
        const Queued queued = QueuedTiles(*map_, Queue().GetTransparentItems());
        EXPECT_EQ(queued.tiles, band);
        for (const auto& tile : inView) {
            if (map_->IsTileVisible(tile.first, tile.second)) {
                EXPECT_EQ(queued.tiles.count(tile), 1u) << "in view: " << tile.first << ", " << tile.second;
            }
        }
        for (const auto& chunk : queued.itemsPerChunk)
            EXPECT_EQ(chunk.second, 1) << "chunk " << chunk.first.first << ", " << chunk.first.second;
    }
    // The whole map in view: each chunk whole, one item each.
    LookFrom(160.0f, 80.0f, 400.0f);
    Queue().Clear();
    map_->Draw();
    EXPECT_EQ(Queue().GetTransparentItems().size(), 6u);
}

// A chunk drawn row by row shows what its mesh laid column by column shows
// after each change of a tile (its cell, flips, visibility, an animated
// cell's next frame), with every tile shown and with one hidden; and so
// does a copy of the map and the map itself after a change of the copy.
// The view: a strip of the south rows across the map, so every chunk of the
// lowest row draws row by row; the column-by-column meshes it is compared
// with are those of a draw of the whole map just before (a draw writes the
// animated tiles' frames into the meshes it draws from).
TEST_F(TileMapDrawTest, AChunkDrawnRowByRowShowsEachChangeOfATile) {
    map_->GetTileBank()->SetEntry(0x05,
                                  {Engine::TileAnimationFrame(0x21, 0.5f), Engine::TileAnimationFrame(0x33, 0.5f)});
    const auto drawnTiles = [&](TileMap& map) {
        LookFrom(160.0f, 80.0f, 400.0f);
        map.Draw();
        LookFrom(161.7f, -107.3f, 300.0f);
        Queue().Clear();
        map.Draw();
        return QueuedTiles(map, Queue().GetTransparentItems()).tiles.size();
    };
    ASSERT_EQ(drawnTiles(*map_), 120u);
    ASSERT_TRUE(map_->GetChunk(1, 0).rowMesh);
    const struct {
        const char* why;
        void (*change)(TileMap&);
    } changes[] = {
        {"a new cell", [](TileMap& map) { map.SetTile(20, 1, TileMapTile(0x47)); }},
        {"flipped", [](TileMap& map) { map.SetFlipHorizontal(21, 0, true), map.SetFlipVertical(22, 1, true); }},
        {"an animated cell", [](TileMap& map) { map.SetTile(23, 0, TileMapTile(0x05)); }},
        {"hidden: the visible tiles' mesh", [](TileMap& map) { map.SetTileVisible(24, 0, false); }},
        {"a new cell beside a hidden one", [](TileMap& map) { map.SetTile(20, 2, TileMapTile(0x48)); }},
        {"flipped beside a hidden one", [](TileMap& map) { map.SetFlipHorizontal(22, 1, false); }},
        {"the animation's next frame", [](TileMap& map) { map.Update(0.6f); }},
        {"shown again: the every-tile mesh", [](TileMap& map) { map.SetTileVisible(24, 0, true); }},
        {"the animation's next frame there", [](TileMap& map) { map.Update(0.6f); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.why);
        c.change(*map_);
        EXPECT_GT(drawnTiles(*map_), 0u);
    }
    Core::Ref<TileMap> copy(map_->Clone());
    holder_->AddChild(copy);
    EXPECT_EQ(drawnTiles(*copy), 120u);
    copy->SetTile(20, 1, TileMapTile(0x11));
    copy->SetFlipVertical(20, 2, true);
    EXPECT_EQ(drawnTiles(*copy), 120u);
    EXPECT_EQ(drawnTiles(*map_), 120u) << "the map after a change of its copy";
}

// A chunk draws its visible tiles alone, in the every-tile mesh's order, and
// a chunk without any is not queued; a change of a tile shows in the next
// draw, an animated tile's frame too.
TEST_F(TileMapDrawTest, AChunkDrawsItsVisibleTilesAlone) {
    Core::Ref<TileBank> bank = Bank(128);
    bank->SetEntry(0x05, {Engine::TileAnimationFrame(0x21, 0.5f), Engine::TileAnimationFrame(0x33, 0.5f)});
    Core::Ref<TileMap> map(new TileMap(40, 20, bank));
    holder_->RemoveChild(map_);
    holder_->AddChild(map);
    scene_->MakeCurrentAndUpdate(0.0f);
    const auto drawn = [&]() {
        Queue().Clear();
        map->Draw();
        return Queue().GetTransparentItems();
    };
    EXPECT_TRUE(drawn().empty());

    // Chunk (1, 0) shows three tiles, one of them animated; chunk (2, 1)
    // shows every tile.
    const int shown[][2] = {{17, 3}, {20, 0}, {20, 15}};
    for (const auto& at : shown) map->SetTile(at[0], at[1], TileMapTile(at[0] == 20 && at[1] == 0 ? 0x05 : 0x12));
    for (int x = 32; x < 40; ++x)
        for (int y = 16; y < 20; ++y) map->SetTileVisible(x, y, true);
    auto items = drawn();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].mesh.Get(), map->GetChunk(2, 1).mesh.Get());
    const Engine::Mesh& some = *items[0].mesh;
    ASSERT_EQ(some.GetPositionCount(), 3 * 6);
    EXPECT_EQ(some.GetSubMesh(0).last, 3 * 6 - 1);
    const Engine::TileMapChunk& chunk = map->GetChunk(1, 0);
    for (int k = 0; k < 3; ++k) {
        const int first = TileMap::FirstVertex(chunk, shown[k][0], shown[k][1]);
        for (int v = 0; v < 6; ++v) {
            EXPECT_EQ(some.GetPosition(6 * k + v).x, chunk.mesh->GetPosition(first + v).x) << k;
            EXPECT_EQ(some.GetPosition(6 * k + v).y, chunk.mesh->GetPosition(first + v).y) << k;
            EXPECT_EQ(some.GetTexCoord(6 * k + v).u, chunk.mesh->GetTexCoord(first + v).u) << k;
        }
    }

    // The animated tile (second) shows its next frame in the drawn mesh.
    const float before = drawn()[0].mesh->GetTexCoord(6).u;
    scene_->MakeCurrentAndUpdate(0.6f);
    EXPECT_NE(drawn()[0].mesh->GetTexCoord(6).u, before);

    // Hidden again, a tile leaves the drawn mesh; the last one hidden, the
    // chunk is not drawn.
    map->SetTileVisible(17, 3, false);
    items = drawn();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].mesh->GetPositionCount(), 2 * 6);
    EXPECT_EQ(items[0].mesh->GetPosition(0).x, 20.0f);
    map->SetTileVisible(20, 0, false);
    map->SetTile(20, 15, TileMapTile());
    ASSERT_EQ(drawn().size(), 1u);
}

// A chunk origin of 26 puts the chunks' edges on columns and rows 10, 26
// and 42: the first chunk column is 10 wide, and a tile's vertices lie in
// the chunk that holds it.
TEST(TileMap, TheChunkOriginLinesTheChunksUp) {
    Core::Ref<TileMap> map(new TileMap(40, 20, Bank(), 26, 26));
    ASSERT_EQ(map->GetChunkColumns(), 3);
    ASSERT_EQ(map->GetChunkRows(), 2);
    const int edges[][2] = {{0, 10}, {10, 26}, {26, 40}};
    for (int cx = 0; cx < 3; ++cx) {
        const Engine::TileMapChunk& chunk = map->GetChunk(cx, 1);
        EXPECT_EQ(chunk.x0, edges[cx][0]);
        EXPECT_EQ(chunk.x1, edges[cx][1]);
        EXPECT_EQ(chunk.y0, 10);
        EXPECT_EQ(chunk.y1, 20);
        EXPECT_EQ(chunk.mesh->GetPositionCount(), 6 * (chunk.x1 - chunk.x0) * 10);
        // Its box: its 16 x 16 places of 16 pixels.
        EXPECT_FLOAT_EQ(chunk.box.corners[6].x, 16.0f * static_cast<float>(16 * cx - 6));
        EXPECT_FLOAT_EQ(chunk.box.corners[0].x, 16.0f * static_cast<float>(16 * cx + 10));
    }
    for (const auto& at : {std::pair{9, 9}, std::pair{10, 10}, std::pair{25, 19}, std::pair{26, 0}}) {
        map->SetTile(at.first, at.second, TileMapTile(0x12));
        const Engine::TileMapChunk& chunk = map->GetChunk(at.first < 10 ? 0 : at.first < 26 ? 1 : 2, at.second / 10);
        const int first = TileMap::FirstVertex(chunk, at.first, at.second);
        EXPECT_EQ(chunk.mesh->GetPosition(first + 2).x, static_cast<float>(at.first + 1));
        EXPECT_EQ(chunk.mesh->GetPosition(first + 2).y, static_cast<float>(at.second + 1));
    }
}

TEST(TileBank, SavedRecordKeepsThePathFromTheTileMapsFolder) {
    Core::Ref<TileBank> bank = Bank();
    bank->SetEntry(3, {Engine::TileAnimationFrame(7, 0.25f)});
    Core::MemoryFile file;
    bank->Save(file);
    Core::MemoryFile in(file.GetData(), file.GetSize());
    std::string path;
    Core::ReadString(in, path);
    EXPECT_EQ(path, "TileMaps\\lvl\\map\\bank.png");
    for (int i = 0; i < 256; ++i) {
        const int32_t count = in.ReadInt32();
        ASSERT_EQ(count, i == 3 ? 1 : 0) << i;
        if (count == 1) {
            EXPECT_EQ(in.ReadUInt8(), 7);
            EXPECT_FLOAT_EQ(in.ReadFloat(), 0.25f);
        }
    }
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(TileBank, DamagedEntryCountStopsTheRead) {
    Core::MemoryFile file;
    Core::WriteString(file, "..\\..\\secret.png");
    file.WriteInt32(1 << 30);
    Core::MemoryFile in(file.GetData(), file.GetSize());
    Core::Ref<TileBank> bank(new TileBank());
    bank->Load(in);
    EXPECT_TRUE(in.HasFailed());
    EXPECT_TRUE(bank->GetEntry(0).empty());
    EXPECT_FALSE(bank->GetTexture());
}

}  // namespace
