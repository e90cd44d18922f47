// The collision engine, its layers and tile maps seen from Lua.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "Collision_CollisionId.h"
#include "Collision_Engine.h"
#include "Lua_ScriptEngine.h"

using namespace Collision2D;

namespace {

// Fixture that gives each test a Lua state with the engine bound to the global `engine` and its
// layer 0 bound to `layer`. It also holds one actor whose single frame has a bounding rectangle, a
// line segment with user id 11 and a circle with user id 12; every dynamic object the tests make
// is placed on that actor.
class EngineScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shutdown runs before GetState, so each test works on the state returned after a shutdown
        // and not on one an earlier test has filled.
        LuaScriptEngine::Shutdown();
        L = LuaScriptEngine::GetState();
        ASSERT_NE(L, nullptr);
        // Clearing and then adding one layer makes it layer 0, so `layer`, AddObject and every id
        // below refer to that index.
        engine.Clear();
        engine.AddLayer();
        engine.PushToScript(L);
        lua_setfield(L, LUA_GLOBALSINDEX, "engine");
        engine.GetLayer(0)->PushToScript(L);
        lua_setfield(L, LUA_GLOBALSINDEX, "layer");
        // The maximum interpolation value is a static setting that the first test changes, so it
        // is kept here and put back in TearDown.
        savedMaximum = DynamicObject::GetMaximumInterpolationValue();
        // The frame, animation and actor are not deleted here; TearDown destroys the actor with
        // CollisionActor::Destroy.
        CollisionFrame* frame = new CollisionFrame();
        frame->SetBoundingRectangle(VyxRect(20, 0, 20, 0), true);
        frame->AddLineSegment({0, 0}, {20, 0}, 11, true);
        frame->AddCircle({10, 10}, 5, 12, true);
        auto* animation = new CollisionAnimation();
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
    }
    void TearDown() override {
        // The engine is cleared before the actor is destroyed because the objects added by
        // AddObject were given this actor through SetCollisionActor.
        LuaScriptEngine::Shutdown();
        engine.Clear();
        CollisionActor::Destroy(actor);
        DynamicObject::SetMaximumInterpolationValue(savedMaximum);
    }

    // Runs Lua text that returns one value, as text ("nil" for nil, "none"
    // for no value at all, "error: ..." for an error).
    std::string Eval(const std::string& text) {
        // The stack height is taken before loading, so whatever the chunk returns sits above it; a
        // call that returns nothing leaves the height unchanged and yields "none".
        const int top = lua_gettop(L);
        std::string chunk = "return " + text;
        // The chunk is prefixed with "return " so an expression hands back its value; a load error
        // and a runtime error both leave their message on top of the stack.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            // The message is copied into a std::string before settop discards it.
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string value;
        // Only the first returned value is examined; any further ones are dropped by the settop
        // below.
        if (lua_gettop(L) == top)
            value = "none";
        else if (lua_isboolean(L, top + 1))
            value = lua_toboolean(L, top + 1) ? "true" : "false";
        else if (lua_isnil(L, top + 1))
            value = "nil";
        else if (const char* s = lua_tostring(L, top + 1))
            value = s;
        else
            value = lua_typename(L, lua_type(L, top + 1));
        // Putting the stack back to its old height keeps repeated Eval calls from piling values up
        // in the shared state.
        lua_settop(L, top);
        return value;
    }
    // Run keeps no return values (nresults 0). A chunk that fails to load stops the test, while a
    // runtime error is recorded as a failure and its message popped so the stack stays balanced.
    void Run(const std::string& text) {
        ASSERT_EQ(luaL_loadstring(L, text.c_str()), 0) << lua_tostring(L, -1);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
    // Ids reach Lua as doubles; every uint32 value, up to 4294967295, is exact in a double, so ids
    // survive the round trip.
    void SetNumber(const char* name, double value) {
        lua_pushnumber(L, value);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    // The z level is set before the object is added because the returned id carries the z it was
    // made with; the object is placed at (100, 100).
    uint32_t AddObject(uint8_t z) {
        auto* o = new DynamicObject();
        o->SetCollisionActor(actor, 0, 0);
        o->SetZLevel(z);
        return engine.AddObject(o, 0, {100, 100});
    }
    // The circle's place and radius (5) come from its geometry, so the position passed to
    // AddObject is empty.
    uint32_t AddCircle(float x) {
        auto* c = new StaticCollisionCircle();
        c->SetGeometry(Math::Circle2D({x, 50}, 5));
        return engine.AddObject(c, 0, {});
    }

    lua_State* L = nullptr;
    CollisionEngine engine;
    // Each fixture instance allocates its own actor; TearDown destroys it.
    CollisionActor* actor = new CollisionActor();
    // The 20 is replaced in SetUp by the value read at that time.
    int32_t savedMaximum = 20;
};

}  // namespace

TEST_F(EngineScriptTest, MaximumInterpolationValueTakesTwoUpToAThousand) {
    DynamicObject::SetMaximumInterpolationValue(20);
    // A value of 1 is refused: the getter below still reads the 20 set just before.
    Run("engine:SetMaximumInterpolationValue(1)");
    EXPECT_EQ(Eval("engine:GetMaximumInterpolationValue()"), "20");
    Run("engine:SetMaximumInterpolationValue(2)");
    EXPECT_EQ(DynamicObject::GetMaximumInterpolationValue(), 2);
    // The setter pushes no value back, so Eval reports "none".
    EXPECT_EQ(Eval("engine:SetMaximumInterpolationValue()"), "none");
    // Above 1,000 the value is lowered to 1,000.
    Run("engine:SetMaximumInterpolationValue(2^30)");
    EXPECT_EQ(Eval("engine:GetMaximumInterpolationValue()"), "1000");
    Run("engine:SetMaximumInterpolationValue(1000)");
    EXPECT_EQ(DynamicObject::GetMaximumInterpolationValue(), 1000);
}

TEST_F(EngineScriptTest, ZCollisionOfAnIdIsTheZItWasMadeWith) {
    // Object made with z 4; its id carries that 4.
    SetNumber("id", AddObject(4));
    EXPECT_EQ(Eval("engine:GetObjectZCollision(id)"), "4");
    // The setter returns a value; here it is only checked that something comes back.
    EXPECT_NE(Eval("engine:SetObjectZCollision(id, 9)"), "none");
    // The getter reads z from the id, so it still reports 4 while the object itself now holds 9.
    EXPECT_EQ(Eval("engine:GetObjectZCollision(id)"), "4");
    // Packing the first dynamic slot index with step 0 and z 4 rebuilds the same id as above,
    // which reaches the object to show its z is 9.
    EXPECT_EQ(engine.GetDynamicObject(static_cast<uint32_t>(CollisionId::Pack(9536, 0, 4)))->z, 9);
    // Without the z argument the setter returns nothing.
    EXPECT_EQ(Eval("engine:SetObjectZCollision(id)"), "none");
}

TEST_F(EngineScriptTest, DynamicObjectSettersAndGettersByIdWithDefaultsForOtherIds) {
    const uint32_t id = AddObject(0);
    SetNumber("id", id);
    SetNumber("circle", AddCircle(10));
    DynamicObject* o = engine.GetDynamicObject(id);
    EXPECT_EQ(Eval("engine:GetDynamicObjectCollisionType(id)"), "false");
    Run("engine:SetDynamicObjectCollisionType(id, true)");
    EXPECT_EQ(o->collisionType, 1);
    EXPECT_EQ(Eval("engine:GetDynamicObjectCollisionType(id)"), "true");
    // The test expects an index of 3 + 256 = 259 to set can-collide entry 3.
    Run("engine:SetDynamicObjectCanCollid(id, 3 + 256, true)");
    EXPECT_EQ(o->GetCanCollid(3), 1);
    EXPECT_EQ(Eval("engine:GetDynamicObjectCanCollid(id, 3)"), "true");
    Run("engine:SetDynamicObjectUpdateOnIdle(id, true)");
    EXPECT_EQ(o->updateOnIdle, 1);
    Run("engine:SetDynamicObjectUpdateOnIdle(id)");  // the flag defaults to false
    EXPECT_EQ(o->updateOnIdle, 0);
    Run("engine:SetDynamicObjectCollisionThickness(id, 2.5)");
    EXPECT_EQ(Eval("engine:GetDynamicObjectCollisionThickness(id)"), "2.5");
    Run("engine:SetDynamicObjectBoundingRectangleCheckingTileMap(id, false)");
    EXPECT_EQ(o->boundingRectangleCheckingTileMap, 0);
    EXPECT_EQ(Eval("engine:GetDynamicObjectBoundingRectangleCheckingTileMap(id)"), "false");

    // A static circle's id, an empty slot and an unknown layer: defaults.
    for (const char* other : {"circle", "id + 1", "id + 5 * 16777216", "4294967295"}) {
        SCOPED_TRACE(other);
        const std::string o2 = other;
        EXPECT_EQ(Eval("engine:GetDynamicObjectCollisionType(" + o2 + ")"), "false");
        EXPECT_EQ(Eval("engine:GetDynamicObjectCollisionThickness(" + o2 + ")"), "0");
        EXPECT_EQ(Eval("engine:GetDynamicObjectUpdateOnIdle(" + o2 + ")"), "false");
        EXPECT_EQ(Eval("engine:ObjectInCollision(" + o2 + ")"), "false");
        EXPECT_EQ(Eval("engine:GetDynamicObjectLineSegments(" + o2 + ")"), "none");
        // Setting the thickness through any of these ids must leave the real object alone, as the
        // check after the loop shows.
        Run("engine:SetDynamicObjectCollisionThickness(" + o2 + ", 7)");
    }
    EXPECT_EQ(o->collisionThickness, 2.5f);
    // Too few arguments: nothing.
    EXPECT_EQ(Eval("engine:GetDynamicObjectCanCollid(id)"), "none");
    EXPECT_EQ(Eval("engine:ObjectInCollision()"), "none");
    // A non-number id is an argument error.
    EXPECT_EQ(Eval("engine:ObjectInCollision('x')").rfind("error:", 0), 0u);
}

TEST_F(EngineScriptTest, StaticShapeListsSkipRemovedSlots) {
    // Circles take slots 1, 2 and 3; the second is removed before the lists are read.
    AddCircle(10);
    const uint32_t second = AddCircle(20);
    AddCircle(30);
    engine.RemoveObject(second);
    // The list skips the removed slot 2: it holds two circles, with ids 1 and 3.
    EXPECT_EQ(Eval("#engine:GetStaticCircles(0)"), "2");
    EXPECT_EQ(Eval("engine:GetStaticCircles(0)[1]:GetId()"), "1");
    EXPECT_EQ(Eval("engine:GetStaticCircles(0)[2]:GetId()"), "3");
    // The Number functions report the table count, which starts at 1 on an empty layer: three
    // circles give 4, and no segments gives 1.
    EXPECT_EQ(Eval("engine:GetStaticCirclesNumber(0)"), "4");
    EXPECT_EQ(Eval("engine:GetStaticLineSegmentsNumber(0)"), "1");
    EXPECT_EQ(Eval("#engine:GetStaticLineSegments(0)"), "0");
    EXPECT_EQ(Eval("engine:GetStaticCirclesNumber(7)"), "none");  // no such layer
    EXPECT_EQ(Eval("#layer:GetCircles()"), "2");
    EXPECT_EQ(Eval("layer:GetCirclesNumber()"), "4");
    EXPECT_EQ(Eval("layer:GetLineSegmentsNumber()"), "1");
    EXPECT_EQ(Eval("#layer:GetLineSegments()"), "0");
}

TEST_F(EngineScriptTest, ShapeListsOfADynamicObject) {
    const uint32_t id = AddObject(0);
    SetNumber("id", id);
    // Until an Update runs, the object has no current frame placed; one step picks it and places
    // the shapes.
    engine.Update(0.016f);  // the frame is chosen and the shapes placed
    EXPECT_EQ(Eval("#engine:GetDynamicObjectLineSegments(id)"), "1");
    // 11 is the user id given to the frame's segment in SetUp.
    EXPECT_EQ(Eval("engine:GetDynamicObjectLineSegments(id)[1]:GetUserId()"), "11");
    EXPECT_EQ(Eval("#engine:GetDynamicObjectCircles(id)"), "1");
    EXPECT_EQ(Eval("#engine:GetDynamicObjectHotSpots(id)"), "0");
    EXPECT_EQ(Eval("#engine:GetCurrentDynamicObjectLineSegments(id)"), "1");
    EXPECT_EQ(Eval("#engine:GetCurrentDynamicObjectCircles(id)"), "1");
    EXPECT_EQ(Eval("#engine:GetCurrentDynamicObjectHotSpots(id)"), "0");  // an empty table
    EXPECT_EQ(Eval("type(engine:GetCurrentDynamicObjectHotSpots(id))"), "table");
}

TEST_F(EngineScriptTest, RectanglesAreCopiesTheScriptOwns) {
    const uint32_t id = AddObject(0);
    SetNumber("id", id);
    engine.Update(0.016f);
    // The current rectangle is the frame's rectangle moved by the position (100, 100): top 120,
    // left 100.
    Run("r = engine:GetCurrentObjectBoundingRectangle(id)");
    engine.RemoveObject(id);
    // The table is still readable after the object is removed, so the script holds its own copy
    // and not a view of the object.
    EXPECT_EQ(Eval("r.top"), "120");
    EXPECT_EQ(Eval("r.left"), "100");

    const uint32_t other = AddObject(0);
    SetNumber("other", other);
    // Only bottom is changed in the script; setting the whole table onto the second object
    // replaces its rectangle with (120, 100, 120, -4).
    Run("r.bottom = -4; engine:SetObjectBoundingRectangle(other, r)");
    EXPECT_EQ(engine.GetObjectBoundingRectangle(other), VyxRect(120, 100, 120, -4));
    EXPECT_EQ(Eval("engine:GetObjectBoundingRectangle(other).bottom"), "-4");
    // Id 12 names no object, so an empty rectangle comes back with top 0.
    EXPECT_EQ(Eval("engine:GetObjectBoundingRectangle(12).top"), "0");
}

TEST_F(EngineScriptTest, TileMapCellsAndTiles) {
    auto* map = new TileMap();
    // The map is 4 columns by 2 rows of 32: width 4 * 32 = 128 and height 2 * 32 = 64. Tile 0 has
    // one frame (id 5, image 8), tile 1 has two (ids 6 and 7, images 3 and 4), and the cells (0,0)
    // and (1,0) use tiles 0 and 1.
    ASSERT_TRUE(map->ReadInformationText(
        "c: 4\nr: 2\ndim: 32\nnumOfTiles: 2\n\nt0\nnum: 1\ndurations: 0\nimageIds:    8\nids:5\n\n"
        "t1\nnum: 2\ndurations: 0.5 0.5\nimageIds:    3 4\nids:6 7\n\nusedCells:  2\n(0,0,0)\n(1,0,1)\n"));
    map->SetBoundingRectangle(64, 0, 128, 0);
    engine.AddObject(map, 0, {0, 0});
    map->PushToScript(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "map");

    EXPECT_EQ(Eval("map:Width()"), "128");
    EXPECT_EQ(Eval("map:Height()"), "64");
    EXPECT_EQ(Eval("map:Dimension()"), "32");
    EXPECT_EQ(Eval("map:NumberOfRows()"), "2");
    EXPECT_EQ(Eval("map:NumberOfColumns()"), "4");
    EXPECT_EQ(Eval("map:GetCellUsed(1, 0)"), "true");
    // Column 9 lies outside the 4 columns: GetCellUsed says false and GetCell returns nothing.
    EXPECT_EQ(Eval("map:GetCellUsed(9, 0)"), "false");
    EXPECT_EQ(Eval("map:GetCell(9, 0)"), "none");
    // Cell (1, 0) uses tile 1, whose current frame gives id 6 and image 3.
    EXPECT_EQ(Eval("map:GetCell(1, 0):Id()"), "6");
    EXPECT_EQ(Eval("map:GetCell(1, 0):MyImage()"), "3");
    EXPECT_EQ(Eval("map:GetCell(1, 0).myTileIndex"), "1");
    EXPECT_EQ(Eval("map:GetCell(1, 0).isUsed"), "true");
    EXPECT_EQ(Eval("map:GetCell(1, 0).MyTile:CurrentId()"), "6");
    EXPECT_EQ(Eval("map:GetCell(1, 0).MyTile.isActivated"), "true");
    // Cell (2, 0) is unused and has no tile, so MyTile reads nil.
    EXPECT_EQ(Eval("map:GetCell(2, 0).MyTile"), "nil");
    EXPECT_EQ(Eval("map:GetCollidedCellId({X = 40, Y = 10}, 3)"), "5");
    EXPECT_EQ(Eval("map:GetCollidedCellId({X = 40, Y = 10}, 4)"), "255");

    // Writing MyTile copies the images into the cell's own tile.
    Run("map:GetCell(0, 0).MyTile = map:GetCell(1, 0).MyTile");
    // Tile 0 now holds {3, 4} in storage separate from tile 1, so the write copied the vector
    // rather than sharing it.
    EXPECT_EQ(map->tiles[0].imageIds, (Core::Vector<int32_t>{3, 4}));
    EXPECT_NE(map->tiles[0].imageIds.data(), map->tiles[1].imageIds.data());
    // Field writes on a cell go through to the map itself.
    Run("map:GetCell(3, 1).isUsed = true");
    EXPECT_TRUE(map->IsCellUsed(3, 1));

    // The z of 300 is stored as 300 - 256 = 44. The three-value rectangle call leaves the
    // rectangle unchanged.
    Run("map:SetPosition({X = 10, Y = 20}); map:SetZCollision(300); map:SetBoundingRectangle(1, 2, 3)");
    EXPECT_EQ(map->position, Math::Vector2D(10, 20));
    EXPECT_EQ(map->z, 44);
    EXPECT_EQ(map->GetBoundingRectangle(), VyxRect(64, 0, 128, 0));  // needs four values
    engine.Update(0.0f);
    // After Update the current rectangle is moved by the position: top 64 + 20 = 84.
    EXPECT_EQ(Eval("map:GetCurrentBoundingRectangle().top"), "84");

    // Ids of the cells around a dynamic object.
    const uint32_t id = AddObject(0);
    engine.SetObjectPosition(id, {10, 20});  // world x 10..30, y 20..40: local (0, 0)..(20, 20)
    // The old position equals the new one, so the object is not moving when the step runs.
    engine.SetObjectOldPosition(id, {10, 20});
    engine.Update(0.0f);
    engine.GetDynamicObject(id)->PushToScript(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "mover");
    EXPECT_EQ(Eval("#map:GetCollidedCellsIDWithBoundingRectangle(mover, 2)"), "1");
    // Only cell (0, 0) lies under the object, and since the MyTile write above that cell reports
    // id 6.
    EXPECT_EQ(Eval("map:GetCollidedCellsIDWithBoundingRectangle(mover, 2)[1]"), "6");
    // The actor's frame has no hot spots, so this list is empty.
    EXPECT_EQ(Eval("#map:GetCollidedCellsIDWithHotSpots(mover, 2)"), "0");
}
