/*
 * Implements the base GUI control. Each control holds its children by reference, each child
 * records its holders, and the tab stops form a tab order sorted by tab index. Layout and clip
 * rectangles are pushed down from parent to child, while visibility, enabling and opacity are
 * found by walking up the parents. UpdateTree runs each frame from the top down: it applies queued
 * removals, does the one-time focus and radio setup, runs input and Update, then the children,
 * then Draw. Save and LoadRecord share one field order, and Load wraps LoadRecord in a
 * ControlRead.
 */
#include "Gui_Control.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_ControlRead.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"
#include "Gui_HUD.h"
#include "Gui_RadioButton.h"
#include "Lua_MethodTable.h"

namespace GUI {

// The registry's factory makes a control at (0, 0), 64 x 64.
CORE_REGISTER_CLASS("GUI::Control", CreateControl)

Control* CreateControl() { return new (CORE_HERE) Control(Math::Vector2D(), Math::Vector2D(64.0f, 64.0f)); }

Control::Control(const Math::Vector2D& position, const Math::Vector2D& size)
    : position_(position),
      cursor_(MakeGuiCursor(kArrowCursor)),
      textContext_(new (CORE_HERE) Engine::StringRenderContext()),
      width_(size.x),
      height_(size.y) {
    // Fills the rectangles from the position and size just set.
    Layout();
    updateOrder_ = 0.0f;
    // Each new control is noted here, and the destructor forgets it.
    ControlRead::NoteMade(this);
}

Control::~Control() {
    ControlRead::ForgetMade(this);
    if (HUD* hud = HUD::GetInstance()) {
        // A control registered with the HUD is forgotten by the HUD; for an unregistered one, only
        // the HUD's pointers to it are cleared.
        if (registered_)
            hud->ForgetControl(this);
        else
            hud->ClearPointers(this);
    }
    // Children that outlive this control (held elsewhere) keep only their
    // other holders.
    for (auto* list : {&children_, &tabOrder_, &pendingRemovals_})
        for (const auto& child : *list)
            if (child) child->DropHolder(this);
}

void Control::PushToScript(lua_State* state) { PushAs(state, "Control"); }

bool Control::IsHUDLoading() {
    HUD* hud = HUD::GetInstance();
    return hud && hud->IsLoading();
}

Core::Ref<Engine::BitmapFont> Control::LoadFontByName(const std::string& name) {
    // An empty name gives a null font, and so does a path that cannot be rebuilt under Fonts.
    if (name.empty()) return Core::Ref<Engine::BitmapFont>();
    const std::string path = RebuildStoredPath(GetFontPath(name), "Fonts");
    return path.empty() ? Core::Ref<Engine::BitmapFont>() : Engine::BitmapFont::Get(path);
}

// ---------------------------------------------------------------- layout

Math::Vector2D Control::GetAbsolutePosition() const {
    const Control* parent = GetParent();
    if (!parent) return position_;
    // The absolute position adds each ancestor's position and client offset. A child at (5, 5) in
    // a root parent at (100, 50) with client offset (2, 20) ends up at (107, 75).
    return parent->GetAbsolutePosition().Add(parent->GetClientOffset()).Add(position_);
}

void Control::SetPosition(const Math::Vector2D& position) {
    position_ = position;
    // Each child recomputes its place too. The temporary reference keeps the child alive during
    // its call.
    for (std::size_t i = 0; i < children_.size(); ++i) Core::Ref<Control>(children_[i])->UpdatePosition();
    Layout();
}

void Control::UpdatePosition() { SetPosition(position_); }

void Control::Layout() {
    const Math::Vector2D absolute = GetAbsolutePosition();
    rectangle_ = NRectangle(absolute.x, absolute.y, width_, height_);
    UpdateClientRectangle();
    UpdateClipRectangles();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->Layout();
}

void Control::UpdateClipRectangles() {
    clipRectangle_ = rectangle_;
    clientClipRectangle_ = clientRectangle_;
    const Control* parent = GetParent();
    if (clipMode_ == ClipNone || !parent) return;
    // ClipByParentClient limits the control to the parent's client clip, and the other clipping
    // modes to the parent's full clip. No overlap leaves an empty rectangle.
    const NRectangle& limit = clipMode_ == ClipByParentClient ? parent->clientClipRectangle_ : parent->clipRectangle_;
    NRectangle out;
    clipRectangle_ = NRectangle::Intersect(out, rectangle_, limit) ? out : NRectangle();
    clientClipRectangle_ = NRectangle::Intersect(out, clientRectangle_, limit) ? out : NRectangle();
}

NRectangle Control::GetParentClipRectangle() const {
    const Control* parent = GetParent();
    // Without a parent the limit is the whole screen.
    if (!parent) return GetScreenRectangle();
    return clipMode_ == ClipByParentClient ? parent->clientClipRectangle_ : parent->clipRectangle_;
}

bool Control::IsMouseInside() const {
    // A control hidden, itself or through an ancestor, never holds the mouse.
    if (!GetVisible()) return false;
    const Math::Vector2D absolute = GetAbsolutePosition();
    NRectangle test(absolute.x, absolute.y, width_, height_);
    const Control* parent = GetParent();
    if (clipMode_ != ClipNone && parent) {
        NRectangle out;
        const NRectangle& limit =
            clipMode_ == ClipByParentClient ? parent->clientClipRectangle_ : parent->clipRectangle_;
        // The hit area is clipped like the drawing, so a part outside the parent's clip does not
        // react to the pointer.
        if (!NRectangle::Intersect(out, test, limit)) return false;
        test = out;
    }
    const Math::Vector2D mouse = GUI::GetMousePosition();
    return test.IsInside(mouse.x, mouse.y);
}

// ---------------------------------------------------------------- size, skin, font, text

void Control::SetControlSize(const Math::Vector2D& size) {
    width_ = size.x;
    height_ = size.y;
    // Each size setter leaves the follow-up work to OnSizeChanged.
    OnSizeChanged();
}

void Control::SetWidth(float width) {
    width_ = width;
    OnSizeChanged();
}

void Control::SetHeight(float height) {
    height_ = height;
    OnSizeChanged();
}

void Control::SetSkin(const std::string& name) {
    // Setting the current name again does nothing, so the skin is not reloaded.
    if (name == skinName_) return;
    skinName_ = name;
    ReloadSkin();
}

void Control::SetFont(const std::string& name) {
    // The same name again skips the font lookup and the text rebuild.
    if (name == fontName_) return;
    fontName_ = name;
    font_ = LoadFontByName(name);
    RebuildText();
}

// ---------------------------------------------------------------- effective states

bool Control::GetVisible() const {
    // Visible only if this control and every ancestor are visible; GetEnabled below works the same
    // way.
    for (const Control* c = this; c; c = c->GetParent())
        if (!c->visible_) return false;
    return true;
}

bool Control::GetEnabled() const {
    for (const Control* c = this; c; c = c->GetParent())
        if (!c->enabled_) return false;
    return true;
}

float Control::GetOpacity() const {
    const Control* parent = GetParent();
    if (!parent) return opacity_;
    const float parentOpacity = parent->GetOpacity();
    // A parent at full opacity leaves the value as it is; otherwise the values multiply. For
    // example, 0.5 in a parent at 0.5 under a root at 1 gives 0.25.
    return parentOpacity >= 1.0f ? opacity_ : opacity_ * parentOpacity;
}

void Control::SetOpacity(float opacity) {
    // NaN is ignored; other values are clamped to 0..1, so 1.5 becomes 1.
    if (std::isnan(opacity)) return;
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    OnOpacityChangedTree();
}

void Control::OnOpacityChangedTree() {
    OnOpacityChanged();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->OnOpacityChangedTree();
}

void Control::OnEnabledChangedTree() {
    OnEnabledChanged();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->OnEnabledChangedTree();
}

void Control::SetVisible(bool visible) {
    visible_ = visible;
    Control* parent = GetParent();
    // When the flag is set on a focused control while it and its parent are enabled, the parent
    // moves its focus to its next focusable entry.
    if (parent && focused_ && GetEnabled() && parent->GetEnabled()) {
        if (parent->SelectNextFocusable()) parent->ApplyFocus();
    }
}

void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Control* parent = GetParent();
    // Disabling a focused control, or setting the flag under a disabled parent, moves the parent's
    // focus on. The enabled change then reaches the whole subtree.
    if (parent && focused_ && (!enabled || !parent->GetEnabled())) {
        if (parent->SelectNextFocusable()) parent->ApplyFocus();
    }
    OnEnabledChangedTree();
}

// ---------------------------------------------------------------- focus

// Keys go to the control that has the focus: taking the focus selects the
// control, and losing it ends its selection.
void Control::Focus() {
    // A disabled control never takes the focus.
    if (!GetEnabled()) return;
    focused_ = true;
    if (HUD* hud = HUD::GetInstance()) hud->SetFocused(this);
    Select();
}

void Control::Unfocus() {
    // A disabled control keeps its flag and the HUD's focus and selection pointers.
    if (!GetEnabled()) return;
    focused_ = false;
    HUD* hud = HUD::GetInstance();
    if (hud && hud->GetFocused() == this) hud->SetFocused(nullptr);
    if (hud && hud->IsSelected(this)) hud->SetSelected(nullptr);
}

void Control::FocusNext() {
    if (SelectNextFocusable()) ApplyFocus();
}

bool Control::SelectNextFocusable() {
    const int32_t count = static_cast<int32_t>(tabOrder_.size());
    bool any = false;
    for (const auto& entry : tabOrder_) any = any || entry->IsFocusable();
    // Without any focusable entry, the indices stay as they are and nothing changes.
    if (!any) return false;
    previousFocusIndex_ = focusIndex_;
    // From -1 the first step gives 0; a stale index past the end restarts.
    int32_t index = focusIndex_ < -1 || focusIndex_ >= count ? -1 : focusIndex_;
    do {
        // With four entries and index 2, the loop tries 3, then 0, then 1, until it finds a
        // focusable entry. The loop ends because at least one entry is focusable.
        index = (index + 1) % count;
    } while (!tabOrder_[static_cast<std::size_t>(index)]->IsFocusable());
    focusIndex_ = index;
    // False when the search comes back to the entry already focused, for example when only one
    // entry is focusable.
    return focusIndex_ != previousFocusIndex_;
}

bool Control::SetFocusIndex(int32_t index) {
    // Rejects the current index, an index out of range and an empty tab order; both indices stay
    // as they were.
    if (index == focusIndex_ || tabOrder_.empty() || index < 0 || index >= static_cast<int32_t>(tabOrder_.size()))
        return false;
    if (!tabOrder_[static_cast<std::size_t>(index)]->IsFocusable()) return false;
    previousFocusIndex_ = focusIndex_;
    focusIndex_ = index;
    return true;
}

void Control::ApplyFocus() {
    const int32_t count = static_cast<int32_t>(tabOrder_.size());
    if (focusIndex_ < 0 || focusIndex_ >= count) return;
    // The reference keeps the entry alive while the focus handlers run.
    Core::Ref<Control> current = tabOrder_[static_cast<std::size_t>(focusIndex_)];
    if (!current->IsFocusable()) return;
    // The previous entry is unfocused before the new one is focused, so the HUD ends up pointing
    // at the new one.
    if (previousFocusIndex_ != focusIndex_ && previousFocusIndex_ >= 0 && previousFocusIndex_ < count)
        Core::Ref<Control>(tabOrder_[static_cast<std::size_t>(previousFocusIndex_)])->Unfocus();
    current->Focus();
}

void Control::FocusFirst() {
    for (std::size_t i = 0; i < tabOrder_.size(); ++i) {
        if (tabOrder_[i]->IsFocusable()) {
            // Both indices point at the first focusable entry, so an ApplyFocus right after finds
            // no previous entry to unfocus.
            focusIndex_ = previousFocusIndex_ = static_cast<int32_t>(i);
            Core::Ref<Control>(tabOrder_[i])->Focus();
            return;
        }
    }
}

Control* Control::GetFocusedEntry() const {
    if (focusIndex_ < 0 || focusIndex_ >= static_cast<int32_t>(tabOrder_.size())) return nullptr;
    return tabOrder_[static_cast<std::size_t>(focusIndex_)].Get();
}

void Control::SortTabOrder() { SortTabOrderKeeping(GetFocusedEntry()); }

void Control::SortTabOrderKeeping(Control* focused) {
    // stable_sort keeps entries with equal tab indices in their current order. The entries are
    // then renumbered, so tab indices 5, 2a, 2b become the order 2a, 2b, 5 and are numbered 0, 1,
    // 2.
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(), [](const Core::Ref<Control>& a, const Core::Ref<Control>& b) {
        return a->tabIndex_ < b->tabIndex_;
    });
    // Stays at -1 when no entry was given or the given entry is no longer in the order.
    int32_t place = -1;
    for (std::size_t i = 0; i < tabOrder_.size(); ++i) {
        tabOrder_[i]->tabIndex_ = static_cast<int32_t>(i);
        if (focused && tabOrder_[i].Get() == focused) place = static_cast<int32_t>(i);
    }
    // The indices follow the focused entry to its new place.
    focusIndex_ = previousFocusIndex_ = place;
}

void Control::SetTabStop(bool tabStop) {
    // An unchanged flag needs no work.
    if (tabStop == tabStop_) return;
    tabStop_ = tabStop;
    // Every control that holds this one keeps it in its tab order, once.
    for (Control* holder : holders_) {
        // The holder's focused entry is taken before the edit, so the sort can find it again.
        Control* focused = holder->GetFocusedEntry();
        auto& order = holder->tabOrder_;
        auto it =
            std::find_if(order.begin(), order.end(), [this](const Core::Ref<Control>& c) { return c.Get() == this; });
        if (tabStop && it == order.end())
            order.emplace_back(this);
        else if (!tabStop && it != order.end())
            order.erase(it);
        holder->SortTabOrderKeeping(focused);
    }
}

// ---------------------------------------------------------------- tree

Control* Control::GetTopLevel() {
    Control* c = this;
    while (Control* parent = c->GetParent()) c = parent;
    return c;
}

bool Control::IsAncestorOf(const Control* control) const {
    // The walk starts at the given control's parent, so a control is not its own ancestor, and
    // null gives false.
    for (const Control* c = control ? control->GetParent() : nullptr; c; c = c->GetParent())
        if (c == this) return true;
    return false;
}

bool Control::HoldsBelow(const Control* control) const {
    // A control adopted by a second parent is below both, so the tree can
    // reach a control along several paths: each is walked once.
    std::vector<const Control*> pending{this};
    std::unordered_set<const Control*> seen{this};
    while (!pending.empty()) {
        const Control* at = pending.back();
        pending.pop_back();
        for (const auto& child : at->children_) {
            // Finds the control at any depth, including the direct children.
            if (child.Get() == control) return true;
            if (seen.insert(child.Get()).second) pending.push_back(child.Get());
        }
    }
    return false;
}

bool Control::WouldCloseCycle(const Control* control) const {
    // Adding `control` would form a loop if it already sits above this one in the parent chain or
    // already holds this one anywhere below it.
    return control && control != this && (control->IsAncestorOf(this) || control->HoldsBelow(this));
}

void Control::AddControl(Control* control) {
    // Null, self, destroyed controls, a child this control already holds and any addition that
    // would form a loop are refused without notice.
    if (!control || control == this || destroyed_ || control->destroyed_ || control->IsHeldBy(this) ||
        WouldCloseCycle(control))
        return;
    Core::Ref<Control> child(control);
    control->holders_.push_back(this);
    children_.push_back(child);
    // Only tab stops join the tab order. The sort then renumbers every tab index and keeps the
    // focused entry.
    if (control->tabStop_) tabOrder_.push_back(child);
    SortTabOrder();
    // Recomputes the child's rectangles now that this control holds it.
    control->UpdatePosition();
    lastAdded_ = control;
    // The HUD is told about the whole added subtree.
    if (HUD* hud = HUD::GetInstance()) hud->RegisterTree(control);
}

bool Control::IsHeldBy(const Control* holder) const {
    return std::find(holders_.begin(), holders_.end(), holder) != holders_.end();
}

void Control::DropHolder(const Control* holder) {
    auto it = std::find(holders_.begin(), holders_.end(), holder);
    if (it != holders_.end()) holders_.erase(it);
}

void Control::ReleaseChildren(std::vector<Core::Ref<Control>>& released) {
    // The caller's list takes the children and keeps them referenced. Each child drops this
    // holder, and the focus, selection and last-added state are cleared.
    released.swap(children_);
    for (const auto& child : released) child->DropHolder(this);
    tabOrder_.clear();
    focusIndex_ = previousFocusIndex_ = -1;
    selectedChild_ = lastAdded_ = nullptr;
}

bool Control::IsChild(const Control* control) const {
    return control && std::any_of(children_.begin(), children_.end(),
                                  [control](const Core::Ref<Control>& child) { return child.Get() == control; });
}

Control* Control::GetControl(int32_t index) const {
    // An index out of range gives null.
    if (index < 0 || index >= static_cast<int32_t>(children_.size())) return nullptr;
    return children_[static_cast<std::size_t>(index)].Get();
}

Control* Control::FindControl(const std::string& name) const {
    // Returns the first direct child with the name; grandchildren are not searched.
    for (const auto& child : children_)
        if (child->name_ == name) return child.Get();
    return nullptr;
}

void Control::Destroy() {
    // Destruction is only requested from the HUD, and nothing happens when there is no HUD.
    if (HUD* hud = HUD::GetInstance()) hud->RequestDestroy(this);
}

void Control::ProcessRemovals() {
    if (pendingRemovals_.empty()) return;
    std::vector<Core::Ref<Control>> removals;
    // The list is swapped out first, so removals queued while this runs wait for the next call.
    removals.swap(pendingRemovals_);
    HUD* hud = HUD::GetInstance();
    for (const auto& removal : removals) {
        Control* control = removal.Get();
        if (!control || control == this) continue;
        // The focused entry is taken before the erase. The re-sort then keeps focus on it, or
        // clears the indices if it was the one removed.
        Control* focused = GetFocusedEntry();
        auto child = std::find(children_.begin(), children_.end(), removal);
        if (child != children_.end()) {
            children_.erase(child);
            control->DropHolder(this);
        }
        auto entry = std::find(tabOrder_.begin(), tabOrder_.end(), removal);
        if (entry != tabOrder_.end()) tabOrder_.erase(entry);
        SortTabOrderKeeping(focused);
        if (selectedChild_ == control) selectedChild_ = nullptr;
        if (lastAdded_ == control) lastAdded_ = nullptr;
        // The HUD forgets each removed control, even one that was not a child.
        if (hud) hud->ForgetControl(control);
    }
}

void Control::InitRadioGroup() {
    RadioButton* first = nullptr;
    for (const auto& child : children_) {
        auto* radio = dynamic_cast<RadioButton*>(child.Get());
        if (!radio) continue;
        // A group that already has a checked radio button is left alone. Otherwise the first
        // enabled radio button is checked, but only when this control is enabled too.
        if (radio->GetChecked()) return;
        if (!first && radio->GetEnabled() && GetEnabled()) first = radio;
    }
    if (first) first->SetChecked(true);
}

void Control::Select() {
    // Controls that cannot take the focus are never selected.
    if (!IsFocusable()) return;
    if (HUD* hud = HUD::GetInstance()) hud->SetSelected(this);
    // The parent remembers the selected child for RestoreSelection.
    if (Control* parent = GetParent()) parent->selectedChild_ = this;
}

void Control::RestoreSelection() {
    if (!selectedChild_) return;
    const bool stillChild = std::any_of(children_.begin(), children_.end(), [this](const Core::Ref<Control>& child) {
        return child.Get() == selectedChild_;
    });
    // A remembered child that has left is forgotten instead of being selected.
    if (!stillChild) {
        selectedChild_ = nullptr;
        return;
    }
    if (selectedChild_->IsFocusable()) {
        if (HUD* hud = HUD::GetInstance()) hud->SetSelected(selectedChild_);
        if (Control* parent = selectedChild_->GetParent()) parent->selectedChild_ = selectedChild_;
    }
}

bool Control::IsBlocked() const {
    HUD* hud = HUD::GetInstance();
    // With a modal control open, every control outside its tree is blocked; with none open, no
    // control is blocked.
    if (!hud || !hud->GetModalControl()) return false;
    const Control* top = this;
    while (const Control* parent = top->GetParent()) top = parent;
    return top != hud->GetModalControl();
}

// ---------------------------------------------------------------- frame

void Control::StampUpdateOrder() { updateOrder_ = HUD::UpdateCounter(); }

void Control::ResetUpdateOrder() {
    updateOrder_ = 0.0f;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->ResetUpdateOrder();
}

void Control::UpdateTree(float dt) {
    // The shared counter rises once for each control each frame, so a control's update order is
    // later than its parent's and its earlier siblings'.
    HUD::UpdateCounter() += 1.0f;
    StampUpdateOrder();
    // Removals queued since the last frame are applied before anything else uses the children.
    ProcessRemovals();
    // Only on the first update: focus goes to the first focusable tab stop, and a radio button is
    // checked if none is.
    if (firstUpdate_) {
        FocusFirst();
        InitRadioGroup();
        firstUpdate_ = false;
    }
    HandleInput(dt);
    // HandleInput still sees last frame's mouse position as the previous one; the position moves
    // on only afterwards.
    previousMousePosition_ = mousePosition_;
    Update(dt);
    // Children added by an event of this walk wait for the next frame; each
    // child is held while it runs.
    const std::size_t count = children_.size();
    for (std::size_t i = 0; i < count && i < children_.size(); ++i) {
        Core::Ref<Control> child = children_[i];
        child->UpdateTree(dt);
    }
    // Each control's Draw comes after its whole subtree has been updated and drawn.
    Draw(dt);
}

// ---------------------------------------------------------------- persistence

void WriteControlList(Core::File& file, const std::vector<Core::Ref<Control>>& list) {
    // Writes a count, then each object.
    file.WriteInt32(static_cast<int32_t>(list.size()));
    for (const auto& control : list) file.WriteObject(control.Get());
}

std::vector<Core::Ref<Control>> ReadControlList(Core::File& file) {
    std::vector<Core::Ref<Control>> list;
    int32_t count = 0;
    // A rejected count gives an empty list. A failed read ends the loop early and null entries are
    // skipped, so the list can be shorter than the count.
    if (!file.ReadCount(count, 1)) return list;
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        Core::Ref<Control> control;
        Core::ReadCountedReference(file, control);
        if (control) list.push_back(control);
    }
    return list;
}

namespace {

void WriteColor(Core::File& file, const Renderer::Color& c) {
    for (float v : {c.r, c.g, c.b, c.a}) file.WriteFloat(v);
}

Renderer::Color ReadColor(Core::File& file) {
    Renderer::Color c;
    c.r = file.ReadFloat();
    c.g = file.ReadFloat();
    c.b = file.ReadFloat();
    c.a = file.ReadFloat();
    return c;
}

}  // namespace

void Control::Save(Core::File& file) {
    position_.Write(file);
    // Four rectangles in a fixed order: bounds, client, clip and client clip.
    for (const NRectangle* r : {&rectangle_, &clientRectangle_, &clipRectangle_, &clientClipRectangle_}) r->Write(file);
    WriteControlList(file, children_);
    WriteControlList(file, pendingRemovals_);
    // The parent is written, but LoadRecord reads it and discards it.
    file.WriteObject(GetParent());
    file.WriteObject(lastAdded_);
    file.WriteObject(selectedChild_);
    Core::WriteString(file, name_);
    file.WriteObject(cursor_.Get());
    WriteColor(file, modulationColor_);
    WriteColor(file, textModulationColor_);
    file.WriteFloat(opacity_);
    // Five flags, which LoadRecord reads back in this order.
    for (bool b : {visible_, enabled_, tabStop_, focused_, firstUpdate_}) file.WriteBool(b);
    file.WriteInt32(tabIndex_);
    Core::WriteString(file, text_);
    Core::WriteString(file, fontName_);
    Core::WriteString(file, skinName_);
    file.WriteFloat(updateOrder_);
    file.WriteInt32(clipMode_);
    file.WriteInt32(focusIndex_);
    file.WriteInt32(previousFocusIndex_);
    file.WriteObject(userData_.Get());
    WriteControlList(file, tabOrder_);
    file.WriteFloat(width_);
    file.WriteFloat(height_);
    previousMousePosition_.Write(file);
    // Four more flags, in the order LoadRecord reads them.
    for (bool b : {mouseInside_, pressedInside_, forwardFocus_, awaitingSecondClick_}) file.WriteBool(b);
    file.WriteFloat(doubleClickMinimum_);
    file.WriteFloat(doubleClickMaximum_);
    file.WriteFloat(clickTimer_);
    file.WriteBool(clickOnEnter_);
    file.WriteBool(mouseOver_);
    mousePosition_.Write(file);
    file.WriteObject(reservedReference_.Get());
}

void Control::CutLoadedReferences(bool inTree) {
    // No operation sets the reserved reference: a loaded one is dropped.
    reservedReference_.Reset();
    // Inside a tree only the reserved reference is dropped; a control read on its own also loses
    // every tree link it was saved with.
    if (inTree) return;
    lastAdded_ = selectedChild_ = nullptr;
    holders_.clear();
    children_.clear();
    tabOrder_.clear();
    pendingRemovals_.clear();
}

void Control::Load(Core::File& file) {
    ControlRead read;
    // Made before its read opened.
    if (read.IsOutermost()) ControlRead::NoteMade(this);
    LoadRecord(file);
    // Only the outermost ControlRead adopts this control.
    if (read.IsOutermost()) read.Adopt(this);
    read.End();
}

void Control::LoadRecord(Core::File& file) {
    position_.Read(file);
    for (NRectangle* r : {&rectangle_, &clientRectangle_, &clipRectangle_, &clientClipRectangle_}) r->Read(file);
    // The holders are made from the children lists at the end of the read.
    children_ = ReadControlList(file);
    // Removals that were queued at save time come back and are applied on the next update.
    pendingRemovals_ = ReadControlList(file);
    file.ReadObject();  // the parent: made again from the children
    // A stored object that is not a control gives null.
    lastAdded_ = dynamic_cast<Control*>(file.ReadObject());
    selectedChild_ = dynamic_cast<Control*>(file.ReadObject());
    Core::ReadString(file, name_);
    Core::ReadCountedReference(file, cursor_);
    modulationColor_ = ReadColor(file);
    textModulationColor_ = ReadColor(file);
    opacity_ = file.ReadFloat();
    // Same flag order as Save.
    for (bool* b : {&visible_, &enabled_, &tabStop_, &focused_, &firstUpdate_}) *b = file.ReadBool();
    tabIndex_ = file.ReadInt32();
    Core::ReadString(file, text_);
    Core::ReadString(file, fontName_);
    Core::ReadString(file, skinName_);
    updateOrder_ = file.ReadFloat();
    clipMode_ = file.ReadInt32();
    focusIndex_ = file.ReadInt32();
    previousFocusIndex_ = file.ReadInt32();
    userData_ = file.ReadObject();  // held now: the stream lets go of what it read
    tabOrder_ = ReadControlList(file);
    width_ = file.ReadFloat();
    height_ = file.ReadFloat();
    previousMousePosition_.Read(file);
    for (bool* b : {&mouseInside_, &pressedInside_, &forwardFocus_, &awaitingSecondClick_}) *b = file.ReadBool();
    doubleClickMinimum_ = file.ReadFloat();
    doubleClickMaximum_ = file.ReadFloat();
    clickTimer_ = file.ReadFloat();
    clickOnEnter_ = file.ReadBool();
    mouseOver_ = file.ReadBool();
    mousePosition_.Read(file);
    Core::ReadCountedReference(file, reservedReference_);
    // A stored opacity that is not finite becomes 1, and the rest are clamped: NaN reads as 1, 2.0
    // as 1 and -0.5 as 0.
    if (!std::isfinite(opacity_)) opacity_ = 1.0f;
    opacity_ = std::clamp(opacity_, 0.0f, 1.0f);
    // The font itself is not saved, so it is looked up again by the stored name.
    font_ = LoadFontByName(fontName_);
}

}  // namespace GUI
