// cursor_Class: the sprite that follows the mouse.
#include "Ambleroot_cursor_Class.h"

#include "Gui_HUD.h"
#include "Internal_Mouse.h"
#include "Orvane_GameServices.h"
#include "Orvane_Level.h"
#include "Orvane_Registration.h"
#include "Orvane_Viewport.h"

namespace {
const char* const kClassName = "cursor_Class";
}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, cursor_Class, []() { return new (CORE_HERE) cursor_Class(); })

cursor_Class* cursor_Class::Clone() const { return new (CORE_HERE) cursor_Class(*this); }

const char* cursor_Class::GetClassName() const { return kClassName; }

void cursor_Class::OnStart() {
    if (GUI::HUD* hud = GUI::HUD::GetInstance()) hud->ShowCursor(false);
}

void cursor_Class::Update(float) { FollowMouse(); }

void cursor_Class::FollowMouse() {
    Orvane::GameServices* services = Orvane::GetServices();
    Orvane::Level* level = services ? services->GetCurrentLevel() : nullptr;
    const Orvane::Viewport* viewport = level ? level->GetViewport(0) : nullptr;
    Input::Mouse* mouse = services ? services->GetLocalMouse() : nullptr;
    if (!viewport || !mouse) return;
    const Math::Vector2D centre(static_cast<float>(viewport->GetWidth()) * 0.5f,
                                static_cast<float>(viewport->GetHeight()) * 0.5f);
    // The cursor jumps with the pointer: its old position is its new one,
    // so the collision step tests only where the pointer is, never the way
    // from where it was (a button it passed over is not hovered).
    const Math::Vector2D position = mouse->GetPosition() - centre;
    SetOldPosition(position);
    SetPosition(position);
}
