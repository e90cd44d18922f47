// The script table "TextEdit".
#include "Gui_Control_Script.h"
#include "Gui_TextEdit.h"

namespace GUI {

namespace {

// Reads the path from argument 1 and does nothing when it is not a string. It returns no values to
// the script, so an unreadable or oversized file fails silently.
int SetTextFromFile(TextEdit& edit, lua_State* state) {
    std::string path;
    if (ControlScript::ReadString(state, 1, path)) edit.SetTextFromFile(path);
    return 0;
}

const Script::Method kTextEditMethods[] = {
    GUI_CONTROL_COMMON_METHODS(TextEdit),
    {"SetPosition", Script::Call<&ControlScript::SetPosition<TextEdit>>},
    GUI_CONTROL_TEXT_AND_STATE_METHODS(TextEdit),
    {"SetTextFromFile", Script::Call<&SetTextFromFile>},
};
// Any entry added or removed, including inside the macros, breaks the build until this count is
// updated.
static_assert(sizeof(kTextEditMethods) / sizeof(kTextEditMethods[0]) == 46, "the TextEdit table has 46 entries");

const Script::MethodTable<TextEdit> kTextEditTable("TextEdit", kTextEditMethods, &Core::ResolveHandle<TextEdit>);

}  // namespace

}  // namespace GUI
