#include "Gui_ControlRead.h"

#include <algorithm>

#include "Core_File.h"
#include "Gui_Control.h"

namespace GUI {

namespace {

// The read open now (the one opened first), or null. The GUI runs on the
// main thread only.
ControlRead* g_open = nullptr;

bool Contains(const std::vector<Core::Ref<Control>>& list, const Control* control) {
    return std::any_of(list.begin(), list.end(), [control](const Core::Ref<Control>& c) { return c.Get() == control; });
}

}  // namespace

ControlRead::ControlRead() : outer_(g_open ? g_open : this) {
    if (!g_open) g_open = this;
}

ControlRead::~ControlRead() { End(); }

void ControlRead::NoteMade(Control* control) {
    if (g_open) g_open->made_.push_back(control);
}

void ControlRead::ForgetMade(Control* control) {
    // An entry, not erased: End may be walking the list.
    if (g_open) std::replace(g_open->made_.begin(), g_open->made_.end(), control, static_cast<Control*>(nullptr));
}

bool ControlRead::InTree(const Control* control) const { return outer_->tree_.count(control) != 0; }

void ControlRead::Adopt(Control* root) {
    ControlRead& read = *outer_;
    if (!root || read.tree_.count(root)) return;
    read.tree_.insert(root);
    read.AdoptBelow(root, 0);
}

bool ControlRead::CanPlace(const Control* control, const Control* child, int depth) const {
    // The tree stays shallow enough for the updates' recursion.
    if (tree_.count(child) || depth + 1 >= Core::File::kMaxObjectDepth) return false;
    return std::all_of(child->holders_.begin(), child->holders_.end(),
                       [control](const Control* holder) { return holder == control; });
}

void ControlRead::AdoptBelow(Control* control, int depth) {
    std::vector<Core::Ref<Control>> children;
    children.swap(control->children_);
    std::vector<Control*> refused;  // alive while `children` is
    for (auto& child : children) {
        if (!CanPlace(control, child.Get(), depth)) {
            refused.push_back(child.Get());
            continue;
        }
        tree_.insert(child.Get());
        child->holders_.assign(1, control);
        control->children_.push_back(child);
        AdoptBelow(child.Get(), depth + 1);
    }
    if (!refused.empty()) LetGoOfRefused(control, refused);
    // What names a child names one the control holds now.
    auto isChild = [control](const Control* c) { return c && Contains(control->children_, c); };
    if (!isChild(control->lastAdded_)) control->lastAdded_ = nullptr;
    if (!isChild(control->selectedChild_)) control->selectedChild_ = nullptr;
    std::vector<Core::Ref<Control>> order;
    order.swap(control->tabOrder_);
    for (auto& entry : order)
        if (isChild(entry.Get()) && !Contains(control->tabOrder_, entry.Get())) control->tabOrder_.push_back(entry);
    const int32_t entries = static_cast<int32_t>(control->tabOrder_.size());
    for (int32_t* index : {&control->focusIndex_, &control->previousFocusIndex_})
        if (*index < -1 || *index >= entries) *index = -1;
    // Pending removals are children on their way out.
    auto& removals = control->pendingRemovals_;
    removals.erase(std::remove_if(removals.begin(), removals.end(),
                                  [&isChild](const Core::Ref<Control>& c) { return !isChild(c.Get()); }),
                   removals.end());
}

void ControlRead::LetGoOfRefused(Control* control, const std::vector<Control*>& refused) {
    // An earlier read of the stream may have placed a refused child under
    // this control: that holder entry goes, or the child would name as its
    // parent a control that no longer holds it. A child listed twice keeps
    // the place its first listing took.
    std::unordered_set<const Control*> held;
    for (const auto& child : control->children_) held.insert(child.Get());
    for (Control* child : refused)
        if (!held.count(child)) child->DropHolder(control);
}

void ControlRead::End() {
    if (g_open != this) return;
    // Open until every control is cut: one freed on the way leaves a null.
    for (std::size_t i = 0; i < made_.size(); ++i)
        if (Control* control = made_[i]) control->CutLoadedReferences(tree_.count(control) != 0);
    g_open = nullptr;
}

}  // namespace GUI
