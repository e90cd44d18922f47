// The collision classes seen from Lua: exported result tables and the script
// tables of rectangles, shape data and dynamic objects.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "Collision_CollisionActor.h"
#include "Collision_DynamicObject.h"
#include "Collision_ScriptExport.h"
#include "Lua_MethodTable.h"
#include "Lua_ScriptEngine.h"

using namespace Collision2D;

namespace {

// Tests what Lua scripts see of the collision classes: the tables the Export functions build from
// result records, and the methods of rectangles, dynamic objects, frames, hot spots and circles.
// The fixture shuts the engine down around each test and works on the state
// LuaScriptEngine::GetState hands back. C++ pushes a value, SetGlobalFromTop names it, and Run,
// Eval or Fails then drive it with Lua text. Eval turns each result into a string, so expectations
// compare text. RecordKeyOrder swaps the script constructors the exports call for loggers, so a
// test can read the order in which keys were set.
class CollisionScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaScriptEngine::Shutdown();
        L = LuaScriptEngine::GetState();
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override { LuaScriptEngine::Shutdown(); }

    // Runs Lua text; fails the test with the message on an error.
    void Run(const std::string& text) {
        // On a load error the ASSERT leaves Run at once, printing the message luaL_loadstring left
        // on top of the stack.
        ASSERT_EQ(luaL_loadstring(L, text.c_str()), 0) << lua_tostring(L, -1);
        // Runtime errors use ADD_FAILURE so the test continues, and the message is popped to keep
        // the stack where the caller left it.
        if (lua_pcall(L, 0, 0, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
    // Runs Lua text that returns a string.
    std::string Eval(const std::string& text) {
        std::string chunk = "return " + text;
        // Load and call errors both come back as text starting with "error: ", so the failing
        // expectation shows the Lua message.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        // nil gives "nil" and numbers are converted by lua_tostring. A value it cannot convert,
        // such as a boolean or a table, gives "?", which is why the tests wrap booleans and nil in
        // tostring.
        std::string value = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
        return value;
    }
    // True when the Lua text raises an error.
    bool Fails(const std::string& text) {
        // A syntax error counts as failing, the same as a runtime error.
        if (luaL_loadstring(L, text.c_str()) != 0) return true;
        if (lua_pcall(L, 0, 0, 0) != 0) {
            lua_pop(L, 1);
            return true;
        }
        return false;
    }
    // Replaces the record constructors by ones that log the keys set on
    // them, in order.
    void RecordKeyOrder() {
        // Each Create function returns an empty table whose __newindex logs the key and then
        // rawsets it. A key therefore appears only once, at its first assignment. log keeps one
        // entry per constructor call in call order, and Keys(i) formats entry i as
        // "name:key,key,...".
        Run(R"(
            log = {}
            local function Recorder(name)
                return function()
                    local keys = {}
                    log[#log + 1] = { name = name, keys = keys }
                    return setmetatable({}, { __newindex = function(t, k, v)
                        keys[#keys + 1] = k
                        rawset(t, k, v)
                    end })
                end
            end
            for _, name in ipairs({ "BRECT_C", "CIR_C", "LNS_C", "DGEO_C", "TMAP_C", "TMAP_DATA_BASE", "TMAP_DATA" }) do
                _G["Create" .. name] = Recorder(name)
            end
            function Keys(i) return log[i].name .. ":" .. table.concat(log[i].keys, ",") end
        )");
    }
    // lua_setfield pops the value, so each push followed by this call leaves the stack as it was.
    void SetGlobalFromTop(const char* name) { lua_setfield(L, LUA_GLOBALSINDEX, name); }

    lua_State* L = nullptr;
};

// LNS_C and CIR_C set the same keys in the same order.
const char* kContactKeys =
    "id,contactPosition,contactOrientation,penetrationDistance,contactPoint,normal,numberOfIntersectedPoints,"
    "userId,myLineSegmentUserId,myCircleUserId";

}  // namespace

TEST_F(CollisionScriptTest, ExportsSetKeysInOrder) {
    RecordKeyOrder();
    BRECT_C brect;
    LNS_C lns;
    CIR_C cir;
    DGEO_C dgeo;
    TMAP_C tmap;
    const int base = lua_gettop(L);
    // The returned value is the stack index of the table the export leaves, which is the new top.
    int t = ExportBRECT_C(L, &brect);
    EXPECT_EQ(t, base + 1);
    EXPECT_EQ(lua_gettop(L), base + 1);
    lua_settop(L, base);
    ExportLNS_C(L, &lns);
    ExportCIR_C(L, &cir);
    lua_settop(L, base);
    EXPECT_EQ(Eval("Keys(1)"), "BRECT_C:id,rectangleIntersection,contactPosition,contactOrientation");
    EXPECT_EQ(Eval("Keys(2)"), std::string("LNS_C:") + kContactKeys);
    EXPECT_EQ(Eval("Keys(3)"), std::string("CIR_C:") + kContactKeys);

    Run("log = {}");
    ExportDGEO_C(L, &dgeo);
    lua_settop(L, base);
    // The DGEO_C table is made first; its ten entries are exported before
    // its own list keys are set.
    EXPECT_EQ(Eval("Keys(1)"),
              "DGEO_C:id,contactPosition,contactOrientation,penetrationDistance,lineSegments,circles,"
              "currentLineSegmentsNumber,currentCirclesNumber,deltaBuffer,buffer_LineSegments,buffer_Circles");
    EXPECT_EQ(Eval("#log"), "11");
    EXPECT_EQ(Eval("log[2].name .. log[7].name"), "LNS_CCIR_C");

    Run("log = {}");
    ExportTMAP_C(L, &tmap);
    lua_settop(L, base);
    EXPECT_EQ(Eval("Keys(1)"),
              "TMAP_C:id,contactPosition,contactOrientation,penetrationDistance,deltaBuffer,currentNewIdsNumber,"
              "currentStaticIdsNumber,buffer_NewIds,buffer_StaticIds,newEntries,staticEntries");
    EXPECT_EQ(Eval("Keys(2)"), "TMAP_DATA:id,cellX,cellY,collisionSide,hotSpotIndex,position,normal,zAngle");
    EXPECT_EQ(Eval("Keys(22)"), "TMAP_DATA_BASE:id,cellX,cellY,collisionSide,hotSpotIndex");
    // Forty-one constructor calls: one TMAP_C, twenty TMAP_DATA new entries (log[2] to log[21])
    // and twenty TMAP_DATA_BASE static entries from log[22] on.
    EXPECT_EQ(Eval("#log"), "41");
}

TEST_F(CollisionScriptTest, ExportedValues) {
    const int base = lua_gettop(L);
    LNS_C lns;
    lns.id = 0x02032540;
    lns.contactPosition = {1.5f, -2};
    lns.contactPoint[2] = {7, 8};
    lns.normal[1] = {0, -1};
    lns.numberOfIntersectedPoints = 2;
    lns.userId = 4294967295u;
    lns.myLineSegmentUserId[0] = 91;
    lns.ownerUserId = 555;
    ExportLNS_C(L, &lns);
    SetGlobalFromTop("r");
    // The id reads back as the decimal form of 0x02032540.
    EXPECT_EQ(Eval("r.id"), "33760576");
    // The largest uint32 comes back unchanged rather than as -1.
    EXPECT_EQ(Eval("r.userId"), "4294967295");
    EXPECT_EQ(Eval("r.contactPosition.className .. r.contactPosition.X .. ',' .. r.contactPosition.Y"),
              "Point2D1.5,-2");
    // C++ index 2 is script index 3, because arrays are exported 1-based.
    EXPECT_EQ(Eval("r.contactPoint[3].X .. ',' .. r.contactPoint[3].Y .. r.contactPoint[3].className"), "7,8Point2D");
    EXPECT_EQ(Eval("r.normal[2].Y .. r.normal[2].className"), "-1Vector2D");
    // Slots that were never set read 192038273, the value a default-built LNS_C holds there.
    EXPECT_EQ(Eval("r.myLineSegmentUserId[1] .. ',' .. r.myLineSegmentUserId[2] .. ',' .. r.myCircleUserId[4]"),
              "91,192038273,192038273");
    // ownerUserId is set in C++ but not exported, so the script sees nil.
    EXPECT_EQ(Eval("tostring(r.ownerUserId)"), "nil");

    BRECT_C brect;
    // The constructor order is top, left, right, bottom, as the "4132" read below shows.
    brect.rectangleIntersection = VyxRect(4, 1, 3, 2);
    ExportBRECT_C(L, &brect);
    SetGlobalFromTop("b");
    EXPECT_EQ(Eval("b.rectangleIntersection.top .. b.rectangleIntersection.left .. b.rectangleIntersection.right .. "
                   "b.rectangleIntersection.bottom"),
              "4132");

    DGEO_C dgeo;
    dgeo.NextLineSegment();
    ExportDGEO_C(L, &dgeo);
    SetGlobalFromTop("d");
    // One NextLineSegment call sets the count to 1, while the lists still export all five slots.
    EXPECT_EQ(Eval("#d.lineSegments .. ',' .. #d.circles .. ',' .. d.currentLineSegmentsNumber"), "5,5,1");
    EXPECT_EQ(Eval("d.lineSegments[5].myCircleUserId[1]"), "192038273");

    TMAP_C tmap;
    TMAP_DATA_BASE cell;
    cell.id = 200;
    cell.cellX = -3;
    tmap.AddStaticEntry(cell);
    ExportTMAP_C(L, &tmap);
    SetGlobalFromTop("m");
    // One static entry is counted, yet both entry lists export twenty slots each.
    EXPECT_EQ(Eval("m.staticEntries[1].id .. ',' .. m.staticEntries[1].cellX .. ',' .. #m.staticEntries"), "200,-3,20");
    EXPECT_EQ(Eval("m.currentStaticIdsNumber .. ',' .. #m.newEntries .. m.newEntries[1].normal.className"),
              "1,20Vector2D");
    // Every export above was popped into a global, so the stack is back at base.
    EXPECT_EQ(lua_gettop(L), base);

    // A null record gives -1 and pushes nothing, as the unchanged top confirms.
    EXPECT_EQ(ExportLNS_C(L, nullptr), -1);
    EXPECT_EQ(ExportTMAP_C(L, nullptr), -1);
    EXPECT_EQ(lua_gettop(L), base);
}

TEST_F(CollisionScriptTest, VyxRectProperties) {
    Script::PushCopy<VyxRect>(L, VyxRect(4, 1, 3, 2), "VyxRect");
    SetGlobalFromTop("rect");
    EXPECT_EQ(Eval("rect.top .. rect.left .. rect.right .. rect.bottom"), "4132");
    // A field assigned from the script is stored in the pushed copy.
    Run("rect.left = -7.5");
    EXPECT_EQ(Eval("rect.left"), "-7.5");
    // An engine rectangle reaches a script as a copy the script owns: the
    // rectangle may go while the script keeps the value.
    VyxRect mine(1, 2, 3, 4);
    mine.PushToScript(L);
    SetGlobalFromTop("mine");
    Run("mine.bottom = 9");
    // PushToScript hands over a copy, so the script's write never reaches mine.
    EXPECT_EQ(mine.bottom, 4.0f);
    EXPECT_EQ(Eval("mine.bottom"), "9");
}

namespace {
struct ActorGuard {
    CollisionActor* actor = new CollisionActor();
    // Frame f of animation a gets bounds (10, 0, 20, -5), a hot spot at (1, 2) and one segment
    // from the origin to (a, f) with userId 10a + f. The animations and frames have no owner here
    // but the actor, which the destructor passes to CollisionActor::Destroy.
    ActorGuard(int animations, int frames) {
        for (int a = 0; a < animations; ++a) {
            auto* animation = new CollisionAnimation();
            for (int f = 0; f < frames; ++f) {
                auto* frame = new CollisionFrame();
                frame->SetBoundingRectangle(VyxRect(10, 0, 20, -5), true);
                frame->AddLineSegment({0, 0}, {float(a), float(f)}, 10 * a + f, true);
                frame->AddHotSpot({1, 2}, true);
                animation->AddCollisionFrame(frame);
            }
            actor->AddCollisionAnimation(animation);
        }
    }
    ~ActorGuard() { CollisionActor::Destroy(actor); }
};
}  // namespace

TEST_F(CollisionScriptTest, DynamicObjectMethods) {
    ActorGuard shapes(3, 4);
    DynamicObject o;
    o.PushToScript(L);
    SetGlobalFromTop("obj");
    shapes.actor->PushToScript(L);
    SetGlobalFromTop("actor");

    Run("obj:SetCollisionType(0)");
    EXPECT_EQ(o.collisionType, 1);  // 0 is true in scripts
    Run("obj:SetCollisionType(false)");
    EXPECT_EQ(o.collisionType, 0);
    Run("obj:SetZCollision(-1)");
    // Both -1 and 255 come back as 254, while 7.9 truncates to 7.
    EXPECT_EQ(o.z, 254);
    Run("obj:SetZCollision(7.9)");
    EXPECT_EQ(o.z, 7);
    Run("obj:SetZCollision(255)");
    EXPECT_EQ(o.z, 254);
    Run("obj:SetCanCollid(3, true)");
    EXPECT_EQ(Eval("tostring(obj:GetCanCollid(3)) .. tostring(obj:GetCanCollid(4))"), "truefalse");
    // Without an index the method returns no values at all.
    EXPECT_EQ(Eval("select('#', obj:GetCanCollid())"), "0");
    Run("obj:SetCanCollid(255, true)");
    // Index 255 lands on 254, the same cap that SetZCollision applies.
    EXPECT_EQ(o.GetCanCollid(254), 1);

    EXPECT_EQ(Eval("select('#', obj:GetLineSegments())"), "0");  // not bound yet
    Run("obj:AddCollisionData(actor, 2)");
    EXPECT_EQ(o.currentFrame, shapes.actor->GetFrame(2, 0));
    Run("obj:AddCollisionData(actor, 2, 3)");
    EXPECT_EQ(o.currentFrame, shapes.actor->GetFrame(2, 3));
    // A non-userdata argument is ignored silently, but a userdata of the wrong class raises an
    // error.
    Run("obj:AddCollisionData(5)");  // not a userdata: nothing
    EXPECT_EQ(o.currentFrame, shapes.actor->GetFrame(2, 3));
    EXPECT_TRUE(Fails("obj:AddCollisionData(obj, 1)"));  // a userdata of another class
    Run("obj:SetCollisionActor(actor, 1)");              // needs three arguments
    EXPECT_EQ(o.currentFrame, shapes.actor->GetFrame(2, 3));
    Run("obj:SetCollisionActor(actor, 1, 2)");
    EXPECT_EQ(o.currentFrame, shapes.actor->GetFrame(1, 2));

    // This selects animation 1, frame 2, with a horizontal flip. The nil turns the vertical flip
    // off.
    Run("obj:SetCurrentCollisionFrame(1, 2, true, nil)");
    EXPECT_EQ(o.horizontalFlip, 1);
    EXPECT_EQ(o.verticalFlip, 0);
    Run("obj:SetPosition({ X = 3, Y = 4 }) obj:SetOldPosition({ X = 3, Y = 4 })");
    o.Prepare();
    EXPECT_EQ(Eval("#obj:GetLineSegments() .. ',' .. #obj:GetCurrentLineSegments() .. ',' .. #obj:GetHotSpots()"),
              "1,1,1");
    // The hot spot (1, 2) flipped horizontally is (-1, 2). Moved by the position (3, 4), it
    // becomes (2, 6).
    EXPECT_EQ(Eval("obj:GetCurrentHotSpot(0).X .. ',' .. obj:GetCurrentHotSpot(0).Y"), "2,6");
    // Index 3 is past the frame's single hot spot and reads as a Point2D with X 0.
    EXPECT_EQ(Eval("obj:GetCurrentHotSpot(3).X .. obj:GetCurrentHotSpot(3).className"), "0Point2D");
    EXPECT_EQ(Eval("obj:GetCurrentHotSpots()[1].X"), "2");
    // 12 = 10 × 1 + 2, the segment of animation 1, frame 2.
    EXPECT_EQ(Eval("obj:GetLineSegments()[1]:GetUserId()"), "12");
    EXPECT_TRUE(Fails("obj:SetPosition({ X = 'a', Y = 1 })"));

    // Rectangles handed out are copies the script keeps.
    Run("saved = obj:GetCurrentBoundingRectangle()");
    o.currentBounds = VyxRect(0, 0, 0, 0);
    // The bounds flipped horizontally run from left -20 to right 0. Moved by x = 3, they give -17
    // and 3. The zeroed currentBounds does not reach the saved copy.
    EXPECT_EQ(Eval("saved.left .. ',' .. saved.right"), "-17,3");
    EXPECT_EQ(Eval("obj:GetBoundingRectangle().left"), "-20");

    Script::PushCopy<VyxRect>(L, VyxRect(10, 0, 20, -5), "VyxRect");
    SetGlobalFromTop("box");
    Run("obj:SetBoundingRectangle(box)");
    // With no second argument, the HVFlip slot gets the box flipped on both axes: top 5 = -bottom,
    // left -20 = -right. With false it gets the box as given.
    EXPECT_EQ(o.currentFrame->boundingRectangleHVFlip, VyxRect(5, -20, 0, -10));
    Run("obj:SetBoundingRectangle(box, false)");
    EXPECT_EQ(o.currentFrame->boundingRectangleHVFlip, VyxRect(10, 0, 20, -5));
    EXPECT_TRUE(Fails("obj:SetBoundingRectangle(actor)"));

    Run("obj:SetCollisionThickness(8) obj:SetUpdateOnIdle(1) obj:SetBoundingRectangleCheckingTileMap(false)");
    EXPECT_EQ(o.collisionThickness, 8.0f);
    EXPECT_EQ(o.updateOnIdle, 1);
    EXPECT_EQ(Eval("tostring(obj:GetBoundingRectangleCheckingTileMap())"), "false");
    Run("obj:SetOrientation(30) obj:SetOldOrientation(20)");
    EXPECT_EQ(o.orientation, 30.0f);
    EXPECT_EQ(o.oldOrientation, 20.0f);
}

TEST_F(CollisionScriptTest, ShapeDataMethods) {
    ActorGuard shapes(1, 1);
    auto* frame = new CollisionFrame();
    shapes.actor->animations[0]->AddCollisionFrame(frame);
    frame->PushToScript(L);
    SetGlobalFromTop("frame");
    // The argument count picks the shape. A point and a flag make a hot spot. Two points, an id
    // and a flag make a segment, and the id 91.7 is stored as 91. A point, a radius, an id and a
    // flag make a circle. With three arguments nothing is added.
    Run("frame:AddCollisionData({ X = 3, Y = 4 }, false)");
    Run("frame:AddCollisionData({ X = 0, Y = 0 }, { X = 10, Y = 0 }, 91.7, true)");
    Run("frame:AddCollisionData({ X = 1, Y = 1 }, 2.5, 6, true)");
    Run("frame:AddCollisionData({ X = 1, Y = 1 }, 2.5, 6)");  // three arguments: nothing
    ASSERT_EQ(frame->hotSpots.size(), 1u);
    ASSERT_EQ(frame->lineSegments.size(), 1u);
    ASSERT_EQ(frame->circles.size(), 1u);
    EXPECT_EQ(*frame->hotSpots[0]->hotSpotHFlip, Math::Vector2D(3, 4));
    EXPECT_EQ(frame->lineSegments[0]->userId, 91);
    // The segment (0, 0) to (10, 0) mirrored in x puts pointA at (-10, 0). The circle centre (1,
    // 1) mirrored in y becomes (1, -1).
    EXPECT_EQ(frame->lineSegments[0]->lineSegmentHFlip->pointA, Math::Vector2D(-10, 0));
    EXPECT_EQ(frame->circles[0]->circleVFlip->center, Math::Vector2D(1, -1));
    EXPECT_EQ(frame->circles[0]->circleVFlip->radius, 2.5f);
    EXPECT_TRUE(Fails("frame:AddCollisionData({ X = 1 }, 2.5, 6, true)"));

    frame->hotSpots[0]->PushToScript(L);
    SetGlobalFromTop("spot");
    EXPECT_EQ(Eval("spot:GetHotSpotHFlip().X .. ',' .. spot:GetHotSpotHFlip().Y"), "3,4");
    // A number where a point table is expected gives a no-flip spot that reads (0, 0).
    Run("spot:SetHotSpotVFlip({ X = 5, Y = 6 }) spot:SetHotSpotNoFlip(7)");
    EXPECT_EQ(*frame->hotSpots[0]->hotSpotVFlip, Math::Vector2D(5, 6));
    EXPECT_EQ(*frame->hotSpots[0]->hotSpotNoFlip, Math::Vector2D(0, 0));

    frame->circles[0]->PushToScript(L);
    SetGlobalFromTop("circle");
    Run("circle:SetUserId(-1)");
    // -1 is stored as an unsigned id and reads back as 4294967295.
    EXPECT_EQ(Eval("circle:GetUserId()"), "4294967295");

    StaticCollisionCircle post;
    post.PushToScript(L);
    SetGlobalFromTop("post");
    EXPECT_EQ(Eval("tostring(post:GetCircle())"), "nil");
    EXPECT_EQ(Eval("select('#', post:GetCircle())"), "1");
    Run("post:SetZCollision(300) post:SetUserId(12)");
    // 300 comes back as 44, which is 300 - 256.
    EXPECT_EQ(post.z, 44);
    EXPECT_EQ(Eval("post:GetZ_Collision() .. ',' .. post:GetUserId()"), "44,12");
    // GetId reports the object's serial.
    EXPECT_EQ(Eval("post:GetId()"), std::to_string(post.serial));
}
