#pragma once
// Sound::LoopbackDevice: an OpenAL device that mixes only when its owner
// asks, as many frames as asked (OpenAL Soft's loopback device,
// ALC_SOFT_loopback), float stereo at kRate.
//
// It is for tests that judge the engine's output sample by sample. A device
// that plays on the wall clock mixes on whether or not a busy machine let
// the engine's worker refill its streams in time, so a thread held off makes
// a gap that no fault of the engine made. Given to SoundEngine::Init in
// place of the device it would open, this one mixes nothing meanwhile: the
// test mixes a step, waits until a worker pass that began after it has
// ended (the engine counts its passes here), and mixes the next. A gap the
// engine makes still shows; one the machine makes cannot happen.
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Sound {

class LoopbackDevice {
public:
    static constexpr int32_t kRate = 44100;

    // Opens the device; IsOpen says whether the library has one that mixes
    // this format.
    LoopbackDevice();
    // Closes it: an engine given the device is destroyed first.
    ~LoopbackDevice();
    LoopbackDevice(const LoopbackDevice&) = delete;
    LoopbackDevice& operator=(const LoopbackDevice&) = delete;

    bool IsOpen() const { return device_ != nullptr; }
    // Mixes the next `frames` frames: left, right, in [-1, 1]. Empty when
    // the device is not open.
    std::vector<float> Mix(int32_t frames);
    // The worker passes that ended in the engine given this device.
    uint32_t GetPasses() const { return passes_; }

private:
    friend class SoundEngine;

    // The context attributes that make the device mix the format above.
    const ALCint* ContextAttributes() const;
    void PassEnded() { ++passes_; }

    ALCdevice* device_ = nullptr;
    void (*render_)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
    std::atomic<uint32_t> passes_{0};
};

}  // namespace Sound
