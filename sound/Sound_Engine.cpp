// The sound engine: device and context, the play list and its sources, the
// worker thread that feeds streams and loops intros, and the listener.
#include "Sound_Engine.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "PAL_SoundLibrary.h"
#include "PAL_System.h"
#include "Sound_ALCall.h"
#include "Sound_Loopback.h"

namespace Sound {

namespace {

std::atomic<int32_t> g_serialCounter{0};

const ALenum kDistanceModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
};

ALint QueryInt(ALuint source, ALenum what) {
    ALint value = 0;
    if (!CheckedAL([&] { alGetSourcei(source, what, &value); })) return 0;
    return value;
}

bool IsFinite(const Math::Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string ALText(ALenum what) {
    const ALchar* text = alGetString(what);
    return text ? text : "";
}

}  // namespace

// ------------------------------------------------------------ sources

bool SoundSource::SetPosition(const Math::Vector3D& position) {
    if (!IsFinite(position)) return false;
    SoundEngine::Lock lock(engine_);
    if (!lock || !CheckedAL([&] { alSource3f(id_, AL_POSITION, position.x, position.y, position.z); })) return false;
    position_ = position;
    return true;
}

bool SoundSource::SetLooping(bool loop) {
    SoundEngine::Lock lock(engine_);
    return lock && engine_.SetLoopingLocked(*this, loop);
}

bool SoundSource::SetFloat(ALenum what, float value, float& copy) {
    if (!std::isfinite(value)) return false;
    SoundEngine::Lock lock(engine_);
    if (!lock || !CheckedAL([&] { alSourcef(id_, what, value); })) return false;
    copy = value;
    return true;
}

bool SoundSource::SetGain(float gain) { return SetFloat(AL_GAIN, gain, gain_); }
bool SoundSource::SetPitch(float pitch) { return SetFloat(AL_PITCH, pitch, pitch_); }
bool SoundSource::SetReferenceDistance(float distance) {
    return SetFloat(AL_REFERENCE_DISTANCE, distance, referenceDistance_);
}

// ------------------------------------------------------------ life cycle

SoundEngine::SoundEngine() {
    PAL::QuietSoundLibraries();
    if (const ALCchar* names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER)) {
        for (const ALCchar* name = names; *name; name += std::strlen(name) + 1) deviceNames_.emplace_back(name);
    }
    if (const ALCchar* name = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER)) {
        for (std::size_t i = 0; i < deviceNames_.size(); ++i) {
            if (deviceNames_[i] == name) {
                defaultDevice_ = static_cast<int32_t>(i);
                break;
            }
        }
    }
    SoundFile::AcquireOggSupport();
}

SoundEngine::~SoundEngine() {
    StopWorker();
    {
        Lock lock(*this);
        FreeLetGo();
        RemoveAllNodes();
        FreeAllSoundFiles();
    }
    CloseDevice();
    DestroyLocks();
    initialized_ = false;
    SoundFile::ReleaseOggSupport();
}

bool SoundEngine::Init(LoopbackDevice& device, int32_t periodMs) {
    if (initialized_ || !device.IsOpen()) return false;
    loopback_ = &device;
    const bool ready = Init(-1, periodMs);
    if (!ready) loopback_ = nullptr;
    return ready;
}

bool SoundEngine::Init(int32_t deviceIndex, int32_t periodMs) {
    if (initialized_) return false;
    period_ = periodMs;
    engineMutex_ = threads_.CreateMutex(PTHREAD_MUTEX_NORMAL);
    exitMutex_ = threads_.CreateMutex(PTHREAD_MUTEX_NORMAL);
    exitCondition_ = threads_.CreateCondition();
    if (!engineMutex_ || !exitMutex_ || !exitCondition_) {
        DestroyLocks();
        return false;
    }
    bool ready = OpenDevice(deviceIndex);
    if (ready) {
        Lock lock(*this);
        playList_.emplace_back(*this);
        ready = lock && CreateALSource(playList_.back(), true, false);
        if (!ready) playList_.pop_back();
    }
    ready =
        ready && CheckedAL([&] { alGetFloatv(AL_SPEED_OF_SOUND, &speedOfSound_); }) && SetDistanceModel(distanceModel_);
    // The worker starts last, so a failed start never leaves it walking a
    // list that the destructor frees.
    workerExited_ = false;
    if (ready) {
        worker_ = threads_.CreateThread(&SoundEngine::WorkerMain, nullptr, this,
                                        PAL::ThreadManager::GetPriority(PAL::ThreadManager::kNormal), false);
        ready = worker_ != nullptr;
    }
    if (!ready) {
        {
            Lock lock(*this);
            RemoveAllNodes();
        }
        CloseDevice();
        DestroyLocks();
        return false;
    }
    vendor_ = ALText(AL_VENDOR);
    version_ = ALText(AL_VERSION);
    renderer_ = ALText(AL_RENDERER);
    initialized_ = true;
    return true;
}

bool SoundEngine::OpenDevice(int32_t deviceIndex) {
    const bool listed = deviceIndex >= 0 && static_cast<std::size_t>(deviceIndex) < deviceNames_.size();
    if (loopback_)
        device_ = loopback_->device_;
    else if (!deviceNames_.empty())
        device_ = alcOpenDevice(deviceNames_[listed ? deviceIndex : defaultDevice_].c_str());
    if (!device_) {
        PAL::WriteLog(kNoDeviceLine);
        return false;
    }
    context_ = alcCreateContext(device_, loopback_ ? loopback_->ContextAttributes() : nullptr);
    return context_ && alcMakeContextCurrent(context_);
}

void SoundEngine::StopWorker() {
    if (!worker_) return;
    if (threads_.LockMutex(exitMutex_)) {
        threads_.StopThread(worker_, false);
        // The flag, not the wake-up, says that the worker is gone.
        while (!workerExited_) threads_.WaitCondition(exitCondition_, exitMutex_);
        threads_.UnlockMutex(exitMutex_);
    }
    worker_ = nullptr;
}

void SoundEngine::CloseDevice() {
    if (context_) {
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        context_ = nullptr;
    }
    if (device_ && !loopback_) alcCloseDevice(device_);
    device_ = nullptr;
    loopback_ = nullptr;
    vendor_.clear();
    version_.clear();
    renderer_.clear();
    speedOfSound_ = 0.0f;
}

void SoundEngine::DestroyLocks() {
    threads_.DestroyCondition(exitCondition_);
    threads_.DestroyMutex(exitMutex_);
    threads_.DestroyMutex(engineMutex_);
    exitCondition_ = nullptr;
    exitMutex_ = nullptr;
    engineMutex_ = nullptr;
}

// ------------------------------------------------------------ worker

void SoundEngine::WorkerMain(PAL::Thread* thread) {
    auto* engine = static_cast<SoundEngine*>(thread->userData);
    const uint32_t period = engine->period_ > 0 ? static_cast<uint32_t>(engine->period_) : 1;
    while (PAL::ThreadManager::ShouldRun(thread)) {
        engine->ServicePass();
        PAL::ThreadManager::Sleep(period, thread);
    }
    engine->threads_.LockMutex(engine->exitMutex_);
    engine->workerExited_ = true;
    engine->threads_.SignalCondition(engine->exitCondition_, false);
    engine->threads_.UnlockMutex(engine->exitMutex_);
}

void SoundEngine::ServicePass() {
    std::vector<Refill> refills;
    {
        Lock lock(*this);
        if (!lock) return;
        for (SoundSource& source : playList_) ServiceSource(source, refills);
        for (const Refill& refill : refills) passFiles_.push_back(refill.source->file_);
    }
    // A second round fills the streams that ran dry from their start.
    for (int round = 0; round < 2 && !refills.empty(); ++round) {
        for (Refill& refill : refills) Decode(refill);
        std::vector<Refill> again;
        Lock lock(*this);
        if (!lock) return;
        for (Refill& refill : refills) Apply(refill, again);
        refills.swap(again);
    }
    Lock lock(*this);
    if (lock) EndPass();
}

void SoundEngine::EndPass() {
    passFiles_.clear();
    FreeLetGo();
    if (loopback_) loopback_->PassEnded();
}

void SoundEngine::FreeLetGo() {
    for (SoundSource& source : letGo_) {
        CheckedAL([&] { alSourceStop(source.id_); });
        CheckedAL([&] { alSourcei(source.id_, AL_BUFFER, 0); });
        alDeleteSources(1, &source.id_);
    }
    letGo_.clear();
    letGoFiles_.clear();
}

bool SoundEngine::InPass(const SoundFile* file) const {
    return file && std::find(passFiles_.begin(), passFiles_.end(), file) != passFiles_.end();
}

void SoundEngine::LetGo(std::list<SoundSource>::iterator node) {
    CheckedAL([&] { alSourceStop(node->id_); });
    node->playing_ = false;
    node->pending_ = SoundSource::kNothingPending;
    if (node->mode_ == SoundSource::kStreamed) MarkStale(node->file_);
    letGo_.splice(letGo_.end(), playList_, node);
}

void SoundEngine::MarkStale(const SoundFile* file) {
    if (file && std::find(staleStreams_.begin(), staleStreams_.end(), file) == staleStreams_.end())
        staleStreams_.push_back(file);
}

void SoundEngine::ServiceSource(SoundSource& source, std::vector<Refill>& refills) {
    switch (source.mode_) {
        case SoundSource::kStatic: {
            if (!source.playing_) return;
            const ALint state = SourceState(source);
            if (state != AL_PLAYING && state != AL_PAUSED && CheckedAL([&] { alSourceStop(source.id_); }))
                source.playing_ = false;
            return;
        }
        case SoundSource::kIntroLoop:
            if (source.playing_ && source.loop_) ServiceIntroLoop(source);
            return;
        case SoundSource::kStreamed: {
            if (source.pending_ != SoundSource::kNothingPending) {
                // A stop or rewind left the refill from the start to this
                // pass: every buffer comes off the stopped source.
                CheckedAL([&] { alSourceStop(source.id_); });
                if (!CheckedAL([&] { alSourcei(source.id_, AL_BUFFER, 0); })) return;
                source.played_.clear();
                const std::vector<uint32_t>& buffers = source.file_->GetBuffers();
                refills.push_back(
                    {&source, std::vector<ALuint>(buffers.begin(), buffers.end()), true, Refill::kFinishPending, {}});
                return;
            }
            if (!source.playing_) return;
            // The buffers played since the last pass come back to be refilled.
            Refill refill{&source, std::move(source.played_), false, Refill::kCheck, {}};
            source.played_.clear();
            const ALint processed = QueryInt(source.id_, AL_BUFFERS_PROCESSED);
            for (ALint i = 0; i < processed; ++i) {
                ALuint buffer = 0;
                if (!CheckedAL([&] { alSourceUnqueueBuffers(source.id_, 1, &buffer); })) break;
                refill.buffers.push_back(buffer);
            }
            refills.push_back(std::move(refill));
            return;
        }
        default: return;
    }
}

void SoundEngine::ServiceIntroLoop(SoundSource& source) {
    const ALint processed = QueryInt(source.id_, AL_BUFFERS_PROCESSED);
    if (processed == 1) {
        // The intro has played: from now on the looping part repeats.
        ALuint intro = 0;
        if (CheckedAL([&] { alSourceUnqueueBuffers(source.id_, 1, &intro); }))
            CheckedAL([&] { alSourcei(source.id_, AL_LOOPING, AL_TRUE); });
    } else if (processed == 2) {
        // Both parts ended before this pass saw the first: loop the second.
        LoopSecondPart(source);
    }
}

bool SoundEngine::LoopSecondPart(SoundSource& source) {
    ALuint both[2] = {0, 0};
    const ALuint loopPart = source.file_->GetBuffers()[1];
    if (!CheckedAL([&] { alSourceUnqueueBuffers(source.id_, 2, both); }) ||
        !CheckedAL([&] { alSourceQueueBuffers(source.id_, 1, &loopPart); }) ||
        !CheckedAL([&] { alSourcei(source.id_, AL_LOOPING, AL_TRUE); }) || !PlayUnlessPaused(source))
        return false;
    source.playing_ = true;
    return true;
}

void SoundEngine::Decode(Refill& refill) {
    SoundFile& file = *refill.source->file_;
    if (refill.fromStart) file.Rewind();
    const bool wrap = !refill.fromStart && refill.source->loop_;
    refill.chunks.resize(refill.buffers.size());
    for (std::vector<uint8_t>& chunk : refill.chunks) {
        int32_t bytes = 0;
        file.ReadChunk(bytes);
        if (bytes == 0 && wrap) {
            file.Rewind();
            file.ReadChunk(bytes);
        }
        chunk.assign(file.GetData(), file.GetData() + bytes);
    }
    refill.ended = file.AtEnd() || (!refill.chunks.empty() && refill.chunks.back().empty());
}

ALint SoundEngine::QueueChunks(const Refill& refill) {
    SoundSource& source = *refill.source;
    ALint queued = 0;
    for (std::size_t i = 0; i < refill.buffers.size(); ++i) {
        const std::vector<uint8_t>& chunk = refill.chunks[i];
        ALuint buffer = refill.buffers[i];
        if (!chunk.empty() && source.file_->FillBuffer(buffer, chunk.data(), static_cast<uint32_t>(chunk.size())) &&
            CheckedAL([&] { alSourceQueueBuffers(source.id_, 1, &buffer); }))
            ++queued;
    }
    return queued;
}

void SoundEngine::Apply(Refill& refill, std::vector<Refill>& again) {
    SoundSource& source = *refill.source;
    SoundFile& file = *source.file_;
    // A source let go waits for deletion.
    if (std::find_if(letGo_.begin(), letGo_.end(), [&](const SoundSource& s) { return &s == &source; }) != letGo_.end())
        return;
    // A stop or rewind asked for meanwhile: a stream finishing one takes it
    // over (it is refilled from its start whatever came); any other is
    // refilled from its start by the next pass, and the chunks read on from
    // where it was are not queued.
    SoundSource::Pending pending = SoundSource::kNothingPending;
    if (refill.after == Refill::kFinishPending)
        std::swap(pending, source.pending_);
    else if (source.pending_ != SoundSource::kNothingPending)
        return;
    if (!refill.buffers.empty()) source.readToEnd_ = refill.ended;
    // A one-shot stream that has ended is stopped before its fresh chunks
    // are queued, then rewound (which makes them all pending).
    const bool stopped = refill.after == Refill::kStandReady && CheckedAL([&] { alSourceStop(source.id_); });
    const ALint fresh = QueueChunks(refill);
    switch (refill.after) {
        case Refill::kFinishPending:
            // Fresh from the start: the stream stands there, and plays again
            // when a restart was pending.
            CheckedAL([&] { alSourceRewind(source.id_); });
            if (pending == SoundSource::kRestart) source.playing_ = PlayUnlessPaused(source);
            return;
        case Refill::kPlay: source.playing_ = PlayUnlessPaused(source); return;
        case Refill::kStandReady:
            if (stopped) {
                CheckedAL([&] { alSourceRewind(source.id_); });
                source.paused_ = false;
                source.playing_ = false;  // last: a cleared flag means ready to play again
            }
            return;
        case Refill::kCheck: break;
    }
    const ALint state = SourceState(source);
    if (state == AL_PLAYING || state == AL_PAUSED || (state == AL_INITIAL && source.paused_)) return;
    // The source ran dry or stopped. OpenAL stopped it at the end of its
    // queue: every buffer ahead of the fresh chunks has played, and comes
    // off for the next pass to refill (a play would start from the queue's
    // head).
    ALint queued = QueryInt(source.id_, AL_BUFFERS_QUEUED);
    if (state == AL_STOPPED && queued > fresh) {
        std::vector<ALuint> played(static_cast<std::size_t>(queued - fresh), 0);
        if (CheckedAL([&] { alSourceUnqueueBuffers(source.id_, queued - fresh, played.data()); })) {
            source.played_.insert(source.played_.end(), played.begin(), played.end());
            queued = fresh;
        }
    }
    // A starved stream plays on (or stands, paused) from its fresh chunks,
    // or from the next pass's when it has none yet; one without a buffer
    // left at the end of its file is filled from the start, to loop on or,
    // played to its end, to stand ready.
    if (queued > 0) {
        source.playing_ = PlayUnlessPaused(source);
        return;
    }
    if (!source.played_.empty() && (source.loop_ || !source.readToEnd_)) return;
    source.played_.clear();
    const std::vector<uint32_t>& buffers = file.GetBuffers();
    again.push_back({&source,
                     std::vector<ALuint>(buffers.begin(), buffers.end()),
                     true,
                     source.loop_ ? Refill::kPlay : Refill::kStandReady,
                     {}});
}

bool SoundEngine::PlayUnlessPaused(SoundSource& source) {
    if (!source.paused_) return CheckedAL([&] { alSourcePlay(source.id_); });
    CheckedAL([&] { alSourceRewind(source.id_); });
    return true;
}

// ------------------------------------------------------------ play list (under the engine mutex)

int32_t SoundEngine::SourceState(const SoundSource& source) const { return QueryInt(source.id_, AL_SOURCE_STATE); }

bool SoundEngine::CreateALSource(SoundSource& source, bool relative, bool loop) {
    if (source.created_) return false;
    if (!CheckedAL([&] { alGenSources(1, &source.id_); })) return false;
    if (!CheckedAL([&] { alSourcei(source.id_, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE); }) ||
        !SetLoopingLocked(source, loop)) {
        alDeleteSources(1, &source.id_);
        source.id_ = 0;
        return false;
    }
    source.relative_ = relative;
    source.serialId_ = ++g_serialCounter;
    source.created_ = true;
    return true;
}

// A source whose playing flag is set plays as far as the caller sees while
// OpenAL has stopped it where the worker's next pass plays it on: a stream
// stopped for want of buffers (a busy machine held the worker past them),
// and an intro-and-loop source in the moment (the pass loops its second
// part). A paused source does not play, nor does a one-shot stream stopped
// at its end, nor a one-shot intro-and-loop source that played both parts.
bool SoundEngine::IsPlayingLocked(const SoundSource& source) const {
    if (source.paused_) return false;
    if (source.pending_ == SoundSource::kRestart) return true;
    const ALint state = SourceState(source);
    if (state == AL_PLAYING) return true;
    if (!source.playing_) return false;
    if (source.mode_ == SoundSource::kIntroLoop) return NextPassLoopsSecondPart(source);
    return source.mode_ == SoundSource::kStreamed && state != AL_PAUSED && !HasEnded(source, state);
}

bool SoundEngine::PlayedBothParts(const SoundSource& source) const {
    return QueryInt(source.id_, AL_BUFFERS_PROCESSED) == 2;
}

bool SoundEngine::NextPassLoopsSecondPart(const SoundSource& source) const {
    return source.playing_ && source.loop_ && PlayedBothParts(source);
}

bool SoundEngine::HasEnded(const SoundSource& source, ALint state) const {
    return source.mode_ == SoundSource::kStreamed && source.readToEnd_ && !source.loop_ && state == AL_STOPPED;
}

bool SoundEngine::IsPastIntro(const SoundSource& source) const {
    return source.mode_ == SoundSource::kIntroLoop && QueryInt(source.id_, AL_BUFFERS_QUEUED) == 1;
}

bool SoundEngine::SetLoopingLocked(SoundSource& source, bool loop) {
    if (!PrepareLoopChange(source, loop)) return false;
    if (source.mode_ == SoundSource::kStatic || IsPastIntro(source)) {
        if (!CheckedAL([&] { alSourcei(source.id_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE); })) return false;
    }
    source.loop_ = loop;
    return true;
}

// An intro-and-loop source that OpenAL stopped after both parts. With its
// loop flag clear, it ended as a one-shot (the moment needs the flag set
// while they play): made looping, it stands at its intro, so that the worker
// leaves it and a play plays it from there. In the moment, its flag cleared,
// it first gets what the worker's next pass would give it, so that, past its
// intro, it plays its second part once as it would a pass later.
bool SoundEngine::PrepareLoopChange(SoundSource& source, bool loop) {
    if (source.mode_ != SoundSource::kIntroLoop || loop == source.loop_) return true;
    if (loop) return !PlayedBothParts(source) || CheckedAL([&] { alSourceRewind(source.id_); });
    return !NextPassLoopsSecondPart(source) || LoopSecondPart(source);
}

bool SoundEngine::StopAndClear(SoundSource& source) {
    if (!CheckedAL([&] { alSourceStop(source.id_); })) return false;
    source.playing_ = false;
    source.paused_ = false;
    if (source.mode_ == SoundSource::kStreamed) {
        source.pending_ = SoundSource::kStandAtStart;
        return true;
    }
    if (source.mode_ == SoundSource::kIntroLoop) return RewindLocked(source);
    return true;
}

bool SoundEngine::Attach(SoundSource& source, SoundFile* file) {
    StopAndClear(source);
    if (source.file_ && !Detach(source)) return false;
    const std::vector<uint32_t>& buffers = file->GetBuffers();
    if (buffers.size() == 1) {
        if (!CheckedAL([&] { alSourcei(source.id_, AL_BUFFER, static_cast<ALint>(buffers[0])); })) return false;
        source.mode_ = SoundSource::kStatic;
        SetLoopingLocked(source, source.loop_);
        source.file_ = file;
        return true;
    }
    if (buffers.size() > 1) {
        const SoundSource::Mode mode =
            buffers.size() == 2 && file->GetSplitFraction() != 0.0f ? SoundSource::kIntroLoop : SoundSource::kStreamed;
        // Queued sources never loop in OpenAL: the worker loops them.
        if (!CheckedAL([&] { alSourcei(source.id_, AL_LOOPING, AL_FALSE); })) return false;
        const auto stale = std::find(staleStreams_.begin(), staleStreams_.end(), file);
        if (mode == SoundSource::kStreamed && stale != staleStreams_.end()) {
            // The stream's buffers hold where an earlier source left it: the
            // worker fills them from the start first.
            staleStreams_.erase(stale);
            source.pending_ = SoundSource::kStandAtStart;
        } else if (!CheckedAL([&] {
                       alSourceQueueBuffers(source.id_, static_cast<ALsizei>(buffers.size()), buffers.data());
                   })) {
            return false;
        } else if (mode == SoundSource::kStreamed) {
            // The loader's first chunks may hold the whole sound.
            source.readToEnd_ = !InPass(file) && file->AtEnd();
        }
        source.mode_ = mode;
        source.file_ = file;
        return true;
    }
    return false;
}

bool SoundEngine::Detach(SoundSource& source) {
    CheckedAL([&] { alSourceStop(source.id_); });
    source.playing_ = false;
    source.paused_ = false;
    source.readToEnd_ = false;
    source.played_.clear();
    source.pending_ = SoundSource::kNothingPending;
    // A stream is left where it is: whoever plays its file next has it
    // refilled from the start.
    if (source.mode_ == SoundSource::kStreamed) MarkStale(source.file_);
    source.mode_ = SoundSource::kIdle;
    if (!CheckedAL([&] { alSourcei(source.id_, AL_BUFFER, 0); })) return false;
    source.file_ = nullptr;
    return true;
}

bool SoundEngine::RestoreIntro(SoundSource& source) {
    if (!CheckedAL([&] { alSourceStop(source.id_); }) ||
        !CheckedAL([&] { alSourcei(source.id_, AL_LOOPING, AL_FALSE); }))
        return false;
    const ALint queued = QueryInt(source.id_, AL_BUFFERS_QUEUED);
    if (queued == 2) return true;
    // The worker dropped the intro: queue intro and looping part again.
    std::vector<ALuint> out(static_cast<std::size_t>(queued), 0);
    const std::vector<uint32_t>& buffers = source.file_->GetBuffers();
    return (queued == 0 || CheckedAL([&] { alSourceUnqueueBuffers(source.id_, queued, out.data()); })) &&
           CheckedAL([&] { alSourceQueueBuffers(source.id_, 2, buffers.data()); });
}

bool SoundEngine::RewindLocked(SoundSource& source) {
    const bool wasPlaying = IsPlayingLocked(source);
    if (source.mode_ == SoundSource::kStreamed) {
        // The worker refills it from the start and plays it again from there
        // if it was playing. A one-shot stream at its end has ended, as the
        // worker would find it; a paused one stays paused.
        if (HasEnded(source, SourceState(source))) source.playing_ = false;
        if (!CheckedAL([&] { alSourceStop(source.id_); })) return false;
        source.pending_ = wasPlaying ? SoundSource::kRestart : SoundSource::kStandAtStart;
        return true;
    }
    if (source.mode_ == SoundSource::kIntroLoop && source.file_) {
        if (!RestoreIntro(source)) return false;
    }
    if (!CheckedAL([&] { alSourceRewind(source.id_); })) return false;
    if (wasPlaying) {
        if (!CheckedAL([&] { alSourcePlay(source.id_); })) return false;
        source.playing_ = true;
    }
    return true;
}

void SoundEngine::RemoveNode(std::list<SoundSource>::iterator node) {
    Detach(*node);
    if (node->id_ != 0) {
        alDeleteSources(1, &node->id_);
        node->id_ = 0;
    }
    playList_.erase(node);
}

void SoundEngine::RemoveAllNodes() {
    while (!playList_.empty()) RemoveNode(playList_.begin());
}

// ------------------------------------------------------------ engine operations

SoundSource* SoundEngine::Play(SoundFile* file, bool relative, bool loop) {
    if (!file) return nullptr;
    Lock lock(*this);
    if (!lock) return nullptr;
    playList_.emplace_back(*this);
    SoundSource& source = playList_.back();
    if (CreateALSource(source, relative, loop) && Attach(source, file)) return &source;
    RemoveNode(std::prev(playList_.end()));
    return nullptr;
}

bool SoundEngine::PlaySource(SoundSource* source) {
    if (!source) return false;
    Lock lock(*this);
    if (!lock) return false;
    const ALint state = SourceState(*source);
    if (source->pending_ != SoundSource::kNothingPending || HasEnded(*source, state)) {
        // Stopped or rewound during the worker's pass, or a one-shot stream
        // at its end that the worker has not stood ready yet: the worker
        // refills it from the start and plays it from there.
        source->pending_ = SoundSource::kRestart;
        source->paused_ = false;
        source->playing_ = true;
        return true;
    }
    if (IsPlayingLocked(*source)) return false;
    const bool wasPaused = std::exchange(source->paused_, false);
    // Paused while starved: the worker plays it on once it is fed.
    if (wasPaused && state == AL_STOPPED && IsPlayingLocked(*source)) return true;
    if (!CheckedAL([&] { alSourcePlay(source->id_); })) {
        source->paused_ = wasPaused;
        return false;
    }
    source->playing_ = true;
    return true;
}

bool SoundEngine::StopSource(SoundSource* source) {
    if (!source) return false;
    Lock lock(*this);
    return lock && StopAndClear(*source);
}

bool SoundEngine::RewindSource(SoundSource* source) {
    if (!source) return false;
    Lock lock(*this);
    return lock && RewindLocked(*source);
}

bool SoundEngine::PauseSource(SoundSource* source) {
    if (!source) return false;
    Lock lock(*this);
    if (!lock || !CheckedAL([&] { alSourcePause(source->id_); })) return false;
    // OpenAL pauses only a playing source: the flag keeps the pause of one
    // that OpenAL stopped meanwhile (starved, or its restart pending).
    source->paused_ = true;
    return true;
}

bool SoundEngine::IsSourcePlaying(SoundSource* source) {
    if (!source) return false;
    Lock lock(*this);
    return lock && IsPlayingLocked(*source);
}

bool SoundEngine::GetSourcePlayFlag(const SoundSource* source) const { return source && source->playing_; }

bool SoundEngine::DestroySource(SoundSource* source) {
    if (!source) return false;
    Lock lock(*this);
    if (!lock) return false;
    for (auto it = playList_.begin(); it != playList_.end(); ++it) {
        if (&*it != source) continue;
        if (InPass(it->file_))
            LetGo(it);
        else
            RemoveNode(it);
        return true;
    }
    return false;
}

void SoundEngine::StopAllSounds() {
    ++generation_;
    Lock lock(*this);
    if (!lock) return;
    for (auto it = playList_.begin(); it != playList_.end();) {
        const auto node = it++;
        if (InPass(node->file_))
            LetGo(node);
        else
            RemoveNode(node);
    }
    FreeAllSoundFiles();
}

std::size_t SoundEngine::GetSourceCount() {
    Lock lock(*this);
    return lock ? playList_.size() : 0;
}

bool SoundEngine::SetListenerPosition(const Math::Vector3D& position) {
    if (!IsFinite(position)) return false;
    Lock lock(*this);
    if (!lock || !CheckedAL([&] { alListener3f(AL_POSITION, position.x, position.y, position.z); })) return false;
    listenerPosition_ = position;
    return true;
}

bool SoundEngine::SetListenerGain(float gain) {
    if (!std::isfinite(gain)) return false;
    Lock lock(*this);
    if (!lock || !CheckedAL([&] { alListenerf(AL_GAIN, gain); })) return false;
    listenerGain_ = gain;
    return true;
}

bool SoundEngine::SetDistanceModel(int32_t model) {
    if (model < 0 || model >= static_cast<int32_t>(sizeof kDistanceModels / sizeof kDistanceModels[0])) {
        distanceModel_ = model;
        return true;
    }
    Lock lock(*this);
    if (!lock || !CheckedAL([&] { alDistanceModel(kDistanceModels[model]); })) return false;
    distanceModel_ = model;
    return true;
}

}  // namespace Sound
