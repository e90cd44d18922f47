// The script table "NRectangle". Scripts get rectangles as copies they own
// (GetRectangle of the controls); "Intersect" also serves as a table
// function: rect:Intersect(a, b) and a.Intersect(a, b) both give the
// intersection of a and b as a new rectangle, valid or not.
#include "Gui_Control_Script.h"
#include "Gui_Rectangle.h"

namespace GUI {

namespace {

constexpr const char* kName = "NRectangle";

// Registered as "LuaZeroize". It sets all four fields to zero, which IsValid then reports as
// invalid.
int Zeroize(NRectangle& r, lua_State*) {
    r = NRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    return 0;
}

// Argument 1 is read as a point. With no arguments, or a point that IsFinite rejects, the position
// is left as it was.
int SetPosition(NRectangle& r, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    const Math::Vector2D p = LuaScript::ReadPoint2D(state, 1);
    if (ControlScript::IsFinite(p)) r.SetPosition(p);
    return 0;
}

int GetPosition(NRectangle& r, lua_State* state) {
    LuaScript::PushPoint2D(state, r.x, r.y);
    return 1;
}

// Width and height change together or not at all. A finite negative size is stored as given.
int SetSize(NRectangle& r, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    const Math::Vector2D size = LuaScript::ReadSize(state, 1);
    if (!ControlScript::IsFinite(size)) return 0;
    r.width = size.x;
    r.height = size.y;
    return 0;
}

int GetSize(NRectangle& r, lua_State* state) {
    LuaScript::PushSize(state, r.width, r.height);
    return 1;
}

// One template serves SetLeft, SetBottom, SetWidth and SetHeight through a pointer to the float
// member. When ReadNumber fails, the field keeps its value.
template <float NRectangle::*Field>
int SetField(NRectangle& r, lua_State* state) {
    float v;
    if (ControlScript::ReadNumber(state, 1, v)) r.*Field = v;
    return 0;
}

template <float NRectangle::*Field>
int GetField(NRectangle& r, lua_State* state) {
    lua_pushnumber(state, r.*Field);
    return 1;
}

int GetRight(NRectangle& r, lua_State* state) {
    lua_pushnumber(state, r.GetRight());
    return 1;
}

int GetTop(NRectangle& r, lua_State* state) {
    lua_pushnumber(state, r.GetTop());
    return 1;
}

// Both coordinates must read as numbers, otherwise no value is returned instead of false. Edges
// count as inside.
int IsInside(NRectangle& r, lua_State* state) {
    float x, y;
    if (!ControlScript::ReadNumber(state, 1, x) || !ControlScript::ReadNumber(state, 2, y)) return 0;
    lua_pushboolean(state, r.IsInside(x, y) ? 1 : 0);
    return 1;
}

int IsValid(NRectangle& r, lua_State* state) {
    lua_pushboolean(state, r.IsValid() ? 1 : 0);
    return 1;
}

// Moves the rectangle without changing its size. Either both offsets are applied or neither is.
int Translate(NRectangle& r, lua_State* state) {
    float dx, dy;
    if (!ControlScript::ReadNumber(state, 1, dx) || !ControlScript::ReadNumber(state, 2, dy)) return 0;
    r.x += dx;
    r.y += dy;
    return 0;
}

// With two or more arguments, the operands are arguments 1 and 2 and the receiver is ignored. With
// one, they are the receiver and argument 1. A fresh NRectangle is pushed even when the overlap is
// invalid, so scripts must call IsValid themselves.
int Intersect(NRectangle& receiver, lua_State* state) {
    const int count = lua_gettop(state);
    if (count < 1) return 0;
    const NRectangle& a = count >= 2 ? *Script::CheckObject<NRectangle>(state, 1, kName) : receiver;
    const NRectangle& b = *Script::CheckObject<NRectangle>(state, count >= 2 ? 2 : 1, kName);
    NRectangle out;
    NRectangle::Intersect(out, a, b);
    out.PushToScript(state);
    return 1;
}

// The names scripts call, each bound through Script::Call to a function that gets the rectangle
// and the state.
const Script::Method kRectangleMethods[] = {
    {"LuaZeroize", Script::Call<&Zeroize>},
    {"SetPosition", Script::Call<&SetPosition>},
    {"GetPosition", Script::Call<&GetPosition>},
    {"SetSize", Script::Call<&SetSize>},
    {"GetSize", Script::Call<&GetSize>},
    {"SetLeft", Script::Call<&SetField<&NRectangle::x>>},
    {"GetLeft", Script::Call<&GetField<&NRectangle::x>>},
    {"SetBottom", Script::Call<&SetField<&NRectangle::y>>},
    {"GetBottom", Script::Call<&GetField<&NRectangle::y>>},
    {"SetWidth", Script::Call<&SetField<&NRectangle::width>>},
    {"GetWidth", Script::Call<&GetField<&NRectangle::width>>},
    {"SetHeight", Script::Call<&SetField<&NRectangle::height>>},
    {"GetHeight", Script::Call<&GetField<&NRectangle::height>>},
    {"GetRight", Script::Call<&GetRight>},
    {"GetTop", Script::Call<&GetTop>},
    {"IsInside", Script::Call<&IsInside>},
    {"IsValid", Script::Call<&IsValid>},
    {"Translate", Script::Call<&Translate>},
    {"Intersect", Script::Call<&Intersect>},
};
// Pins the entry count, so adding or removing an entry without updating this number stops the
// build.
static_assert(sizeof(kRectangleMethods) / sizeof(kRectangleMethods[0]) == 19, "the NRectangle table has 19 entries");

// The table name is the same string as kName and as the metatable name passed by
// NRectangle::PushToScript.
const Script::MethodTable<NRectangle> kRectangleTable("NRectangle", kRectangleMethods, Script::kByCopy);

}  // namespace

}  // namespace GUI
