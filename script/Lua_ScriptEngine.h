#pragma once
// The one global script state shared by every script.
//
// Made at first use with the base (without dofile and loadfile; load and
// loadstring take text only), string, table and math libraries, the
// metatables of every script method table, and the prelude that defines the
// table constructors the engine calls ("CreatePoint", "CreateColor", ...).
// Scripts cannot reach the shared global table itself (getfenv answers with
// the caller's environment, setfenv refuses shared functions) nor replace a
// shared metatable (class and string metatables are locked).
#include <cstddef>
#include <string>

struct lua_State;

class LuaScriptEngine {
public:
    // The global state, made when first asked for.
    static lua_State* GetState();
    static bool HasState();
    // Removes every script and closes the state; the next GetState makes a
    // new one. Runs at shutdown; tests use it to start from a fresh state.
    static void Shutdown();

    // The prelude file, an engine path under the executable's folder. When it
    // is missing or fails, the copy compiled into the engine runs instead.
    static constexpr const char* kPreludePath = "\\Resources\\Scripts\\Prelude.lua";
    // The prelude text compiled into the engine.
    static std::string GetBuiltInPrelude();
    // Which prelude the current state ran: true for the file.
    static bool RanPreludeFile();
    // Overrides the prelude file (a host or engine path; empty: the built-in
    // copy only) for states made afterwards. For tests.
    static void SetPreludeFileForTesting(const std::string& path);

    // Loads a text chunk onto the stack (the function, or an error message),
    // refusing binary chunks. Returns a Lua status code.
    static int LoadText(lua_State* state, const char* text, std::size_t size, const char* chunkName);
    // The same for a file (engine path); a first line starting with '#' is
    // skipped. A file larger than the engine's text files may be
    // (Core::kMaxTextFileSize) is refused unread.
    static int LoadTextFile(lua_State* state, const std::string& path, const std::string& chunkName);
};
