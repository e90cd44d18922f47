/*
 * Checks the keyboard and mouse methods that scripts call. Each test drives fake input, updates
 * the devices, runs a Lua chunk that stores method results in globals, and reads those globals
 * back. SetUp resets the engine, creates both devices and publishes them as the globals "keyboard"
 * and "mouse". Global folds the results into numbers so that booleans, numbers and missing results
 * can be compared with one EXPECT_EQ.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "FakeInput.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Lua_ScriptEngine.h"

namespace {

// Runs a chunk with the keyboard and the mouse as globals "keyboard" and
// "mouse"; returns the error message, empty on success.
std::string RunLua(const std::string& code) {
    lua_State* state = LuaScriptEngine::GetState();
    // A compile failure and a runtime error both leave a message on top. It is popped so the
    // shared state's stack stays balanced.
    if (LuaScriptEngine::LoadText(state, code.data(), code.size(), "input test") != 0 ||
        lua_pcall(state, 0, 0, 0) != 0) {
        std::string message = lua_tostring(state, -1) ? lua_tostring(state, -1) : "?";
        lua_pop(state, 1);
        return message;
    }
    return "";
}

double Global(const char* name) {
    lua_State* state = LuaScriptEngine::GetState();
    lua_getglobal(state, name);
    // Booleans become 1 or 0 and nil becomes -99, so "no result" differs from false and from zero.
    double v = lua_isboolean(state, -1) ? (lua_toboolean(state, -1) ? 1 : 0)
               : lua_isnil(state, -1)   ? -99
                                        : lua_tonumber(state, -1);
    lua_pop(state, 1);
    return v;
}

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaScriptEngine::Shutdown();
        Input::MouseImp::ForgetWaitPosition();
        input_.cursorX = 110;
        input_.cursorY = 640;  // client (10, 9)
        Input::Keyboard::CreateLocal(keyboard_);
        keyboard_->ClearResetState();
        Input::Mouse::CreateLocal(mouse_);
        mouse_->SetWindow(ft::FakeWindow());
        lua_State* state = LuaScriptEngine::GetState();
        // Each PushToScript leaves the object on top, and lua_setglobal pops it under the given
        // name.
        keyboard_->PushToScript(state);
        lua_setglobal(state, "keyboard");
        mouse_->PushToScript(state);
        lua_setglobal(state, "mouse");
    }
    void TearDown() override { LuaScriptEngine::Shutdown(); }

    ft::FakeInput input_;
    Core::Ref<Input::Keyboard> keyboard_;
    Core::Ref<Input::Mouse> mouse_;
};

}  // namespace

TEST_F(InputScriptTest, KeyboardMethods) {
    input_.Hold(37);  // Left
    input_.Hold(66);  // B
    // This is the first update after the keys are held, so the key reads as pressed, triggered and
    // down at once.
    keyboard_->Update();
    ASSERT_EQ(RunLua("p = keyboard:IsPressed(32); t = keyboard:IsTriggered(32.9); d = keyboard:IsDown(32);"
                     "u = keyboard:IsUp(32); none = keyboard:IsPressed(); any = keyboard:AnyKey();"
                     "first = keyboard:GetPressed(); trig = keyboard:GetTriggered(); c = keyboard:GetKeyAsChar(54);"
                     "nochar = keyboard:GetKeyAsChar(); far = keyboard:IsPressed(1e12)"),
              "");
    EXPECT_EQ(Global("p"), 1);
    EXPECT_EQ(Global("t"), 1) << "32.9 truncates to 32";
    EXPECT_EQ(Global("d"), 1);
    EXPECT_EQ(Global("u"), 0);
    EXPECT_EQ(Global("none"), -99) << "no result without an argument";
    EXPECT_EQ(Global("any"), 1);
    EXPECT_EQ(Global("first"), 32);
    EXPECT_EQ(Global("trig"), 32);
    EXPECT_EQ(Global("c"), 'b');
    EXPECT_EQ(Global("nochar"), -99);
    // A key far out of range reads as not pressed rather than raising an error.
    EXPECT_EQ(Global("far"), 0);

    input_.ReleaseAll();
    // After release, two updates are needed before GetPressed and GetTriggered both return nothing
    // (nil).
    keyboard_->Update();
    keyboard_->Update();
    ASSERT_EQ(RunLua("first = keyboard:GetPressed(); trig = keyboard:GetTriggered()"), "");
    EXPECT_EQ(Global("first"), -99);
    EXPECT_EQ(Global("trig"), -99);

    // A non-number key and a wrong self object are both script errors, so RunLua returns a
    // message.
    EXPECT_NE(RunLua("keyboard:IsPressed('left')"), "") << "a key that is not a number is a script error";
    EXPECT_NE(RunLua("keyboard.IsPressed(mouse, 1)"), "") << "a mouse is no keyboard";
}

TEST_F(InputScriptTest, MouseMethods) {
    mouse_->Update();  // ends the wait: nothing held
    input_.Hold(PAL::kVkLeftButton);
    // The button is held across two updates, so by the chunk it is pressed but no longer
    // triggered.
    mouse_->Update();
    mouse_->Update();
    ASSERT_EQ(RunLua("pos = mouse:GetPosition(); x = pos.X; y = pos.Y; px = mouse:GetPositionX();"
                     "py = mouse:GetPositionY(); inside = mouse:IsInWindow(); moved = mouse:IsMoved();"
                     "p = mouse:IsPressed(0); t = mouse:IsTriggered(0); d = mouse:IsDown(0); u = mouse:IsUp(0);"
                     "other = mouse:IsPressed(3); none = mouse:IsPressed(); visible = mouse:IsCursorVisible()"),
              "");
    // These match the client position (10, 9) from the cursor set in SetUp.
    EXPECT_EQ(Global("x"), 10);
    EXPECT_EQ(Global("y"), 9);
    EXPECT_EQ(Global("px"), 10);
    EXPECT_EQ(Global("py"), 9);
    EXPECT_EQ(Global("inside"), 1);
    EXPECT_EQ(Global("moved"), 0);
    EXPECT_EQ(Global("p"), 1);
    EXPECT_EQ(Global("t"), 0);
    EXPECT_EQ(Global("d"), 0);
    EXPECT_EQ(Global("u"), 0);
    EXPECT_EQ(Global("other"), 0);
    EXPECT_EQ(Global("none"), -99);
    EXPECT_EQ(Global("visible"), 1);
    // A table as the button argument is a script error.
    EXPECT_NE(RunLua("mouse:IsPressed({})"), "");
    EXPECT_NE(RunLua("mouse.IsPressed(keyboard, 0)"), "") << "a keyboard is no mouse";
}
