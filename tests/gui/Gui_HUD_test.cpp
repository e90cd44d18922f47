// The HUD: hit test and front order, mouse capture, deferred destruction
// (also of controls destroyed inside their own events), clearing, and the
// saved GUI.
#include <gtest/gtest.h>

#include <string>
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

// A control that counts its live instances and can hold what a damaged
// saved state may hold: any object as its reserved reference, any control
// as a pending removal or (past AddControl's checks) as a child.
class CycleProbe : public Control {
public:
    CycleProbe() : Control(Math::Vector2D(), Math::Vector2D(8, 8)) { ++live; }
    ~CycleProbe() override { --live; }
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

// A control read on its own, outside the HUD's load (a form a game object
// keeps, a replicated one), holds the children it read: their parent is it
// again, and it saves the bytes it was read from. Probes that a damaged
// state makes hold each other as children get one parent between them, never
// a loop that a walk up the parents would not leave.
TEST_F(SavedGuiTest, AControlReadOnItsOwnHoldsTheChildrenItRead) {
    const auto saved = [](Core::Object* object) {
        Core::MemoryFile out;
        out.WriteObject(object);
        return out.Bytes();
    };
    {
        Form* form = NewForm("F", 10, 10);
        Core::Ref<Form> keep(form);
        NewButton(form, "ok", 5, 5);
        const std::vector<uint8_t> first = saved(form);
        Core::MemoryFile in(first.data(), first.size());
        Core::Ref<Core::Object> read = in.ReadObject();
        auto* loaded = dynamic_cast<Form*>(read.Get());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetControlsCount(), form->GetControlsCount()) << "the close button and ok";
        for (const auto& child : loaded->GetChildren()) EXPECT_EQ(child->GetParent(), loaded) << child->GetName();
        EXPECT_EQ(saved(loaded), first);
    }
    {
        Core::Ref<CycleProbe> a(new CycleProbe()), b(new CycleProbe());
        a->HoldAsChild(b.Get());
        b->HoldAsChild(a.Get());
        const std::vector<uint8_t> bytes = saved(a.Get());
        a->Release();
        b->Release();
        Core::MemoryFile in(bytes.data(), bytes.size());
        Core::Ref<Core::Object> read = in.ReadObject();
        auto* loadedA = dynamic_cast<CycleProbe*>(read.Get());
        ASSERT_NE(loadedA, nullptr);
        Core::Ref<CycleProbe> keepB(dynamic_cast<CycleProbe*>(loadedA->GetChildren().at(0).Get()));
        CycleProbe* loadedB = keepB.Get();
        ASSERT_NE(loadedB, nullptr);
        EXPECT_EQ(loadedA->GetParent(), loadedB) << "held first, by the child read inside it";
        ASSERT_EQ(loadedB->GetParent(), nullptr);
        EXPECT_TRUE(loadedA->GetVisible()) << "a walk up the parents ends";
        loadedA->Release();
        loadedB->Release();
    }
    EXPECT_EQ(CycleProbe::live, 0);
}
