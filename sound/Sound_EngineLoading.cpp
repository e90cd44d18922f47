// The sound engine's loaders: static sounds (one buffer, or an intro and a
// looping part) kept in the cache, streamed sounds with their ring of
// buffers, and the size rule that picks between them. Files are read and
// decoded outside the engine mutex; only the OpenAL calls run under it.
#include <algorithm>
#include <cmath>

#include "Sound_Engine.h"

namespace Sound {

namespace {

// Bytes of `seconds` of the file's sound, whole frames, at most one whole load.
uint32_t ChunkBytes(const SoundFile& file, float seconds) {
    const SoundFormat& format = file.GetFormat();
    double bytes = std::trunc(static_cast<double>(seconds) * format.bytesPerSecond);
    if (bytes > SoundFile::kMaxLoadBytes) bytes = SoundFile::kMaxLoadBytes;
    const auto chunk = static_cast<uint32_t>(bytes);
    return chunk - chunk % format.blockAlignment;
}

}  // namespace

SoundFile* SoundEngine::Keep(std::unique_ptr<SoundFile> file) {
    soundFiles_.push_back(std::move(file));
    return soundFiles_.back().get();
}

SoundFile* SoundEngine::FindCachedSound(const std::string& name, float fraction) const {
    for (const CacheRecord& record : cache_) {
        if (record.name == name && record.fraction == fraction) return record.file;
    }
    return nullptr;
}

SoundFile* SoundEngine::LoadStaticSound(const std::string& name, float fraction) {
    if (!initialized_) return nullptr;
    // A fraction that is NaN or clamps to 0 is a plain static sound: two
    // buffers with an empty intro would be taken for a stream.
    fraction = std::isnan(fraction) ? 0.0f : std::fmin(std::fmax(fraction, 0.0f), 1.0f);
    auto file = std::make_unique<SoundFile>();
    if (file->LoadAll(name) != kOk) return nullptr;
    const uint8_t* data = file->GetData();
    const uint32_t size = file->GetDataSize();
    bool loaded = false;
    {
        Lock lock(*this);
        if (!lock) return nullptr;
        if (fraction != 0.0f) {
            file->SetSplitFraction(fraction);
            auto split = static_cast<uint32_t>(std::trunc(static_cast<double>(fraction) * size));
            split -= split % file->GetFormat().blockAlignment;
            loaded = file->CreateBuffers(2) && file->FillBuffer(file->GetBuffers()[0], data, split) &&
                     file->FillBuffer(file->GetBuffers()[1], data + split, size - split);
        } else {
            loaded = file->CreateBuffers(1) && file->FillBuffer(file->GetBuffers()[0], data, size);
        }
        if (!loaded) {
            file.reset();  // deletes its buffers under the lock
            return nullptr;
        }
    }
    file->FreeData();
    SoundFile* kept = Keep(std::move(file));
    cache_.push_back({name, fraction, kept});
    return kept;
}

SoundFile* SoundEngine::LoadStreamedSound(const std::string& name, float seconds, int32_t count) {
    if (!initialized_ || !std::isfinite(seconds)) return nullptr;
    if (count < 2) count = 2;
    auto file = std::make_unique<SoundFile>();
    if (file->Open(name) != kOk) return nullptr;
    file->SetChunkSize(seconds > 0.0f ? ChunkBytes(*file, seconds) : 0);
    // The first chunks, decoded before the lock is taken.
    std::vector<std::vector<uint8_t>> chunks(static_cast<std::size_t>(count));
    for (std::vector<uint8_t>& chunk : chunks) {
        int32_t bytes = 0;
        file->ReadChunk(bytes);
        chunk.assign(file->GetData(), file->GetData() + bytes);
    }
    Lock lock(*this);
    bool loaded = lock && file->CreateBuffers(static_cast<uint32_t>(count));
    for (std::size_t i = 0; loaded && i < chunks.size(); ++i)
        loaded = file->FillBuffer(file->GetBuffers()[i], chunks[i].data(), static_cast<uint32_t>(chunks[i].size()));
    if (!loaded) {
        file.reset();
        return nullptr;
    }
    return Keep(std::move(file));
}

SoundFile* SoundEngine::LoadSound(const std::string& name, uint32_t threshold) {
    if (!initialized_) return nullptr;
    uint32_t size = 0;
    {
        SoundFile probe;
        if (probe.Open(name) != kOk) return nullptr;
        size = probe.GetDataSize();
    }
    return size < threshold ? LoadStaticSound(name, 0.0f) : LoadStreamedSound(name, kStreamSeconds, kStreamBuffers);
}

void SoundEngine::FreeAllSoundFiles() {
    cache_.clear();
    staleStreams_.clear();
    for (std::unique_ptr<SoundFile>& file : soundFiles_)
        if (InPass(file.get())) letGoFiles_.push_back(std::move(file));
    soundFiles_.clear();
}

}  // namespace Sound
