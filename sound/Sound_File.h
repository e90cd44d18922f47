#pragma once
// Sound::SoundFile: one WAV or Ogg Vorbis file turned into PCM for OpenAL.
//
// A sound file is either loaded whole (LoadAll: the PCM in the data buffer,
// then handed to OpenAL buffers by the engine's loaders) or kept open and
// read chunk by chunk into a data buffer of one chunk (Open, SetChunkSize,
// ReadChunk, Rewind) while a streamed source plays it.
//
// The type comes from the last three characters of the name: "WAV" or "OGG"
// in any case. Names are engine paths (backslashes); PAL::ToHostPath maps
// them when the file is opened.
//
// Every operation reports an int32 code: 0 success, kCannotOpen (-1) the file
// cannot be opened or its name is shorter than three characters, kBadFile
// (-2) a bad or unsupported file, kNotOpen (-13) nothing is open,
// kNoOggSupport (-16) no sound engine exists (Ogg decoding is available only
// while one does).
//
// Outside data is bounded: WAV headers are checked field by field (PCM, 8 or
// 16 bits, 1..384,000 Hz, a block alignment that matches the channels), the
// data size is whole frames, and a whole load refuses data that the file
// cannot hold or that would decode to more than kMaxLoadBytes.
#include <vorbis/codec.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Sound {

enum SoundFileCode : int32_t {
    kOk = 0,
    kCannotOpen = -1,
    kBadFile = -2,
    kNotOpen = -13,
    kNoOggSupport = -16,
};

// The format record of a sound file: the WAVE format fields (an Ogg stream
// fills the PCM part).
struct SoundFormat {
    int32_t sampleKind = 1;  // 1 plain PCM, 2 extensible PCM
    uint16_t formatTag = 0;  // 1 or 0xFFFE
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlignment = 0;  // bytes per sample frame
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
    uint16_t validBits = 0;
    uint32_t channelMask = 0;
    uint8_t subFormat[16] = {};
};

class SoundFile {
public:
    enum Type : int32_t { kWav = 0, kOgg = 1 };
    static constexpr uint32_t kMaxSampleRate = 384000;
    // A whole load (static sound) decodes at most this many bytes.
    static constexpr uint32_t kMaxLoadBytes = 64u << 20;

    SoundFile() = default;
    // Deletes the OpenAL buffers and closes whatever is open.
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // The type of a name: 0 WAV, 1 Ogg; kCannotOpen for fewer than three
    // characters, kBadFile for any other extension.
    static int32_t TypeOf(const std::string& name, int32_t& type);

    // Ogg support: each live sound engine holds it once (Acquire in its
    // constructor, Release in its destructor); Ogg operations give
    // kNoOggSupport while no engine holds it.
    static void AcquireOggSupport();
    static void ReleaseOggSupport();

    // A function called at the start of every ReadChunk, on the calling
    // thread (null: none). Tests hold a decode with it.
    using ChunkObserver = void (*)(const SoundFile& file);
    static void SetChunkObserver(ChunkObserver observer);
    static bool HasOggSupport();

    // Opens the file and reads its format; the read position is the start of
    // the sound data. A failure leaves the object reset and closed.
    int32_t Open(const std::string& name);
    // Opens the file and reads the whole sound into the data buffer, then
    // closes it. The data size is then the bytes read.
    int32_t LoadAll(const std::string& name);
    // Allocates a data buffer of one chunk (bytes, whole frames) for ReadChunk.
    void SetChunkSize(uint32_t bytes);
    // Fills the data buffer with the next chunk. bytesRead is the chunk's
    // size: 0 at the end of the data and on every failure.
    int32_t ReadChunk(int32_t& bytesRead);
    // No sound data is left to read: the read position is at the end of the
    // data, or the file ended before it. True when nothing is open.
    bool AtEnd() const;
    // Back to the start of the sound data.
    int32_t Rewind();
    // To `position` bytes into the sound data (used with 0).
    int32_t Seek(int32_t position);
    // Closes an open file; keeps the format and the buffers. Returns 0.
    int32_t Close();
    // Frees the data buffer, closes a WAV stream and zeroes the format, sizes
    // and duration (an Ogg stream and the name are left alone). Returns 0.
    int32_t Reset();

    bool IsOpen() const { return stream_ != nullptr || oggOpen_; }
    int32_t GetType() const { return type_; }
    const SoundFormat& GetFormat() const { return format_; }
    const std::string& GetFileName() const { return name_; }
    double GetDuration() const { return duration_; }
    uint32_t GetDataSize() const { return dataSize_; }
    const uint8_t* GetData() const { return data_.empty() ? nullptr : data_.data(); }
    // Drops the data buffer (OpenAL keeps its own copy of loaded data).
    void FreeData();
    // The OpenAL format chosen by Open (an AL_FORMAT_* value).
    int32_t GetALFormat() const { return alFormat_; }
    uint32_t GetChunkSize() const { return chunkSize_; }

    // OpenAL buffers owned by the file.
    const std::vector<uint32_t>& GetBuffers() const { return buffers_; }
    // Generates `count` buffers; false (and none kept) on an OpenAL error.
    bool CreateBuffers(uint32_t count);
    // Fills one of the file's buffers with PCM in the file's format; false on
    // an OpenAL error.
    bool FillBuffer(uint32_t buffer, const uint8_t* bytes, uint32_t size) const;

    float GetSplitFraction() const { return splitFraction_; }
    void SetSplitFraction(float fraction) { splitFraction_ = fraction; }

    // Reorders the samples of whole 6-channel frames from the decoder's
    // order to OpenAL's: positions 0..5 receive old samples 0, 2, 1, 5, 3, 4.
    static void ReorderSixChannels(uint8_t* bytes, std::size_t size);

private:
    int32_t OpenOgg(const std::string& name);
    int32_t OpenWav(const std::string& name);
    // Walks the RIFF chunks; kOk when both "fmt " and "data" were found.
    int32_t ReadWavChunks();
    int32_t ChooseALFormat();
    // Decodes up to `size` bytes into `out`; the bytes decoded.
    std::size_t DecodeOgg(uint8_t* out, std::size_t size);
    void CloseOgg();
    void DeleteBuffers();

    int32_t type_ = kWav;
    SoundFormat format_;
    std::vector<uint8_t> data_;
    uint32_t dataSize_ = 0;
    double duration_ = 0.0;
    std::FILE* stream_ = nullptr;
    int64_t dataOffset_ = 0;
    OggVorbis_File ogg_{};
    vorbis_info* oggInfo_ = nullptr;
    bool oggOpen_ = false;  // ogg_ holds an open stream (ov_clear owes it)
    std::string name_;
    int32_t alFormat_ = 0;
    std::vector<uint32_t> buffers_;
    uint32_t chunkSize_ = 0;
    float splitFraction_ = 0.0f;
};

}  // namespace Sound
