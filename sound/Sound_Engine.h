#pragma once
// Sound::SoundEngine: the one object through which the game plays sound.
//
// It opens an OpenAL device and context, keeps the play list of sources and
// hands out pointers to them (Sound::SoundSource) as handles, owns every
// loaded sound file and the cache of static sounds, and runs a worker thread
// that, once every update period, walks the play list:
//   - static sources (one buffer) whose sound ended get their playing flag
//     cleared;
//   - intro-and-loop sources (two buffers: intro, looping part) drop the
//     intro once it has played and loop the second buffer;
//   - streamed sources (two or more buffers) get their played buffers
//     refilled from the file, restart when they ran dry, wrap to the file's
//     start when they loop, and stand rewound when a one-shot stream ends.
//
// Threads: every operation is for the main thread. The play list, every
// source in it and every checked OpenAL call (OpenAL keeps one error state
// per context, shared by all threads) are used only under the engine mutex;
// the worker holds it while it walks the list. Its decoding runs outside it:
// each pass, under the engine mutex it takes back the buffers its streams
// have played and notes the files it will read; without it, it reads their
// next chunks from those files; under it again, it queues them and
// restarts, loops or stands ready the streams that ran dry (whose fresh
// chunks from the start it reads the same way). A starved stream's played
// buffers come off before it plays on, so that OpenAL does not play them
// again. No operation reads a file or waits for the worker's reading.
// StopSource and RewindSource stop a stream at once and leave its refill
// from the start to the worker's next pass, which stands it there (and
// plays it again after a rewind of a playing stream or a PlaySource
// meanwhile). DestroySource and
// StopAllSounds take sources out of the play list at once; those and the
// files of a running pass are freed when it ends. A stream whose source
// went away is left where it was: the next source to play its file has it
// refilled from the start by the worker first.
//
// A pause holds in every state. OpenAL pauses only a playing source; the
// engine keeps the pause of a stream that OpenAL has stopped (starved, or
// its restart after a rewind pending): the worker queues its fresh chunks
// and stands it there unplayed (AL_INITIAL) instead of playing it, until
// PlaySource plays it on. A one-shot stream that OpenAL stopped after its
// last chunk has ended even before the worker stands it ready:
// IsSourcePlaying says no, and PlaySource plays it from its start.
//
// Without a device (Init failed, e.g. a machine without sound) the engine
// stays uninitialised and the game runs silent: loaders and Play give null,
// every other operation false, and destruction is clean. Init then says so
// in one line of the engine's log (kNoDeviceLine); the sound libraries' own
// lines stay off the terminal (PAL::QuietSoundLibraries).
//
// Handles: a SoundSource pointer is valid from Play until DestroySource or
// StopAllSounds; a SoundFile pointer from its loader until StopAllSounds or
// the engine's end. A holder that may outlive them keeps the engine's
// generation from when it got them: StopAllSounds changes it.
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Math_Vector3D.h"
#include "PAL_ThreadManager.h"
#include "Sound_File.h"

namespace Sound {

class LoopbackDevice;
class SoundEngine;

// One source of the play list. The setters change OpenAL state and keep a
// copy of each accepted value; a non-finite value is refused (false).
class SoundSource {
public:
    enum Mode : int32_t { kIdle = 0, kStatic = 1, kIntroLoop = 2, kStreamed = 3 };

    explicit SoundSource(SoundEngine& engine) : engine_(engine) {}
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    bool SetPosition(const Math::Vector3D& position);
    // Stores the loop flag; a static source (and an intro-and-loop source
    // past its intro) also gets AL_LOOPING. False (flag unchanged) when that
    // call fails. An intro-and-loop source that ended as a one-shot stands
    // at its intro once made looping, and plays from there on PlaySource;
    // one in the moment that IsSourcePlaying describes, its flag cleared,
    // plays its looping part once, as it would a pass later.
    bool SetLooping(bool loop);
    bool SetGain(float gain);
    float GetGain() const { return gain_; }
    bool SetPitch(float pitch);
    float GetPitch() const { return pitch_; }
    bool SetReferenceDistance(float distance);
    float GetReferenceDistance() const { return referenceDistance_; }
    SoundFile* GetSoundFile() const { return file_; }

    int32_t GetMode() const { return mode_; }
    int32_t GetSerialId() const { return serialId_; }
    const Math::Vector3D& GetPosition() const { return position_; }
    bool IsRelative() const { return relative_; }
    bool IsLooping() const { return loop_.load(); }
    uint32_t GetALSource() const { return id_; }

private:
    friend class SoundEngine;

    // Sets a float property under the engine mutex and keeps the copy.
    bool SetFloat(ALenum what, float value, float& copy);

    SoundEngine& engine_;
    bool created_ = false;
    int32_t mode_ = kIdle;
    int32_t serialId_ = 0;
    Math::Vector3D position_;
    bool relative_ = false;
    std::atomic<bool> loop_{false};
    std::atomic<bool> playing_{false};  // the caller's wish; pause keeps it
    // Under the engine mutex: the caller paused the source. The worker
    // starts it no more; PlaySource plays it on.
    bool paused_ = false;
    // Under the engine mutex: the worker's last read of the stream's file
    // left no data in it, so a one-shot stream that OpenAL has stopped has
    // played to its end.
    bool readToEnd_ = false;
    // Under the engine mutex: buffers that a starved stream had played,
    // taken off it so that OpenAL does not play them again; the worker's
    // next pass refills them.
    std::vector<ALuint> played_;
    float gain_ = 1.0f;
    float pitch_ = 1.0f;
    float referenceDistance_ = 0.0f;
    ALuint id_ = 0;
    SoundFile* file_ = nullptr;
    // What the worker finishes for a stream stopped or rewound (or played
    // from a file an earlier source left), under the engine mutex: refilled
    // from the start, stand there, and play again from there.
    enum Pending : uint8_t { kNothingPending, kStandAtStart, kRestart };
    Pending pending_ = kNothingPending;
};

class SoundEngine {
public:
    // The size below which LoadSound loads a sound whole: about 1.5 s of
    // 16-bit stereo at 44.1 kHz.
    static constexpr uint32_t kStreamThreshold = 262144;
    static constexpr float kStreamSeconds = 0.5f;
    static constexpr int32_t kStreamBuffers = 2;
    // What Init writes to the log when no device opens.
    static constexpr const char* kNoDeviceLine = "no sound device; playing without sound";

    // Quiets the sound libraries (PAL::QuietSoundLibraries), lists the
    // devices; takes Ogg support for the engine's lifetime.
    SoundEngine();
    // Stops the worker, destroys every source and sound file, closes the device.
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Opens the device at `deviceIndex` (-1 or any index outside the list:
    // the default device) and starts the worker, which wakes every
    // `periodMs` milliseconds. False when already initialised or when no
    // device, context or first source can be made; the engine then stays
    // uninitialised.
    bool Init(int32_t deviceIndex, int32_t periodMs);
    // For tests that judge the output sample by sample: as above, but plays
    // into `device`, which mixes only when its owner asks, and tells it the
    // end of every worker pass (Sound_Loopback.h). False when the device is
    // not open. The device outlives the engine.
    bool Init(LoopbackDevice& device, int32_t periodMs);
    bool IsInitialized() const { return initialized_; }

    // A new source at the end of the play list with the file attached, not
    // playing yet; null for a null file or on failure.
    SoundSource* Play(SoundFile* file, bool relative, bool loop);
    // Starts or resumes a source; false for a source already playing. A
    // paused source plays on from where it stands; a one-shot stream at its
    // end plays from its start (a stream once the worker has refilled it).
    bool PlaySource(SoundSource* source);
    // Stops a source and stands it at its start (an intro-and-loop source
    // with its intro again at once, a stream once the worker has refilled
    // it).
    bool StopSource(SoundSource* source);
    // Back to the start; a playing source plays on from there (a stream
    // once the worker has refilled it), a paused one stays paused there.
    bool RewindSource(SoundSource* source);
    // Pauses; the playing flag stays set. True when OpenAL raised no error;
    // a stream that OpenAL has stopped (starved, or its restart after a
    // rewind pending) stays paused too, standing unplayed until PlaySource.
    bool PauseSource(SoundSource* source);
    // Not paused, and the OpenAL state is AL_PLAYING, or the stream plays
    // again from its start once the worker has refilled it, or a stream with
    // its playing flag set has run dry before its end (the worker plays it
    // on), or a looping intro-and-loop source with its playing flag set
    // played both parts before the worker saw the first (the worker loops
    // the second: "the moment"). A rewind and PlaySource go by this answer.
    // A one-shot intro-and-loop source that played both parts has ended.
    bool IsSourcePlaying(SoundSource* source);
    // The source's playing flag; false for null.
    bool GetSourcePlayFlag(const SoundSource* source) const;
    // False when the source is not in the play list.
    bool DestroySource(SoundSource* source);
    // Destroys every source (the first one Init made too), every sound file
    // and the cache, and moves the generation on.
    void StopAllSounds();
    // Counts the StopAllSounds calls: a holder of source or sound file
    // handles that sees another generation than the one it took them in
    // knows they are gone.
    uint32_t GetGeneration() const { return generation_; }

    bool SetListenerPosition(const Math::Vector3D& position);
    const Math::Vector3D& GetListenerPosition() const { return listenerPosition_; }
    bool SetListenerGain(float gain);
    float GetListenerGain() const { return listenerGain_; }
    // 0..6: AL_NONE, inverse, inverse clamped, linear, linear clamped,
    // exponent, exponent clamped. Other values are only stored (true).
    bool SetDistanceModel(int32_t model);
    int32_t GetDistanceModel() const { return distanceModel_; }

    // ------------------------------------------------------------ loading
    // The cached static sound of exactly this name and (clamped) fraction.
    SoundFile* FindCachedSound(const std::string& name, float fraction) const;
    // The whole sound in one buffer, or with a fraction in two: the intro up
    // to fraction x size (whole frames) and the looping part. The fraction is
    // clamped to [0, 1]; NaN or one that clamps to 0 gives one buffer. The
    // file is cached under the name and the clamped fraction.
    SoundFile* LoadStaticSound(const std::string& name, float fraction);
    // An open file with `count` (at least 2) buffers of `seconds` each, the
    // first chunks queued for playing. Never cached.
    SoundFile* LoadStreamedSound(const std::string& name, float seconds, int32_t count);
    // Static below `threshold` bytes of PCM, else streamed (0.5 s x 2).
    SoundFile* LoadSound(const std::string& name, uint32_t threshold);

    // ------------------------------------------------------------ inspection
    const std::vector<std::string>& GetDeviceNames() const { return deviceNames_; }
    int32_t GetDefaultDeviceIndex() const { return defaultDevice_; }
    float GetSpeedOfSound() const { return speedOfSound_; }
    const std::string& GetVendor() const { return vendor_; }
    const std::string& GetVersion() const { return version_; }
    const std::string& GetRenderer() const { return renderer_; }
    // Sources in the play list (0 when uninitialised).
    std::size_t GetSourceCount();
    std::size_t GetSoundFileCount() const { return soundFiles_.size(); }
    std::size_t GetCacheSize() const { return cache_.size(); }

private:
    friend class SoundSource;

    // Holds one of the engine's mutexes for one scope; false when it could
    // not be taken (an uninitialised engine has none). Lock, below, names
    // the engine mutex.
    template <PAL::MutexHandle SoundEngine::*Mutex>
    class Held {
    public:
        explicit Held(SoundEngine& engine) : engine_(engine), held_(engine.threads_.LockMutex(engine.*Mutex)) {}
        ~Held() {
            if (held_) engine_.threads_.UnlockMutex(engine_.*Mutex);
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        explicit operator bool() const { return held_; }

    private:
        SoundEngine& engine_;
        bool held_;
    };

    struct CacheRecord {
        std::string name;
        float fraction;
        SoundFile* file;
    };

    // A streamed source's buffers to fill in one worker pass: taken back
    // under the engine mutex, filled from the file outside it (Decode),
    // queued under it again (Apply). After queueing, the source is checked
    // (it may have run dry), started, or stood ready at its start.
    struct Refill {
        // kFinishPending: stand at the start, playing again on a restart.
        enum After : uint8_t { kCheck, kPlay, kStandReady, kFinishPending };
        SoundSource* source;
        std::vector<ALuint> buffers;
        bool fromStart;  // the file is rewound first, and never wraps
        After after;
        std::vector<std::vector<uint8_t>> chunks;  // one per buffer; empty ones stay out of the queue
        bool ended = false;                        // no data left in the file after these reads
    };

    static void WorkerMain(PAL::Thread* thread);
    void ServicePass();
    // Under the engine mutex, at the end of a pass: frees what was let go
    // during it.
    void EndPass();
    void FreeLetGo();
    // The worker's pass reads the file (under the engine mutex).
    bool InPass(const SoundFile* file) const;
    // Stops the source and moves it out of the play list; the worker
    // deletes it when its pass ends (the pass reads its file).
    void LetGo(std::list<SoundSource>::iterator node);
    // The stream file's buffers and read position are where a source that
    // went away left them.
    void MarkStale(const SoundFile* file);
    void ServiceSource(SoundSource& source, std::vector<Refill>& refills);
    void ServiceIntroLoop(SoundSource& source);
    // What a pass does for an intro-and-loop source whose parts both played
    // before it saw the first: queues the second alone, looping, and plays
    // it unless paused. False when a step fails.
    bool LoopSecondPart(SoundSource& source);
    // Decode runs without the engine mutex; Apply under it (a source that
    // ran dry adds its refill from the start to `again`).
    static void Decode(Refill& refill);
    void Apply(Refill& refill, std::vector<Refill>& again);
    // Fills and queues the buffers of the chunks that are not empty; how
    // many it queued.
    ALint QueueChunks(const Refill& refill);
    // Plays a source that the worker refilled or looped; a paused one stands
    // with its queue unplayed instead (AL_INITIAL: OpenAL counts every
    // buffer queued on a stopped source as played). False when the play
    // fails.
    bool PlayUnlessPaused(SoundSource& source);

    // Under the engine mutex.
    bool CreateALSource(SoundSource& source, bool relative, bool loop);
    bool Attach(SoundSource& source, SoundFile* file);
    bool Detach(SoundSource& source);
    // A stream is stopped with its refill left to the worker.
    bool RewindLocked(SoundSource& source);
    bool RestoreIntro(SoundSource& source);
    bool SetLoopingLocked(SoundSource& source, bool loop);
    // Readies an intro-and-loop source that OpenAL stopped after both parts
    // for its loop flag to change (see the definition). False when a step
    // fails.
    bool PrepareLoopChange(SoundSource& source, bool loop);
    bool IsPastIntro(const SoundSource& source) const;
    // Playing as IsSourcePlaying answers it.
    bool IsPlayingLocked(const SoundSource& source) const;
    // OpenAL played both parts of an intro-and-loop source (and so stopped
    // it: its queue does not loop).
    bool PlayedBothParts(const SoundSource& source) const;
    // "The moment": an intro-and-loop source with its playing and loop flags
    // set whose parts both played before the worker saw the first; the
    // worker's next pass loops the second.
    bool NextPassLoopsSecondPart(const SoundSource& source) const;
    // A one-shot stream that OpenAL stopped after its file's last chunk,
    // given its OpenAL state.
    bool HasEnded(const SoundSource& source, ALint state) const;
    // Stops the source and clears its playing flag; an intro-and-loop
    // source is stood at its start, a stream left to the worker to stand
    // there. False when a step fails.
    bool StopAndClear(SoundSource& source);
    void RemoveNode(std::list<SoundSource>::iterator node);
    void RemoveAllNodes();
    // Every sound file and the cache; the files of a running pass are only
    // let go (freed when it ends).
    void FreeAllSoundFiles();
    int32_t SourceState(const SoundSource& source) const;  // 0 when the query fails

    // Opens the device (or takes the loopback device) and makes its context
    // current; false (said in the log when no device opens) when it cannot.
    bool OpenDevice(int32_t deviceIndex);
    void StopWorker();
    void CloseDevice();
    void DestroyLocks();
    SoundFile* Keep(std::unique_ptr<SoundFile> file);

    bool initialized_ = false;
    PAL::ThreadManager threads_;
    PAL::Thread* worker_ = nullptr;
    PAL::MutexHandle engineMutex_ = nullptr;
    PAL::MutexHandle exitMutex_ = nullptr;
    PAL::ConditionHandle exitCondition_ = nullptr;
    bool workerExited_ = false;  // under the exit mutex
    std::vector<std::string> deviceNames_;
    int32_t defaultDevice_ = 0;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    // The device Init was given, whose owner mixes it and closes it; null
    // for one the engine opened.
    LoopbackDevice* loopback_ = nullptr;
    std::string vendor_;
    std::string version_;
    std::string renderer_;
    std::vector<std::unique_ptr<SoundFile>> soundFiles_;
    std::vector<CacheRecord> cache_;
    Math::Vector3D listenerPosition_;
    float listenerGain_ = 1.0f;
    float speedOfSound_ = 0.0f;
    int32_t distanceModel_ = 2;
    std::list<SoundSource> playList_;
    // Under the engine mutex: the files the worker's pass reads, and the
    // sources and files let go during the pass.
    std::vector<const SoundFile*> passFiles_;
    std::list<SoundSource> letGo_;
    std::vector<std::unique_ptr<SoundFile>> letGoFiles_;
    // Under the engine mutex: stream files left where a source that went
    // away had them.
    std::vector<const SoundFile*> staleStreams_;
    int32_t period_ = 1;
    uint32_t generation_ = 0;

    using Lock = Held<&SoundEngine::engineMutex_>;
};

}  // namespace Sound
