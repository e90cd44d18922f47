#pragma once
// The GUI draws its own mouse cursor: a 32 x 32 image from the cursors
// folder whose hot spot (pixels from the image's lower-left corner) sits on
// the mouse, drawn above every other GUI quad. CursorManager holds the
// cursor shown now; the HUD makes it and draws it once a frame.
#include <cfloat>
#include <string>

#include "Core_Object.h"
#include "Engine_ScreenObject.h"
#include "Math_Vector2D.h"
#include "Renderer_ITexture.h"

namespace GUI {

class Cursor : public Core::Object {
public:
    static constexpr float kSide = 32.0f;
    // Above everything else the GUI queues.
    static constexpr float kDepth = FLT_MAX;

    // The image (an engine path) loaded with mipmaps; hot spot (0, 0).
    explicit Cursor(const std::string& imageFile);
    ~Cursor() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::Cursor"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Cursor)); }

    void SetHotSpot(const Math::Vector2D& hotSpot) { hotSpot_ = hotSpot; }
    const Math::Vector2D& GetHotSpot() const { return hotSpot_; }
    const std::string& GetImageFile() const { return imageFile_; }
    Core::Ref<Engine::TextRenderContext> GetRenderContext() const { return context_; }

    // Queues the image at mousePosition - hot spot.
    void Draw(const Math::Vector2D& mousePosition, float dt);

private:
    Math::Vector2D hotSpot_;
    std::string imageFile_;
    Core::Ref<Renderer::ITexture> texture_;
    Core::Ref<Engine::TextRenderContext> context_;
};

class CursorManager : public Core::Object {
public:
    // Becomes the process-wide manager.
    CursorManager();
    ~CursorManager() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::CursorManager"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(CursorManager)); }

    // Null shows no cursor.
    void SetCursor(Core::Ref<Cursor> cursor) { current_ = cursor; }
    Core::Ref<Cursor> GetCursor() const { return current_; }
    // Draws the current cursor at the mouse position.
    void Draw(float dt);

private:
    Core::Ref<Cursor> current_;
};

// The most recently made manager still alive (null when none).
CursorManager* GetCursorManager();

// The local mouse's position in client pixels, y up from the bottom edge
// ((0, 0) without a mouse).
Math::Vector2D GetMousePosition();
// Moves the local mouse there (fractions dropped).
void SetMousePosition(const Math::Vector2D& position);

// A cursor of the cursors folder's image with the hot spot at its top-left
// corner (0, 32), as the HUD and the controls use them.
Core::Ref<Cursor> MakeGuiCursor(const std::string& imageName);

}  // namespace GUI
