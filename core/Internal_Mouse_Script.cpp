// The "MouseImp" script method table.
#include <cmath>
#include <limits>

#include "Internal_Mouse.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"

namespace {

// A button argument, truncated toward zero; a value that is not a number
// raises a script error.
int32_t IntegerArgument(lua_State* state, int index) {
    // luaL_checknumber raises the script error for a non-number; the bounds are written as negated
    // comparisons so that NaN, for which both comparisons are false, also falls into the no-button
    // case.
    const lua_Number n = luaL_checknumber(state, index);
    if (!(n > std::numeric_limits<int32_t>::min() - 1.0) || !(n < std::numeric_limits<int32_t>::max() + 1.0))
        return -1;  // no button
    // Truncation toward zero: 1.9 gives 1 (MouseMiddle) and -0.5 gives 0 (MouseLeft), while -1.5
    // gives -1, which no button matches, so the button tests return false.
    return static_cast<int32_t>(std::trunc(n));
}

template <bool (Input::Mouse::*Test)(int32_t)>
int ButtonTest(Input::MouseImp& mouse, lua_State* state) {
    // Called with no argument, the method returns no value to the script rather than false.
    if (lua_gettop(state) < 1) return 0;
    lua_pushboolean(state, (mouse.*Test)(IntegerArgument(state, 1)) ? 1 : 0);
    return 1;
}

template <bool (Input::Mouse::*Flag)()>
int FlagResult(Input::MouseImp& mouse, lua_State* state) {
    lua_pushboolean(state, (mouse.*Flag)() ? 1 : 0);
    return 1;
}

int GetPosition(Input::MouseImp& mouse, lua_State* state) {
    int32_t x = 0, y = 0;
    mouse.GetPositionXY(x, y);
    // The position arrives clamped into the client area with y counted from the bottom, and is
    // converted to floats for the point.
    LuaScript::PushPoint2D(state, static_cast<float>(x), static_cast<float>(y));
    return 1;
}

int GetPositionX(Input::MouseImp& mouse, lua_State* state) {
    lua_pushnumber(state, mouse.GetPositionX());
    return 1;
}

int GetPositionY(Input::MouseImp& mouse, lua_State* state) {
    lua_pushnumber(state, mouse.GetPositionY());
    return 1;
}

const Script::Method kMouseMethods[] = {
    {"GetPosition", Script::Call<&GetPosition>},
    {"GetPositionX", Script::Call<&GetPositionX>},
    {"GetPositionY", Script::Call<&GetPositionY>},
    {"IsInWindow", Script::Call<&FlagResult<&Input::Mouse::IsInWindow>>},
    {"IsMoved", Script::Call<&FlagResult<&Input::Mouse::IsMoved>>},
    {"IsPressed", Script::Call<&ButtonTest<&Input::Mouse::IsPressed>>},
    {"IsTriggered", Script::Call<&ButtonTest<&Input::Mouse::IsTriggered>>},
    {"IsDown", Script::Call<&ButtonTest<&Input::Mouse::IsDown>>},
    {"IsUp", Script::Call<&ButtonTest<&Input::Mouse::IsUp>>},
    {"IsCursorVisible", Script::Call<&FlagResult<&Input::Mouse::IsCursorVisible>>},
};

const Script::MethodTable<Input::MouseImp> kMouseTable("MouseImp", kMouseMethods);

}  // namespace
