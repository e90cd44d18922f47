#pragma once
// Orvane::Text: the game object that shows a string in a bitmap font (an
// engine text under the object's node), drawn in the world or, flagged as a
// HUD object, over it. The object's opacity and modulation colour reach the
// engine text at every tick.
//
// A font is named by its path without extension (the font file adds
// ".fbf", the image ".png"); an empty path is the default font. Saved data
// hold only the font's short name N, found again at
// "<game folder>\Resources\Fonts\N\N"; a short name that is not a plain
// file name gives the default font.
//
// Saved form after the game object's record: the string, the font's short
// name, the HUD byte (9 bytes and the two strings). Network creation record
// after the object's: the string (the font does not travel, so a text made
// from a peer's record shows the default font). Sync record after the
// object's: the string and the HUD byte. Both are applied only when whole.
#include <cstdint>
#include <string>

#include "Engine_Text.h"
#include "Orvane_GameObject.h"

namespace Orvane {

class Text : public GameObject {
public:
    // The class registry's text: an empty string in the default font.
    Text() : Text(std::string(), std::string()) {}
    Text(const std::string& text, const std::string& fontPath);
    // The object part and a clone of the engine text.
    Text(const Text& source);

    void PushToScript(lua_State* state) override;  // "Text"
    Text* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Text"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Text)); }
    void NetworkSave(Core::File& file) override;
    void NetworkLoad(Core::File& file) override;
    void NetworkSyncSend(Core::File& file) override;
    void NetworkSyncReceive(Core::File& file) override;
    // Opacity and modulation colour to the engine text.
    void UpdateRenderState(float dt) override;

    void SetText(const std::string& text) { engineText_->SetText(text); }
    const std::string& GetText() const { return *engineText_->GetText(); }
    void SetHUDObject(bool hud) { engineText_->SetHUD(hud); }
    bool IsHUDObject() const { return engineText_->IsHUD(); }
    // The font's name: its path without extension.
    std::string GetFontName() const;
    Engine::Text* GetEngineText() const { return engineText_.Get(); }

private:
    // A new engine text in place of the old one.
    void Rebuild(const std::string& text, const std::string& fontPath, bool hud);

    Core::Ref<Engine::Text> engineText_;
};

}  // namespace Orvane
