/*
 * Each template adapts one member of a control class T to a script call that takes the object and
 * the Lua state and returns how many results it pushed, the form Script::Call wraps into a table
 * entry. Setters read their argument from stack index 1 through the readers declared here, which
 * return false on failure so the setter skips its call to T. Getters read T and push one value, or
 * none where there is nothing to give. The macros expand to brace lists that a table's method
 * array splices in, instantiated for that table's own class.
 */
#pragma once
// The script methods every control table shares ("Control", "Form",
// "Button", "RadioButton", "ScrollBar", "TextEdit"), as templates over the
// table's class, and the argument readers of the GUI's tables.
//
// Setters do nothing without their argument, with an argument of the wrong
// kind, or with a number that is not finite; queries push their result.
// GUI_CONTROL_COMMON_METHODS(T) lists the 39 entries all six tables share;
// each table adds SetPosition, SetText, GetText, SetVisible, SetOpacity and
// UpdatePosition as its own entries or as these templates.
#include <lua.hpp>

#include <string>

#include "Gui_Control.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"

namespace GUI {
namespace ControlScript {

// The number at `index` when it is there and finite.
bool ReadNumber(lua_State* state, int index, float& out);
// The string at `index` when it is a string (or a number).
bool ReadString(lua_State* state, int index, std::string& out);
// A control userdata of one of the six control tables, else null; one that
// holds no object is a script error.
Control* ToControl(lua_State* state, int index);
// Pushes a control (nothing for null); returns the result count.
int PushControl(lua_State* state, Control* control);
// Position argument: a vector table, or (with `allowNumbers`) x and y.
bool ReadPosition(lua_State* state, bool allowNumbers, Math::Vector2D& out);
// Both components must be finite; ReadPosition and SetControlSize use it to turn down a vector
// holding NaN or an infinity after it was read.
bool IsFinite(const Math::Vector2D& v);

// Takes x and y as two numbers, or a vector table at index 1 when only one argument is given. With
// two or more arguments both must be finite numbers, so a table followed by a second argument is
// turned down rather than read as a vector.
template <class T>
int SetPosition(T& c, lua_State* state) {
    Math::Vector2D p;
    if (ReadPosition(state, true, p)) c.SetPosition(p);
    return 0;
}
// Reads only a vector table at index 1; any further arguments are ignored, since ReadPosition
// without numbers checks only that a first argument exists.
template <class T>
int SetPositionTable(T& c, lua_State* state) {
    Math::Vector2D p;
    if (ReadPosition(state, false, p)) c.SetPosition(p);
    return 0;
}
// Keeps the other coordinate: a control at (10, 20) given 5 moves to (5, 20). The new point still
// goes through SetPosition, so whatever that method does on a move applies here too.
template <class T>
int SetPositionX(T& c, lua_State* state) {
    float x;
    if (ReadNumber(state, 1, x)) c.SetPosition(Math::Vector2D(x, c.GetPosition().y));
    return 0;
}
// Mirror of SetPositionX: a control at (10, 20) given 7 moves to (10, 7).
template <class T>
int SetPositionY(T& c, lua_State* state) {
    float y;
    if (ReadNumber(state, 1, y)) c.SetPosition(Math::Vector2D(c.GetPosition().x, y));
    return 0;
}
// Pushes the position as a point through LuaScript::PushPoint2D, while GetControlSize pushes width
// and height as a size.
template <class T>
int GetPosition(T& c, lua_State* state) {
    LuaScript::PushPoint2D(state, c.GetPosition().x, c.GetPosition().y);
    return 1;
}
template <class T>
int GetPositionX(T& c, lua_State* state) {
    lua_pushnumber(state, c.GetPosition().x);
    return 1;
}
template <class T>
int GetPositionY(T& c, lua_State* state) {
    lua_pushnumber(state, c.GetPosition().y);
    return 1;
}
// Only finiteness is checked here; zero or negative widths reach T::SetWidth unchanged.
template <class T>
int SetWidth(T& c, lua_State* state) {
    float v;
    if (ReadNumber(state, 1, v)) c.SetWidth(v);
    return 0;
}
template <class T>
int SetHeight(T& c, lua_State* state) {
    float v;
    if (ReadNumber(state, 1, v)) c.SetHeight(v);
    return 0;
}
template <class T>
int GetWidth(T& c, lua_State* state) {
    lua_pushnumber(state, c.GetWidth());
    return 1;
}
template <class T>
int GetHeight(T& c, lua_State* state) {
    lua_pushnumber(state, c.GetHeight());
    return 1;
}
// Checks the argument count itself, since it reads through LuaScript::ReadSize rather than one of
// the readers above; a size with a non-finite component leaves the control as it was.
template <class T>
int SetControlSize(T& c, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    const Math::Vector2D size = LuaScript::ReadSize(state, 1);
    if (IsFinite(size)) c.SetControlSize(size);
    return 0;
}
template <class T>
int GetControlSize(T& c, lua_State* state) {
    LuaScript::PushSize(state, c.GetWidth(), c.GetHeight());
    return 1;
}
// ReadString also takes a number, which arrives as its text, so SetSkin(3) sets the skin named
// "3".
template <class T>
int SetSkin(T& c, lua_State* state) {
    std::string s;
    if (ReadString(state, 1, s)) c.SetSkin(s);
    return 0;
}
// Pushes with the string's length, so a name holding zero bytes comes back whole.
template <class T>
int GetSkin(T& c, lua_State* state) {
    lua_pushlstring(state, c.GetSkin().data(), c.GetSkin().size());
    return 1;
}
template <class T>
int SetText(T& c, lua_State* state) {
    std::string s;
    if (ReadString(state, 1, s)) c.SetText(s);
    return 0;
}
template <class T>
int GetText(T& c, lua_State* state) {
    const std::string& text = c.GetText();
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}
// Any value at index 1 counts, turned into a flag by Script::ToFlag; only a call with no argument
// leaves visibility unchanged.
template <class T>
int SetVisible(T& c, lua_State* state) {
    if (lua_gettop(state) >= 1) c.SetVisible(Script::ToFlag(state, 1));
    return 0;
}
template <class T>
int GetVisible(T& c, lua_State* state) {
    lua_pushboolean(state, c.GetVisible() ? 1 : 0);
    return 1;
}
template <class T>
int SetFont(T& c, lua_State* state) {
    std::string s;
    if (ReadString(state, 1, s)) c.SetFont(s);
    return 0;
}
template <class T>
int GetFont(T& c, lua_State* state) {
    lua_pushlstring(state, c.GetFont().data(), c.GetFont().size());
    return 1;
}
// Colours travel through LuaScript::PushColor and LuaScript::ReadColor as four components, red,
// green, blue and alpha, in that order.
int PushColor(lua_State* state, const Renderer::Color& color);
bool ReadColor(lua_State* state, Renderer::Color& out);
// ReadColor fails only when there is no argument, so any first argument is passed to
// LuaScript::ReadColor and its result applied.
template <class T>
int SetModulationColor(T& c, lua_State* state) {
    Renderer::Color color;
    if (ReadColor(state, color)) c.SetModulationColor(color);
    return 0;
}
template <class T>
int GetModulationColor(T& c, lua_State* state) {
    return PushColor(state, c.GetModulationColor());
}
template <class T>
int SetTextModulationColor(T& c, lua_State* state) {
    Renderer::Color color;
    if (ReadColor(state, color)) c.SetTextModulationColor(color);
    return 0;
}
template <class T>
int GetTextModulationColor(T& c, lua_State* state) {
    return PushColor(state, c.GetTextModulationColor());
}
template <class T>
int SetOpacity(T& c, lua_State* state) {
    float v;
    if (ReadNumber(state, 1, v)) c.SetOpacity(v);
    return 0;
}
template <class T>
int GetOpacity(T& c, lua_State* state) {
    lua_pushnumber(state, c.GetOpacity());
    return 1;
}
// Like SetVisible and SetTabStop, takes any first argument through Script::ToFlag and does nothing
// only when there is none.
template <class T>
int SetEnabled(T& c, lua_State* state) {
    if (lua_gettop(state) >= 1) c.SetEnabled(Script::ToFlag(state, 1));
    return 0;
}
template <class T>
int GetEnabled(T& c, lua_State* state) {
    lua_pushboolean(state, c.GetEnabled() ? 1 : 0);
    return 1;
}
template <class T>
int SetName(T& c, lua_State* state) {
    std::string s;
    if (ReadString(state, 1, s)) c.SetName(s);
    return 0;
}
template <class T>
int GetName(T& c, lua_State* state) {
    lua_pushlstring(state, c.GetName().data(), c.GetName().size());
    return 1;
}
template <class T>
int SetTabStop(T& c, lua_State* state) {
    if (lua_gettop(state) >= 1) c.SetTabStop(Script::ToFlag(state, 1));
    return 0;
}
template <class T>
int GetTabStop(T& c, lua_State* state) {
    lua_pushboolean(state, c.GetTabStop() ? 1 : 0);
    return 1;
}
// Needs a number, or a string Lua can read as one, at index 1; the conversion to a 32-bit index is
// left to Script::TruncateToInt32.
template <class T>
int SetTabIndex(T& c, lua_State* state) {
    if (lua_gettop(state) >= 1 && lua_isnumber(state, 1))
        c.SetTabIndex(Script::TruncateToInt32(lua_tonumber(state, 1)));
    return 0;
}
template <class T>
int GetTabIndex(T& c, lua_State* state) {
    lua_pushnumber(state, c.GetTabIndex());
    return 1;
}
// Takes no arguments; whatever the script passes is ignored.
template <class T>
int Destroy(T& c, lua_State*) {
    c.Destroy();
    return 0;
}
// Wraps the rectangle in NRectangle, whose PushToScript hands it to the script; GetClientRectangle
// does the same with the client rectangle.
template <class T>
int GetRectangle(T& c, lua_State* state) {
    NRectangle(c.GetRectangle()).PushToScript(state);
    return 1;
}
template <class T>
int GetClientRectangle(T& c, lua_State* state) {
    NRectangle(c.GetClientRectangle()).PushToScript(state);
    return 1;
}
template <class T>
int GetFocused(T& c, lua_State* state) {
    lua_pushboolean(state, c.GetFocused() ? 1 : 0);
    return 1;
}
// When Script::ToCoreObjectArgument yields null the current user data stays, so this setter never
// clears it.
template <class T>
int SetUserData(T& c, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    if (Core::Object* object = Script::ToCoreObjectArgument(state, 1)) c.SetUserData(object);
    return 0;
}
// Returns no result when there is no user data, so a script reading it gets nil.
template <class T>
int GetUserData(T& c, lua_State* state) {
    if (!c.GetUserData()) return 0;
    c.GetUserData()->PushToScript(state);
    return 1;
}
// ToControl may give null for an argument of no control table, and that null reaches
// WouldCloseCycle and AddControl as it is. When WouldCloseCycle reports a cycle, luaL_error raises
// a Lua error and does not return, so AddControl runs only for children that pass the check.
template <class T>
int AddControl(T& c, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    Control* child = ToControl(state, 1);
    if (c.WouldCloseCycle(child))
        return luaL_error(state, "AddControl: the control to add already holds this one; the tree would be a cycle");
    c.AddControl(child);
    return 0;
}
// Only an actual number selects by index; a numeric string such as "2" is looked up as a name
// through FindControl. A missing control, or an argument that is neither, pushes nothing.
template <class T>
int GetControl(T& c, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    if (lua_type(state, 1) == LUA_TNUMBER)
        return PushControl(state, c.GetControl(Script::TruncateToInt32(lua_tonumber(state, 1))));
    std::string name;
    if (ReadString(state, 1, name)) return PushControl(state, c.FindControl(name));
    return 0;
}
// A control without a parent gives the script no result.
template <class T>
int GetParent(T& c, lua_State* state) {
    return PushControl(state, c.GetParent());
}
template <class T>
int GetControlsCount(T& c, lua_State* state) {
    lua_pushnumber(state, c.GetControlsCount());
    return 1;
}
template <class T>
int UpdatePosition(T& c, lua_State*) {
    c.UpdatePosition();
    return 0;
}

}  // namespace ControlScript
}  // namespace GUI

// The 39 entries of the six control tables that behave alike.
#define GUI_CONTROL_COMMON_METHODS(T)                                                                 \
    {"SetPositionX", ::Script::Call<&::GUI::ControlScript::SetPositionX<T>>},                         \
        {"SetPositionY", ::Script::Call<&::GUI::ControlScript::SetPositionY<T>>},                     \
        {"GetPosition", ::Script::Call<&::GUI::ControlScript::GetPosition<T>>},                       \
        {"GetPositionX", ::Script::Call<&::GUI::ControlScript::GetPositionX<T>>},                     \
        {"GetPositionY", ::Script::Call<&::GUI::ControlScript::GetPositionY<T>>},                     \
        {"SetWidth", ::Script::Call<&::GUI::ControlScript::SetWidth<T>>},                             \
        {"GetWidth", ::Script::Call<&::GUI::ControlScript::GetWidth<T>>},                             \
        {"SetHeight", ::Script::Call<&::GUI::ControlScript::SetHeight<T>>},                           \
        {"GetHeight", ::Script::Call<&::GUI::ControlScript::GetHeight<T>>},                           \
        {"SetControlSize", ::Script::Call<&::GUI::ControlScript::SetControlSize<T>>},                 \
        {"GetControlSize", ::Script::Call<&::GUI::ControlScript::GetControlSize<T>>},                 \
        {"SetSkin", ::Script::Call<&::GUI::ControlScript::SetSkin<T>>},                               \
        {"GetSkin", ::Script::Call<&::GUI::ControlScript::GetSkin<T>>},                               \
        {"GetVisible", ::Script::Call<&::GUI::ControlScript::GetVisible<T>>},                         \
        {"SetFont", ::Script::Call<&::GUI::ControlScript::SetFont<T>>},                               \
        {"GetFont", ::Script::Call<&::GUI::ControlScript::GetFont<T>>},                               \
        {"SetModulationColor", ::Script::Call<&::GUI::ControlScript::SetModulationColor<T>>},         \
        {"GetModulationColor", ::Script::Call<&::GUI::ControlScript::GetModulationColor<T>>},         \
        {"SetTextModulationColor", ::Script::Call<&::GUI::ControlScript::SetTextModulationColor<T>>}, \
        {"GetTextModulationColor", ::Script::Call<&::GUI::ControlScript::GetTextModulationColor<T>>}, \
        {"GetOpacity", ::Script::Call<&::GUI::ControlScript::GetOpacity<T>>},                         \
        {"SetEnabled", ::Script::Call<&::GUI::ControlScript::SetEnabled<T>>},                         \
        {"GetEnabled", ::Script::Call<&::GUI::ControlScript::GetEnabled<T>>},                         \
        {"SetName", ::Script::Call<&::GUI::ControlScript::SetName<T>>},                               \
        {"GetName", ::Script::Call<&::GUI::ControlScript::GetName<T>>},                               \
        {"SetTabStop", ::Script::Call<&::GUI::ControlScript::SetTabStop<T>>},                         \
        {"GetTabStop", ::Script::Call<&::GUI::ControlScript::GetTabStop<T>>},                         \
        {"SetTabIndex", ::Script::Call<&::GUI::ControlScript::SetTabIndex<T>>},                       \
        {"GetTabIndex", ::Script::Call<&::GUI::ControlScript::GetTabIndex<T>>},                       \
        {"Destroy", ::Script::Call<&::GUI::ControlScript::Destroy<T>>},                               \
        {"GetRectangle", ::Script::Call<&::GUI::ControlScript::GetRectangle<T>>},                     \
        {"GetClientRectangle", ::Script::Call<&::GUI::ControlScript::GetClientRectangle<T>>},         \
        {"GetFocused", ::Script::Call<&::GUI::ControlScript::GetFocused<T>>},                         \
        {"SetUserData", ::Script::Call<&::GUI::ControlScript::SetUserData<T>>},                       \
        {"GetUserData", ::Script::Call<&::GUI::ControlScript::GetUserData<T>>},                       \
        {"AddControl", ::Script::Call<&::GUI::ControlScript::AddControl<T>>},                         \
        {"GetControl", ::Script::Call<&::GUI::ControlScript::GetControl<T>>},                         \
        {"GetParent", ::Script::Call<&::GUI::ControlScript::GetParent<T>>}, {                         \
        "GetControlsCount", ::Script::Call<&::GUI::ControlScript::GetControlsCount<T>>                \
    }

// SetText, GetText, SetVisible, SetOpacity and UpdatePosition as the
// control table has them (the sixth shared behaviour, SetPosition, differs
// in which arguments it takes).
#define GUI_CONTROL_TEXT_AND_STATE_METHODS(T)                                      \
    {"SetText", ::Script::Call<&::GUI::ControlScript::SetText<T>>},                \
        {"GetText", ::Script::Call<&::GUI::ControlScript::GetText<T>>},            \
        {"SetVisible", ::Script::Call<&::GUI::ControlScript::SetVisible<T>>},      \
        {"SetOpacity", ::Script::Call<&::GUI::ControlScript::SetOpacity<T>>}, {    \
        "UpdatePosition", ::Script::Call<&::GUI::ControlScript::UpdatePosition<T>> \
    }
