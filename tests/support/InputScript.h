#pragma once
// Input scripts: rows of (frame, action) played into ft::FakeInput while a
// game runs at gt::kFrame a frame. Frame 1 is the game's first frame (the
// level built); a row's input is applied before its frame runs, a check
// row's callback runs after it.
//
//   is::Script script;
//   script.Key(60, Input::KeySpace, 2);        // held in frames 60 and 61
//   script.MoveTo(62, 0, 0);                   // client pixels, y up
//   script.Check(120, "title");
//   script.Run(*game, input, [&](const is::Row& row) { ... });
//
// What the game's input asks of a script: a key is held for at least one
// frame; after an arrow key's step, wait at least 2 frames before Enter
// (the cursor moves in the frame after the warp, and its collision result
// exists the frame after that); a key still held at a level switch counts
// only once released, and keys held since boot are ignored for the first
// frames.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FakeInput.h"
#include "GameFixtures.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "PAL_Input.h"

namespace is {

enum class Action { HoldKey, ReleaseKey, MoveTo, PressButton, ReleaseButton, Check };

struct Row {
    int frame;
    Action action;
    int32_t a = 0;  // engine key, mouse button, or client x
    int32_t b = 0;  // client y (up from the bottom row)
    std::string label;
};

// The virtual keys of the mouse's buttons, as the mouse reads them.
inline int ButtonVirtualKey(int32_t button) {
    switch (button) {
        case Input::MouseLeft: return PAL::kVkLeftButton;
        case Input::MouseMiddle: return PAL::kVkMiddleButton;
        default: return PAL::kVkRightButton;
    }
}

class Script {
public:
    // A key held from `frame` for `frames` frames.
    Script& Key(int frame, int32_t key, int frames = 2) {
        rows_.push_back({frame, Action::HoldKey, key, 0, {}});
        rows_.push_back({frame + frames, Action::ReleaseKey, key, 0, {}});
        return *this;
    }
    // A mouse button held from `frame` for `frames` frames.
    Script& Click(int frame, int32_t button = Input::MouseLeft, int frames = 2) {
        rows_.push_back({frame, Action::PressButton, button, 0, {}});
        rows_.push_back({frame + frames, Action::ReleaseButton, button, 0, {}});
        return *this;
    }
    Script& MoveTo(int frame, int32_t x, int32_t y) {
        rows_.push_back({frame, Action::MoveTo, x, y, {}});
        return *this;
    }
    Script& Check(int frame, const std::string& label) {
        rows_.push_back({frame, Action::Check, 0, 0, label});
        return *this;
    }
    Script& Add(const Row& row) {
        rows_.push_back(row);
        return *this;
    }

    int LastFrame() const {
        int last = 0;
        for (const Row& row : rows_) last = std::max(last, row.frame);
        return last;
    }

    // Runs frames 1 to the last row's on the game; `check` gets every check
    // row after its frame.
    void Run(Orvane::Game& game, ft::FakeInput& input, const std::function<void(const Row&)>& check) const {
        std::vector<Row> rows = rows_;
        std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.frame < y.frame; });
        std::size_t next = 0;
        for (int frame = 1; frame <= LastFrame(); ++frame) {
            std::size_t checks = next;
            for (; next < rows.size() && rows[next].frame == frame; ++next) Apply(rows[next], input);
            gt::StepFrame(game, gt::kFrame);
            for (; checks < next; ++checks) {
                if (rows[checks].action == Action::Check && check) check(rows[checks]);
            }
        }
    }

    // One row's input (check rows do nothing here).
    static void Apply(const Row& row, ft::FakeInput& input) {
        switch (row.action) {
            case Action::HoldKey: input.Hold(Input::KeyToVirtualKey[row.a]); break;
            case Action::ReleaseKey: input.Hold(Input::KeyToVirtualKey[row.a], false); break;
            case Action::MoveTo:
                input.cursorX = input.clientLeft + row.a;
                input.cursorY = input.clientTop + (input.clientHeight - 1 - row.b);
                break;
            case Action::PressButton: input.Hold(ButtonVirtualKey(row.a)); break;
            case Action::ReleaseButton: input.Hold(ButtonVirtualKey(row.a), false); break;
            case Action::Check: break;
        }
    }

private:
    std::vector<Row> rows_;
};

}  // namespace is
