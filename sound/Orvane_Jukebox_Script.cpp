// Script table "JukeBox" (17 methods). A method called without its required
// argument does nothing and returns nothing.
#include <cmath>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_Jukebox.h"

namespace Orvane {

// Every push of this juke box goes through its one handle_ member; the table at the end of this
// file turns such handles back into the JukeBox.
void JukeBox::PushToScript(lua_State* state) { handle_.Push(state, this, "JukeBox"); }

namespace {

using Script::HasArguments;

using Script::CheckFloat;

// Without an argument the index is -1, which is outside any list, so PlayTrack starts the first
// track or, with shuffle on, a random unplayed one. Its result is dropped, so the script gets
// nothing back.
int PlayMusic(JukeBox& box, lua_State* state) {
    box.PlayTrack(HasArguments(state, 1) ? Script::CheckInteger(state, 1) : -1);
    return 0;
}

// With a name, pushes false for an unknown one. Without a name, nothing is pushed, not even false.
int SetCurrentPlaylist(JukeBox& box, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    lua_pushboolean(state, box.SelectPlaylist(Script::CheckString(state, 1)) ? 1 : 0);
    return 1;
}

int StopMusic(JukeBox& box, lua_State*) {
    box.StopMusic();
    return 0;
}

int PauseMusic(JukeBox& box, lua_State*) {
    box.PauseMusic();
    return 0;
}

int RewindMusic(JukeBox& box, lua_State*) {
    box.RewindMusic();
    return 0;
}

int IsPlaying(JukeBox& box, lua_State* state) {
    lua_pushboolean(state, box.IsPlaying() ? 1 : 0);
    return 1;
}

// The fade time defaults to 0, which sets the gain at once. For example, SetMusicVolume(0.5) jumps
// to 0.5, while SetMusicVolume(0.5, 2) ramps there over two seconds.
int SetMusicVolume(JukeBox& box, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    const float volume = CheckFloat(state, 1);
    box.SetVolume(volume, HasArguments(state, 2) ? CheckFloat(state, 2) : 0.0f);
    return 0;
}

// Reports the current source's gain rather than the target volume, so during a fade it lies
// between the two. It is 0 without a current track.
int GetMusicVolume(JukeBox& box, lua_State* state) {
    lua_pushnumber(state, box.GetMusicVolume());
    return 1;
}

int GetRepeat(JukeBox& box, lua_State* state) {
    lua_pushboolean(state, box.GetRepeat() ? 1 : 0);
    return 1;
}

int GetShuffle(JukeBox& box, lua_State* state) {
    lua_pushboolean(state, box.GetShuffle() ? 1 : 0);
    return 1;
}

int GetFadeTime(JukeBox& box, lua_State* state) {
    lua_pushnumber(state, box.GetFadeTime());
    return 1;
}

// Starts at the juke box's initial -1 until a track is chosen.
int GetCurrentTrack(JukeBox& box, lua_State* state) {
    lua_pushinteger(state, box.GetCurrentTrack());
    return 1;
}

int NextTrack(JukeBox& box, lua_State*) {
    box.NextTrack();
    return 0;
}

int PreviousTrack(JukeBox& box, lua_State*) {
    box.PreviousTrack();
    return 0;
}

// The three setters bind straight to the member functions through Script::Setter; every other
// entry goes through a wrapper above.
const Script::Method kJukeBoxMethods[] = {
    {"PlayMusic", Script::Call<&PlayMusic>},
    {"SetCurrentPlaylist", Script::Call<&SetCurrentPlaylist>},
    {"StopMusic", Script::Call<&StopMusic>},
    {"PauseMusic", Script::Call<&PauseMusic>},
    {"RewindMusic", Script::Call<&RewindMusic>},
    {"IsPlaying", Script::Call<&IsPlaying>},
    {"SetMusicVolume", Script::Call<&SetMusicVolume>},
    {"GetMusicVolume", Script::Call<&GetMusicVolume>},
    {"SetRepeat", Script::Setter<&JukeBox::SetRepeat>},
    {"GetRepeat", Script::Call<&GetRepeat>},
    {"SetShuffle", Script::Setter<&JukeBox::SetShuffle>},
    {"GetShuffle", Script::Call<&GetShuffle>},
    {"SetFadeTime", Script::Setter<&JukeBox::SetFadeTime>},
    {"GetFadeTime", Script::Call<&GetFadeTime>},
    {"GetCurrentTrack", Script::Call<&GetCurrentTrack>},
    {"NextTrack", Script::Call<&NextTrack>},
    {"PreviousTrack", Script::Call<&PreviousTrack>},
};

// Registered under "JukeBox", the same name PushToScript pushes with, so that pushed values find
// these methods.
const Script::MethodTable<JukeBox> kJukeBoxTable("JukeBox", kJukeBoxMethods, &Core::ResolveHandle<JukeBox>);

}  // namespace

}  // namespace Orvane
