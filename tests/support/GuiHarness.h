#pragma once
// A GUI on a real window for tests and benchmarks: an OpenGL renderer on a
// shown window, the render queue, the font cache, the default assets
// (GuiAssets.h), a keyboard and a mouse fed by a FakeInput, and a HUD.
//
//   TestSupport::GuiHarness gui;
//   ASSERT_TRUE(gui.Open());
//   gui.MoveMouse(100, 200);      // GUI coordinates: pixels, y up
//   gui.HoldButton(0);            // left button down
//   gui.Frame();                  // input update and HUD update; the
//                                 // queue holds this frame's screen objects
//   gui.Draw();                   // clears the back buffer and draws them
//
// Also the benchmark's scene: a form of N buttons in a grid (AddButtonGrid).
#include <algorithm>
#include <memory>
#include <string>

#include "Engine_BitmapFont.h"
#include "FakeInput.h"
#include "GLDriverPin.h"
#include "GuiAssets.h"
#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Gui_HUD.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Internal_RenderQueue.h"
#include "PAL_Window.h"
#include "Renderer_IRenderer.h"

namespace TestSupport {

class GuiHarness {
public:
    // Virtual keys of the engine keys the GUI reads.
    static constexpr int kVkBackspace = 8;
    static constexpr int kVkTab = 9;
    static constexpr int kVkReturn = 13;

    GuiHarness() = default;
    ~GuiHarness() { Close(); }
    GuiHarness(const GuiHarness&) = delete;
    GuiHarness& operator=(const GuiHarness&) = delete;

    // False when the assets cannot be written or no window can be made.
    bool Open(int width = 800, int height = 600) {
        if (!WriteDefaultGuiAssets()) return false;
        window_ = std::make_unique<PAL::Window>(width, height);
        if (!window_->GetHandle()) return false;
        window_->SetVisible(true);
        Renderer::DisplaySettings settings(width, height);
        settings.window = window_.get();
        renderer_ = Renderer::IRenderer::Create(settings);
        if (!renderer_) return false;
        PinGLDriver();
        Engine::BitmapFont::SetCache(&fonts_);
        queue_ = std::make_unique<Engine::RenderQueue>();
        queue_->SetRenderer(renderer_.Get());
        input.clientWidth = width;
        input.clientHeight = height;
        input.cursorX = input.clientLeft;
        input.cursorY = input.clientTop;
        Input::MouseImp::ForgetWaitPosition();
        Input::Keyboard::CreateLocal(keyboard_);
        Input::Mouse::CreateLocal(mouse_);
        mouse_->SetWindow(ft::FakeWindow());
        // One update with nothing held ends the devices' wait.
        keyboard_->Update();
        mouse_->Update();
        hud_ = std::make_unique<GUI::HUD>();
        return true;
    }

    void Close() {
        hud_.reset();
        if (queue_) queue_->ClearScreenObjects();
        queue_.reset();
        Engine::BitmapFont::SetCache(nullptr);
        fonts_.clear();
        mouse_.Reset();
        keyboard_.Reset();
        renderer_.Reset();
        window_.reset();
    }

    // The mouse at GUI point (x, y): client pixels with y up from the bottom row.
    void MoveMouse(float x, float y) {
        input.cursorX = input.clientLeft + static_cast<int>(x);
        input.cursorY = input.clientTop + input.clientHeight - 1 - static_cast<int>(y);
    }
    // Button 0 left, 1 middle, 2 right.
    void HoldButton(int button, bool held = true) {
        static const int kKeys[3] = {PAL::kVkLeftButton, PAL::kVkMiddleButton, PAL::kVkRightButton};
        input.Hold(kKeys[button], held);
    }
    void HoldKey(int virtualKey, bool held = true) { input.Hold(virtualKey, held); }
    // A left click at (x, y): the mouse rests there two frames (hovered, then
    // entered), the button is down for one frame and up in the next.
    void Click(float x, float y) {
        MoveMouse(x, y);
        Frame();
        Frame();
        HoldButton(0);
        Frame();
        HoldButton(0, false);
        Frame();
    }

    // Forgets the last frame's screen objects, updates the keyboard, the
    // mouse and the HUD.
    void Frame(float dt = 1.0f / 60.0f) {
        queue_->ClearScreenObjects();
        keyboard_->Update();
        mouse_->Update();
        hud_->Update(dt);
    }
    // Clears the back buffer to black and draws the queued screen objects.
    void Draw() {
        renderer_->ClearBuffers(Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        hud_->Draw();
    }

    // Real input: the keyboard and the mouse read the system source (the
    // message pump's events and SDL's state) and the mouse the real window.
    // The caller pumps the window's messages before each Frame.
    void UseSystemInput() {
        PAL::SetInputSource(nullptr);
        mouse_->SetWindow(window_->GetHandle());
    }

    GUI::HUD& Hud() { return *hud_; }
    PAL::Window& Window() { return *window_; }
    Engine::RenderQueue& Queue() { return *queue_; }
    Renderer::IRenderer& Renderer() { return *renderer_; }
    Input::Mouse& Mouse() { return *mouse_; }

    ft::FakeInput input;

private:
    std::unique_ptr<PAL::Window> window_;
    Core::Ref<Renderer::IRenderer> renderer_;
    Engine::BitmapFont::Cache fonts_;
    std::unique_ptr<Engine::RenderQueue> queue_;
    Core::Ref<Input::Keyboard> keyboard_;
    Core::Ref<Input::Mouse> mouse_;
    std::unique_ptr<GUI::HUD> hud_;
};

// The benchmark scene: a form covering the window with `count` buttons of
// 60 x 20 labelled "Btn" in a grid of 64 x 24 cells (rows wrap at the
// client width), added to the HUD.
inline GUI::Form* AddButtonGrid(GUI::HUD& hud, int count, float width = 800.0f, float height = 600.0f) {
    auto* form = new GUI::Form();
    form->SetControlSize(Math::Vector2D(width, height));
    form->SetPosition(Math::Vector2D(0.0f, 0.0f));
    const int perRow = std::max(1, static_cast<int>((width - 16.0f) / 64.0f));
    for (int i = 0; i < count; ++i) {
        auto* button = new GUI::Button();
        button->SetControlSize(Math::Vector2D(60.0f, 20.0f));
        const float clientTop = height - 40.0f;
        button->SetPosition(Math::Vector2D(static_cast<float>((i % perRow) * 64),
                                           clientTop - 24.0f * static_cast<float>(i / perRow + 1)));
        button->SetText("Btn");
        form->AddControl(button);
    }
    hud.AddForm(form);
    return form;
}

}  // namespace TestSupport
