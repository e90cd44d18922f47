// Scripts call the 2D primitives' methods through their metatables.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "Lua_Script.h"
#include "Lua_ScriptEngine.h"
#include "Math_Primitives2D.h"

namespace {

using Math::Vector2D;

// Fixture giving each test one script and its thread. The engine is shut down before and after
// every test, so no script state from another test reaches this one.
class Primitives2DScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shutting down first means the script below is created on whatever state the engine sets
        // up next, not on one an earlier test left behind.
        LuaScriptEngine::Shutdown();
        script_ = LuaScript::Create();
        // Every chunk in the tests runs on this thread.
        thread_ = script_->GetThread();
        // near allows a 1e-4 error, because values pass through float fields (a right angle reads
        // about 1.5708). isPoint and isVector also check className, so a Vector2D where a Point2D
        // is expected fails. vec builds a Vector2D through CreateVector. fails passes only when f
        // raises an error whose message contains text; the fourth argument true to string.find
        // makes that a plain substring match, not a pattern.
        const char* helpers =
            "function near(a, b) return math.abs(a - b) < 1e-4 end\n"
            "function isPoint(p, x, y) return p.className == 'Point2D' and near(p.X, x) and near(p.Y, y) end\n"
            "function isVector(v, x, y) return v.className == 'Vector2D' and near(v.X, x) and near(v.Y, y) end\n"
            "function vec(x, y) local v = CreateVector() v.X = x v.Y = y return v end\n"
            "function fails(f, text) local ok, e = pcall(f) return not ok and string.find(e, text, 1, true) ~= nil end\n";
        // On failure, the Lua error message left on top of the stack is shown.
        ASSERT_EQ(luaL_dostring(thread_, helpers), 0) << lua_tostring(thread_, -1);
    }
    void TearDown() override { LuaScriptEngine::Shutdown(); }

    // Fresh objects for every case, pushed as the script sees them.
    void PushObjects() {
        // The members are reassigned and pushed again for every case, so globals changed by an
        // earlier chunk are replaced by new copies. The geometry: segment_ runs from -5 to 5 on
        // the x axis and so crosses the radius-2 circle at (-2,0) and (2,0). far_ (3 to 5) stays
        // outside the circle and lies inside horizontal_ (0 to 10). upRay_ runs along y = 2 and
        // touches the circle's top at (0,2).
        segment_ = Math::LineSegment2D(Vector2D(-5, 0), Vector2D(5, 0));
        far_ = Math::LineSegment2D(Vector2D(3, 0), Vector2D(5, 0));
        horizontal_ = Math::LineSegment2D(Vector2D(0, 0), Vector2D(10, 0));
        circle_ = Math::Circle2D(Vector2D(0, 0), 2);
        ray_ = Math::Ray2D(Vector2D(0, 0), Vector2D(1, 0));
        upRay_ = Math::Ray2D(Vector2D(-5, 2), Vector2D(1, 0));
        line_ = Math::Line2D(Vector2D(-5, 0), Vector2D(1, 0));
        vertical_ = Math::Line2D(Vector2D(0, 0), Vector2D(0, 1));
        Set("seg", segment_);
        Set("far", far_);
        Set("h", horizontal_);
        Set("circle", circle_);
        Set("ray", ray_);
        Set("upRay", upRay_);
        Set("line", line_);
        Set("vline", vertical_);
    }
    template <class T>
    void Set(const char* name, T& object) {
        // PushToScript leaves the object's script value on the stack. lua_setfield pops it into
        // the global called name, so the stack ends as it began.
        object.PushToScript(thread_);
        lua_setfield(thread_, LUA_GLOBALSINDEX, name);
    }

    LuaScript* script_ = nullptr;
    lua_State* thread_ = nullptr;
    // The C++ side of each pushed object is kept here, so a test can show that script setters left
    // it unchanged.
    Math::LineSegment2D segment_, far_, horizontal_;
    Math::Circle2D circle_;
    Math::Ray2D ray_, upRay_;
    Math::Line2D line_, vertical_;
};

// Worked results the cases check. seg:ClassifyToCircle gives code 15 and the points (-2,0) and
// (2,0). A call with its argument missing returns no values (select('#') is 0).
// SetPointA('nonsense') gives (0,0), while SetPointA() leaves the point as it was. A segment's
// AngleBetween answers in radians (about 1.5708), while the ray and line versions answer in
// degrees (90).
TEST_F(Primitives2DScriptTest, MethodsAnswerThroughTheMetatables) {
    // Each case is a chunk that returns true when the methods behave.
    const char* const cases[] = {
        // LineSegment2D
        "return isPoint(seg:GetPointA(), -5, 0) and isPoint(seg:GetPointB(), 5, 0)",
        "seg:SetPointA(vec(1, 2)) seg:SetPointB({X = 3, Y = 4}) "
        "return isPoint(seg:GetPointA(), 1, 2) and isPoint(seg:GetPointB(), 3, 4)",
        "seg:SetPointA('nonsense') return isPoint(seg:GetPointA(), 0, 0)",
        "seg:SetPointA() return isPoint(seg:GetPointA(), -5, 0)",
        "local c, a, b = seg:ClassifyToCircle(circle) return c == 15 and isPoint(a, -2, 0) and isPoint(b, 2, 0)",
        "local c, a, b = far:ClassifyToCircle(circle) return c == 1 and isPoint(a, 0, 0) and isPoint(b, 0, 0)",
        "local c, p, o = h:ClassifyToLineSegment(vec(5, -5), vec(5, 5)) "
        "return c == 0 and isPoint(p, 5, 0) and isPoint(o:GetPointA(), 0, 0) and isPoint(o:GetPointB(), 0, 0)",
        "local c, p, o = h:ClassifyToLineSegment(far) "
        "return c == 19 and isPoint(o:GetPointA(), 3, 0) and isPoint(o:GetPointB(), 5, 0)",
        "local _, _, o = h:ClassifyToLineSegment(far) o:SetPointA(vec(9, 9)) "
        "return isPoint(far:GetPointA(), 3, 0)",  // the overlap is the script's own copy
        "return seg:Perpendicular(h) == false and seg:Parallel(h) == true and seg:Alligned(h) == true",
        "return select('#', seg:Perpendicular()) == 0 and select('#', seg:ClassifyToCircle()) == 0",
        "h:SetPointB(vec(0, 1)) local a = seg:AngleBetween(h) return near(a, 1.5708)",
        "local t, p = far:Tangent(circle) return t == false and isPoint(p, 0, 0)",
        "local c, p, o = seg:ClassifyToRay(ray) "
        "return c == 19 and isPoint(o:GetPointA(), 5, 0) and isPoint(o:GetPointB(), 0, 0)",
        "local c, p = seg:ClassifyToLine(vline) return c == 0 and isPoint(p, 0, 0)",
        // Circle2D
        "return isPoint(circle:GetCenter(), 0, 0) and circle:GetRadius() == 2",
        "circle:SetCenter(vec(1, 1)) circle:SetRadius(3) "
        "return isPoint(circle:GetCenter(), 1, 1) and circle:GetRadius() == 3",
        "return fails(function() circle:SetRadius('big') end, 'number expected')",
        "circle:SetRadius(5) local c, p = circle:ClassifyToCircle(vec(3, 0), 2) return c == 27 and isPoint(p, 5, 0)",
        "return circle:ClassifyToCircle(circle) == 19",
        "local c, a, b = circle:ClassifyToLineSegment(seg) return c == 15 and isPoint(a, -2, 0)",
        // Ray2D
        "return isPoint(ray:GetOrigin(), 0, 0) and isVector(ray:GetDirection(), 1, 0)",
        "ray:SetOrigin(vec(2, 3)) ray:SetDirection(vec(0, 1)) "
        "return isPoint(ray:GetOrigin(), 2, 3) and isVector(ray:GetDirection(), 0, 1)",
        "ray:SetDirection() return isVector(ray:GetDirection(), 0, 0)",
        "upRay:SetOrigin(vec(5, 0)) local c, p, s, r = ray:ClassifyToRay(upRay) "
        "return c == 23 and isPoint(p, 0, 0) and isPoint(s:GetPointB(), 0, 0) and isPoint(r:GetOrigin(), 5, 0) "
        "and isVector(r:GetDirection(), 1, 0)",
        "upRay:SetOrigin(vec(5, 0)) upRay:SetDirection(vec(-1, 0)) local c, p, s, r = ray:ClassifyToRay(upRay) "
        "return c == 22 and isPoint(s:GetPointA(), 0, 0) and isPoint(s:GetPointB(), 5, 0) "
        "and isVector(r:GetDirection(), 0, 0)",
        "return ray:Perpendicular(vline) and not ray:Parallel(vline) and ray:Parallel(upRay) and "
        "not ray:Perpendicular(line)",
        "return near(ray:AngleBetween(vline), 90) and near(ray:AngleBetween(upRay), 0)",
        "local c, a = upRay:ClassifyToCircle(circle) return c == 14 and isPoint(a, 0, 2)",
        "local t, p = upRay:Tangent(circle) return t == true and isPoint(p, 0, 2)",
        "local c, p, o = ray:ClassifyToLineSegment(seg) return c == 19 and isPoint(o:GetPointA(), 5, 0)",
        "local c, p = ray:ClassifyToLine(vline) return c == 0 and isPoint(p, 0, 0)",
        // Line2D
        "return isPoint(line:GetPoint(), -5, 0) and isVector(line:GetDirection(), 1, 0)",
        "line:SetPoint(vec(1, 1)) line:SetDirection(vec(0, 2)) "
        "return isPoint(line:GetPoint(), 1, 1) and isVector(line:GetDirection(), 0, 2)",
        "line:SetDirection() return isVector(line:GetDirection(), 1, 0)",
        "local c, p = line:ClassifyToLine(vline) return c == 0 and isPoint(p, 0, 0)",
        "return line:ClassifyToLine(line) == 19",
        "return line:Perpendicular(vline) and line:Parallel(ray) and near(line:AngleBetween(vline), 90)",
        "local c, a, b = line:ClassifyToCircle(circle) return c == 0 and isPoint(a, -2, 0) and isPoint(b, 2, 0)",
        "local t, p = line:Tangent(circle) return t == false and isPoint(p, 0, 0)",
        "local c, p = vline:ClassifyToRay(ray) return c == 0 and isPoint(p, 0, 0)",
        "local c, p = vline:ClassifyToLineSegment(seg) return c == 0 and isPoint(p, 0, 0)",
        // Wrong values are script errors.
        "return fails(function() seg:ClassifyToCircle(seg) end, 'Circle2D expected')",
        "return fails(function() ray:Perpendicular(circle) end, 'Ray2D or Line2D expected')",
        "return fails(function() circle.GetRadius(seg) end, 'Circle2D expected')",
        "return fails(function() line:ClassifyToRay({}) end, 'Ray2D expected')",
        "return fails(function() seg:ClassifyToLineSegment(circle) end, 'LineSegment2D expected')",
    };
    // A chunk that fails to compile stops the test. A chunk that fails at run time is reported
    // with its source text, and the loop goes on to the next case.
    for (const char* code : cases) {
        PushObjects();
        ASSERT_EQ(luaL_loadstring(thread_, code), 0) << code << ": " << lua_tostring(thread_, -1);
        // The call takes no arguments, keeps one result and has no message handler, so the error
        // or the result is at -1. A chunk that returns nothing yields nil, which counts as false.
        if (lua_pcall(thread_, 0, 1, 0) != 0) {
            ADD_FAILURE() << code << ": " << lua_tostring(thread_, -1);
        } else {
            EXPECT_TRUE(lua_toboolean(thread_, -1)) << code;
        }
        // Empties the stack, so results and errors do not pile up from one case to the next.
        lua_settop(thread_, 0);
    }
}

// A pushed primitive is a copy the script owns (the engine's may be part of
// an object that goes): setters change the script's copy, not the engine's.
TEST_F(Primitives2DScriptTest, SettersChangeTheScriptsCopies) {
    PushObjects();
    // Four setters change the script's copies. The five values returned end up at stack slots -5
    // (the first) through -1 (the last).
    ASSERT_EQ(luaL_dostring(thread_,
                            "seg:SetPointB(vec(7, 8)) circle:SetRadius(4.5) ray:SetDirection(vec(0, -1)) "
                            "line:SetPoint(vec(-1, -2)) "
                            "return seg:GetPointB().X, seg:GetPointB().Y, circle:GetRadius(), ray:GetDirection().Y, "
                            "line:GetPoint().X"),
              0)
        << lua_tostring(thread_, -1);
    EXPECT_EQ(lua_tonumber(thread_, -5), 7.0);
    EXPECT_EQ(lua_tonumber(thread_, -4), 8.0);
    EXPECT_EQ(lua_tonumber(thread_, -3), 4.5);
    EXPECT_EQ(lua_tonumber(thread_, -2), -1.0);
    EXPECT_EQ(lua_tonumber(thread_, -1), -1.0);
    // The members still hold what PushObjects gave them: pointB.x is 5, the radius 2, direction.y
    // 0 and point.x -5. None of them matches what the script set.
    EXPECT_NE(segment_.pointB.x, 7.0f);
    EXPECT_NE(circle_.radius, 4.5f);
    EXPECT_NE(ray_.direction.y, -1.0f);
    EXPECT_NE(line_.point.x, -1.0f);
}

TEST_F(Primitives2DScriptTest, OverlapCopiesBelongToTheScriptAndPassBetweenScripts) {
    PushObjects();
    // The overlap of h (0 to 10) with far (3 to 5) is the segment from 3 to 5. It is left at stack
    // index 1 of thread_.
    ASSERT_EQ(luaL_dostring(thread_, "local _, _, o = h:ClassifyToLineSegment(far) return o"), 0);
    // Copied to another script, the copy gets a copy of its own, which stays
    // valid after the first value is collected.
    LuaScript* other = LuaScript::Create();
    lua_State* to = other->GetThread();
    // The overlap value is copied onto the other script's stack, and the call must report exactly
    // one value copied.
    ASSERT_EQ(LuaScript::CopyValues(thread_, to, 0, 1), 1);
    // Clearing the stack drops the first script's only reference to the overlap. The full
    // collection on the engine's shared state can then free it before the copy is used.
    lua_settop(thread_, 0);
    lua_gc(LuaScriptEngine::GetState(), LUA_GCCOLLECT, 0);
    // Pops the copy into the other script's global o.
    lua_setfield(to, LUA_GLOBALSINDEX, "o");
    ASSERT_EQ(luaL_dostring(to, "return o:GetPointA().X, o:GetPointB().X"), 0) << lua_tostring(to, -1);
    // 3 and 5 are the ends of far, which is the overlap.
    EXPECT_EQ(lua_tonumber(to, -2), 3);
    EXPECT_EQ(lua_tonumber(to, -1), 5);
}

}  // namespace
