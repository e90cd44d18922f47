/*
 * Keeps a KeyState for each of 256 virtual keys, with mode_ choosing where the states come from. A
 * local keyboard polls the platform's key bits in Update, advances each key through
 * UpdateKeyStateFromReading, lists the keys with pressed or up set for FetchRecordedStates, and
 * serialises every non-zero state through CollectChanges. A remote keyboard is overwritten
 * wholesale by ApplyChanges, and a replay by ApplyStates. Queries take engine key codes and go
 * through KeyToVirtualKey to reach keys_. Reset zeroes the keys and makes local updates wait until
 * no key is held.
 */
#include "Internal_Keyboard.h"

#include <cstring>

#include "PAL_Input.h"

namespace Input {

// Virtual keys in ascending order, skipping unassigned codes and repeating
// those with several names.
const uint8_t KeyToVirtualKey[kKeyCount] =
    {
        1,   2,   3,   4,   5,   6,                       // 0-5 mouse buttons, Cancel
        8,   9,   12,  13,                                // 6-9
        16,  17,  18,  19,  20,                           // 10-14
        21,  21,  21,  23,  24,  25,  25,                 // 15-21
        27,  28,  29,  30,  31,                           // 22-26
        32,  33,  34,  35,  36,                           // 27-31
        37,  38,  39,  40,                                // 32-35 arrows
        41,  42,  43,  44,  45,  46,  47,                 // 36-42
        48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  // 43-52 digits
        65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,
        83,  84,  85,  86,  87,  88,  89,  90,             // 53-78 letters
        91,  92,  93,  95,                                 // 79-82
        96,  97,  98,  99,  100, 101, 102, 103, 104, 105,  // 83-92 numeric pad
        106, 107, 108, 109, 110, 111,                      // 93-98
        112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129,
        130, 131, 132, 133, 134, 135,                                                              // 99-122 F1-F24
        144, 145,                                                                                  // 123-124
        146, 146,                                                                                  // 125-126
        147, 148, 149, 150,                                                                        // 127-130
        160, 161, 162, 163, 164, 165,                                                              // 131-136
        166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183,  // 137-154
        186, 187, 188, 189, 190, 191, 192,                                                         // 155-161
        219, 220, 221, 222, 223,                                                                   // 162-166
        225, 226, 227, 228, 229, 230, 231,                                                         // 167-173
        233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250,
        251, 252, 253, 254,  // 174-195
};

namespace {

Keyboard* g_localKeyboard = nullptr;
// One buffer for all keyboards, overwritten by any keyboard's CollectChanges; 256 records are
// enough for one per virtual key, which is the most that loop writes.
KeyChange g_changeBuffer[256];

// All five bytes count, so a key whose only set flag is up still produces a change record.
bool IsZero(const KeyState& s) { return !(s.pressed || s.triggered || s.held || s.down || s.up); }

// Applies one update to a key or button state: held now or not.
void UpdateKeyState(KeyState& state, bool heldNow) {
    // pressed always mirrors this update's reading, whatever the state was before.
    state.pressed = heldNow ? 1 : 0;
    if (heldNow) {
        // Down in this update: it did not go up in it, even when it went up
        // in the last one.
        state.up = 0;
        // Already held: the hold continues, so the one-update flags clear; e.g. over three held
        // updates triggered and down are 1 on the first only.
        if (state.held) {
            state.triggered = 0;
            state.down = 0;
        } else {
            state.triggered = 1;
            state.held = 1;
            state.down = 1;
        }
    } else {
        // up is set only when the key was held at the last update, so it lasts one update; a key
        // that stays released gets up 0 on the next.
        state.up = state.held;
        state.triggered = 0;
        state.held = 0;
        state.down = 0;
    }
}

}  // namespace

void UpdateKeyStateFromReading(KeyState& state, uint8_t reading) {
    const bool pressedSince = (reading & PAL::kKeyPressedSinceRead) != 0;
    // Held at the last update and pressed again since: it went up between,
    // so this press is a new one.
    if (pressedSince) state.held = 0;
    // A tap made wholly between two updates has the pressed-since bit but not the held bit, yet is
    // treated as held now, so it is seen down here and up at the next update.
    UpdateKeyState(state, pressedSince || (reading & PAL::kKeyHeld) != 0);
}

void WriteKeyState(uint8_t out[5], const KeyState& state) {
    out[0] = state.pressed;
    out[1] = state.triggered;
    out[2] = state.held;
    out[3] = state.down;
    out[4] = state.up;
}

KeyState ReadKeyState(const uint8_t in[5]) {
    KeyState state;
    state.pressed = in[0];
    state.triggered = in[1];
    state.held = in[2];
    state.down = in[3];
    state.up = in[4];
    return state;
}

void WriteRecordUInt32(uint8_t out[4], uint32_t value) {
    // Byte i takes bits 8i to 8i+7; e.g. 0x1A2 becomes 0xA2, 0x01, 0x00, 0x00.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t ReadRecordUInt32(const uint8_t in[4]) {
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

Core::Ref<Keyboard>& Keyboard::CreateLocal(Core::Ref<Keyboard>& out) {
    // The global keeps a plain pointer and no count; the destructor clears it when this keyboard
    // goes.
    auto* keyboard = new ("Internal_Keyboard", __LINE__) KeyboardImp(KeyboardImp::kLocal);
    g_localKeyboard = keyboard;
    out = keyboard;
    return out;
}

Core::Ref<Keyboard>& Keyboard::CreateRemote(Core::Ref<Keyboard>& out) {
    out = new ("Internal_Keyboard", __LINE__) KeyboardImp(KeyboardImp::kRemote);
    return out;
}

Keyboard* Keyboard::GetInstance() { return g_localKeyboard; }

KeyboardImp::KeyboardImp(int32_t mode) : mode_(mode) {}

KeyboardImp::~KeyboardImp() {
    // The process-wide pointer must not name a destroyed keyboard.
    if (g_localKeyboard == this) g_localKeyboard = nullptr;
}

void KeyboardImp::PushToScript(lua_State* state) { handle_.Push(state, this, "KeyboardImp"); }

void KeyboardImp::Update() {
    // Only a local keyboard polls; remote and replay states change only through ApplyChanges and
    // ApplyStates.
    if (mode_ != kLocal) return;
    uint8_t held[256];
    PAL::GetInputSource().ReadKeys(held);

    // While waiting, each update returns early, leaving the states zero, as long as any key is
    // held; once kMaxWaitUpdates (120) updates have passed the wait ends anyway.
    if (waiting_) {
        ++waitCounter_;
        if (waitCounter_ > kMaxWaitUpdates) {
            waiting_ = false;
            waitCounter_ = 0;
        } else {
            // This return comes before the recorded lists are cleared and before any state
            // changes.
            for (int k = 0; k < 255; ++k)
                if (held[k] & PAL::kKeyHeld) return;
            waiting_ = false;
            waitCounter_ = 0;
        }
    }

    // Cleared each update so the lists describe only this one.
    recordedKeys_.clear();
    recordedStates_.clear();
    for (int k = 0; k < 255; ++k) {
        KeyState& state = keys_[k];
        UpdateKeyStateFromReading(state, held[k]);
        // A key released in this update has pressed 0 but up 1, so it is listed as well and a
        // replay sees the release.
        if (state.pressed || state.up) {
            recordedKeys_.push_back(static_cast<uint8_t>(k));
            recordedStates_.push_back(state);
        }
    }
}

const KeyState* KeyboardImp::StateOf(int32_t key) const {
    // The range check guards the table read, not keys_.
    if (key < 0 || key >= kKeyCount) return nullptr;
    return &keys_[KeyToVirtualKey[key]];
}

bool KeyboardImp::IsPressed(int32_t key) {
    const KeyState* s = StateOf(key);
    return s && s->pressed;
}

bool KeyboardImp::IsTriggered(int32_t key) {
    const KeyState* s = StateOf(key);
    return s && s->triggered;
}

bool KeyboardImp::IsDown(int32_t key) {
    const KeyState* s = StateOf(key);
    return s && s->down;
}

bool KeyboardImp::IsUp(int32_t key) {
    const KeyState* s = StateOf(key);
    return s && s->up;
}

bool KeyboardImp::AnyKey() {
    for (int vk = 6; vk < 256; ++vk)
        if (keys_[vk].pressed) return true;
    return false;
}

bool KeyboardImp::GetPressed(int32_t& key) {
    // Codes are scanned in ascending order, so the lowest pressed code is the one returned.
    for (int32_t k = 6; k < kKeyCount; ++k)
        if (keys_[KeyToVirtualKey[k]].pressed) {
            key = k;
            return true;
        }
    return false;
}

bool KeyboardImp::GetTriggered(int32_t& key) {
    for (int32_t k = 6; k < kKeyCount; ++k)
        if (keys_[KeyToVirtualKey[k]].triggered) {
            key = k;
            return true;
        }
    return false;
}

uint8_t KeyboardImp::GetKeyAsChar(int32_t key) {
    // Either Shift key counts; Caps Lock and Num Lock are the platform's toggle states, not
    // anything kept in keys_.
    const bool shift = IsPressed(KeyLeftShift) || IsPressed(KeyRightShift);
    PAL::InputSource& source = PAL::GetInputSource();
    const bool capsLock = source.IsToggled(PAL::kVkCapsLock);
    const bool numLock = source.IsToggled(PAL::kVkNumLock);

    static const char kShiftedDigits[10] = {')', '!', '@', '#', '$', '%', '^', '&', '*', '('};
    struct Oem {
        int32_t key;
        char plain, shifted;
    };
    static const Oem kOem[] = {{155, ';', ':'},  {156, '=', '+'}, {157, ',', '<'}, {158, '-', '_'},
                               {159, '.', '>'},  {160, '/', '?'}, {161, '`', '~'}, {162, '[', '{'},
                               {163, '\\', '|'}, {164, ']', '}'}, {165, '\'', '"'}};

    if (key == KeyTab) return '\t';
    if (key == KeyReturn) return '\n';
    if (key == KeySpace) return ' ';
    // Code 43 types '0'; e.g. code 45 types '2', or '@' with Shift held.
    if (key >= 43 && key <= 52) return static_cast<uint8_t>(shift ? kShiftedDigits[key - 43] : '0' + (key - 43));
    if (key >= 53 && key <= 78) {
        // Caps Lock and Shift cancel each other: upper case when exactly one is on; e.g. code 55
        // with Caps Lock alone types 'C', with Shift as well 'c'.
        const bool upper = capsLock != shift;
        return static_cast<uint8_t>((upper ? 'A' : 'a') + (key - 53));
    }
    // Numeric-pad digits type only with Num Lock on; otherwise the key types nothing.
    if (key >= 83 && key <= 92) return numLock ? static_cast<uint8_t>('0' + (key - 83)) : 0;
    switch (key) {
        case 93: return '*';
        case 94: return '+';
        case 96: return '-';
        case 97: return numLock ? '.' : 0;
        case 98: return '/';
        default: break;
    }
    for (const Oem& o : kOem)
        if (o.key == key) return static_cast<uint8_t>(shift ? o.shifted : o.plain);
    return 0;
}

void KeyboardImp::Reset() {
    for (KeyState& k : keys_) k = KeyState();
    // The flag takes effect only in a local Update; other modes return before reading it.
    waiting_ = true;
}

void KeyboardImp::ClearResetState() {
    // Ends a pending wait at once, so the next Update handles keys even while some are held.
    waiting_ = false;
    waitCounter_ = 0;
}

void KeyboardImp::ApplyChanges(const void* records, uint32_t byteCount) {
    if (mode_ != kRemote) return;
    // Zeroing first is what releases every key missing from the records, including all of them
    // when the list is empty.
    Reset();
    if (!records || byteCount == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(records);
    // Integer division drops a partial trailing record; e.g. 30 bytes give two records.
    const uint32_t count = byteCount / KeyChange::kSize;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes + static_cast<std::size_t>(i) * KeyChange::kSize;
        // The code field sits at offset 8; a code of 256 or more is skipped without error.
        const uint32_t vk = ReadRecordUInt32(r + 8);
        if (vk < 256) keys_[vk] = ReadKeyState(r);
    }
}

void KeyboardImp::CollectChanges(const void*& records, uint32_t& byteCount) {
    records = nullptr;
    byteCount = 0;
    if (mode_ != kLocal) return;
    // Zeroing first leaves bytes 5 to 7 of each record zero, as the wire format requires.
    std::memset(g_changeBuffer, 0, sizeof(g_changeBuffer));
    uint32_t count = 0;
    for (int vk = 0; vk < 256; ++vk) {
        const KeyState& s = keys_[vk];
        if (IsZero(s)) continue;
        uint8_t* r = g_changeBuffer[count++].bytes;
        WriteKeyState(r, s);
        WriteRecordUInt32(r + 8, static_cast<uint32_t>(vk));
    }
    if (count > 0) {
        records = g_changeBuffer;
        // e.g. three non-zero keys give 36 bytes.
        byteCount = count * static_cast<uint32_t>(KeyChange::kSize);
    }
}

bool KeyboardImp::FetchRecordedStates(Core::Vector<uint8_t>& keys, Core::Vector<KeyState>& states) {
    // The caller's vectors are left untouched when this update recorded nothing.
    if (recordedKeys_.empty()) return false;
    keys = recordedKeys_;
    states = recordedStates_;
    return true;
}

void KeyboardImp::ApplyStates(const Core::Vector<uint8_t>& keys, const Core::Vector<KeyState>& states) {
    for (KeyState& k : keys_) k = KeyState();
    // The shorter list sets the count, so extra entries in either are ignored; keys are bytes, so
    // every index fits keys_.
    const std::size_t count = keys.size() < states.size() ? keys.size() : states.size();
    for (std::size_t i = 0; i < count; ++i) keys_[keys[i]] = states[i];
}

}  // namespace Input
