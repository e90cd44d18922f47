#pragma once
// Argument helpers shared by the script methods of every subsystem: numbers
// to integers without undefined conversions, floats, strings, flags,
// argument counts, and the serving function of a one-argument setter.
#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Script {

// The argument errors of serving functions, as the library words them
// ("bad argument #2 to 'SetText' (number expected, got nil)"). A serving
// function of a method table reads its arguments from position 1, the
// receiver already taken off the stack: these count the arguments as the
// script wrote them, so the first value inside obj:Method(...) is #1.
// Elsewhere they are luaL_argerror. They do not return.
int ArgumentError(lua_State* state, int index, const char* message);
// "<expected> expected, got <type name>".
int TypeError(lua_State* state, int index, const char* expected);

// The argument at `index` as a number (an argument error when it is not one).
double CheckNumber(lua_State* state, int index);

// A number truncated toward zero to a 32-bit integer; values outside the
// range wrap modulo 2^32, and NaN and the infinities give 0, never an
// undefined conversion.
inline int32_t TruncateToInt32(double value) {
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(value);
    if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<int32_t>(t);
    double wrapped = std::fmod(t, 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

// The argument at `index` as a finite number: raises an argument error
// when it is not a number, or is NaN or an infinity (no integer stands for
// those).
inline double CheckFiniteNumber(lua_State* state, int index) {
    const double value = CheckNumber(state, index);
    if (!std::isfinite(value)) ArgumentError(state, index, "finite number expected");
    return value;
}

// The argument at `index` as an integer (CheckFiniteNumber, truncated).
inline int32_t CheckInteger(lua_State* state, int index) { return TruncateToInt32(CheckFiniteNumber(state, index)); }

// The argument at `index` as the 32 bits of an id (CheckFiniteNumber):
// numbers up to 2^32 - 1 arrive whole.
inline uint32_t CheckBits(lua_State* state, int index) {
    return static_cast<uint32_t>(TruncateToInt32(CheckFiniteNumber(state, index)));
}

// The argument at `index` as a float (raises an argument error when it is
// not a number).
inline float CheckFloat(lua_State* state, int index) { return static_cast<float>(CheckNumber(state, index)); }

// The argument at `index` as a string, embedded zeros kept (raises an
// argument error when it is neither a string nor a number).
inline std::string CheckString(lua_State* state, int index) {
    std::size_t size = 0;
    const char* text = lua_tolstring(state, index, &size);
    if (!text) TypeError(state, index, lua_typename(state, LUA_TSTRING));
    return std::string(text, size);
}

// At least `count` arguments are on the stack.
inline bool HasArguments(lua_State* state, int count) { return lua_gettop(state) >= count; }

// Only nil and false are false.
inline bool ToFlag(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

// The argument at `index` read as a setter's parameter type: float,
// int32_t, bool or std::string, each by its function above.
template <class T>
T CheckAs(lua_State* state, int index) {
    if constexpr (std::is_same_v<T, float>) {
        return CheckFloat(state, index);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return CheckInteger(state, index);
    } else if constexpr (std::is_same_v<T, bool>) {
        return ToFlag(state, index);
    } else {
        static_assert(std::is_same_v<T, std::string>, "a setter takes a float, int32_t, bool or std::string");
        return CheckString(state, index);
    }
}

template <class M>
struct SetterOf;
template <class T, class R, class V>
struct SetterOf<R (T::*)(V)> {
    using Object = T;
    using Value = std::decay_t<V>;
};

// The serving function of a script method that hands its one argument to a
// setter of the object, read as the setter's parameter type; called without
// an argument it does nothing. It returns no results:
//   {"SetName", Script::Setter<&Orvane::Layer::SetName>},
// `T` is the table's class, for a setter the class inherits.
template <auto Set, class T = typename SetterOf<decltype(Set)>::Object>
int Setter(void* object, lua_State* state) {
    if (HasArguments(state, 1))
        (static_cast<T*>(object)->*Set)(CheckAs<typename SetterOf<decltype(Set)>::Value>(state, 1));
    return 0;
}

}  // namespace Script
