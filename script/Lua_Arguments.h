#pragma once
// Argument helpers shared by the script methods of every subsystem: numbers
// to integers without undefined conversions, flags and argument counts.
#include <lua.hpp>

#include <cmath>
#include <cstdint>

namespace Script {

// A number truncated toward zero to a 32-bit integer; values outside the
// range wrap modulo 2^32 and NaN gives 0, never an undefined conversion.
inline int32_t TruncateToInt32(double value) {
    if (!(value == value)) return 0;
    double t = std::trunc(value);
    if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<int32_t>(t);
    double wrapped = std::fmod(t, 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

// The argument at `index` as an integer (raises an argument error when it
// is not a number).
inline int32_t CheckInteger(lua_State* state, int index) {
    return TruncateToInt32(luaL_checknumber(state, index));
}

// The argument at `index` as the 32 bits of an id: numbers up to 2^32 - 1
// arrive whole.
inline uint32_t CheckBits(lua_State* state, int index) {
    return static_cast<uint32_t>(TruncateToInt32(luaL_checknumber(state, index)));
}

// At least `count` arguments are on the stack.
inline bool HasArguments(lua_State* state, int count) { return lua_gettop(state) >= count; }

// Only nil and false are false.
inline bool ToFlag(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

}  // namespace Script
