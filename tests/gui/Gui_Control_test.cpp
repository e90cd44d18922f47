// The control base: effective states, opacity, the tab order and focus,
// layout and clipping, hit edges and the tree's guards.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GuiTest.h"
#include "Gui_Button.h"
#include "Gui_Control.h"
#include "Gui_Form.h"

using GUI::Control;

namespace {

Core::Ref<Control> NewControl(float x = 0, float y = 0, float w = 64, float h = 64) {
    Core::Ref<Control> c(GUI::CreateControl());
    c->SetControlSize(Math::Vector2D(w, h));
    c->SetPosition(Math::Vector2D(x, y));
    return c;
}

// A control that counts its skin reloads.
class SkinCounter : public Control {
public:
    SkinCounter() : Control(Math::Vector2D(), Math::Vector2D(10, 10)) {}
    void ReloadSkin() override { ++reloads; }
    int reloads = 0;
};

}  // namespace

TEST_F(GuiTest, OpacityIsClampedAndMultipliedBelowAPartlyOpaqueParent) {
    const struct {
        float parent, child;
        float ownChild, effectiveChild;
    } rows[] = {
        {1.0f, -0.5f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.25f},
        {1.0f, 0.5f, 0.5f, 0.5f},  {0.5f, NAN, 1.0f, 0.5f},  // NaN is ignored: the child keeps 1
    };
    for (const auto& row : rows) {
        Core::Ref<Control> parent = NewControl(), child = NewControl();
        parent->AddControl(child.Get());
        parent->SetOpacity(row.parent);
        child->SetOpacity(row.child);
        EXPECT_FLOAT_EQ(child->GetOwnOpacity(), row.ownChild) << row.parent << " " << row.child;
        EXPECT_FLOAT_EQ(child->GetOpacity(), row.effectiveChild) << row.parent << " " << row.child;
    }
}

TEST_F(GuiTest, AncestorsHideAndDisableWithoutTouchingTheOwnFlags) {
    Core::Ref<Control> grand = NewControl(), parent = NewControl(), child = NewControl();
    grand->AddControl(parent.Get());
    parent->AddControl(child.Get());
    grand->SetVisible(false);
    parent->SetEnabled(false);
    EXPECT_FALSE(child->GetVisible());
    EXPECT_TRUE(child->GetOwnVisible());
    EXPECT_FALSE(child->GetEnabled());
    EXPECT_TRUE(child->GetOwnEnabled());
    EXPECT_FALSE(child->IsFocusable());
    grand->SetVisible(true);
    parent->SetEnabled(true);
    EXPECT_TRUE(child->IsFocusable());

    // A control never adopts itself, an ancestor or nothing.
    child->AddControl(grand.Get());
    child->AddControl(child.Get());
    child->AddControl(nullptr);
    EXPECT_EQ(child->GetControlsCount(), 0);
    EXPECT_EQ(grand->GetParent(), nullptr);
    EXPECT_EQ(child->GetControl(0), nullptr);
    EXPECT_EQ(parent->GetControl(-1), nullptr);
    EXPECT_EQ(parent->GetControl(1), nullptr);
    EXPECT_EQ(parent->GetControl(0), child.Get());

    // SetSkin reloads only for a new name.
    Core::Ref<SkinCounter> skinned(new SkinCounter());
    skinned->SetSkin("A");
    skinned->SetSkin("A");
    skinned->SetSkin("B");
    EXPECT_EQ(skinned->reloads, 2);
}

// A control adopted by a second parent stays under its first one too, so
// the children lists can reach a control its parent links do not: the form
// "first" holds the panel, which holds the button, and the form "second"
// adopts the panel (its parent link now names "second"). An adoption that
// would close a cycle is refused and changes nothing; the rest are taken.
// Either way the tree still lays out and updates.
TEST_F(GuiTest, AnAdoptionThatWouldCloseACycleIsRefused) {
    enum Who { kFirst, kSecond, kPanel, kButton, kFresh };
    const struct {
        Who adopter, child;
        bool taken;
        const char* why;
    } rows[] = {
        {kButton, kPanel, false, "the panel is the button's parent"},
        {kButton, kSecond, false, "the second form holds the button through the panel, its parent link too"},
        {kButton, kFirst, false, "the first form holds the button through its children only"},
        {kPanel, kFirst, false, "the first form holds the panel; the panel's parent link names the second"},
        {kPanel, kSecond, false, "the second form holds the panel"},
        {kButton, kButton, false, "a control never adopts itself"},
        {kFirst, kButton, true, "a form adopts a control below it: the button holds nothing"},
        {kButton, kFresh, true, "a new control"},
        {kFirst, kSecond, true, "the second form does not hold the first"},
        {kPanel, kFresh, true, "a new control beside the button"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        Core::Ref<GUI::Form> first(new GUI::Form()), second(new GUI::Form());
        Core::Ref<Control> panel = NewControl(10, 10, 120, 80), button = NewControl(5, 5, 40, 20);
        Core::Ref<Control> fresh = NewControl();
        first->SetPosition(Math::Vector2D(100, 100));
        second->SetPosition(Math::Vector2D(400, 100));
        gui_.Hud().AddForm(first.Get());
        gui_.Hud().AddForm(second.Get());
        first->AddControl(panel.Get());
        panel->AddControl(button.Get());
        second->AddControl(panel.Get());
        ASSERT_TRUE(first->IsChild(panel.Get()));
        ASSERT_EQ(panel->GetParent(), second.Get());

        Control* const controls[] = {first.Get(), second.Get(), panel.Get(), button.Get(), fresh.Get()};
        Control* adopter = controls[row.adopter];
        Control* child = controls[row.child];
        Control* const parentBefore = child->GetParent();
        const int32_t countBefore = adopter->GetControlsCount();
        EXPECT_EQ(adopter->WouldCloseCycle(child), !row.taken && child != adopter);
        adopter->AddControl(child);
        EXPECT_EQ(adopter->IsChild(child), row.taken);
        EXPECT_EQ(adopter->GetControlsCount(), countBefore + (row.taken ? 1 : 0));
        EXPECT_EQ(child->GetParent(), row.taken ? adopter : parentBefore);

        // The tree still updates, and the button follows its parent.
        gui_.Frame();
        gui_.Frame();
        EXPECT_GT(button->GetUpdateOrder(), 0.0f);
        Control* parent = button->GetParent();
        parent->SetPosition(parent->GetPosition() + Math::Vector2D(7, 3));
        EXPECT_EQ(button->GetAbsolutePosition(),
                  parent->GetAbsolutePosition() + parent->GetClientOffset() + button->GetPosition());
        gui_.Hud().Clear();
    }
}

TEST_F(GuiTest, TheTabOrderSortsByTabIndexAndFocusSkipsWhatCannotTakeIt) {
    // Every AddControl sorts by tab index and renumbers 0, 1, 2, ...: the
    // first child's 5 becomes 0 before the second (2) arrives, so the two
    // keep their order and end as 0 and 1.
    Core::Ref<Control> parent = NewControl();
    Core::Ref<Control> five = NewControl(), two = NewControl();
    five->SetTabIndex(5);
    two->SetTabIndex(2);
    parent->AddControl(five.Get());
    parent->AddControl(two.Get());
    ASSERT_EQ(parent->GetTabOrder().size(), 2u);
    EXPECT_EQ(parent->GetTabOrder()[0].Get(), five.Get());
    EXPECT_EQ(five->GetTabIndex(), 0);
    EXPECT_EQ(two->GetTabIndex(), 1);
    // An index set later takes effect at the next sort.
    two->SetTabIndex(-1);
    parent->SortTabOrder();
    EXPECT_EQ(parent->GetTabOrder()[0].Get(), two.Get());
    EXPECT_EQ(two->GetTabIndex(), 0);
    EXPECT_EQ(five->GetTabIndex(), 1);

    // A child added with the default index 0 sorts right after the first
    // entry (which is 0 after renumbering): added e0, e1, e2 -> e0, e2, e1.
    Core::Ref<Control> group = NewControl();
    std::vector<Core::Ref<Control>> added = {NewControl(), NewControl(), NewControl()};
    for (auto& e : added) group->AddControl(e.Get());
    const std::vector<Core::Ref<Control>> entries = group->GetTabOrder();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Get(), added[0].Get());
    EXPECT_EQ(entries[1].Get(), added[2].Get());
    EXPECT_EQ(entries[2].Get(), added[1].Get());

    // Entries A (disabled), B, C: from -1 the next focusable is B, then C,
    // then B again.
    entries[0]->SetEnabled(false);
    const int32_t expected[] = {1, 2, 1};
    for (int32_t index : expected) {
        EXPECT_TRUE(group->SelectNextFocusable());
        EXPECT_EQ(group->GetFocusIndex(), index);
    }
    // Refused: the current index, past the end, negative, a hidden entry, a
    // disabled one.
    entries[2]->SetVisible(false);
    for (int32_t index : {1, 3, -1, 2, 0}) {
        EXPECT_FALSE(group->SetFocusIndex(index)) << index;
        EXPECT_EQ(group->GetFocusIndex(), 1);
    }
    entries[0]->SetEnabled(true);
    EXPECT_TRUE(group->SetFocusIndex(0));
    EXPECT_EQ(group->GetPreviousFocusIndex(), 1);

    // Without any focusable entry nothing changes.
    for (auto& e : entries) e->SetEnabled(false);
    EXPECT_FALSE(group->SelectNextFocusable());
    EXPECT_EQ(group->GetFocusIndex(), 0);

    // Leaving the tab order moves the indices with the focused entry.
    for (auto& e : entries) e->SetEnabled(true);
    entries[2]->SetVisible(true);
    ASSERT_TRUE(group->SetFocusIndex(2));
    entries[0]->SetTabStop(false);
    EXPECT_EQ(group->GetFocusIndex(), 1);
    EXPECT_EQ(group->GetPreviousFocusIndex(), 1);
    entries[2]->SetTabStop(false);
    EXPECT_EQ(group->GetFocusIndex(), -1);
}

TEST_F(GuiTest, HidingOrDisablingTheFocusedChildMovesTheFocusOn) {
    GUI::Form* form = TestSupport::AddButtonGrid(gui_.Hud(), 3, 400, 300);
    gui_.Frame();  // the first update focuses the first button
    const auto& order = form->GetTabOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_TRUE(order[0]->GetFocused());
    order[0]->SetVisible(false);
    EXPECT_EQ(form->GetFocusIndex(), 1);
    EXPECT_TRUE(order[1]->GetFocused());
    EXPECT_FALSE(order[0]->GetFocused());
    order[0]->SetVisible(true);
    order[1]->SetEnabled(false);
    EXPECT_EQ(form->GetFocusIndex(), 2);
    EXPECT_TRUE(order[2]->GetFocused());
    EXPECT_EQ(gui_.Hud().GetFocused(), order[2].Get());
}

TEST_F(GuiTest, RemovingTheFocusedLastChildThenTabbingStaysInsideTheTabOrder) {
    GUI::Form* form = TestSupport::AddButtonGrid(gui_.Hud(), 2, 400, 300);
    gui_.Frame();
    Core::Ref<Control> last = form->GetTabOrder()[1];
    ASSERT_TRUE(form->SetFocusIndex(1));
    form->ApplyFocus();
    EXPECT_TRUE(last->GetFocused());
    last->Destroy();
    gui_.Frame();  // destroyed at the end of this update
    gui_.Frame();  // taken out of the children and the tab order
    ASSERT_EQ(form->GetTabOrder().size(), 1u);
    EXPECT_EQ(form->GetFocusIndex(), -1);
    EXPECT_EQ(form->GetPreviousFocusIndex(), -1);
    gui_.HoldKey(TestSupport::GuiHarness::kVkTab);
    gui_.Frame();
    EXPECT_EQ(form->GetFocusIndex(), 0);
    EXPECT_TRUE(form->GetTabOrder()[0]->GetFocused());
}

TEST_F(GuiTest, ClipModesDecideWhereAChildCanBeHit) {
    // The form's client area is (108, 108) to (392, 284); the child sticks
    // out past its right edge.
    Core::Ref<GUI::Form> form(new GUI::Form());
    form->SetControlSize(Math::Vector2D(300, 216));
    form->SetPosition(Math::Vector2D(100, 100));
    Core::Ref<Control> child = NewControl(250, 20, 100, 50);
    form->AddControl(child.Get());
    gui_.Hud().AddForm(form.Get());
    gui_.Frame();
    const struct {
        int32_t mode;
        float x, y;
        bool hit;
    } rows[] = {
        {Control::ClipByParentClient, 380, 140, true},
        {Control::ClipByParentClient, 392, 140, true},   // the client area's right edge
        {Control::ClipByParentClient, 393, 140, false},  // the right border
        {Control::ClipByParentClient, 380, 178, true},   // the child's top edge
        {Control::ClipByParentClient, 380, 178.5f, false},
        {Control::ClipByParent, 398, 140, true},  // inside the form's rectangle
        {Control::ClipByParent, 401, 140, false},
        {Control::ClipNone, 440, 140, true},  // anywhere on the child
    };
    for (const auto& row : rows) {
        child->SetClipMode(row.mode);
        form->Layout();
        gui_.MoveMouse(row.x, row.y);
        gui_.Frame();
        const bool floorX = std::floor(row.x) == row.x && std::floor(row.y) == row.y;
        if (!floorX) {
            // The mouse reports whole pixels: test the rule itself.
            EXPECT_EQ(child->GetClipRectangle().IsInside(row.x, row.y), row.hit) << row.mode << " " << row.x;
            continue;
        }
        EXPECT_EQ(child->IsMouseInside(), row.hit) << row.mode << " at " << row.x << "," << row.y;
        EXPECT_EQ(gui_.Hud().GetHovered() == child.Get(), row.hit) << row.mode << " at " << row.x << "," << row.y;
    }
    // Absolute position and the clip rectangles follow the parent's client area.
    EXPECT_TRUE(child->GetAbsolutePosition().IsEqual(Math::Vector2D(358, 128)));
    child->SetClipMode(Control::ClipByParentClient);
    form->Layout();
    EXPECT_FALSE(GUI::NRectangle::NotEqual(child->GetClipRectangle(), GUI::NRectangle(358, 128, 34, 50)));
}
