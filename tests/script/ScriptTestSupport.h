#pragma once
// Shared fixture of the script bridge tests: a fresh global script state per
// test, script files in a private folder, and captured message boxes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <lua.hpp>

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
        char pattern[] = "/tmp/amble-script-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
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

    // A global as the script sees it (its own, else the shared one), read
    // with `read` from the top of the script's stack.
    template <class Read>
    static auto Global(LuaScript* script, const char* name, Read read) {
        lua_State* thread = script->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, name);
        auto value = read(thread);
        lua_pop(thread, 1);
        return value;
    }
    static double Number(LuaScript* script, const char* name) {
        return Global(script, name, [](lua_State* s) { return lua_tonumber(s, -1); });
    }
    static bool IsNil(LuaScript* script, const char* name) {
        return Global(script, name, [](lua_State* s) { return lua_isnil(s, -1); });
    }
    static bool Truth(LuaScript* script, const char* name) {
        return Global(script, name, [](lua_State* s) { return lua_toboolean(s, -1) != 0; });
    }
    static std::string String(LuaScript* script, const char* name) {
        return Global(script, name, [](lua_State* s) {
            return std::string(lua_isstring(s, -1) ? lua_tostring(s, -1) : "<not a string>");
        });
    }

    // A script loaded from text.
    LuaScript* Load(const std::string& name, const std::string& text) {
        LuaScript* script = LuaScript::Create();
        EXPECT_EQ(script->LoadFile(WriteScript(name, text).c_str()), 0);
        return script;
    }

    std::string folder_;
    std::vector<CapturedBox> boxes_;
};
