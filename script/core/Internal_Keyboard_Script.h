#pragma once
// What the keyboard's and the mouse's script tables share.
#include <cstdint>

struct lua_State;

namespace Input {

// A key or button argument, truncated toward zero; a value that is not a
// number raises a script error, one outside the int32 range names no key (-1).
int32_t ScriptKeyArgument(lua_State* state, int index);

}  // namespace Input
