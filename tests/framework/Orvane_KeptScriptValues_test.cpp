// Script values kept across the game's changes of world. A script keeps
// one value of each kind a script table hands out; the game then switches
// level, loads a saved game or restarts the level; the script then calls
// each value and passes each gone one as an argument. A value whose object
// the change freed is the script error "<Table> holds no object", as the
// receiver and as an argument, and changes nothing; a value whose object
// lives on (the game's services, copies the script owns) still works. In
// the sanitizer build a read of freed memory fails the test.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "Gui_Form.h"
#include "Orvane_Jukebox.h"
#include "Physics_Engine.h"
#include "SavedGameFixture.h"

using namespace Orvane;
using Math::Vector2D;
using sg::kDt;

namespace {

enum class Change { Switch, Load, Restart };

// What a change does to a value's object.
enum class Fate {
    Gone,        // the level's, or made again by a load
    Lives,       // the game's own, or a copy the script holds
    GoneOnLoad,  // the game's, but a load replaces it (the physics world)
};

struct Row {
    const char* table;  // the kept value's table
    const char* get;    // Lua expression: the value, before the change
    const char* call;   // Lua statements on the kept value `v`
    Fate fate;
    // Lua statements passing the kept value `v` as an argument after the
    // change (null: the call covers it). Only for values that may be gone.
    const char* pass = nullptr;
};

// Object(name): the current level's object of that name. Level 0 of the
// test is the only one that has them.
const char* const kPrelude = R"(
    function Object(name) return game:GetCurrentLevel():GetGameObjectsByName(name)[1] end
    function Main() return game:GetCurrentLevel():GetLayer(0) end
    function Runner() return Object('runner') end
    function Camera() return game:GetCurrentLevel():GetViewport(0):GetCamera() end
)";

// Every table that hands a script an object, and what it hands out.
const Row kRows[] = {
    // The game and its services.
    {"Game", "game", "return v:GetTitle()", Fate::Lives},
    {"CollisionEngine", "game:GetCollisionEngine()", "return v:GetMaximumInterpolationValue()", Fate::Lives},
    {"KeyboardImp", "game:GetKeyboard()", "return v:AnyKey()", Fate::Lives},
    {"MouseImp", "game:GetMouse()", "return v:GetPositionX()", Fate::Lives},
    {"VyxNet", "game:GetNetworkEngine()", "return v:GetBroadcastTimeOut()", Fate::Lives},
    {"HUD", "hud", "return v:IsLoading()", Fate::Lives},
    {"PhysicsEngine", "game:GetPhysicsEngine()", "return v:GetAccuracy()", Fate::GoneOnLoad,
     "game:AddManagedObject(v, 'kept')"},
    {"RigidBody", "game:GetPhysicsEngine():GetStaticBody()", "return v:GetPosition()", Fate::GoneOnLoad,
     "game:GetPhysicsEngine():AddRigidBody(v)"},
    // The level and what it holds.
    {"Level", "game:GetCurrentLevel()", "return v:GetName()", Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"Layer", "Main()", "return v:GetName()", Fate::Gone, "game:GetCurrentLevel():AddLayer(v)"},
    {"Layer", "Runner():GetLayer()", "return v:GetIndex()", Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"Viewport", "game:GetCurrentLevel():GetViewport(0)", "return v:GetName()", Fate::Gone,
     "game:GetCurrentLevel():AddViewport(v)"},
    {"Camera", "Camera()", "return v:GetName()", Fate::Gone, "game:GetCurrentLevel():GetViewport(0):SetCamera(v)"},
    {"Sprite", "Runner()", "return v:GetName()", Fate::Gone, "Camera():Mount(v)"},
    {"Sprite", "Main():GetGameObjects()[1]", "return v:GetPosition()", Fate::Gone,
     "game:GetCurrentLevel():GetLayer(0):AddGameObject(v)"},
    {"Text", "Object('label')", "return v:GetText()", Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"Sound", "Object('quiet')", "return v:GetName()", Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"TileMap", "Object('ground')", "return v:GetColumnsCount()", Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"GameObject", "Object('ring')", "return v:GetName()", Fate::Gone, "Camera():UnMount(v)"},
    {"JukeBox", "game:GetCurrentLevel():GetJukeBox()", "return v:GetMusicVolume()", Fate::Gone,
     "game:GetCurrentLevel():CreateJukeBox(v)"},
    // Collision.
    {"DynamicObject", "Runner():GetCollisionObject()", "return v:GetBoundingRectangleCheckingTileMap()", Fate::Gone,
     "Camera():AddCollision(v, 0)"},
    {"CollisionLayer", "Main():GetLayerCollision()", "return v:GetCirclesNumber()", Fate::Gone,
     "game:AddManagedObject(v, 'kept')"},
    {"StaticCollisionCircle", "Main():GetLayerCollision():GetCircles()[1]", "return v:GetUserId()", Fate::Gone,
     "game:AddManagedObject(v, 'kept')"},
    {"StaticCollisionLineSegment", "Main():GetLayerCollision():GetLineSegments()[1]", "return v:GetUserId()",
     Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"StaticCollisionCircle", "game:GetCollisionEngine():GetStaticCircles(Main():GetCollisionId())[1]",
     "return v:GetId()", Fate::Gone},
    {"StaticCollisionLineSegment", "game:GetCollisionEngine():GetStaticLineSegments(Main():GetCollisionId())[1]",
     "return v:GetId()", Fate::Gone},
    {"CollisionTileMap", "Object('ground'):GetTileMapCollisionObject()", "return v:Width()", Fate::Gone,
     "game:AddManagedObject(v, 'kept')"},
    {"Cell", "Object('ground'):GetTileMapCollisionObject():GetCell(1, 0)", "return v:Id()", Fate::Gone,
     "game:AddManagedObject(v, 'kept')"},
    {"Tile", "Object('ground'):GetTileMapCollisionObject():GetCell(1, 0).MyTile", "return v:CurrentId()", Fate::Gone,
     "game:AddManagedObject(v, 'kept')"},
    {"CollisionActor", "game:GetCollisionAssets()[1]", "v:AddCollisionAnimation()", Fate::Gone,
     "game:AddCollisionAssets(v)"},
    {"DynamicCollisionLineSegment", "Runner():GetCollisionObject():GetLineSegments()[1]", "return v:GetUserId()",
     Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"DynamicCollisionCircle", "Runner():GetCollisionObject():GetCircles()[1]", "return v:GetUserId()", Fate::Gone,
     "game:AddManagedObject(v, 'kept')"},
    {"DynamicCollisionHotSpot", "Runner():GetCollisionObject():GetHotSpots()[1]", "return v:GetHotSpotNoFlip()",
     Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"DynamicCollisionCircle", "game:GetCollisionEngine():GetDynamicObjectCircles(Runner():GetCollisionId())[1]",
     "return v:GetUserId()", Fate::Gone},
    // Physics.
    {"RigidBody", "game:GetPhysicsEngine():GetRigidBody(Runner():GetPhysicsId())", "return v:GetVelocity()", Fate::Gone,
     "game:GetPhysicsEngine():AddRigidBody(v)"},
    {"RigidBody", "game:GetPhysicsEngine():GetRigidBodyList()[Runner():GetPhysicsId()]", "return v:GetPosition()",
     Fate::Gone},
    // The HUD's forms and controls.
    {"Form", "hud:GetForm(0)", "return v:GetText()", Fate::Gone, "hud:AddForm(v)"},
    {"Button", "hud:GetForm(0):GetControl(0)", "return v:GetName()", Fate::Gone, "game:AddManagedObject(v, 'kept')"},
    {"Form", "hud:GetForm(0):GetControl(0):GetParent()", "return v:GetModal()", Fate::Gone,
     "game:AddManagedObject(v, 'kept')"},
    // A plain object: what a control holds as its user data.
    {"Object", "hud:GetForm(0):GetUserData()", "Camera():Mount(v)", Fate::Gone},
    // Copies the script owns.
    {"VyxRect", "Runner():GetCollisionObject():GetBoundingRectangle()", "return v.top", Fate::Lives},
    {"VyxRect", "game:GetCollisionEngine():GetObjectBoundingRectangle(Runner():GetCollisionId())", "return v.right",
     Fate::Lives},
    {"MassProperties", "Runner():GetMassProperties()", "return v:GetMass()", Fate::Lives},
    {"MassProperties", "game:GetPhysicsEngine():GetRigidBody(Runner():GetPhysicsId()):GetMassProperties()",
     "return v:GetInverseMass()", Fate::Lives},
    {"Circle2D", "Main():GetLayerCollision():GetCircles()[1]:GetCircle()", "return v:GetRadius()", Fate::Lives},
    {"LineSegment2D", "Main():GetLayerCollision():GetLineSegments()[1].lineSegment", "return v:GetPointB()",
     Fate::Lives},
    {"Circle2D", "Runner():GetCollisionObject():GetCircles()[1].circleNoFlip", "return v:GetCenter()", Fate::Lives},
    {"LineSegment2D", "Runner():GetCollisionObject():GetCurrentLineSegments()[1]", "return v:GetPointA()", Fate::Lives},
    {"NRectangle", "hud:GetForm(0):GetRectangle()", "return v:GetWidth()", Fate::Lives},
    {"TileBankEntry", "Object('ground'):GetTile(1, 0)", "return v.Column", Fate::Lives},
};

class KeptScriptValuesTest : public sg::SavedGameTest {
protected:
    void SetUp() override {
        sg::SavedGameTest::SetUp();
        levels_->Add("kept", [this](uint32_t) { return BuildLevel(); });
        FillLevels();
    }

    // Level 0: every kind (BuildEveryKind) with static shapes, a juke box,
    // and a plain object as the HUD form's user data.
    Level* BuildLevel() {
        gt::Shell shell("kept");
        BuildEveryKind(shell);
        Layer& main = *shell.layers[0];
        EXPECT_NE(main.AddStaticCircle({300, 200}, 10.0f, 0, 7), 0u);
        EXPECT_NE(main.AddStaticLineSegment({0, 0}, {200, 0}, 0, 8), 0u);
        shell.level->SetJukeBox(new JukeBox());
        game_->GetHUD()->GetForms().back()->SetUserData(Core::Object::Create());
        return shell.level;
    }

    // A new game on level 0, its first frames run, and the script helpers.
    void NewGame() {
        game_.Reset();
        LuaScriptEngine::Shutdown();
        Open();
        for (int i = 0; i < 3; ++i) game_->Tick(kDt);
        ASSERT_EQ(Lua(kPrelude), "<none>");
    }

    // Runs a chunk with the game as "game" and its HUD as "hud"; its first
    // result as text ("<none>" without one), or "error: ..." for an error.
    std::string Lua(const std::string& code) {
        lua_State* L = LuaScriptEngine::GetState();
        game_->PushToScript(L);
        lua_setglobal(L, "game");
        game_->GetHUD()->PushToScript(L);
        lua_setglobal(L, "hud");
        const int top = lua_gettop(L);
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string error = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, top);
            return error;
        }
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, top + 1);
        lua_call(L, 1, 1);
        std::string text = lua_isnil(L, top + 1) ? "<none>" : lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }

    // The kept value of row i with its statements run on it.
    std::string UseKept(std::size_t i, const char* statements) {
        return Lua("local v = kept[" + std::to_string(i + 1) + "] " + statements);
    }

    // What a use of a gone value must not change.
    std::string World() {
        Level* level = game_->GetCurrentLevel();
        Viewport* viewport = level ? level->GetViewport(0) : nullptr;
        return Digest() + "|assets " + std::to_string(game_->GetCollisionAssetsCount()) + "|bodies " +
               std::to_string(game_->GetPhysicsEngine()->GetRigidBodies().size()) + "|managed " +
               std::to_string(game_->GetManagedObjectsCount()) + "|layers " +
               std::to_string(level ? level->GetLayersCount() : -1) + "|viewports " +
               std::to_string(level ? level->GetViewportsCount() : -1) + "|juke box " +
               std::to_string(level && level->GetJukeBox()) + "|camera " +
               (viewport && viewport->GetCamera() ? viewport->GetCamera()->GetName() : "-") + "|mounts " +
               std::to_string(viewport && viewport->GetCamera() ? viewport->GetCamera()->GetMountsCount() : -1);
    }

    void Apply(Change change) {
        const int32_t before = game_->GetCurrentLevel()->GetHandle();
        switch (change) {
            case Change::Switch: ASSERT_EQ(Lua("game:GoToLevel(1)"), "<none>"); break;
            case Change::Load:
                ASSERT_EQ(Lua("game:Save('kept')"), "<none>");
                game_->Tick(kDt);
                ASSERT_EQ(game_->GetLastFileResult(), Game::FileResult::Saved);
                ASSERT_EQ(Lua("game:Load('kept')"), "<none>");
                break;
            case Change::Restart: ASSERT_EQ(Lua("game:RestartLevel()"), "<none>"); break;
        }
        game_->Tick(kDt);
        game_->Tick(kDt);
        ASSERT_EQ(game_->GetCurrentLevelIndex(), change == Change::Switch ? 1u : 0u);
        if (change == Change::Load) {
            ASSERT_EQ(game_->GetLastFileResult(), Game::FileResult::Loaded);
        }
        ASSERT_EQ(Core::ObjectHandles::Find(before), nullptr) << "the level before is gone";
        Lua("collectgarbage()");
    }
};

}  // namespace

TEST_F(KeptScriptValuesTest, KeptValuesOfGoneObjectsAreScriptErrorsAfterEveryChangeOfWorld) {
    const struct {
        Change change;
        const char* name;
    } changes[] = {{Change::Switch, "level switch"}, {Change::Load, "load"}, {Change::Restart, "restart"}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        NewGame();
        ASSERT_EQ(Lua("kept = {}"), "<none>");
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            const Row& row = kRows[i];
            ASSERT_EQ(Lua("kept[" + std::to_string(i + 1) + "] = " + row.get + " return kept[" + std::to_string(i + 1) +
                          "] ~= nil"),
                      "true")
                << row.get;
            const std::string before = UseKept(i, row.call);
            EXPECT_EQ(before.rfind("error", 0), std::string::npos) << row.get << ": " << before;
        }

        Apply(change.change);
        if (HasFatalFailure()) return;

        const std::string world = World();
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            const Row& row = kRows[i];
            const bool lives =
                row.fate == Fate::Lives || (row.fate == Fate::GoneOnLoad && change.change != Change::Load);
            const std::string gone = std::string(row.table) + " holds no object";
            const std::string called = UseKept(i, row.call);
            if (lives) {
                EXPECT_EQ(called.rfind("error", 0), std::string::npos) << row.get << ": " << called;
                continue;
            }
            EXPECT_EQ(called.rfind("error: ", 0), 0u) << row.get << ": " << called;
            EXPECT_NE(called.find(gone), std::string::npos) << row.get << ": " << called;
            // Every table names the method called on the gone value.
            const std::string call(row.call);
            if (const std::size_t at = call.find("v:"); at != std::string::npos) {
                const std::string method = call.substr(at + 2, call.find('(', at) - at - 2);
                EXPECT_NE(called.find("calling '" + method + "' on bad self (" + gone + ")"), std::string::npos)
                    << row.get << ": " << called;
            }
            if (!row.pass) continue;
            const std::string passed = UseKept(i, row.pass);
            EXPECT_NE(passed.find("bad argument #1 to '"), std::string::npos) << row.pass << ": " << passed;
            EXPECT_NE(passed.find("(" + gone + ")"), std::string::npos) << row.pass << ": " << passed;
        }
        EXPECT_EQ(World(), world) << "a gone value changes nothing";
    }
}
