// Sound objects: setup, playback through the engine's source, the tick that
// places and drops the source, the saved form and the sync record.
#include "Orvane_Sound.h"

#include <cmath>

#include "Core_File.h"
#include "Engine_LoadPaths.h"
#include "Math_Vector3D.h"
#include "Orvane_Camera.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_Registration.h"
#include "Sound_Engine.h"

namespace Orvane {

namespace {

// A saved or received setting that is not finite takes its default.
float FiniteOr(float value, float otherwise) { return std::isfinite(value) ? value : otherwise; }

}  // namespace

Sound::Sound(const std::string& path, int32_t mode, float intensity, bool looping, float loopSplit, bool loadWhole) {
    Setup(path, mode, intensity, looping, loopSplit, loadWhole);
}

Sound::~Sound() {
    if (!source_) return;
    // With no services or no engine, nothing is released: LiveEngine returns null and the source
    // pointer stays as it is.
    if (::Sound::SoundEngine* engine = LiveEngine()) DropSource(*engine);
}

void Sound::PushToScript(lua_State* state) { PushHandle(state, GetHandle(), "Sound"); }

// ---------------------------------------------------------------- engine

::Sound::SoundEngine* Sound::LiveEngine() {
    GameServices* services = GetServices();
    ::Sound::SoundEngine* engine = services ? services->GetSoundEngine() : nullptr;
    if (!engine) return nullptr;
    // A different engine, or a new generation of the same one, makes both handles stale.
    // reloadData_ is raised when data was held and stays raised if it already was, so the next
    // Play loads the sound afresh.
    if (engine != engine_ || engine->GetGeneration() != generation_) {
        // Whatever the handles named is gone: forget them untouched.
        reloadData_ = reloadData_ || data_ != nullptr;
        data_ = nullptr;
        source_ = nullptr;
        engine_ = engine;
        generation_ = engine->GetGeneration();
    }
    return engine;
}

// This is the same test as LiveEngine, but const and without forgetting the handles.
bool Sound::HandlesLive() const {
    GameServices* services = GetServices();
    const ::Sound::SoundEngine* engine = services ? services->GetSoundEngine() : nullptr;
    return engine && engine == engine_ && engine->GetGeneration() == generation_;
}

void Sound::LoadData(::Sound::SoundEngine* engine) {
    reloadData_ = false;
    data_ = nullptr;
    // An empty path or no engine leaves data_ null, so Play returns false until the sound is set
    // up again.
    if (!engine || path_.empty()) return;
    // The cache is asked first, by path and loop split. On a miss, a nonzero loop split or
    // loadWhole loads the sound statically; otherwise LoadSound is given kStreamThreshold.
    data_ = engine->FindCachedSound(path_, loopSplit_);
    if (!data_) {
        data_ = loopSplit_ != 0.0f || loadWhole_ ? engine->LoadStaticSound(path_, loopSplit_)
                                                 : engine->LoadSound(path_, ::Sound::SoundEngine::kStreamThreshold);
    }
    if (data_) fileName_ = data_->GetFileName();
}

void Sound::Setup(const std::string& path, int32_t mode, float intensity, bool looping, float loopSplit,
                  bool loadWhole) {
    ::Sound::SoundEngine* engine = LiveEngine();
    // The old source plays the old data, so it goes before the path changes.
    if (engine && source_) DropSource(*engine);
    path_ = path;
    loadWhole_ = loadWhole;
    loopSplit_ = loopSplit;
    LoadData(engine);
    intensity_ = intensity;
    looping_ = looping;
    mode_ = mode;
    // Volume and pitch start at 1 on every setup; Clone and Load set theirs after calling it.
    volume_ = 1.0f;
    pitch_ = 1.0f;
}

void Sound::DropSource(::Sound::SoundEngine& engine) {
    engine.DestroySource(source_);
    source_ = nullptr;
}

// ---------------------------------------------------------------- playback

bool Sound::Play(bool restart) {
    ::Sound::SoundEngine* engine = LiveEngine();
    if (!engine) return false;
    // Data forgotten on an engine change is loaded again here, before data_ is checked.
    if (reloadData_) LoadData(engine);
    if (!data_) return false;
    if (!source_) {
        // A source is made only when none is held, and it is listener-relative for
        // kListenerRelative.
        source_ = engine->Play(data_, mode_ == kListenerRelative, looping_);
        if (!source_) return false;
    } else if (restart) {
        // With restart asked, a held source is stopped and then started again by PlaySource below.
        engine->StopSource(source_);
    }
    if (volume_ >= 0.0f) source_->SetGain(volume_);
    if (pitch_ > 0.0f) source_->SetPitch(pitch_);
    source_->SetLooping(looping_);
    return engine->PlaySource(source_);
}

void Sound::Stop() {
    ::Sound::SoundEngine* engine = LiveEngine();
    if (engine && source_) engine->StopSource(source_);
}

void Sound::Pause() {
    ::Sound::SoundEngine* engine = LiveEngine();
    if (engine && source_) engine->PauseSource(source_);
}

void Sound::Rewind() {
    ::Sound::SoundEngine* engine = LiveEngine();
    if (engine && source_) engine->RewindSource(source_);
}

bool Sound::IsPlaying() {
    ::Sound::SoundEngine* engine = LiveEngine();
    return engine && source_ && engine->IsSourcePlaying(source_);
}

// Negative volumes are ignored; the stored value is what Play gives a new source.
void Sound::SetVolume(float volume) {
    if (volume < 0.0f) return;
    volume_ = volume;
    if (LiveEngine() && source_) source_->SetGain(volume);
}

float Sound::GetVolume() const {
    const ::Sound::SoundSource* source = GetSource();
    return source ? source->GetGain() : volume_;
}

void Sound::SetPitch(float pitch) {
    if (pitch <= 0.0f) return;
    pitch_ = pitch;
    if (LiveEngine() && source_) source_->SetPitch(pitch);
}

float Sound::GetPitch() const {
    const ::Sound::SoundSource* source = GetSource();
    return source ? source->GetPitch() : pitch_;
}

void Sound::SetLooping(bool looping) {
    looping_ = looping;
    if (LiveEngine() && source_) source_->SetLooping(looping);
}

// ---------------------------------------------------------------- frame

bool Sound::Depth(float& depth) const {
    // Only the two depth modes place the sound, at the active camera's layer or at its own, with 0
    // when there is no layer. Other modes return false and Tick sets no position.
    switch (mode_) {
        case kAtListenerDepth: {
            const Camera* listener = Camera::GetActiveListener();
            const Layer* layer = listener ? listener->GetLayer() : nullptr;
            depth = layer ? layer->GetZOrder() : 0.0f;
            return true;
        }
        case kAtLayerDepth: {
            const Layer* layer = GetLayer();
            depth = layer ? layer->GetZOrder() : 0.0f;
            return true;
        }
        default: return false;
    }
}

void Sound::Tick(float dt) {
    GameObject::Tick(dt);
    // The update runs a second time, as it always has for sounds.
    Update(dt);
    ::Sound::SoundEngine* engine = LiveEngine();
    if (!engine || !source_) return;
    // Reference distance follows intensity on every tick.
    source_->SetReferenceDistance(intensity_);
    float depth = 0.0f;
    if (Depth(depth)) source_->SetPosition(Math::Vector3D(GetPositionX(), GetPositionY(), depth));
    // Once the engine clears the play flag, the source is released: IsPlaying turns false and the
    // next Play makes a new source.
    if (!engine->GetSourcePlayFlag(source_)) DropSource(*engine);
}

void Sound::Destroy() {
    GameObject::Destroy();
    Stop();
}

// ---------------------------------------------------------------- copies and records

Sound* Sound::Clone() const {
    auto* clone = new (CORE_HERE) Sound();
    // Setup resets volume and pitch to 1, so the copy takes this sound's current values
    // afterwards, read from its source when there is one.
    clone->Setup(path_, mode_, intensity_, looping_, loopSplit_, loadWhole_);
    clone->SetVolume(GetVolume());
    clone->SetPitch(GetPitch());
    clone->SetName(GetName());
    clone->SetPosition(GetPosition());
    // This sound's own hook, with this sound: its script is the one that
    // knows about the copy.
    auto* self = const_cast<Sound*>(this);
    self->RunEnabledHook("OnClone", self);
    return clone;
}

void Sound::Save(Core::File& file) {
    GameObject::Save(file);
    // Only the file name is written, without its folder, and Load joins it to the sounds folder.
    // Load reads the fields in this order.
    Core::WriteString(file, Engine::FileNameOf(fileName_));
    file.WriteInt32(mode_);
    file.WriteFloat(loopSplit_);
    file.WriteBool(loadWhole_);
    file.WriteFloat(GetVolume());
    file.WriteFloat(GetPitch());
    file.WriteFloat(intensity_);
    file.WriteBool(looping_);
    file.WriteBool(IsPlaying());
}

void Sound::Load(Core::File& file) {
    GameObject::Load(file);
    std::string name;
    Core::ReadString(file, name);
    const int32_t mode = file.ReadInt32();
    const float loopSplit = file.ReadFloat();
    const bool loadWhole = file.ReadBool();
    const float volume = file.ReadFloat();
    const float pitch = file.ReadFloat();
    const float intensity = file.ReadFloat();
    const bool looping = file.ReadBool();
    const bool playing = file.ReadBool();
    // A failed read applies nothing, and the sound keeps its previous setup.
    if (file.HasFailed()) return;

    // The name comes from the file: only a plain name picks a sound of this
    // installation's sounds folder.
    GameServices* services = GetServices();
    // A name that is not plain gives an empty path, so nothing loads and Play fails.
    const std::string path =
        services && IsPlainFileName(name) ? services->GetDirectory() + "\\Resources\\Sounds\\" + name : std::string();
    // Non-finite values fall back to defaults: a NaN intensity becomes 1 and a NaN loop split
    // becomes 0.
    Setup(path, mode, FiniteOr(intensity, 1.0f), looping, FiniteOr(loopSplit, 0.0f), loadWhole);
    SetVolume(FiniteOr(volume, 1.0f));
    SetPitch(FiniteOr(pitch, 1.0f));
    // Under a live engine, Setup has dropped any source, so Play(false) makes a new one and starts
    // it.
    if (playing) Play(false);
}

void Sound::NetworkSyncSend(Core::File& file) {
    GameObject::NetworkSyncSend(file);
    // These fields must be in the order the read lambda in NetworkSyncReceive takes them.
    file.WriteFloat(GetVolume());
    file.WriteFloat(GetPitch());
    file.WriteFloat(intensity_);
    file.WriteBool(looping_);
    file.WriteBool(IsPlaying());
}

void Sound::NetworkSyncReceive(Core::File& file) {
    float volume = 0.0f;
    float pitch = 0.0f;
    float intensity = 0.0f;
    bool looping = false;
    bool playing = false;
    const auto read = [&](Core::File& in) {
        volume = in.ReadFloat();
        pitch = in.ReadFloat();
        intensity = in.ReadFloat();
        looping = in.ReadBool();
        playing = in.ReadBool();
    };
    ReadSyncRecord(file, read, [&] { ApplyPlayback(volume, pitch, intensity, looping, playing); });
}

void Sound::ApplyPlayback(float volume, float pitch, float intensity, bool looping, bool playing) {
    SetLooping(looping);
    intensity_ = FiniteOr(intensity, 1.0f);
    SetVolume(FiniteOr(volume, 1.0f));
    SetPitch(FiniteOr(pitch, 1.0f));
    // Playing restarts only a sound that is not already playing, so repeated records leave a
    // sounding source alone.
    if (!playing) {
        Stop();
    } else if (!IsPlaying()) {
        Play(true);
    }
}

// The sound enters the class registry and may be created by name at a peer's request.
ORVANE_REGISTER_GAME_OBJECT("Orvane::Sound", Sound, []() { return new (CORE_HERE) Sound(); })

}  // namespace Orvane
