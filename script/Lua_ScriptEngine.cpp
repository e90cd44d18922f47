#include "Lua_ScriptEngine.h"

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "Core_FixedText.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"
#include "PAL_File.h"
#include "PAL_Path.h"
#include "PAL_System.h"

extern const char kLuaPreludeText[];
extern const unsigned kLuaPreludeText_size;

namespace {

lua_State* g_state = nullptr;
bool g_ranPreludeFile = false;
bool g_preludeOverridden = false;
std::string g_preludeOverride;

const char kBinaryRefused[] = "binary chunks are not allowed";

// Largest script file loaded: a text file, so the cap of the engine's text
// files.
constexpr std::size_t kMaxFileBytes = static_cast<std::size_t>(Core::kMaxTextFileSize);

bool IsBinary(const char* text, std::size_t size) { return size > 0 && text[0] == LUA_SIGNATURE[0]; }

// loadstring(text [, chunkname]) for text chunks only.
int LoadStringText(lua_State* state) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* chunkName = luaL_optstring(state, 2, text);
    if (LuaScriptEngine::LoadText(state, text, size, chunkName) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

struct PieceReader {
    bool first = true;
    bool binary = false;
};

// Calls the reader function (argument 1) for the next piece; keeps the
// piece in slot 3 while the loader reads it.
const char* ReadPiece(lua_State* state, void* data, std::size_t* size) {
    auto* reader = static_cast<PieceReader*>(data);
    luaL_checkstack(state, 2, "too many nested functions");
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1)) luaL_error(state, "reader function must return a string");
    lua_replace(state, 3);
    const char* piece = lua_tolstring(state, 3, size);
    if (reader->first && *size > 0) {
        reader->first = false;
        if (IsBinary(piece, *size)) {
            reader->binary = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

// load(reader [, chunkname]) for text chunks only.
int LoadPieces(lua_State* state) {
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    lua_settop(state, 3);
    PieceReader reader;
    int status = lua_load(state, &ReadPiece, &reader, chunkName);
    if (status == 0 && reader.binary) {
        lua_pop(state, 1);
        lua_pushstring(state, kBinaryRefused);
        status = LUA_ERRSYNTAX;
    }
    if (status == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// Pushes the function argument 1 names: itself, or the function at that
// level of the calling stack (default 1 when `optional`).
void PushFunctionArgument(lua_State* state, bool optional) {
    if (lua_isfunction(state, 1)) {
        lua_pushvalue(state, 1);
        return;
    }
    int level = optional ? luaL_optint(state, 1, 1) : luaL_checkint(state, 1);
    luaL_argcheck(state, level >= 0, 1, "level must be non-negative");
    lua_Debug frame;
    if (lua_getstack(state, level, &frame) == 0) luaL_argerror(state, 1, "invalid level");
    lua_getinfo(state, "f", &frame);
    if (lua_isnil(state, -1)) luaL_error(state, "no function environment for tail call at level %d", level);
}

// Upvalue 1 of getfenv and setfenv is the shared global table. A script sees
// it only through its environment's fallback: the functions that live in it
// (library and prelude functions) answer getfenv with the caller's own
// environment, and setfenv refuses them, so no script can change what every
// other script reads.
bool IsSharedGlobals(lua_State* state, int index) { return lua_rawequal(state, index, lua_upvalueindex(1)) != 0; }

// getfenv([f]).
int GetEnvironment(lua_State* state) {
    PushFunctionArgument(state, true);
    if (lua_iscfunction(state, -1)) {
        lua_pushvalue(state, LUA_GLOBALSINDEX);
    } else {
        lua_getfenv(state, -1);
        if (IsSharedGlobals(state, -1)) lua_pushvalue(state, LUA_GLOBALSINDEX);
    }
    return 1;
}

// setfenv(f, table): 0 changes the calling coroutine's globals.
int SetEnvironment(lua_State* state) {
    luaL_checktype(state, 2, LUA_TTABLE);
    PushFunctionArgument(state, false);
    if (lua_isnumber(state, 1) && lua_tonumber(state, 1) == 0) {
        lua_pushthread(state);
        lua_pushvalue(state, 2);
        lua_setfenv(state, -2);
        return 0;
    }
    bool shared = true;
    if (!lua_iscfunction(state, -1)) {
        lua_getfenv(state, -1);
        shared = IsSharedGlobals(state, -1);
        lua_pop(state, 1);
    }
    lua_pushvalue(state, 2);
    if (shared || lua_setfenv(state, -2) == 0) {
        return luaL_error(state, LUA_QL("setfenv") " cannot change environment of given object");
    }
    return 1;
}

// Pushes a closure of `function` over the shared global table as global `name`.
void SetGlobalOverGlobals(lua_State* state, const char* name, lua_CFunction function) {
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    lua_pushcclosure(state, function, 1);
    lua_setglobal(state, name);
}

// Scripts read the string methods through the strings' shared metatable:
// they may not replace it.
void LockStringMetatable(lua_State* state) {
    lua_pushliteral(state, "");
    if (lua_getmetatable(state, -1)) {
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

int OpenLibraries(lua_State* state) {
    const luaL_Reg libraries[] = {
        {"", luaopen_base},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_MATHLIBNAME, luaopen_math},
    };
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(state, library.func);
        lua_pushstring(state, library.name);
        lua_call(state, 1, 0);
    }
    lua_pushnil(state);
    lua_setglobal(state, "dofile");
    lua_pushnil(state);
    lua_setglobal(state, "loadfile");
    lua_pushcfunction(state, &LoadStringText);
    lua_setglobal(state, "loadstring");
    lua_pushcfunction(state, &LoadPieces);
    lua_setglobal(state, "load");
    SetGlobalOverGlobals(state, "getfenv", &GetEnvironment);
    SetGlobalOverGlobals(state, "setfenv", &SetEnvironment);
    LockStringMetatable(state);
    Script::MethodTableBase::RegisterAll(state);
    return 0;
}

std::string PreludeFile() {
    if (g_preludeOverridden) return g_preludeOverride;
    return std::string(PAL::GetExecutableDirectory()) + LuaScriptEngine::kPreludePath;
}

// Runs the prelude file, else the built-in copy. True when the file ran.
bool RunPrelude(lua_State* state) {
    std::string file = PreludeFile();
    if (!file.empty() && LuaScriptEngine::LoadTextFile(state, file, "@Prelude.lua") == 0) {
        if (lua_pcall(state, 0, 0, 0) == 0) return true;
    }
    lua_settop(state, 0);
    if (LuaScriptEngine::LoadText(state, kLuaPreludeText, kLuaPreludeText_size, "=Prelude") == 0) {
        lua_pcall(state, 0, 0, 0);
    }
    lua_settop(state, 0);
    return false;
}

}  // namespace

lua_State* LuaScriptEngine::GetState() {
    if (g_state) return g_state;
    lua_State* state = luaL_newstate();
    if (!state || lua_cpcall(state, &OpenLibraries, nullptr) != 0) {
        if (state) lua_close(state);
        throw Core::BadAllocation();
    }
    g_ranPreludeFile = RunPrelude(state);
    g_state = state;
    return g_state;
}

bool LuaScriptEngine::HasState() { return g_state != nullptr; }

void LuaScriptEngine::Shutdown() {
    if (!g_state) return;
    LuaScript::RemoveAll();
    LuaScript::ForgetPendingThreads();
    lua_State* state = g_state;
    g_state = nullptr;
    lua_close(state);
}

std::string LuaScriptEngine::GetBuiltInPrelude() { return std::string(kLuaPreludeText, kLuaPreludeText_size); }

bool LuaScriptEngine::RanPreludeFile() { return g_ranPreludeFile; }

void LuaScriptEngine::SetPreludeFileForTesting(const std::string& path) {
    g_preludeOverridden = true;
    g_preludeOverride = path;
}

int LuaScriptEngine::LoadText(lua_State* state, const char* text, std::size_t size, const char* chunkName) {
    if (IsBinary(text, size)) {
        if (chunkName[0] == '@' || chunkName[0] == '=') {
            lua_pushfstring(state, "%s: %s", chunkName + 1, kBinaryRefused);
        } else {
            lua_pushstring(state, kBinaryRefused);
        }
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(state, text, size, chunkName);
}

int LuaScriptEngine::LoadTextFile(lua_State* state, const std::string& path, const std::string& chunkName) {
    std::vector<uint8_t> bytes;
    PAL::ReadRefusal refusal;
    if (!PAL::ReadWholeFile(path, kMaxFileBytes, bytes, &refusal)) {
        switch (refusal) {
            case PAL::ReadRefusal::kTooLarge:
                lua_pushfstring(state, "cannot load %s: larger than %d MiB", path.c_str(),
                                static_cast<int>(kMaxFileBytes >> 20));
                break;
            case PAL::ReadRefusal::kNotOpened: lua_pushfstring(state, "cannot open %s", path.c_str()); break;
            default: lua_pushfstring(state, "cannot read %s", path.c_str()); break;
        }
        return LUA_ERRFILE;
    }
    const char* text = reinterpret_cast<const char*>(bytes.data());
    // A first line starting with '#' is skipped; its newline stays so line
    // numbers hold.
    std::size_t start = 0;
    if (!bytes.empty() && text[0] == '#') {
        while (start < bytes.size() && text[start] != '\n') ++start;
    }
    return LoadText(state, text + start, bytes.size() - start, chunkName.c_str());
}
