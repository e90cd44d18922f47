// Control events: how a control turns each frame's mouse and keyboard state
// into its 13 events (step 4 of Control::UpdateTree), and the base behaviour
// of the events that do more than fire their list.
//
// Hovered, captured and free below come from the HUD's previous frame:
// hovered = this control is the HUD's hovered control; captured = it holds
// the mouse capture; free = captured, or nobody holds the capture. A control
// is blocked while a modal form other than its own form exists: it then gets
// no enter, leave, hover, move, release or Enter key, and a press only makes
// the modal form blink.
#include "Gui_Control.h"
#include "Gui_HUD.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"

namespace GUI {

namespace {

// The mouse buttons in the order the events report them: left, middle, right.
constexpr int32_t kButtons[3] = {Input::MouseLeft, Input::MouseMiddle, Input::MouseRight};
constexpr int32_t kNoButton = Input::kMouseButtonCount;

bool ButtonHeld(int32_t button) {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    return mouse && mouse->IsPressed(button);
}

bool ButtonWentDown(int32_t button) {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    return mouse && mouse->IsDown(button);
}

bool ButtonWentUp(int32_t button) {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    return mouse && mouse->IsUp(button);
}

bool KeyTriggered(int32_t key) {
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    return keyboard && keyboard->IsTriggered(key);
}

// The first of left, middle, right for which `test` holds, else kNoButton.
template <class Test>
int32_t FirstButton(Test test) {
    for (int32_t button : kButtons)
        if (test(button)) return button;
    return kNoButton;
}

MouseEventArgs ArgsAt(int32_t button, const Math::Vector2D& position) {
    MouseEventArgs args;
    args.button = button;
    args.x = position.x;
    args.y = position.y;
    return args;
}

}  // namespace

void Control::HandleInput(float dt) {
    HUD* hud = HUD::GetInstance();
    if (!hud) return;
    const bool hovered = hud->IsHovered(this);
    const bool captured = hud->IsCaptured(this);
    const bool free = captured || hud->GetCaptured() == nullptr;
    const bool blocked = IsBlocked();

    // 1. The HUD hovers one control at a time, so a hovered control never has
    //    a hovered child.
    mouseOver_ = hovered;
    mousePosition_ = GUI::GetMousePosition();

    // 2. Tab moves the focus inside the active form (not gated by a modal
    //    form); a Tab that moved it is no key for the control it reached.
    if (!GetParent() && hud->IsActiveForm(this) && KeyTriggered(Input::KeyTab)) {
        const int32_t before = focusIndex_;
        FocusNext();
        if (focusIndex_ != before) hud->TakeKey(Input::KeyTab);
    }

    // 3. Enter clicks the focused control.
    if (!blocked && focused_ && clickOnEnter_ && KeyTriggered(Input::KeyReturn)) OnClick();

    // 4. Cursor and enter.
    if (hovered && free) {
        UpdateCursor(blocked);
        if (!blocked && mouseOver_ && !mouseInside_) {
            mouseInside_ = true;
            OnMouseEnter();
        }
    }

    // 5. Leave.
    if (free && !blocked && !mouseOver_ && mouseInside_) {
        mouseInside_ = false;
        OnMouseLeave();
    }

    // 6. Hover, move and press.
    if (hovered && free) {
        CheckHover(blocked);
        CheckMouseMove(blocked);
        CheckMouseDown(blocked);
    }

    // 7. The double-click timer.
    if (clickTimer_ > doubleClickMaximum_) {
        awaitingSecondClick_ = false;
        clickTimer_ = 0.0f;
    } else if (awaitingSecondClick_) {
        clickTimer_ += dt;
    }

    // 8. Release.
    if (captured) CheckMouseUp(blocked);
}

void Control::UpdateCursor(bool blocked) {
    if (blocked || !GetEnabled() || !mouseOver_) return;
    if (CursorManager* manager = GetCursorManager()) manager->SetCursor(cursor_);
}

void Control::CheckHover(bool blocked) {
    if (!blocked && mouseOver_ && mousePosition_.IsEqual(previousMousePosition_)) OnMouseHover();
}

void Control::CheckMouseMove(bool blocked) {
    if (blocked || !mouseOver_ || mousePosition_.IsEqual(previousMousePosition_)) return;
    int32_t button = kNoButton;
    if (ButtonHeld(Input::MouseLeft))
        button = Input::MouseLeft;
    else if (ButtonWentDown(Input::MouseRight))
        button = Input::MouseRight;
    else if (ButtonWentDown(Input::MouseMiddle))
        button = Input::MouseMiddle;
    MouseEventArgs args = ArgsAt(button, mousePosition_);
    OnMouseMove(args);
}

void Control::CheckMouseDown(bool blocked) {
    if (!mouseOver_) return;
    const int32_t button = FirstButton(ButtonWentDown);
    if (button == kNoButton) return;
    HUD* hud = HUD::GetInstance();
    if (blocked) {
        if (hud) hud->RequestModalBlink();
        return;
    }
    pressedInside_ = true;
    MouseEventArgs args = ArgsAt(button, mousePosition_);
    OnMouseDown(args);
}

void Control::CheckMouseUp(bool blocked) {
    if (blocked || !pressedInside_) return;
    const int32_t button = FirstButton(ButtonWentUp);
    if (button == kNoButton) return;
    pressedInside_ = false;
    if (mouseInside_) {
        if (awaitingSecondClick_ && doubleClickMinimum_ <= clickTimer_ && clickTimer_ <= doubleClickMaximum_) {
            awaitingSecondClick_ = false;
            OnDoubleClick();
            OnMouseDoubleClick();
        } else {
            awaitingSecondClick_ = true;
            OnClick();
            OnMouseClick();
        }
        clickTimer_ = 0.0f;
    }
    MouseEventArgs args = ArgsAt(button, mousePosition_);
    OnMouseUp(args);
}

// ---------------------------------------------------------------- events

void Control::OnClick() { Click.Fire(this); }
void Control::OnDoubleClick() { DoubleClick.Fire(this); }
void Control::OnReservedEvent() { ReservedEvent.Fire(this); }
void Control::OnMouseClick() { MouseClick.Fire(this); }
void Control::OnMouseDoubleClick() { MouseDoubleClick.Fire(this); }
void Control::OnMouseEnter() { MouseEnter.Fire(this); }
void Control::OnMouseHover() { MouseHover.Fire(this); }
void Control::OnMouseLeave() { MouseLeave.Fire(this); }
void Control::OnMouseMove(MouseEventArgs& args) { FireMouseEvent(MouseMove, args); }
void Control::OnMouseUp(MouseEventArgs& args) { FireMouseEvent(MouseUp, args); }
void Control::OnReservedMouseEvent(MouseEventArgs& args) { FireMouseEvent(ReservedMouseEvent, args); }
void Control::OnSizeChanged() { SizeChanged.Fire(this); }

void Control::FocusChildOf(Control* parent, Control* child) {
    // Only a child that stands in the parent's tab order takes the focus: a
    // control without tab stop keeps a tab index that names another entry.
    const auto& order = parent->tabOrder_;
    const int32_t index = child->tabIndex_;
    if (index < 0 || index >= static_cast<int32_t>(order.size()) || order[static_cast<std::size_t>(index)] != child)
        return;
    if (parent->SetFocusIndex(index)) parent->ApplyFocus();
}

void Control::OnMouseDown(MouseEventArgs& args) {
    HUD* hud = HUD::GetInstance();
    // 1. Focus.
    if (!forwardFocus_) {
        if (!GetParent()) {
            if (hud && hud->GetFocused()) hud->GetFocused()->OnTopLevelMouseDown();
        } else {
            FocusChildOf(GetParent(), this);
        }
    } else if (GetParent() && GetParent()->GetParent()) {
        FocusChildOf(GetParent()->GetParent(), GetParent());
    }
    // 2. Activation of the pressed control (or of the parent it forwards to).
    Control* target = forwardFocus_ ? GetParent() : this;
    if (target && hud) {
        hud->Activate(target);
        if (!target->GetParent())
            target->RestoreSelection();
        else
            target->Select();
    }
    // 3. The event.
    FireMouseEvent(MouseDown, args);
}

}  // namespace GUI
