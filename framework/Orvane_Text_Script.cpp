// The "Text" script table (113 entries): the kinds' common block, then
// SetText, GetText, SetHUDObject, IsHUDObject and Clone. The string argument
// must be a string or a number (a script error otherwise); a setter without
// its argument does nothing.
#include <vector>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_GameObject_Script.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Orvane_Text.h"

namespace Orvane {

namespace {

using namespace ScriptArguments;
using Script::HasArguments;
using Script::ToFlag;

int SetText(Text& text, lua_State* state) {
    if (HasArguments(state, 1)) text.SetText(CheckString(state, 1));
    return 0;
}

int GetText(Text& text, lua_State* state) { return PushString(state, text.GetText()); }

int SetHUDObject(Text& text, lua_State* state) {
    if (HasArguments(state, 1)) text.SetHUDObject(ToFlag(state, 1));
    return 0;
}

int IsHUDObject(Text& text, lua_State* state) { return PushBoolean(state, text.IsHUDObject()); }

int Clone(Text& text, lua_State* state) { return ScriptClone(text, state); }

std::vector<Script::Method> TextMethods() {
    std::vector<Script::Method> methods = GetObjectMethodBlock(false);
    methods.push_back({"SetText", Script::Call<&SetText>});
    methods.push_back({"GetText", Script::Call<&GetText>});
    methods.push_back({"SetHUDObject", Script::Call<&SetHUDObject>});
    methods.push_back({"IsHUDObject", Script::Call<&IsHUDObject>});
    methods.push_back({"Clone", Script::Call<&Clone>});
    return methods;
}

const std::vector<Script::Method> kTextMethods = TextMethods();
const Script::MethodTable<Text> kTextTable("Text", kTextMethods.data(), kTextMethods.size(), &ResolveHandle<Text>);

}  // namespace

}  // namespace Orvane
