#pragma once
// GUI::ControlRead, one read of saved controls: the HUD's load, or a control
// that a stream reads on its own (a form a game object keeps, a damaged
// level). Either way the controls come out the same:
//   - the children lists are a tree: each control has one place in it, under
//     the first control of the walk that lists it; a child listed again, one
//     that would close a loop, and one too deep for the updates' recursion
//     (Core::File::kMaxObjectDepth levels) are dropped, as are tab-order,
//     focus and removal entries that name no child. Each child is held by
//     the control that lists it, and a dropped child lets go of the control
//     that listed it, which an earlier read of the stream may have made its
//     parent: no control names a parent that does not hold it.
//   - at the end, every control the read made drops the control references
//     its tree cannot hold (Control::CutLoadedReferences): outside the tree,
//     all of them. So no reference cycle of controls outlives the stream,
//     and the tree is freed once its root is released. User data stays as
//     it was saved: a control whose user data is an ancestor (or itself)
//     keeps its tree alive, as in a running GUI, until the HUD destroys the
//     tree or is cleared.
// The read opened first is the one that ends it: a control read inside the
// HUD's load, or inside another control's read, belongs to that read.
#include <unordered_set>
#include <vector>

namespace GUI {

class Control;

class ControlRead {
public:
    // Opens a read, unless one is open already: this one then is a part of
    // that read, and its End does nothing.
    ControlRead();
    // Ends the read when this one opened it and End was not called.
    ~ControlRead();
    ControlRead(const ControlRead&) = delete;
    ControlRead& operator=(const ControlRead&) = delete;

    bool IsOutermost() const { return outer_ == this; }

    // A control made while a read is open (Control's constructor and
    // destructor keep the list); nothing when none is open.
    static void NoteMade(Control* control);
    static void ForgetMade(Control* control);

    // Makes `root` and what its children lists reach a tree of the read,
    // under `root`. Nothing for a control in a tree of the read already.
    void Adopt(Control* root);
    bool InTree(const Control* control) const;
    // Every control the read made drops what its tree cannot hold, and the
    // read closes.
    void End();

private:
    // `child` may take a place under `control`: it has none in the read's
    // trees, and no other control holds it (a control that an earlier read
    // of the stream placed keeps its place).
    bool CanPlace(const Control* control, const Control* child, int depth) const;
    void AdoptBelow(Control* control, int depth);
    // The children of `control` that AdoptBelow refused let go of it,
    // unless it holds them still.
    void LetGoOfRefused(Control* control, const std::vector<Control*>& refused);

    ControlRead* const outer_;  // the read this one is part of (itself when it opened it)
    std::vector<Control*> made_;
    std::unordered_set<const Control*> tree_;
};

}  // namespace GUI
