#pragma once
// GUI::HUD, the one root of the GUI: it owns the forms (the top-level
// controls, the last in front), knows every control of the GUI, runs the
// GUI's frame and keeps the pointers the controls consult: the active form
// (it has the keyboard), the selected, focused, captured (holds the mouse
// while a button is held) and hovered controls, the form asked to the front
// and the modal form. It owns the shared graphic element, the cursor manager
// and the default cursor, and saves and loads the whole GUI.
//
// One frame (Update):
//    1. show the system cursor while the mouse is outside the window;
//    2. take out the forms removed last frame;
//    3. restart the update counter;
//    4. move the form asked to the front to the end;
//    5. every control's update order to 0;
//    6. every form's UpdateTree and HUDUpdate (controls queue their drawing);
//    7. every form's Layout;
//    8. queue the cursor;
//    9. hovered := the topmost enabled control under the mouse;
//   10. no control hovered: the default cursor (or none);
//   11. capture: dropped when no button is held, else taken by the hovered;
//   12. destroy the controls asked for this frame.
// Draw then draws what was queued.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core_Object.h"
#include "Gui_Control.h"
#include "Gui_Cursor.h"
#include "Gui_Graphics.h"

struct lua_State;
class LuaScript;

namespace GUI {

class Form;

class HUD : public Core::Base {
public:
    // Becomes the one instance; hides the system cursor.
    HUD();
    ~HUD() override;
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    // By handle, with the metatable "HUD": a script value of a freed HUD is a
    // script error.
    void PushToScript(lua_State* state) override;

    // The one HUD (null when none exists).
    static HUD* GetInstance();

    // Appends the form (once), knows every control of its tree, activates
    // it. Nothing for a destroyed form.
    void AddForm(Form* form);
    // Knows the control (once).
    void RegisterControl(Control* control);
    // Knows the control and every live control below it.
    void RegisterTree(Control* control);
    // Takes the control out of all controls and the seven pointers.
    void ForgetControl(Control* control);
    void ClearPointers(Control* control);
    // The form leaves the forms at the next update.
    void RemoveForm(Control* control);
    // Destroyed at the end of the current update (kept alive until then).
    void RequestDestroy(Control* control);
    Form* FindForm(const std::string& name) const;
    // Gives the keyboard to the control's form (in front at the next update).
    void Activate(Control* control);
    // Front request, active form and modal form := form (null clears them).
    void SetModalState(Form* form);
    void SetFrontRequest(Control* control) { frontRequest_ = control; }
    // Makes the modal form blink when it is the active form.
    void RequestModalBlink();
    // A key the GUI used this frame (the Tab that moved the focus): no
    // control takes it as typed. Forgotten at the next Update.
    void TakeKey(int32_t key) { takenKey_ = key; }
    bool IsKeyTaken(int32_t key) const { return takenKey_ == key; }
    void ShowCursor(bool show) { cursorVisible_ = show; }
    bool IsCursorVisible() const { return cursorVisible_; }
    bool IsLoading() const { return loading_; }

    void Update(float dt);
    // Draws what the controls queued (the render queue's screen objects).
    void Draw();
    // Empties the GUI.
    void Clear();
    void Save(Core::File& file);
    // Reads a state saved by Save into a cleared HUD. A damaged state leaves
    // the HUD cleared. The forms' trees come out as Gui_ControlRead.h says,
    // and the HUD knows every control they reach.
    void Load(Core::File& file);

    // The controls of one Update step, exposed for tests and tools.
    Control* HitTest() const;
    void DestroyNow(Control* control);

    Control* GetActiveForm() const { return activeForm_; }
    Control* GetSelected() const { return selected_; }
    Control* GetFocused() const { return focused_; }
    Control* GetCaptured() const { return captured_; }
    Control* GetHovered() const { return hovered_; }
    Control* GetFrontRequest() const { return frontRequest_; }
    Form* GetModal() const;
    Control* GetModalControl() const { return modal_; }
    void SetSelected(Control* control) { selected_ = control; }
    void SetFocused(Control* control) { focused_ = control; }
    bool IsActiveForm(const Control* control) const { return activeForm_ == control; }
    bool IsHovered(const Control* control) const { return hovered_ == control; }
    bool IsCaptured(const Control* control) const { return captured_ == control; }
    bool IsSelected(const Control* control) const { return selected_ == control; }

    const std::vector<Core::Ref<Control>>& GetForms() const { return forms_; }
    const std::vector<Control*>& GetAllControls() const { return allControls_; }
    std::size_t GetPendingDestructionCount() const { return pendingDestructions_.size(); }
    GraphicElement& GetGraphicElement() { return *graphics_; }
    CursorManager& GetCursorManager() { return *cursorManager_; }
    Core::Ref<Cursor> GetDefaultCursor() const { return defaultCursor_; }
    bool IsSystemCursorShown() const { return systemCursorShown_; }

    // The running counter of the frame's update order.
    static float& UpdateCounter();

private:
    // Takes the tree off the HUD; its user data moves to `userData`. Children
    // that another control or the forms still hold stay, and are added to
    // `survivors`.
    void DetachFromHUD(Control* control, std::vector<Core::Ref<Core::Object>>& userData,
                       std::vector<Core::Ref<Control>>& survivors);
    // Knows a loaded control and every control below it, except those on
    // their way out (pending removals, which Destroy left unknown).
    void RegisterLoadedTree(Control* control);
    // Another control holds it among its children, or it is one of the forms.
    bool IsHeldElsewhere(const Control* control) const;
    void ShowSystemCursor(bool show);

    std::vector<Core::Ref<Control>> forms_;
    std::vector<Core::Ref<Control>> pendingFormRemovals_;
    std::vector<Control*> allControls_;
    std::vector<Core::Ref<Control>> pendingDestructions_;
    std::unique_ptr<GraphicElement> graphics_;
    Core::Ref<CursorManager> cursorManager_;
    Core::Ref<Cursor> defaultCursor_;
    Control* activeForm_ = nullptr;
    Control* selected_ = nullptr;
    Control* focused_ = nullptr;
    Control* captured_ = nullptr;
    Control* hovered_ = nullptr;
    Control* frontRequest_ = nullptr;
    Control* modal_ = nullptr;  // always a Form
    bool cursorVisible_ = true;
    bool systemCursorShown_ = false;
    bool loading_ = false;
    int32_t takenKey_ = -1;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace GUI
