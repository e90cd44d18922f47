// The "Level" script table (21 entries). Numbers and strings are checked (a
// wrong value is a script error); tables and objects are tested first, and
// a wrong one, or too few arguments, makes an entry do nothing and return
// nothing.
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_GameObject.h"
#include "Orvane_Jukebox.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Orvane_Viewport.h"

namespace Orvane {

// As with layers, the script holds a handle, and kLevelTable resolves it through
// ResolveHandle<Level>.
void Level::PushToScript(lua_State* state) { PushHandle(state, handle_, "Level"); }

namespace {

using namespace ScriptArguments;
using Script::CheckInteger;
using Script::HasArguments;
using Script::ToFlag;

// The engine object of class T a userdata argument names, or null.
template <class T>
T* ObjectArgument(lua_State* state, int index) {
    // A value that is not userdata gives null before any object lookup is tried.
    if (!HasArguments(state, index) || !lua_isuserdata(state, index)) return nullptr;
    return dynamic_cast<T*>(Script::ToCoreObjectArgument(state, index));
}

// Without a level script there is no function to call: no results.
int ObjectFunction(Level& level, lua_State* state) {
    LuaScript* script = level.GetScript();
    // With a script, its ObjectFunction runs, and the number of results it reports is passed on.
    return script ? script->ObjectFunction(state) : 0;
}

int AddManagedObject(Level& level, lua_State* state) {
    // Two arguments are needed: an object and a name. An argument that is not an object is
    // ignored, and a non-string name is a script error.
    if (!HasArguments(state, 2)) return 0;
    if (Core::Object* object = ObjectArgument<Core::Object>(state, 1)) {
        // The result of AddManagedObject is not reported to the script.
        level.AddManagedObject(object, CheckString(state, 2));
    }
    return 0;
}

int GetName(Level& level, lua_State* state) { return PushString(state, level.GetName()); }

int AddLayer(Level& level, lua_State* state) {
    // A wrong or missing argument gives null, which Level::AddLayer refuses.
    level.AddLayer(ObjectArgument<Layer>(state, 1));
    return 0;
}

int GetLayersCount(Level& level, lua_State* state) { return PushNumber(state, level.GetLayersCount()); }

// A number is an index, a string a name; no result when none is found.
template <class T>
int PushFound(lua_State* state, T* (Level::*byIndex)(int32_t) const, T* (Level::*byName)(const std::string&) const,
              const Level& level) {
    if (!HasArguments(state, 1)) return 0;
    // Only an actual number is an index. The string "2" is looked up as a name, and any other type
    // fails in CheckString.
    T* found = lua_type(state, 1) == LUA_TNUMBER ? (level.*byIndex)(CheckInteger(state, 1))
                                                 : (level.*byName)(CheckString(state, 1));
    // An index out of range or an unknown name gives no result instead of nil.
    if (!found) return 0;
    found->PushToScript(state);
    return 1;
}

int GetLayer(Level& level, lua_State* state) {
    return PushFound<Layer>(state, &Level::GetLayer, &Level::GetLayerByName, level);
}

int AddViewport(Level& level, lua_State* state) {
    level.AddViewport(ObjectArgument<Viewport>(state, 1));
    return 0;
}

int RemoveViewport(Level& level, lua_State* state) {
    // An argument that is not a viewport leaves the list unchanged.
    if (Viewport* viewport = ObjectArgument<Viewport>(state, 1)) level.RemoveViewport(viewport);
    return 0;
}

int GetViewportsCount(Level& level, lua_State* state) { return PushNumber(state, level.GetViewportsCount()); }

int GetViewport(Level& level, lua_State* state) {
    return PushFound<Viewport>(state, &Level::GetViewport, &Level::GetViewportByName, level);
}

int CreateJukeBox(Level& level, lua_State* state) {
    // Nothing is created here: an existing juke box argument is set on the level, and any other
    // value is ignored.
    if (JukeBox* jukeBox = ObjectArgument<JukeBox>(state, 1)) level.SetJukeBox(jukeBox);
    return 0;
}

// Nil when the level has no juke box.
int GetJukeBox(Level& level, lua_State* state) { return PushObjectOrNil(state, level.GetJukeBox()); }

int GetClearBackBuffer(Level& level, lua_State* state) { return PushBoolean(state, level.GetClearBackBuffer()); }

int SetClearColor(Level& level, lua_State* state) {
    float rgba[4];
    // A table that does not read as four components leaves the clear colour unchanged.
    if (ReadTableColor(state, 1, rgba)) level.SetClearColor(Renderer::Color(rgba[0], rgba[1], rgba[2], rgba[3]));
    return 0;
}

int GetClearColor(Level& level, lua_State* state) {
    const Renderer::Color& color = level.GetClearColor();
    // The colour goes out as its four components in r, g, b, a order.
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    return PushColor(state, rgba);
}

int GetGameObjectsByName(Level& level, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    std::vector<GameObject*> objects;
    // The name is checked as a string; a non-string is a script error.
    level.GetGameObjectsByName(CheckString(state, 1), objects);
    return PushObjectList(state, objects);
}

// All objects, or those of a name.
int GetGameObjects(Level& level, lua_State* state) {
    // Any first argument makes this a search by name, so GetGameObjects("x") behaves like
    // GetGameObjectsByName("x").
    if (HasArguments(state, 1)) return GetGameObjectsByName(level, state);
    std::vector<GameObject*> objects;
    level.GetGameObjects(objects);
    return PushObjectList(state, objects);
}

int RunScript(Level& level, lua_State*) {
    // The script gets no result either way, even when nothing could be run.
    level.AttachScript();
    return 0;
}

// "SetScript" only stores the file name; "RunScript" then loads and starts the file, so scripts
// call them in that order.
const Script::Method kLevelMethods[] = {
    {"ObjectFunction", Script::Call<&ObjectFunction>},
    {"AddManagedObject", Script::Call<&AddManagedObject>},
    {"SetName", Script::Setter<&Level::SetName>},
    {"GetName", Script::Call<&GetName>},
    {"AddLayer", Script::Call<&AddLayer>},
    {"GetLayersCount", Script::Call<&GetLayersCount>},
    {"GetLayer", Script::Call<&GetLayer>},
    {"AddViewport", Script::Call<&AddViewport>},
    {"RemoveViewport", Script::Call<&RemoveViewport>},
    {"GetViewportsCount", Script::Call<&GetViewportsCount>},
    {"GetViewport", Script::Call<&GetViewport>},
    {"CreateJukeBox", Script::Call<&CreateJukeBox>},
    {"GetJukeBox", Script::Call<&GetJukeBox>},
    {"SetClearBackBuffer", Script::Setter<&Level::SetClearBackBuffer>},
    {"GetClearBackBuffer", Script::Call<&GetClearBackBuffer>},
    {"SetClearColor", Script::Call<&SetClearColor>},
    {"GetClearColor", Script::Call<&GetClearColor>},
    {"GetGameObjects", Script::Call<&GetGameObjects>},
    {"GetGameObjectsByName", Script::Call<&GetGameObjectsByName>},
    {"SetScript", Script::Setter<&Level::SetScriptFileName>},
    {"RunScript", Script::Call<&RunScript>},
};

// Registered under "Level", the type name PushToScript gives its handles.
const Script::MethodTable<Level> kLevelTable("Level", kLevelMethods, &ResolveHandle<Level>);

}  // namespace

}  // namespace Orvane
