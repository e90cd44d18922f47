// Replays of Orvane::Game: recording the input of every frame, the input
// file (written at step 1, read with every count bounded at step 2), and
// the replay step that feeds the recorded input and time step (step 8).
//
// Input file, little-endian: int32 frame count F, then F entries:
//   keyboard present (byte); when present int32 n, n key codes (bytes),
//     int32 m, m key states (5 bytes each)
//   mouse present (byte); when present the same for buttons
//   int32 mouse x, int32 mouse y (screen pixels, within
//     +-MouseMotion::kMaxScreenPosition), float32 dt (seconds)
// An entry takes at least 14 bytes. Frames read back have previous mouse
// position 0 and moved false.
#include <algorithm>
#include <cmath>
#include <utility>

#include "Core_File.h"
#include "Orvane_Game.h"
#include "PAL_File.h"
#include "PAL_Path.h"
#include "PAL_System.h"

namespace Orvane {

namespace {

constexpr std::size_t kMinEntryBytes = 14;
// More codes or states than a device has.
constexpr int32_t kMaxEntryCodes = 256;
// The longest frame a replay accepts, in seconds.
constexpr float kMaxFrameSeconds = 3600.0f;
// Frames reserved before reading (about 4 hours at 60 frames a second).
constexpr int32_t kReservedFrames = 1 << 20;

const char* const kStartStateSuffix = "_gameSaved";
const char* const kInputSuffix = "_replayData";
const char* const kOnReplayStart = "gameSaved_OnReplayStart";

void WriteStates(Core::File& file, const Core::Vector<uint8_t>& codes, const Core::Vector<Input::KeyState>& states) {
    file.WriteInt32(static_cast<int32_t>(codes.size()));
    if (!codes.empty()) file.Write(codes.data(), codes.size());
    file.WriteInt32(static_cast<int32_t>(states.size()));
    if (!states.empty()) file.Write(states.data(), states.size() * sizeof(Input::KeyState));
}

bool ReadStates(Core::File& file, Core::Vector<uint8_t>& codes, Core::Vector<Input::KeyState>& states) {
    int32_t n = 0;
    if (!file.ReadCount(n, 1, kMaxEntryCodes)) return false;
    codes.resize(static_cast<std::size_t>(n));
    if (n > 0 && !file.Read(codes.data(), codes.size())) return false;
    int32_t m = 0;
    if (!file.ReadCount(m, sizeof(Input::KeyState), kMaxEntryCodes)) return false;
    states.resize(static_cast<std::size_t>(m));
    return m == 0 || file.Read(states.data(), states.size() * sizeof(Input::KeyState));
}

}  // namespace

// ---------------------------------------------------------------- operations

void Game::StartReplayRecording(const std::string& name) {
    if (replaying_ || !IsPlainFileName(name, kMaxSaveNameBytes)) return;
    recording_ = true;
    recordingActive_ = false;
    replayFrames_.clear();
    replayPath_ = name;
    RequestSave(name + kStartStateSuffix);
    recordingStartPath_ = requestKind_ == 1 ? savePath_ : std::string();
}

void Game::StopReplayRecording() {
    if (!recording_ || replaying_) return;
    recording_ = false;
    // A recording whose start state was never written has nothing to play
    // from: it is dropped rather than written over a good replay.
    const bool active = recordingActive_;
    recordingActive_ = false;
    if (!recordingStartPath_.empty() && requestKind_ == 1 && savePath_ == recordingStartPath_) {
        // Stopped before its start state was written: that save goes too.
        requestKind_ = 0;
        savePath_.clear();
    }
    recordingStartPath_.clear();
    if (!active || network_->IsNetworkGame()) {
        replayFrames_.clear();
        return;
    }
    replayPath_ = SavePath(replayPath_ + kInputSuffix);
    requestKind_ = 3;
}

void Game::StartReplay(const std::string& name) {
    // A second start would save the replayed world over the player's.
    if (replaying_ || !IsPlainFileName(name, kMaxSaveNameBytes)) return;
    replaying_ = true;
    recordingActive_ = false;
    recordingStartPath_.clear();
    replayFrames_.clear();
    RequestSave(kOnReplayStart);
    RequestLoad(name + kStartStateSuffix);
    if (!network_->IsNetworkGame()) {
        requestKind_ = 4;
        replayPath_ = SavePath(name + kInputSuffix);
    }
    replayPosition_ = 0;
}

void Game::EndReplay() {
    if (!replaying_) return;
    replaying_ = false;
    RequestLoad(kOnReplayStart);
}

// ---------------------------------------------------------------- the file

void Game::WriteReplayInput(Core::File& file, const std::vector<ReplayFrame>& frames) {
    // The frame in which the recording stopped is not written.
    const std::size_t count = frames.empty() ? 0 : frames.size() - 1;
    file.WriteInt32(static_cast<int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const ReplayFrame& frame = frames[i];
        file.WriteBool(frame.keyboard);
        if (frame.keyboard) WriteStates(file, frame.keys, frame.keyStates);
        file.WriteBool(frame.mouse);
        if (frame.mouse) WriteStates(file, frame.buttons, frame.buttonStates);
        file.WriteInt32(frame.motion.x);
        file.WriteInt32(frame.motion.y);
        file.WriteFloat(frame.dt);
    }
}

bool Game::ReadReplayInput(Core::File& file, std::vector<ReplayFrame>& frames) {
    frames.clear();
    int32_t count = 0;
    bool ok = file.ReadCount(count, kMinEntryBytes);
    // Room for a few hours of frames at once; a larger count the bytes only
    // seem to hold grows as its entries read whole.
    if (ok) frames.reserve(static_cast<std::size_t>(std::min(count, kReservedFrames)));
    for (int32_t i = 0; ok && i < count; ++i) {
        ReplayFrame frame;
        frame.keyboard = file.ReadBool();
        if (frame.keyboard) ok = ReadStates(file, frame.keys, frame.keyStates);
        if (ok) frame.mouse = file.ReadBool();
        if (ok && frame.mouse) ok = ReadStates(file, frame.buttons, frame.buttonStates);
        frame.motion.x = file.ReadInt32();
        frame.motion.y = file.ReadInt32();
        frame.dt = file.ReadFloat();
        ok = ok && !file.HasFailed() && std::isfinite(frame.dt) && frame.dt >= 0.0f && frame.dt <= kMaxFrameSeconds &&
             Input::MouseMotion::IsScreenPosition(frame.motion.x) &&
             Input::MouseMotion::IsScreenPosition(frame.motion.y);
        if (ok) frames.push_back(std::move(frame));
    }
    if (!ok || file.HasFailed()) {
        file.SetFailed();
        frames.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- frame steps

void Game::ProcessWriteReplayRequest() {
    if (requestKind_ != 3) return;
    Core::MemoryFile file;
    WriteReplayInput(file, replayFrames_);
    if (PAL::WriteFileAtomically(replayPath_, file.GetData(), file.GetSize())) {
        NoteFileResult(FileResult::Saved, replayPath_, "");
    } else {
        NoteFileResult(FileResult::WriteFailed, replayPath_, "");
    }
}

void Game::ProcessReplayStartRequest() {
    if (requestKind_ != 4) return;
    std::vector<uint8_t> bytes;
    bool ok = PAL::ReadWholeFile(replayPath_, kMaxFileBytes, bytes);
    if (!ok) {
        const bool exists = PAL::PathExists(PAL::ToHostPath(replayPath_));
        NoteFileResult(exists ? FileResult::Damaged : FileResult::NotFound, replayPath_, "replay input");
    } else {
        Core::MemoryFile file(bytes.data(), bytes.size());
        ok = ReadReplayInput(file, replayFrames_);
        if (!ok) NoteFileResult(FileResult::Damaged, replayPath_, "replay input");
    }
    if (!ok) {
        replaying_ = false;
        requestKind_ = 0;
        savePath_.clear();
        loadPath_.clear();
    }
}

float Game::ReplayStep(float dt) {
    Input::Keyboard* keyboard = GetKeyboard();
    Input::Mouse* mouse = GetMouse();
    if (keyboard && keyboard->IsTriggered(keyboard->GetUserValue())) {
        // The stop key: this frame keeps its own dt.
        EndReplay();
        keyboard->Reset();
        keyboard->ClearResetState();
        return dt;
    }
    if (replayPosition_ >= replayFrames_.size()) {
        EndReplay();
        return dt;
    }
    const ReplayFrame& frame = replayFrames_[replayPosition_];
    if (keyboard) {
        if (frame.keyboard) {
            keyboard->ApplyStates(frame.keys, frame.keyStates);
        } else {
            keyboard->Reset();
            keyboard->ClearResetState();
        }
    }
    if (mouse) {
        if (frame.mouse) {
            mouse->ApplyReplayState(frame.motion, frame.buttons, frame.buttonStates);
        } else {
            mouse->ApplyReplayState(frame.motion, Core::Vector<uint8_t>(), Core::Vector<Input::KeyState>());
        }
    }
    const float recorded = frame.dt;
    ++replayPosition_;
    if (replayPosition_ == replayFrames_.size()) EndReplay();  // it may free the frames
    return recorded;
}

void Game::RecordInput(float dt) {
    if (!recordingActive_ || replaying_) return;
    ReplayFrame frame;
    // Fresh lists every frame: a mouse that only moved leaves them as they
    // were.
    if (Input::Keyboard* keyboard = GetKeyboard())
        frame.keyboard = keyboard->FetchRecordedStates(frame.keys, frame.keyStates);
    if (!frame.keyboard) {
        frame.keys.clear();
        frame.keyStates.clear();
    }
    if (Input::Mouse* mouse = GetMouse()) {
        frame.mouse = mouse->FetchRecordedStates(frame.motion, frame.buttons, frame.buttonStates);
    }
    if (!frame.mouse) {
        frame.buttons.clear();
        frame.buttonStates.clear();
    }
    frame.dt = dt;
    replayFrames_.push_back(std::move(frame));
}

}  // namespace Orvane
