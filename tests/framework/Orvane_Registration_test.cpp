// The start-up registrations: every framework class the class registry
// re-creates by name, every script table with its entry count, and the
// game-object kinds a peer may ask for.
#include "Orvane_Registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_Object.h"
#include "Lua_MethodTable.h"

TEST(Registrations, EveryClassIsMadeByItsName) {
    for (const char* name : {"Orvane::Sprite", "Orvane::GameObject", "Orvane::Layer", "Orvane::Level", "Orvane::Camera",
                             "Orvane::Sound", "Orvane::Text", "Orvane::Viewport", "Orvane::TileMap", "Orvane::Circle",
                             "Orvane::Line", "Orvane::Playlist", "Orvane::JukeBox", "Object"}) {
        Core::Ref<Core::Object> object = Core::ClassRegistry::Create(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetClassName(), name);
    }
}

TEST(Registrations, EveryScriptTableHasItsEntries) {
    const struct {
        const char* table;
        std::size_t methods;
        std::size_t properties;
        const char* last;  // the last method
    } tables[] = {
        {"GameObject", 111, 0, nullptr},
        {"Sprite", 153, 0, "Clone"},
        {"Layer", 27, 0, nullptr},
        {"Level", 21, 0, nullptr},
        {"Camera", 114, 0, "Clone"},
        {"Viewport", 20, 0, nullptr},
        {"JukeBox", 17, 0, nullptr},
        {"Sound", 108 + 15, 0, "Clone"},
        {"Text", 108 + 5, 0, "Clone"},
        {"TileMap", 108 + 15, 0, "Clone"},
        // Ten methods, as the animation's own list has them.
        {"SpriteAnimation", 10, 0, "GetLoopEndingFrame"},
        {"TileBank", 1, 0, "SetAnimation"},
        {"TileBankEntry", 0, 2, nullptr},
        {"Game", 60, 0, "AddManagedObject"},
        {"VyxNet", 14, 0, "GetBroadcastTimeOut"},
        {"VyxBroadcast", 5, 0, "IsPasswordProtected"},
        {"VyxPlayer", 5, 0, "GetPingTime"},
        {"VyxGroup", 7, 0, "GetSize"},
    };
    for (const auto& t : tables) {
        const Script::MethodTableBase* table = Script::MethodTableBase::Find(t.table);
        ASSERT_NE(table, nullptr) << t.table;
        EXPECT_EQ(table->GetMethodCount(), t.methods) << t.table;
        EXPECT_EQ(table->GetPropertyCount(), t.properties) << t.table;
        if (t.last) {
            EXPECT_STREQ(table->GetMethods()[t.methods - 1].name, t.last) << t.table;
        }
    }
    // The kinds' tables share the common block, which starts with
    // "ObjectFunction" and ends with the network data pair.
    for (const char* kind : {"Sound", "Text", "TileMap"}) {
        const Script::Method* methods = Script::MethodTableBase::Find(kind)->GetMethods();
        EXPECT_STREQ(methods[0].name, "ObjectFunction") << kind;
        EXPECT_STREQ(methods[106].name, "SaveNetworkData") << kind;
        EXPECT_STREQ(methods[107].name, "LoadNetworkData") << kind;
    }
}

// No script value holds the address of an object the engine may free: every
// table names its objects by handle, or its values are copies the script
// owns (records and shapes given by value).
TEST(Registrations, EveryScriptTableNamesItsObjectsByHandleOrHoldsCopies) {
    const std::vector<std::string> copies = {"Circle2D",     "Line2D", "LineSegment2D", "MassProperties",
                                             "NRectangle",   "Ray2D",  "TileBankEntry", "Vector2D",
                                             "VyxBroadcast", "VyxRect"};
    std::vector<std::string> held;
    std::size_t byHandle = 0;
    for (const Script::MethodTableBase* table : Script::MethodTableBase::GetDeclared()) {
        EXPECT_NE(table->IsByHandle(), table->IsByCopy()) << table->GetName();
        if (table->IsByCopy()) held.push_back(table->GetName());
        if (table->IsByHandle()) ++byHandle;
    }
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, copies);
    // The engine's tables, the GUI's and the framework's are all there.
    for (const char* name : {"Object", "KeyboardImp", "CollisionLayer", "StaticCollisionCircle", "Cell", "Tile",
                             "PhysicsEngine", "JukeBox", "HUD", "Button", "Game", "VyxNet"}) {
        const Script::MethodTableBase* table = Script::MethodTableBase::Find(name);
        ASSERT_NE(table, nullptr) << name;
        EXPECT_TRUE(table->IsByHandle()) << name;
    }
    EXPECT_GE(byHandle, 50u);
}

TEST(Registrations, PeersMayCreateTheGameObjectKindsOnly) {
    const std::vector<std::string> kinds = {"Orvane::Camera", "Orvane::Circle", "Orvane::GameObject",
                                            "Orvane::Line",   "Orvane::Sound",  "Orvane::Sprite",
                                            "Orvane::Text",   "Orvane::TileMap"};
    EXPECT_EQ(Orvane::GetNetworkCreatableNames(), kinds);
    for (const char* other : {"Orvane::Layer", "Orvane::Level", "Orvane::Viewport", "Orvane::JukeBox", "Object",
                              "Engine::TileBank", "Orvane::Nothing"}) {
        EXPECT_FALSE(Orvane::IsNetworkCreatable(other)) << other;
    }
    EXPECT_TRUE(Orvane::IsNetworkCreatable("Orvane::TileMap"));
}
