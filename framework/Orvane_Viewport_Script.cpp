// The "Viewport" script table (20 entries). Numbers, integers and strings
// are checked (a wrong value is a script error); tables and objects are
// tested first, and a wrong one, or too few arguments, makes an entry do
// nothing. Numbers become integers truncated toward zero.
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_Camera.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Orvane_Viewport.h"

namespace Orvane {

// Scripts get the handle, not the object, so the viewport is found again through the handle on
// every call.
void Viewport::PushToScript(lua_State* state) { PushHandle(state, handle_, "Viewport"); }

namespace {

using namespace ScriptArguments;
using Script::CheckInteger;
using Script::HasArguments;

int GetWidth(Viewport& viewport, lua_State* state) { return PushNumber(state, viewport.GetWidth()); }
int GetHeight(Viewport& viewport, lua_State* state) { return PushNumber(state, viewport.GetHeight()); }

// All four arguments are required; each is checked, so a non-number is a script error.
int Set(Viewport& viewport, lua_State* state) {
    if (!HasArguments(state, 4)) return 0;
    viewport.Set(CheckInteger(state, 1), CheckInteger(state, 2), CheckInteger(state, 3), CheckInteger(state, 4));
    return 0;
}

// Pushes four numbers in the order x, y, width, height and reads no argument.
int Get(Viewport& viewport, lua_State* state) {
    for (int32_t value : {viewport.GetX(), viewport.GetY(), viewport.GetWidth(), viewport.GetHeight()}) {
        lua_pushnumber(state, value);
    }
    return 4;
}

// A point table is tried first; its coordinates are truncated toward zero, so 10.7 and -3.2 give
// 10 and -3.
int SetPosition(Viewport& viewport, lua_State* state) {
    Math::Vector2D point;
    if (ReadTablePoint(state, 1, point)) {
        viewport.SetPosition(Script::TruncateToInt32(point.x), Script::TruncateToInt32(point.y));
    } else if (HasArguments(state, 2)) {
        viewport.SetPosition(CheckInteger(state, 1), CheckInteger(state, 2));
    }
    return 0;
}

// The other coordinate is kept, and Set bounds the new one.
int SetPositionX(Viewport& viewport, lua_State* state) {
    if (HasArguments(state, 1)) viewport.SetPosition(CheckInteger(state, 1), viewport.GetY());
    return 0;
}

int SetPositionY(Viewport& viewport, lua_State* state) {
    if (HasArguments(state, 1)) viewport.SetPosition(viewport.GetX(), CheckInteger(state, 1));
    return 0;
}

// Returns one point built from the integer position, unlike GetPositionX and GetPositionY, which
// return numbers.
int GetPosition(Viewport& viewport, lua_State* state) {
    LuaScript::PushPoint2D(state, static_cast<float>(viewport.GetX()), static_cast<float>(viewport.GetY()));
    return 1;
}

int GetPositionX(Viewport& viewport, lua_State* state) { return PushNumber(state, viewport.GetX()); }
int GetPositionY(Viewport& viewport, lua_State* state) { return PushNumber(state, viewport.GetY()); }

int SetClearColor(Viewport& viewport, lua_State* state) {
    float rgba[4];
    // A value that is not a colour table leaves the clear colour unchanged.
    if (ReadTableColor(state, 1, rgba)) viewport.SetClearColor(Renderer::Color(rgba[0], rgba[1], rgba[2], rgba[3]));
    return 0;
}

int GetClearColor(Viewport& viewport, lua_State* state) {
    const Renderer::Color& color = viewport.GetClearColor();
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    return PushColor(state, rgba);
}

// Only a camera object: the view needs its engine camera.
int SetCamera(Viewport& viewport, lua_State* state) {
    // The userdata test comes before the object lookup, so numbers, tables and nil are ignored; no
    // script call clears the camera.
    if (!HasArguments(state, 1) || !lua_isuserdata(state, 1)) return 0;
    // A core object that is not a camera is ignored too.
    if (auto* camera = dynamic_cast<Camera*>(Script::ToCoreObjectArgument(state, 1))) viewport.SetCamera(camera);
    return 0;
}

int GetCamera(Viewport& viewport, lua_State* state) {
    Camera* camera = viewport.GetCamera();
    // With no camera, or a camera that is gone, the script receives no value.
    if (!camera) return 0;
    camera->PushToScript(state);
    return 1;
}

int GetName(Viewport& viewport, lua_State* state) { return PushString(state, viewport.GetName()); }

int GetBackground(Viewport& viewport, lua_State* state) { return PushString(state, viewport.GetBackground()); }

// The list has twenty entries; the Setter entries pass their argument straight to the member.
const Script::Method kViewportMethods[] = {
    {"GetWidth", Script::Call<&GetWidth>},
    {"GetHeight", Script::Call<&GetHeight>},
    {"Set", Script::Call<&Set>},
    {"Get", Script::Call<&Get>},
    {"SetWidth", Script::Setter<&Viewport::SetWidth>},
    {"SetHeight", Script::Setter<&Viewport::SetHeight>},
    {"SetPosition", Script::Call<&SetPosition>},
    {"SetPositionX", Script::Call<&SetPositionX>},
    {"SetPositionY", Script::Call<&SetPositionY>},
    {"GetPosition", Script::Call<&GetPosition>},
    {"GetPositionX", Script::Call<&GetPositionX>},
    {"GetPositionY", Script::Call<&GetPositionY>},
    {"SetClearColor", Script::Call<&SetClearColor>},
    {"GetClearColor", Script::Call<&GetClearColor>},
    {"SetCamera", Script::Call<&SetCamera>},
    {"GetCamera", Script::Call<&GetCamera>},
    {"SetName", Script::Setter<&Viewport::SetName>},
    {"GetName", Script::Call<&GetName>},
    {"SetBackground", Script::Setter<&Viewport::SetBackground>},
    {"GetBackground", Script::Call<&GetBackground>},
};

// ResolveHandle<Viewport> turns the handle pushed by PushToScript back into the viewport for each
// call.
const Script::MethodTable<Viewport> kViewportTable("Viewport", kViewportMethods, &ResolveHandle<Viewport>);

}  // namespace

}  // namespace Orvane
