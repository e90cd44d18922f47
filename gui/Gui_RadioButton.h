#pragma once
// GUI::RadioButton: a small skinned check mark. The radio buttons under one
// parent form a group: checking one unchecks the others, and the parent
// checks the first enabled one at its first update when none is. Like the
// button it follows the pointer, focus and enabled changes
// (Gui_SkinnedControl.h) and raises events only while enabled.
//
// Skin records ("DefaultRadioButtonSkin"), unchecked / checked:
//   focused 0 / 5, normal 1 / 6, disabled 2 / 7, hover 3 / 8, pressed 4 / 9.
#include <cstdint>

#include "Gui_SkinnedControl.h"

namespace GUI {

class RadioButton : public SkinnedControl {
public:
    static constexpr int32_t kCheckedRecords = 5;
    static constexpr float kSide = 13.0f;

    // Called with the radio button when it becomes checked.
    Event CheckedChanged;

    // At (0, 0), 13 x 13 (64 x 64 while loading).
    RadioButton();
    ~RadioButton() override;

    void PushToScript(lua_State* state) override;
    void Save(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::RadioButton"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(RadioButton)); }

    // While enabled: checks the button, then the Click event.
    void OnClick() override;
    void Draw(float dt) override;

    // Checking an unchecked button calls the handlers and unchecks the
    // checked siblings; any other call only stores the flag. Then the record
    // of the focus and enabled state is shown.
    void SetChecked(bool checked);
    bool GetChecked() const { return checked_; }
    void FireCheckedChanged() { CheckedChanged.Fire(this); }

    int32_t GetRecord() const { return RecordOf(look_); }

protected:
    void LoadRecord(Core::File& file) override;
    int32_t RecordOf(Look look) const override;

private:
    bool checked_ = false;
};

}  // namespace GUI
