/*
 * Gives the GUI a drawn mouse cursor: a Cursor loads its image into a texture and queues a
 * kSide-square quad with its hot spot on the mouse position. CursorManager keeps the current
 * cursor, draws it at the live mouse position, and registers itself in a file-local pointer. Save
 * and Load write and read fields in the same order.
 */
#include "Gui_Cursor.h"

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"
#include "Internal_Mouse.h"
#include "Internal_TextureOGL.h"
#include "Lua_Arguments.h"

namespace GUI {

namespace {

// Each CursorManager constructor overwrites this; a destructor clears it only while it still
// points at that manager.
CursorManager* g_cursorManager = nullptr;

// An empty name gives a null texture, which makes Draw return without queuing anything.
Core::Ref<Renderer::ITexture> LoadImage(const std::string& file) {
    return file.empty() ? Core::Ref<Renderer::ITexture>() : Renderer::LoadTexture(file, true);
}

}  // namespace

CORE_REGISTER_CLASS("GUI::Cursor", [] { return new (CORE_HERE) Cursor(std::string()); })
CORE_REGISTER_CLASS("GUI::CursorManager", [] { return new (CORE_HERE) CursorManager(); })

// ---------------------------------------------------------------- cursor

Cursor::Cursor(const std::string& imageFile)
    : imageFile_(imageFile), texture_(LoadImage(imageFile)), context_(new (CORE_HERE) Engine::TextRenderContext()) {}

Cursor::~Cursor() {
    context_.Reset();
    texture_.Reset();
}

void Cursor::Draw(const Math::Vector2D& mousePosition, float) {
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics || !texture_) return;
    graphics->Reset();
    graphics->SetDepth(kDepth);
    // With y up, mouse (400, 300) and hot spot (0, 32) give a quad from (400, 268) to (432, 300),
    // so the image's top-left corner sits on the mouse.
    const TRectangle quad(mousePosition.x - hotSpot_.x, mousePosition.y - hotSpot_.y, kSide, kSide);
    graphics->DrawImageInto(*context_, quad, texture_);
    graphics->QueueImage(context_);
}

void Cursor::Save(Core::File& file) {
    hotSpot_.Write(file);
    Core::WriteString(file, imageFile_);
}

void Cursor::Load(Core::File& file) {
    hotSpot_.Read(file);
    std::string stored;
    Core::ReadString(file, stored);
    // Stored paths are rebuilt under this installation's Cursors folder, and a fresh context
    // replaces the one the constructor built.
    imageFile_ = RebuildStoredPath(stored, "Cursors");
    texture_ = LoadImage(imageFile_);
    context_ = new (CORE_HERE) Engine::TextRenderContext();
}

Core::Ref<Cursor> MakeGuiCursor(const std::string& imageName) {
    Core::Ref<Cursor> cursor(new (CORE_HERE) Cursor(GetCursorPath(imageName)));
    cursor->SetHotSpot(Math::Vector2D(0.0f, Cursor::kSide));
    return cursor;
}

// ---------------------------------------------------------------- manager

CursorManager::CursorManager() { g_cursorManager = this; }

CursorManager::~CursorManager() {
    if (g_cursorManager == this) g_cursorManager = nullptr;
    current_.Reset();
}

CursorManager* GetCursorManager() { return g_cursorManager; }

void CursorManager::Draw(float dt) {
    if (current_) current_->Draw(GetMousePosition(), dt);
}

void CursorManager::Save(Core::File& file) { file.WriteObject(current_.Get()); }

void CursorManager::Load(Core::File& file) { Core::ReadCountedReference(file, current_); }

// ---------------------------------------------------------------- mouse

Math::Vector2D GetMousePosition() {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (!mouse) return Math::Vector2D();
    int32_t x = 0, y = 0;
    mouse->GetPositionXY(x, y);
    return Math::Vector2D(static_cast<float>(x), static_cast<float>(y));
}

void SetMousePosition(const Math::Vector2D& position) {
    if (Input::Mouse* mouse = Input::Mouse::GetInstance())
        mouse->SetPosition(Script::TruncateToInt32(position.x), Script::TruncateToInt32(position.y));
}

}  // namespace GUI
