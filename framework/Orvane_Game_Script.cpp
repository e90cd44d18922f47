// The "Game" script table (60 entries). The game is pushed by handle, so a
// script that kept it past the game's end gets a script error. Numbers and strings are checked (a wrong
// value is a script error); too few arguments make an entry do nothing and
// return nothing; an argument that must be an object and is not is
// ignored.
#include "Collision_CollisionActor.h"
#include "Collision_Engine.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_Game.h"
#include "Orvane_Level.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "PAL_Window.h"
#include "Physics_Engine.h"

namespace Orvane {

// The "Game" name ties the pushed handle to kGameTable below, whose ResolveHandle<Game> turns it
// back into the game when an entry is called.
void Game::PushToScript(lua_State* state) { handle_.Push(state, this, "Game"); }

namespace {

using namespace ScriptArguments;
using Script::CheckInteger;
using Script::HasArguments;
using Script::ToFlag;

// A new table of names under the keys 1 to n, or nothing for none.
int PushNamesOrNothing(lua_State* state, const std::vector<std::string>& names) {
    // An empty list gives the script no result at all, so it reads nil rather than an empty table.
    if (names.empty()) return 0;
    lua_createtable(state, static_cast<int>(names.size()), 0);
    int n = 0;
    for (const std::string& name : names) {
        PushString(state, name);
        // The pre-increment numbers keys from 1: names {"a", "b"} become t[1] = "a" and t[2] =
        // "b"; lua_rawseti pops each string into the table at -2.
        lua_rawseti(state, -2, ++n);
    }
    return 1;
}

// The game makes no script of its own: nothing to call.
int ObjectFunction(Game&, lua_State*) { return 0; }

int SetTitle(Game& game, lua_State* state) {
    if (HasArguments(state, 1)) game.SetTitle(CheckString(state, 1));
    return 0;
}
int GetTitle(Game& game, lua_State* state) { return PushString(state, game.GetTitle()); }
int SetIcon(Game& game, lua_State* state) {
    if (HasArguments(state, 1)) game.SetIcon(CheckString(state, 1));
    return 0;
}
int GetIcon(Game& game, lua_State* state) { return PushString(state, game.GetIcon()); }
int GetDirectory(Game& game, lua_State* state) { return PushString(state, game.GetDirectory()); }
int GetExecutableName(Game& game, lua_State* state) { return PushString(state, game.GetExecutableName()); }
int GetExecutableNameNoExtension(Game& game, lua_State* state) {
    return PushString(state, game.GetExecutableNameNoExtension());
}
// PushObjectOrNil gives nil when the game reports no current level, else the level's object.
int GetCurrentLevel(Game& game, lua_State* state) { return PushObjectOrNil(state, game.GetCurrentLevel()); }
int GetCurrentLevelIndex(Game& game, lua_State* state) { return PushNumber(state, game.GetCurrentLevelIndex()); }
int GetLevelsCount(Game& game, lua_State* state) { return PushNumber(state, game.GetLevelsCount()); }

// A number is an index (a negative one is no index), anything else a name.
int GoToLevel(Game& game, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // lua_type tests the real type, so the string "2" is a level name, not index 2; a number -1
    // casts to 4294967295.
    if (lua_type(state, 1) == LUA_TNUMBER)
        game.GoToLevel(static_cast<uint32_t>(CheckInteger(state, 1)));
    else
        game.GoToLevelByName(CheckString(state, 1));
    return 0;
}

// Adapts a parameterless Game member to the table's (Game&, lua_State*) form; any script arguments
// are ignored and nothing is returned.
template <void (Game::*Request)()>
int Navigate(Game& game, lua_State*) {
    (game.*Request)();
    return 0;
}

// The same for members taking one name: the first argument must be a string, and without one the
// request is not made.
template <void (Game::*Request)(const std::string&)>
int WithName(Game& game, lua_State* state) {
    if (HasArguments(state, 1)) (game.*Request)(CheckString(state, 1));
    return 0;
}

// Both engine getters give nil when the game has no engine to return.
int GetCollisionEngine(Game& game, lua_State* state) { return PushObjectOrNil(state, game.GetCollisionEngine()); }
int GetPhysicsEngine(Game& game, lua_State* state) { return PushObjectOrNil(state, game.GetPhysicsEngine()); }
// Neither the sound engine nor the scene graph is offered to scripts.
int Nothing(Game&, lua_State*) { return 0; }
// Unlike the engine getters above, this always yields one value: the network object pushes itself,
// never nil.
int GetNetworkEngine(Game& game, lua_State* state) {
    game.GetVyxNet().PushToScript(state);
    return 1;
}

int SetMasterVolume(Game& game, lua_State* state) {
    if (HasArguments(state, 1)) game.SetMasterVolume(CheckFloat(state, 1));
    return 0;
}
int GetMasterVolume(Game& game, lua_State* state) { return PushNumber(state, game.GetMasterVolume()); }
int GetResolutionWidth(Game& game, lua_State* state) { return PushNumber(state, game.GetResolutionWidth()); }
int GetResolutionHeight(Game& game, lua_State* state) { return PushNumber(state, game.GetResolutionHeight()); }

// The game destroys its assets at the level switch: an actor it holds
// already is not taken twice.
int AddCollisionAssets(Game& game, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // A value that is not a "CollisionActor" comes back null and is ignored.
    auto* actor = Script::ToObjectArgument<Collision2D::CollisionActor>(state, 1, "CollisionActor");
    if (!actor) return 0;
    // Linear scan of the game's list; adding the same actor twice leaves one entry.
    for (int32_t i = 0; i < game.GetCollisionAssetsCount(); ++i)
        if (game.GetCollisionAsset(i) == actor) return 0;
    game.AddCollisionAsset(actor);
    return 0;
}

int GetCollisionAssets(Game& game, lua_State* state) {
    // Collected as Core::Base pointers in list order, index 0 first, for PushObjectList.
    std::vector<Core::Base*> assets;
    for (int32_t i = 0; i < game.GetCollisionAssetsCount(); ++i) assets.push_back(game.GetCollisionAsset(i));
    return PushObjectList(state, assets);
}

int NetworkStart(Game& game, lua_State* state) {
    if (HasArguments(state, 1)) game.NetworkStart(CheckString(state, 1));
    return 0;
}
// Unlike NetworkStart, this reports the shutdown's result to the script as a boolean.
int NetworkShutdown(Game& game, lua_State* state) { return PushBoolean(state, game.NetworkShutdown()); }

int HostNetworkGame(Game& game, lua_State* state) {
    // With fewer than four arguments no boolean comes back at all; the four checks sit in one
    // call, whose argument order C++ leaves open, so which bad argument is reported first is not
    // fixed.
    if (!HasArguments(state, 4)) return 0;
    return PushBoolean(state, game.HostNetworkGame(CheckString(state, 1), CheckString(state, 2), CheckString(state, 3),
                                                   CheckInteger(state, 4)));
}

// The session must be a "VyxBroadcast" value the game handed out.
int JoinNetworkGame(Game& game, lua_State* state) {
    if (!HasArguments(state, 3)) return 0;
    // Player and session are read into locals first, so the arguments are checked in the order 1,
    // 2, then 3.
    const std::string player = CheckString(state, 1);
    auto* session = Script::CheckObject<VyxBroadcast>(state, 2, "VyxBroadcast");
    return PushBoolean(state, game.JoinNetworkGame(player, *session, CheckString(state, 3)));
}

// Both flags come from the network object, not from the game itself.
int IsNetworkGame(Game& game, lua_State* state) { return PushBoolean(state, game.GetVyxNet().IsNetworkGame()); }
int IsServer(Game& game, lua_State* state) { return PushBoolean(state, game.GetVyxNet().IsServer()); }
int GetOnlineSessionsCount(Game& game, lua_State* state) {
    // The vector's size is passed as a double, the number type scripts see.
    return PushNumber(state, static_cast<double>(game.GetOnlineSessions().size()));
}

int GetOnlineSession(Game& game, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Negative indexes wrap: -1 becomes 4294967295, which fails the bounds test below and yields
    // nothing.
    const auto index = static_cast<uint32_t>(CheckInteger(state, 1));
    const std::vector<VyxBroadcast>& sessions = game.GetOnlineSessions();
    if (index >= sessions.size()) return 0;
    // Read only after the bounds test, so an index equal to the size (index 1 with one session)
    // never reaches the vector.
    Script::PushCopy(state, sessions[index], "VyxBroadcast");
    return 1;
}

int SetDesiredFrameRate(Game& game, lua_State* state) {
    if (HasArguments(state, 1)) game.SetTargetFPS(Script::CheckNumber(state, 1));
    return 0;
}
int LockFrameRate(Game& game, lua_State* state) {
    if (HasArguments(state, 1)) game.SetFrameLimiterEnabled(ToFlag(state, 1));
    return 0;
}
int IsFrameRateLocked(Game& game, lua_State* state) { return PushBoolean(state, game.IsFrameLimiterEnabled()); }
int GetDesiredFrameRate(Game& game, lua_State* state) { return PushNumber(state, game.GetTargetFPS()); }
int GetCurrentFrameRate(Game& game, lua_State* state) { return PushNumber(state, game.GetFPS()); }
int GetKeyboard(Game& game, lua_State* state) { return PushObjectOrNil(state, game.GetKeyboard()); }
int GetMouse(Game& game, lua_State* state) { return PushObjectOrNil(state, game.GetMouse()); }
int SetVSync(Game& game, lua_State* state) {
    if (HasArguments(state, 1)) game.SetVSync(ToFlag(state, 1));
    return 0;
}
int IsVSync(Game& game, lua_State* state) { return PushBoolean(state, game.GetVSync()); }

// Full screen when true, a window when false; switches only when the mode
// differs.
int ToggleFullScreen(Game& game, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    const bool on = ToFlag(state, 1);
    if (game.IsFullScreen() != on) game.SetFullScreen(on);
    return 0;
}
int IsFullScreen(Game& game, lua_State* state) { return PushBoolean(state, game.IsFullScreen()); }
// Takes no argument: it flips whichever mode is current, unlike ToggleFullScreen above, which sets
// a given mode.
int AutoToggleFullScreen(Game& game, lua_State*) {
    game.ToggleFullScreen();
    return 0;
}
int Exit(Game&, lua_State*) {
    // Goes straight to the platform; the game object itself is not called.
    PAL::Quit();
    return 0;
}

// No replays gives no result rather than an empty table; the same holds for saved games below.
int GetReplayFiles(Game& game, lua_State* state) { return PushNamesOrNothing(state, game.GetReplayNames()); }
int GetSavedGames(Game& game, lua_State* state) { return PushNamesOrNothing(state, game.GetSavedGameNames()); }

int SetOneWayCollision(Game&, lua_State* state) {
    // A static member, called on the class rather than on this game; the game argument is unused.
    if (HasArguments(state, 1)) Game::SetOneWayCollision(ToFlag(state, 1));
    return 0;
}

int AddManagedObject(Game& game, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    // CheckString runs only when argument 1 is an object, so a non-object first argument skips the
    // check of the name too.
    if (Core::Object* object = Script::ToCoreObjectArgument(state, 1))
        game.AddManagedObject(object, CheckString(state, 2));
    return 0;
}

// Table order is the order scripts see; GetSoundEngine and GetSceneGraph share Nothing, Save, Load
// and the replay starts reuse WithName, and the replay stops reuse Navigate.
const Script::Method kGameMethods[] = {
    {"ObjectFunction", Script::Call<&ObjectFunction>},
    {"SetTitle", Script::Call<&SetTitle>},
    {"GetTitle", Script::Call<&GetTitle>},
    {"SetIcon", Script::Call<&SetIcon>},
    {"GetIcon", Script::Call<&GetIcon>},
    {"GetDirectory", Script::Call<&GetDirectory>},
    {"GetExecutableName", Script::Call<&GetExecutableName>},
    {"GetExecutableNameNoExtension", Script::Call<&GetExecutableNameNoExtension>},
    {"GetCurrentLevel", Script::Call<&GetCurrentLevel>},
    {"GetCurrentLevelIndex", Script::Call<&GetCurrentLevelIndex>},
    {"GetLevelsCount", Script::Call<&GetLevelsCount>},
    {"GoToLevel", Script::Call<&GoToLevel>},
    {"GoToNextLevel", Script::Call<&Navigate<&Game::GoToNextLevel>>},
    {"GoToPreviousLevel", Script::Call<&Navigate<&Game::GoToPreviousLevel>>},
    {"GoToLastLevel", Script::Call<&Navigate<&Game::GoToLastLevel>>},
    {"GoToFirstLevel", Script::Call<&Navigate<&Game::GoToFirstLevel>>},
    {"GoToStartingLevel", Script::Call<&Navigate<&Game::GoToStartingLevel>>},
    {"RestartLevel", Script::Call<&Navigate<&Game::RestartLevel>>},
    {"Save", Script::Call<&WithName<&Game::RequestSave>>},
    {"Load", Script::Call<&WithName<&Game::RequestLoad>>},
    {"GetCollisionEngine", Script::Call<&GetCollisionEngine>},
    {"GetPhysicsEngine", Script::Call<&GetPhysicsEngine>},
    {"GetSoundEngine", Script::Call<&Nothing>},
    {"GetNetworkEngine", Script::Call<&GetNetworkEngine>},
    {"GetSceneGraph", Script::Call<&Nothing>},
    {"SetMasterVolume", Script::Call<&SetMasterVolume>},
    {"GetMasterVolume", Script::Call<&GetMasterVolume>},
    {"GetResolutionWidth", Script::Call<&GetResolutionWidth>},
    {"GetResolutionHeight", Script::Call<&GetResolutionHeight>},
    {"AddCollisionAssets", Script::Call<&AddCollisionAssets>},
    {"GetCollisionAssets", Script::Call<&GetCollisionAssets>},
    {"NetworkStart", Script::Call<&NetworkStart>},
    {"NetworkShutdown", Script::Call<&NetworkShutdown>},
    {"HostNetworkGame", Script::Call<&HostNetworkGame>},
    {"JoinNetworkGame", Script::Call<&JoinNetworkGame>},
    {"IsNetworkGame", Script::Call<&IsNetworkGame>},
    {"IsServer", Script::Call<&IsServer>},
    {"GetOnlineSessionsCount", Script::Call<&GetOnlineSessionsCount>},
    {"GetOnlineSession", Script::Call<&GetOnlineSession>},
    {"ReplayRecordingStart", Script::Call<&WithName<&Game::StartReplayRecording>>},
    {"ReplayRecordingStop", Script::Call<&Navigate<&Game::StopReplayRecording>>},
    {"ReplayStart", Script::Call<&WithName<&Game::StartReplay>>},
    {"ReplayStop", Script::Call<&Navigate<&Game::EndReplay>>},
    {"SetDesiredFrameRate", Script::Call<&SetDesiredFrameRate>},
    {"LockFrameRate", Script::Call<&LockFrameRate>},
    {"IsFrameRateLocked", Script::Call<&IsFrameRateLocked>},
    {"GetDesiredFrameRate", Script::Call<&GetDesiredFrameRate>},
    {"GetCurrentFrameRate", Script::Call<&GetCurrentFrameRate>},
    {"GetKeyboard", Script::Call<&GetKeyboard>},
    {"GetMouse", Script::Call<&GetMouse>},
    {"SetVSync", Script::Call<&SetVSync>},
    {"IsVSync", Script::Call<&IsVSync>},
    {"ToggleFullScreen", Script::Call<&ToggleFullScreen>},
    {"IsFullScreen", Script::Call<&IsFullScreen>},
    {"AutoToggleFullScreen", Script::Call<&AutoToggleFullScreen>},
    {"Exit", Script::Call<&Exit>},
    {"GetReplayFiles", Script::Call<&GetReplayFiles>},
    {"GetSavedGames", Script::Call<&GetSavedGames>},
    {"SetOneWayCollision", Script::Call<&SetOneWayCollision>},
    {"AddManagedObject", Script::Call<&AddManagedObject>},
};
// Adding or removing an entry stops compilation until this count changes with it.
static_assert(sizeof(kGameMethods) / sizeof(kGameMethods[0]) == 60, "the Game table has 60 entries");

// A namespace-scope object, so it is built during static initialization; its name must stay the
// one PushToScript passes.
const Script::MethodTable<Game> kGameTable("Game", kGameMethods, &ResolveHandle<Game>);

}  // namespace

}  // namespace Orvane
