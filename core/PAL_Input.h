#pragma once
// Where the keyboard and the mouse read their state: the held keys (as the
// 256 virtual-key bytes of the engine's key table), the lock toggles, the
// mouse buttons, the cursor and a window's client area. The system source
// reads SDL; tests install their own source (the one seam) to set the held
// keys and the cursor directly.
//
// The devices sample once a frame, so a source also latches presses from the
// event stream: a key or button that went down since the previous read shows
// even when it was released again before it (the keyboard's and the mouse's
// reads latch apart, so neither takes the other's presses).
#include <cstdint>

#include "Core_PictureFit.h"

struct SDL_Window;
union SDL_Event;

namespace PAL {

// Virtual-key codes the platform layer maps to.
enum VirtualKey : int {
    kVkLeftButton = 1,
    kVkRightButton = 2,
    kVkMiddleButton = 4,
    kVkExtraButton1 = 5,
    kVkExtraButton2 = 6,
    kVkShift = 16,
    kVkControl = 17,
    kVkAlt = 18,
    kVkCapsLock = 20,
    kVkNumLock = 144,
    kVkLeftShift = 160,
    kVkRightShift = 161,
    kVkLeftControl = 162,
    kVkRightControl = 163,
    kVkLeftAlt = 164,
    kVkRightAlt = 165,
};

// The bits of a key's byte in ReadKeys.
constexpr uint8_t kKeyHeld = 0x80;
constexpr uint8_t kKeyPressedSinceRead = 0x01;

// A window's client area as the pointer meets it: its top-left corner in
// screen pixels, and the picture drawn on it (whose surface is the whole
// client area).
struct ClientArea {
    int left = 0;
    int top = 0;
    Core::PictureFit picture;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // One byte per virtual key: kKeyHeld while the key is held,
    // kKeyPressedSinceRead when it went down since the previous ReadKeys.
    virtual void ReadKeys(uint8_t keys[256]) = 0;
    // The toggle state of a lock key (kVkCapsLock, kVkNumLock).
    virtual bool IsToggled(int virtualKey) = 0;
    // Whether a mouse button (kVkLeftButton, kVkRightButton,
    // kVkMiddleButton) is held now.
    virtual bool IsButtonHeld(int virtualKey) = 0;
    // Whether the button went down since the previous call for it; the call
    // clears the latch.
    virtual bool TakeButtonPress(int virtualKey) = 0;
    // The cursor in screen pixels: current also after absolute pointer motion
    // (tablets, remote desktops, virtual machines).
    virtual void GetCursorPosition(int& x, int& y) = 0;
    virtual void SetCursorPosition(int x, int y) = 0;
    // A window's client area; false when there is no such window.
    virtual bool GetClientArea(SDL_Window* window, ClientArea& area) = 0;
    // Adds 1 (show) or subtracts 1 (hide) from the cursor's display count and
    // returns the new count; the cursor shows while the count is 0 or more.
    virtual int ShowCursor(bool show) = 0;
    virtual bool IsCursorShowing() = 0;
};

// The current source (the system's unless a test installed its own).
InputSource& GetInputSource();
// Installs a source; null restores the system's.
void SetInputSource(InputSource* source);

// The virtual key of an SDL scancode (0 for none).
int VirtualKeyOfScancode(int scancode);

// The system source latches the presses of every event the message pump
// takes (PAL_Window hands each one over).
void NoteInputEvent(const SDL_Event& event);

}  // namespace PAL
