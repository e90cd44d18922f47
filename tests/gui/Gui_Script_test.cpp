// The GUI seen from Lua: the tables, their argument rules and a script that
// builds, queries and destroys controls.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "Core_ObjectHandle.h"
#include "GuiScriptTest.h"
#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Gui_RadioButton.h"
#include "Gui_ScrollBar.h"
#include "Gui_TextEdit.h"
#include "Lua_MethodTable.h"
#include "Lua_ScriptEngine.h"

TEST_F(GuiScriptTest, EveryTableHasItsEntries) {
    const struct {
        const char* name;
        std::size_t entries;
    } tables[] = {{"Control", 45},   {"Form", 63},     {"Button", 45}, {"RadioButton", 47},
                  {"ScrollBar", 55}, {"TextEdit", 46}, {"HUD", 5},     {"NRectangle", 19}};
    for (const auto& t : tables) {
        const Script::MethodTableBase* table = Script::MethodTableBase::Find(t.name);
        ASSERT_NE(table, nullptr) << t.name;
        EXPECT_EQ(table->GetMethodCount(), t.entries) << t.name;
    }
    EXPECT_EQ(Run("return CreateSize ~= nil"), "true");
}

TEST_F(GuiScriptTest, AScriptBuildsQueriesAndDestroysControls) {
    GUI::HUD& hud = gui_.Hud();
    auto* form = new GUI::Form();
    form->SetName("main");
    hud.AddForm(form);
    auto* ok = new GUI::Button();
    ok->SetName("ok");
    auto* radio = new GUI::RadioButton();
    auto* bar = new GUI::ScrollBar(GUI::ScrollBar::Vertical);
    auto* edit = new GUI::TextEdit();
    Set("hud", &hud);
    Set("form", form);
    Set("ok", ok);
    Set("radio", radio);
    Set("bar", bar);
    Set("edit", edit);
    GUI::NRectangle(ok->GetRectangle()).PushToScript(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "rect");

    // HUD: forms by index and name; only forms are added.
    EXPECT_EQ(Run("return hud:GetForm(0):GetName()"), "main");
    EXPECT_EQ(Run("return hud:GetForm('main'):GetName()"), "main");
    EXPECT_EQ(Run("return hud:GetForm(-1)"), "none");
    EXPECT_EQ(Run("return hud:GetForm(1)"), "none");
    EXPECT_EQ(Run("return hud:GetForm('other')"), "none");
    EXPECT_EQ(Run("hud:AddForm(ok) hud:AddForm(rect) hud:AddForm() return #tostring(hud:IsLoading())"), "5");
    EXPECT_EQ(hud.GetForms().size(), 1u);

    // Children: only GUI controls are taken.
    EXPECT_EQ(Run("form:AddControl(rect) form:AddControl(hud) form:AddControl(7) return form:GetControlsCount()"), "1");
    EXPECT_EQ(Run("form:AddControl(ok) form:AddControl(radio) form:AddControl(bar) form:AddControl(edit) "
                  "return form:GetControlsCount()"),
              "5");
    EXPECT_EQ(Run("return form:GetControl(0):GetName()"), "CloseCloseClose");
    EXPECT_EQ(Run("return form:GetControl('ok'):GetParent():GetName()"), "main");
    EXPECT_EQ(Run("return form:GetControl(99)"), "none");
    EXPECT_EQ(Run("return form:GetControl('nobody')"), "none");
    EXPECT_EQ(Run("return form:GetParent()"), "none");

    // Numbers that are not finite and missing arguments change nothing.
    EXPECT_EQ(Run("ok:SetOpacity(0/0) ok:SetPosition(1/0, 5) ok:SetPositionX() ok:SetWidth('wide') "
                  "return ok:GetOpacity() .. ',' .. ok:GetPositionX() .. ',' .. ok:GetWidth()"),
              "1,0,64");
    EXPECT_EQ(Run("ok:SetPosition({X = 10, Y = 20}) ok:SetPositionY(25) local p = ok:GetPosition() "
                  "return p.X .. ',' .. p.Y"),
              "10,25");
    EXPECT_EQ(Run("ok:SetPosition(30, 40) return ok:GetPositionX() + ok:GetPositionY()"), "70");
    EXPECT_EQ(Run("ok:SetControlSize({Width = 80, Height = 30}) local s = ok:GetControlSize() "
                  "return s.Width .. 'x' .. s.Height"),
              "80x30");
    EXPECT_EQ(Run("ok:SetControlSize(3) return ok:GetWidth() .. 'x' .. ok:GetHeight()"), "0x0");
    EXPECT_EQ(Run("ok:SetModulationColor({R = 1, G = 0, B = 0, A = 1}) return ok:GetModulationColor().G"), "0");
    EXPECT_EQ(ok->GetSkinImage()->GetColor(), Renderer::Color(1, 0, 0, 1)) << "the skin follows";
    EXPECT_EQ(Run("ok:SetText('Go') ok:SetTabIndex(3.7) return ok:GetText() .. ok:GetTabIndex()"), "Go3");
    EXPECT_EQ(Run("return ok:GetRectangle():GetWidth()"), "64") << "the rectangle follows at the next layout";

    // User data: an engine object; anything else is refused.
    EXPECT_EQ(Run("ok:SetUserData(rect) return ok:GetUserData()"), "none");
    EXPECT_EQ(Run("ok:SetUserData(form) return ok:GetUserData():GetName()"), "main");

    // The widgets' own entries.
    EXPECT_EQ(Run("form:SetCaptionHeight(10) return form:GetControl(0):GetWidth()"), "8");
    EXPECT_EQ(Run("form:SetModal(true) return tostring(form:GetModal())"), "true");
    EXPECT_EQ(hud.GetModal(), form);
    EXPECT_EQ(Run("radio:SetChecked(true) return tostring(radio:GetChecked())"), "true");
    EXPECT_EQ(Run("bar:SetMaximum(50) bar:SetValue(80) return bar:GetValue()"), "50");
    EXPECT_EQ(Run("edit:SetText('a\\nb') return edit:GetText()"), "a\nb");
    EXPECT_EQ(Run("edit:SetTextFromFile('gui-script-missing.txt') return edit:GetText()"), "a\nb");

    // The form and one of its children destroyed by the script in one frame.
    EXPECT_EQ(Run("form:GetControl(0):Destroy() form:Destroy() edit:Destroy()"), "none");
    gui_.Frame();
    gui_.Frame();
    EXPECT_TRUE(hud.GetForms().empty());
    EXPECT_TRUE(hud.GetAllControls().empty());
    EXPECT_EQ(hud.GetModal(), nullptr);
}

// A second form adopts the button, which stays under its first form too: the
// button may then adopt neither form, whatever holds it by which path. Each
// refusal is a script error that changes nothing, and the tree still updates.
TEST_F(GuiScriptTest, AnAdoptionThatWouldCloseACycleIsAScriptError) {
    AddFormWithButton();
    auto* second = new GUI::Form();
    second->SetName("second");
    gui_.Hud().AddForm(second);
    Set("form2", second);
    EXPECT_EQ(Run("form2:AddControl(ok) return ok:GetParent():GetName()"), "second");
    const char* const refused[] = {
        "ok:AddControl(form)",   // the first form holds the button by its children only
        "ok:AddControl(form2)",  // the button's parent
    };
    for (const char* chunk : refused) {
        SCOPED_TRACE(chunk);
        const std::string result = Run(chunk);
        EXPECT_NE(result.find("error: "), std::string::npos) << result;
        EXPECT_NE(result.find("cycle"), std::string::npos) << result;
        EXPECT_EQ(Run("return form:GetControlsCount() .. ',' .. form2:GetControlsCount() .. ',' .. "
                      "ok:GetControlsCount() .. ',' .. ok:GetParent():GetName()"),
                  "2,2,0,second");
        gui_.Frame();
        gui_.Frame();
    }
    // The tree still lays out: the button follows the form that adopted it.
    EXPECT_EQ(Run("form2:SetPosition(300, 200) local p = form2:GetControl('ok'):GetParent():GetPosition() "
                  "return p.X .. ',' .. p.Y"),
              "300,200");
    GUI::Control* ok = second->FindControl("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetAbsolutePosition(), second->GetAbsolutePosition() + second->GetClientOffset() + ok->GetPosition());
    EXPECT_GT(ok->GetUpdateOrder(), 0.0f);
    EXPECT_EQ(Run("ok:AddControl(form2:GetControl(0)) return ok:GetControlsCount()"), "1")
        << "a control that does not hold the button is taken";
}

// User data that names its own tree (the form, or the form of the control
// that holds it) is let go when the script destroys the tree: the tree is
// freed, and the script's values answer that they hold no object.
TEST_F(GuiScriptTest, ADestroyedTreeLetsGoOfUserDataThatNamesIt) {
    const struct {
        const char* name;
        const char* setUp;
    } cases[] = {
        {"the form names itself", "form:SetUserData(form)"},
        {"the button names its form", "ok:SetUserData(form)"},
        {"the form names its button", "form:SetUserData(ok)"},
        {"each names the other", "form:SetUserData(ok) ok:SetUserData(form)"},
        {"the button names itself", "ok:SetUserData(ok)"},
    };
    GUI::HUD& hud = gui_.Hud();
    const int32_t handlesBefore = Core::ObjectHandles::GetLiveCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddFormWithButton();
        EXPECT_EQ(Run(std::string(c.setUp) + " return form:GetControl('ok'):GetName()"), "ok");
        EXPECT_EQ(Run("form:Destroy()"), "none");
        gui_.Frame();
        gui_.Frame();
        EXPECT_TRUE(hud.GetForms().empty());
        EXPECT_TRUE(FormAndButtonAreGone());
        EXPECT_EQ(Core::ObjectHandles::GetLiveCount(), handlesBefore);
    }
}

// A control destroyed a frame earlier takes no user data. Set on it then,
// data naming its tree would keep the tree alive for good, past the HUD's
// cleanup at a level switch: the script's values would still answer.
TEST_F(GuiScriptTest, AControlDestroyedAFrameEarlierTakesNoUserData) {
    const struct {
        const char* name;
        const char* destroy;   // in one frame
        const char* setLater;  // in the next, once the HUD destroyed them
    } cases[] = {
        {"the form names itself", "form:Destroy()", "form:SetUserData(form)"},
        {"the button names itself", "ok:Destroy()", "ok:SetUserData(ok)"},
        {"the button names its form", "ok:Destroy() form:Destroy()", "ok:SetUserData(form)"},
        {"each names the other", "ok:Destroy() form:Destroy()", "form:SetUserData(ok) ok:SetUserData(form)"},
    };
    GUI::HUD& hud = gui_.Hud();
    const int32_t handlesBefore = Core::ObjectHandles::GetLiveCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddFormWithButton();
        EXPECT_EQ(Run(c.destroy), "none");
        gui_.Frame();
        EXPECT_EQ(Run(c.setLater), "none") << "the controls are still there to be named";
        gui_.Frame();
        gui_.Frame();
        hud.Clear();
        EXPECT_TRUE(FormAndButtonAreGone());
        EXPECT_EQ(Core::ObjectHandles::GetLiveCount(), handlesBefore);
    }
}
