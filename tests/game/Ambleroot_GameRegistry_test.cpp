// The game's whole class list by name (each made by the registry, of its
// class, read back to the same bytes; the network-creatable set is exactly
// the game-object classes), and a loaded stage relinked: the party walks
// and the camera follows; without the relink a loaded stage is inert but
// sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "Ambleroot_DebugForm_FORM.h"
#include "Ambleroot_ToDo.h"
#include "Ambleroot_class_FPSText.h"
#include "Ambleroot_class_arrowBlock.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_endObject.h"
#include "Ambleroot_class_enemy.h"
#include "Ambleroot_class_enemySpawner.h"
#include "Ambleroot_class_lever.h"
#include "Ambleroot_class_object.h"
#include "Ambleroot_class_playMenu.h"
#include "Ambleroot_class_projectile.h"
#include "Ambleroot_class_splashScreen.h"
#include "Ambleroot_class_startScreen.h"
#include "Ambleroot_class_switch.h"
#include "Ambleroot_class_trap.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Ambleroot_cursor_Class.h"
#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Orvane_Registration.h"
#include "PartyStage.h"

namespace {

using Math::Vector2D;

// Each row names one class the game registers. The name is what the registry is asked for and what
// GetClassName must return, the type is what the made object's dynamic type must be, and the flag
// says whether Orvane's network-creatable set must hold the name.
struct ClassRow {
    const char* name;
    std::type_index type;
    bool gameObject;  // registered as a network-creatable game object
};

// clang-format off
#define ROW(cls, object) {#cls, typeid(cls), object}
// The table is checked both ways below: every row must be made and read back, and the game-class
// names in the registry and in the network-creatable list must equal the names here as sets. A
// class registered without a row therefore fails, and row order does not matter. ROW stringizes
// the class, so each name is exactly the C++ identifier.
const ClassRow kClasses[] = {
    ROW(class_activateArrowBlock, true), ROW(class_airGold, true),      ROW(class_arrow, true),
    ROW(class_arrowBlock, true),         ROW(class_barrier, true),      ROW(class_bossBattleArrow, true),
    ROW(class_camera, true),             ROW(class_cannonFodder, true), ROW(class_character, true),
    ROW(class_character_gob, true),      ROW(class_character_golem, true), ROW(class_character_lep, true),
    ROW(class_character_monkey, true),   ROW(class_controller, true),   ROW(class_endObject, true),
    ROW(class_enemy, true),              ROW(class_enemySpawner, true), ROW(class_FPSText, true),
    ROW(class_groundGold, true),         ROW(class_lever, true),        ROW(class_lever_double, true),
    ROW(class_movableObject, true),      ROW(class_object, true),       ROW(class_playMenu, false),
    ROW(class_projectile, true),         ROW(class_rock, true),         ROW(class_splashScreen, false),
    ROW(class_startScreen, false),       ROW(class_switch, true),       ROW(class_tilemap, true),
    ROW(class_trap, true),               ROW(cls_tileMapHelper, false), ROW(cursor_Class, true),
    ROW(DebugForm, false),               ROW(ToDo, false),
};
#undef ROW
// clang-format on

std::vector<uint8_t> Saved(Core::Object* object) {
    // Writes the object into an in-memory file and returns its bytes. Comparing these bytes for a
    // made object and for the object read back catches any field that the write and the read do
    // not carry alike.
    Core::MemoryFile out;
    out.WriteObject(object);
    return out.Bytes();
}

// Adds nothing to ps::PartyTest; it gives the registry tests their own suite name.
class GameRegistryTest : public ps::PartyTest {};

// The game's own names: the engine registers its classes as "Namespace::Name"
// and the root class as "Object".
bool IsGameClassName(const std::string& name) { return name.find("::") == std::string::npos && name != "Object"; }

TEST_F(GameRegistryTest, EveryClassIsMadeByNameAndReadsBackToTheSameBytes) {
    Place([](wt::Placer& p) { p.Chunk("tileMap0", {0, 0}); });
    Start();
    for (const ClassRow& row : kClasses) {
        Core::Ref<Core::Object> made = Core::ClassRegistry::Create(row.name);
        ASSERT_NE(made, nullptr) << row.name;
        EXPECT_STREQ(made->GetClassName(), row.name);
        // typeid on the dereferenced object yields its dynamic type, so a name registered to the
        // wrong factory fails here even when GetClassName happens to match.
        EXPECT_EQ(std::type_index(typeid(*made)), row.type) << row.name;
        EXPECT_EQ(Orvane::IsNetworkCreatable(row.name), row.gameObject) << row.name;
        // Round trip: save the made object, read it back from those bytes, require the same type,
        // then save the loaded one and require byte equality with the first save.
        const std::vector<uint8_t> first = Saved(made.Get());
        Core::MemoryFile in(first.data(), first.size());
        Core::Ref<Core::Object> loaded = in.ReadObject();
        ASSERT_FALSE(in.HasFailed()) << row.name;
        ASSERT_NE(loaded, nullptr) << row.name;
        EXPECT_EQ(std::type_index(typeid(*loaded)), row.type) << row.name;
        EXPECT_EQ(Saved(loaded.Get()), first) << row.name;
    }
    // Names are exact.
    EXPECT_EQ(Core::ClassRegistry::Create("Class_camera"), nullptr);
    // "Class_camera" differs from a registered name only in its first letter's case. Creation,
    // registration and the network list all reject it, so look-ups are case-sensitive.
    EXPECT_FALSE(Core::ClassRegistry::IsRegistered("Class_camera"));
    EXPECT_FALSE(Orvane::IsNetworkCreatable("Class_camera"));
    EXPECT_EQ(Core::ClassRegistry::Create("todo"), nullptr);
    // The table holds every class the game registers, and the game objects
    // among them are exactly the network-creatable classes of the game.
    std::set<std::string> listed, listedObjects, registered, creatable;
    for (const ClassRow& row : kClasses) {
        listed.insert(row.name);
        if (row.gameObject) listedObjects.insert(row.name);
    }
    // The registry also holds engine classes; IsGameClassName drops names with "::" and the root
    // "Object", leaving only the game's own.
    for (const auto& entry : Core::ClassRegistry::Get())
        if (IsGameClassName(entry.first)) registered.insert(entry.first);
    for (const std::string& name : Orvane::GetNetworkCreatableNames())
        if (IsGameClassName(name)) creatable.insert(name);
    // Set equality fails both on a registered class missing from kClasses and on a listed class
    // the game never registered.
    EXPECT_EQ(registered, listed);
    EXPECT_EQ(creatable, listedObjects);
}

// These objects come straight from the registry and are not placed on a stage, so the values read
// are the ones they start with. The static_casts lean on the first test having checked each name's
// type.
TEST_F(GameRegistryTest, RegistryMadePartyObjectsHaveTheirStartValues) {
    Core::Ref<Core::Object> trap = Core::ClassRegistry::Create("class_trap");
    EXPECT_EQ(static_cast<class_trap*>(trap.Get())->GetPrefix(), "") << "an empty prefix";
    EXPECT_EQ(static_cast<class_trap*>(trap.Get())->GetRustleTimer(), 0.75f);
    Core::Ref<Core::Object> gob = Core::ClassRegistry::Create("class_character_gob");
    EXPECT_EQ(static_cast<class_character_gob*>(gob.Get())->GetTimer(), 0.0f);
    Core::Ref<Core::Object> controller = Core::ClassRegistry::Create("class_controller");
    auto* made = static_cast<class_controller*>(controller.Get());
    EXPECT_EQ(made->GetPartyCount(), 0);
    EXPECT_EQ(made->GetFacing(), class_controller::kFaceDown);
    EXPECT_EQ(made->GetPartyBody(), nullptr);
    EXPECT_EQ(made->GetFreeDistance(class_controller::kMoveLeft), 8.0f);
}

// ---------------------------------------------------------------- loaded stages

// A game whose load does not relink: what a loaded level does with its
// links absent.
class NoRelinkGame : public gt::TestMyGame {
public:
    using gt::TestMyGame::TestMyGame;
    // An empty override means Load brings the objects back without their links to each other; the
    // inert-stage test below uses this game.
    void Relink() override {}
};

class LoadedStageTest : public ps::PartyTest {
protected:
    // The stage is a two-member party (gob and lep at the start checkpoint) plus a trap and a
    // switch. Those two are there so a test can check that their controller link survives a save
    // and load.
    void PlaceStage() {
        ps::InstallHud();
        Place([](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0});
            ps::PartyPieces(p);
            ps::Checkpoint(p, "obj_checkpoint0", ps::kStart, true);
            ps::Member<class_character_gob>(p, "obj_character0", ps::kStart);
            ps::Member<class_character_lep>(p, "obj_character1", ps::kStart);
            p.Sprite<class_trap>(ps::kTrapActor, "obj_trap1", {400, 400});
            p.Sprite<class_switch>(ps::kSwitchActor, "obj_switch1", {400, 300});
            ps::Controller(p, ps::kStart);
        });
    }
    // Saves the running stage, unloads it and loads it back.
    void SaveAndLoad() {
        // The saved bytes are copied out before UnloadLevel, so the load reads a buffer that the
        // unload cannot touch.
        Core::MemoryFile out;
        game->Save(out);
        const std::vector<uint8_t> bytes = out.Bytes();
        game->UnloadLevel();
        Core::MemoryFile in(bytes.data(), bytes.size());
        game->Load(in);
        ASSERT_FALSE(in.HasFailed());
    }
};

TEST_F(LoadedStageTest, ARelinkedStageWalksAndTheCameraFollows) {
    PlaceStage();
    Start();
    Step(40);  // faded in
    SaveAndLoad();
    // Everything checked here is a link between objects: the member count, the checkpoint, the
    // party body sprite, the trap's and switch's controller, and the camera's target. In the test
    // below, without the relink, the member count is 0 and the camera has no target.
    auto* loaded = Find<class_controller>("obj_controller");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPartyCount(), 2);
    EXPECT_EQ(loaded->GetCurrentCheckpoint(), 0);
    EXPECT_EQ(loaded->GetPartyBody(), Find<Orvane::Sprite>("obj_col_horizontal2"));
    EXPECT_EQ(Find<class_trap>("obj_trap1")->GetController(), loaded);
    EXPECT_EQ(Find<class_switch>("obj_switch1")->GetController(), loaded);
    auto* camera = Find<class_camera>("obj_mainCamera");
    EXPECT_EQ(camera->GetTarget(), loaded);
    const float cameraX = camera->GetPositionX();
    Step();  // the load's input reset waits for a frame without keys
    input.Hold(ps::Vk(Input::KeyRight));
    Step(60);
    // 60 frames at 2 px a frame put the controller 120 px right of kStart. The second member
    // trails it by 32 px.
    EXPECT_EQ(loaded->GetPositionX(), ps::kStart.x + 120.0f) << "2 px a frame";
    EXPECT_EQ(loaded->GetMember(1)->GetPositionX(), ps::kStart.x + 120.0f - 32.0f);
    EXPECT_GT(camera->GetPositionX(), cameraX + 60.0f) << "the camera follows";
}

// The stage is built by constructing a NoRelinkGame on the same renderer and stage in place of
// Start. The game then saves and loads after 42 frames.
TEST_F(LoadedStageTest, WithoutTheRelinkALoadedStageIsInert) {
    PlaceStage();
    game = new NoRelinkGame(new MyLevelFactory(), &renderer, wt::kStage);
    Step(42);
    SaveAndLoad();
    auto* loaded = Find<class_controller>("obj_controller");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPartyCount(), 0);
    Step();
    // Right, then Space, L and E held for two frames and released. The stage must keep stepping
    // through these keys with no party, and the camera must still have no target at the end.
    input.Hold(ps::Vk(Input::KeyRight));
    Step(60);
    input.Hold(ps::Vk(Input::KeySpace));
    input.Hold(ps::Vk(Input::KeyL));
    input.Hold(ps::Vk(Input::KeyE));
    Step(2);
    input.ReleaseAll();
    Step(2);
    EXPECT_EQ(Find<class_camera>("obj_mainCamera")->GetTarget(), nullptr);
}

}  // namespace
