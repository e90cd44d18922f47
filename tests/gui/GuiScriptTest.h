#pragma once
// The fixture of the GUI's script tests: a GUI (GuiTest.h) and a fresh Lua
// state with the engine's tables, where a test sets globals and runs chunks
// as a game's script would.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "GuiTest.h"
#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Lua_ScriptEngine.h"

class GuiScriptTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        LuaScriptEngine::Shutdown();
        L = LuaScriptEngine::GetState();
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override {
        LuaScriptEngine::Shutdown();
        GuiTest::TearDown();
    }
    template <class T>
    void Set(const char* name, T* object) {
        object->PushToScript(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    // Runs the chunk; its first result as text ("nil", "none"), or the error.
    std::string Run(const std::string& text) {
        const int top = lua_gettop(L);
        if (luaL_loadstring(L, text.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string value = lua_gettop(L) == top        ? "none"
                            : lua_isboolean(L, top + 1) ? (lua_toboolean(L, top + 1) ? "true" : "false")
                            : lua_isnil(L, top + 1)     ? "nil"
                            : lua_tostring(L, top + 1)  ? lua_tostring(L, top + 1)
                                                        : lua_typename(L, lua_type(L, top + 1));
        lua_settop(L, top);
        return value;
    }

    // The form "main" in the HUD with its button "ok", as the script's
    // globals `form` and `ok`.
    void AddFormWithButton() {
        auto* form = new GUI::Form();
        form->SetName("main");
        gui_.Hud().AddForm(form);
        auto* ok = new GUI::Button();
        ok->SetName("ok");
        form->AddControl(ok);
        Set("form", form);
        Set("ok", ok);
    }
    // Whether the script's `form` and `ok` answer that they hold no object.
    bool FormAndButtonAreGone() {
        return Run("return form:GetName()").find("Form holds no object") != std::string::npos &&
               Run("return ok:GetName()").find("Button holds no object") != std::string::npos;
    }

    lua_State* L = nullptr;
};
