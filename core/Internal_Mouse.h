#pragma once
// The mouse, polled once per frame: the cursor in the window's client area
// with y up from the bottom row, and three buttons (0 left, 1 middle, 2 right)
// with the key states of the keyboard. One class serves the local mouse,
// remote mice of network players (fed with 28-byte records) and replays.
//
// The client area's pixels are those of the picture drawn in the window:
// where the picture is scaled to fit a full screen, the cursor is read (and
// set) through the same placement the renderer draws by
// (PAL::Window::GetPictureFit), so the game's coordinates stay those of its
// picture and land on what is drawn.
#include <cstddef>
#include <cstdint>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Internal_Keyboard.h"
#include "Math_Vector2D.h"

struct SDL_Window;

namespace Input {

// The buttons of a mouse.
enum MouseButton : int32_t { MouseLeft = 0, MouseMiddle = 1, MouseRight = 2 };
constexpr int32_t kMouseButtonCount = 3;

// A mouse's state on the wire (28 bytes): three button states (5 bytes
// each), a padding byte, client x and y (int32, y from the bottom), in
// window, moved, cursor visible, a padding byte. Little-endian.
struct MouseRecord {
    static constexpr std::size_t kSize = 28;
    KeyState buttons[kMouseButtonCount];
    int32_t x = 0;
    int32_t y = 0;
    uint8_t inWindow = 0;
    uint8_t moved = 0;
    uint8_t cursorVisible = 0;

    void Encode(uint8_t out[kSize]) const;
    static MouseRecord Decode(const uint8_t in[kSize]);
};

// The mouse part of a replay frame (20 bytes): previous x, y (screen
// pixels), moved, three padding bytes, x, y. Little-endian.
struct MouseMotion {
    static constexpr std::size_t kSize = 20;
    // Screen coordinates of a real pointer lie within +-kMaxScreenPosition:
    // far past the desktop of any set of displays, and far enough inside the
    // int32 range that window-relative sums on them cannot overflow.
    static constexpr int32_t kMaxScreenPosition = 1 << 20;
    static bool IsScreenPosition(int32_t v) { return v >= -kMaxScreenPosition && v <= kMaxScreenPosition; }
    int32_t previousX = 0;
    int32_t previousY = 0;
    uint8_t moved = 0;
    int32_t x = 0;
    int32_t y = 0;

    void Encode(uint8_t out[kSize]) const;
    static MouseMotion Decode(const uint8_t in[kSize]);
};

class Mouse : public Core::Object {
public:
    static Core::Ref<Mouse>& CreateLocal(Core::Ref<Mouse>& out);
    static Core::Ref<Mouse>& CreateRemote(Core::Ref<Mouse>& out);
    // The local mouse (not counted; null before CreateLocal and after it is
    // destroyed).
    static Mouse* GetInstance();

    virtual void Update() = 0;
    // Moves the cursor to the client point (x, y), y from the bottom.
    virtual void SetPosition(int32_t x, int32_t y) = 0;
    virtual Math::Vector2D GetPosition() = 0;
    // The client position, clamped into the client area, y from the bottom.
    virtual void GetPositionXY(int32_t& x, int32_t& y) = 0;
    virtual int32_t GetPositionX() = 0;
    virtual int32_t GetPositionY() = 0;
    virtual bool IsInWindow() = 0;
    virtual bool IsMoved() = 0;
    // A MouseButton; false for any other number.
    virtual bool IsPressed(int32_t button) = 0;
    virtual bool IsTriggered(int32_t button) = 0;
    virtual bool IsDown(int32_t button) = 0;
    virtual bool IsUp(int32_t button) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool IsCursorVisible() = 0;
    virtual void SetWindow(SDL_Window* window) = 0;
    virtual SDL_Window* GetWindow() = 0;
    virtual void Reset() = 0;
    // Remote mice: takes a 28-byte record.
    virtual void ApplyRemoteRecord(const void* data, uint32_t size) = 0;
    // Local mouse: its record (valid until the next call).
    virtual void CollectRecord(const void*& data, uint32_t& size) = 0;
    virtual bool FetchRecordedStates(MouseMotion& motion, Core::Vector<uint8_t>& buttons,
                                     Core::Vector<KeyState>& states) = 0;
    virtual void ApplyReplayState(const MouseMotion& motion, const Core::Vector<uint8_t>& buttons,
                                  const Core::Vector<KeyState>& states) = 0;
};

class MouseImp : public Mouse {
public:
    static constexpr int32_t kLocal = 0;
    static constexpr int32_t kRemote = 1;

    explicit MouseImp(int32_t mode);
    ~MouseImp() override;

    // By handle: a script value of a freed mouse is a script error.
    void PushToScript(lua_State* state) override;

    void Update() override;
    void SetPosition(int32_t x, int32_t y) override;
    Math::Vector2D GetPosition() override;
    void GetPositionXY(int32_t& x, int32_t& y) override;
    int32_t GetPositionX() override;
    int32_t GetPositionY() override;
    bool IsInWindow() override;
    bool IsMoved() override { return moved_; }
    bool IsPressed(int32_t button) override;
    bool IsTriggered(int32_t button) override;
    bool IsDown(int32_t button) override;
    bool IsUp(int32_t button) override;
    void ShowCursor(bool show) override;
    bool IsCursorVisible() override;
    void SetWindow(SDL_Window* window) override;
    SDL_Window* GetWindow() override;
    void Reset() override;
    void ApplyRemoteRecord(const void* data, uint32_t size) override;
    void CollectRecord(const void*& data, uint32_t& size) override;
    bool FetchRecordedStates(MouseMotion& motion, Core::Vector<uint8_t>& buttons,
                             Core::Vector<KeyState>& states) override;
    void ApplyReplayState(const MouseMotion& motion, const Core::Vector<uint8_t>& buttons,
                          const Core::Vector<KeyState>& states) override;

    int32_t GetMode() const { return mode_; }
    // Forgets the position remembered by the wait check of every mouse.
    static void ForgetWaitPosition();

private:
    // The picture pixel under the cursor (y from the top, unclamped) and the
    // picture's size.
    struct PicturePoint {
        int64_t x = 0, y = 0;
        int32_t width = 0, height = 0;
    };
    // False without a window.
    bool ReadPicturePoint(PicturePoint& point) const;
    const KeyState* Button(int32_t button) const;
    bool WaitCheckBusy();

    MouseRecord record_;
    uint8_t recordBytes_[MouseRecord::kSize] = {};
    KeyState buttons_[kMouseButtonCount];
    int32_t mode_;
    int32_t previousX_ = 0, previousY_ = 0;
    SDL_Window* window_ = nullptr;
    bool waiting_ = true;
    bool moved_ = false;
    int32_t x_ = 0, y_ = 0;
    Core::Vector<uint8_t> recordedButtons_;
    Core::Vector<KeyState> recordedStates_;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace Input
