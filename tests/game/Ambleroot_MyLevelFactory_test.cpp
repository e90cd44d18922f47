// MyLevelFactory and its shells on a running MyGame: level names, the shape
// of every level (class, layers, grids, colours, camera, viewport) and each
// level against its row of the level table (game/levels/levels.tsv), the
// collision assets of every build, the jewel mount, restarts, the content
// slots and the builder table; FindObject over the current level.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_playMenu.h"
#include "Ambleroot_class_splashScreen.h"
#include "Ambleroot_class_startScreen.h"
#include "Collision_Engine.h"
#include "FakeInput.h"
#include "GameFixtures.h"
#include "Gui_HUD.h"
#include "LevelList.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Viewport.h"

namespace {

using gt::kFrame;

// The collision asset count each test expects after any build, restart or CreateLevel call.
constexpr int32_t kActors = Ambleroot::kCollisionActorCount;
// The first stage, and the two after it.
const uint32_t kFirstStage = gt::LevelNamed(Ambleroot::kFirstStageLevel);

// The levels whose row of the level table mounts the jewel, in order.
std::vector<int32_t> JewelLevels() {
    // Scans the generated list in index order, so front() is the lowest jewel level and back() the
    // highest; the list is empty when no row mounts the jewel.
    std::vector<int32_t> levels;
    for (int32_t i = 0; i < Ambleroot::kLevelCount; ++i)
        if (Ambleroot::kLevelList[i].mountsJewel) levels.push_back(i);
    return levels;
}

class FactoryTest : public ::testing::Test {
protected:
    // Each call replaces any earlier game with a new one that starts at the given level index.
    void Start(uint32_t level) { game = gt::MakeMyGame(&renderer, level); }
    void Step(int frames = 1) {
        // Each frame advances by the fixed kFrame. The tests step after every GoToLevel,
        // RestartLevel or Start before they read the current level.
        for (int i = 0; i < frames; ++i) gt::StepFrame(*game, kFrame);
    }
    // The static_cast assumes the game's level factory is a MyLevelFactory and does no runtime
    // check; every test that uses it starts the game first, because game is null until Start runs.
    MyLevelFactory& Factory() const { return *static_cast<MyLevelFactory*>(game->GetLevelFactory()); }
    Orvane::Level& Current() const { return *game->GetCurrentLevel(); }
    int DebugForms() const {
        int count = 0;
        // Adds each name match as 0 or 1. The tests expect exactly one "theDebug" form after every
        // build, so a rebuild that left the old debug form in place would count 2.
        for (const auto& form : game->GetHUD()->GetForms()) count += form->GetName() == "theDebug";
        return count;
    }

    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    // Members are destroyed in reverse order of declaration, so the game goes before the renderer
    // it was given and before the builder table.
    Core::Ref<gt::TestMyGame> game;
};

// Every name of the level table finds its level; a name that differs in
// case or by a space, or names no level, leaves the index alone.
TEST(LevelIndexTest, NamesAreExactAndAMissLeavesTheIndexAlone) {
    MyLevelFactory factory;
    const std::vector<gen::LevelRow> rows = gen::ReadLevelList(AMBLE_LEVELS);
    ASSERT_EQ(factory.GetLevelsCount(), rows.size());
    for (const gen::LevelRow& row : rows) {
        // Preset to 99 so a lookup that leaves the out parameter unwritten can be told apart from
        // one that writes it.
        uint32_t index = 99;
        EXPECT_TRUE(factory.GetLevelIndex(row.name, index)) << row.name;
        EXPECT_EQ(index, static_cast<uint32_t>(row.number)) << row.name;
        EXPECT_STREQ(MyLevelFactory::GetLevelName(row.number), row.name.c_str());
    }
    // The misses are a case variant of a real name, the empty string, a real name with a trailing
    // space, and names of no level.
    for (const char* miss : {"finalS6B", "", "title", "finalS6c ", "NextStage"}) {
        uint32_t index = 99;
        EXPECT_FALSE(factory.GetLevelIndex(miss, index)) << miss;
        // A failed lookup must leave the out parameter exactly as it was.
        EXPECT_EQ(index, 99u) << miss;
    }
}

// One entry per layer of every level.
TEST(LayerBuilderTableTest, HoldsOneEntryPerLayerThatDefaultsToTheCollisionFile) {
    gt::BuilderTable builders;
    const int32_t last = Ambleroot::kLevelCount - 1;
    const int32_t lastLayer = Ambleroot::kLevelList[last].layerCount - 1;
    int entries = 0;
    // Levels run from -1 to one past the last, and layers from -1 to kMaxLayers inclusive, so
    // every key out of range must give null.
    for (int32_t level = -1; level <= last + 1; ++level) {
        for (int32_t layer = -1; layer <= Ambleroot::kMaxLayers; ++layer) {
            if (Ambleroot::GetLayerBuilder(level, layer)) {
                ++entries;
                EXPECT_EQ(Ambleroot::GetLayerBuilder(level, layer), &Ambleroot::LoadLayerCollisionOnly);
            }
        }
    }
    // The non-null entries counted above must total kLayerBuilderCount, so no level or layer in
    // range is left without a builder.
    EXPECT_EQ(entries, Ambleroot::kLayerBuilderCount);
    const int32_t title = Ambleroot::LevelIndex(Ambleroot::kTitleLevel);
    // A layer index equal to the title's layerCount is one past its last layer, so the set must be
    // refused.
    EXPECT_FALSE(Ambleroot::SetLayerBuilder(title, Ambleroot::kLevelList[title].layerCount, &gt::PlaceFadeScreen));
    EXPECT_FALSE(Ambleroot::SetLayerBuilder(last + 1, 0, &gt::PlaceFadeScreen));
    EXPECT_TRUE(Ambleroot::SetLayerBuilder(last, lastLayer, &gt::PlaceFadeScreen));
    EXPECT_EQ(Ambleroot::GetLayerBuilder(last, lastLayer), &gt::PlaceFadeScreen);
    // Setting nullptr restores LoadLayerCollisionOnly rather than leaving the entry empty, as the
    // next line checks.
    EXPECT_TRUE(Ambleroot::SetLayerBuilder(last, lastLayer, nullptr));
    EXPECT_EQ(Ambleroot::GetLayerBuilder(last, lastLayer), &Ambleroot::LoadLayerCollisionOnly);
}

// Every level as its shell builds it, each reached by a switch, with 116
// collision assets after every build.
TEST_F(FactoryTest, EveryLevelHasItsShape) {
    enum Class { kSplash, kStart, kPlay };
    struct Row {
        Class levelClass;
        int32_t layers;
        bool clears;
        float blue;  // of the level's and the viewport's clear colour
        float topDepth;
        Math::Vector2D camera;
    };
    // The table's blue channel of 140 on 0-255, which is about 0.549 as a float.
    const float stage = 140.0f / 255.0f;
    // The row for any name not listed in screens below.
    const Row kStage = {kPlay, 5, true, stage, 724.264f, {0, 0}};
    // The screens and the ending; every other level is a stage.
    const std::map<std::string, Row> screens = {
        {"SplashScreen_Kelvaro", {kSplash, 3, true, 0.0f, 724.264f, {0, 0}}},
        {"SplashScreen_Orvane", {kSplash, 3, true, 0.0f, 724.264f, {0, 0}}},
        {"Title", {kStart, 3, false, 0.0f, 724.264f, {0, 0}}},
        {"finalS6c", {kSplash, 5, true, stage, 723.264f, {516, -604}}},
    };
    // Level 0 is already current after Start(0), so the loop only switches for n greater than 0.
    Start(0);
    for (int32_t n = 0; n < Ambleroot::kLevelCount; ++n) {
        SCOPED_TRACE(n);
        if (n > 0) game->GoToLevel(static_cast<uint32_t>(n));
        Step();
        ASSERT_EQ(game->GetCurrentLevelIndex(), static_cast<uint32_t>(n));
        EXPECT_EQ(game->GetCollisionAssetsCount(), kActors);
        Orvane::Level& level = Current();
        const std::string name = MyLevelFactory::GetLevelName(n);
        const auto screen = screens.find(name);
        // A listed screen or the ending takes its own row; every other name takes kStage.
        const Row& row = screen != screens.end() ? screen->second : kStage;
        EXPECT_EQ(level.GetName(), name);
        switch (row.levelClass) {
            case kSplash: EXPECT_NE(dynamic_cast<class_splashScreen*>(&level), nullptr); break;
            case kStart: EXPECT_NE(dynamic_cast<class_startScreen*>(&level), nullptr); break;
            case kPlay: EXPECT_NE(dynamic_cast<class_playMenu*>(&level), nullptr); break;
        }
        EXPECT_EQ(level.GetClearBackBuffer(), row.clears);
        // The clear colour is compared only when the level clears; the Title row does not clear.
        if (row.clears) {
            EXPECT_EQ(level.GetClearColor(), Renderer::Color(0.0f, 0.0f, row.blue, 1.0f));
        }

        // Only screens have 3 layers, named HUD, layer1 and layer2. Stages have 5, whose
        // Background, Main and Foreground sit at depths -1, 0 and 1 under the top layer's depth.
        const bool screenLayers = row.layers == 3;
        const std::vector<std::string> layerNames =
            screenLayers ? std::vector<std::string>{name + "_HUD", "layer1", "layer2"}
                         : std::vector<std::string>{name + "_HUD", "Background", "Main", "Foreground", "layer2"};
        const std::vector<float> depths = screenLayers ? std::vector<float>{0.0f, 0.0f, row.topDepth}
                                                       : std::vector<float>{0.0f, -1.0f, 0.0f, 1.0f, row.topDepth};
        // This ASSERT keeps the indexing of layerNames and depths below in range.
        ASSERT_EQ(level.GetLayersCount(), static_cast<int32_t>(layerNames.size()));
        for (int32_t k = 0; k < level.GetLayersCount(); ++k) {
            const Orvane::Layer* layer = level.GetLayer(k);
            EXPECT_EQ(layer->GetName(), layerNames[k]);
            EXPECT_EQ(layer->GetZOrder(), depths[k]);
            EXPECT_EQ(layer->GetPartitionCellSize(), 100);
            // The factory's layer slot k must point at the same layer as the level's layer k.
            EXPECT_EQ(layer, Factory().GetLayer(k));
        }

        std::vector<Orvane::GameObject*> cameras;
        level.GetGameObjectsByName("obj_mainCamera", cameras);
        ASSERT_EQ(cameras.size(), 1u);
        auto* camera = dynamic_cast<class_camera*>(cameras[0]);
        ASSERT_NE(camera, nullptr);
        // The main camera lives on the last, topmost layer.
        EXPECT_EQ(camera->GetLayer(), level.GetLayer(level.GetLayersCount() - 1));
        EXPECT_EQ(camera->GetPosition(), row.camera);
        EXPECT_FLOAT_EQ(camera->GetFOV(), 45.0f);
        EXPECT_EQ(Factory().GetCamera(n), camera);
        EXPECT_EQ(Factory().GetLevel(n), &level);

        ASSERT_EQ(level.GetViewportsCount(), 1);
        const Orvane::Viewport* viewport = level.GetViewport(0);
        EXPECT_EQ(viewport->GetWidth(), 800);
        EXPECT_EQ(viewport->GetHeight(), 600);
        EXPECT_EQ(viewport->GetCamera(), camera);
        // The viewport's colour is checked even for a level that does not clear its back buffer.
        EXPECT_EQ(viewport->GetClearColor(), Renderer::Color(0.0f, 0.0f, row.blue, 1.0f));
        EXPECT_EQ(Factory().GetViewport(), viewport);
        EXPECT_EQ(DebugForms(), 1);
    }
}

// Each level as its row of the level table says (read here with the
// generators' reader, not through the generated list): its name, every
// layer's collision grid, the top layer's depth, the clear colour and
// whether it clears, and where the camera starts.
TEST_F(FactoryTest, EveryLevelIsBuiltAsItsRowOfTheLevelTableSays) {
    // The table is read with the generators' own reader, so the generated list and the table file
    // are checked against each other.
    const std::vector<gen::LevelRow> rows = gen::ReadLevelList(AMBLE_LEVELS);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(Ambleroot::kLevelCount));
    Start(0);
    for (const gen::LevelRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.number > 0) game->GoToLevel(static_cast<uint32_t>(row.number));
        Step();
        Orvane::Level& level = Current();
        ASSERT_EQ(level.GetName(), row.name);
        // This ASSERT keeps the row.grids index below in range.
        ASSERT_EQ(level.GetLayersCount(), row.Layers());
        for (int32_t k = 0; k < row.Layers(); ++k) {
            const gen::LevelGrid& grid = row.grids[static_cast<std::size_t>(k)];
            const Orvane::Layer* layer = level.GetLayer(k);
            // A grid's x and y give the layer's partition origin, and its width and height the
            // partition size.
            EXPECT_EQ(layer->GetPartitionOrigin(), Math::Vector2D(grid.x, grid.y)) << "layer " << k;
            EXPECT_EQ(layer->GetPartitionWidth(), grid.width) << "layer " << k;
            EXPECT_EQ(layer->GetPartitionHeight(), grid.height) << "layer " << k;
        }
        EXPECT_EQ(level.GetLayer(row.Layers() - 1)->GetZOrder(), row.topDepth.value);
        // The table stores channels as 0-255. For example, 140 divided by 255 gives about 0.549.
        const Renderer::Color clear(row.clear[0] / 255.0f, row.clear[1] / 255.0f, row.clear[2] / 255.0f, 1.0f);
        EXPECT_EQ(level.GetClearBackBuffer(), row.clears);
        if (row.clears) {
            EXPECT_EQ(level.GetClearColor(), clear);
        }
        EXPECT_EQ(level.GetViewport(0)->GetClearColor(), clear);
        // Where the camera starts comes from the row's cameraX and cameraY columns, through the
        // factory's camera for that level.
        EXPECT_EQ(Factory().GetCamera(row.number)->GetPosition(), Math::Vector2D(row.cameraX.value, row.cameraY.value));
    }
}

// The level list the game is built with holds the level table's names in
// order, and each level's music as its row names it.
TEST(LevelListTest, NamesAndMusicAreThoseOfTheLevelTable) {
    const std::vector<gen::LevelRow> rows = gen::ReadLevelList(AMBLE_LEVELS);
    MyLevelFactory factory;
    ASSERT_EQ(factory.GetLevelsCount(), rows.size());
    for (const gen::LevelRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(MyLevelFactory::GetLevelName(row.number), row.name.c_str());
        uint32_t index = 99;
        EXPECT_TRUE(factory.GetLevelIndex(row.name, index));
        EXPECT_EQ(index, static_cast<uint32_t>(row.number));
        // LevelMusic can return null. The next line maps null to an empty string, so a level with
        // no track must have an empty music column.
        const char* track = Ambleroot::LevelMusic(row.name, false);
        const char* wonTrack = Ambleroot::LevelMusic(row.name, true);
        EXPECT_EQ(track ? track : "", row.music);
        // An empty musicWon column means the won track must be the same as the normal one.
        EXPECT_EQ(wonTrack ? wonTrack : "", row.musicWon.empty() ? row.music : row.musicWon);
    }
}

TEST_F(FactoryTest, EveryBuildStartsFromAnEmptyAssetListAndLeaves116Actors) {
    Start(kFirstStage);
    Step();
    EXPECT_EQ(game->GetCollisionAssetsCount(), kActors);
    game->GoToLevel(kFirstStage + 1);
    Step();
    EXPECT_EQ(game->GetCollisionAssetsCount(), kActors);
    // A restart counts as a build and must leave the same count, not double it.
    game->RestartLevel();
    Step();
    EXPECT_EQ(game->GetCollisionAssetsCount(), kActors);
    // Position i of the assets is actor i of the factory's table.
    for (int32_t i = 0; i < kActors; ++i) EXPECT_EQ(game->GetCollisionAsset(i), Factory().GetCollisionActor(i)) << i;

    // Past the last level: the actors are built, no level.
    game->UnloadLevel();
    // Unloading empties the collision asset list.
    EXPECT_EQ(game->GetCollisionAssetsCount(), 0);
    // Index kLevelCount is one past the last level. CreateLevel returns null for it, yet still
    // builds the actors, as the next line shows.
    EXPECT_EQ(Factory().CreateLevel(static_cast<uint32_t>(Ambleroot::kLevelCount)), nullptr);
    EXPECT_EQ(game->GetCollisionAssetsCount(), kActors);
    // Unloading again empties the list, so the count checked after the next CreateLevel shows it
    // was filled once, not added to.
    game->UnloadLevel();
    Core::Ref<Orvane::Level> built = Factory().CreateLevel(kFirstStage + 2);
    EXPECT_EQ(game->GetCollisionAssetsCount(), kActors);
    // The level built directly is unloaded by the test itself.
    built->Unload();
}

TEST_F(FactoryTest, ARestartBuildsNewObjectsAndOneDebugForm) {
    Start(kFirstStage);
    Step(2);
    // Handles are taken before the restart. Afterwards the old level and camera handles resolve to
    // null, so the restart destroyed those objects instead of reusing them.
    const int32_t level = Current().GetHandle();
    const int32_t camera = game->GetRegisteredCamera()->GetHandle();
    const int32_t layer = Current().GetLayer(2)->GetHandle();
    game->RestartLevel();
    Step();
    EXPECT_EQ(game->GetCurrentLevelIndex(), kFirstStage);
    EXPECT_NE(Current().GetHandle(), level);
    EXPECT_NE(Current().GetLayer(2)->GetHandle(), layer);
    EXPECT_EQ(Ambleroot::Resolve<Orvane::Level>(level), nullptr);
    EXPECT_EQ(Ambleroot::Resolve<class_camera>(camera), nullptr);
    ASSERT_NE(game->GetRegisteredCamera(), nullptr);
    EXPECT_NE(game->GetRegisteredCamera()->GetHandle(), camera);
    // The restart must not add a second debug form to the HUD.
    EXPECT_EQ(DebugForms(), 1);
}

// ---------------------------------------------------------------- jewel

void PlaceJewelAndCarrier(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    // The builder places a carrier named obj_character0. The jewel is named sprite5 on the last
    // jewel level and sprite0 on the others, so each level's lookup below is by its own name.
    Core::Ref<Orvane::Sprite> carrier = gt::MakeSprite("spr_gob", "obj_character0", 10, Math::Vector2D(100, 50));
    Core::Ref<Orvane::Sprite> jewel = gt::MakeSprite(
        "spr_jewel_hold", level == JewelLevels().back() ? "sprite5" : "sprite0", 20, Math::Vector2D(100, 80));
    layer.AddGameObject(carrier.Get());
    layer.AddGameObject(jewel.Get());
    // The jewel record links the two handles before collision is loaded for the layer.
    factory.SetJewelRecord(carrier->GetHandle(), jewel->GetHandle());
    // Ends with the level's collision load for this layer, so the layer is still loaded after the
    // extra objects are placed.
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

// The jewel levels (14 and 15 today) and the level before them, which
// mounts nothing, each given a carrier and a jewel record.
TEST_F(FactoryTest, TheJewelIsMountedOnItsCarrierInTheJewelLevelsOnly) {
    const std::vector<int32_t> jewels = JewelLevels();
    ASSERT_FALSE(jewels.empty());
    // before is the level just below the first jewel level; it gets the same objects and record
    // but must not mount.
    const int32_t before = jewels.front() - 1, last = jewels.back();
    ASSERT_FALSE(Ambleroot::kLevelList[before].mountsJewel);
    // PlaceJewelAndCarrier becomes layer 2's builder for every level from before to last.
    builders.SetRange(before, last, 2, &PlaceJewelAndCarrier);
    Start(static_cast<uint32_t>(before));
    for (int32_t n = before; n <= last; ++n) {
        SCOPED_TRACE(n);
        if (n > before) game->GoToLevel(static_cast<uint32_t>(n));
        Step();
        const bool mounts = Ambleroot::kLevelList[n].mountsJewel;
        std::vector<Orvane::GameObject*> carrier, jewel;
        Current().GetGameObjectsByName("obj_character0", carrier);
        Current().GetGameObjectsByName(n == last ? "sprite5" : "sprite0", jewel);
        ASSERT_EQ(carrier.size(), 1u);
        ASSERT_EQ(jewel.size(), 1u);
        // The jewel is mounted on the carrier exactly when the row's mountsJewel is set; otherwise
        // it has no support and the carrier no mounts.
        EXPECT_EQ(jewel[0]->GetMountSupport(), mounts ? carrier[0] : nullptr);
        EXPECT_EQ(carrier[0]->GetMountsCount(), mounts ? 1 : 0);
    }
    // Without a record nothing is mounted.
    builders.Set(last, 2, nullptr);
    // Rebuilt with no builder giving a record on layer 2, the factory reports a carrier handle of
    // 0.
    game->GoToLevel(static_cast<uint32_t>(last));
    Step();
    EXPECT_EQ(Factory().GetJewelCarrier(), 0);
}

// ---------------------------------------------------------------- content slots

int32_t g_slots[3];

void FillSlots(MyLevelFactory&, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    Core::Ref<Orvane::Sprite> sprite = gt::MakeSprite("spr_rock", "obj_rock", 3, Math::Vector2D());
    layer.AddGameObject(sprite.Get());
    // Every slot gets the rock's handle, so any slot still nonzero after a reset shows the reset
    // missed it.
    for (int32_t& slot : g_slots) slot = sprite->GetHandle();
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

TEST_F(FactoryTest, ResetLevelGlobalsZeroesEveryRegisteredSlotAndTheFactorysLinks) {
    MyLevelFactory::RegisterContentSlots(g_slots, 3);
    MyLevelFactory::RegisterContentSlots(g_slots, 3);  // once
    const uint32_t jewelLevel = static_cast<uint32_t>(JewelLevels().front());
    // Only the first stage fills the slots, so the level after it gives them no new values.
    builders.Set(kFirstStage, 2, &FillSlots);
    builders.Set(jewelLevel, 2, &PlaceJewelAndCarrier);
    Start(kFirstStage);
    Step();
    EXPECT_NE(g_slots[0], 0);
    EXPECT_EQ(Ambleroot::Resolve<Orvane::Sprite>(g_slots[2])->GetName(), "obj_rock");

    game->GoToLevel(kFirstStage + 1);
    Step();
    // OR-ing the three slots is zero only when every one was reset by the level switch.
    EXPECT_EQ(g_slots[0] | g_slots[1] | g_slots[2], 0);

    game->GoToLevel(kFirstStage);
    Step();
    ASSERT_NE(g_slots[1], 0);
    // Unloading alone, with no next level, must also zero the slots and drop the factory's layer,
    // viewport, camera and level links.
    game->UnloadLevel();
    EXPECT_EQ(g_slots[0] | g_slots[1] | g_slots[2], 0);
    for (int32_t k = 0; k < Ambleroot::kMaxLayers; ++k) EXPECT_EQ(Factory().GetLayer(k), nullptr);
    EXPECT_EQ(Factory().GetViewport(), nullptr);
    EXPECT_EQ(Factory().GetCamera(kFirstStage), nullptr);
    EXPECT_EQ(Factory().GetLevel(kFirstStage), nullptr);

    game->GoToLevel(jewelLevel);
    Step();
    // The jewel level sets the carrier handle, and moving to a level without a record clears both
    // the carrier and the jewel back to 0.
    EXPECT_NE(Factory().GetJewelCarrier(), 0);
    game->GoToLevel(kFirstStage + 1);
    Step();
    EXPECT_EQ(Factory().GetJewelCarrier(), 0);
    EXPECT_EQ(Factory().GetJewel(), 0);
    // Ends the slot registration made at the start of this test.
    MyLevelFactory::UnregisterContentSlots(g_slots);
}

// ---------------------------------------------------------------- FindObject

TEST_F(FactoryTest, FindObjectAsksTheLayersInOrderForTheFirstOfItsType) {
    // With no game, and then with a game but no level before the first step, every lookup gives
    // null.
    EXPECT_EQ(Ambleroot::FindObject<Orvane::GameObject>("obj_mainCamera"), nullptr);  // no game
    Start(kFirstStage);
    EXPECT_EQ(Ambleroot::FindObject<Orvane::GameObject>("obj_mainCamera"), nullptr);  // no level yet
    Step(2);
    Orvane::Level& level = Current();
    class_camera* camera = game->GetRegisteredCamera();
    ASSERT_NE(camera, nullptr);

    // A plain sprite under the camera's name, in an earlier layer.
    Core::Ref<Orvane::Sprite> decoy = gt::MakeSprite("spr_rock", "obj_mainCamera", 3, Math::Vector2D());
    // Layer 2 comes before the camera's top layer, so the decoy is the first object named
    // obj_mainCamera.
    level.GetLayer(2)->AddGameObject(decoy.Get());  // queued, already found
    // One name in layers 0 and 2.
    Core::Ref<Orvane::Sprite> hud = gt::MakeSprite("spr_rock", "twin", 3, Math::Vector2D());
    Core::Ref<Orvane::Sprite> main = gt::MakeSprite("spr_rock", "twin", 3, Math::Vector2D());
    level.GetLayer(2)->AddGameObject(main.Get());
    level.GetLayer(0)->AddGameObject(hud.Get());

    struct Row {
        const char* what;
        Orvane::GameObject* found;
        Orvane::GameObject* expected;
    };
    // All rows are evaluated here, before the next Step. The type filter skips the decoy sprite
    // when asking for a camera, so the camera is found anyway, and it finds nothing for twin.
    const Row rows[] = {
        {"as a camera", Ambleroot::FindObject<class_camera>("obj_mainCamera"), camera},
        {"as a sprite", Ambleroot::FindObject<Orvane::Sprite>("obj_mainCamera"), decoy.Get()},
        {"as any object: layer 2 comes first", Ambleroot::FindObject<Orvane::GameObject>("obj_mainCamera"),
         decoy.Get()},
        {"layer 0 before layer 2", Ambleroot::FindObject<Orvane::Sprite>("twin"), hud.Get()},
        {"no such type", Ambleroot::FindObject<class_camera>("twin"), nullptr},
        {"no such name", Ambleroot::FindObject<Orvane::GameObject>("nobody"), nullptr},
    };
    for (const Row& row : rows) EXPECT_EQ(row.found, row.expected) << row.what;

    // Renamed this frame: found under the new name only.
    Step();
    // Renamed after a step, the sprite is found at once under its new name, and the old name finds
    // nothing.
    main->SetName("renamed");
    EXPECT_EQ(Ambleroot::FindObject<Orvane::Sprite>("renamed"), main.Get());
    hud->SetName("gone");
    EXPECT_EQ(Ambleroot::FindObject<Orvane::Sprite>("twin"), nullptr);
    // Removal accepted: no longer found.
    level.GetLayer(2)->RemoveGameObject(decoy.Get());
    // With the decoy removed, the camera is again the first object named obj_mainCamera.
    EXPECT_EQ(Ambleroot::FindObject<Orvane::GameObject>("obj_mainCamera"), camera);

    game->UnloadLevel();
    // After unloading, no name finds an object.
    EXPECT_EQ(Ambleroot::FindObject<Orvane::GameObject>("renamed"), nullptr);
}

}  // namespace
