#pragma once
// The keyboard, polled once per frame: per key whether it is held, went down
// or went up in the last update. One class serves the local keyboard (read
// from the platform's input source), remote keyboards of network players (fed
// with change records) and replays (recorded key states).
#include <cstddef>
#include <cstdint>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"

namespace Input {

// Five bytes per key or mouse button, each 0 or 1.
struct KeyState {
    uint8_t pressed = 0;    // held now
    uint8_t triggered = 0;  // went down in the last update
    uint8_t held = 0;       // held at the last update
    uint8_t down = 0;       // went down in the last update (a byte of its own in records)
    uint8_t up = 0;         // went up in the last update
};
static_assert(sizeof(KeyState) == 5, "KeyState is the 5-byte record of the change and replay streams");

// Engine key codes 0-195 -> virtual-key codes.
constexpr int kKeyCount = 196;
extern const uint8_t KeyToVirtualKey[kKeyCount];

// Engine key codes the program names.
enum Key : int32_t {
    KeyTab = 7,
    KeyReturn = 9,
    KeyEscape = 22,
    KeySpace = 27,
    KeyHome = 31,
    KeyLeft = 32,
    KeyUp = 33,
    KeyRight = 34,
    KeyDown = 35,
    KeyInsert = 40,
    KeyDelete = 41,
    KeyA = 53,
    KeyC = 55,
    KeyE = 57,
    KeyL = 64,
    KeyO = 67,
    KeyP = 68,
    KeyQ = 69,
    KeyR = 70,
    KeyS = 71,
    KeyV = 74,
    KeyW = 75,
    KeyX = 76,
    KeyZ = 78,
    KeyLeftShift = 131,
    KeyRightShift = 132,
};

// One key's state on the wire (12 bytes): the pressed, triggered, held and
// down bytes, the up byte, three zero bytes, the virtual-key code as a
// little-endian uint32.
struct KeyChange {
    static constexpr std::size_t kSize = 12;
    uint8_t bytes[kSize];
};

class Keyboard : public Core::Object {
public:
    // The local keyboard (mode 0), remembered as the process-wide one.
    static Core::Ref<Keyboard>& CreateLocal(Core::Ref<Keyboard>& out);
    // A keyboard fed with change records (mode 1).
    static Core::Ref<Keyboard>& CreateRemote(Core::Ref<Keyboard>& out);
    // The local keyboard (not counted; null before CreateLocal and after it
    // is destroyed).
    static Keyboard* GetInstance();

    virtual void Update() = 0;
    // Key arguments are engine key codes; a code outside 0-195 is no key.
    virtual bool IsPressed(int32_t key) = 0;
    virtual bool IsTriggered(int32_t key) = 0;
    virtual bool IsDown(int32_t key) = 0;
    virtual bool IsUp(int32_t key) = 0;
    // Any key pressed among the virtual keys 6-255 (mouse buttons excluded).
    virtual bool AnyKey() = 0;
    // The lowest engine code from 6 to 195 that is pressed (triggered).
    virtual bool GetPressed(int32_t& key) = 0;
    virtual bool GetTriggered(int32_t& key) = 0;
    // The character the key types with the current Shift, Caps Lock and Num
    // Lock, or 0.
    virtual uint8_t GetKeyAsChar(int32_t key) = 0;
    // Zeroes every key and waits again until no key is held.
    virtual void Reset() = 0;
    virtual void ClearResetState() = 0;
    // Remote keyboards: replaces every key state with the records (12 bytes
    // each); an empty list releases every key.
    virtual void ApplyChanges(const void* records, uint32_t byteCount) = 0;
    // Local keyboard: the records of every key whose state is not all zero
    // (valid until the next call; null and 0 when there is none).
    virtual void CollectChanges(const void*& records, uint32_t& byteCount) = 0;
    // The keys and states recorded by the last update; false when none.
    virtual bool FetchRecordedStates(Core::Vector<uint8_t>& keys, Core::Vector<KeyState>& states) = 0;
    // Replay: every key zero, then the listed keys take the listed states.
    virtual void ApplyStates(const Core::Vector<uint8_t>& keys, const Core::Vector<KeyState>& states) = 0;
    virtual void SetUserValue(int32_t value) = 0;
    virtual int32_t GetUserValue() = 0;
};

class KeyboardImp : public Keyboard {
public:
    static constexpr int32_t kLocal = 0;
    static constexpr int32_t kRemote = 1;
    // Updates skipped at most while waiting for every key to be up.
    static constexpr int32_t kMaxWaitUpdates = 120;

    explicit KeyboardImp(int32_t mode);
    ~KeyboardImp() override;

    // By handle: a script value of a freed keyboard is a script error.
    void PushToScript(lua_State* state) override;

    void Update() override;
    bool IsPressed(int32_t key) override;
    bool IsTriggered(int32_t key) override;
    bool IsDown(int32_t key) override;
    bool IsUp(int32_t key) override;
    bool AnyKey() override;
    bool GetPressed(int32_t& key) override;
    bool GetTriggered(int32_t& key) override;
    uint8_t GetKeyAsChar(int32_t key) override;
    void Reset() override;
    void ClearResetState() override;
    void ApplyChanges(const void* records, uint32_t byteCount) override;
    void CollectChanges(const void*& records, uint32_t& byteCount) override;
    bool FetchRecordedStates(Core::Vector<uint8_t>& keys, Core::Vector<KeyState>& states) override;
    void ApplyStates(const Core::Vector<uint8_t>& keys, const Core::Vector<KeyState>& states) override;
    void SetUserValue(int32_t value) override { userValue_ = value; }
    int32_t GetUserValue() override { return userValue_; }

    int32_t GetMode() const { return mode_; }
    // The state of a virtual key (0-255).
    const KeyState& GetVirtualKeyState(int virtualKey) const { return keys_[virtualKey & 0xFF]; }

private:
    const KeyState* StateOf(int32_t key) const;

    KeyState keys_[256];
    int32_t mode_;
    Core::Vector<uint8_t> recordedKeys_;
    Core::Vector<KeyState> recordedStates_;
    int32_t userValue_ = KeyEscape;
    int32_t waitCounter_ = 0;
    bool waiting_ = true;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// Applies one update to a key or button state from its reading, which holds
// the PAL::kKeyHeld and PAL::kKeyPressedSinceRead bits. A key pressed since
// the last update went down in this one: a press and release between two
// updates counts once (held for this update, up at the next), and so does a
// key that was held at the last update and went up and down again since, so
// a quick second tap is never lost.
void UpdateKeyStateFromReading(KeyState& state, uint8_t reading);
// A state's five bytes as records carry them, in field order.
void WriteKeyState(uint8_t out[5], const KeyState& state);
KeyState ReadKeyState(const uint8_t in[5]);
// A 32-bit field of the records, little-endian.
void WriteRecordUInt32(uint8_t out[4], uint32_t value);
uint32_t ReadRecordUInt32(const uint8_t in[4]);

}  // namespace Input
