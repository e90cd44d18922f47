// The script table "Control" and the argument readers all GUI tables share.
#include "Gui_Control_Script.h"

#include <cmath>

#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Gui_RadioButton.h"
#include "Gui_ScrollBar.h"
#include "Gui_TextEdit.h"

namespace GUI {
namespace ControlScript {

// Both checks are needed: a finite double outside float range, such as 1e39, turns into infinity
// when narrowed, so the float is tested again after the cast. On failure `out` keeps its old
// value.
bool ReadNumber(lua_State* state, int index, float& out) {
    if (lua_gettop(state) < index || !lua_isnumber(state, index)) return false;
    const double value = lua_tonumber(state, index);
    if (!std::isfinite(value)) return false;
    out = static_cast<float>(value);
    return std::isfinite(out);
}

// lua_isstring also accepts numbers, which lua_tolstring converts to text in place on the stack;
// taking the reported length keeps zero bytes inside the string.
bool ReadString(lua_State* state, int index, std::string& out) {
    if (lua_gettop(state) < index || !lua_isstring(state, index)) return false;
    std::size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    out.assign(text, length);
    return true;
}

bool IsFinite(const Math::Vector2D& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// With two or more arguments and numbers allowed, indexes 1 and 2 must both be finite numbers,
// even when index 1 is a vector table. Otherwise the vector at index 1 is read and kept only when
// both components are finite, though `out` is written before that test.
bool ReadPosition(lua_State* state, bool allowNumbers, Math::Vector2D& out) {
    const int count = lua_gettop(state);
    if (count >= 2 && allowNumbers) {
        float x, y;
        if (!ReadNumber(state, 1, x) || !ReadNumber(state, 2, y)) return false;
        out = Math::Vector2D(x, y);
        return true;
    }
    if (count < 1) return false;
    out = LuaScript::ReadVector2D(state, 1);
    return IsFinite(out);
}

// Tries the six class names in turn and returns the first match, as a pointer to its Control base.
Control* ToControl(lua_State* state, int index) {
    // Each table names objects of its own class.
    if (auto* c = Script::ToObjectArgument<Control>(state, index, "Control")) return c;
    if (auto* c = Script::ToObjectArgument<Form>(state, index, "Form")) return c;
    if (auto* c = Script::ToObjectArgument<TextEdit>(state, index, "TextEdit")) return c;
    if (auto* c = Script::ToObjectArgument<Button>(state, index, "Button")) return c;
    if (auto* c = Script::ToObjectArgument<RadioButton>(state, index, "RadioButton")) return c;
    if (auto* c = Script::ToObjectArgument<ScrollBar>(state, index, "ScrollBar")) return c;
    return nullptr;
}

// Returning 0 for null gives the script no result at all rather than a userdata.
int PushControl(lua_State* state, Control* control) {
    if (!control) return 0;
    control->PushToScript(state);
    return 1;
}

int PushColor(lua_State* state, const Renderer::Color& color) {
    LuaScript::PushColor(state, color.r, color.g, color.b, color.a);
    return 1;
}

// Any first argument is handed to LuaScript::ReadColor, whose four components become red, green,
// blue and alpha in that order.
bool ReadColor(lua_State* state, Renderer::Color& out) {
    if (lua_gettop(state) < 1) return false;
    float rgba[4];
    LuaScript::ReadColor(state, 1, rgba);
    out = Renderer::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    return true;
}

}  // namespace ControlScript

namespace {

// The 39 shared entries, SetPosition taking numbers or a table, and the five text and state
// entries make 45, which the static_assert keeps true when either macro changes.
const Script::Method kControlMethods[] = {
    GUI_CONTROL_COMMON_METHODS(Control),
    {"SetPosition", Script::Call<&ControlScript::SetPosition<Control>>},
    GUI_CONTROL_TEXT_AND_STATE_METHODS(Control),
};
static_assert(sizeof(kControlMethods) / sizeof(kControlMethods[0]) == 45, "the Control table has 45 entries");

// Registers the table under the name "Control", the same name ToControl tries first.
const Script::MethodTable<Control> kControlTable("Control", kControlMethods, &Core::ResolveHandle<Control>);

}  // namespace

}  // namespace GUI
