// The script table "HUD".
#include "Gui_Control_Script.h"
#include "Gui_Form.h"
#include "Gui_HUD.h"

namespace GUI {

namespace {

int ShowCursor(HUD& hud, lua_State* state) {
    // Only a call with an argument changes the flag. A call with no argument leaves it as it is.
    // Either way the script gets no value back.
    if (lua_gettop(state) >= 1) hud.ShowCursor(Script::ToFlag(state, 1));
    return 0;
}

int IsCursorVisible(HUD& hud, lua_State* state) {
    lua_pushboolean(state, hud.IsCursorVisible() ? 1 : 0);
    return 1;
}

// Only a "Form" userdata is added; any other value does nothing, and a form
// that is gone is a script error.
int AddForm(HUD& hud, lua_State* state) {
    if (lua_gettop(state) >= 1) hud.AddForm(Script::ToObjectArgument<Form>(state, 1, "Form"));
    return 0;
}

int GetForm(HUD& hud, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    // A number indexes the forms in list order, so the last index is the form in front. With three
    // forms, index 3 or -1 returns nothing.
    if (lua_type(state, 1) == LUA_TNUMBER) {
        const int32_t index = Script::TruncateToInt32(lua_tonumber(state, 1));
        const auto& forms = hud.GetForms();
        if (index < 0 || index >= static_cast<int32_t>(forms.size())) return 0;
        return ControlScript::PushControl(state, forms[static_cast<std::size_t>(index)].Get());
    }
    std::string name;
    // Any other argument is taken as a form name. If it cannot be read as a string, nothing is
    // returned.
    if (!ControlScript::ReadString(state, 1, name)) return 0;
    return ControlScript::PushControl(state, hud.FindForm(name));
}

int IsLoading(HUD& hud, lua_State* state) {
    lua_pushboolean(state, hud.IsLoading() ? 1 : 0);
    return 1;
}

const Script::Method kHUDMethods[] = {
    {"ShowCursor", Script::Call<&ShowCursor>}, {"IsCursorVisible", Script::Call<&IsCursorVisible>},
    {"AddForm", Script::Call<&AddForm>},       {"GetForm", Script::Call<&GetForm>},
    {"IsLoading", Script::Call<&IsLoading>},
};

// Each call resolves the script's handle to the HUD through Core::ResolveHandle before the method
// runs.
const Script::MethodTable<HUD> kHUDTable("HUD", kHUDMethods, &Core::ResolveHandle<HUD>);

}  // namespace

}  // namespace GUI
