#pragma once
// GUI::Control, the base of every GUI element (forms, buttons, radio
// buttons, scroll bars, text edits).
//
// Controls form a tree: a control holds its children through counted
// references and knows its parent from its list of holders. Top-level controls
// (forms) belong to the one HUD, which updates each once a frame; a control
// updates its children from its own UpdateTree. Positions are pixels with y
// up: relative to the parent's client area, absolute for a top-level control.
//
// A control adopted by a second parent stays under the first one too, so a
// control may have several holders (the controls whose children it is); the
// parent is the one that adopted it last. Each control keeps the list of its
// holders, and the parent is read from it: when one lets go of it, its parent
// becomes another holder (or none), so the parent never names a freed control.
//
// One frame of a control (UpdateTree):
//   1. stamp the update order (the HUD's running counter + 1): drawing depth
//      and hit-test rank, growing in tree order;
//   2. take out the children whose removal was asked for;
//   3. on the first update, focus the first focusable child and check one
//      radio button of each group;
//   4. mouse and keys (Gui_ControlEvents.cpp): enter, leave, hover, move,
//      press, release, click and double click, Tab and Enter;
//   5. Update, the children's UpdateTree, Draw.
// The HUD's hovered and captured controls that step 4 reads are those of the
// previous frame (the HUD computes them after the updates).
//
// Controls are never destroyed inside an event: Destroy asks the HUD to do it
// at the end of its update. Event handlers may add controls and forms; a
// control added during the walk over its parent's children is first updated
// in the next frame.
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Engine_BitmapFont.h"
#include "Engine_StringRenderContext.h"
#include "Gui_Cursor.h"
#include "Gui_Events.h"
#include "Gui_Rectangle.h"
#include "Math_Vector2D.h"
#include "Renderer_Color.h"

namespace GUI {

class HUD;

class Control : public Core::Object {
public:
    // Clip modes: how the parent limits a control's clip rectangle and hits.
    enum ClipMode : int32_t { ClipNone = 0, ClipByParent = 1, ClipByParentClient = 2 };

    // The text colour of a new control.
    static inline const Renderer::Color kDefaultTextColor{1.0f, 1.0f, 1.0f, 1.0f};

    using Event = EventList<Control*>;
    using MouseEvent = EventList<Control*, MouseEventArgs*>;

    // The 13 events in their order.
    Event Click;
    Event DoubleClick;
    Event ReservedEvent;
    Event MouseClick;
    Event MouseDoubleClick;
    Event MouseEnter;
    Event MouseHover;
    Event MouseLeave;
    MouseEvent MouseMove;
    MouseEvent MouseUp;
    MouseEvent MouseDown;
    MouseEvent ReservedMouseEvent;
    Event SizeChanged;

    Control(const Math::Vector2D& position, const Math::Vector2D& size);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // By handle, with the metatable "Control" (each kind of control under
    // its own table): a script value of a freed control is a script error.
    void PushToScript(lua_State* state) override;
    // Controls are not cloned: null.
    Core::Object* Clone() const override { return nullptr; }
    void Save(Core::File& file) override;
    // Reads the record (LoadRecord). A control read on its own, outside the
    // HUD's load and any other control's read, ends its read as the HUD's
    // load does (Gui_ControlRead.h): its children lists become a tree under
    // it, and the controls the stream made keep no reference that tree
    // cannot hold.
    void Load(Core::File& file) final;
    const char* GetClassName() const override { return "GUI::Control"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Control)); }

    // ------------------------------------------------------------ virtual interface
    virtual void SetPosition(const Math::Vector2D& position);
    virtual void SetText(const std::string& text) { text_ = text; }
    virtual const std::string& GetText() { return text_; }
    virtual void SetVisible(bool visible);
    // A font of the fonts folder by name; nothing when the name is unchanged.
    virtual void SetFont(const std::string& name);
    virtual void SetModulationColor(const Renderer::Color& color) { modulationColor_ = color; }
    // Kept within 0..1 (NaN is ignored).
    virtual void SetOpacity(float opacity);
    virtual void SetEnabled(bool enabled);

    // Each fires the event of its name; derived controls add behaviour.
    virtual void OnClick();
    virtual void OnDoubleClick();
    virtual void OnReservedEvent();
    virtual void OnMouseClick();
    virtual void OnMouseDoubleClick();
    virtual void OnMouseEnter();
    virtual void OnMouseHover();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(MouseEventArgs& args);
    virtual void OnMouseUp(MouseEventArgs& args);
    // Focus and activation (Gui_ControlEvents.cpp), then the MouseDown event.
    virtual void OnMouseDown(MouseEventArgs& args);
    virtual void OnReservedMouseEvent(MouseEventArgs& args);
    virtual void OnSizeChanged();

    virtual void ReloadSkin() {}
    virtual void RebuildText() {}
    // Runs on the HUD's focused control when a top-level control is pressed.
    virtual void OnTopLevelMouseDown() {}
    virtual void Update(float dt) {}
    // Queues the control's screen objects.
    virtual void Draw(float dt) {}
    virtual bool IsMouseOver() const { return mouseOver_; }
    // Where the client area starts inside the rectangle.
    virtual Math::Vector2D GetClientOffset() const { return Math::Vector2D(); }
    // Re-lays out after the parent moved.
    virtual void UpdatePosition();
    virtual void StampUpdateOrder();
    virtual void OnEnabledChanged() {}
    virtual void OnOpacityChanged() {}
    // Focus also makes the control the HUD's selected one (the control keys
    // go to); Unfocus ends its selection.
    virtual void Focus();
    virtual void Unfocus();
    virtual void FocusNext();
    // Moves the focus index to the next focusable tab-order entry; true when
    // it changed.
    virtual bool SelectNextFocusable();
    // True (and the index moved) when entry `index` exists, is focusable and
    // is not the focused one.
    virtual bool SetFocusIndex(int32_t index);
    // Unfocuses the previous entry and focuses the current one.
    virtual void ApplyFocus();
    virtual void FocusFirst();
    // Runs on each top-level control after its update.
    virtual void HUDUpdate(float dt) {}
    virtual void UpdateClientRectangle() { clientRectangle_ = rectangle_; }
    // The end of a read (Gui_ControlRead.h), for every control the read
    // made: drops the references to controls that no loaded tree may hold
    // (so no reference cycle outlives the stream). `inTree` tells whether the
    // control is in the read's tree; outside it, a control keeps no control
    // at all.
    virtual void CutLoadedReferences(bool inTree);

    // ------------------------------------------------------------ tree
    // Appends the child; a control under another parent stays there too.
    // The HUD knows the child and every live control below it. Nothing for
    // null, this control, a control this one holds already, a control that
    // WouldCloseCycle, or when either control is destroyed.
    void AddControl(Control* control);
    // True when adopting `control` would make the tree a cycle: it already
    // holds this control below it, through the children lists (which keep a
    // control under every parent that adopted it) or the parent links.
    bool WouldCloseCycle(const Control* control) const;
    // Null for an index out of range.
    Control* GetControl(int32_t index) const;
    bool IsChild(const Control* control) const;
    // True when `holder` holds this control among its children.
    bool IsHeldBy(const Control* holder) const;
    int32_t GetControlsCount() const { return static_cast<int32_t>(children_.size()); }
    // The first direct child of that name, else null.
    Control* FindControl(const std::string& name) const;
    // The holder that adopted the control last, or null.
    Control* GetParent() const { return holders_.empty() ? nullptr : holders_.back(); }
    // The control itself when it has no parent.
    Control* GetTopLevel();
    bool IsAncestorOf(const Control* control) const;
    // True when `control` is below this one through the children lists.
    bool HoldsBelow(const Control* control) const;
    void SetTabStop(bool tabStop);
    // Sorts the tab order by tab index and renumbers it 0, 1, 2, ...
    void SortTabOrder();
    // Takes effect at the next SortTabOrder.
    void SetTabIndex(int32_t index) { tabIndex_ = index; }
    // Destroyed by the HUD at the end of this frame's update.
    void Destroy();
    // The HUD destroyed it: it joins no tree, list or HUD pointer again.
    bool IsDestroyed() const { return destroyed_; }

    // ------------------------------------------------------------ frame
    void UpdateTree(float dt);
    void Layout();
    void ResetUpdateOrder();
    void ProcessRemovals();
    // Checks the first enabled radio button when none of the children is.
    void InitRadioGroup();
    // The HUD's selected control := this, when focusable.
    void Select();
    // A top-level control selects its selected child again.
    void RestoreSelection();
    // The mouse lies over the visible part of the control (edges included).
    bool IsMouseInside() const;
    // What the parent lets the control draw in: the screen without a parent,
    // else the parent's client clip rectangle (clip mode 2) or clip rectangle.
    NRectangle GetParentClipRectangle() const;
    void UpdateClipRectangles();
    // A modal form other than this control's form holds the input.
    bool IsBlocked() const;

    // ------------------------------------------------------------ queries and setters
    void SetPosition(float x, float y) { SetPosition(Math::Vector2D(x, y)); }
    const Math::Vector2D& GetPosition() const { return position_; }
    Math::Vector2D GetAbsolutePosition() const;
    float GetWidth() const { return width_; }
    float GetHeight() const { return height_; }
    Math::Vector2D GetControlSize() const { return Math::Vector2D(width_, height_); }
    void SetControlSize(const Math::Vector2D& size);
    void SetWidth(float width);
    void SetHeight(float height);
    // Effective states: the own flag and every ancestor's.
    bool GetVisible() const;
    bool GetEnabled() const;
    bool GetOwnVisible() const { return visible_; }
    bool GetOwnEnabled() const { return enabled_; }
    float GetOpacity() const;
    float GetOwnOpacity() const { return opacity_; }
    // Enabled and visible. A destroyed control takes no focus: it may stay in
    // a tab order until its holder takes it out at its next update.
    bool IsFocusable() const { return !destroyed_ && GetEnabled() && GetVisible(); }
    const Renderer::Color& GetModulationColor() const { return modulationColor_; }
    const Renderer::Color& GetTextModulationColor() const { return textModulationColor_; }
    void SetTextModulationColor(const Renderer::Color& color) { textModulationColor_ = color; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetSkin() const { return skinName_; }
    // Reloads the skin when the name changes.
    void SetSkin(const std::string& name);
    const std::string& GetFont() const { return fontName_; }
    Core::Ref<Engine::BitmapFont> GetFontObject() const { return font_; }
    bool GetTabStop() const { return tabStop_; }
    int32_t GetTabIndex() const { return tabIndex_; }
    bool GetFocused() const { return focused_; }
    float GetUpdateOrder() const { return updateOrder_; }
    const NRectangle& GetRectangle() const { return rectangle_; }
    const NRectangle& GetClientRectangle() const { return clientRectangle_; }
    const NRectangle& GetClipRectangle() const { return clipRectangle_; }
    const NRectangle& GetClientClipRectangle() const { return clientClipRectangle_; }
    int32_t GetClipMode() const { return clipMode_; }
    void SetClipMode(int32_t mode) { clipMode_ = mode; }
    // The control keeps its user data alive: its saved record carries the
    // object, and a loaded one has no other owner. A destroyed control takes
    // none: its tree let go of its user data when it was detached, and data
    // naming the tree would keep it alive for good.
    Core::Object* GetUserData() const { return userData_.Get(); }
    void SetUserData(Core::Object* data) {
        if (!destroyed_) userData_ = data;
    }
    bool GetClickOnEnter() const { return clickOnEnter_; }
    void SetClickOnEnter(bool on) { clickOnEnter_ = on; }
    bool GetForwardFocusToParent() const { return forwardFocus_; }
    void SetForwardFocusToParent(bool on) { forwardFocus_ = on; }
    Core::Ref<Cursor> GetCursor() const { return cursor_; }
    void SetCursor(Core::Ref<Cursor> cursor) { cursor_ = cursor; }
    int32_t GetFocusIndex() const { return focusIndex_; }
    int32_t GetPreviousFocusIndex() const { return previousFocusIndex_; }
    const std::vector<Core::Ref<Control>>& GetTabOrder() const { return tabOrder_; }
    const std::vector<Core::Ref<Control>>& GetChildren() const { return children_; }
    Control* GetSelectedChild() const { return selectedChild_; }
    Control* GetLastAddedChild() const { return lastAdded_; }
    bool IsMouseInsideFlag() const { return mouseInside_; }
    bool IsPressedInside() const { return pressedInside_; }
    const Math::Vector2D& GetLastMousePosition() const { return mousePosition_; }
    void SetDoubleClickTimes(float minimum, float maximum) {
        doubleClickMinimum_ = minimum;
        doubleClickMaximum_ = maximum;
    }
    Core::Ref<Engine::StringRenderContext> GetTextRenderContext() const { return textContext_; }

protected:
    // The fields Save writes, in its order; a derived control reads its own
    // after the control's.
    virtual void LoadRecord(Core::File& file);
    // The font of the fonts folder by name (null for the empty name or a name
    // that leaves the fonts folder).
    static Core::Ref<Engine::BitmapFont> LoadFontByName(const std::string& name);
    // True while the HUD is loading a saved state (constructors then leave
    // their default parts to Load).
    static bool IsHUDLoading();

    void FireMouseEvent(MouseEvent& event, MouseEventArgs& args) { event.Fire(this, &args); }
    // Pushes the control by handle under a kind's table.
    void PushAs(lua_State* state, const char* table) { handle_.Push(state, this, table); }

    Math::Vector2D position_;
    NRectangle rectangle_;
    NRectangle clientRectangle_;
    NRectangle clipRectangle_;
    NRectangle clientClipRectangle_;
    std::vector<Core::Ref<Control>> children_;
    std::vector<Core::Ref<Control>> pendingRemovals_;
    Control* lastAdded_ = nullptr;
    Control* selectedChild_ = nullptr;
    std::string name_;
    Core::Ref<Cursor> cursor_;
    Renderer::Color modulationColor_{1.0f, 1.0f, 1.0f, 1.0f};
    Renderer::Color textModulationColor_ = kDefaultTextColor;
    float opacity_ = 1.0f;
    bool visible_ = true;
    bool enabled_ = true;
    bool tabStop_ = true;
    bool focused_ = false;
    bool firstUpdate_ = true;
    int32_t tabIndex_ = 0;
    std::string text_;
    std::string fontName_;
    Core::Ref<Engine::BitmapFont> font_;
    Core::Ref<Engine::StringRenderContext> textContext_;
    std::string skinName_;
    float updateOrder_ = 0.0f;
    int32_t clipMode_ = ClipByParentClient;
    int32_t focusIndex_ = -1;
    int32_t previousFocusIndex_ = -1;
    Core::Ref<Core::Object> userData_;
    std::vector<Core::Ref<Control>> tabOrder_;
    float width_ = 0.0f;
    float height_ = 0.0f;
    Math::Vector2D previousMousePosition_;
    bool mouseInside_ = false;
    bool pressedInside_ = false;
    bool forwardFocus_ = false;
    bool awaitingSecondClick_ = false;
    float doubleClickMinimum_ = 0.1f;
    float doubleClickMaximum_ = 0.5f;
    float clickTimer_ = 0.0f;
    bool clickOnEnter_ = true;
    bool mouseOver_ = false;
    Math::Vector2D mousePosition_;
    Core::Ref<Core::Object> reservedReference_;

private:
    friend class HUD;
    friend class ControlRead;

    // Step 4 of UpdateTree (Gui_ControlEvents.cpp).
    void HandleInput(float dt);
    void UpdateCursor(bool blocked);
    void CheckHover(bool blocked);
    void CheckMouseMove(bool blocked);
    void CheckMouseDown(bool blocked);
    void CheckMouseUp(bool blocked);
    // Asks `parent` to focus `child` when the child stands in its tab order.
    static void FocusChildOf(Control* parent, Control* child);
    // The tab-order entry at the focus index, or null.
    Control* GetFocusedEntry() const;
    // Sorts, renumbers and points both focus indices at `focused`'s new
    // place (-1 when it left the tab order).
    void SortTabOrderKeeping(Control* focused);
    void OnEnabledChangedTree();
    void OnOpacityChangedTree();

    // Takes `holder` out of the holders (nothing when it is none); the
    // parent becomes the holder that adopted the control last, or none.
    void DropHolder(const Control* holder);
    // Lets go of every child (each drops this control as holder) and empties
    // the tab order.
    void ReleaseChildren(std::vector<Core::Ref<Control>>& released);

    // The controls whose children_ hold this one, in adoption order, usually
    // one. The parent is the last of them, or null when there is none.
    std::vector<Control*> holders_;
    // Set while the control is in the HUD's list of all controls.
    bool registered_ = false;
    // Set once the HUD detached it: a later destruction request is ignored.
    bool destroyed_ = false;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// The registry factory of "GUI::Control": (0, 0), 64 x 64.
Control* CreateControl();

// A counted list of control references, as saved GUI states hold them.
void WriteControlList(Core::File& file, const std::vector<Core::Ref<Control>>& list);
// Entries of another class are dropped; a damaged count gives an empty list.
std::vector<Core::Ref<Control>> ReadControlList(Core::File& file);

}  // namespace GUI
