#include "PAL_Input.h"

#include <SDL.h>

#include <cstring>

namespace PAL {

namespace {

// US-layout key table: SDL scancode -> virtual key.
struct ScancodeKey {
    int scancode;
    int virtualKey;
};

const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8},   {SDL_SCANCODE_TAB, 9},          {SDL_SCANCODE_CLEAR, 12},
    {SDL_SCANCODE_RETURN, 13},     {SDL_SCANCODE_KP_ENTER, 13},    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},   {SDL_SCANCODE_ESCAPE, 27},      {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},     {SDL_SCANCODE_PAGEDOWN, 34},    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},       {SDL_SCANCODE_LEFT, 37},        {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},      {SDL_SCANCODE_DOWN, 40},        {SDL_SCANCODE_SELECT, 41},
    {SDL_SCANCODE_EXECUTE, 43},    {SDL_SCANCODE_PRINTSCREEN, 44}, {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},     {SDL_SCANCODE_HELP, 47},        {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_LGUI, 91},       {SDL_SCANCODE_RGUI, 92},        {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_SLEEP, 95},      {SDL_SCANCODE_KP_0, 96},        {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},   {SDL_SCANCODE_KP_MINUS, 109},   {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111}, {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_LSHIFT, 160},    {SDL_SCANCODE_RSHIFT, 161},     {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_RCTRL, 163},     {SDL_SCANCODE_LALT, 164},       {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_MUTE, 173},      {SDL_SCANCODE_VOLUMEDOWN, 174}, {SDL_SCANCODE_VOLUMEUP, 175},
    {SDL_SCANCODE_AUDIONEXT, 176}, {SDL_SCANCODE_AUDIOPREV, 177},  {SDL_SCANCODE_AUDIOSTOP, 178},
    {SDL_SCANCODE_AUDIOPLAY, 179}, {SDL_SCANCODE_SEMICOLON, 186},  {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},     {SDL_SCANCODE_MINUS, 189},      {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},     {SDL_SCANCODE_GRAVE, 192},      {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220}, {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// Reads SDL's keyboard state (kept current by the message pump) and the
// pointer straight from the window system.
class SystemInput : public InputSource {
public:
    void ReadKeys(uint8_t keys[256]) override {
        std::memset(keys, 0, 256);
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int scancode = 0; scancode < count; ++scancode) {
            if (!state[scancode]) continue;
            int vk = VirtualKeyOfScancode(scancode);
            if (vk > 0 && vk < 256) keys[vk] = 0x80;
        }
        // The generic modifier keys follow either side.
        if (keys[160] || keys[161]) keys[kVkShift] = 0x80;
        if (keys[162] || keys[163]) keys[kVkControl] = 0x80;
        if (keys[164] || keys[165]) keys[kVkAlt] = 0x80;
        const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
        if (buttons & SDL_BUTTON_LMASK) keys[kVkLeftButton] = 0x80;
        if (buttons & SDL_BUTTON_RMASK) keys[kVkRightButton] = 0x80;
        if (buttons & SDL_BUTTON_MMASK) keys[kVkMiddleButton] = 0x80;
        if (buttons & SDL_BUTTON_X1MASK) keys[kVkExtraButton1] = 0x80;
        if (buttons & SDL_BUTTON_X2MASK) keys[kVkExtraButton2] = 0x80;
    }
    bool IsToggled(int virtualKey) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
        const SDL_Keymod mod = SDL_GetModState();
        if (virtualKey == kVkCapsLock) return (mod & KMOD_CAPS) != 0;
        if (virtualKey == kVkNumLock) return (mod & KMOD_NUM) != 0;
        return false;
    }
    bool IsButtonHeld(int virtualKey) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
        const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
        switch (virtualKey) {
            case kVkLeftButton: return (buttons & SDL_BUTTON_LMASK) != 0;
            case kVkRightButton: return (buttons & SDL_BUTTON_RMASK) != 0;
            case kVkMiddleButton: return (buttons & SDL_BUTTON_MMASK) != 0;
            default: return false;
        }
    }
    void GetCursorPosition(int& x, int& y) override {
        x = y = 0;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&x, &y);
    }
    void SetCursorPosition(int x, int y) override {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
    }
    bool GetClientArea(SDL_Window* window, int& left, int& top, int& width, int& height) override {
        left = top = width = height = 0;
        if (!window) return false;
        SDL_GetWindowPosition(window, &left, &top);
        SDL_GetWindowSize(window, &width, &height);
        return true;
    }
    int ShowCursor(bool show) override {
        displayCount_ += show ? 1 : -1;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(displayCount_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
        return displayCount_;
    }
    bool IsCursorShowing() override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return displayCount_ >= 0;
        return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    }

private:
    int displayCount_ = 0;
};

SystemInput g_system;
InputSource* g_source = nullptr;

}  // namespace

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

void SetInputSource(InputSource* source) { g_source = source; }

}  // namespace PAL
