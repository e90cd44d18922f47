// The script tables "Button" and "RadioButton".
#include "Gui_Button.h"
#include "Gui_Control_Script.h"
#include "Gui_RadioButton.h"

namespace GUI {

namespace {

int SetChecked(RadioButton& radio, lua_State* state) {
    // A call with no argument changes nothing; otherwise the first argument is read as a flag.
    if (lua_gettop(state) >= 1) radio.SetChecked(Script::ToFlag(state, 1));
    return 0;
}

int GetChecked(RadioButton& radio, lua_State* state) {
    // Pushes one boolean and reports one result to the script.
    lua_pushboolean(state, radio.GetChecked() ? 1 : 0);
    return 1;
}

const Script::Method kButtonMethods[] = {
    GUI_CONTROL_COMMON_METHODS(Button),
    {"SetPosition", Script::Call<&ControlScript::SetPosition<Button>>},
    GUI_CONTROL_TEXT_AND_STATE_METHODS(Button),
};
// Fixing the entry counts means any change to the shared method macros breaks the build here. The
// RadioButton table has the same entries plus SetChecked and GetChecked.
static_assert(sizeof(kButtonMethods) / sizeof(kButtonMethods[0]) == 45, "the Button table has 45 entries");

// RadioButton binds the table form of SetPosition, while Button binds the plain form.
const Script::Method kRadioButtonMethods[] = {
    GUI_CONTROL_COMMON_METHODS(RadioButton),
    {"SetPosition", Script::Call<&ControlScript::SetPositionTable<RadioButton>>},
    GUI_CONTROL_TEXT_AND_STATE_METHODS(RadioButton),
    {"SetChecked", Script::Call<&SetChecked>},
    {"GetChecked", Script::Call<&GetChecked>},
};
static_assert(sizeof(kRadioButtonMethods) / sizeof(kRadioButtonMethods[0]) == 47,
              "the RadioButton table has 47 entries");

const Script::MethodTable<Button> kButtonTable("Button", kButtonMethods, &Core::ResolveHandle<Button>);
const Script::MethodTable<RadioButton> kRadioButtonTable("RadioButton", kRadioButtonMethods,
                                                         &Core::ResolveHandle<RadioButton>);

}  // namespace

}  // namespace GUI
