/*
 * Maps SDL keyboard and mouse state onto the engine's 256-byte virtual-key table and serves it
 * through a replaceable InputSource. SystemInput reads SDL's live key, button and modifier state
 * on each call and merges in the presses that Note latched; the message pump feeds Note through
 * NoteInputEvent. Key and button latches live in separate arrays, so ReadKeys and TakeButtonPress
 * each clear only their own. GetInputSource returns a source installed by a test when there is
 * one, else the single system instance. Cursor positions become screen pixels by adding the client
 * area's corner, which comes from the engine's own Window record when the SDL window has one.
 */
#include "PAL_Input.h"

#include <SDL.h>

#include <cstring>

#include "PAL_Window.h"

namespace PAL {

namespace {

// US-layout key table: SDL scancode -> virtual key.
struct ScancodeKey {
    int scancode;
    int virtualKey;
};

// Scancodes not covered by the ranges in VirtualKeyOfScancode, searched linearly. SDL orders the
// digit row 1 to 9 then 0, and the keypad KP_1 to KP_9 then KP_0, so both zeros are listed here.
// RETURN and KP_ENTER both give 13.
const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_CLEAR, 12},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_SELECT, 41},
    {SDL_SCANCODE_EXECUTE, 43},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_SLEEP, 95},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_RSHIFT, 161},
    {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_RCTRL, 163},
    {SDL_SCANCODE_LALT, 164},
    {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_MUTE, 173},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 175},
    {SDL_SCANCODE_AUDIONEXT, 176},
    {SDL_SCANCODE_AUDIOPREV, 177},
    {SDL_SCANCODE_AUDIOSTOP, 178},
    {SDL_SCANCODE_AUDIOPLAY, 179},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// The virtual key of an SDL mouse button (0 for none).
int VirtualKeyOfButton(int button) {
    // Every SDL button from SDL_BUTTON_LEFT to SDL_BUTTON_X2 maps to a nonzero key, so the loops
    // over that range never write keys[0].
    switch (button) {
        case SDL_BUTTON_LEFT: return kVkLeftButton;
        case SDL_BUTTON_RIGHT: return kVkRightButton;
        case SDL_BUTTON_MIDDLE: return kVkMiddleButton;
        case SDL_BUTTON_X1: return kVkExtraButton1;
        case SDL_BUTTON_X2: return kVkExtraButton2;
        default: return 0;
    }
}

// A window's real client area and picture (SDL's own record for a window
// made elsewhere: position, size, the picture one to one).
void ReadClientArea(SDL_Window* window, ClientArea& area) {
    // For a window the engine made, its own surface corner and picture fit are used rather than
    // SDL's position.
    if (const Window* own = Window::FromHandle(window)) {
        int width = 0, height = 0;
        own->GetSurfaceArea(area.left, area.top, width, height);
        area.picture = own->GetPictureFit();
        return;
    }
    int width = 0, height = 0;
    SDL_GetWindowPosition(window, &area.left, &area.top);
    SDL_GetWindowSize(window, &width, &height);
    // A window made elsewhere gets a picture the same size as its client area.
    area.picture = Core::PictureFit::Make(width, height, width, height, false);
}

// Reads SDL's keyboard and mouse state (kept current by the message pump)
// and latches the presses of the pumped events. The pointer is read relative
// to the window under it, whose motion events every pointer device sends;
// SDL's global pointer state misses absolute motion until the next click.
class SystemInput : public InputSource {
public:
    // Starts from all zeros. Held bits come from SDL only while video is initialised, but latched
    // presses are merged either way and then cleared. A key pressed and released between two reads
    // therefore gives 0x01 once: for example keys['A'] is 0x01 on the next read and 0 on the one
    // after.
    void ReadKeys(uint8_t keys[256]) override {
        std::memset(keys, 0, 256);
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            int count = 0;
            const Uint8* state = SDL_GetKeyboardState(&count);
            for (int scancode = 0; scancode < count; ++scancode) {
                if (!state[scancode]) continue;
                int vk = VirtualKeyOfScancode(scancode);
                // Scancodes with no virtual key give 0 and are skipped.
                if (vk > 0 && vk < 256) keys[vk] = kKeyHeld;
            }
            const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
            for (int button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button)
                if (buttons & SDL_BUTTON(button)) keys[VirtualKeyOfButton(button)] = kKeyHeld;
        }
        // Only keyPresses_ is cleared, so a button press latched for TakeButtonPress survives this
        // read.
        for (int vk = 0; vk < 256; ++vk) {
            if (keyPresses_[vk]) keys[vk] |= kKeyPressedSinceRead;
            keyPresses_[vk] = 0;
        }
        // The generic modifier keys follow either side.
        for (int side = 0; side < 2; ++side) {
            // Relies on each right-side code being one more than the left (160/161, 162/163,
            // 164/165). Both bits carry over: right Shift held gives keys[161] = 0x80, and so
            // keys[16] gets 0x80 too.
            keys[kVkShift] |= keys[kVkLeftShift + side];
            keys[kVkControl] |= keys[kVkLeftControl + side];
            keys[kVkAlt] |= keys[kVkLeftAlt + side];
        }
    }
    // Only Caps Lock and Num Lock are answered, from SDL's modifier state; any other key reads as
    // not toggled.
    bool IsToggled(int virtualKey) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
        const SDL_Keymod mod = SDL_GetModState();
        if (virtualKey == kVkCapsLock) return (mod & KMOD_CAPS) != 0;
        if (virtualKey == kVkNumLock) return (mod & KMOD_NUM) != 0;
        return false;
    }
    // Finds the SDL button that maps to the virtual key; a key that is not one of the five buttons
    // gives false.
    bool IsButtonHeld(int virtualKey) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        for (int button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button)
            if (VirtualKeyOfButton(button) == virtualKey) return (buttons & SDL_BUTTON(button)) != 0;
        return false;
    }
    // Out-of-range keys give false without touching the latch. Only buttonPresses_ is cleared, so
    // ReadKeys still reports the same press.
    bool TakeButtonPress(int virtualKey) override {
        if (virtualKey < 0 || virtualKey > 255) return false;
        const bool pressed = buttonPresses_[virtualKey] != 0;
        buttonPresses_[virtualKey] = 0;
        return pressed;
    }
    // Reads 0, 0 while video is not initialised.
    void GetCursorPosition(int& x, int& y) override {
        x = y = 0;
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        // The window under the pointer, else the one it last left (SDL keeps
        // the position where it left); before the pointer met a window of
        // ours, the global state.
        SDL_Window* window = SDL_GetMouseFocus();
        // The window's ID is kept rather than its pointer, so a window destroyed since then yields
        // null from SDL_GetWindowFromID and the code falls back to the global state.
        if (window)
            pointerWindow_ = SDL_GetWindowID(window);
        else if (pointerWindow_ != 0)
            window = SDL_GetWindowFromID(pointerWindow_);
        if (!window) {
            SDL_GetGlobalMouseState(&x, &y);
            return;
        }
        // SDL's position is wrong where the window system kept the window
        // elsewhere; the pointer reads against the same corner as the
        // client area.
        ClientArea area;
        // SDL_GetMouseState is relative to the window. Adding the client area's corner gives
        // screen pixels: a corner at 100, 50 with the pointer at 10, 20 reads 110, 70.
        ReadClientArea(window, area);
        SDL_GetMouseState(&x, &y);
        x += area.left;
        y += area.top;
    }
    // The position is in global screen pixels; nothing happens without video.
    void SetCursorPosition(int x, int y) override {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
    }
    // The area is reset first, so a null window leaves it all zeros.
    bool GetClientArea(SDL_Window* window, ClientArea& area) override {
        area = ClientArea();
        if (!window) return false;
        ReadClientArea(window, area);
        return true;
    }
    // The count starts at 0 (shown): two hides and then one show leave it at -1, hidden. The count
    // changes even without video, and IsCursorShowing then answers from it.
    int ShowCursor(bool show) override {
        displayCount_ += show ? 1 : -1;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(displayCount_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
        return displayCount_;
    }
    // With video, SDL's own cursor state answers, not the count.
    bool IsCursorShowing() override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return displayCount_ >= 0;
        return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    }

    // Key repeats are ignored, so a held key latches once per press. Both arrays are set, so the
    // keyboard's read and the mouse's take each see the press independently.
    void Note(const SDL_Event& event) {
        int vk = 0;
        if (event.type == SDL_KEYDOWN && !event.key.repeat)
            vk = VirtualKeyOfScancode(event.key.keysym.scancode);
        else if (event.type == SDL_MOUSEBUTTONDOWN)
            vk = VirtualKeyOfButton(event.button.button);
        if (vk <= 0 || vk > 255) return;
        keyPresses_[vk] = 1;
        buttonPresses_[vk] = 1;
    }

private:
    int displayCount_ = 0;
    // SDL window ID of the last window the pointer was over; 0 until it meets one.
    Uint32 pointerWindow_ = 0;
    // Presses since the last ReadKeys, and since the last TakeButtonPress.
    uint8_t keyPresses_[256] = {};
    uint8_t buttonPresses_[256] = {};
};

// The one system source. It keeps latching through NoteInputEvent even while a test source is
// installed.
SystemInput g_system;
InputSource* g_source = nullptr;

}  // namespace

// Ranges first, then the table, else 0. For example F1 gives 112, F13 gives 124, KP_1 gives 97 and
// the C key gives 'C' (67).
int VirtualKeyOfScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 124 + (scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return 97 + (scancode - SDL_SCANCODE_KP_1);
    for (const ScancodeKey& k : kScancodeKeys)
        if (k.scancode == scancode) return k.virtualKey;
    return 0;
}

InputSource& GetInputSource() { return g_source ? *g_source : g_system; }

// Only the pointer is kept, so an installed source must outlive its installation.
void SetInputSource(InputSource* source) { g_source = source; }

// Always reaches the system source, whatever source is installed.
void NoteInputEvent(const SDL_Event& event) { g_system.Note(event); }

}  // namespace PAL
