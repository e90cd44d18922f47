#pragma once
// DebugForm: a hidden GUI window with one read-only text box ("debugText")
// in which the game's debug output collects line by line. The level factory
// adds one named "theDebug" to the HUD at the end of every level build;
// MyGame writes to it and shows it in debug mode only.
//
// A form the HUD re-creates from saved data gets its settings and children
// from that data and no text box of its own: appending to it does nothing.
// Saved form and script table ("Form") are GUI::Form's.
#include <cstdint>
#include <string>

#include "Gui_Form.h"
#include "Gui_TextEdit.h"

class DebugForm : public GUI::Form {
public:
    DebugForm();

    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(DebugForm)); }

    // The text box's text becomes its old text, the text and "\n".
    void AppendText(const char* text);
    void AppendTextString(const std::string& text);

    GUI::TextEdit* GetTextBox() const { return textBox_.Get(); }

private:
    Core::Ref<GUI::TextEdit> textBox_;  // also the form's child
};
