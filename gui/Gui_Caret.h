#pragma once
// GUI::Caret: the blinking insertion mark of the text edit, a textured
// rectangle ("Caret.png" of the cursors folder) shown for half a second and
// hidden for half a second, and shown at once whenever a key is held or the
// left mouse button goes down.
#include <cstdint>

#include "Core_Object.h"
#include "Engine_ScreenObject.h"
#include "Gui_Rectangle.h"
#include "Math_Vector2D.h"
#include "Renderer_ITexture.h"

namespace GUI {

class Caret : public Core::Object {
public:
    static constexpr float kBlinkPeriod = 0.5f;

    Caret();
    ~Caret() override;
    // The registry's factory: a default caret.
    static Caret* Create();

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::Caret"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Caret)); }

    void SetPosition(const Math::Vector2D& position) { position_ = position; }
    void SetClipRectangle(const NRectangle& clip) { clip_ = clip; }
    void SetWidth(float width) { width_ = width; }
    void SetHeight(float height) { height_ = height; }
    void SetDepth(float depth) { depth_ = depth; }
    void SetOpacity(float opacity) { opacity_ = opacity; }
    void SetActive(bool active) { active_ = active; }
    // Blinks and, while shown, queues the caret.
    void Update(float dt);

    const Math::Vector2D& GetPosition() const { return position_; }
    const NRectangle& GetClipRectangle() const { return clip_; }
    float GetWidth() const { return width_; }
    float GetHeight() const { return height_; }
    float GetDepth() const { return depth_; }
    bool IsShown() const { return shown_; }
    Core::Ref<Engine::TextRenderContext> GetRenderContext() const { return context_; }

private:
    Core::Ref<Renderer::ITexture> texture_;
    Math::Vector2D position_;
    NRectangle clip_;
    Core::Ref<Engine::TextRenderContext> context_;
    float depth_ = 0.0f;
    float width_ = 32.0f;
    float height_ = 32.0f;
    float blinkPeriod_ = kBlinkPeriod;
    float blinkTime_ = 0.0f;
    float opacity_ = 1.0f;
    bool active_ = true;
    bool shown_ = true;
};

}  // namespace GUI
