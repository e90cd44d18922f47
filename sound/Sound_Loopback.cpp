// The loopback device: ALC_SOFT_loopback's functions, looked up at run time
// (the extension is OpenAL Soft's, not part of the OpenAL headers' core).
#include "Sound_Loopback.h"

#include <AL/alext.h>

#include "PAL_SoundLibrary.h"

namespace Sound {

namespace {

// Name and value pairs, ended by 0.
const ALCint kAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              ALC_FLOAT_SOFT,
                              ALC_FREQUENCY,
                              LoopbackDevice::kRate,
                              0};

template <class Function>
Function Lookup(const char* name) {
    return reinterpret_cast<Function>(alcGetProcAddress(nullptr, name));
}

}  // namespace

LoopbackDevice::LoopbackDevice() {
    PAL::QuietSoundLibraries();  // before the first OpenAL call, as the engine does
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return;
    const auto open = Lookup<LPALCLOOPBACKOPENDEVICESOFT>("alcLoopbackOpenDeviceSOFT");
    const auto supported = Lookup<LPALCISRENDERFORMATSUPPORTEDSOFT>("alcIsRenderFormatSupportedSOFT");
    render_ = Lookup<LPALCRENDERSAMPLESSOFT>("alcRenderSamplesSOFT");
    if (!open || !supported || !render_) return;
    device_ = open(nullptr);
    // A float format is never dithered: a 16-bit sample at gain 1 comes out
    // as exactly itself over 32,768.
    if (device_ && !supported(device_, kRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device_);
        device_ = nullptr;
    }
}

LoopbackDevice::~LoopbackDevice() {
    if (device_) alcCloseDevice(device_);
}

std::vector<float> LoopbackDevice::Mix(int32_t frames) {
    if (!device_ || frames <= 0) return {};
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    render_(device_, out.data(), frames);
    return out;
}

const ALCint* LoopbackDevice::ContextAttributes() const { return kAttributes; }

}  // namespace Sound
