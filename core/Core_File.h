#pragma once
// Binary little-endian streams with object-graph serialisation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core_Object.h"

namespace Core {

class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File() = default;

    virtual void Write(const void* bytes, std::size_t count) = 0;
    // Reads count bytes. A short read zero-fills the rest of the destination,
    // marks the file failed and returns false.
    virtual bool Read(void* destination, std::size_t count) = 0;
    // Bytes that remain to be read; counts read from a stream are bounded by it.
    virtual std::size_t BytesLeft() const = 0;
    // Passes over count bytes as a Read would, without reading them. Fewer
    // bytes left fail the file and give false.
    virtual bool Skip(std::size_t count) = 0;

    // Object reference: presence byte; then class name (string form) and the
    // per-file id; the object's own Save data follow on its first occurrence.
    // The stream holds a count on every counted object it has written until
    // it is destroyed: objects are known by address, and a freed object's
    // address given to a new one would otherwise be written as a back
    // reference. An object written at count 0 (a member or a local) belongs
    // to whoever made it; the stream never takes it over.
    virtual void WriteObject(Object* object);
    // The object, the object read earlier under the same id, or null (null
    // written, unknown class, or a known id under another class name, which
    // also fails the file). The stream holds a count on every object it
    // creates until it is destroyed, so objects nobody took are freed with it;
    // callers keep theirs through a Ref.
    virtual Object* ReadObject();

    // A read ran past the end, a length was out of range, or the stream broke.
    bool HasFailed() const { return failed_; }
    void SetFailed() { failed_ = true; }

    // Little-endian scalars.
    void WriteUInt8(uint8_t v) { Write(&v, 1); }
    void WriteInt8(int8_t v) { WriteUInt8(static_cast<uint8_t>(v)); }
    void WriteBool(bool v) { WriteUInt8(v ? 1 : 0); }
    void WriteUInt16(uint16_t v);
    void WriteInt16(int16_t v) { WriteUInt16(static_cast<uint16_t>(v)); }
    void WriteUInt32(uint32_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    void WriteUInt64(uint64_t v);
    void WriteInt64(int64_t v) { WriteUInt64(static_cast<uint64_t>(v)); }
    void WriteFloat(float v);
    void WriteDouble(double v);

    uint8_t ReadUInt8();
    int8_t ReadInt8() { return static_cast<int8_t>(ReadUInt8()); }
    bool ReadBool() { return ReadUInt8() != 0; }
    uint16_t ReadUInt16();
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint32_t ReadUInt32();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint64_t ReadUInt64();
    int64_t ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }
    float ReadFloat();
    double ReadDouble();

    // Reads an int32 count of elements that occupy at least `minBytesEach`
    // bytes each in the stream. A negative count, one above `limit`, or one
    // the remaining bytes cannot hold fails the file and gives false (count 0).
    bool ReadCount(int32_t& count, std::size_t minBytesEach, int32_t limit = INT32_MAX);

    // Number of objects in the object table (written or read so far).
    std::size_t ObjectCount() const { return objects_.size(); }

    // Objects nested deeper than this inside one ReadObject fail the file.
    static constexpr int kMaxObjectDepth = 1024;

protected:
    bool failed_ = false;

private:
    std::vector<std::pair<int32_t, Object*>> objects_;
    std::vector<Ref<Object>> held_;  // what ReadObject made or WriteObject wrote
    std::unordered_map<const Object*, int32_t> idOf_;
    std::unordered_map<int32_t, std::size_t> indexOf_;
    int32_t idCounter_ = 0;
    int depth_ = 0;
};

// Streams to and from a byte buffer (network messages, snapshots).
class MemoryFile : public File {
public:
    MemoryFile() = default;
    MemoryFile(const void* bytes, std::size_t count);

    void Write(const void* bytes, std::size_t count) override;
    bool Read(void* destination, std::size_t count) override;
    std::size_t BytesLeft() const override { return bytes_.size() - position_; }
    bool Skip(std::size_t count) override;

    const uint8_t* GetData() const { return bytes_.data(); }
    uint8_t* GetData() { return bytes_.data(); }
    // All bytes in the buffer, not only those left to read.
    std::size_t GetSize() const { return bytes_.size(); }
    std::size_t GetReadPosition() const { return position_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::size_t position_ = 0;
    std::vector<uint8_t> bytes_;
};

// Streams to and from a file on disk. Paths are engine paths (backslashes),
// mapped to the host by PAL::ToHostPath.
class DiskFile : public File {
public:
    enum Mode { ReadMode = 0, WriteMode = 1 };
    DiskFile(const std::string& path, int mode);
    ~DiskFile() override;

    void Write(const void* bytes, std::size_t count) override;
    bool Read(void* destination, std::size_t count) override;
    std::size_t BytesLeft() const override;
    bool Skip(std::size_t count) override;
    // True when the file is not open, or the stream hit its end or an error.
    bool Failed() const;
    // Flushes written data; false when the data could not be written.
    bool Flush();

private:
    std::FILE* file_ = nullptr;
    std::size_t size_ = 0;      // size at open (read mode)
    std::size_t position_ = 0;  // bytes read so far
    bool eof_ = false;
};

// String form: int32 length, then the bytes, no terminator.
File& WriteString(File& file, const std::string& text);
// Reads the string form. Length 0 leaves `text` unchanged. A negative length or
// one larger than the bytes left fails the file and leaves `text` unchanged.
// The text ends at its first zero byte.
File& ReadString(File& file, std::string& text);

File& WriteObjectToFile(File& file, Object* object);

// Reads an object reference into a counted reference. An object of another
// type than T gives null and fails the file.
template <class T>
File& ReadCountedReference(File& file, Ref<T>& ref) {
    Object* o = file.ReadObject();
    T* typed = dynamic_cast<T*>(o);
    if (o && !typed) file.SetFailed();
    ref = typed;
    return file;
}

}  // namespace Core
