// A game script adopting the same controls again and again:
//   for i = 1, N do ok:AddControl(radio) form:AddControl(ok) end
// on the form "main" holding the button "ok" and the radio button "radio".
//   BM_GuiAdoptedAgainFrame/N   one frame after it: keyboard, mouse and HUD
//                               update, drawing the screen objects and
//                               glFinish.
// A control adopted again is one child, so every N gives the frame of N = 1.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <GL/gl.h>

#include <string>

#include "GuiHarness.h"
#include "Gui_RadioButton.h"
#include "Lua_ScriptEngine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void SetGlobal(lua_State* state, const char* name, Core::Base* object) {
    object->PushToScript(state);
    lua_setfield(state, LUA_GLOBALSINDEX, name);
}

void BM_GuiAdoptedAgainFrame(benchmark::State& state) {
    const int rounds = static_cast<int>(state.range(0));
    TestSupport::GuiHarness gui;
    if (!gui.Open()) {
        state.SkipWithError("no window or assets");
        return;
    }
    auto* form = new GUI::Form();
    form->SetName("main");
    form->SetPosition(Math::Vector2D(100.0f, 100.0f));
    gui.Hud().AddForm(form);
    auto* ok = new GUI::Button();
    ok->SetControlSize(Math::Vector2D(60.0f, 20.0f));
    form->AddControl(ok);
    auto* radio = new GUI::RadioButton();
    form->AddControl(radio);

    LuaScriptEngine::Shutdown();
    lua_State* L = LuaScriptEngine::GetState();
    SetGlobal(L, "form", form);
    SetGlobal(L, "ok", ok);
    SetGlobal(L, "radio", radio);
    const std::string script = "for i = 1, " + std::to_string(rounds) +
                               " do ok:AddControl(radio) form:AddControl(ok) end "
                               "return form:GetControlsCount() + ok:GetControlsCount()";
    if (luaL_loadstring(L, script.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        LuaScriptEngine::Shutdown();
        return;
    }
    state.counters["children"] = lua_tonumber(L, -1);
    lua_settop(L, 0);

    std::size_t objects = 0;
    for (auto _ : state) {
        gui.Frame(kFrame);
        objects = gui.Queue().GetScreenObjects().size();
        gui.Draw();
        glFinish();
    }
    state.counters["objects"] = static_cast<double>(objects);
    LuaScriptEngine::Shutdown();
}

BENCHMARK(BM_GuiAdoptedAgainFrame)->Arg(1)->Arg(810)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
