// Text objects: the engine text under the node, its colour step, copies, the
// saved form and the network records.
#include "Orvane_Text.h"

#include "Core_File.h"
#include "Engine_LoadPaths.h"
#include "Orvane_GameServices.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_Registration.h"

namespace Orvane {

// Rebuild starts from an empty engine text, so it has no old node part to take out; a new text
// always starts outside the HUD.
Text::Text(const std::string& text, const std::string& fontPath) { Rebuild(text, fontPath, false); }

// The copy gets its own clone of the engine text, so later changes to either text do not reach the
// other. The source must hold an engine text, which its constructors always build through Rebuild.
Text::Text(const Text& source) : GameObject(source), engineText_(source.engineText_->Clone()) {
    // This is the same call Rebuild makes, here with no old part to take out.
    ReplaceNodePart(nullptr, engineText_.Get());
}

Text* Text::Clone() const { return new (CORE_HERE) Text(*this); }

void Text::PushToScript(lua_State* state) { PushHandle(state, GetHandle(), "Text"); }

void Text::Rebuild(const std::string& text, const std::string& fontPath, bool hud) {
    // Holding the old engine text in a Ref keeps it alive across the swap, so ReplaceNodePart
    // still gets a valid pointer to the part it replaces.
    Core::Ref<Engine::Text> old = engineText_;
    engineText_ = new (CORE_HERE) Engine::Text(text, false);
    // An empty path gives the default font; Load relies on this when the saved font name is
    // refused.
    engineText_->SetFont(Engine::BitmapFont::Get(fontPath));
    engineText_->SetHUD(hud);
    ReplaceNodePart(old.Get(), engineText_.Get());
}

std::string Text::GetFontName() const {
    const Core::Ref<Engine::BitmapFont> font = engineText_->GetFont();
    // An engine text without a font gives an empty name.
    return font ? font->GetName() : std::string();
}

void Text::UpdateRenderState(float) { ApplyColorTo(engineText_.Get()); }

// ---------------------------------------------------------------- records

void Text::Save(Core::File& file) {
    GameObject::Save(file);
    Core::WriteString(file, GetText());
    // Only the font's short name is written. Load rebuilds the full path from the game folder, so
    // saves do not hold install paths.
    Core::WriteString(file, Engine::FileNameOf(GetFontName()));
    file.WriteBool(IsHUDObject());
}

void Text::Load(Core::File& file) {
    GameObject::Load(file);
    std::string text;
    std::string font;
    Core::ReadString(file, text);
    Core::ReadString(file, font);
    const bool hud = file.ReadBool();
    // All three fields are read before anything changes, so a short record leaves the current
    // engine text as it was.
    if (file.HasFailed()) return;
    // The name comes from the file: only a plain name picks a font of this
    // installation's fonts folder.
    GameServices* services = GetServices();
    // For example, the font "Big" with the directory "D:\Game" gives
    // "D:\Game\Resources\Fonts\Big\Big". With no services, or a name that is not a plain file
    // name, the path is empty and the default font is used.
    const std::string fontPath = services && IsPlainFileName(font)
                                     ? services->GetDirectory() + "\\Resources\\Fonts\\" + font + "\\" + font
                                     : std::string();
    // The engine text is always replaced, even when the text, font and HUD flag match the current
    // ones.
    Rebuild(text, fontPath, hud);
}

void Text::NetworkSave(Core::File& file) {
    GameObject::NetworkSave(file);
    Core::WriteString(file, GetText());
}

void Text::NetworkLoad(Core::File& file) {
    std::string text;
    // The first lambda reads the text and the second applies it. SetText runs only when the
    // creation record was read whole.
    ReadCreationRecord(
        file, [&](Core::File& in) { Core::ReadString(in, text); }, [&] { SetText(text); });
}

void Text::NetworkSyncSend(Core::File& file) {
    GameObject::NetworkSyncSend(file);
    Core::WriteString(file, GetText());
    file.WriteBool(IsHUDObject());
}

void Text::NetworkSyncReceive(Core::File& file) {
    std::string text;
    bool hud = false;
    const auto read = [&](Core::File& in) {
        Core::ReadString(in, text);
        hud = in.ReadBool();
    };
    // The text and the HUD flag are applied together, and only when the whole sync record was
    // read.
    ReadSyncRecord(file, read, [&] {
        SetText(text);
        SetHUDObject(hud);
    });
}

ORVANE_REGISTER_GAME_OBJECT("Orvane::Text", Text, []() { return new (CORE_HERE) Text(); })

}  // namespace Orvane
