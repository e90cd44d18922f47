// The "KeyboardImp" script method table, and the key argument reader that the
// "MouseImp" table shares.
#include <cmath>
#include <limits>

#include "Internal_Keyboard.h"
#include "Internal_Keyboard_Script.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"

namespace Input {

// Converts a key argument to int32_t by truncating toward zero, so 65.9 gives 65 and -0.5 gives 0;
// values out of int32_t range become -1.
int32_t ScriptKeyArgument(lua_State* state, int index) {
    const lua_Number n = Script::CheckNumber(state, index);
    // Both bounds are in double and are negated comparisons, so NaN also fails and gives -1, and
    // the cast below cannot overflow.
    if (!(n > std::numeric_limits<int32_t>::min() - 1.0) || !(n < std::numeric_limits<int32_t>::max() + 1.0)) return -1;
    return static_cast<int32_t>(std::trunc(n));
}

}  // namespace Input

namespace {

using Input::ScriptKeyArgument;

// One instance per Keyboard test member, called on the KeyboardImp. With no argument it returns no
// value, so scripts see nil rather than false.
template <bool (Input::Keyboard::*Test)(int32_t)>
int KeyTest(Input::KeyboardImp& keyboard, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    lua_pushboolean(state, (keyboard.*Test)(ScriptKeyArgument(state, 1)) ? 1 : 0);
    return 1;
}

int AnyKey(Input::KeyboardImp& keyboard, lua_State* state) {
    lua_pushboolean(state, keyboard.AnyKey() ? 1 : 0);
    return 1;
}

// Returns a key only when the keyboard reports one; otherwise no value, which scripts read as nil.
int GetPressed(Input::KeyboardImp& keyboard, lua_State* state) {
    int32_t key = 0;
    if (!keyboard.GetPressed(key)) return 0;
    lua_pushinteger(state, key);
    return 1;
}

int GetTriggered(Input::KeyboardImp& keyboard, lua_State* state) {
    int32_t key = 0;
    if (!keyboard.GetTriggered(key)) return 0;
    lua_pushinteger(state, key);
    return 1;
}

// Returns nothing when called without a key; an out-of-range key is passed on as -1.
int GetKeyAsChar(Input::KeyboardImp& keyboard, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    lua_pushinteger(state, keyboard.GetKeyAsChar(ScriptKeyArgument(state, 1)));
    return 1;
}

// Method names as scripts call them on a "KeyboardImp" object.
const Script::Method kKeyboardMethods[] = {
    {"IsPressed", Script::Call<&KeyTest<&Input::Keyboard::IsPressed>>},
    {"IsTriggered", Script::Call<&KeyTest<&Input::Keyboard::IsTriggered>>},
    {"IsDown", Script::Call<&KeyTest<&Input::Keyboard::IsDown>>},
    {"IsUp", Script::Call<&KeyTest<&Input::Keyboard::IsUp>>},
    {"AnyKey", Script::Call<&AnyKey>},
    {"GetPressed", Script::Call<&GetPressed>},
    {"GetTriggered", Script::Call<&GetTriggered>},
    {"GetKeyAsChar", Script::Call<&GetKeyAsChar>},
};

const Script::MethodTable<Input::KeyboardImp> kKeyboardTable("KeyboardImp", kKeyboardMethods,
                                                             &Core::ResolveHandle<Input::KeyboardImp>);

}  // namespace
