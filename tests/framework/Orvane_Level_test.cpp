// Levels on the test services: building (layer indices, viewports, lookups,
// object lists), the update pass's listener, the unload, the saved form
// (35 bytes when empty, a byte-exact round trip, every truncation read
// safely, a level script's records), and the "Level" table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Engine_SceneGraph.h"
#include "FrameworkTestSupport.h"
#include "Lua_MethodTable.h"
#include "Math_Vector3D.h"
#include "Orvane_Camera.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Viewport.h"
#include "RecordingRenderer.h"

using namespace Orvane;
using Math::Vector2D;

namespace {

// Fixture that builds one standard level and keeps its camera in camera_, so tests can move that
// camera or drop their hold on it; the scene graph and the services with the current level and the
// listener come from the base fixture.
class LevelTest : public ft::SceneTest {
protected:
    // Writes the level through WriteObject, the form that ReadObject reads back as a whole object,
    // unlike Save, which the size check calls directly on the level's own record.
    static std::vector<uint8_t> Saved(Level& level) {
        Core::MemoryFile out;
        out.WriteObject(&level);
        return out.Bytes();
    }

    // Layers "Back" (z -1) and "Main" (z 0) with named objects, a camera
    // layer, a viewport through the camera, a name, colour and flag.
    Core::Ref<Level> BuildLevel() {
        Core::Ref<Level> level = new Level();
        level->SetName("finalS1");
        level->SetClearColor(Renderer::Color(0.25f, 0.5f, 0.75f, 1.0f));
        level->SetClearBackBuffer(true);
        // "rock" sits in both layers, so a lookup by name has to cross layers:
        // GetGameObjectsByName("rock") finds two objects, one in "Back" and one in "Main".
        const char* names[][2] = {{"rock", "tree"}, {"rock", "door"}};
        const float depths[] = {-1.0f, 0.0f};
        // Layers get their indices in the order they are added: "Back" at depth -1 becomes index 0
        // and "Main" at depth 0 becomes index 1.
        for (int i = 0; i < 2; ++i) {
            auto* layer = new Layer(depths[i]);
            layer->SetName(i == 0 ? "Back" : "Main");
            for (const char* name : names[i]) {
                Core::Ref<GameObject> object = new GameObject();
                object->SetName(name);
                layer->AddGameObject(object.Get());
            }
            EXPECT_TRUE(level->AddLayer(layer));
        }
        // This third layer holds only the camera; its depth 724.264 is the z the listener test
        // expects, and the unnamed camera is the "" at the end of the object list.
        auto* top = new Layer(724.264f);
        level->AddLayer(top);
        // Kept in the fixture so tests can move the camera or reset the hold before loading a
        // saved copy.
        camera_ = new Camera(45.0f);
        camera_->SetPosition({400, 300});
        top->AddGameObject(camera_.Get());
        auto* viewport = new Viewport(0, 0, 800, 600);
        viewport->SetName("main");
        viewport->SetCamera(camera_.Get());
        level->AddViewport(viewport);
        // The listener test relies on this pass having made the camera the active listener.
        level->UpdatePass(0.0f);  // the objects start
        return level;
    }

    // Turns objects into their names in the same order, so whole lists can be compared, ordering
    // included.
    static std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
        std::vector<std::string> names;
        for (GameObject* object : objects) names.push_back(object->GetName());
        return names;
    }

    Core::Ref<Camera> camera_;
};

}  // namespace

TEST_F(LevelTest, LayersAndViewportsAreListedOnceInOrder) {
    Core::Ref<Level> level = BuildLevel();
    // Three layers: "Back", "Main" and the camera's layer.
    ASSERT_EQ(level->GetLayersCount(), 3);
    EXPECT_EQ(level->GetLayer(1)->GetIndex(), 1u) << "the second layer has index 1";
    EXPECT_EQ(level->GetLayer(1), level->GetLayerByName("Main"));
    // Both sides out of range give nullptr: index -1 below and index 3, one past the last.
    EXPECT_EQ(level->GetLayer(-1), nullptr);
    EXPECT_EQ(level->GetLayer(3), nullptr);
    EXPECT_EQ(level->GetLayerByName("Fore"), nullptr);
    EXPECT_FALSE(level->AddLayer(level->GetLayer(0))) << "a layer listed twice would update twice a frame";
    EXPECT_FALSE(level->AddLayer(nullptr));
    EXPECT_EQ(level->GetLayersCount(), 3);
    // One group per layer, so three children on the scene graph.
    EXPECT_EQ(sceneGraph_->GetChildCount(), 3) << "every layer's group hangs on the scene graph";

    Viewport* viewport = level->GetViewport(0);
    // Adding the viewport already listed, and then null, both leave the count at 1.
    level->AddViewport(viewport);
    level->AddViewport(nullptr);
    EXPECT_EQ(level->GetViewportsCount(), 1);
    EXPECT_EQ(level->GetViewportByName("main"), viewport);
    EXPECT_EQ(level->GetViewport(1), nullptr);
    // Removing the only viewport empties the list, so the count drops to 0.
    level->RemoveViewport(viewport);
    EXPECT_EQ(level->GetViewportsCount(), 0);

    std::vector<GameObject*> objects;
    level->GetGameObjects(objects);
    // Objects come in layer order, then in the order each layer received them: Back's rock and
    // tree, Main's rock and door, then the unnamed camera.
    EXPECT_EQ(Names(objects), (std::vector<std::string>{"rock", "tree", "rock", "door", ""}));
    // The same vector is reused and comes back with 2 entries, not 7, so the lookup replaces what
    // the vector held instead of appending.
    level->GetGameObjectsByName("rock", objects);
    ASSERT_EQ(objects.size(), 2u);
    // The first "rock" is the one in layer 0, following layer order.
    EXPECT_EQ(objects[0]->GetLayer(), level->GetLayer(0));
    // With no current level, the vector that held two rocks comes back empty.
    GetCurrentLevelObjectsByName("rock", objects);
    EXPECT_TRUE(objects.empty()) << "no current level";
    // Only a raw pointer is stored, so the level is unloaded at the end while it is still current.
    services_->currentLevel = level.Get();
    GetCurrentLevelObjectsByName("door", objects);
    EXPECT_EQ(Names(objects), (std::vector<std::string>{"door"}));
    level->Unload();
}

TEST_F(LevelTest, TheListenerFollowsTheActiveCameraAtItsLayersDepth) {
    Core::Ref<Level> level = new Level();
    // A bare level has no camera, so an update pass must not move the listener.
    level->UpdatePass(0.1f);
    EXPECT_EQ(services_->listenerMoves, 0) << "no camera: the listener is left alone";

    Core::Ref<Level> built = BuildLevel();  // its update pass started the camera
    ASSERT_TRUE(camera_->IsActiveListener());
    camera_->SetPosition({10, 20});
    // The listener takes the camera's x and y (10, 20) and, as z, the depth of the layer holding
    // the camera (724.264).
    built->UpdatePass(0.1f);
    EXPECT_EQ(services_->listener.x, 10.0f);
    EXPECT_EQ(services_->listener.y, 20.0f);
    EXPECT_EQ(services_->listener.z, 724.264f);

    // A listener camera outside every layer has no depth.
    const int moves = services_->listenerMoves;
    Core::Ref<Camera> loose = new Camera(45.0f);
    // This camera is in no layer, so it has no depth to give the listener.
    loose->MakeActiveListener();
    built->UpdatePass(0.1f);
    EXPECT_EQ(services_->listenerMoves, moves);
    built->Unload();
}

TEST_F(LevelTest, UnloadReleasesEverythingOnce) {
    // The script file has to exist before AttachScript can start it.
    WriteScript("level.lua", "function Constructor() end\n");
    // Two built levels hang 3 + 3 = 6 groups on the scene graph, so unloading one can be told
    // apart from clearing the graph.
    Core::Ref<Level> other = BuildLevel();
    Core::Ref<Level> level = BuildLevel();
    Core::Ref<GameObject> managed = new GameObject();
    ASSERT_TRUE(level->AddManagedObject(managed.Get(), "helper"));
    // The same object under a second name is refused, and so is the level itself.
    EXPECT_FALSE(level->AddManagedObject(managed.Get(), "again"));
    EXPECT_FALSE(level->AddManagedObject(level.Get(), "itself"));
    level->SetScriptFileName("level.lua");
    ASSERT_TRUE(level->AttachScript());
    // Counted after the attach, so the unload must bring the total down by exactly one.
    const std::size_t scripts = LuaScript::GetScripts().size();
    std::vector<GameObject*> objects;
    level->GetGameObjects(objects);
    // These refs keep the objects alive past the unload, so IsReleased can still be asked of each
    // one.
    std::vector<Core::Ref<GameObject>> held(objects.begin(), objects.end());
    ASSERT_EQ(sceneGraph_->GetChildCount(), 6);

    // A level that is not current takes only its own groups away.
    other->Unload();
    EXPECT_EQ(sceneGraph_->GetChildCount(), 3);
    services_->currentLevel = level.Get();
    level->EndPass();
    level->Unload();
    EXPECT_TRUE(level->IsUnloaded());
    for (const auto& object : held) EXPECT_TRUE(object->IsReleased()) << object->GetName();
    EXPECT_EQ(level->GetLayersCount(), 0);
    EXPECT_EQ(level->GetViewportsCount(), 0);
    EXPECT_EQ(level->GetManagedObjectsCount(), 0);
    EXPECT_EQ(level->GetScript(), nullptr);
    EXPECT_EQ(LuaScript::GetScripts().size(), scripts - 1);
    EXPECT_EQ(sceneGraph_->GetChildCount(), 0) << "nothing of the old level is drawn";
    // Releasing the camera cleared the active listener slot.
    EXPECT_EQ(Camera::GetActiveListener(), nullptr) << "the released camera left the slot";
    // A count of 1 is the test's own ref alone.
    EXPECT_EQ(managed->GetRefCount(), 1) << "the level let go of its managed object";
    // A second unload must not release anything again.
    level->Unload();  // once
}

TEST_F(LevelTest, AnEmptyLevelIs35BytesAndALevelRoundTripsByteForByte) {
    Core::Ref<Level> empty = new Level();
    Core::MemoryFile out;
    // Save writes only the level's record, with no object wrapper; for an empty level that is 35
    // bytes.
    empty->Save(out);
    EXPECT_EQ(out.Bytes().size(), 35u);

    Core::Ref<Level> level = BuildLevel();
    const std::vector<uint8_t> first = Saved(*level);
    // The original level is unloaded and its camera dropped, so nothing the loaded copy shows can
    // come from the original.
    level->Unload();
    camera_.Reset();
    ASSERT_EQ(sceneGraph_->GetChildCount(), 0);

    Core::MemoryFile in(first.data(), first.size());
    // ReadObject creates the object from its saved record; the cast yields null if what it made is
    // not a Level.
    Core::Ref<Level> loaded = dynamic_cast<Level*>(in.ReadObject());
    ASSERT_TRUE(loaded);
    ASSERT_FALSE(in.HasFailed());
    // The read must use up the buffer exactly, with no bytes left over.
    EXPECT_EQ(in.BytesLeft(), 0u);
    // Saving the loaded level again must give the very same bytes.
    EXPECT_EQ(Saved(*loaded), first);
    EXPECT_EQ(loaded->GetName(), "finalS1");
    EXPECT_TRUE(loaded->GetClearBackBuffer());
    EXPECT_EQ(loaded->GetClearColor().b, 0.75f);
    ASSERT_EQ(loaded->GetLayersCount(), 3);
    EXPECT_EQ(loaded->GetLayer(1)->GetName(), "Main");
    EXPECT_EQ(loaded->GetLayer(2)->GetIndex(), 2u);
    EXPECT_EQ(sceneGraph_->GetChildCount(), 3) << "loaded layers hang on the scene graph";
    ASSERT_EQ(loaded->GetViewportsCount(), 1);
    Camera* camera = loaded->GetViewport(0)->GetCamera();
    ASSERT_NE(camera, nullptr);
    // The viewport's camera comes back in the third layer, which is where its depth comes from.
    EXPECT_EQ(camera->GetLayer(), loaded->GetLayer(2));
    EXPECT_EQ(camera->GetPosition(), Vector2D(400, 300));
    loaded->Unload();
    ASSERT_EQ(sceneGraph_->GetChildCount(), 0);

    // A record that says its level was unloaded lists nothing the level
    // keeps: it comes back unloaded, holding nothing. The flag is the sixth
    // byte from the end (then the clear flag and the empty script name).
    std::vector<uint8_t> unloaded = first;
    unloaded[unloaded.size() - 6] = 1;
    Core::MemoryFile again(unloaded.data(), unloaded.size());
    Core::Ref<Level> hollow = dynamic_cast<Level*>(again.ReadObject());
    ASSERT_TRUE(hollow);
    EXPECT_TRUE(hollow->IsUnloaded());
    EXPECT_EQ(hollow->GetLayersCount(), 0);
    EXPECT_EQ(hollow->GetViewportsCount(), 0);
    EXPECT_EQ(sceneGraph_->GetChildCount(), 0);
}

TEST_F(LevelTest, EveryTruncationReadsSafely) {
    Core::Ref<Level> level = BuildLevel();
    const std::vector<uint8_t> bytes = Saved(*level);
    level->Unload();
    // Every strict prefix, from 0 bytes to one short of the whole, must mark the read as failed.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        Core::MemoryFile in(bytes.data(), length);
        Core::Ref<Level> loaded = dynamic_cast<Level*>(in.ReadObject());
        EXPECT_TRUE(in.HasFailed());
        // A partial read may still hand back a level; then its layer indices must match their
        // positions, and an update and an unload must work on it.
        if (!loaded) continue;
        for (int32_t i = 0; i < loaded->GetLayersCount(); ++i) EXPECT_EQ(loaded->GetLayer(i)->GetIndex(), uint32_t(i));
        loaded->UpdatePass(0.0f);
        loaded->Unload();
    }
    // No partial level may leave a group on the scene graph.
    EXPECT_EQ(sceneGraph_->GetChildCount(), 0);
}

TEST_F(LevelTest, AScriptedLevelSavesItsManagedObjectsAndScriptData) {
    // Each script hook appends a letter to the global "order", so the order of the calls can be
    // read back.
    WriteScript("stage.lua",
                "order = ''\n"
                "function Constructor() order = order .. 'C' end\n"
                "function Save() order = order .. 'S' end\n"
                "function Load() order = order .. 'L' end\n"
                "function OnStart() order = order .. 'start' end\n");
    Core::Ref<Level> level = new Level();
    level->SetScriptFileName("stage.lua");
    ASSERT_TRUE(level->AttachScript());
    Core::Ref<GameObject> helper = new GameObject();
    helper->SetName("helper");
    helper->SetPosition({3, 4});
    ASSERT_TRUE(level->AddManagedObject(helper.Get(), "helper"));
    // "Constructor" ran at attach, then OnStart and Save follow: "C" + "start" + "S".
    level->OnStart();
    Core::MemoryFile out;
    level->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    lua_State* thread = level->GetScript()->GetThread();
    lua_getfield(thread, LUA_GLOBALSINDEX, "order");
    EXPECT_STREQ(lua_tostring(thread, -1), "CstartS");
    lua_pop(thread, 1);

    // The loaded level runs "Constructor" again; a managed object present by
    // then reads the saved record, and "Load" follows.
    Core::Ref<Level> loaded = new Level();
    Core::Ref<GameObject> fresh = new GameObject();
    Core::MemoryFile in(bytes.data(), bytes.size());
    // Held by the level before the script's records are read, as a
    // "Constructor" adding one would.
    loaded->AddManagedObject(fresh.Get(), "helper");
    // The loaded script runs "Constructor" and then "Load" ("CL"), and the managed object added
    // before Load takes the saved position (3, 4).
    loaded->Load(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(fresh->GetPosition(), Vector2D(3, 4));
    thread = loaded->GetScript()->GetThread();
    lua_getfield(thread, LUA_GLOBALSINDEX, "order");
    EXPECT_STREQ(lua_tostring(thread, -1), "CL");
    lua_pop(thread, 1);

    // A script name that is not a plain file name is not run, and the
    // records it wrote cannot be read.
    std::vector<uint8_t> damaged = bytes;
    const std::string name = "stage.lua";
    // Finds the script name in the bytes and overwrites it with "..\\ge.lua", which is also 9
    // characters, so the record's length is unchanged and only the name is wrong.
    auto at = std::search(damaged.begin(), damaged.end(), name.begin(), name.end());
    ASSERT_NE(at, damaged.end());
    std::copy_n(std::string("..\\ge.lua").begin(), name.size(), at);
    Core::MemoryFile bad(damaged.data(), damaged.size());
    Core::Ref<Level> refused = new Level();
    refused->Load(bad);
    EXPECT_TRUE(bad.HasFailed());
    EXPECT_EQ(refused->GetScript(), nullptr);
    level->Unload();
    loaded->Unload();
}

TEST_F(LevelTest, OnlyAPlainNameOfAScriptFileStartsALevelScript) {
    WriteScript("level.lua", "function Constructor() built = 1 end\n");
    // A folder named like a script, so "folder.lua" names something that exists but is not a file.
    std::filesystem::create_directories(services_->directory + "/Resources/Scripts/folder.lua");
    const struct {
        std::string name;
        bool runs;
    } cases[] = {
        {"level.lua", true},    {"..\\Scripts\\level.lua", false},  // the same file, through the parent folder
        {"./level.lua", false}, {".", false},                       // the folder itself
        {"folder.lua", false},  {"missing.lua", false},
    };
    // Each case gets a fresh level, so one case's script cannot carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Core::Ref<Level> level = new Level();
        level->SetScriptFileName(c.name);
        EXPECT_EQ(level->AttachScript(), c.runs);
        EXPECT_EQ(level->GetScript() != nullptr, c.runs);
        level->Unload();
    }
}

TEST_F(LevelTest, TheLevelTable) {
    const Script::MethodTableBase* table = Script::MethodTableBase::Find("Level");
    ASSERT_NE(table, nullptr);
    // 21 methods, "ObjectFunction" first and "RunScript" last, at index 20.
    ASSERT_EQ(table->GetMethodCount(), 21u);
    EXPECT_STREQ(table->GetMethods()[0].name, "ObjectFunction");
    EXPECT_STREQ(table->GetMethods()[20].name, "RunScript");

    Core::Ref<Level> level = BuildLevel();
    // An object with an empty script runs each snippet, with the level and the spare layer set as
    // globals.
    Core::Ref<GameObject> object = ScriptedObject("probe.lua", "");
    SetGlobal(*object, "level", *level);
    Core::Ref<Layer> spare = new Layer();
    spare->SetName("spare");
    SetGlobal(*object, "spare", *spare);
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"result = level:GetLayer(1):GetName() .. level:GetLayer('Back'):GetName()", "MainBack"},
        {"result = select('#', level:GetLayer(7)) .. select('#', level:GetLayer('none'))", "00"},  // no result
        {"level:AddLayer(spare) level:AddLayer(spare) result = level:GetLayersCount() .. spare:GetName()", "4spare"},
        {"level:AddLayer(self) result = level:GetLayersCount()", "4"},  // not a layer: nothing
        {"local v = level:GetViewport('main') level:AddViewport(v) result = level:GetViewportsCount() .. "
         "level:GetViewport(0):GetName()",
         "1main"},
        {"level:SetClearColor({R = 1, G = 0, B = 0.5, A = 1}) result = level:GetClearColor().B", "0.5"},
        {"level:SetClearColor(5) result = level:GetClearColor().B", "0.5"},  // not a table: nothing
        {"result = #level:GetGameObjects() .. #level:GetGameObjects('rock') .. #level:GetGameObjectsByName('door')",
         "521"},
        {"result = tostring(level:GetJukeBox()) .. select('#', level:ObjectFunction('Nothing', 1))", "nil0"},
        {"level:SetName('renamed') level:SetClearBackBuffer(false) "
         "result = level:GetName() .. tostring(level:GetClearBackBuffer())",
         "renamedfalse"},
        {"level:SetScript('../x.lua') level:RunScript() result = select('#', level:ObjectFunction('Constructor'))",
         "0"},
    };
    // The snippets run in turn on the same level, so state carries over: "spare" makes four layers
    // for the next case, and the colour stays 0.5 after SetClearColor(5).
    for (const auto& c : cases) EXPECT_EQ(Run(*object, c.code), c.result) << c.code;
    EXPECT_EQ(level->GetScript(), nullptr) << "a path is not a plain script name";
    level->Unload();
    // After Unload the level still exists under the test's ref, so the call still works; once the
    // ref is reset, the script's handle fails under pcall.
    EXPECT_EQ(Run(*object, "result = pcall(function() return level:GetName() end) and 'live' or 'gone'"), "live");
    level.Reset();
    EXPECT_EQ(Run(*object, "result = pcall(function() return level:GetName() end) and 'live' or 'gone'"), "gone")
        << "a level that is gone is a script error";
}
