// DebugForm: the debug output window.
#include "Ambleroot_DebugForm_FORM.h"

#include "Core_ClassRegistry.h"
#include "Gui_Folders.h"
#include "Math_Vector2D.h"

namespace {
// The one class-name string that both the registry entry below and GetClassName use, so the two
// always agree.
const char* const kClassName = "DebugForm";
}  // namespace

// Registers a factory that creates a DebugForm by that class name. The registry can then make the
// form when the HUD restores it, and in that case the constructor returns before any setup.
CORE_REGISTER_CLASS(kClassName, []() { return new (CORE_HERE) DebugForm(); })

DebugForm::DebugForm() {
    // A loaded state supplies the settings and children.
    if (IsHUDLoading()) return;
    SetPosition(Math::Vector2D(0.0f, 0.0f));
    SetControlSize(Math::Vector2D(316.0f, 340.0f));
    SetSkin("DefaultFormSkin");
    SetText("MyForm");
    SetFont("DefaultFont");
    SetName("");
    SetCloseButtonVisible(false);
    // Each colour component is a 0–255 value divided by 255, giving the 0–1 range Renderer::Color
    // takes.
    SetModulationColor(Renderer::Color(2.0f / 255.0f, 106.0f / 255.0f, 254.0f / 255.0f, 1.0f));
    SetTextModulationColor(Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f));
    SetInactiveModulationColor(Renderer::Color(129.0f / 255.0f, 169.0f / 255.0f, 232.0f / 255.0f, 1.0f));
    SetPicture(GUI::GetFormsFolder() + "\\DebugForm\\DebugForm.png");
    SetShowOnlyControls(false);
    SetCaptionHeight(32.0f);
    SetBottomBorderHeight(8.0f);
    SetLeftBorderWidth(8.0f);
    SetRightBorderWidth(8.0f);

    // textBox_ keeps its own reference, and AddControl also makes the box a child of the form. A
    // form created during HUD loading never reaches this line and keeps a null textBox_, which
    // AppendTextString checks.
    textBox_ = new (CORE_HERE) GUI::TextEdit();
    textBox_->SetPosition(7.0f, 13.0f);
    textBox_->SetControlSize(Math::Vector2D(285.0f, 277.0f));
    textBox_->SetSkin("DefaultTextEditSkin");
    textBox_->SetVisible(true);
    textBox_->SetEnabled(false);  // shows text only
    textBox_->SetName("debugText");
    textBox_->SetOpacity(1.0f);
    textBox_->SetModulationColor(Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f));
    textBox_->SetText("");
    textBox_->SetFont("DefaultFont");
    textBox_->SetTextModulationColor(Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f));
    AddControl(textBox_.Get());

    // The form starts hidden; only a caller's SetVisible shows it.
    SetVisible(false);
    SetEnabled(true);
    SetOpacity(1.0f);
}

const char* DebugForm::GetClassName() const { return kClassName; }

void DebugForm::AppendText(const char* text) {
    // A null pointer is dropped here, so it never reaches the std::string conversion.
    if (text) AppendTextString(text);
}

void DebugForm::AppendTextString(const std::string& text) {
    if (!textBox_) return;
    // The whole text is rebuilt on each call: old text "a\n" plus text "b" becomes "a\nb\n".
    textBox_->SetText(textBox_->GetText() + text + "\n");
}
