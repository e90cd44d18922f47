// Sound files: the WAV reader, the Ogg Vorbis decoder over C streams, the
// OpenAL format table and the chunked reads of streamed sounds.
#include "Sound_File.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "PAL_File.h"
#include "PAL_Path.h"
#include "Sound_ALCall.h"

namespace Sound {

namespace {

// Live sound engines; Ogg decoding is available while there is one.
std::atomic<int32_t> g_oggUsers{0};
// See SetChunkObserver.
std::atomic<SoundFile::ChunkObserver> g_chunkObserver{nullptr};

// The decoder's stream callbacks: plain C-runtime calls on the file stream,
// with 64-bit offsets.
size_t ReadStream(void* out, size_t size, size_t count, void* stream) {
    // Returns fread's count of whole items, so vorbisfile sees 0 at the end of the file or on a
    // read error.
    return std::fread(out, size, count, static_cast<std::FILE*>(stream));
}
// Passes vorbisfile's origin straight through as SEEK_SET, SEEK_CUR or SEEK_END and returns
// fseeko's 0 on success or -1 on failure.
int SeekStream(void* stream, ogg_int64_t offset, int origin) {
    return fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), origin);
}
// ov_clear reaches this, so once ov_open_callbacks succeeds the decoder owns the stream and
// nothing else may fclose it.
int CloseStream(void* stream) { return std::fclose(static_cast<std::FILE*>(stream)); }
long TellStream(void* stream) { return static_cast<long>(ftello(static_cast<std::FILE*>(stream))); }

// Field order follows ov_callbacks: read, seek, close, tell.
const ov_callbacks kStreamCallbacks = {&ReadStream, &SeekStream, &CloseStream, &TellStream};

// Assembles bytes in little-endian order whatever the host's byte order; p must have 2 readable
// bytes.
uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Needs 4 readable bytes; for example, bytes 10 27 00 00 give 10,000.
uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Compares the 4-byte chunk id without regard to case, so "riff" and "Fmt " are accepted as "RIFF"
// and "fmt ".
bool SameId(const uint8_t* bytes, const char* id) {
    return strncasecmp(reinterpret_cast<const char*>(bytes), id, 4) == 0;
}

// The PCM sub-format of an extensible WAVE format record.
const uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The "fmt " chunk's record: at most this many bytes are read; shorter than
// the PCM part is a bad file.
constexpr uint32_t kFormatRecordBytes = 44;
// The PCM part runs through bitsPerSample at offsets 14..15; extraSize at offset 16 then reads 0
// from the zeroed record.
constexpr uint32_t kPcmFormatBytes = 16;
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;

// A row matches when kind and channel count are equal, the mask is equal for extensible files, and
// bits is 0 or equal; the file's bit depth then picks name8 or name16.
struct FormatRow {
    int32_t sampleKind;  // 0: either
    uint16_t channels;
    uint32_t mask;  // extensible only
    uint16_t bits;  // 0: 8 or 16
    const char* name8;
    const char* name16;
};

// WAV layouts OpenAL plays. A null name: that bit depth is not played.
const FormatRow kWavFormats[] = {
    {1, 1, 0, 0, "AL_FORMAT_MONO8", "AL_FORMAT_MONO16"},
    {1, 2, 0, 0, "AL_FORMAT_STEREO8", "AL_FORMAT_STEREO16"},
    {1, 4, 0, 16, nullptr, "AL_FORMAT_QUAD16"},
    {2, 1, 0x4, 0, "AL_FORMAT_MONO8", "AL_FORMAT_MONO16"},
    {2, 2, 0x3, 0, "AL_FORMAT_STEREO8", "AL_FORMAT_STEREO16"},
    {2, 2, 0x30, 16, nullptr, "AL_FORMAT_REAR16"},
    {2, 4, 0x33, 16, nullptr, "AL_FORMAT_QUAD16"},
    {2, 6, 0x3F, 16, nullptr, "AL_FORMAT_51CHN16"},
    {2, 7, 0x13F, 16, nullptr, "AL_FORMAT_61CHN16"},
    {2, 8, 0x63F, 16, nullptr, "AL_FORMAT_71CHN16"},
};

// The decoder always yields 16-bit samples, so only the channel count chooses the name; any other
// count gives null and OpenOgg refuses the file.
const char* OggFormatName(uint16_t channels) {
    switch (channels) {
        case 1: return "AL_FORMAT_MONO16";
        case 2: return "AL_FORMAT_STEREO16";
        case 4: return "AL_FORMAT_QUAD16";
        case 6: return "AL_FORMAT_51CHN16";
        default: return nullptr;
    }
}

// The WAV fields every later computation divides or allocates by.
bool IsPlayablePcm(const SoundFormat& f) {
    // These zero checks come first because OpenWav and ReadChunk later divide by values derived
    // from channels and rate.
    if (f.channels < 1 || f.sampleRate < 1 || f.sampleRate > SoundFile::kMaxSampleRate) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    // For example, 2 channels of 16 bits require an alignment of exactly 4.
    if (f.blockAlignment != f.channels * f.bitsPerSample / 8) return false;
    // An extensible record must also carry the PCM sub-format; any other sub-format is refused
    // here.
    if (f.sampleKind == 2 && std::memcmp(f.subFormat, kPcmSubFormat, sizeof kPcmSubFormat) != 0) return false;
    return f.sampleKind == 1 || f.sampleKind == 2;
}

// Returns from the first row that passes, so an 8-bit file with mask 0x30 gets the null name8 and
// no later row is tried.
const char* WavFormatName(const SoundFormat& f) {
    if (!IsPlayablePcm(f)) return nullptr;
    for (const FormatRow& row : kWavFormats) {
        if (row.sampleKind != f.sampleKind || row.channels != f.channels) continue;
        if (f.sampleKind == 2 && row.mask != f.channelMask) continue;
        if (row.bits != 0 && row.bits != f.bitsPerSample) continue;
        return f.bitsPerSample == 8 ? row.name8 : row.name16;
    }
    return nullptr;
}

// Skips `bytes` forward; false when the stream cannot move.
bool Skip(std::FILE* stream, int64_t bytes) { return fseeko(stream, static_cast<off_t>(bytes), SEEK_CUR) == 0; }

}  // namespace

// Deletes the OpenAL buffers, then closes the decoder, which closes its stream through
// CloseStream, then closes any WAV stream and frees the data buffer through Reset.
SoundFile::~SoundFile() {
    DeleteBuffers();
    CloseOgg();
    Reset();
}

// No dot is required: "clipwav" counts as WAV and "a.wave" ends in "AVE", giving kBadFile; type is
// written only on kOk.
int32_t SoundFile::TypeOf(const std::string& name, int32_t& type) {
    if (name.size() < 3) return kCannotOpen;
    const char* extension = name.c_str() + name.size() - 3;
    if (strcasecmp(extension, "WAV") == 0) {
        type = kWav;
        return kOk;
    }
    if (strcasecmp(extension, "OGG") == 0) {
        type = kOgg;
        return kOk;
    }
    return kBadFile;
}

// Stored atomically; ReadChunk loads it once per call.
void SoundFile::SetChunkObserver(ChunkObserver observer) { g_chunkObserver = observer; }

// A counter, so each Acquire must be paired with one Release; support lasts while the count is
// above 0.
void SoundFile::AcquireOggSupport() { ++g_oggUsers; }
void SoundFile::ReleaseOggSupport() { --g_oggUsers; }
bool SoundFile::HasOggSupport() { return g_oggUsers.load() > 0; }

// Closes and clears any previous file first, so a reused object holds no earlier stream; on
// failure name_ stays empty and alFormat_ stays 0.
int32_t SoundFile::Open(const std::string& name) {
    CloseOgg();
    Reset();
    name_.clear();
    alFormat_ = 0;
    int32_t type = kWav;
    if (int32_t code = TypeOf(name, type)) return code;
    type_ = type;
    return type == kOgg ? OpenOgg(name) : OpenWav(name);
}

int32_t SoundFile::OpenOgg(const std::string& name) {
    if (!HasOggSupport()) return kNoOggSupport;
    std::FILE* stream = PAL::OpenRegularFileStream(PAL::ToHostPath(name));
    if (!stream) return kCannotOpen;
    // On success ogg_ owns the stream.
    if (ov_open_callbacks(stream, &ogg_, nullptr, 0, kStreamCallbacks) != 0) {
        std::fclose(stream);  // a failed open leaves the stream to us
        return kBadFile;
    }
    // Set before any later check so that each failure path's CloseOgg runs ov_clear.
    oggOpen_ = true;
    oggInfo_ = ov_info(&ogg_, -1);
    // ov_pcm_total gives a negative value for a stream it cannot measure, and the frames > 0 test
    // below refuses it.
    const ogg_int64_t frames = oggInfo_ ? ov_pcm_total(&ogg_, -1) : -1;
    bool good = oggInfo_ && frames > 0 && oggInfo_->channels > 0 && oggInfo_->rate > 0 &&
                oggInfo_->rate <= static_cast<long>(kMaxSampleRate);
    // Every link of a chained stream must share the first one's layout.
    for (long link = 1; good && link < ov_streams(&ogg_); ++link) {
        const vorbis_info* info = ov_info(&ogg_, static_cast<int>(link));
        good = info && info->channels == oggInfo_->channels && info->rate == oggInfo_->rate;
    }
    if (!good || !OggFormatName(static_cast<uint16_t>(oggInfo_->channels))) {
        CloseOgg();
        return kBadFile;
    }
    // The Ogg format is derived rather than read; for example, stereo at 44,100 Hz gives an
    // alignment of 4 and 176,400 bytes per second.
    format_.sampleKind = 1;
    format_.channels = static_cast<uint16_t>(oggInfo_->channels);
    format_.sampleRate = static_cast<uint32_t>(oggInfo_->rate);
    format_.bitsPerSample = 16;
    format_.blockAlignment = static_cast<uint16_t>(format_.channels * 2);
    format_.bytesPerSecond = format_.blockAlignment * format_.sampleRate;
    duration_ = ov_time_total(&ogg_, -1);
    // Capped at the uint32 range; ten minutes of stereo at 44,100 Hz is 105,840,000 bytes, which
    // fits here but exceeds kMaxLoadBytes, so LoadAll refuses it.
    const uint64_t bytes = static_cast<uint64_t>(frames) * format_.blockAlignment;
    dataSize_ = static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
    dataOffset_ = 0;
    Seek(0);
    // Needs oggOpen_ already set, since ChooseALFormat first checks IsOpen; an implementation
    // without the named enum makes alGetEnumValue return 0 and the file is refused.
    if (int32_t code = ChooseALFormat()) {
        CloseOgg();
        Reset();
        return code;
    }
    name_ = name;
    return kOk;
}

int32_t SoundFile::OpenWav(const std::string& name) {
    // Assigned to the member so that Reset closes it on every later failure.
    stream_ = PAL::OpenRegularFileStream(PAL::ToHostPath(name));
    if (!stream_) return kCannotOpen;
    uint8_t header[12];
    // The RIFF size at bytes 4..7 is not used; the chunk walk stops at the real end of the file.
    int32_t code = std::fread(header, 1, sizeof header, stream_) == sizeof header && SameId(header, "RIFF") &&
                           SameId(header + 8, "WAVE")
                       ? ReadWavChunks()
                       : kBadFile;
    if (code == kOk) code = ChooseALFormat();
    if (code != kOk) {
        Reset();
        return code;
    }
    // OpenAL takes whole frames only; the rate is bounded, so is this.
    dataSize_ -= dataSize_ % format_.blockAlignment;
    // Recomputed instead of trusting the header; the table allows at most 8 channels, so this is
    // at most 384,000 × 16 = 6,144,000.
    format_.bytesPerSecond = format_.sampleRate * format_.blockAlignment;
    // The alignment is nonzero here; for example, 352,800 bytes at 176,400 bytes per second gives
    // 2.0 seconds.
    duration_ = static_cast<double>(dataSize_) / static_cast<double>(format_.bytesPerSecond);
    Seek(0);
    name_ = name;
    return kOk;
}

// Starts just after the 12-byte RIFF header; a missing first chunk header is a bad file, and a
// later short read simply ends the walk.
int32_t SoundFile::ReadWavChunks() {
    bool haveFormat = false;
    bool haveData = false;
    for (bool first = true;; first = false) {
        uint8_t header[8];
        if (std::fread(header, 1, sizeof header, stream_) != sizeof header) {
            if (first) return kBadFile;
            break;
        }
        const uint32_t size = ReadLE32(header + 4);
        // A "fmt " chunk over 44 bytes falls through to the skip below, like an unknown chunk.
        if (SameId(header, "fmt ") && size <= kFormatRecordBytes) {
            uint8_t record[kFormatRecordBytes] = {};
            if (size < kPcmFormatBytes || std::fread(record, 1, size, stream_) != size) return kBadFile;
            // A later "fmt " chunk replaces an earlier one; an unknown tag leaves the defaults,
            // which IsPlayablePcm then refuses.
            format_ = SoundFormat();
            const uint16_t tag = ReadLE16(record);
            if (tag == kTagPcm || tag == kTagExtensible) {
                format_.sampleKind = tag == kTagPcm ? 1 : 2;
                format_.formatTag = tag;
                format_.channels = ReadLE16(record + 2);
                format_.sampleRate = ReadLE32(record + 4);
                format_.bytesPerSecond = ReadLE32(record + 8);
                format_.blockAlignment = ReadLE16(record + 12);
                format_.bitsPerSample = ReadLE16(record + 14);
                format_.extraSize = ReadLE16(record + 16);
            }
            if (tag == kTagExtensible) {
                format_.validBits = ReadLE16(record + 18);
                format_.channelMask = ReadLE32(record + 20);
                std::memcpy(format_.subFormat, record + 24, sizeof format_.subFormat);
            }
            haveFormat = true;
        } else if (SameId(header, "data")) {
            dataSize_ = size;
            dataOffset_ = ftello(stream_);
            haveData = dataOffset_ >= 0;
            if (!Skip(stream_, size)) break;
        } else if (!Skip(stream_, size)) {
            break;
        }
        // RIFF chunks are padded to even sizes; for example, a 5-byte chunk is followed by one pad
        // byte.
        if ((size & 1) != 0 && !Skip(stream_, 1)) break;
    }
    return haveFormat && haveData ? kOk : kBadFile;
}

int32_t SoundFile::ChooseALFormat() {
    if (!IsOpen()) return kNotOpen;
    const char* name = type_ == kOgg ? OggFormatName(format_.channels) : WavFormatName(format_);
    if (!name) return kBadFile;
    alFormat_ = alGetEnumValue(name);
    return alFormat_ != 0 ? kOk : kBadFile;
}

// Loops because each ov_read may return less than asked; a chunk is capped at INT32_MAX because
// ov_read takes an int length.
std::size_t SoundFile::DecodeOgg(uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t want = std::min<std::size_t>(size - done, static_cast<std::size_t>(INT32_MAX));
        int bitstream = 0;
        const long got = ov_read(&ogg_, reinterpret_cast<char*>(out + done), static_cast<int>(want),
                                 0 /*little-endian*/, 2, 1 /*signed*/, &bitstream);
        // 0 is the end of the stream and a negative value a decode error; either ends the loop,
        // leaving a shorter result.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (format_.channels == 6) ReorderSixChannels(out, done);
    return done;
}

// For example, frame samples a b c d e f become a c b f d e; a trailing partial frame is left
// untouched, and memcpy avoids unaligned int16 access.
void SoundFile::ReorderSixChannels(uint8_t* bytes, std::size_t size) {
    static const int kFrom[6] = {0, 2, 1, 5, 3, 4};
    constexpr std::size_t kFrame = 6 * sizeof(int16_t);
    for (std::size_t at = 0; at + kFrame <= size; at += kFrame) {
        int16_t old[6];
        std::memcpy(old, bytes + at, kFrame);
        for (int i = 0; i < 6; ++i) std::memcpy(bytes + at + i * sizeof(int16_t), &old[kFrom[i]], sizeof(int16_t));
    }
}

int32_t SoundFile::LoadAll(const std::string& name) {
    if (int32_t code = Open(name)) return code;
    // Refused before anything is allocated; for Ogg the size is the frame estimate from OpenOgg.
    if (dataSize_ > kMaxLoadBytes) {
        CloseOgg();
        Reset();
        return kBadFile;
    }
    if (type_ == kOgg) {
        data_.resize(dataSize_);
        const std::size_t decoded = DecodeOgg(data_.data(), data_.size());
        // Shrinks to what was actually decoded, so a decode error yields a shorter sound.
        data_.resize(decoded);
        dataSize_ = static_cast<uint32_t>(decoded);
        CloseOgg();
        return kOk;
    }
    // The header's size is believed only as far as the file holds it.
    int64_t fileSize = -1;
    // Finds the file's length by seeking to the end and reading the position.
    if (fseeko(stream_, 0, SEEK_END) == 0) fileSize = ftello(stream_);
    // For example, a data offset of 44 in a 1,044-byte file leaves 1,000 bytes, so a header
    // claiming 2,000 is refused; Seek(0) then returns to the data.
    if (fileSize < 0 || static_cast<int64_t>(dataSize_) > fileSize - dataOffset_ || Seek(0) != kOk) {
        Reset();
        return kBadFile;
    }
    data_.resize(dataSize_);
    if (std::fread(data_.data(), 1, data_.size(), stream_) != data_.size()) {
        Reset();
        return kBadFile;
    }
    // Closes only the stream; the data buffer, format and size stay for the loaders.
    Close();
    return kOk;
}

// Sizes the buffer to exactly one chunk; FreeData afterwards makes ReadChunk refuse with kNotOpen.
void SoundFile::SetChunkSize(uint32_t bytes) {
    chunkSize_ = bytes;
    data_.assign(bytes, 0);
}

int32_t SoundFile::ReadChunk(int32_t& bytesRead) {
    // The observer runs before any check, so it runs even for calls that fail.
    if (ChunkObserver observer = g_chunkObserver.load()) observer(*this);
    bytesRead = 0;
    if (!IsOpen() || data_.size() < chunkSize_) return kNotOpen;
    std::size_t got = 0;
    if (type_ == kOgg) {
        if (!HasOggSupport()) return kNoOggSupport;
        got = DecodeOgg(data_.data(), chunkSize_);
    } else {
        // Bytes left in the data chunk; for example, offset 44, size 1,000, position 944 and a
        // chunk of 400 give left 100, so no trailing chunk is read as sound.
        const int64_t left = dataOffset_ + static_cast<int64_t>(dataSize_) - ftello(stream_);
        const std::size_t want = left > 0 ? static_cast<std::size_t>(std::min<int64_t>(left, chunkSize_)) : 0;
        got = std::fread(data_.data(), 1, want, stream_);
    }
    // A file cut short inside a frame still gives whole frames.
    if (format_.blockAlignment != 0) got -= got % format_.blockAlignment;
    bytesRead = static_cast<int32_t>(got);
    return kOk;
}

bool SoundFile::AtEnd() const {
    if (!IsOpen()) return true;
    if (type_ == kOgg) {
        if (!HasOggSupport()) return true;
        // libvorbisfile's queries take no const; they change nothing.
        auto* ogg = const_cast<OggVorbis_File*>(&ogg_);
        const ogg_int64_t total = ov_pcm_total(ogg, -1);
        // Compares the decoder's frame position with the stream's total frames; a total it cannot
        // measure never reports the end.
        return total >= 0 && ov_pcm_tell(ogg) >= total;
    }
    return std::feof(stream_) || ftello(stream_) >= dataOffset_ + static_cast<int64_t>(dataSize_);
}

int32_t SoundFile::Rewind() { return Seek(0); }

// For Ogg the position goes to ov_raw_seek, which counts bytes of the compressed stream, so only 0
// means the same place as for a WAV.
int32_t SoundFile::Seek(int32_t position) {
    if (!IsOpen()) return kNotOpen;
    if (type_ == kOgg) {
        if (!HasOggSupport()) return kNoOggSupport;
        return ov_raw_seek(&ogg_, position) == 0 ? kOk : kBadFile;
    }
    // Clears end-of-file so that AtEnd's feof test does not report the end after a rewind.
    std::clearerr(stream_);
    return fseeko(stream_, static_cast<off_t>(dataOffset_ + position), SEEK_SET) == 0 ? kOk : kBadFile;
}

int32_t SoundFile::Close() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    CloseOgg();
    return kOk;
}

int32_t SoundFile::Reset() {
    FreeData();
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    dataSize_ = 0;
    duration_ = 0.0;
    dataOffset_ = 0;
    format_ = SoundFormat();
    return kOk;
}

// Swapping with an empty vector releases the capacity, which clear() would keep.
void SoundFile::FreeData() { std::vector<uint8_t>().swap(data_); }

void SoundFile::CloseOgg() {
    // oggOpen_ guards ov_clear, so a second call does nothing.
    if (!oggOpen_) return;
    ov_clear(&ogg_);  // closes the stream through CloseStream
    oggOpen_ = false;
    oggInfo_ = nullptr;
}

bool SoundFile::CreateBuffers(uint32_t count) {
    DeleteBuffers();
    std::vector<uint32_t> ids(count, 0);
    // The ids are kept only when CheckedAL reports success, so a failed generation leaves no
    // buffers.
    if (!CheckedAL([&] { alGenBuffers(static_cast<ALsizei>(count), ids.data()); })) return false;
    buffers_ = std::move(ids);
    return true;
}

bool SoundFile::FillBuffer(uint32_t buffer, const uint8_t* bytes, uint32_t size) const {
    return CheckedAL([&] {
        // size must be whole frames in alFormat_; the loaders round their splits and chunks down
        // to the block alignment.
        alBufferData(buffer, alFormat_, bytes, static_cast<ALsizei>(size), static_cast<ALsizei>(format_.sampleRate));
    });
}

void SoundFile::DeleteBuffers() {
    // Skips OpenAL entirely for files that never made buffers, such as LoadSound's probe.
    if (buffers_.empty()) return;
    alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    buffers_.clear();
}

}  // namespace Sound
