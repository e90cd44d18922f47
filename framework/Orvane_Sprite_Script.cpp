// The "Sprite" script table: the game object's entries (without
// "ChangeNetworkOwner", with "AddManagedObject" after "RunScript"), then
// "SaveNetworkData" and "LoadNetworkData", then the sprite's own entries.
// Arguments as in the "GameObject" table: checked numbers and strings;
// flags where a missing argument counts as false; optional force flags
// default to false and "Play" to true.
#include <cstring>
#include <vector>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_GameObject_Script.h"
#include "Orvane_GameServices.h"
#include "Orvane_Level.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Orvane_Sprite.h"
#include "Orvane_Viewport.h"

namespace Orvane {

namespace {

using namespace ScriptArguments;
using Script::CheckInteger;
using Script::HasArguments;
using Script::ToFlag;

// An optional flag argument.
bool OptionalFlag(lua_State* state, int index, bool otherwise) {
    // HasArguments is true when at least index arguments are given, so an explicit false is read
    // as false, while an absent flag takes otherwise.
    return HasArguments(state, index) ? ToFlag(state, index) : otherwise;
}

// ToFlag is read without a count check; a missing argument counts as false, so SetFlipHorizontal()
// with no argument clears the flip.
int SetFlipHorizontal(Sprite& sprite, lua_State* state) {
    sprite.SetFlipHorizontal(ToFlag(state, 1));
    return 0;
}

int SetFlipVertical(Sprite& sprite, lua_State* state) {
    sprite.SetFlipVertical(ToFlag(state, 1));
    return 0;
}

int GetFlipHorizontal(Sprite& sprite, lua_State* state) { return PushBoolean(state, sprite.GetFlipHorizontal()); }
int GetFlipVertical(Sprite& sprite, lua_State* state) { return PushBoolean(state, sprite.GetFlipVertical()); }
// Reports the delay of the frame the sprite shows now, taken from its current animation.
int GetCurrentFrameDelay(Sprite& sprite, lua_State* state) { return PushNumber(state, sprite.GetCurrentFrameDelay()); }

// Takes an animation index and a frame index, in that order. With fewer than two arguments the
// script gets no value; an index outside the lists gives 0 from the sprite.
int GetFrameDelay(Sprite& sprite, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    return PushNumber(state, sprite.GetFrameDelay(CheckInteger(state, 1), CheckInteger(state, 2)));
}

// The argument is an animation index, not a frame index; GetFramesCount(1) counts the frames of
// the second animation.
int GetFramesCount(Sprite& sprite, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushNumber(state, sprite.GetFramesCount(CheckInteger(state, 1)));
}

int GetFrameWidth(Sprite& sprite, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushNumber(state, sprite.GetFrameWidth(CheckInteger(state, 1)));
}

int GetFrameHeight(Sprite& sprite, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushNumber(state, sprite.GetFrameHeight(CheckInteger(state, 1)));
}

// The index is checked as an integer before the optional force flag is read, so a non-number index
// is a script error even when a flag follows.
int SetCurrentFrameIndex(Sprite& sprite, lua_State* state) {
    if (HasArguments(state, 1)) sprite.SetCurrentFrameIndex(CheckInteger(state, 1), OptionalFlag(state, 2, false));
    return 0;
}

int GetCurrentFrameIndex(Sprite& sprite, lua_State* state) { return PushNumber(state, sprite.GetCurrentFrameIndex()); }
int IsEndOfAnimation(Sprite& sprite, lua_State* state) { return PushBoolean(state, sprite.IsEndOfAnimation()); }

int GetLoop(Sprite& sprite, lua_State* state) { return PushBoolean(state, sprite.GetLoop()); }

// Unlike the setters above, this runs with no arguments at all, with force defaulting to false.
int GoToFirstFrame(Sprite& sprite, lua_State* state) {
    sprite.GoToFirstFrame(OptionalFlag(state, 1, false));
    return 0;
}

int GoToLastFrame(Sprite& sprite, lua_State* state) {
    sprite.GoToLastFrame(OptionalFlag(state, 1, false));
    return 0;
}

int GetAnimationSpeed(Sprite& sprite, lua_State* state) { return PushNumber(state, sprite.GetAnimationSpeed()); }

// Play() and Play(true) start playback; Play(false) stops it, like Stop.
int Play(Sprite& sprite, lua_State* state) {
    sprite.Play(OptionalFlag(state, 1, true));
    return 0;
}

// Any arguments are ignored.
int Stop(Sprite& sprite, lua_State*) {
    sprite.Stop();
    return 0;
}

// Keeps the frame shown; Play restarts advancing from it.
int Pause(Sprite& sprite, lua_State*) {
    sprite.Pause();
    return 0;
}

int IsPlaying(Sprite& sprite, lua_State* state) { return PushBoolean(state, sprite.IsPlaying()); }
int IsPaused(Sprite& sprite, lua_State* state) { return PushBoolean(state, sprite.IsPaused()); }
int GetAnimationsCount(Sprite& sprite, lua_State* state) { return PushNumber(state, sprite.GetAnimationsCount()); }

// Same form as SetCurrentFrameIndex: a checked integer, then an optional force flag.
int SetCurrentAnimationIndex(Sprite& sprite, lua_State* state) {
    if (HasArguments(state, 1)) sprite.SetCurrentAnimationIndex(CheckInteger(state, 1), OptionalFlag(state, 2, false));
    return 0;
}

int GetCurrentAnimationIndex(Sprite& sprite, lua_State* state) {
    return PushNumber(state, sprite.GetCurrentAnimationIndex());
}

// CheckString makes a non-string name a script error; the optional second argument is the force
// flag.
int SetCurrentAnimationName(Sprite& sprite, lua_State* state) {
    if (HasArguments(state, 1)) sprite.SetCurrentAnimationName(CheckString(state, 1), OptionalFlag(state, 2, false));
    return 0;
}

int GetCurrentAnimationName(Sprite& sprite, lua_State* state) {
    return PushString(state, sprite.GetCurrentAnimationName());
}

// A viewport, or the index of a viewport of the current level.
int IsInViewport(Sprite& sprite, lua_State* state) {
    // A table is refused before the type tests, so only a viewport object or a number reaches
    // them; a table returns no value rather than false.
    if (!HasArguments(state, 1) || lua_istable(state, 1)) return 0;
    const Viewport* viewport = nullptr;
    if (lua_isuserdata(state, 1)) {
        // A userdata that is not a viewport gives null through dynamic_cast, and the sprite then
        // answers false.
        viewport = dynamic_cast<Viewport*>(Script::ToCoreObjectArgument(state, 1));
    } else {
        // A number is an index into the current level's viewports; without services or a level the
        // viewport stays null and the answer is false.
        GameServices* services = GetServices();
        Level* level = services ? services->GetCurrentLevel() : nullptr;
        // Called even when no level exists, so a non-number argument such as a string is still a
        // script error.
        const int32_t index = CheckInteger(state, 1);
        viewport = level ? level->GetViewport(index) : nullptr;
    }
    return PushBoolean(state, sprite.IsInViewport(viewport));
}

int IsHUDObject(Sprite& sprite, lua_State* state) { return PushBoolean(state, sprite.IsHUDObject()); }

int GetVisibleCollisionData(Sprite& sprite, lua_State* state) {
    return PushBoolean(state, sprite.GetVisibleCollisionData());
}

// When ReadTableColor returns false for argument 1, the sprite's colour is left unchanged.
int SetCollisionDataColor(Sprite& sprite, lua_State* state) {
    float rgba[4];
    if (ReadTableColor(state, 1, rgba)) sprite.SetCollisionDataColor(rgba);
    return 0;
}

int GetCollisionDataColor(Sprite& sprite, lua_State* state) { return PushColor(state, sprite.GetCollisionDataColor()); }

int GetVisibleBoundingRectangle(Sprite& sprite, lua_State* state) {
    return PushBoolean(state, sprite.GetVisibleBoundingRectangle());
}

int SetBoundingRectangleColor(Sprite& sprite, lua_State* state) {
    float rgba[4];
    if (ReadTableColor(state, 1, rgba)) sprite.SetBoundingRectangleColor(rgba);
    return 0;
}

int GetBoundingRectangleColor(Sprite& sprite, lua_State* state) {
    return PushColor(state, sprite.GetBoundingRectangleColor());
}

// Hands the sprite to the shared ScriptClone helper.
int Clone(Sprite& sprite, lua_State* state) { return ScriptClone(sprite, state); }

// Setter entries bind a sprite method directly; Call entries go through the wrappers above. This
// order is kept when the list is appended after the shared and network entries.
const Script::Method kSpriteOwnMethods[] = {
    {"SetFlipHorizontal", Script::Call<&SetFlipHorizontal>},
    {"SetFlipVertical", Script::Call<&SetFlipVertical>},
    {"GetFlipHorizontal", Script::Call<&GetFlipHorizontal>},
    {"GetFlipVertical", Script::Call<&GetFlipVertical>},
    {"GetCurrentFrameDelay", Script::Call<&GetCurrentFrameDelay>},
    {"GetFrameDelay", Script::Call<&GetFrameDelay>},
    {"GetFramesCount", Script::Call<&GetFramesCount>},
    {"GetFrameWidth", Script::Call<&GetFrameWidth>},
    {"GetFrameHeight", Script::Call<&GetFrameHeight>},
    {"SetCurrentFrameIndex", Script::Call<&SetCurrentFrameIndex>},
    {"GetCurrentFrameIndex", Script::Call<&GetCurrentFrameIndex>},
    {"IsEndOfAnimation", Script::Call<&IsEndOfAnimation>},
    {"SetLoop", Script::Setter<&Sprite::SetLoop>},
    {"GetLoop", Script::Call<&GetLoop>},
    {"GoToFirstFrame", Script::Call<&GoToFirstFrame>},
    {"GoToLastFrame", Script::Call<&GoToLastFrame>},
    {"SetAnimationSpeed", Script::Setter<&Sprite::SetAnimationSpeed>},
    {"GetAnimationSpeed", Script::Call<&GetAnimationSpeed>},
    {"Play", Script::Call<&Play>},
    {"Stop", Script::Call<&Stop>},
    {"Pause", Script::Call<&Pause>},
    {"IsPlaying", Script::Call<&IsPlaying>},
    {"IsPaused", Script::Call<&IsPaused>},
    {"GetAnimationsCount", Script::Call<&GetAnimationsCount>},
    {"SetCurrentAnimationIndex", Script::Call<&SetCurrentAnimationIndex>},
    {"GetCurrentAnimationIndex", Script::Call<&GetCurrentAnimationIndex>},
    {"SetCurrentAnimationName", Script::Call<&SetCurrentAnimationName>},
    {"GetCurrentAnimationName", Script::Call<&GetCurrentAnimationName>},
    {"IsInViewport", Script::Call<&IsInViewport>},
    {"SetHUDObject", Script::Setter<&Sprite::SetHUDObject>},
    {"IsHUDObject", Script::Call<&IsHUDObject>},
    {"SetCollisionActorIndex", Script::Setter<&Sprite::SetCollisionActorIndex>},
    {"SetVisibleCollisionData", Script::Setter<&Sprite::SetVisibleCollisionData>},
    {"GetVisibleCollisionData", Script::Call<&GetVisibleCollisionData>},
    {"SetCollisionDataColor", Script::Call<&SetCollisionDataColor>},
    {"GetCollisionDataColor", Script::Call<&GetCollisionDataColor>},
    {"SetVisibleBoundingRectangle", Script::Setter<&Sprite::SetVisibleBoundingRectangle>},
    {"GetVisibleBoundingRectangle", Script::Call<&GetVisibleBoundingRectangle>},
    {"SetBoundingRectangleColor", Script::Call<&SetBoundingRectangleColor>},
    {"GetBoundingRectangleColor", Script::Call<&GetBoundingRectangleColor>},
    {"Clone", Script::Call<&Clone>},
};

// Runs once, when kSpriteMethods is initialised; the shared list is walked in its own order, so
// the copied entries keep their relative positions.
std::vector<Script::Method> SpriteMethods() {
    std::size_t count = 0;
    // count is an out parameter that GetGameObjectMethods sets to the length of the returned
    // array.
    const Script::Method* shared = GetGameObjectMethods(count);
    std::vector<Script::Method> methods;
    // Holds the 'AddManagedObject' entry found in the loop, so it can be pushed after the others.
    Script::Method managed{};
    for (std::size_t i = 0; i < count; ++i) {
        // Names are compared with strcmp because the entries carry C strings; comparing the
        // pointers could miss equal names held in different storage.
        if (std::strcmp(shared[i].name, "ChangeNetworkOwner") == 0) continue;
        if (std::strcmp(shared[i].name, "AddManagedObject") == 0) {
            managed = shared[i];
            continue;
        }
        methods.push_back(shared[i]);
    }
    // Pushed after the loop, so it comes after every other shared entry and before the network
    // entries.
    methods.push_back(managed);
    methods.push_back({"SaveNetworkData", Script::Call<&SaveNetworkData>});
    methods.push_back({"LoadNetworkData", Script::Call<&LoadNetworkData>});
    methods.insert(methods.end(), std::begin(kSpriteOwnMethods), std::end(kSpriteOwnMethods));
    return methods;
}

// Defined before kSpriteTable in this file, so the vector is filled before its data() and size()
// are passed to the table.
const std::vector<Script::Method> kSpriteMethods = SpriteMethods();
// Script values are resolved through ResolveHandle<Sprite>, so a sprite is named by its handle,
// like the animations and tile banks.
const Script::MethodTable<Sprite> kSpriteTable("Sprite", kSpriteMethods.data(), kSpriteMethods.size(),
                                               &ResolveHandle<Sprite>);

}  // namespace

}  // namespace Orvane
