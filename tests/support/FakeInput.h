#pragma once
// An input source whose held keys, toggles, buttons, cursor, client area and
// picture the test sets directly. Installed for its lifetime. A key or button that
// goes down is latched as the system source latches the press events, for
// the next ReadKeys and the next TakeButtonPress apart: Tap presses and
// releases between two reads.
#include <cstring>

#include "PAL_Input.h"

namespace ft {

class FakeInput : public PAL::InputSource {
public:
    FakeInput() { PAL::SetInputSource(this); }
    ~FakeInput() override { PAL::SetInputSource(nullptr); }

    void Hold(int virtualKey, bool held = true) {
        const int vk = virtualKey & 0xFF;
        if (held && !(keys[vk] & PAL::kKeyHeld)) keyPresses[vk] = buttonPresses[vk] = true;
        keys[vk] = held ? PAL::kKeyHeld : 0;
    }
    void Tap(int virtualKey) {
        Hold(virtualKey);
        Hold(virtualKey, false);
    }
    void ReleaseAll() { std::memset(keys, 0, sizeof(keys)); }

    void ReadKeys(uint8_t out[256]) override {
        for (int vk = 0; vk < 256; ++vk) {
            out[vk] = keys[vk] | (keyPresses[vk] ? PAL::kKeyPressedSinceRead : 0);
            keyPresses[vk] = false;
        }
    }
    bool IsToggled(int virtualKey) override {
        return virtualKey == PAL::kVkCapsLock ? capsLock : virtualKey == PAL::kVkNumLock ? numLock : false;
    }
    bool IsButtonHeld(int virtualKey) override { return (keys[virtualKey & 0xFF] & PAL::kKeyHeld) != 0; }
    bool TakeButtonPress(int virtualKey) override {
        const bool pressed = buttonPresses[virtualKey & 0xFF];
        buttonPresses[virtualKey & 0xFF] = false;
        return pressed;
    }
    void GetCursorPosition(int& x, int& y) override {
        x = cursorX;
        y = cursorY;
    }
    void SetCursorPosition(int x, int y) override {
        cursorX = x;
        cursorY = y;
    }
    bool GetClientArea(SDL_Window* window, PAL::ClientArea& area) override {
        if (!window) return false;
        area.left = clientLeft;
        area.top = clientTop;
        area.picture = Core::PictureFit::Make(pictureWidth > 0 ? pictureWidth : clientWidth,
                                              pictureHeight > 0 ? pictureHeight : clientHeight, clientWidth,
                                              clientHeight, scaleToFit);
        return true;
    }
    int ShowCursor(bool show) override {
        displayCount += show ? 1 : -1;
        ++cursorCalls;
        return displayCount;
    }
    bool IsCursorShowing() override { return displayCount >= 0; }

    uint8_t keys[256] = {};
    bool keyPresses[256] = {};
    bool buttonPresses[256] = {};
    bool capsLock = false;
    bool numLock = false;
    int cursorX = 0, cursorY = 0;
    int clientLeft = 100, clientTop = 50, clientWidth = 800, clientHeight = 600;
    // The picture drawn in the client area (0: the client size) and whether
    // it is scaled to fit it.
    int pictureWidth = 0, pictureHeight = 0;
    bool scaleToFit = false;
    int displayCount = 0;
    int cursorCalls = 0;
};

// A window handle the fake source accepts; never dereferenced.
inline SDL_Window* FakeWindow() {
    static char dummy;
    return reinterpret_cast<SDL_Window*>(&dummy);
}

}  // namespace ft
