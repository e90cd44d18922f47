#include "Gui_HUD.h"

#include <algorithm>

#include "Core_File.h"
#include "Gui_ControlRead.h"
#include "Gui_Folders.h"
#include "Gui_Form.h"
#include "Internal_Mouse.h"
#include "Internal_RenderQueue.h"

namespace GUI {

namespace {

HUD* g_hud = nullptr;
float g_updateCounter = 0.0f;

// Moves the system cursor's display count to shown or hidden.
void SetSystemCursor(bool show) {
    if (Input::Mouse* mouse = Input::Mouse::GetInstance()) mouse->ShowCursor(show);
}

template <class T>
void EraseAll(std::vector<T>& list, const Control* control) {
    list.erase(std::remove_if(list.begin(), list.end(), [control](const T& c) { return &*c == control; }), list.end());
}

bool Contains(const std::vector<Core::Ref<Control>>& list, const Control* control) {
    return std::any_of(list.begin(), list.end(), [control](const Core::Ref<Control>& c) { return c.Get() == control; });
}

}  // namespace

float& HUD::UpdateCounter() { return g_updateCounter; }

HUD* HUD::GetInstance() { return g_hud; }

HUD::HUD() {
    graphics_ = std::make_unique<GraphicElement>();
    cursorManager_ = new (CORE_HERE) CursorManager();
    g_hud = this;
    SetGraphicElement(graphics_.get());
    cursorVisible_ = true;
    SetSystemCursor(false);
    defaultCursor_ = MakeGuiCursor(kArrowCursor);
}

HUD::~HUD() {
    // The controls released here forget themselves in this HUD.
    Clear();
    defaultCursor_.Reset();
    cursorManager_.Reset();
    if (GUI::GetGraphicElement() == graphics_.get()) SetGraphicElement(nullptr);
    graphics_.reset();
    if (g_hud == this) g_hud = nullptr;
}

void HUD::PushToScript(lua_State* state) { handle_.Push(state, this, "HUD"); }

void HUD::ShowSystemCursor(bool show) { SetSystemCursor(show); }

// ---------------------------------------------------------------- forms and controls

void HUD::AddForm(Form* form) {
    if (!form || form->IsDestroyed()) return;
    if (!Contains(forms_, form)) forms_.emplace_back(form);
    RegisterTree(form);
    form->OnAddedToHUD();
    Activate(form);
}

void HUD::RegisterControl(Control* control) {
    // A control adopted by several parents is one entry.
    if (!control || control->registered_) return;
    allControls_.push_back(control);
    control->registered_ = true;
}

void HUD::RegisterTree(Control* control) {
    // Below a known control every live control is known (each registration
    // takes the whole tree), so the walk stops there; that also visits a
    // control reached along several paths once.
    if (!control || control->registered_ || control->destroyed_) return;
    RegisterControl(control);
    for (const auto& child : control->children_) RegisterTree(child.Get());
}

void HUD::RegisterLoadedTree(Control* control) {
    // A loaded tree has each control once; a known control may have unknown
    // ones below it when the saved list left them out.
    RegisterControl(control);
    for (const auto& child : control->children_)
        if (!Contains(control->pendingRemovals_, child.Get())) RegisterLoadedTree(child.Get());
}

void HUD::ForgetControl(Control* control) {
    EraseAll(allControls_, control);
    control->registered_ = false;
    ClearPointers(control);
}

void HUD::ClearPointers(Control* control) {
    for (Control** pointer : {&activeForm_, &selected_, &focused_, &captured_, &hovered_, &frontRequest_, &modal_})
        if (*pointer == control) *pointer = nullptr;
}

void HUD::RemoveForm(Control* control) {
    pendingFormRemovals_.emplace_back(control);
    ForgetControl(control);
}

void HUD::RequestDestroy(Control* control) {
    if (control && !control->destroyed_) pendingDestructions_.emplace_back(control);
}

Form* HUD::FindForm(const std::string& name) const {
    for (const auto& form : forms_)
        if (form->GetName() == name) return dynamic_cast<Form*>(form.Get());
    return nullptr;
}

void HUD::Activate(Control* control) {
    if (!control) return;
    Control* top = control->GetTopLevel();
    if (top == activeForm_) return;
    const bool anyShown = std::any_of(allControls_.begin(), allControls_.end(), [](const Control* c) {
        return !c->GetParent() && c->GetEnabled() && c->GetVisible();
    });
    if (anyShown) frontRequest_ = top;
    if (activeForm_) activeForm_->Unfocus();
    activeForm_ = top;
    top->Focus();
}

void HUD::SetModalState(Form* form) {
    frontRequest_ = form;
    activeForm_ = form;
    modal_ = form;
}

Form* HUD::GetModal() const { return static_cast<Form*>(modal_); }

void HUD::RequestModalBlink() {
    Form* modal = GetModal();
    if (modal && activeForm_ == modal_ && !modal->IsBlinking()) modal->StartBlink();
}

// ---------------------------------------------------------------- frame

void HUD::Update(float dt) {
    // 1. The system cursor shows while the mouse is outside the window.
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    const bool outside = mouse && !mouse->IsInWindow();
    if (outside != systemCursorShown_) {
        systemCursorShown_ = outside;
        ShowSystemCursor(outside);
    }

    // 2. Forms removed last frame leave.
    std::vector<Core::Ref<Control>> removals;
    removals.swap(pendingFormRemovals_);
    for (const auto& removal : removals) EraseAll(forms_, removal.Get());

    // 3. - 5.
    takenKey_ = -1;
    g_updateCounter = 0.0f;
    // A front request names a form of the list; any other control is left
    // alone (and not taken into a reference it may not have).
    if (frontRequest_ && Contains(forms_, frontRequest_)) {
        Core::Ref<Control> front(frontRequest_);
        EraseAll(forms_, front.Get());
        forms_.push_back(front);
    }
    frontRequest_ = nullptr;
    for (const auto& form : forms_) form->ResetUpdateOrder();

    // 6. Forms added by an event of this walk start next frame; each form is
    //    held while it runs.
    const std::size_t count = forms_.size();
    for (std::size_t i = 0; i < count && i < forms_.size(); ++i) {
        Core::Ref<Control> form = forms_[i];
        form->UpdateTree(dt);
        form->HUDUpdate(dt);
    }

    // 7. - 11.
    for (std::size_t i = 0; i < forms_.size(); ++i) forms_[i]->Layout();
    cursorManager_->Draw(dt);
    hovered_ = HitTest();
    if (!hovered_) cursorManager_->SetCursor(cursorVisible_ ? defaultCursor_ : Core::Ref<Cursor>());
    const bool anyHeld = mouse && (mouse->IsPressed(Input::MouseLeft) || mouse->IsPressed(Input::MouseMiddle) ||
                                   mouse->IsPressed(Input::MouseRight));
    if (!anyHeld)
        captured_ = nullptr;
    else if (!captured_)
        captured_ = hovered_;

    // 12. Deferred destructions.
    std::vector<Core::Ref<Control>> destructions;
    destructions.swap(pendingDestructions_);
    for (const auto& control : destructions) DestroyNow(control.Get());
}

Control* HUD::HitTest() const {
    Control* best = nullptr;
    for (Control* control : allControls_) {
        if (best && control->GetUpdateOrder() <= best->GetUpdateOrder()) continue;
        if (control->GetEnabled() && control->IsMouseInside()) best = control;
    }
    return best;
}

void HUD::Draw() {
    if (Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance()) queue->RenderScreenObjects();
}

bool HUD::IsHeldElsewhere(const Control* control) const {
    return !control->holders_.empty() || (Contains(forms_, control) && !Contains(pendingFormRemovals_, control));
}

void HUD::DetachFromHUD(Control* control, std::vector<Core::Ref<Core::Object>>& userData,
                        std::vector<Core::Ref<Control>>& survivors) {
    control->destroyed_ = true;
    // A child that another control (or the forms) still holds stays there,
    // its parent another holder; the rest goes with this control. A child
    // held by a control detached later in this walk goes when that one lets
    // go of it.
    std::vector<Core::Ref<Control>> children;
    control->ReleaseChildren(children);
    for (const auto& child : children) {
        if (child->destroyed_) continue;
        if (IsHeldElsewhere(child.Get()))
            survivors.push_back(child);
        else
            DetachFromHUD(child.Get(), userData, survivors);
    }
    ForgetControl(control);
    userData.push_back(std::move(control->userData_));
}

void HUD::DestroyNow(Control* control) {
    // A control detached with an ancestor earlier in this pass is gone already.
    if (!control || control->destroyed_) return;
    // The tree lets go of its user data, which may name the tree itself and
    // would keep it alive; released last, once the tree is off every list.
    std::vector<Core::Ref<Core::Object>> userData;
    std::vector<Core::Ref<Control>> survivors;
    Core::Ref<Control> keep(control);
    // Detaching also clears the HUD's pointers to it.
    DetachFromHUD(control, userData, survivors);
    // Every control that holds it takes it out at its next update, and so do
    // the forms.
    for (Control* holder : control->holders_) holder->pendingRemovals_.push_back(keep);
    if (control->holders_.empty() || Contains(forms_, control)) RemoveForm(control);
    // The children that stayed follow the parent they have now.
    for (const auto& survivor : survivors) {
        if (survivor->destroyed_) continue;
        survivor->UpdatePosition();
        survivor->Layout();
    }
}

void HUD::Clear() {
    // The controls let go of their user data too: one may name its own form
    // and keep the tree alive. Released only once every list and pointer is
    // empty, the user data last.
    std::vector<Core::Ref<Core::Object>> userData;
    for (Control* control : allControls_) {
        control->registered_ = false;
        userData.push_back(std::move(control->userData_));
    }
    allControls_.clear();
    std::vector<Core::Ref<Control>> forms, removals, destructions;
    forms.swap(forms_);
    removals.swap(pendingFormRemovals_);
    destructions.swap(pendingDestructions_);
    activeForm_ = selected_ = focused_ = captured_ = hovered_ = frontRequest_ = nullptr;
    modal_ = nullptr;
    systemCursorShown_ = false;
    ShowSystemCursor(false);
    if (Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance()) queue->ClearScreenObjects();
    loading_ = false;
}

// ---------------------------------------------------------------- persistence

void HUD::Save(Core::File& file) {
    WriteControlList(file, forms_);
    WriteControlList(file, pendingFormRemovals_);
    file.WriteInt32(static_cast<int32_t>(allControls_.size()));
    for (Control* control : allControls_) file.WriteObject(control);
    WriteControlList(file, pendingDestructions_);
    file.WriteObject(defaultCursor_.Get());
    for (Control* pointer : {activeForm_, selected_, focused_, captured_, hovered_, frontRequest_, modal_})
        file.WriteObject(pointer);
    file.WriteBool(cursorVisible_);
    file.WriteBool(systemCursorShown_);
    file.WriteFloat(g_updateCounter);
    graphics_->Save(file);
    cursorManager_->Save(file);
    GetMousePosition().Write(file);
}

namespace {

// A counted list of plain control references. Objects the stream made are
// alive while it is; the tree check below keeps only those the tree holds.
std::vector<Control*> ReadPlainList(Core::File& file) {
    std::vector<Control*> list;
    int32_t count = 0;
    if (!file.ReadCount(count, 1)) return list;
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) list.push_back(dynamic_cast<Control*>(file.ReadObject()));
    return list;
}

Control* ReadPointer(Core::File& file) { return dynamic_cast<Control*>(file.ReadObject()); }

}  // namespace

void HUD::Load(Core::File& file) {
    ControlRead read;
    loading_ = true;
    for (auto& form : ReadControlList(file)) forms_.push_back(form);
    for (auto& removal : ReadControlList(file)) pendingFormRemovals_.push_back(removal);
    const std::vector<Control*> all = ReadPlainList(file);
    const std::vector<Control*> destructions = ReadPlainList(file);
    Core::Ref<Cursor> cursor;
    Core::ReadCountedReference(file, cursor);
    if (cursor) defaultCursor_ = cursor;
    Control** pointers[] = {&activeForm_, &selected_, &focused_, &captured_, &hovered_, &frontRequest_};
    for (Control** pointer : pointers) *pointer = ReadPointer(file);
    Form* modal = dynamic_cast<Form*>(ReadPointer(file));
    modal_ = modal;
    cursorVisible_ = file.ReadBool();
    systemCursorShown_ = file.ReadBool();
    g_updateCounter = file.ReadFloat();
    graphics_->Load(file);
    cursorManager_->Load(file);
    Math::Vector2D mouse;
    mouse.Read(file);

    if (file.HasFailed()) {
        read.End();  // no tree: every control made lets go of the others
        Clear();
        return;
    }

    // Only controls of the loaded tree may be named by plain pointers. A
    // form another form's tree reached has its place there.
    std::vector<Core::Ref<Control>> forms;
    forms.swap(forms_);
    for (auto& form : forms) {
        if (read.InTree(form.Get())) continue;
        read.Adopt(form.Get());
        forms_.push_back(form);
    }
    // Every control the forms reach is known: those of the saved list in its
    // order, then any the list left out. A form on its way out stays unknown,
    // as Destroy left it.
    for (Control* control : all)
        if (read.InTree(control)) RegisterControl(control);
    for (const auto& form : forms_)
        if (!Contains(pendingFormRemovals_, form.Get())) RegisterLoadedTree(form.Get());
    for (Control* control : destructions)
        if (read.InTree(control)) pendingDestructions_.emplace_back(control);
    for (Control** pointer : pointers)
        if (!read.InTree(*pointer)) *pointer = nullptr;
    if (!read.InTree(modal_)) modal_ = nullptr;
    read.End();

    SetMousePosition(mouse);
    loading_ = false;
}

}  // namespace GUI
