/*
 * Draws and persists the text-edit caret. The constructor loads the caret texture, takes the whole
 * screen as the clip and makes the render context. Each Update, while the caret is active,
 * advances the blink clock and queues the image only while it is shown. Save and Load write and
 * read the same fields in the same order; the texture and context are not saved.
 */
#include "Gui_Caret.h"

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Internal_TextureOGL.h"

namespace GUI {

CORE_REGISTER_CLASS("GUI::Caret", Caret::Create)

Caret::Caret()
    : texture_(Renderer::LoadTexture(GetCursorPath(kCaretImage), true)),
      clip_(GetScreenRectangle()),
      context_(new (CORE_HERE) Engine::TextRenderContext()) {}

Caret::~Caret() {
    context_.Reset();
    texture_.Reset();
}

Caret* Caret::Create() { return new (CORE_HERE) Caret(); }

void Caret::Update(float dt) {
    if (!active_) return;
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    // Any key or a fresh left press restarts the clock and shows the caret, so it stays visible
    // while the user types.
    if ((keyboard && keyboard->AnyKey()) || (mouse && mouse->IsTriggered(Input::MouseLeft))) {
        shown_ = true;
        blinkTime_ = 0.0f;
    } else {
        blinkTime_ += dt;
    }
    // With a period of 0.5 and 60 fps steps of about 0.0167 s, the caret flips about every 30
    // frames without input, and the clock restarts at each flip.
    if (blinkTime_ >= blinkPeriod_) {
        blinkTime_ = 0.0f;
        shown_ = !shown_;
    }
    if (!shown_) return;
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics) return;
    graphics->Begin(clip_, depth_, opacity_);
    graphics->DrawImageInto(*context_, TRectangle(position_.x, position_.y, width_, height_), texture_);
    graphics->QueueImage(context_);
}

void Caret::Save(Core::File& file) {
    position_.Write(file);
    clip_.Write(file);
    // Six floats in this order, followed by the two flags; Load reads them in the same order.
    for (float v : {depth_, width_, height_, blinkPeriod_, blinkTime_, opacity_}) file.WriteFloat(v);
    file.WriteBool(active_);
    file.WriteBool(shown_);
}

void Caret::Load(Core::File& file) {
    position_.Read(file);
    clip_.Read(file);
    for (float* v : {&depth_, &width_, &height_, &blinkPeriod_, &blinkTime_, &opacity_}) *v = file.ReadFloat();
    active_ = file.ReadBool();
    shown_ = file.ReadBool();
}

}  // namespace GUI
