// Sprite animations and tile banks as scripts see them: the
// "SpriteAnimation" entries with the engine's loop frames, the "TileBank"
// SetAnimation with its argument rules, "TileBankEntry" copies, and values
// kept past their objects.
#include "Orvane_TileBank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "Orvane_SpriteAnimation.h"
#include "RecordingRenderer.h"

using namespace Orvane;

namespace {

using TileBankTest = ft::FrameworkTest;

// The engine entry of a tile as "index:delay index:delay ...".
std::string EntryText(const TileBank& bank, const TileBankEntry& tile) {
    std::string text;
    for (const Engine::TileAnimationFrame& frame : bank.GetEngineBank()->GetEntry(tile.GetTileIndex())) {
        if (!text.empty()) text += ' ';
        text += std::to_string(frame.index) + ':' + std::to_string(frame.delay).substr(0, 4);
    }
    return text;
}

}  // namespace

TEST_F(TileBankTest, ASpriteAnimationReportsTheEnginesFramesAndLoop) {
    // 256 x 64 in 8 columns and 2 rows: 32 x 32 frames, frame 9 at (1, 1).
    Core::Ref<SpriteAnimation> animation = new SpriteAnimation(
        new rt::FakeTexture("strip.png", 256, 64), 8, 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.75f});
    Core::Ref<GameObject> object = ScriptedObject("probe.lua", "");
    SetGlobal(*object, "anim", *animation);
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"anim:SetName('run') result = anim:GetName()", "run"},
        {"result = anim:GetFrameWidth() .. 'x' .. anim:GetFrameHeight() .. '/' .. anim:GetFramesCount()", "32x32/10"},
        {"result = anim:GetFrameDelay(9)", "0.75"},
        // Outside the frames and without an argument: no result.
        {"result = select('#', anim:GetFrameDelay(10)) .. select('#', anim:GetFrameDelay(-1)) .. "
         "select('#', anim:GetFrameDelay())",
         "000"},
        // The engine loops from 0 to the last frame; the object stores 0 and 0.
        {"result = anim:GetLoopStartingFrame() .. '-' .. anim:GetLoopEndingFrame()", "0-9"},
        {"anim:SetLoopStartingFrame(2.9) anim:SetLoopEndingFrame(-7.5) "
         "result = anim:GetLoopStartingFrame() .. '/' .. anim:GetLoopEndingFrame()",
         "2/-7"},
        {"result = tostring(pcall(function() anim:SetLoopEndingFrame('x') end))", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(*object, c.code), c.result) << c.code;
    EXPECT_EQ(animation->GetEngineAnimation()->GetName(), "run");
    EXPECT_EQ(animation->GetEngineAnimation()->GetLoopEndingFrame(), -7) << "passed on, however odd";

    animation.Reset();
    EXPECT_EQ(Run(*object, "result = tostring(pcall(function() return anim:GetName() end))"), "false")
        << "a kept value of a freed animation is a script error";
}

TEST_F(TileBankTest, SetAnimationFromAScriptTakesWholeCallsOnly) {
    Core::Ref<TileBank> bank = new TileBank(new rt::FakeTexture("bank.png", 256, 256));
    Core::Ref<GameObject> object = ScriptedObject("probe.lua", "");
    SetGlobal(*object, "bank", *bank);
    TileBankEntry tile(1, 2), first(3, 4), second(5, 6);
    SetGlobal(*object, "tile", tile);
    SetGlobal(*object, "a", first);
    SetGlobal(*object, "b", second);
    const struct {
        const char* code;
        const char* entry;  // of tile (1, 2) afterwards
    } cases[] = {
        // Indices Column x 16 + Row: (3, 4) is 52, (5, 6) is 86.
        {"bank:SetAnimation(tile, 2, a, b, 0.25, 0.5)", "52:0.25 86:0.50"},
        {"bank:SetAnimation(tile, 1, b, 1.5)", "86:1.50"},
        // Nothing changes: a number where an entry belongs, n past the
        // arguments or out of range, too few arguments, no entry first.
        {"bank:SetAnimation(tile, 2, a, 7, 0.25, 0.5)", "86:1.50"},
        {"bank:SetAnimation(tile, 1000, a, 0.25)", "86:1.50"},
        {"bank:SetAnimation(tile, 2, a, b, 0.25)", "86:1.50"},
        {"bank:SetAnimation(tile, -1, a, 0.25)", "86:1.50"},
        {"bank:SetAnimation(tile, 1, a)", "86:1.50"},
        {"bank:SetAnimation(a.Column, 1, a, 0.25)", "86:1.50"},
        // A delay that is no number is a script error.
        {"result = tostring(pcall(function() bank:SetAnimation(tile, 1, a, 'x') end))", "86:1.50"},
        // An entry is a copy with byte properties: 300.7 keeps 44, so the
        // key of (1, 2) takes frames at 3 x 16 + 44.
        {"a.Row = 300.7 bank:SetAnimation(tile, 1, a, 0.25)", "92:0.25"},
        {"bank:SetAnimation(tile, 0, a, b)", ""},
    };
    for (const auto& c : cases) {
        Run(*object, c.code);
        EXPECT_EQ(EntryText(*bank, tile), c.entry) << c.code;
    }
    EXPECT_EQ(first.Row, 4) << "the script changed its own copy";
    EXPECT_EQ(Run(*object, "result = tostring(pcall(function() bank:SetAnimation(tile, 1, a, 'x') end))"), "false");

    bank.Reset();
    EXPECT_EQ(Run(*object, "result = tostring(pcall(function() bank:SetAnimation(tile, 1, a, 0) end))"), "false")
        << "a kept value of a freed bank is a script error";
}

TEST(TileBank, SetAnimationPairsFramesWithTheirDelays) {
    Core::Ref<TileBank> bank = new TileBank(new rt::FakeTexture("bank.png", 256, 256));
    bank->SetAnimation({15, 15}, {{0, 1}, {1, 0}, {2, 2}}, {0.5f, 0.25f});
    EXPECT_EQ(EntryText(*bank, {15, 15}), "1:0.50 16:0.25") << "a frame without a delay is left out";
    bank->SetAnimation({15, 15}, {{4, 4}}, {2.0f});
    EXPECT_EQ(EntryText(*bank, {15, 15}), "68:2.00") << "a single frame: one record, drawn unanimated";
}
