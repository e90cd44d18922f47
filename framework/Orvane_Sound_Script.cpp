// The "Sound" script table (123 entries): the kinds' common block, then the
// sound's own fifteen, "Clone" last. A number argument must be a number (a
// script error otherwise); a setter without its argument does nothing.
#include <vector>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_GameObject_Script.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Orvane_Sound.h"

namespace Orvane {

namespace {

using namespace ScriptArguments;
using Script::HasArguments;
using Script::ToFlag;

// The name comes back as the script's one return value; it is the name the data reported when it
// was set up.
int GetFileName(Sound& sound, lua_State* state) { return PushString(state, sound.GetFileName()); }

// Play(restart): restart is false without an argument.
int Play(Sound& sound, lua_State* state) {
    // The && keeps ToFlag from reading a slot that is not there. Play's result is dropped, so the
    // script gets nothing back and cannot tell whether the source started.
    sound.Play(HasArguments(state, 1) && ToFlag(state, 1));
    return 0;
}

int Stop(Sound& sound, lua_State*) {
    sound.Stop();
    return 0;
}

int Pause(Sound& sound, lua_State*) {
    sound.Pause();
    return 0;
}

int Rewind(Sound& sound, lua_State*) {
    sound.Rewind();
    return 0;
}

int IsPlaying(Sound& sound, lua_State* state) { return PushBoolean(state, sound.IsPlaying()); }

int SetVolume(Sound& sound, lua_State* state) {
    // SetVolume ignores a negative number, so SetVolume(-1) leaves the volume as it was.
    if (HasArguments(state, 1)) sound.SetVolume(CheckFloat(state, 1));
    return 0;
}

int GetVolume(Sound& sound, lua_State* state) { return PushNumber(state, sound.GetVolume()); }

int SetPitch(Sound& sound, lua_State* state) {
    // SetPitch ignores 0 and negative numbers.
    if (HasArguments(state, 1)) sound.SetPitch(CheckFloat(state, 1));
    return 0;
}

int GetPitch(Sound& sound, lua_State* state) { return PushNumber(state, sound.GetPitch()); }

int SetIntensity(Sound& sound, lua_State* state) {
    // There is no range check here; the new intensity becomes the source's reference distance only
    // at the sound's next tick.
    if (HasArguments(state, 1)) sound.SetIntensity(CheckFloat(state, 1));
    return 0;
}

int GetIntensity(Sound& sound, lua_State* state) { return PushNumber(state, sound.GetIntensity()); }

int SetLooping(Sound& sound, lua_State* state) {
    // The value is read as a flag, so any value the script passes counts as true or false and none
    // raises an error.
    if (HasArguments(state, 1)) sound.SetLooping(ToFlag(state, 1));
    return 0;
}

int GetLooping(Sound& sound, lua_State* state) { return PushBoolean(state, sound.GetLooping()); }

int Clone(Sound& sound, lua_State* state) { return ScriptClone(sound, state); }

std::vector<Script::Method> SoundMethods() {
    // The shared block of the kinds comes first and the sound's fifteen are appended after it.
    // With 123 entries in all, the block holds 108, and "Clone" ends up as the last entry.
    std::vector<Script::Method> methods = GetObjectMethodBlock(false);
    methods.push_back({"GetFileName", Script::Call<&GetFileName>});
    methods.push_back({"Play", Script::Call<&Play>});
    methods.push_back({"Stop", Script::Call<&Stop>});
    methods.push_back({"Pause", Script::Call<&Pause>});
    methods.push_back({"Rewind", Script::Call<&Rewind>});
    methods.push_back({"IsPlaying", Script::Call<&IsPlaying>});
    methods.push_back({"SetVolume", Script::Call<&SetVolume>});
    methods.push_back({"GetVolume", Script::Call<&GetVolume>});
    methods.push_back({"SetPitch", Script::Call<&SetPitch>});
    methods.push_back({"GetPitch", Script::Call<&GetPitch>});
    methods.push_back({"SetIntensity", Script::Call<&SetIntensity>});
    methods.push_back({"GetIntensity", Script::Call<&GetIntensity>});
    methods.push_back({"SetLooping", Script::Call<&SetLooping>});
    methods.push_back({"GetLooping", Script::Call<&GetLooping>});
    methods.push_back({"Clone", Script::Call<&Clone>});
    return methods;
}

// This vector is defined before the table because the table takes its data pointer and size.
// Namespace-scope objects in one file are built in the order they are written.
const std::vector<Script::Method> kSoundMethods = SoundMethods();
// ResolveHandle<Sound> turns the handle a script holds back into the Sound that each entry's
// function receives.
const Script::MethodTable<Sound> kSoundTable("Sound", kSoundMethods.data(), kSoundMethods.size(),
                                             &ResolveHandle<Sound>);

}  // namespace

}  // namespace Orvane
