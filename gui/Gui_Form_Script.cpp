// The script table "Form".
#include "Gui_Control_Script.h"
#include "Gui_Form.h"

namespace GUI {

namespace {

// Reads argument 1 as a number and calls the setter only when ReadNumber succeeds, so a missing or
// non-numeric argument leaves the form unchanged; it returns no values to the script.
template <void (Form::*Set)(float)>
int SetNumber(Form& form, lua_State* state) {
    float v;
    if (ControlScript::ReadNumber(state, 1, v)) (form.*Set)(v);
    return 0;
}

// Pushes the getter's float as a single return value.
template <float (Form::*Get)() const>
int GetNumber(Form& form, lua_State* state) {
    lua_pushnumber(state, (form.*Get)());
    return 1;
}

// Acts only when at least one argument is on the stack; Script::ToFlag turns argument 1 into the
// bool, so a call with no argument changes nothing.
template <void (Form::*Set)(bool)>
int SetFlag(Form& form, lua_State* state) {
    if (lua_gettop(state) >= 1) (form.*Set)(Script::ToFlag(state, 1));
    return 0;
}

// Pushes the getter's result as a Lua boolean, one return value.
template <bool (Form::*Get)() const>
int GetFlag(Form& form, lua_State* state) {
    lua_pushboolean(state, (form.*Get)() ? 1 : 0);
    return 1;
}

// Ignores every argument and returns nothing to the script.
int Close(Form& form, lua_State*) {
    form.Close();
    return 0;
}

// The file name comes from argument 1; when ReadString fails the picture stays as it was.
int SetPicture(Form& form, lua_State* state) {
    std::string file;
    if (ControlScript::ReadString(state, 1, file)) form.SetPicture(file);
    return 0;
}

int GetPicture(Form& form, lua_State* state) {
    // Pushing with an explicit length keeps any zero bytes inside the name.
    lua_pushlstring(state, form.GetPicture().data(), form.GetPicture().size());
    return 1;
}

int SetInactiveModulationColor(Form& form, lua_State* state) {
    Renderer::Color color;
    if (ControlScript::ReadColor(state, color)) form.SetInactiveModulationColor(color);
    return 0;
}

int GetInactiveModulationColor(Form& form, lua_State* state) {
    // Whatever PushColor returns is the number of values handed back to the script.
    return ControlScript::PushColor(state, form.GetInactiveModulationColor());
}

// Each entry binds a script-visible name to a function taking the Form and the Lua state; the
// common control methods come first, then those specific to forms, with the generic templates
// above instantiated once per Form accessor.
const Script::Method kFormMethods[] = {
    GUI_CONTROL_COMMON_METHODS(Form),
    {"SetText", Script::Call<&ControlScript::SetText<Form>>},
    {"GetText", Script::Call<&ControlScript::GetText<Form>>},
    {"Close", Script::Call<&Close>},
    {"SetPosition", Script::Call<&ControlScript::SetPosition<Form>>},
    {"SetOpacity", Script::Call<&ControlScript::SetOpacity<Form>>},
    {"SetVisible", Script::Call<&ControlScript::SetVisible<Form>>},
    {"SetModal", Script::Call<&SetFlag<&Form::SetModal>>},
    {"GetModal", Script::Call<&GetFlag<&Form::GetModal>>},
    {"SetShowOnlyControls", Script::Call<&SetFlag<&Form::SetShowOnlyControls>>},
    {"GetShowOnlyControls", Script::Call<&GetFlag<&Form::GetShowOnlyControls>>},
    {"SetPicture", Script::Call<&SetPicture>},
    {"GetPicture", Script::Call<&GetPicture>},
    {"SetInactiveModulationColor", Script::Call<&SetInactiveModulationColor>},
    {"GetInactiveModulationColor", Script::Call<&GetInactiveModulationColor>},
    {"SetCloseButtonVisible", Script::Call<&SetFlag<&Form::SetCloseButtonVisible>>},
    {"GetCloseButtonVisible", Script::Call<&GetFlag<&Form::GetCloseButtonVisible>>},
    {"SetCaptionHeight", Script::Call<&SetNumber<&Form::SetCaptionHeight>>},
    {"GetCaptionHeight", Script::Call<&GetNumber<&Form::GetCaptionHeight>>},
    {"SetBottomBorderHeight", Script::Call<&SetNumber<&Form::SetBottomBorderHeight>>},
    {"GetBottomBorderHeight", Script::Call<&GetNumber<&Form::GetBottomBorderHeight>>},
    {"SetLeftBorderWidth", Script::Call<&SetNumber<&Form::SetLeftBorderWidth>>},
    {"GetLeftBorderWidth", Script::Call<&GetNumber<&Form::GetLeftBorderWidth>>},
    {"SetRightBorderWidth", Script::Call<&SetNumber<&Form::SetRightBorderWidth>>},
    {"GetRightBorderWidth", Script::Call<&GetNumber<&Form::GetRightBorderWidth>>},
};
// Fails compilation whenever the entry count changes, so adding or removing a method here or in
// GUI_CONTROL_COMMON_METHODS needs the number updated too; the 24 entries listed here leave 39 to
// the common macro.
static_assert(sizeof(kFormMethods) / sizeof(kFormMethods[0]) == 63, "the Form table has 63 entries");

// Publishes the table under the name "Form", with Core::ResolveHandle<Form> as the way its calls
// reach a Form.
const Script::MethodTable<Form> kFormTable("Form", kFormMethods, &Core::ResolveHandle<Form>);

}  // namespace

}  // namespace GUI
