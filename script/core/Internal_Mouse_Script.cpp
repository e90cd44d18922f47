// The "MouseImp" script method table.
#include "Internal_Keyboard_Script.h"
#include "Internal_Mouse.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"

namespace {

using Input::ScriptKeyArgument;

// Binds a Mouse test that takes a key code to a script method. With no argument it returns no
// results. Otherwise argument 1 goes through ScriptKeyArgument: a non-number raises a script
// error, and a value outside int32 becomes -1. The test's answer is pushed as a boolean.
template <bool (Input::Mouse::*Test)(int32_t)>
int ButtonTest(Input::MouseImp& mouse, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    lua_pushboolean(state, (mouse.*Test)(ScriptKeyArgument(state, 1)) ? 1 : 0);
    return 1;
}

// Binds an argument-free Mouse flag: any arguments are ignored and one boolean is returned.
template <bool (Input::Mouse::*Flag)()>
int FlagResult(Input::MouseImp& mouse, lua_State* state) {
    lua_pushboolean(state, (mouse.*Flag)() ? 1 : 0);
    return 1;
}

// Returns one point table, with the integer coordinates converted to float for PushPoint2D.
int GetPosition(Input::MouseImp& mouse, lua_State* state) {
    int32_t x = 0, y = 0;
    mouse.GetPositionXY(x, y);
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

// Scripts reach the mouse through Core::ResolveHandle instead of holding a copy.
const Script::MethodTable<Input::MouseImp> kMouseTable("MouseImp", kMouseMethods,
                                                       &Core::ResolveHandle<Input::MouseImp>);

}  // namespace
