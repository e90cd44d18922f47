/*
 * Tracks the cursor position and three buttons for a local mouse, remote mice of network players
 * and replays, mirroring the keyboard. A local Update reads the cursor and button bits from the
 * platform input source and advances each button through UpdateKeyStateFromReading; after a Reset
 * it first waits until the cursor has stopped and no button is held. Positions are mapped into
 * picture pixels through the window's client-area PictureFit, with y turned so 0 is the bottom
 * row. A remote mouse takes one fixed-size MouseRecord per ApplyRemoteRecord, which CollectRecord
 * produces; a replay takes a MouseMotion and button lists.
 */
#include "Internal_Mouse.h"

#include <algorithm>
#include <cstdint>

#include "PAL_Input.h"

namespace Input {

namespace {

Mouse* g_localMouse = nullptr;

// The wait check's position, shared by every mouse.
bool g_haveWaitPosition = false;
int32_t g_waitX = 0, g_waitY = 0;

// Caps the loop in ShowCursor.
constexpr int kMaxCursorCalls = 1 << 16;

// Virtual keys of the buttons, in MouseButton order.
const int kButtonKeys[kMouseButtonCount] = {PAL::kVkLeftButton, PAL::kVkMiddleButton, PAL::kVkRightButton};

void PutInt32(uint8_t* p, int32_t value) { WriteRecordUInt32(p, static_cast<uint32_t>(value)); }

int32_t GetInt32(const uint8_t* p) { return static_cast<int32_t>(ReadRecordUInt32(p)); }

}  // namespace

void MouseRecord::Encode(uint8_t out[kSize]) const {
    // Zero-filling keeps bytes no field uses, such as byte 15, zero.
    std::fill(out, out + kSize, 0);
    // Three five-byte button states fill bytes 0 to 14.
    for (int i = 0; i < kMouseButtonCount; ++i) WriteKeyState(out + 5 * i, buttons[i]);
    PutInt32(out + 16, x);
    PutInt32(out + 20, y);
    out[24] = inWindow;
    out[25] = moved;
    out[26] = cursorVisible;
}

MouseRecord MouseRecord::Decode(const uint8_t in[kSize]) {
    MouseRecord r;
    for (int i = 0; i < kMouseButtonCount; ++i) r.buttons[i] = ReadKeyState(in + 5 * i);
    r.x = GetInt32(in + 16);
    r.y = GetInt32(in + 20);
    r.inWindow = in[24];
    r.moved = in[25];
    r.cursorVisible = in[26];
    return r;
}

void MouseMotion::Encode(uint8_t out[kSize]) const {
    // Bytes 9 to 11 lie between the moved byte and x, and stay zero.
    std::fill(out, out + kSize, 0);
    PutInt32(out, previousX);
    PutInt32(out + 4, previousY);
    out[8] = moved;
    PutInt32(out + 12, x);
    PutInt32(out + 16, y);
}

MouseMotion MouseMotion::Decode(const uint8_t in[kSize]) {
    MouseMotion m;
    m.previousX = GetInt32(in);
    m.previousY = GetInt32(in + 4);
    m.moved = in[8];
    m.x = GetInt32(in + 12);
    m.y = GetInt32(in + 16);
    return m;
}

Core::Ref<Mouse>& Mouse::CreateLocal(Core::Ref<Mouse>& out) {
    auto* mouse = new ("Internal_Mouse", __LINE__) MouseImp(MouseImp::kLocal);
    g_localMouse = mouse;
    out = mouse;
    return out;
}

Core::Ref<Mouse>& Mouse::CreateRemote(Core::Ref<Mouse>& out) {
    out = new ("Internal_Mouse", __LINE__) MouseImp(MouseImp::kRemote);
    return out;
}

Mouse* Mouse::GetInstance() { return g_localMouse; }

MouseImp::MouseImp(int32_t mode) : mode_(mode) {
    // Starting previous at the current position makes the first Update report no motion.
    PAL::GetInputSource().GetCursorPosition(x_, y_);
    previousX_ = x_;
    previousY_ = y_;
}

MouseImp::~MouseImp() {
    if (g_localMouse == this) g_localMouse = nullptr;
}

void MouseImp::PushToScript(lua_State* state) { handle_.Push(state, this, "MouseImp"); }

void MouseImp::ForgetWaitPosition() { g_haveWaitPosition = false; }

// Busy while the position taken at the last reset differs from the one the
// previous check saw, then while a button is held.
bool MouseImp::WaitCheckBusy() {
    // The first check after ForgetWaitPosition only takes the baseline.
    if (!g_haveWaitPosition) {
        g_haveWaitPosition = true;
        g_waitX = x_;
        g_waitY = y_;
    }
    // Any motion since the last check keeps the wait going and moves the baseline, so the cursor
    // must stay still across a whole update to end it.
    if (x_ != g_waitX || y_ != g_waitY) {
        g_waitX = x_;
        g_waitY = y_;
        return true;
    }
    PAL::InputSource& source = PAL::GetInputSource();
    for (int key : kButtonKeys)
        if (source.IsButtonHeld(key)) return true;
    return false;
}

void MouseImp::Update() {
    if (mode_ != kLocal) return;
    PAL::InputSource& source = PAL::GetInputSource();
    if (waiting_) {
        if (WaitCheckBusy()) {
            // Presses made while waiting are not kept for later.
            for (int key : kButtonKeys) source.TakeButtonPress(key);
            return;
        }
        waiting_ = false;
    }
    recordedButtons_.clear();
    recordedStates_.clear();

    source.GetCursorPosition(x_, y_);
    moved_ = x_ != previousX_ || y_ != previousY_;
    previousX_ = x_;
    previousY_ = y_;

    for (int b = 0; b < kMouseButtonCount; ++b) {
        uint8_t reading = source.IsButtonHeld(kButtonKeys[b]) ? PAL::kKeyHeld : 0;
        // A press reported since the last read sets the pressed-since bit, so a click between two
        // updates still counts once.
        if (source.TakeButtonPress(kButtonKeys[b])) reading |= PAL::kKeyPressedSinceRead;
        UpdateKeyStateFromReading(buttons_[b], reading);
        if (buttons_[b].pressed || buttons_[b].up) {
            recordedButtons_.push_back(static_cast<uint8_t>(b));
            recordedStates_.push_back(buttons_[b]);
        }
    }
}

bool MouseImp::ReadPicturePoint(PicturePoint& point) const {
    PAL::ClientArea area;
    if (!window_ || !PAL::GetInputSource().GetClientArea(window_, area)) return false;
    // The cursor is in screen pixels; subtracting the client area's corner gives a surface point.
    area.picture.PointToPicture(int64_t{x_} - area.left, int64_t{y_} - area.top, point.x, point.y);
    point.width = area.picture.GetPictureWidth();
    point.height = area.picture.GetPictureHeight();
    return true;
}

void MouseImp::GetPositionXY(int32_t& x, int32_t& y) {
    if (mode_ != kLocal) {
        x = record_.x;
        y = record_.y;
        return;
    }
    x = y = 0;
    PicturePoint p;
    if (!ReadPicturePoint(p)) return;
    const auto clamp = [](int64_t v, int32_t size) {
        // Clamps to 0 .. size - 1, so a pointer over a bar or outside the window reads as the
        // nearest edge pixel; e.g. width 800: -5 gives 0, 900 gives 799.
        return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(v, size - 1)));
    };
    x = clamp(p.x, p.width);
    // PointToPicture counts y from the top; this turns it so 0 is the bottom row, e.g. with height
    // 600 picture row 0 gives 599.
    y = clamp((p.height - 1) - p.y, p.height);
}

Math::Vector2D MouseImp::GetPosition() {
    int32_t x, y;
    GetPositionXY(x, y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

int32_t MouseImp::GetPositionX() {
    int32_t x, y;
    GetPositionXY(x, y);
    return x;
}

int32_t MouseImp::GetPositionY() {
    int32_t x, y;
    GetPositionXY(x, y);
    return y;
}

bool MouseImp::IsInWindow() {
    if (mode_ != kLocal) return record_.inWindow != 0;
    PicturePoint p;
    // Uses the unclamped point, so a pointer over a bar counts as outside.
    return ReadPicturePoint(p) && p.x >= 0 && p.y >= 0 && p.x < p.width && p.y < p.height;
}

void MouseImp::SetPosition(int32_t x, int32_t y) {
    PAL::ClientArea area;
    if (!window_ || !PAL::GetInputSource().GetClientArea(window_, area)) return;
    int64_t surfaceX = 0, surfaceY = 0;
    // Turns y back to counting from the top before mapping; e.g. y 599 with height 600 becomes
    // picture row 0.
    area.picture.PointToSurface(x, (int64_t{area.picture.GetPictureHeight()} - 1) - y, surfaceX, surfaceY);
    const auto screen = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int32_t screenX = screen(area.left + surfaceX);
    const int32_t screenY = screen(area.top + surfaceY);
    PAL::GetInputSource().SetCursorPosition(screenX, screenY);
    // Stored so queries before the next Update see the new position; previous is not changed, so
    // that Update reports the jump as motion.
    x_ = screenX;
    y_ = screenY;
}

const KeyState* MouseImp::Button(int32_t button) const {
    if (button < 0 || button >= kMouseButtonCount) return nullptr;
    return &buttons_[button];
}

bool MouseImp::IsPressed(int32_t button) {
    const KeyState* s = Button(button);
    return s && s->pressed;
}

bool MouseImp::IsTriggered(int32_t button) {
    const KeyState* s = Button(button);
    return s && s->triggered;
}

bool MouseImp::IsDown(int32_t button) {
    const KeyState* s = Button(button);
    return s && s->down;
}

bool MouseImp::IsUp(int32_t button) {
    const KeyState* s = Button(button);
    return s && s->up;
}

void MouseImp::ShowCursor(bool show) {
    if (mode_ != kLocal) return;
    PAL::InputSource& source = PAL::GetInputSource();
    // The display count moves by one a call; the bound only guards against a
    // source that never reaches the wanted side.
    for (int i = 0; i < kMaxCursorCalls; ++i) {
        const int count = source.ShowCursor(show);
        // The source returns the display count, and the cursor shows while it is 0 or more.
        if (show ? count >= 0 : count < 0) break;
    }
}

bool MouseImp::IsCursorVisible() {
    if (mode_ != kLocal) return record_.cursorVisible != 0;
    return PAL::GetInputSource().IsCursorShowing();
}

void MouseImp::SetWindow(SDL_Window* window) {
    if (mode_ == kLocal) window_ = window;
}

SDL_Window* MouseImp::GetWindow() { return mode_ == kLocal ? window_ : nullptr; }

void MouseImp::Reset() {
    if (mode_ != kLocal) return;
    moved_ = false;
    PAL::GetInputSource().GetCursorPosition(x_, y_);
    previousX_ = x_;
    previousY_ = y_;
    for (KeyState& b : buttons_) b = KeyState();
    waiting_ = true;
}

void MouseImp::ApplyRemoteRecord(const void* data, uint32_t size) {
    // Only a buffer of exactly the record size is decoded; anything else leaves the state
    // unchanged.
    if (mode_ != kRemote || !data || size != MouseRecord::kSize) return;
    record_ = MouseRecord::Decode(static_cast<const uint8_t*>(data));
    // The remote position is not copied out; GetPositionXY reads it from record_ directly.
    moved_ = record_.moved != 0;
    for (int b = 0; b < kMouseButtonCount; ++b) buttons_[b] = record_.buttons[b];
}

void MouseImp::CollectRecord(const void*& data, uint32_t& size) {
    data = nullptr;
    size = 0;
    if (mode_ != kLocal) return;
    for (int b = 0; b < kMouseButtonCount; ++b) record_.buttons[b] = buttons_[b];
    record_.cursorVisible = IsCursorVisible() ? 1 : 0;
    record_.inWindow = IsInWindow() ? 1 : 0;
    record_.moved = moved_ ? 1 : 0;
    GetPositionXY(record_.x, record_.y);
    // The bytes handed out live in recordBytes_ and stay valid only until the next call.
    record_.Encode(recordBytes_);
    data = recordBytes_;
    size = static_cast<uint32_t>(MouseRecord::kSize);
}

bool MouseImp::FetchRecordedStates(MouseMotion& motion, Core::Vector<uint8_t>& buttons,
                                   Core::Vector<KeyState>& states) {
    motion.previousX = previousX_;
    motion.previousY = previousY_;
    motion.moved = moved_ ? 1 : 0;
    motion.x = x_;
    motion.y = y_;
    // The motion is always filled in; the button vectors only when buttons were recorded, so
    // motion alone still returns true.
    if (recordedButtons_.empty()) return moved_;
    buttons = recordedButtons_;
    states = recordedStates_;
    return true;
}

void MouseImp::ApplyReplayState(const MouseMotion& motion, const Core::Vector<uint8_t>& buttons,
                                const Core::Vector<KeyState>& states) {
    x_ = motion.x;
    y_ = motion.y;
    // moved_ comes from the last replayed position, not from motion.moved.
    moved_ = x_ != previousX_ || y_ != previousY_;
    previousX_ = x_;
    previousY_ = y_;
    for (KeyState& b : buttons_) b = KeyState();
    const std::size_t count = std::min(buttons.size(), states.size());
    for (std::size_t i = 0; i < count; ++i)
        if (buttons[i] < kMouseButtonCount) buttons_[buttons[i]] = states[i];
}

}  // namespace Input
