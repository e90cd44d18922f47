/*
 * Gives each script test a fresh global script state and a private temporary folder. SetUp shuts
 * the engine down, makes the folder and sends every message box into boxes_, answering OK.
 * TearDown shuts the engine down again and deletes the folder with everything written there. Load
 * writes a script into the folder through WriteScript and creates a LuaScript from it. The static
 * readers each push one global on the script's thread, convert it and pop it, leaving the thread's
 * stack as they found it.
 */
#pragma once
// Shared fixture of the script bridge tests: a fresh global script state per
// test, script files in a private folder, and captured message boxes.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Lua_Script.h"
#include "Lua_ScriptEngine.h"
#include "PAL_System.h"

struct CapturedBox {
    std::string caption;
    std::string text;
    int icon;
    int buttons;
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaScriptEngine::Shutdown();
        // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a writable
        // array and not a literal; it returns null on failure, and the assertion then ends SetUp.
        char pattern[] = "/tmp/amble-script-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Each box a script shows is recorded with its caption, text, icon and buttons, so a test
        // can inspect boxes_ afterwards.
        PAL::SetMessageBoxHandler([this](const std::string& caption, const std::string& text, int icon, int buttons) {
            boxes_.push_back({caption, text, icon, buttons});
            return static_cast<int>(PAL::kResultOk);
        });
    }
    void TearDown() override {
        LuaScriptEngine::Shutdown();
        std::filesystem::remove_all(folder_);
    }

    // Writes a script file; returns its path.
    std::string WriteScript(const std::string& name, const std::string& text) {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    lua_State* State() { return LuaScriptEngine::GetState(); }

    // A global as the script sees it (its own, else the shared one).
    static double Number(LuaScript* script, const char* name) {
        lua_State* thread = script->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, name);
        double value = lua_tonumber(thread, -1);
        lua_pop(thread, 1);
        return value;
    }
    static bool IsNil(LuaScript* script, const char* name) {
        lua_State* thread = script->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, name);
        bool nil = lua_isnil(thread, -1);
        lua_pop(thread, 1);
        return nil;
    }
    static bool Truth(LuaScript* script, const char* name) {
        lua_State* thread = script->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, name);
        bool value = lua_toboolean(thread, -1) != 0;
        lua_pop(thread, 1);
        return value;
    }
    static std::string String(LuaScript* script, const char* name) {
        lua_State* thread = script->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, name);
        // lua_isstring is also true for numbers, which lua_tostring returns as text; any other
        // value yields a marker that cannot equal an expected string.
        std::string value = lua_isstring(thread, -1) ? lua_tostring(thread, -1) : "<not a string>";
        lua_pop(thread, 1);
        return value;
    }

    // A script loaded from text.
    LuaScript* Load(const std::string& name, const std::string& text) {
        LuaScript* script = LuaScript::Create();
        // A failed load is reported as a test failure, but the script is still returned and the
        // test goes on.
        EXPECT_EQ(script->LoadFile(WriteScript(name, text).c_str()), 0);
        return script;
    }

    std::string folder_;
    std::vector<CapturedBox> boxes_;
};
