/*
 * Implements the radio button. The skin record shown depends on the current look and on the
 * checked flag. Checking one button unchecks the others by walking its parent's children. Save and
 * LoadRecord store the skin and the flag after the base control's data.
 */
#include "Gui_RadioButton.h"

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_Folders.h"

namespace GUI {

CORE_REGISTER_CLASS("GUI::RadioButton", [] { return new (CORE_HERE) RadioButton(); })

namespace {

// The unchecked record of each look (normal, pressed, hover, disabled,
// focused); the checked ones follow five records later.
constexpr int32_t kUncheckedRecords[5] = {1, 4, 3, 2, 0};

}  // namespace

RadioButton::RadioButton() {
    // While the HUD loads, the constructor sets nothing up, because LoadRecord then reads the skin
    // and the checked flag.
    if (IsHUDLoading()) return;
    checked_ = false;
    width_ = height_ = kSide;
    look_ = focused_ ? LookFocused : LookNormal;
    skin_ = new (CORE_HERE) GuiImage(GetSkinPath(kDefaultRadioButtonSkin), Math::Vector2D(kSide, kSide));
    skin_->SelectRecord(RecordOf(look_));
}

RadioButton::~RadioButton() = default;

void RadioButton::PushToScript(lua_State* state) { PushAs(state, "RadioButton"); }

// The look indexes kUncheckedRecords, and a checked button adds 5. For example, the hover entry 3
// becomes 8.
int32_t RadioButton::RecordOf(Look look) const { return kUncheckedRecords[look] + (checked_ ? kCheckedRecords : 0); }

void RadioButton::OnClick() {
    if (!GetEnabled()) return;
    SetChecked(true);
    Control::OnClick();
}

void RadioButton::SetChecked(bool checked) {
    if (!checked_ && checked) {
        checked_ = true;
        FireCheckedChanged();
        if (Control* parent = GetParent()) {
            const auto& siblings = parent->GetChildren();
            for (std::size_t i = 0; i < siblings.size(); ++i) {
                auto* radio = dynamic_cast<RadioButton*>(siblings[i].Get());
                // Each sibling is unchecked with SetChecked(false), which only stores the flag and
                // refreshes the look. No event fires for it, and the walk does not go further.
                if (radio && radio != this && radio->checked_) radio->SetChecked(false);
            }
        }
    } else {
        checked_ = checked;
    }
    // This runs on every call, so the record follows checked_. Hover or pressed looks are replaced
    // here by focused, normal or disabled.
    SetLook(focused_ ? LookFocused : GetEnabled() ? LookNormal : LookDisabled);
}

void RadioButton::Draw(float) {
    if (GetVisible()) DrawSkin();
}

void RadioButton::Save(Core::File& file) {
    Control::Save(file);
    file.WriteObject(skin_.Get());
    file.WriteBool(checked_);
}

void RadioButton::LoadRecord(Core::File& file) {
    Control::LoadRecord(file);
    Core::ReadCountedReference(file, skin_);
    // This must read in the order Save writes: the base record, then the skin, then the flag.
    checked_ = file.ReadBool();
}

}  // namespace GUI
