// The script table "ScrollBar".
#include "Gui_Control_Script.h"
#include "Gui_ScrollBar.h"

namespace GUI {

namespace {

// Binds a ScrollBar setter at compile time, so one function serves each numeric property; unlike
// SetValue below, it fires no value-changed event.
template <void (ScrollBar::*Set)(float)>
int SetNumber(ScrollBar& bar, lua_State* state) {
    float v;
    // An argument that ReadNumber rejects leaves the property unchanged; either way the call
    // returns no values to the script.
    if (ControlScript::ReadNumber(state, 1, v)) (bar.*Set)(v);
    return 0;
}

template <float (ScrollBar::*Get)() const>
int GetNumber(ScrollBar& bar, lua_State* state) {
    // Pushes the getter's float as the one return value.
    lua_pushnumber(state, (bar.*Get)());
    return 1;
}

// The user's SetValue: the handlers hear of it.
int SetValue(ScrollBar& bar, lua_State* state) {
    float v;
    if (!ControlScript::ReadNumber(state, 1, v)) return 0;
    bar.SetValue(v);
    // The value is set first, so the handlers read the new one.
    bar.FireValueChanged();
    return 0;
}

const Script::Method kScrollBarMethods[] = {
    GUI_CONTROL_COMMON_METHODS(ScrollBar),
    {"SetPosition", Script::Call<&ControlScript::SetPositionTable<ScrollBar>>},
    GUI_CONTROL_TEXT_AND_STATE_METHODS(ScrollBar),
    {"SetSmallChange", Script::Call<&SetNumber<&ScrollBar::SetSmallChange>>},
    {"GetSmallChange", Script::Call<&GetNumber<&ScrollBar::GetSmallChange>>},
    {"SetLargeChange", Script::Call<&SetNumber<&ScrollBar::SetLargeChange>>},
    {"GetLargeChange", Script::Call<&GetNumber<&ScrollBar::GetLargeChange>>},
    {"SetMinimum", Script::Call<&SetNumber<&ScrollBar::SetMinimum>>},
    {"GetMinimum", Script::Call<&GetNumber<&ScrollBar::GetMinimum>>},
    {"SetMaximum", Script::Call<&SetNumber<&ScrollBar::SetMaximum>>},
    {"GetMaximum", Script::Call<&GetNumber<&ScrollBar::GetMaximum>>},
    {"SetValue", Script::Call<&SetValue>},
    {"GetValue", Script::Call<&GetNumber<&ScrollBar::GetValue>>},
};
// The two macros add the entries not listed here; adding or removing an entry breaks the build
// until the count is changed.
static_assert(sizeof(kScrollBarMethods) / sizeof(kScrollBarMethods[0]) == 55, "the ScrollBar table has 55 entries");

const Script::MethodTable<ScrollBar> kScrollBarTable("ScrollBar", kScrollBarMethods, &Core::ResolveHandle<ScrollBar>);

}  // namespace

}  // namespace GUI
