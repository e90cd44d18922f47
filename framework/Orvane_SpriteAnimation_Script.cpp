// The script tables of the resource classes: "SpriteAnimation" (10
// entries), "TileBank" (SetAnimation) and "TileBankEntry" (the properties
// "Column" and "Row" of an entry copy). Animations and banks are named by
// handles, so a value a script keeps past its object is a script error. A
// number argument must be a number (a script error otherwise); too few
// arguments make an entry do nothing.
#include <vector>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Orvane_SpriteAnimation.h"
#include "Orvane_TileBank.h"

namespace Orvane {

void TileBankEntry::PushToScript(lua_State* state) { Script::PushCopy(state, *this, "TileBankEntry"); }

namespace {

using namespace ScriptArguments;
using Script::CheckInteger;
using Script::HasArguments;

// ---------------------------------------------------------------- SpriteAnimation

int SetName(SpriteAnimation& animation, lua_State* state) {
    if (HasArguments(state, 1)) animation.SetName(CheckString(state, 1));
    return 0;
}

int GetName(SpriteAnimation& animation, lua_State* state) {
    const Engine::SpriteAnimation* engine = animation.GetEngineAnimation();
    return PushString(state, engine ? engine->GetName() : animation.GetName());
}

int GetFrameWidth(SpriteAnimation& animation, lua_State* state) {
    const Engine::SpriteAnimation* engine = animation.GetEngineAnimation();
    return PushNumber(state, engine ? engine->GetFrameWidth() : 0);
}

int GetFrameHeight(SpriteAnimation& animation, lua_State* state) {
    const Engine::SpriteAnimation* engine = animation.GetEngineAnimation();
    return PushNumber(state, engine ? engine->GetFrameHeight() : 0);
}

int GetFramesCount(SpriteAnimation& animation, lua_State* state) {
    const Engine::SpriteAnimation* engine = animation.GetEngineAnimation();
    return PushNumber(state, engine ? engine->GetFramesCount() : 0);
}

// Nothing for an index outside the frames.
int GetFrameDelay(SpriteAnimation& animation, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    const int32_t index = CheckInteger(state, 1);
    const Engine::SpriteAnimation* engine = animation.GetEngineAnimation();
    if (!engine) return PushNumber(state, 0.0);
    if (index < 0 || index >= engine->GetFramesCount()) return 0;
    return PushNumber(state, engine->GetFrame(index).delay);
}

int SetLoopStartingFrame(SpriteAnimation& animation, lua_State* state) {
    if (HasArguments(state, 1)) animation.SetLoopStartingFrame(CheckInteger(state, 1));
    return 0;
}

int GetLoopStartingFrame(SpriteAnimation& animation, lua_State* state) {
    return PushNumber(state, animation.GetLoopStartingFrame());
}

int SetLoopEndingFrame(SpriteAnimation& animation, lua_State* state) {
    if (HasArguments(state, 1)) animation.SetLoopEndingFrame(CheckInteger(state, 1));
    return 0;
}

int GetLoopEndingFrame(SpriteAnimation& animation, lua_State* state) {
    return PushNumber(state, animation.GetLoopEndingFrame());
}

const Script::Method kSpriteAnimationMethods[] = {
    {"SetName", Script::Call<&SetName>},
    {"GetName", Script::Call<&GetName>},
    {"GetFrameWidth", Script::Call<&GetFrameWidth>},
    {"GetFrameHeight", Script::Call<&GetFrameHeight>},
    {"GetFramesCount", Script::Call<&GetFramesCount>},
    {"GetFrameDelay", Script::Call<&GetFrameDelay>},
    {"SetLoopStartingFrame", Script::Call<&SetLoopStartingFrame>},
    {"GetLoopStartingFrame", Script::Call<&GetLoopStartingFrame>},
    {"SetLoopEndingFrame", Script::Call<&SetLoopEndingFrame>},
    {"GetLoopEndingFrame", Script::Call<&GetLoopEndingFrame>},
};
const Script::MethodTable<SpriteAnimation> kSpriteAnimationTable("SpriteAnimation", kSpriteAnimationMethods,
                                                                 &ResolveHandle<SpriteAnimation>);

// ---------------------------------------------------------------- TileBank

// The most frames one tile can have: one per cell of the bank.
constexpr int32_t kMaxAnimationFrames = 256;

// SetAnimation(tile, n, n frame entries, n delays). Nothing without an
// entry first, for n outside 0..256 or fewer than 2 + 2n arguments, or when
// a frame is not an entry; a delay that is not a number is a script error.
int SetAnimation(TileBank& bank, lua_State* state) {
    if (!HasArguments(state, 4)) return 0;
    const auto* tile = Script::ToObjectArgument<TileBankEntry>(state, 1, "TileBankEntry");
    if (!tile) return 0;
    const int32_t n = CheckInteger(state, 2);
    if (n < 0 || n > kMaxAnimationFrames || !HasArguments(state, 2 + 2 * n)) return 0;
    std::vector<TileBankEntry> frames;
    std::vector<float> delays;
    frames.reserve(static_cast<std::size_t>(n));
    delays.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const auto* frame = Script::ToObjectArgument<TileBankEntry>(state, 3 + i, "TileBankEntry");
        if (!frame) return 0;
        frames.push_back(*frame);
    }
    for (int32_t i = 0; i < n; ++i) delays.push_back(CheckFloat(state, 3 + n + i));
    bank.SetAnimation(*tile, frames, delays);
    return 0;
}

const Script::Method kTileBankMethods[] = {
    {"SetAnimation", Script::Call<&SetAnimation>},
};
const Script::MethodTable<TileBank> kTileBankTable("TileBank", kTileBankMethods, &ResolveHandle<TileBank>);

// ---------------------------------------------------------------- TileBankEntry

const Script::Property kTileBankEntryProperties[] = {
    Script::Field<&TileBankEntry::Column>("Column"),
    Script::Field<&TileBankEntry::Row>("Row"),
};
const Script::MethodTable<TileBankEntry> kTileBankEntryTable("TileBankEntry", kTileBankEntryProperties,
                                                             Script::kByCopy);

}  // namespace

}  // namespace Orvane
