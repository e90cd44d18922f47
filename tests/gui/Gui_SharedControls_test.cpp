// Controls held by two parents, as a game's script makes them: AddControl
// leaves a control under its first parent too. Whichever parent goes, the
// control lives on under the other (or as a top-level form), is drawn there
// and is never read through the parent that went; a destroyed control leaves
// every parent and the HUD's forms; adopting a control again adds nothing.
// A destroyed form is never listed or made modal again; a form the host kept
// across a clear of the HUD works whole when it is added again.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "GuiScriptTest.h"
#include "Gui_Button.h"
#include "Gui_Control_Script.h"
#include "Gui_Form.h"
#include "Gui_RadioButton.h"
#include "Gui_TextEdit.h"

using GUI::Control;

namespace {

// What the player does with the mouse and keys at a step of a case.
enum class Player { Nothing, ClickSecondClose, ClickWatched, Tab };

// The game's GUI: the form "main" with the button "ok", the radio button
// "radio" and the text edit "edit"; the form "second" beside it with the
// button "cancel". The script sees them as the globals hud, form, ok, radio,
// edit, form2 and cancel.
class SharedControlsTest : public GuiScriptTest {
protected:
    void SetUp() override {
        GuiScriptTest::SetUp();
        GUI::HUD& hud = gui_.Hud();
        auto* form = New<GUI::Form>("main", 40, 250, 300, 260);
        auto* form2 = New<GUI::Form>("second", 440, 250, 300, 260);
        hud.AddForm(form);
        hud.AddForm(form2);
        auto* ok = New<GUI::Button>("ok", 10, 150, 60, 20);
        auto* radio = New<GUI::RadioButton>("radio", 10, 100, GUI::RadioButton::kSide, GUI::RadioButton::kSide);
        auto* edit = New<GUI::TextEdit>("edit", 100, 20, 120, 90);
        auto* cancel = New<GUI::Button>("cancel", 20, 120, 60, 20);
        for (Control* child : std::initializer_list<Control*>{ok, radio, edit}) form->AddControl(child);
        form2->AddControl(cancel);
        Set("hud", &hud);
        const struct {
            const char* name;
            Control* control;
        } globals[] = {
            {"form", form}, {"form2", form2}, {"ok", ok}, {"radio", radio}, {"edit", edit}, {"cancel", cancel},
        };
        for (const auto& global : globals) Set(global.name, global.control);
        ASSERT_EQ(Run("function FormNames() local names, i = '', 0 "
                      "while hud:GetForm(i) do names = names .. (i > 0 and ',' or '') .. hud:GetForm(i):GetName() "
                      "i = i + 1 end return names end"),
                  "none");
        Frames(2);
    }

    template <class T>
    static T* New(const char* name, float x, float y, float width, float height) {
        auto* control = new T();
        control->SetName(name);
        control->SetControlSize(Math::Vector2D(width, height));
        control->SetPosition(Math::Vector2D(x, y));
        return control;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) gui_.Frame();
    }

    // The control a script expression names (null when it names none).
    Control* ControlOf(const std::string& expression) {
        const int top = lua_gettop(L);
        Control* control = nullptr;
        if (luaL_loadstring(L, ("return " + expression).c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0 &&
            !lua_isnil(L, -1))
            control = GUI::ControlScript::ToControl(L, -1);
        lua_settop(L, top);
        return control;
    }

    void Do(Player player, Control* watched) {
        switch (player) {
            case Player::Nothing: break;
            case Player::ClickSecondClose: ClickOn(ControlOf("form2:GetControl('CloseCloseClose')")); break;
            case Player::ClickWatched: ClickOn(watched); break;
            case Player::Tab:
                gui_.HoldKey(TestSupport::GuiHarness::kVkTab);
                gui_.Frame();
                gui_.HoldKey(TestSupport::GuiHarness::kVkTab, false);
                gui_.Frame();
                break;
        }
    }
    void ClickOn(Control* control) {
        ASSERT_NE(control, nullptr);
        const GUI::NRectangle& r = control->GetClipRectangle();
        gui_.Click(r.x + r.width / 2, r.y + r.height / 2);
    }

    // The control drew itself in this frame, inside its own rectangle: some
    // queued screen object has its update order as depth and a corner there.
    bool DrawnInPlace(const Control* control) {
        const float order = control->GetUpdateOrder();
        const GUI::NRectangle& r = control->GetRectangle();
        for (const auto& object : Queued()) {
            if (order <= 0.0f || object->GetDepth() != order || object->GetVertexCount() == 0) continue;
            const Math::Vector3D& corner = object->GetVertices()[0];
            if (corner.x >= r.x && corner.x <= r.x + r.width && corner.y >= r.y && corner.y <= r.y + r.height)
                return true;
        }
        return false;
    }

    // Every control the HUD's forms reach is known to the HUD once, and its
    // parent (if any) holds it; the HUD's pointers name known controls.
    void ExpectASoundTree() {
        const GUI::HUD& hud = gui_.Hud();
        const auto& all = hud.GetAllControls();
        auto known = [&all](const Control* c) { return std::count(all.begin(), all.end(), c) == 1; };
        std::vector<const Control*> pending;
        for (const auto& form : hud.GetForms()) pending.push_back(form.Get());
        while (!pending.empty()) {
            const Control* c = pending.back();
            pending.pop_back();
            EXPECT_TRUE(known(c)) << c->GetName();
            if (c->GetParent()) {
                EXPECT_TRUE(c->GetParent()->IsChild(c)) << c->GetName();
            }
            for (const auto& child : c->GetChildren()) {
                EXPECT_TRUE(child->IsHeldBy(c)) << child->GetName();
                pending.push_back(child.Get());
            }
            const auto& order = c->GetTabOrder();
            for (const auto& entry : order) {
                EXPECT_EQ(std::count(order.begin(), order.end(), entry), 1) << c->GetName();
                EXPECT_TRUE(c->IsChild(entry.Get())) << c->GetName();
            }
        }
        ExpectKnownPointers();
    }

    // Every control the HUD points at is one it knows (a destroyed control
    // is known no more).
    void ExpectKnownPointers() {
        const GUI::HUD& hud = gui_.Hud();
        const auto& all = hud.GetAllControls();
        for (const Control* pointer : {hud.GetActiveForm(), hud.GetSelected(), hud.GetFocused(), hud.GetCaptured(),
                                       hud.GetHovered(), hud.GetFrontRequest(), hud.GetModalControl()}) {
            if (pointer) {
                EXPECT_EQ(std::count(all.begin(), all.end(), pointer), 1) << pointer->GetName();
            }
        }
    }

    // The script value names a freed control (as any destroyed control's
    // value does once its parents let go of it); "" names none to check.
    bool HoldsNoObject(const std::string& value) {
        return value.empty() || Run("return " + value + ":GetName()").find("holds no object") != std::string::npos;
    }
};

// ---------------------------------------------------------------- a parent goes

struct SurvivorCase {
    const char* name;
    const char* setUp;  // the script, in one frame
    Player before;      // the player, after it
    const char* end;    // the script that ends a parent, in the next frame
    Player after;       // the player, once the parent went
    const char* watched;
    const char* parent;  // the watched control's parent afterwards; "" for none
    const char* gone;    // a script value that holds no object afterwards
};

void PrintTo(const SurvivorCase& c, std::ostream* out) { *out << c.name; }

const SurvivorCase kSurvivorCases[] = {
    {"ButtonOutOfTabOrderSecondFormClosed", "ok:SetTabStop(false) form2:AddControl(ok)", Player::Nothing,
     "form2:Close()", Player::Nothing, "ok", "main", "form2"},
    {"ButtonOutOfTabOrderPlayerClosesSecondForm", "ok:SetTabStop(false) form2:AddControl(ok)", Player::ClickSecondClose,
     "", Player::Nothing, "ok", "main", "form2"},
    {"ButtonOutOfTabOrderSecondFormDestroyed", "ok:SetTabStop(false) form2:AddControl(ok)", Player::Nothing,
     "form2:Destroy()", Player::Nothing, "ok", "main", "form2"},
    {"ButtonInTabOrderSecondFormClosed", "form2:AddControl(ok)", Player::Nothing, "form2:Close()", Player::Tab, "ok",
     "main", "form2"},
    {"ButtonFirstFormDestroyedSecondKeepsIt", "ok:SetTabStop(false) form2:AddControl(ok)", Player::Nothing,
     "form:Destroy()", Player::ClickWatched, "ok", "second", "form"},
    {"ButtonPressedInSecondFormThenClosed", "form2:AddControl(ok)", Player::ClickWatched, "form2:Close()", Player::Tab,
     "ok", "main", "form2"},
    {"ButtonUnderModalSecondFormClosed", "form2:AddControl(ok) form2:SetModal(true)", Player::Nothing, "form2:Close()",
     Player::ClickWatched, "ok", "main", "form2"},
    {"ButtonWithAChildOfItsOwnSecondFormClosed", "radio:SetPosition(2, 2) ok:AddControl(radio) form2:AddControl(ok)",
     Player::Nothing, "form2:Close()", Player::Nothing, "radio", "ok", "form2"},
    {"EditHorizontalBarSecondFormDestroyed", "form2:AddControl(edit:GetControl(0))", Player::Nothing, "form2:Destroy()",
     Player::Nothing, "edit:GetControl(0)", "edit", "form2"},
    {"EditVerticalBarPlayerClosesSecondForm", "form2:AddControl(edit:GetControl(1))", Player::ClickSecondClose, "",
     Player::Nothing, "edit:GetControl(1)", "edit", "form2"},
    {"EditBarEditDestroyedSecondFormKeepsIt", "form2:AddControl(edit:GetControl(1))", Player::Nothing, "edit:Destroy()",
     Player::Nothing, "form2:GetControl(2)", "second", "edit"},
    {"FormOutOfTabOrderAdoptedByButtonButtonsFormDestroyed", "form2:SetTabStop(false) ok:AddControl(form2)",
     Player::Nothing, "form:Destroy()", Player::Nothing, "form2", "", "ok"},
    {"FormAdoptedByButtonButtonsFormDestroyed", "ok:AddControl(form2)", Player::Nothing, "form:Destroy()",
     Player::ClickWatched, "form2", "", "ok"},
    {"FormOutOfTabOrderAdoptedByButtonPlayerClosesButtonsForm", "form:SetTabStop(false) cancel:AddControl(form)",
     Player::ClickSecondClose, "", Player::Nothing, "form", "", "cancel"},
    {"FormOutOfTabOrderAdoptedByButtonButtonDestroyed", "form2:SetTabStop(false) ok:AddControl(form2)", Player::Nothing,
     "ok:Destroy()", Player::ClickWatched, "form2", "", "ok"},
    {"FirstFormsCloseButtonSecondFormClosed", "form2:AddControl(form:GetControl(0))", Player::Nothing, "form2:Close()",
     Player::Nothing, "form:GetControl(0)", "main", "form2"},
    {"SecondFormsCloseButtonClickedAfterItsFormClosed", "form:AddControl(form2:GetControl(0))", Player::Nothing,
     "form2:Close()", Player::ClickWatched, "form:GetControl(form:GetControlsCount() - 1)", "main", "form2"},
};

class ASharedControl : public SharedControlsTest, public ::testing::WithParamInterface<SurvivorCase> {};

// The parent goes at the end of the frame; the control is updated and drawn
// in the frames after it, in place under the parent that still holds it.
TEST_P(ASharedControl, LivesOnUnderTheParentThatStillHoldsIt) {
    const SurvivorCase& c = GetParam();
    EXPECT_EQ(Run(c.setUp), "none");
    gui_.Frame();
    Control* watched = ControlOf(c.watched);
    ASSERT_NE(watched, nullptr);
    const Core::Ref<Control> keep(watched);  // the test reads it until the end
    Do(c.before, watched);
    EXPECT_EQ(Run(c.end), "none");
    Frames(3);
    Do(c.after, watched);
    Frames(2);

    EXPECT_TRUE(HoldsNoObject(c.gone));
    EXPECT_EQ(Run(std::string("local p = ") + c.watched + ":GetParent() return p and p:GetName() or ''"), c.parent);
    EXPECT_EQ(ControlOf(c.watched), watched);
    EXPECT_TRUE(watched->GetVisible());
    EXPECT_TRUE(DrawnInPlace(watched));
    if (Control* parent = watched->GetParent()) {
        const Math::Vector2D inside = parent->GetAbsolutePosition() + parent->GetClientOffset();
        EXPECT_EQ(watched->GetAbsolutePosition(), inside + watched->GetPosition());
    }
    ExpectASoundTree();
}

INSTANTIATE_TEST_SUITE_P(SharedControls, ASharedControl, ::testing::ValuesIn(kSurvivorCases),
                         [](const ::testing::TestParamInfo<SurvivorCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- the shared control goes

struct DestroyedCase {
    const char* name;
    const char* setUp;   // the script, in one frame
    Player player;       // the player, after it
    const char* end;     // the script in the next frame
    const char* later;   // the script between the next two frames
    const char* check;   // after the frames: a script's answer ...
    const char* answer;  // ... which must be this
    const char* gone;    // a script value that holds no object afterwards
};

void PrintTo(const DestroyedCase& c, std::ostream* out) { *out << c.name; }

// Children of the two forms and of the button.
constexpr const char* kCounts =
    "return form:GetControlsCount() .. ',' .. form2:GetControlsCount() .. ',' .. ok:GetControlsCount()";
constexpr const char* kFormCounts = "return form:GetControlsCount() .. ',' .. form2:GetControlsCount()";

const DestroyedCase kDestroyedCases[] = {
    {"ButtonHeldByTwoFormsDestroyed", "form2:AddControl(ok)", Player::Nothing, "ok:Destroy()", "", kFormCounts, "3,2",
     "ok"},
    {"ButtonOutOfTabOrderHeldByTwoFormsDestroyed", "ok:SetTabStop(false) form2:AddControl(ok)", Player::Nothing,
     "ok:Destroy()", "", kFormCounts, "3,2", "ok"},
    {"ButtonAndItsFirstFormDestroyedTogether", "form2:AddControl(ok)", Player::Nothing, "ok:Destroy() form:Destroy()",
     "", "return form2:GetControlsCount() .. ';' .. FormNames()", "2;second", "ok"},
    {"BothFormsOfTheButtonDestroyedTogether", "form2:AddControl(ok)", Player::Nothing, "form2:Destroy() form:Destroy()",
     "", "return FormNames()", "", "ok"},
    {"FormHeldByAButtonAndTheHudDestroyed", "ok:AddControl(form2)", Player::Nothing, "form2:Destroy()", "",
     "return ok:GetControlsCount() .. ';' .. FormNames()", "0;main", "form2"},
    {"FormHeldByAButtonAndTheHudClosed", "form2:SetTabStop(false) ok:AddControl(form2)", Player::Nothing,
     "form2:Close()", "", "return ok:GetControlsCount() .. ';' .. FormNames()", "0;main", "form2"},
    {"ButtonHeldByTwoFormsClosedWithTheSecondByThePlayer", "form2:AddControl(ok)", Player::ClickSecondClose,
     "ok:Destroy()", "", "return form:GetControlsCount() .. ';' .. FormNames()", "3;main", "ok"},
    {"EditBarHeldByTheSecondFormDestroyed", "form2:AddControl(edit:GetControl(0))", Player::Nothing,
     "edit:GetControl(0):Destroy()", "", "return edit:GetControlsCount() .. ',' .. form2:GetControlsCount()", "1,2",
     ""},
    {"DestroyedButtonIsNotAdoptedBeforeItGoes", "", Player::Nothing, "ok:Destroy()", "form2:AddControl(ok)",
     kFormCounts, "3,2", "ok"},
    {"DestroyedFormAdoptsNothingBeforeItGoes", "", Player::Nothing, "form:Destroy()",
     "form:AddControl(cancel) form:AddControl(form2:GetControl(0))",
     "return form2:GetControlsCount() .. ',' .. cancel:GetParent():GetName()", "2,second", "form"},
};

class ADestroyedSharedControl : public SharedControlsTest, public ::testing::WithParamInterface<DestroyedCase> {};

TEST_P(ADestroyedSharedControl, LeavesEveryParent) {
    const DestroyedCase& c = GetParam();
    EXPECT_EQ(Run(c.setUp), "none");
    gui_.Frame();
    Do(c.player, nullptr);
    EXPECT_EQ(Run(c.end), "none");
    gui_.Frame();
    EXPECT_EQ(Run(c.later), "none");
    Frames(3);
    EXPECT_EQ(Run(c.check), c.answer);
    EXPECT_TRUE(HoldsNoObject(c.gone)) << Run(std::string("return ") + c.gone + ":GetName()");
    ExpectASoundTree();
}

INSTANTIATE_TEST_SUITE_P(SharedControls, ADestroyedSharedControl, ::testing::ValuesIn(kDestroyedCases),
                         [](const ::testing::TestParamInfo<DestroyedCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- adopted again

struct AdoptedCase {
    const char* name;
    const char* script;
    const char* answer;  // kCounts afterwards
};

void PrintTo(const AdoptedCase& c, std::ostream* out) { *out << c.name; }

const AdoptedCase kAdoptedCases[] = {
    {"ButtonTakesTheRadioAndTheFormTheButton810Times", "for i = 1, 810 do ok:AddControl(radio) form:AddControl(ok) end",
     "4,2,1"},
    {"SecondFormTakesTheButtonFiveTimes", "for i = 1, 5 do form2:AddControl(ok) end", "4,3,0"},
    {"FormTakesItsCloseButtonAndItsEditAgain", "form:AddControl(form:GetControl(0)) form:AddControl(edit)", "4,2,0"},
    {"EditTakesItsBarsAgain", "edit:AddControl(edit:GetControl(0)) edit:AddControl(edit:GetControl(1))", "4,2,0"},
    {"ButtonTakesTheSecondFormThreeTimes", "for i = 1, 3 do ok:AddControl(form2) end", "4,2,1"},
    {"EachFormTakesTheOthersButtonTwice", "for i = 1, 2 do form:AddControl(cancel) form2:AddControl(ok) end", "5,3,0"},
};

class AControlAdoptedAgain : public SharedControlsTest, public ::testing::WithParamInterface<AdoptedCase> {};

// It stays one child: one entry in the children and the tab order, one in
// the HUD's controls, and the frame walks it once per path.
TEST_P(AControlAdoptedAgain, IsOneChild) {
    const AdoptedCase& c = GetParam();
    EXPECT_EQ(Run(c.script), "none");
    EXPECT_EQ(Run(kCounts), c.answer);
    Frames(2);
    EXPECT_EQ(Run(kCounts), c.answer);
    EXPECT_EQ(Run("return edit:GetControlsCount()"), "2");
    ExpectASoundTree();
    Control* ok = ControlOf("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(DrawnInPlace(ok));
}

INSTANTIATE_TEST_SUITE_P(SharedControls, AControlAdoptedAgain, ::testing::ValuesIn(kAdoptedCases),
                         [](const ::testing::TestParamInfo<AdoptedCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- a form added again

// What the host does after the script's first frame.
enum class Host { Nothing, ClearKeepingTheControls };

struct AddedAgainCase {
    const char* name;
    const char* setUp;    // the script, in one frame
    Host host;            // the host, after it
    const char* later;    // the script, some frames later
    const char* check;    // at the end: a script's answer ...
    const char* answer;   // ... which must be this ("" checks nothing)
    const char* forms;    // FormNames() two frames after `later`
    const char* clicked;  // the buttons the player clicks then, each firing once
};

void PrintTo(const AddedAgainCase& c, std::ostream* out) { *out << c.name; }

const AddedAgainCase kAddedAgainCases[] = {
    // The button's user data keeps the destroyed form alive for the script.
    {"DestroyedFormAddedAgain", "ok:SetUserData(form2) form2:Destroy()", Host::Nothing, "hud:AddForm(form2)", "", "",
     "main,third", "ok,help"},
    {"DestroyedFormMadeModal", "ok:SetUserData(form2) form2:Destroy()", Host::Nothing, "form2:SetModal(true)",
     "return form2:GetModal()", "false", "main,third", "ok,help"},
    {"DestroyedFormAddedAgainAndMadeModal", "ok:SetUserData(form2) form2:Destroy()", Host::Nothing,
     "hud:AddForm(form2) form2:SetModal(true)", "return form2:GetModal()", "false", "main,third", "ok,help"},
    // The focus leaves the hidden button for the next entry of the tab order
    // that is not the destroyed text edit (still in the tab order until its
    // form's next update).
    {"FocusMovedPastADestroyedTextEdit", "edit:Destroy()", Host::Nothing, "ok:SetVisible(false)",
     "return radio:GetFocused()", "true", "main,second,third", "cancel,help"},
    {"ActiveFormAddedAgain", "hud:AddForm(form3)", Host::Nothing, "hud:AddForm(form3)", "", "", "main,second,third",
     "ok,cancel,help"},
    {"FormKeptAcrossAClearAddedAgain", "", Host::ClearKeepingTheControls, "hud:AddForm(form)", "", "", "main", "ok"},
    {"FormsKeptAcrossAClearAddedAgain", "", Host::ClearKeepingTheControls,
     "hud:AddForm(form3) hud:AddForm(form2) hud:AddForm(form)", "", "", "third,second,main", "ok,cancel,help"},
    {"DestroyedFormKeptAcrossAClearAddedAgain", "ok:SetUserData(form2) form2:Destroy()", Host::ClearKeepingTheControls,
     "hud:AddForm(form) hud:AddForm(form2)", "", "", "main", "ok"},
    // The button and the radio button it holds come with the form that adopts
    // the button.
    {"ButtonWithAChildKeptAcrossAClearAdopted", "radio:SetPosition(2, 2) ok:AddControl(radio)",
     Host::ClearKeepingTheControls, "hud:AddForm(form2) form2:AddControl(ok)", "return ok:GetParent():GetName()",
     "second", "second", "radio,cancel"},
    {"FormKeptAcrossAClearAdoptedByAForm", "", Host::ClearKeepingTheControls,
     "hud:AddForm(form3) form2:SetPosition(100, 0) form3:AddControl(form2)", "return form2:GetParent():GetName()",
     "third", "third", "help,cancel"},
};

class AFormAddedAgain : public SharedControlsTest,
                        public ::testing::WithParamInterface<std::tuple<AddedAgainCase, int>> {
protected:
    // A third form, "third", with the button "help", below the two others.
    void SetUp() override {
        SharedControlsTest::SetUp();
        auto* form3 = New<GUI::Form>("third", 240, 10, 300, 220);
        auto* help = New<GUI::Button>("help", 20, 100, 60, 20);
        gui_.Hud().AddForm(form3);
        form3->AddControl(help);
        Set("form3", form3);
        Set("help", help);
        for (const char* name : kButtons) GUI::AddCallback(ControlOf(name)->Click, this, &AFormAddedAgain::OnClick);
        Frames(2);
    }

    // The host code of a level switch, which keeps its controls.
    void ClearKeepingTheControls() {
        for (const char* name : kNames)
            if (!HoldsNoObject(name)) kept_.emplace_back(ControlOf(name));
        gui_.Hud().Clear();
    }

    void OnClick(Control* control) { ++clicks_[control->GetName()]; }

    static constexpr const char* kButtons[] = {"ok", "radio", "cancel", "help"};
    static constexpr const char* kNames[] = {"form", "form2", "form3", "ok", "radio", "edit", "cancel", "help"};
    std::map<std::string, int> clicks_;
    std::vector<Core::Ref<Control>> kept_;
};

// `later` runs 0, 1 or 2 frames after the frame of the set-up, at whose end a
// destroyed form goes. The forms listed are drawn, and a click on a button
// of theirs fires once.
TEST_P(AFormAddedAgain, ListsOnlyLiveFormsWholeAndBlocksNone) {
    const AddedAgainCase& c = std::get<0>(GetParam());
    EXPECT_EQ(Run(c.setUp), "none");
    gui_.Frame();
    if (c.host == Host::ClearKeepingTheControls) ClearKeepingTheControls();
    Frames(std::get<1>(GetParam()));
    EXPECT_EQ(Run(c.later), "none");
    ExpectKnownPointers();
    Frames(2);

    EXPECT_EQ(Run("return FormNames()"), c.forms);
    for (const auto& form : gui_.Hud().GetForms()) EXPECT_TRUE(DrawnInPlace(form.Get())) << form->GetName();
    if (*c.answer) {
        EXPECT_EQ(Run(c.check), c.answer);
    }
    ExpectASoundTree();
    std::stringstream clicked(c.clicked);
    for (std::string name; std::getline(clicked, name, ',');) {
        clicks_.clear();
        ClickOn(ControlOf(name));
        Frames(2);
        EXPECT_EQ(clicks_[name], 1) << name;
        EXPECT_EQ(clicks_.size(), 1u) << name;
    }
    ExpectASoundTree();
}

INSTANTIATE_TEST_SUITE_P(SharedControls, AFormAddedAgain,
                         ::testing::Combine(::testing::ValuesIn(kAddedAgainCases), ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<AddedAgainCase, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Then" +
                                    std::to_string(std::get<1>(info.param)) + "Frames";
                         });

}  // namespace
