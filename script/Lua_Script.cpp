#include "Lua_Script.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Lua_ScriptEngine.h"
#include "PAL_System.h"
#include "PAL_Window.h"

namespace {

int32_t g_scriptCount = 0;
// Calls into scripts in progress, and the coroutines of scripts removed
// meanwhile: those are released when the outermost call returns.
int g_callDepth = 0;
Core::Vector<int> g_pendingThreads;

Core::Vector<LuaScript*>& Scripts() {
    static Core::Vector<LuaScript*> scripts;
    return scripts;
}

// Registry keys (their addresses) of the coroutine-to-script table and of
// the two call helpers below.
const char kScriptIndexKey = 0;
const char kHookCallerKey = 0;
const char kGlobalCallerKey = 0;

void ReleasePendingThreads() {
    if (g_callDepth > 0 || g_pendingThreads.empty() || !LuaScriptEngine::HasState()) return;
    lua_State* state = LuaScriptEngine::GetState();
    for (int ref : g_pendingThreads) luaL_unref(state, LUA_REGISTRYINDEX, ref);
    g_pendingThreads.clear();
}

struct CallScope {
    CallScope() { ++g_callDepth; }
    ~CallScope() {
        --g_callDepth;
        ReleasePendingThreads();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

// (name, arguments...): calls the global `name` when it is a function;
// returns whether it did. Runs inside the caller's protected call, so the
// lookup's metamethods cannot raise outside it.
int CallHookByName(lua_State* state) {
    lua_getfield(state, LUA_GLOBALSINDEX, lua_tostring(state, 1));
    if (!lua_isfunction(state, -1)) {
        lua_pushboolean(state, 0);
        return 1;
    }
    lua_replace(state, 1);
    lua_call(state, lua_gettop(state) - 1, 0);
    lua_pushboolean(state, 1);
    return 1;
}

// (name, arguments...): calls the global `name`; returns its results.
int CallGlobalByName(lua_State* state) {
    lua_getfield(state, LUA_GLOBALSINDEX, lua_tostring(state, 1));
    lua_replace(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// Pushes a helper C function, kept in the registry so calls make no garbage.
void PushCaller(lua_State* state, const char* key, lua_CFunction function) {
    lua_pushlightuserdata(state, const_cast<char*>(key));
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_isfunction(state, -1)) return;
    lua_pop(state, 1);
    lua_pushcfunction(state, function);
    lua_pushlightuserdata(state, const_cast<char*>(key));
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

// Calls the constructor global `name` of `state` in protected mode; leaves
// the new table on the stack and returns true, or leaves nothing.
bool CreateTable(lua_State* state, const char* name) {
    PushCaller(state, &kGlobalCallerKey, &CallGlobalByName);
    lua_pushstring(state, name);
    if (lua_pcall(state, 1, 1, 0) != 0 || !lua_istable(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- chunk stripping

// Rewrites a chunk made by lua_dump without its debug information (source
// names, line numbers, local and upvalue names).
class ChunkStripper {
public:
    ChunkStripper(const unsigned char* data, std::size_t size, Core::Vector<unsigned char>& out)
        : data_(data), left_(size), out_(out) {}

    bool Run() {
        static const unsigned char kHeader[] = {
            0x1b, 'L', 'u', 'a', 0x51, 0, 1, sizeof(int), sizeof(std::size_t), 4, sizeof(lua_Number)};
        if (left_ < 12 || std::memcmp(data_, kHeader, sizeof kHeader) != 0) return false;
        out_.clear();
        return Copy(12) && Function(0) && left_ == 0;
    }

private:
    bool Copy(std::size_t n) {
        if (n > left_) return false;
        out_.insert(out_.end(), data_, data_ + n);
        Skip(n);
        return true;
    }
    bool Skip(std::size_t n) {
        if (n > left_) return false;
        data_ += n;
        left_ -= n;
        return true;
    }
    template <class T>
    bool Peek(T& value) const {
        if (sizeof(T) > left_) return false;
        std::memcpy(&value, data_, sizeof(T));
        return true;
    }
    template <class T>
    void WriteZero() {
        out_.insert(out_.end(), sizeof(T), 0);
    }
    // An int count that bounds `unit`-byte items.
    bool Count(int& n, std::size_t unit) {
        if (!Peek(n) || n < 0) return false;
        return static_cast<std::size_t>(n) <= (left_ - sizeof(int)) / (unit ? unit : 1);
    }
    bool SkipString() {
        std::size_t n = 0;
        return Peek(n) && Skip(sizeof n) && Skip(n);
    }
    bool CopyString() {
        std::size_t n = 0;
        return Peek(n) && n <= left_ - sizeof n && Copy(sizeof n + n);
    }

    bool Function(int depth) {
        if (depth > 200) return false;
        if (!SkipString()) return false;  // source
        WriteZero<std::size_t>();
        if (!Copy(2 * sizeof(int) + 4)) return false;  // lines defined; upvalue, parameter, vararg, stack counts
        int n = 0;
        if (!Count(n, 4) || !Copy(sizeof(int) + static_cast<std::size_t>(n) * 4)) return false;  // code
        if (!Count(n, 1) || !Copy(sizeof(int))) return false;                                    // constants
        for (int i = 0; i < n; ++i) {
            unsigned char type = 0;
            if (!Peek(type) || !Copy(1)) return false;
            bool ok = type == LUA_TNIL       ? true
                      : type == LUA_TBOOLEAN ? Copy(1)
                      : type == LUA_TNUMBER  ? Copy(sizeof(lua_Number))
                      : type == LUA_TSTRING  ? CopyString()
                                             : false;
            if (!ok) return false;
        }
        if (!Count(n, 1) || !Copy(sizeof(int))) return false;  // nested functions
        for (int i = 0; i < n; ++i) {
            if (!Function(depth + 1)) return false;
        }
        if (!Count(n, sizeof(int)) || !Skip(sizeof(int) + static_cast<std::size_t>(n) * sizeof(int))) return false;
        if (!Count(n, 1) || !Skip(sizeof(int))) return false;  // local names and ranges
        for (int i = 0; i < n; ++i) {
            if (!SkipString() || !Skip(2 * sizeof(int))) return false;
        }
        if (!Count(n, 1) || !Skip(sizeof(int))) return false;  // upvalue names
        for (int i = 0; i < n; ++i) {
            if (!SkipString()) return false;
        }
        for (int i = 0; i < 3; ++i) WriteZero<int>();  // empty line, local and upvalue lists
        return true;
    }

    const unsigned char* data_;
    std::size_t left_;
    Core::Vector<unsigned char>& out_;
};

int CollectChunk(lua_State*, const void* piece, std::size_t size, void* data) {
    auto* buffer = static_cast<Core::Vector<unsigned char>*>(data);
    auto* bytes = static_cast<const unsigned char*>(piece);
    buffer->insert(buffer->end(), bytes, bytes + size);
    return 0;
}

struct ChunkReader {
    const unsigned char* data;
    std::size_t size;
};

// Hands over the whole chunk as one block.
const char* ReadChunk(lua_State*, void* data, std::size_t* size) {
    auto* reader = static_cast<ChunkReader*>(data);
    *size = reader->size;
    reader->size = 0;
    return *size ? reinterpret_cast<const char*>(reader->data) : nullptr;
}

// ---------------------------------------------------------------- value conversions

// The number fields of the "Point2D" and "Vector2D" tables, and of "Color".
const char* const kPointKeys[] = {"X", "Y"};
const char* const kColorKeys[] = {"R", "G", "B", "A"};
// The "CreateMatrix" table's fields, row by row.
const char* const kMatrixKeys[] = {"Ma00", "Ma01", "Ma02", "Ma10", "Ma11", "Ma12", "Ma20", "Ma21", "Ma22"};
const char* const kSizeKeys[] = {"Width", "Height"};

float NumberField(lua_State* state, int table, const char* key) {
    lua_getfield(state, table, key);
    if (!lua_isnumber(state, -1)) {
        Script::ArgumentError(state, table, lua_pushfstring(state, "field '%s' is not a number", key));
    }
    auto value = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return value;
}

int32_t PushRecord(lua_State* state, const char* constructor, const char* const keys[], const float values[],
                   int count) {
    lua_getfield(state, LUA_GLOBALSINDEX, constructor);
    if (lua_pcall(state, 0, 1, 0) != 0) {
        luaL_error(state, "%s failed: %s", constructor, lua_isstring(state, -1) ? lua_tostring(state, -1) : "?");
    }
    int table = lua_gettop(state);
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(state, values[i]);
        lua_setfield(state, table, keys[i]);
    }
    return table;
}

// The source table's field as a number (raw read: no metamethod of a script
// table runs on a coroutine that may not be in a protected call).
lua_Number RawNumber(lua_State* state, int table, const char* key) {
    lua_pushstring(state, key);
    lua_rawget(state, table);
    lua_Number value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

bool CopyTable(lua_State* from, int index, lua_State* to) {
    lua_pushliteral(from, "className");
    lua_rawget(from, index);
    const char* className = lua_type(from, -1) == LUA_TSTRING ? lua_tostring(from, -1) : "";
    const char* constructor = nullptr;
    const char* const* keys = nullptr;
    int keyCount = 0;
    if (std::strcmp(className, "Point2D") == 0) {
        constructor = "CreatePoint";
        keys = kPointKeys;
        keyCount = 2;
    } else if (std::strcmp(className, "Vector2D") == 0) {
        constructor = "CreateVector";
        keys = kPointKeys;
        keyCount = 2;
    } else if (std::strcmp(className, "Color") == 0) {
        constructor = "CreateColor";
        keys = kColorKeys;
        keyCount = 4;
    }
    lua_pop(from, 1);
    if (!constructor || !CreateTable(to, constructor)) return false;
    for (int k = 0; k < keyCount; ++k) {
        lua_pushstring(to, keys[k]);
        lua_pushnumber(to, RawNumber(from, index, keys[k]));
        lua_rawset(to, -3);
    }
    return true;
}

bool CopyValue(lua_State* from, int index, lua_State* to) {
    switch (lua_type(from, index)) {
        case LUA_TNIL: lua_pushnil(to); return true;
        case LUA_TBOOLEAN: lua_pushboolean(to, lua_toboolean(from, index)); return true;
        case LUA_TNUMBER: lua_pushnumber(to, lua_tonumber(from, index)); return true;
        case LUA_TLIGHTUSERDATA: lua_pushlightuserdata(to, lua_touserdata(from, index)); return true;
        case LUA_TSTRING: {
            std::size_t size = 0;
            const char* text = lua_tolstring(from, index, &size);
            lua_pushlstring(to, text, size);
            return true;
        }
        case LUA_TTABLE: return CopyTable(from, index, to);
        case LUA_TUSERDATA: {
            // Only values of registered classes: their blocks hold a pointer.
            const Script::MethodTableBase* table = Script::MethodTableBase::Of(from, index);
            if (!table) return false;
            void* object = table->Resolve(*static_cast<void**>(lua_touserdata(from, index)));
            if (!object) return false;
            return table->PushAgain(to, object, Script::OwnsCopy(from, index));
        }
        default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- lifetime

LuaScript* LuaScript::Create() {
    auto* script = new (CORE_HERE) LuaScript();
    Scripts().push_back(script);
    return script;
}

LuaScript::LuaScript() {
    ++g_scriptCount;
    lua_State* state = LuaScriptEngine::GetState();
    if (!lua_checkstack(state, 4)) throw Core::BadAllocation();
    thread_ = lua_newthread(state);
    lua_checkstack(thread_, 100);

    // The environment: a table whose missing keys come from the globals. Its
    // metatable is locked and its "_G" is itself, so the script reaches the
    // shared globals only through that fallback.
    lua_newtable(thread_);
    lua_newtable(thread_);
    lua_pushvalue(thread_, LUA_GLOBALSINDEX);
    lua_setfield(thread_, -2, "__index");
    lua_pushboolean(thread_, 0);
    lua_setfield(thread_, -2, "__metatable");
    lua_setmetatable(thread_, -2);
    lua_pushvalue(thread_, -1);
    lua_setfield(thread_, -2, "_G");
    lua_replace(thread_, LUA_GLOBALSINDEX);

    Script::PushRegistryTable(state, &kScriptIndexKey);
    lua_pushlightuserdata(state, thread_);
    lua_pushlightuserdata(state, this);
    lua_rawset(state, -3);
    lua_pop(state, 1);

    threadRef_ = luaL_ref(state, LUA_REGISTRYINDEX);  // keeps the coroutine alive
}

LuaScript::~LuaScript() {
    auto& scripts = Scripts();
    scripts.erase(std::remove(scripts.begin(), scripts.end(), this), scripts.end());
    if (threadRef_ == LUA_NOREF || !LuaScriptEngine::HasState()) return;
    lua_State* state = LuaScriptEngine::GetState();
    Script::PushRegistryTable(state, &kScriptIndexKey);
    lua_pushlightuserdata(state, thread_);
    lua_pushnil(state);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    // A coroutine may be running right now (its script removed from inside
    // a call): it is released once the outermost call has returned.
    g_pendingThreads.push_back(threadRef_);
    ReleasePendingThreads();
}

LuaScript* LuaScript::Find(const std::string& name) {
    for (LuaScript* script : Scripts()) {
        if (script->name_ == name) return script;
    }
    return nullptr;
}

void LuaScript::Remove(LuaScript* script) {
    auto& scripts = Scripts();
    if (!script || std::find(scripts.begin(), scripts.end(), script) == scripts.end()) return;
    script->removed_ = true;
    delete script;  // also takes it out of the list
}

void LuaScript::RemoveAll() {
    Core::Vector<LuaScript*> scripts = Scripts();
    for (LuaScript* script : scripts) Remove(script);
}

void LuaScript::ForgetPendingThreads() { g_pendingThreads.clear(); }

const Core::Vector<LuaScript*>& LuaScript::GetScripts() { return Scripts(); }

int32_t LuaScript::GetScriptCount() { return g_scriptCount; }

LuaScript* LuaScript::FromState(lua_State* state) {
    if (!LuaScriptEngine::HasState()) return nullptr;
    lua_State* global = LuaScriptEngine::GetState();
    Script::PushRegistryTable(global, &kScriptIndexKey);
    lua_pushlightuserdata(global, state);
    lua_rawget(global, -2);
    auto* script = static_cast<LuaScript*>(lua_touserdata(global, -1));
    lua_pop(global, 2);
    return script;
}

// ---------------------------------------------------------------- loading

int LuaScript::Compile(const char* path) {
    int status = LuaScriptEngine::LoadTextFile(thread_, path, std::string("@") + path);
    if (status != 0) {
        std::string message = lua_isstring(thread_, -1) ? lua_tostring(thread_, -1) : "unknown error";
        lua_pop(thread_, 1);
        PAL::ShowMessageBox("Script Error", message, PAL::kIconError, PAL::kResultOk);
        PAL::Quit();
        return status;
    }
    Core::Vector<unsigned char> dumped;
    lua_dump(thread_, &CollectChunk, &dumped);
    if (!ChunkStripper(dumped.data(), dumped.size(), chunk_).Run()) chunk_ = std::move(dumped);
    return 0;
}

int LuaScript::Resume() {
    lua_State* thread = thread_;  // `this` may be removed while the body runs
    CallScope scope;
    int status = lua_resume(thread, 0);
    if (status == 0) lua_settop(thread, 0);
    return status;
}

int LuaScript::LoadFile(const char* path) {
    if (!path) return 0;
    name_ = path;
    int status = Compile(path);
    if (status != 0) return status;
    status_ = 1;
    return Resume();
}

int LuaScript::LoadFrom(LuaScript& other) {
    if (other.chunk_.empty()) return LUA_ERRSYNTAX;
    ChunkReader reader{other.chunk_.data(), other.chunk_.size()};
    int status = lua_load(thread_, &ReadChunk, &reader, "loaded_chunk");
    if (status != 0) {
        lua_pop(thread_, 1);
        return status;
    }
    if (&other != this) chunk_ = other.chunk_;
    status_ = 1;
    return Resume();
}

// ---------------------------------------------------------------- calls

bool LuaScript::CallHookWith(const char* name, ArgumentPusher push, const void* data, int count) {
    if (IsFinished() || !name || count < 0) return false;
    lua_State* thread = thread_;  // `this` may be removed during the call
    if (!lua_checkstack(thread, count + 4)) return false;
    int top = lua_gettop(thread);
    PushCaller(thread, &kHookCallerKey, &CallHookByName);
    lua_pushstring(thread, name);
    int pushed = push ? push(thread, data) : 0;
    CallScope scope;
    bool ran = lua_pcall(thread, pushed + 1, 1, 0) == 0 && lua_toboolean(thread, -1);
    lua_settop(thread, top);  // a failed hook leaves nothing behind
    return ran;
}

int LuaScript::ObjectFunction(lua_State* caller) {
    const int kMaxValues = LUAI_MAXCSTACK;
    int argumentCount = lua_gettop(caller);
    const double requested = argumentCount >= 2 ? std::trunc(Script::CheckNumber(caller, 2)) : 0.0;
    if (requested > kMaxValues) return luaL_error(caller, "too many results for ObjectFunction");
    int resultCount = requested > 0 ? static_cast<int>(requested) : 0;
    if (lua_type(caller, 1) != LUA_TSTRING) return 0;
    if (!lua_checkstack(caller, resultCount + 5)) return luaL_error(caller, "too many values for ObjectFunction");
    // A script calling its own object runs the call on a fresh coroutine that
    // shares its environment: on its own stack the copied values and results
    // would be mixed with the caller's and cut away with them.
    lua_State* thread = thread_;  // `this` may be removed during the call
    int name = 1;
    if (thread == caller) {
        thread = lua_newthread(caller);
        lua_insert(caller, 1);  // kept alive below the arguments, which move up one
        name = 2;
    }
    if (!lua_checkstack(thread, resultCount + argumentCount + 4)) {
        return luaL_error(caller, "too many values for ObjectFunction");
    }
    int top = lua_gettop(thread);
    PushCaller(thread, &kGlobalCallerKey, &CallGlobalByName);
    lua_pushstring(thread, lua_tostring(caller, name));
    int copied = CopyValues(caller, thread, name, 0);  // from the position after the result count
    CallScope scope;
    int results = 0;
    if (lua_pcall(thread, copied + 1, resultCount, 0) == 0) results = CopyValues(thread, caller, 0, resultCount);
    lua_settop(thread, top);
    return results;
}

int32_t LuaScript::CopyValues(lua_State* from, lua_State* to, int32_t skip, int32_t count) {
    const int n = lua_gettop(from);
    if (!lua_checkstack(to, n + 4) || !lua_checkstack(from, 4)) return 0;
    if (skip != 0 && n <= 1) return 0;
    int64_t first = 1;
    int64_t last = 0;
    if (skip != 0) {
        first = static_cast<int64_t>(skip) + 2;
        last = n;
    } else if (count != 0 && count < n) {
        first = static_cast<int64_t>(n) - count + 1;
        last = n;
    } else {
        last = std::min<int64_t>(count, n);
    }
    first = std::max<int64_t>(first, 1);
    int32_t pushed = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (CopyValue(from, static_cast<int>(i), to)) ++pushed;
    }
    return pushed;
}

// ---------------------------------------------------------------- value conversions

Math::Vector2D LuaScript::ReadPoint2D(lua_State* state, int index) {
    index = Script::AbsoluteIndex(state, index);
    if (!lua_istable(state, index)) return Math::Vector2D();
    float x = NumberField(state, index, "X");
    float y = NumberField(state, index, "Y");
    return Math::Vector2D(x, y);
}

Math::Vector2D LuaScript::ReadVector2D(lua_State* state, int index) { return ReadPoint2D(state, index); }

void LuaScript::ReadColor(lua_State* state, int index, float rgba[4]) {
    index = Script::AbsoluteIndex(state, index);
    if (!lua_istable(state, index)) {
        rgba[0] = rgba[1] = rgba[2] = 0.0f;
        rgba[3] = 1.0f;
        return;
    }
    rgba[0] = NumberField(state, index, "R");
    rgba[1] = NumberField(state, index, "G");
    rgba[2] = NumberField(state, index, "B");
    rgba[3] = NumberField(state, index, "A");
}

int32_t LuaScript::PushPoint2D(lua_State* state, float x, float y) {
    const float values[] = {x, y};
    return PushRecord(state, "CreatePoint", kPointKeys, values, 2);
}

int32_t LuaScript::PushVector2D(lua_State* state, float x, float y) {
    const float values[] = {x, y};
    return PushRecord(state, "CreateVector", kPointKeys, values, 2);
}

int32_t LuaScript::PushColor(lua_State* state, float r, float g, float b, float a) {
    const float values[] = {r, g, b, a};
    return PushRecord(state, "CreateColor", kColorKeys, values, 4);
}

int32_t LuaScript::PushMatrix3x3(lua_State* state, const float values[9]) {
    return PushRecord(state, "CreateMatrix", kMatrixKeys, values, 9);
}

int32_t LuaScript::PushSize(lua_State* state, float width, float height) {
    const float values[] = {width, height};
    return PushRecord(state, "CreateSize", kSizeKeys, values, 2);
}

Math::Vector2D LuaScript::ReadSize(lua_State* state, int index) {
    index = Script::AbsoluteIndex(state, index);
    if (!lua_istable(state, index)) return Math::Vector2D();
    float width = NumberField(state, index, kSizeKeys[0]);
    float height = NumberField(state, index, kSizeKeys[1]);
    return Math::Vector2D(width, height);
}

// Scripts reach scripts and other objects without a table of their own as "Object".
namespace {
const Script::MethodTable<Core::Object> kObjectTable("Object", &Core::ResolveHandle<Core::Object>);
}
