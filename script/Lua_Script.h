#pragma once
// LuaScript: one script instance. Every script runs in its own coroutine of
// the global script state (LuaScriptEngine) and sees its own environment
// table, whose missing keys come from the shared global table: two objects
// running the same file keep separate variables. "_G" names the script's
// own environment, whose metatable scripts can neither read nor replace. A
// file is compiled once; later scripts of the same file load the stored
// chunk instead:
//
//   LuaScript* script = LuaScript::Create();
//   if (LuaScript* loaded = LuaScript::Find(path)) script->LoadFrom(*loaded);
//   else script->LoadFile(path);
//   script->CallHook("Update", dt);
//
// Call into scripts only through this class (CallHook, ObjectFunction): it
// keeps a script's coroutine alive while it runs, even when the script is
// removed meanwhile.
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <tuple>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Math_Vector2D.h"

class LuaScript : public Core::Object {
public:
    // A new script, appended to the script list. The only way to make one.
    static LuaScript* Create();
    // The first script compiled from `name`, or null.
    static LuaScript* Find(const std::string& name);
    // Destroys a script of the list and takes it out; others are left alone.
    static void Remove(LuaScript* script);
    // Removes every script (at shutdown).
    static void RemoveAll();
    static const Core::Vector<LuaScript*>& GetScripts();
    // Scripts made so far (never decreases).
    static int32_t GetScriptCount();
    // The script whose coroutine is `state`, or null.
    static LuaScript* FromState(lua_State* state);

    ~LuaScript() override;
    // A script owns its coroutine: it is never copied.
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Compiles the file (an engine path), stores the compiled chunk and runs
    // its main body. A file that does not compile shows the "Script Error"
    // box and posts the quit message; the script then stays unloaded. Returns
    // the Lua status (0 when the body ran to its end). Null does nothing.
    int LoadFile(const char* path);
    // Loads another script's stored chunk ("loaded_chunk") and runs it,
    // without reading any file. Returns the Lua status.
    int LoadFrom(LuaScript& other);
    // True until a chunk was loaded.
    bool IsFinished() const { return status_ != 1; }
    bool IsRemoved() const { return removed_; }

    lua_State* GetThread() const { return thread_; }
    // The path the script was compiled from; empty for one loaded from another.
    const std::string& GetName() const { return name_; }
    // The stored chunk: compiled, without debug information.
    const unsigned char* GetChunk() const { return chunk_.empty() ? nullptr : chunk_.data(); }
    int32_t GetChunkSize() const { return static_cast<int32_t>(chunk_.size()); }

    // Calls the function `name` of the script's environment in protected mode
    // with the given arguments (numbers, booleans, strings, objects with
    // PushToScript) and no results. True when it exists and ran without
    // error; a missing or failing hook has no effect.
    bool CallHook(const char* name) { return CallHookWith(name, nullptr, nullptr, 0); }
    template <class... Args>
    bool CallHook(const char* name, const Args&... args);
    // The same with a function that pushes `count` arguments.
    using ArgumentPusher = int (*)(lua_State* state, const void* data);
    bool CallHookWith(const char* name, ArgumentPusher push, const void* data, int count);

    // Serves "ObjectFunction" called from `caller` on this script's object:
    // (name, result count, arguments...). Calls the global `name` of this
    // script with the arguments and returns its results to the caller.
    int ObjectFunction(lua_State* caller);

    // Copies values of `from`'s stack onto `to`'s (skip != 0: positions
    // skip + 2 to the top; else the last `count` values, or positions 1 to
    // `count`): nil, booleans, numbers, strings and light userdata as they
    // are, "Point2D", "Vector2D" and "Color" tables rebuilt through `to`'s
    // constructors, engine objects pushed again. Other values are skipped.
    // Returns the number of values pushed onto `to`.
    static int32_t CopyValues(lua_State* from, lua_State* to, int32_t skip, int32_t count);

    // Value conversions. Readers take any stack index; a table field that is
    // not a number raises an argument error; a value that is not a table
    // reads as (0, 0) or as colour (0, 0, 0, 1).
    static Math::Vector2D ReadPoint2D(lua_State* state, int index);
    static Math::Vector2D ReadVector2D(lua_State* state, int index);
    static void ReadColor(lua_State* state, int index, float rgba[4]);
    // Push a new table made by the script global "CreatePoint",
    // "CreateVector" or "CreateColor" with its fields set; return its stack
    // index. A constructor that fails raises a script error.
    static int32_t PushPoint2D(lua_State* state, float x, float y);
    static int32_t PushVector2D(lua_State* state, float x, float y);
    static int32_t PushColor(lua_State* state, float r, float g, float b, float a);
    // A "CreateMatrix" table with "Ma00" .. "Ma22" set from nine values, row
    // by row.
    static int32_t PushMatrix3x3(lua_State* state, const float values[9]);
    // Sizes: a table with the number fields "Width" and "Height", made by the
    // script global "CreateSize"; read as x = width, y = height, a value that
    // is not a table as (0, 0).
    static int32_t PushSize(lua_State* state, float width, float height);
    static Math::Vector2D ReadSize(lua_State* state, int index);

private:
    friend class LuaScriptEngine;
    // Forgets coroutines waiting for release (their state is being closed).
    static void ForgetPendingThreads();

    LuaScript();
    int Compile(const char* path);
    int Resume();

    lua_State* thread_ = nullptr;
    int threadRef_ = LUA_NOREF;
    int32_t status_ = 0;
    bool removed_ = false;
    Core::Vector<unsigned char> chunk_;
    std::string name_;
};

namespace Script {

// Hook argument pushers.
inline void PushValue(lua_State* state, bool value) { lua_pushboolean(state, value ? 1 : 0); }
inline void PushValue(lua_State* state, int value) { lua_pushinteger(state, value); }
inline void PushValue(lua_State* state, float value) { lua_pushnumber(state, value); }
inline void PushValue(lua_State* state, double value) { lua_pushnumber(state, value); }
inline void PushValue(lua_State* state, const char* value) { lua_pushstring(state, value); }
inline void PushValue(lua_State* state, const std::string& value) {
    lua_pushlstring(state, value.data(), value.size());
}
// An object pushes itself (nil for null).
template <class T>
void PushValue(lua_State* state, T* object) {
    if (object) {
        object->PushToScript(state);
    } else {
        lua_pushnil(state);
    }
}

}  // namespace Script

template <class... Args>
bool LuaScript::CallHook(const char* name, const Args&... args) {
    using Arguments = std::tuple<const Args&...>;
    Arguments arguments(args...);
    ArgumentPusher push = [](lua_State* state, const void* data) -> int {
        std::apply([state](const auto&... values) { (Script::PushValue(state, values), ...); },
                   *static_cast<const Arguments*>(data));
        return static_cast<int>(sizeof...(Args));
    };
    return CallHookWith(name, push, &arguments, static_cast<int>(sizeof...(Args)));
}
