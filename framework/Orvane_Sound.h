#pragma once
// Orvane::Sound: the game object that plays one sound file through the
// game's sound engine (GameServices::GetSoundEngine). It has no visual; its
// tick keeps the engine source placed and drops it once it has stopped.
// Without services or a sound engine every operation does nothing.
//
//   Core::Ref<Orvane::Sound> beep = new Orvane::Sound(dir + "\\Resources\\Sounds\\beep.wav",
//                                                     Orvane::Sound::kListenerRelative, 1.0f, false, 0.0f, false);
//   beep->Play(true);
//
// Positioning modes: 0 listener-relative (never placed), 1 at the active
// listener camera's layer depth (0 without one), 2 at this object's layer
// depth; the source stands at (x, y, depth). Other modes place nothing.
//
// The sound data and the source belong to the sound engine, which frees them
// all in StopAllSounds (the level switch). A sound remembers the engine
// generation it took them in: once the generation moves on it forgets them
// without touching them and loads its data again at its next Play.
//
// Saved form after the game object's record (little-endian): the file name
// without its folder (string), int32 positioning mode, float loop split,
// load-whole byte, float volume, float pitch, float intensity, looping byte,
// playing byte: 27 bytes and the name. Loading rebuilds the path under
// "\Resources\Sounds\" from a plain name only; a loop split that is not
// finite reads as 0, and a volume, pitch or intensity that is not finite as
// 1. A sound saved playing plays again.
//
// Sync record after the game object's: float volume, pitch and intensity,
// looping and playing bytes (14 bytes), applied only when whole.
#include <cstdint>
#include <string>

#include "Orvane_GameObject.h"

namespace Sound {
class SoundEngine;
class SoundFile;
class SoundSource;
}  // namespace Sound

namespace Orvane {

class Sound : public GameObject {
public:
    enum Positioning : int32_t { kListenerRelative = 0, kAtListenerDepth = 1, kAtLayerDepth = 2 };

    // The class registry's sound: no data and no source until Load.
    Sound() = default;
    // Sets up the data of the file at `path` (full engine path): the engine's
    // cached static sound, else a whole load when the loop split is not 0 or
    // loadWhole is set, else LoadSound (streamed from 256 KiB on). Volume and
    // pitch start at 1.
    Sound(const std::string& path, int32_t mode, float intensity, bool looping, float loopSplit, bool loadWhole);
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    // Drops the source from the engine when it is still there.
    ~Sound() override;

    void PushToScript(lua_State* state) override;  // "Sound"
    // A fresh object set up like this one, with its volume, pitch, name and
    // position; then this sound's own "OnClone"(this) hook.
    Sound* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Sound"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Sound)); }
    // The object's destroy, then Stop.
    void Destroy() override;
    void NetworkSyncSend(Core::File& file) override;
    void NetworkSyncReceive(Core::File& file) override;
    // The object's tick, its update once more, then the source's reference
    // distance (the intensity) and place; a source whose play flag is clear
    // is dropped.
    void Tick(float dt) override;

    // A new source on first use (with restart: the playing one stopped
    // first), then gain, pitch and looping, then started. False without data
    // or when the engine does not start it (one already playing).
    bool Play(bool restart);
    // The source stops (and is dropped at the next tick).
    void Stop();
    // The source pauses and stays.
    void Pause();
    void Rewind();
    bool IsPlaying();
    // Negative values are ignored.
    void SetVolume(float volume);
    // The source's gain while there is a source.
    float GetVolume() const;
    // Values of 0 or less are ignored.
    void SetPitch(float pitch);
    float GetPitch() const;
    void SetLooping(bool looping);
    bool GetLooping() const { return looping_; }
    // Applied at the next tick.
    void SetIntensity(float intensity) { intensity_ = intensity; }
    float GetIntensity() const { return intensity_; }
    // The name the data reports (the path it was loaded from).
    const std::string& GetFileName() const { return fileName_; }
    int32_t GetPositioningMode() const { return mode_; }
    float GetLoopSplit() const { return loopSplit_; }
    bool GetLoadWhole() const { return loadWhole_; }
    // The engine's source and data, while the engine has not freed them.
    const ::Sound::SoundSource* GetSource() const { return HandlesLive() ? source_ : nullptr; }
    const ::Sound::SoundFile* GetData() const { return HandlesLive() ? data_ : nullptr; }

private:
    // The services' engine, having forgotten handles of another engine or
    // generation; null without one.
    ::Sound::SoundEngine* LiveEngine();
    // The handles belong to the services' engine in its present generation.
    bool HandlesLive() const;
    // Steps of the setup: the data of the path, then the settings.
    void LoadData(::Sound::SoundEngine* engine);
    void Setup(const std::string& path, int32_t mode, float intensity, bool looping, float loopSplit, bool loadWhole);
    // Removes the source from the engine and forgets it.
    void DropSource(::Sound::SoundEngine& engine);
    // The source's depth by positioning mode; false for a mode that places
    // nothing.
    bool Depth(float& depth) const;
    // The settings a peer sends.
    void ApplyPlayback(float volume, float pitch, float intensity, bool looping, bool playing);

    ::Sound::SoundFile* data_ = nullptr;            // the engine's
    ::Sound::SoundSource* source_ = nullptr;        // the engine's
    const ::Sound::SoundEngine* engine_ = nullptr;  // the engine and generation the two belong to
    uint32_t generation_ = 0;
    bool reloadData_ = false;  // the engine freed the data: load it again at the next Play
    std::string path_;
    std::string fileName_;
    bool looping_ = false;
    float loopSplit_ = 0.0f;
    int32_t mode_ = kListenerRelative;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float intensity_ = 0.0f;
    bool loadWhole_ = false;
};

}  // namespace Orvane
