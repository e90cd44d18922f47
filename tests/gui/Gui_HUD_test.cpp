// The HUD: hit test and front order, mouse capture, deferred destruction
// (also of controls destroyed inside their own events), clearing, and the
// saved GUI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "GuiTest.h"
#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Gui_RadioButton.h"
#include "Gui_TextEdit.h"

using GUI::Control;
using GUI::Form;
using GUI::HUD;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

Form* NewForm(const char* name, float x, float y, float w = 200, float h = 150) {
    Form* form = new Form();
    form->SetName(name);
    form->SetControlSize(Math::Vector2D(w, h));
    form->SetPosition(Math::Vector2D(x, y));
    return form;
}

GUI::Button* NewButton(Control* parent, const char* name, float x, float y) {
    auto* button = new GUI::Button();
    button->SetName(name);
    button->SetControlSize(Math::Vector2D(60, 20));
    button->SetPosition(Math::Vector2D(x, y));
    parent->AddControl(button);
    return button;
}

// A control whose constructor notes whether the HUD was loading.
class LoadProbe : public Control {
public:
    LoadProbe() : Control(Math::Vector2D(), Math::Vector2D(8, 8)) {
        constructedWhileLoading = HUD::GetInstance()->IsLoading();
    }
    const char* GetClassName() const override { return "GuiTest::LoadProbe"; }
    static inline bool constructedWhileLoading = false;
};
CORE_REGISTER_CLASS("GuiTest::LoadProbe", [] { return new LoadProbe(); })

// Every live probe below, for checks over all of them.
std::set<Control*> g_probes;

// A control that counts its live instances and can hold what a damaged
// saved state may hold: any object as its reserved reference, any control
// as a pending removal or (past AddControl's checks) as a child.
class CycleProbe : public Control {
public:
    CycleProbe() : Control(Math::Vector2D(), Math::Vector2D(8, 8)) {
        ++live;
        g_probes.insert(this);
    }
    ~CycleProbe() override {
        --live;
        g_probes.erase(this);
    }
    const char* GetClassName() const override { return "GuiTest::CycleProbe"; }
    void Keep(Core::Object* object) { reservedReference_ = object; }
    void PendRemoval(Control* control) { pendingRemovals_.emplace_back(control); }
    void HoldAsChild(Control* control) { children_.emplace_back(control); }
    void Release() {
        reservedReference_.Reset();
        pendingRemovals_.clear();
        children_.clear();
    }
    static inline int live = 0;
};
CORE_REGISTER_CLASS("GuiTest::CycleProbe", [] { return new CycleProbe(); })

// A form that counts its live instances and, as a damaged saved state may,
// lists any control as a child (past AddControl's checks).
class FormProbe : public Form {
public:
    FormProbe() {
        ++live;
        g_probes.insert(this);
    }
    ~FormProbe() override {
        --live;
        g_probes.erase(this);
    }
    const char* GetClassName() const override { return "GuiTest::FormProbe"; }
    void HoldAsChild(Control* control) { children_.emplace_back(control); }
    void Release() { children_.clear(); }
    static inline int live = 0;
};
CORE_REGISTER_CLASS("GuiTest::FormProbe", [] { return new FormProbe(); })

// Counts the clicks of the controls it watches.
struct ClickCounter {
    int clicks = 0;
    void OnClick(Control*) { ++clicks; }
};

}  // namespace

TEST_F(GuiTest, TheLaterFormIsHitAndAPressedFormComesToTheFrontNextUpdate) {
    HUD& hud = gui_.Hud();
    Form* first = NewForm("first", 100, 100);
    Form* second = NewForm("second", 200, 150);
    hud.AddForm(first);
    hud.AddForm(second);
    gui_.MoveMouse(250, 200);  // in both
    gui_.Frame();
    gui_.Frame();
    EXPECT_EQ(hud.GetHovered(), second);
    EXPECT_EQ(hud.GetForms().back().Get(), second);

    gui_.MoveMouse(120, 120);  // in the first only
    gui_.Frame();
    gui_.HoldButton(0);
    gui_.Frame();
    EXPECT_EQ(hud.GetActiveForm(), first);
    EXPECT_EQ(hud.GetForms().back().Get(), second) << "the front request waits for the next update";
    gui_.HoldButton(0, false);
    gui_.Frame();
    EXPECT_EQ(hud.GetForms().back().Get(), first);
    gui_.MoveMouse(250, 200);
    gui_.Frame();
    EXPECT_EQ(hud.GetHovered(), first);
    EXPECT_GT(first->GetUpdateOrder(), second->GetUpdateOrder());
    EXPECT_EQ(hud.FindForm("second"), second);
    EXPECT_EQ(hud.FindForm("third"), nullptr);
}

TEST_F(GuiTest, TheCaptureStaysWithTheControlHoveredWhenTheButtonWentDown) {
    HUD& hud = gui_.Hud();
    Form* form = NewForm("form", 100, 100, 300, 200);
    GUI::Button* a = NewButton(form, "a", 10, 10);
    GUI::Button* b = NewButton(form, "b", 150, 10);
    hud.AddForm(form);
    gui_.MoveMouse(130, 125);  // over a
    gui_.Frame();
    gui_.Frame();
    gui_.HoldButton(0);
    gui_.Frame();
    EXPECT_EQ(hud.GetCaptured(), a);
    EXPECT_EQ(a->GetState(), GUI::Button::StatePressed);
    gui_.MoveMouse(270, 125);  // over b, still held
    gui_.Frame();
    gui_.Frame();
    EXPECT_EQ(hud.GetHovered(), b);
    EXPECT_EQ(hud.GetCaptured(), a);
    EXPECT_EQ(b->GetState(), GUI::Button::StateNormal) << "b sees neither enter nor press";
    int clicks = 0;
    struct Counter {
        int* clicks;
        void OnClick(Control*) { ++*clicks; }
    } counter{&clicks};
    GUI::AddCallback(a->Click, &counter, &Counter::OnClick);
    GUI::AddCallback(b->Click, &counter, &Counter::OnClick);
    gui_.HoldButton(0, false);
    gui_.Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(hud.GetCaptured(), nullptr);
    EXPECT_FALSE(a->IsPressedInside());
}

namespace {

// Destroys, adds and closes from inside events.
struct Handler {
    HUD* hud;
    std::vector<Control*> destroy;
    int formsAdded = 0;
    int clicks = 0;

    void DestroyAll(Control*) {
        ++clicks;
        for (Control* c : destroy) c->Destroy();
    }
    void AddFormAndButtons(Control* clicked) {
        ++clicks;
        // More forms and children than the vectors walked can hold.
        for (int i = 0; i < 8; ++i) {
            hud->AddForm(NewForm("added", 600, 10.0f * i, 50, 50));
            NewButton(clicked->GetParent(), "sibling", 0, 0);
        }
        formsAdded += 8;
        clicked->Destroy();
    }
};

}  // namespace

TEST_F(GuiTest, AControlAskedToBeDestroyedIsDrawnThisFrameAndGoneFromTheFormsNext) {
    HUD& hud = gui_.Hud();
    Form* form = NewForm("doomed", 100, 100);
    hud.AddForm(form);
    Core::Ref<Form> watch(form);
    gui_.MoveMouse(150, 150);
    gui_.Frame();
    gui_.Frame();
    EXPECT_EQ(hud.GetHovered(), form);
    form->Close();
    gui_.Frame();
    EXPECT_TRUE(IsQueued(form->GetCaptionImage()->GetRenderContext(GUI::GuiImage::Centre).Get()));
    for (Control* pointer : {hud.GetActiveForm(), hud.GetSelected(), hud.GetFocused(), hud.GetCaptured(),
                             hud.GetHovered(), hud.GetFrontRequest()})
        EXPECT_NE(pointer, form);
    EXPECT_EQ(std::count(hud.GetAllControls().begin(), hud.GetAllControls().end(), form), 0);
    ASSERT_EQ(hud.GetForms().size(), 1u) << "taken out at the start of the next update";
    gui_.Frame();
    EXPECT_TRUE(hud.GetForms().empty());
    EXPECT_TRUE(hud.GetAllControls().empty()) << "its children were forgotten with it";
    EXPECT_EQ(watch->GetRefCount(), 1) << "only this test holds it now";
}

TEST_F(GuiTest, AParentAndItsChildrenWithoutTabStopDestroyedInOneFrame) {
    // Destroyed parent first: the close button (no tab stop) and the text
    // edit's scroll bars (no tab stop) are released with their parents.
    HUD& hud = gui_.Hud();
    Form* form = NewForm("parent", 100, 100, 300, 250);
    auto* edit = new GUI::TextEdit();
    edit->SetControlSize(Math::Vector2D(150, 100));
    form->AddControl(edit);
    GUI::Button* trigger = NewButton(form, "trigger", 200, 10);
    hud.AddForm(form);
    Handler handler{&hud,
                    {form, form->GetCloseButton().Get(), edit, edit->GetVerticalScrollBar().Get(),
                     edit->GetHorizontalScrollBar().Get(), trigger, form}};
    GUI::AddCallback(trigger->Click, &handler, &Handler::DestroyAll);
    gui_.Click(310, 120);  // the click destroys everything at the end of this update
    EXPECT_EQ(handler.clicks, 1);
    gui_.Frame();
    gui_.Frame();
    EXPECT_TRUE(hud.GetForms().empty());
    EXPECT_TRUE(hud.GetAllControls().empty());
}

TEST_F(GuiTest, AClickHandlerMayAddFormsAndControlsAndDestroyItsOwnButton) {
    HUD& hud = gui_.Hud();
    Form* form = NewForm("host", 100, 100, 300, 250);
    GUI::Button* button = NewButton(form, "adder", 10, 10);
    hud.AddForm(form);
    Handler handler{&hud, {}};
    GUI::AddCallback(button->Click, &handler, &Handler::AddFormAndButtons);
    gui_.Click(130, 125);
    EXPECT_EQ(handler.clicks, 1);
    EXPECT_EQ(hud.GetForms().size(), 9u);
    gui_.Frame();
    gui_.Frame();
    EXPECT_EQ(form->FindControl("adder"), nullptr);
    EXPECT_EQ(form->GetControlsCount(), 1 + 8) << "the close button and the new siblings";
    gui_.Draw();
}

TEST_F(GuiTest, ControlsFreedOutsideTheHudLeaveNoPointerBehind) {
    HUD& hud = gui_.Hud();
    {
        // A form never added: its close button was registered by AddControl.
        Core::Ref<Form> loose(NewForm("loose", 0, 0, 800, 600));
        EXPECT_EQ(hud.GetAllControls().size(), 1u);
        hud.SetSelected(loose->GetCloseButton().Get());
        // SetModal asks the HUD to bring it to the front; it is no form of the HUD.
        loose->SetModal(true);
        gui_.MoveMouse(790, 590);
        gui_.Frame();
        EXPECT_TRUE(hud.GetForms().empty());
        EXPECT_EQ(loose->GetRefCount(), 1);
    }
    EXPECT_TRUE(hud.GetAllControls().empty());
    EXPECT_EQ(hud.GetSelected(), nullptr);
    EXPECT_EQ(hud.GetModal(), nullptr);
    EXPECT_EQ(hud.GetActiveForm(), nullptr);
    gui_.Frame();
    EXPECT_EQ(hud.GetHovered(), nullptr);
}

TEST_F(GuiTest, AfterClearNothingIsHoveredAndTheDefaultCursorShows) {
    HUD& hud = gui_.Hud();
    hud.AddForm(NewForm("gone", 0, 0, 800, 600));
    gui_.MoveMouse(400, 300);
    gui_.Frame();
    gui_.Frame();
    EXPECT_NE(hud.GetHovered(), nullptr);
    EXPECT_NE(hud.GetCursorManager().GetCursor(), hud.GetDefaultCursor());
    hud.Clear();
    EXPECT_TRUE(hud.GetForms().empty());
    EXPECT_EQ(hud.GetActiveForm(), nullptr);
    gui_.Frame();
    EXPECT_EQ(hud.GetHovered(), nullptr);
    EXPECT_EQ(hud.GetCursorManager().GetCursor(), hud.GetDefaultCursor());
}

TEST_F(GuiTest, TheSystemCursorShowsOnlyOutsideTheWindow) {
    HUD& hud = gui_.Hud();
    EXPECT_LT(gui_.input.displayCount, 0) << "the HUD hides it";
    gui_.input.cursorX = 10;  // left of the client area
    gui_.Frame();
    EXPECT_TRUE(hud.IsSystemCursorShown());
    EXPECT_GE(gui_.input.displayCount, 0);
    gui_.MoveMouse(5, 5);
    gui_.Frame();
    EXPECT_FALSE(hud.IsSystemCursorShown());
    EXPECT_LT(gui_.input.displayCount, 0);
}

// ---------------------------------------------------------------- saved GUI

namespace {

// Two forms: "A" with a button, a text edit, two radio buttons and a probe;
// "B", modal, with a button held down by the mouse; "A" asked to the front.
class SavedGuiTest : public GuiTest {
protected:
    void Build() {
        HUD& hud = gui_.Hud();
        a_ = NewForm("A", 50, 50, 400, 300);
        NewButton(a_, "ok", 10, 10)->SetText("OK");
        auto* edit = new GUI::TextEdit();
        edit->SetName("edit");
        edit->SetControlSize(Math::Vector2D(200, 120));
        edit->SetPosition(Math::Vector2D(10, 60));
        edit->SetText("one\ntwo");
        a_->AddControl(edit);
        for (const char* name : {"r1", "r2"}) {
            auto* radio = new GUI::RadioButton();
            radio->SetName(name);
            a_->AddControl(radio);
        }
        a_->AddControl(new LoadProbe());
        b_ = NewForm("B", 450, 300, 250, 200);
        NewButton(b_, "b1", 20, 20);
        hud.AddForm(a_);
        hud.AddForm(b_);
        b_->SetModal(true);
        gui_.MoveMouse(500, 330);  // over b1
        gui_.Frame();
        gui_.Frame();
        gui_.HoldButton(0);
        gui_.Frame();
        dynamic_cast<GUI::RadioButton*>(a_->FindControl("r2"))->SetChecked(true);
        hud.SetFrontRequest(a_);
    }

    std::vector<uint8_t> Save() {
        Core::MemoryFile file;
        gui_.Hud().Save(file);
        return file.Bytes();
    }

    static std::string NameOf(Control* c) { return c ? c->GetName() : "null"; }
    std::vector<std::string> Pointers() {
        HUD& hud = gui_.Hud();
        return {NameOf(hud.GetActiveForm()), NameOf(hud.GetSelected()), NameOf(hud.GetFocused()),
                NameOf(hud.GetCaptured()),   NameOf(hud.GetHovered()),  NameOf(hud.GetFrontRequest()),
                NameOf(hud.GetModal())};
    }
    void ExpectCleared() {
        HUD& hud = gui_.Hud();
        EXPECT_TRUE(hud.GetForms().empty());
        EXPECT_TRUE(hud.GetAllControls().empty());
        EXPECT_EQ(Pointers(), std::vector<std::string>(7, "null"));
        EXPECT_FALSE(hud.IsLoading());
    }

    Form* a_ = nullptr;
    Form* b_ = nullptr;
};

}  // namespace

TEST_F(SavedGuiTest, TheWholeGuiComesBackWithItsPointers) {
    Build();
    const std::vector<std::string> pointers = {"B", "b1", "b1", "b1", "b1", "A", "B"};
    ASSERT_EQ(Pointers(), pointers);
    const std::vector<uint8_t> saved = Save();
    const std::size_t controls = gui_.Hud().GetAllControls().size();

    HUD& hud = gui_.Hud();
    hud.Clear();
    LoadProbe::constructedWhileLoading = false;
    Core::MemoryFile in(saved.data(), saved.size());
    hud.Load(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_TRUE(LoadProbe::constructedWhileLoading);
    EXPECT_FALSE(hud.IsLoading());

    ASSERT_EQ(hud.GetForms().size(), 2u);
    EXPECT_EQ(Pointers(), pointers);
    EXPECT_EQ(hud.GetAllControls().size(), controls);
    Form* a = hud.FindForm("A");
    ASSERT_NE(a, nullptr);
    // Constructors left their default parts to the stream: nothing doubled.
    EXPECT_EQ(a->GetControlsCount(), 1 + 5);
    auto* edit = dynamic_cast<GUI::TextEdit*>(a->FindControl("edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetControlsCount(), 2);
    EXPECT_EQ(edit->GetText(), "one\ntwo");
    EXPECT_EQ(edit->GetParent(), a);
    EXPECT_TRUE(a->GetPosition().IsEqual(Math::Vector2D(50, 50)));
    EXPECT_TRUE(dynamic_cast<GUI::RadioButton*>(a->FindControl("r2"))->GetChecked());
    EXPECT_FALSE(dynamic_cast<GUI::RadioButton*>(a->FindControl("r1"))->GetChecked());
    EXPECT_EQ(a->GetCloseButton()->Click.GetCount(), 1u) << "the close callback is added once";
    EXPECT_EQ(a->GetCloseButton()->GetParent(), a);

    // The loaded GUI runs: releasing the button and closing "B" by its close button.
    gui_.HoldButton(0, false);
    gui_.Frame();
    b_ = hud.FindForm("B");
    ASSERT_NE(b_, nullptr);
    b_->SetModal(false);
    const GUI::NRectangle close = b_->GetCloseButton()->GetRectangle();
    gui_.Click(close.x + 3, close.y + 3);
    gui_.Frame();
    EXPECT_EQ(hud.FindForm("B"), nullptr);
    EXPECT_EQ(hud.GetForms().size(), 1u);
    gui_.Draw();
}

// The loaded GUI saves the bytes it was loaded from: each record, the
// parents and the pointers among them, comes back as it was.
TEST_F(SavedGuiTest, ALoadedGuiSavesTheSameBytes) {
    Build();
    const std::vector<uint8_t> saved = Save();
    gui_.Hud().Clear();
    Core::MemoryFile in(saved.data(), saved.size());
    gui_.Hud().Load(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(Save(), saved);
}

TEST_F(SavedGuiTest, PointersOutsideTheLoadedTreeAreDropped) {
    Build();
    HUD& hud = gui_.Hud();
    // A control known to the HUD and selected, but in no form; and a button
    // under two parents.
    Control* orphan = GUI::CreateControl();
    orphan->SetName("orphan");
    hud.RegisterControl(orphan);
    hud.SetSelected(orphan);
    Control* shared = b_->FindControl("b1");
    a_->AddControl(shared);
    const std::vector<uint8_t> saved = Save();
    hud.SetSelected(nullptr);
    Core::Ref<Control> keep(orphan);
    hud.Clear();
    keep.Reset();

    Core::MemoryFile in(saved.data(), saved.size());
    hud.Load(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(hud.GetSelected(), nullptr);
    for (Control* c : hud.GetAllControls()) EXPECT_NE(c->GetName(), "orphan");
    // The button keeps one place: under the first form of the walk.
    Form* a = hud.FindForm("A");
    Form* b = hud.FindForm("B");
    ASSERT_TRUE(a && b);
    Control* inA = a->FindControl("b1");
    Control* inB = b->FindControl("b1");
    EXPECT_NE(inA == nullptr, inB == nullptr);
    Control* button = inA ? inA : inB;
    EXPECT_EQ(button->GetParent(), inA ? a : b);
    for (int i = 0; i < 3; ++i) gui_.Frame();
    hud.Clear();  // frees the orphan the load kept alive
}

TEST_F(SavedGuiTest, ADamagedStateLeavesTheHudCleared) {
    Build();
    const std::vector<uint8_t> saved = Save();
    std::vector<std::vector<uint8_t>> damaged;
    for (std::size_t cut :
         {std::size_t{2}, saved.size() / 8, saved.size() / 3, saved.size() / 2, saved.size() - 9, saved.size() - 1})
        damaged.emplace_back(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
    std::vector<uint8_t> negative = saved;
    negative[3] = 0x80;  // the form count becomes negative
    damaged.push_back(negative);
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        gui_.Hud().Clear();
        Core::MemoryFile in(bytes.data(), bytes.size());
        gui_.Hud().Load(in);
        EXPECT_TRUE(in.HasFailed());
        ExpectCleared();
        gui_.Frame();
    }
}

// A saved state may hold reference cycles no running GUI makes: a control
// keeping itself or its form, a pending removal naming the parent, a control
// outside every form holding itself as a child. Loaded, whole or damaged,
// every probe is freed once the HUD and the stream let it go.
TEST_F(SavedGuiTest, ReferenceCyclesOfALoadedStateEndWithTheStream) {
    HUD& hud = gui_.Hud();
    std::vector<uint8_t> saved;
    {
        Form* form = NewForm("F", 10, 10);
        Core::Ref<Form> keepForm(form);
        Core::Ref<CycleProbe> self(new CycleProbe()), up(new CycleProbe()), keepsForm(new CycleProbe()),
            loose(new CycleProbe());
        for (CycleProbe* p : {self.Get(), up.Get(), keepsForm.Get()}) form->AddControl(p);
        self->Keep(self.Get());
        up->PendRemoval(form);
        keepsForm->Keep(form);
        loose->HoldAsChild(loose.Get());
        hud.RegisterControl(loose.Get());
        hud.AddForm(form);
        saved = Save();  // before an update takes the pending removal out
        for (CycleProbe* p : {self.Get(), up.Get(), keepsForm.Get(), loose.Get()}) p->Release();
        hud.Clear();
    }
    ASSERT_EQ(CycleProbe::live, 0);

    for (std::size_t size : {saved.size(), saved.size() - 9}) {
        SCOPED_TRACE(size);
        {
            Core::MemoryFile in(saved.data(), size);
            hud.Load(in);
            EXPECT_EQ(in.HasFailed(), size != saved.size());
        }
        if (size == saved.size()) {
            ASSERT_NE(hud.FindForm("F"), nullptr);
            EXPECT_EQ(CycleProbe::live, 3) << "the three probes of the form";
        }
        hud.Clear();
        EXPECT_EQ(CycleProbe::live, 0);
    }
}

namespace {

std::vector<uint8_t> SavedObject(Core::Object* object) {
    Core::MemoryFile out;
    out.WriteObject(object);
    return out.Bytes();
}

}  // namespace

// A control read on its own, outside the HUD's load (a form a game object
// keeps, a replicated one), holds the children it read: their parent is it
// again, and it saves the bytes it was read from.
TEST_F(SavedGuiTest, AControlReadOnItsOwnHoldsTheChildrenItRead) {
    Form* form = NewForm("F", 10, 10);
    Core::Ref<Form> keep(form);
    NewButton(form, "ok", 5, 5);
    const std::vector<uint8_t> first = SavedObject(form);
    Core::MemoryFile in(first.data(), first.size());
    Core::Ref<Core::Object> read = in.ReadObject();
    auto* loaded = dynamic_cast<Form*>(read.Get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetControlsCount(), form->GetControlsCount()) << "the close button and ok";
    for (const auto& child : loaded->GetChildren()) EXPECT_EQ(child->GetParent(), loaded) << child->GetName();
    EXPECT_EQ(SavedObject(loaded), first);
    EXPECT_EQ(loaded->GetCloseButton()->Click.GetCount(), 1u) << "the close button closes the form";
}

namespace {

// What the children lists below the roots hold, each control visited once:
// a child listed above its lister (a loop), one listed twice, one its lister
// does not hold or is not the parent of (a walk up the parents could loop),
// and a root with a parent are faults; each probe's parent is noted.
struct TreeWalk {
    std::vector<std::string> faults;
    std::map<std::string, std::string> parents;
    std::map<std::string, Control*> probes;

    explicit TreeWalk(const std::vector<Core::Ref<Form>>& roots) {
        for (const auto& root : roots) {
            std::vector<const Control*> path;
            probes[root->GetName()] = root.Get();
            seen.insert(root.Get());
            if (root->GetParent()) faults.push_back(root->GetName() + " has a parent");
            Walk(root.Get(), path);
        }
    }
    void Walk(Control* control, std::vector<const Control*>& path) {
        path.push_back(control);
        for (const auto& entry : control->GetChildren()) {
            Control* child = entry.Get();
            const std::string link = control->GetName() + " lists " + child->GetName();
            if (std::find(path.begin(), path.end(), child) != path.end()) {
                faults.push_back(link + ", above it");
                continue;
            }
            if (!seen.insert(child).second) {
                faults.push_back(link + " again");
                continue;
            }
            if (!child->IsHeldBy(control)) faults.push_back(link + ", not held by it");
            if (child->GetParent() != control) faults.push_back(link + ", not its parent");
            if (child->IsDestroyed()) faults.push_back(link + ", destroyed");
            if (dynamic_cast<FormProbe*>(child)) {
                parents[child->GetName()] = control->GetName();
                probes[child->GetName()] = child;
            }
            Walk(child, path);
        }
        path.pop_back();
    }
    std::string Parents() const {
        std::string text;
        for (const auto& [child, parent] : parents) text += (text.empty() ? "" : " ") + child + ":" + parent;
        return text;
    }

private:
    std::set<const Control*> seen;
};

}  // namespace

// A damaged state read on its own, with forms that list each other as
// children past AddControl's checks, comes out as the HUD's load makes it:
// a tree, each form in one place (under the first form of the walk that
// lists it), each child held by the form that lists it. Added to the HUD it
// runs: a frame updates every form, and a click reaches the form it is
// aimed at. Released, every form is freed.
TEST_F(SavedGuiTest, ADamagedTreeReadOnItsOwnComesOutAsTheHudLoadsIt) {
    // Nested: each probe at (10, 10) in its parent's client area, each
    // smaller; beside: B and C side by side in A, D small enough for either.
    enum Layout { kNested, kBeside };
    const struct {
        const char* name;
        const char* edges;  // lister and child among the probes A to D: "AB" is A lists B
        Layout layout;
        const char* parents;  // each probe's parent after the read
        char goes;            // a probe destroyed once the read tree runs, or 0
        char clicked;         // the probe a click is aimed at in the end
        char next;            // a probe the stream reads on its own after A, or 0
    } rows[] = {
        {"a form with a child form", "AB", kNested, "B:A", 0, 'B', 0},  // as saved
        // B's A would close a loop.
        {"two forms each other's child", "AB BA", kNested, "B:A", 0, 'B', 0},
        {"a form its own child", "AA AB", kNested, "B:A", 0, 'B', 0},
        {"a form its own child below the read one", "AB BB BC", kNested, "B:A C:B", 0, 'C', 0},
        // C's A closes the loop.
        {"a loop of three", "AB BC CA", kNested, "B:A C:B", 0, 'C', 0},
        {"a loop of three below the read one", "AB BC CD DB", kNested, "B:A C:B D:C", 0, 'D', 0},
        // D has one place, under B (the walk reaches B first); C let go of
        // it. B goes and takes D along: C draws no destroyed form.
        {"a form held by two, its holder goes", "AB AC BD CD", kBeside, "B:A C:A D:B", 'B', 'C', 0},
        // C goes: D stays drawn and clickable under B.
        {"a form held by two, the other goes", "AB AC BD CD", kBeside, "B:A C:A D:B", 'C', 'D', 0},
        // B's second D is dropped.
        {"a form its holder lists twice", "AB AC BD BD CD", kBeside, "B:A C:A D:B", 'C', 'D', 0},
        // The first read placed B: the next lets go of it.
        {"a form the stream's next read lists too", "AB CB", kBeside, "B:A", 'C', 'B', 'C'},
    };
    const GUI::NRectangle nested[] = {{20, 20, 760, 540}, {10, 10, 600, 440}, {10, 10, 440, 340}, {10, 10, 280, 240}};
    const GUI::NRectangle beside[] = {{20, 20, 760, 540}, {10, 10, 360, 440}, {380, 10, 360, 440}, {10, 10, 200, 200}};
    HUD& hud = gui_.Hud();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int liveBefore = FormProbe::live;
        std::vector<uint8_t> bytes;
        {
            std::vector<Core::Ref<FormProbe>> probes;
            for (int i = 0; i < 4; ++i) {
                const GUI::NRectangle& at = (row.layout == kNested ? nested : beside)[i];
                probes.emplace_back(new FormProbe());
                probes.back()->SetName(std::string(1, static_cast<char>('A' + i)));
                probes.back()->SetControlSize(Math::Vector2D(at.width, at.height));
                probes.back()->SetPosition(Math::Vector2D(at.x, at.y));
            }
            for (const char* edge = row.edges; edge[0] && edge[1]; edge += edge[2] ? 3 : 2)
                probes[edge[0] - 'A']->HoldAsChild(probes[edge[1] - 'A'].Get());
            Core::MemoryFile out;
            out.WriteObject(probes[0].Get());
            if (row.next) out.WriteObject(probes[row.next - 'A'].Get());
            bytes = out.Bytes();
            for (auto& probe : probes) probe->Release();
        }
        ASSERT_EQ(FormProbe::live, liveBefore);

        std::vector<Core::Ref<Form>> roots;
        {
            Core::MemoryFile in(bytes.data(), bytes.size());
            while (in.BytesLeft()) roots.emplace_back(dynamic_cast<Form*>(in.ReadObject()));
            ASSERT_FALSE(in.HasFailed());
        }
        ASSERT_EQ(roots.size(), row.next ? 2u : 1u);
        const TreeWalk read(roots);
        EXPECT_EQ(read.faults, std::vector<std::string>());
        EXPECT_EQ(read.Parents(), row.parents);
        if (read.faults.empty() && read.Parents() == row.parents) {
            for (const auto& root : roots) hud.AddForm(root.Get());
            gui_.Frame();
            gui_.Frame();
            for (const auto& [name, probe] : read.probes) EXPECT_GT(probe->GetUpdateOrder(), 0.0f) << name;
            if (row.goes) {
                read.probes.at(std::string(1, row.goes))->Destroy();
                gui_.Frame();
                gui_.Frame();
                EXPECT_EQ(TreeWalk(roots).faults, std::vector<std::string>()) << "after " << row.goes << " went";
            }
            Control* clicked = read.probes.at(std::string(1, row.clicked));
            ClickCounter counter;
            GUI::AddCallback(clicked->Click, &counter, &ClickCounter::OnClick);
            // The client area's lower left corner: no child lies there.
            const GUI::NRectangle client = clicked->GetClientRectangle();
            gui_.Click(std::floor(client.x) + 4, std::floor(client.y) + 4);
            EXPECT_EQ(counter.clicks, 1);
            gui_.Draw();
            hud.Clear();
        }
        roots.clear();
        EXPECT_EQ(FormProbe::live, liveBefore) << "the read tree is freed";
    }
}

namespace {

// Probes whose parent does not list them among its children: a parent
// pointer that outlives the parent once that goes.
std::vector<std::string> ParentsNotHolding() {
    std::vector<std::string> faults;
    for (Control* probe : g_probes) {
        Control* parent = probe->GetParent();
        if (!parent) continue;
        const auto& children = parent->GetChildren();
        if (std::none_of(children.begin(), children.end(), [probe](const auto& c) { return c.Get() == probe; }))
            faults.push_back(probe->GetName() + " under " + parent->GetName() + ", which does not list it");
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

// The most parent steps from a live probe up to its root.
int DeepestProbe() {
    int deepest = 0;
    for (Control* probe : g_probes) {
        int depth = 0;
        for (Control* c = probe->GetParent(); c && depth <= 2 * Core::File::kMaxObjectDepth; c = c->GetParent())
            ++depth;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

// A chain of `count` probes "d0", "d1", ..., each listing the next.
template <class Probe>
std::vector<Core::Ref<Probe>> Chain(int count) {
    std::vector<Core::Ref<Probe>> chain;
    for (int i = 0; i < count; ++i) {
        chain.emplace_back(new Probe());
        chain.back()->SetName("d" + std::to_string(i));
        if (i > 0) chain[i - 1]->HoldAsChild(chain.back().Get());
    }
    return chain;
}

}  // namespace

// A child that a read refuses (listed again, or past the depth limit) lets
// go of the control that listed it, in every read of a stream: a later read
// may walk again what an earlier one placed, and refuse there a child the
// earlier read had placed. Kept, that entry named as its parent a control
// that no longer held it, and freed when that control went. So the child
// that outlives the others has no parent, runs in the HUD, and is freed with
// it.
TEST_F(SavedGuiTest, AChildAReadRefusesKeepsNoParentThatDoesNotHoldIt) {
    const struct {
        const char* name;
        int chain;                 // probes d0 to d(chain - 1), each listing the next
        std::vector<int> objects;  // written on their own, first
        std::vector<int> forms;    // then a HUD save with these forms, unless empty
        int kept;                  // the probe that outlives the rest
        std::size_t keptTree;      // the controls of its tree: it and those below
    } rows[] = {
        // d550's read places d550..d1099; d0's walks d0..d1023 and refuses
        // d1024 at the depth limit, which d1023 had held. The third object
        // is d1024 again. Below d1024: d1025..d1099, each with its close
        // button.
        {"the depth limit, over three objects of one stream", 1100, {550, 0, 1024}, {}, 1024, 2 * 76},
        // The same through the HUD's load: its forms d0 and d1024.
        {"the depth limit, in the HUD's load after a form read on its own", 1100, {550}, {0, 1024}, 1024, 2 * 76},
        // d0's read places d1 under d0; the load's form d1 comes first, so
        // d0, the next form, lists a child placed already.
        {"a second listing, in the HUD's load after a form read on its own", 2, {0}, {1, 0}, 1, 2},
    };
    HUD& hud = gui_.Hud();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes;
        {
            std::vector<Core::Ref<FormProbe>> chain = Chain<FormProbe>(row.chain);
            Core::MemoryFile out;
            for (int i : row.objects) out.WriteObject(chain[i].Get());
            if (!row.forms.empty()) {
                for (int i : row.forms) hud.AddForm(chain[i].Get());
                hud.Save(out);
                hud.Clear();
            }
            bytes = out.Bytes();
            for (auto& probe : chain) probe->Release();
        }
        ASSERT_EQ(FormProbe::live, 0);

        std::vector<Core::Ref<Core::Object>> read;
        {
            Core::MemoryFile in(bytes.data(), bytes.size());
            for (std::size_t i = 0; i < row.objects.size(); ++i) read.emplace_back(in.ReadObject());
            if (!row.forms.empty()) hud.Load(in);
            ASSERT_FALSE(in.HasFailed());
            ASSERT_EQ(in.BytesLeft(), 0u);
        }
        ASSERT_EQ(ParentsNotHolding(), std::vector<std::string>());
        ASSERT_LT(DeepestProbe(), Core::File::kMaxObjectDepth);

        // Everything but the kept probe goes: the reads are released, the
        // other forms destroyed.
        Form* kept = nullptr;
        for (Control* probe : g_probes)
            if (probe->GetName() == "d" + std::to_string(row.kept)) kept = dynamic_cast<Form*>(probe);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetParent(), nullptr);
        hud.AddForm(kept);
        for (const auto& form : hud.GetForms())
            if (form.Get() != kept) form->Destroy();
        read.clear();
        for (int i = 0; i < 3; ++i) gui_.Frame();
        gui_.Draw();
        ASSERT_EQ(hud.GetForms().size(), 1u);
        EXPECT_EQ(hud.GetAllControls().size(), row.keptTree);
        EXPECT_GT(kept->GetUpdateOrder(), 0.0f) << "the kept form runs";
        EXPECT_EQ(ParentsNotHolding(), std::vector<std::string>());
        hud.Clear();
        EXPECT_EQ(FormProbe::live, 0) << "the kept form is freed with the HUD";
    }
}

// A stream may chain its objects deeper than one read takes: each read
// reaches the one before. However many there are, the tree stays within
// the depth limit that the updates' recursion needs (a read past it
// overflowed the stack), and is freed once released.
TEST_F(SavedGuiTest, ReadsOfAStreamPlaceNoTreeDeeperThanTheLimit) {
    constexpr int kReads = 30;
    constexpr int kLevels = 1000;  // each object's chain, within what one read takes
    std::vector<uint8_t> bytes;
    {
        std::vector<std::vector<Core::Ref<CycleProbe>>> chains;
        Core::MemoryFile out;
        for (int k = 0; k < kReads; ++k) {
            chains.push_back(Chain<CycleProbe>(kLevels));
            if (k > 0) chains[k].back()->HoldAsChild(chains[k - 1].front().Get());
            out.WriteObject(chains[k].front().Get());
        }
        bytes = out.Bytes();
        for (auto& chain : chains)
            for (auto& probe : chain) probe->Release();
    }
    ASSERT_EQ(CycleProbe::live, 0);

    Core::Ref<Core::Object> last;
    {
        Core::MemoryFile in(bytes.data(), bytes.size());
        for (int k = 0; k < kReads; ++k) last = in.ReadObject();
        ASSERT_FALSE(in.HasFailed());
    }
    EXPECT_LT(DeepestProbe(), Core::File::kMaxObjectDepth);
    EXPECT_EQ(ParentsNotHolding(), std::vector<std::string>());
    auto* root = dynamic_cast<Control*>(last.Get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(CycleProbe::live, Core::File::kMaxObjectDepth) << "the probes of the tree";
    last.Reset();
    EXPECT_EQ(CycleProbe::live, 0);
}

// A saved state whose list of all controls leaves a control of a form out
// (a damaged one) still makes the HUD know it: a click reaches it. A form
// destroyed before the save, on its way out of the forms, stays unknown as
// its destruction left it.
TEST_F(SavedGuiTest, EveryControlOfTheLoadedFormsIsKnownEvenLeftOutOfTheSavedList) {
    enum Left { kForgotten, kDestroyed };
    const struct {
        const char* name;
        Left how;
        bool known;  // after the load
    } rows[] = {
        {"ok", kForgotten, true},                    // a button of the form
        {"radio", kForgotten, true},                 // below the button, which the list names
        {Form::kCloseButtonName, kForgotten, true},  // its click closes the form
        {"F", kForgotten, true},                     // the form itself
        {"G", kDestroyed, false},                    // destroyed: it leaves the forms at the next update
    };
    HUD& hud = gui_.Hud();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            Form* form = NewForm("F", 100, 100, 400, 300);
            GUI::Button* ok = NewButton(form, "ok", 10, 10);
            ok->SetControlSize(Math::Vector2D(120, 60));
            auto* radio = new GUI::RadioButton();
            radio->SetName("radio");
            radio->SetPosition(Math::Vector2D(90, 20));
            ok->AddControl(radio);
            hud.AddForm(form);
            if (row.how == kDestroyed) hud.AddForm(NewForm(row.name, 550, 100, 200, 200));
            gui_.Frame();
        }
        const auto find = [&hud](const std::string& name) -> Control* {
            for (Control* control : hud.GetAllControls())
                if (control->GetName() == name) return control;
            return nullptr;
        };
        Control* left = find(row.name);
        ASSERT_NE(left, nullptr);
        if (row.how == kForgotten)
            hud.ForgetControl(left);
        else
            left->Destroy();
        gui_.Frame();
        ASSERT_EQ(find(row.name), nullptr) << "the saved list leaves it out";
        const std::vector<uint8_t> saved = Save();
        hud.Clear();

        Core::MemoryFile in(saved.data(), saved.size());
        hud.Load(in);
        ASSERT_FALSE(in.HasFailed());
        gui_.Frame();
        EXPECT_EQ(find(row.name) != nullptr, row.known);
        Form* form = hud.FindForm("F");
        ASSERT_NE(form, nullptr);
        Control* ok = form->FindControl("ok");
        ASSERT_NE(ok, nullptr);
        Control* const controls[] = {form, ok, ok->FindControl("radio"), form->GetCloseButton().Get()};
        for (Control* control : controls) {
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(std::count(hud.GetAllControls().begin(), hud.GetAllControls().end(), control), 1)
                << control->GetName();
        }
        if (row.known) {
            Control* clicked = nullptr;
            for (Control* control : controls)
                if (control->GetName() == row.name) clicked = control;
            ASSERT_NE(clicked, nullptr);
            ClickCounter counter;
            GUI::AddCallback(clicked->Click, &counter, &ClickCounter::OnClick);
            // The middle of what shows of it: its children lie in its lower left.
            const GUI::NRectangle shown = clicked->GetClipRectangle();
            gui_.Click(std::floor(shown.x + shown.width / 2), std::floor(shown.y + shown.height / 2));
            EXPECT_EQ(counter.clicks, 1);
        } else {
            EXPECT_EQ(hud.FindForm(row.name), nullptr);
            gui_.MoveMouse(650, 200);
            gui_.Frame();
            EXPECT_EQ(hud.GetHovered(), nullptr);
        }
        hud.Clear();
    }
}
