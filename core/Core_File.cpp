/*
 * Implements the little-endian scalar codec, the object table shared by WriteObject and
 * ReadObject, and two byte sources: an in-memory buffer and a stdio file. Scalars pass through
 * Encode and Decode one byte at a time, and floats pass as their bit patterns. An object gets an
 * id from a per-stream counter on its first write. Later writes and reads of the same object carry
 * only its name and id, which idOf_ and indexOf_ resolve through objects_. Lengths and counts are
 * checked against BytesLeft before anything is allocated, so corrupt input fails the file.
 */
#include "Core_File.h"

#include <cstring>
#include <limits>

#include "Core_ClassRegistry.h"
#include "PAL_File.h"
#include "PAL_Path.h"

namespace Core {

namespace {
template <class T>
void Encode(uint8_t* out, T v) {
    // Byte i holds bits 8i to 8i+7, lowest first: the uint16 0x1234 is written as 0x34, 0x12.
    for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
template <class T>
T Decode(const uint8_t* in) {
    T v = 0;
    // Each byte is cast to T before the shift; otherwise it would be promoted to int, and shifts
    // of 32 bits or more for 64-bit values would not fit.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(in[i]) << (8 * i);
    return v;
}
}  // namespace

void File::WriteUInt16(uint16_t v) {
    uint8_t b[2];
    Encode(b, v);
    Write(b, 2);
}
void File::WriteUInt32(uint32_t v) {
    uint8_t b[4];
    Encode(b, v);
    Write(b, 4);
}
void File::WriteUInt64(uint64_t v) {
    uint8_t b[8];
    Encode(b, v);
    Write(b, 8);
}
void File::WriteFloat(float v) {
    uint32_t bits;
    // memcpy moves the float's bit pattern unchanged, without breaking aliasing rules, so it
    // travels as a little-endian uint32.
    std::memcpy(&bits, &v, 4);
    WriteUInt32(bits);
}
void File::WriteDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    WriteUInt64(bits);
}

uint8_t File::ReadUInt8() {
    uint8_t v = 0;
    Read(&v, 1);
    return v;
}
uint16_t File::ReadUInt16() {
    uint8_t b[2];
    Read(b, 2);
    return Decode<uint16_t>(b);
}
uint32_t File::ReadUInt32() {
    uint8_t b[4];
    Read(b, 4);
    return Decode<uint32_t>(b);
}
uint64_t File::ReadUInt64() {
    uint8_t b[8];
    Read(b, 8);
    return Decode<uint64_t>(b);
}
float File::ReadFloat() {
    uint32_t bits = ReadUInt32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
double File::ReadDouble() {
    uint64_t bits = ReadUInt64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

bool File::ReadCount(int32_t& count, std::size_t minBytesEach, int32_t limit) {
    int32_t n = ReadInt32();
    // failed_ is checked after the read, so a truncated count (zero-filled to 0) fails instead of
    // passing as empty. Dividing BytesLeft avoids an overflowing multiply: with 10 bytes left and
    // 4 bytes each, n up to 2 passes and 3 fails.
    bool ok = !failed_ && n >= 0 && n <= limit &&
              (minBytesEach == 0 || static_cast<std::size_t>(n) <= BytesLeft() / minBytesEach);
    if (!ok) {
        failed_ = true;
        count = 0;
        return false;
    }
    count = n;
    return true;
}

void File::WriteObject(Object* object) {
    if (!object) {
        WriteUInt8(0);
        return;
    }
    WriteUInt8(1);
    const char* name = object->GetClassName();
    auto it = idOf_.find(object);
    // An object already in the table is written as its name and id only, without Save data, so
    // shared references and cycles are written once.
    if (it != idOf_.end()) {
        WriteString(*this, name);
        WriteInt32(it->second);
        return;
    }
    // Ids start at 1 in each stream.
    int32_t id = ++idCounter_;
    if (object->GetRefCount() > 0) held_.emplace_back(object);
    // The object is entered in the table before Save runs, so a reference back to it from inside
    // its own Save is written as a back reference and does not recurse.
    objects_.emplace_back(id, object);
    idOf_.emplace(object, id);
    indexOf_.emplace(id, objects_.size() - 1);
    WriteString(*this, name);
    WriteInt32(id);
    object->Save(*this);
}

Object* File::ReadObject() {
    if (ReadUInt8() == 0) return nullptr;
    std::string name;
    ReadString(*this, name);
    int32_t id = ReadInt32();
    // The failure check comes after the name and id are read, so a truncated reference gives null.
    if (failed_) return nullptr;
    auto it = indexOf_.find(id);
    if (it != indexOf_.end()) {
        Object* known = objects_[it->second].second;
        // A known id whose entry is null (an unknown class read earlier) gives null without a name
        // check.
        if (known && name != known->GetClassName()) {
            failed_ = true;
            return nullptr;
        }
        return known;
    }
    // The depth bound limits recursion through nested Load calls on deep or hostile input.
    if (depth_ >= kMaxObjectDepth) {
        failed_ = true;
        return nullptr;
    }
    Object* object = ClassRegistry::Create(name);
    // The id is recorded even when Create gives null, so later references to that id resolve to
    // null without another Create.
    objects_.emplace_back(id, object);
    indexOf_.emplace(id, objects_.size() - 1);
    if (object) {
        held_.emplace_back(object);
        // The object is entered before Load, so references back to it inside its own Load resolve
        // to it.
        idOf_.emplace(object, id);
        // depth_ counts only nesting, not siblings: it goes up around each Load and back down
        // after it.
        ++depth_;
        object->Load(*this);
        --depth_;
    }
    return object;
}

MemoryFile::MemoryFile(const void* bytes, std::size_t count)
    : bytes_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count) {}

void MemoryFile::Write(const void* bytes, std::size_t count) {
    // Returning early avoids pointer arithmetic on a possibly null source when nothing is written.
    if (count == 0) return;
    const auto* b = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), b, b + count);
}

bool MemoryFile::Read(void* destination, std::size_t count) {
    // Clamped to what is left. Example: with 3 bytes left, a read of 4 copies 3, zero-fills 1 and
    // fails.
    std::size_t n = count <= BytesLeft() ? count : BytesLeft();
    if (n) std::memcpy(destination, bytes_.data() + position_, n);
    position_ += n;
    if (n < count) {
        std::memset(static_cast<uint8_t*>(destination) + n, 0, count - n);
        failed_ = true;
        return false;
    }
    return true;
}

bool MemoryFile::Skip(std::size_t count) {
    if (count > BytesLeft()) {
        // Moving to the end makes every later read fail too.
        position_ = bytes_.size();
        failed_ = true;
        return false;
    }
    position_ += count;
    return true;
}

DiskFile::DiskFile(const std::string& path, int mode) {
    // Any other mode leaves file_ null, so every read and write fails.
    if (mode != ReadMode && mode != WriteMode) return;
    const std::string hostPath = PAL::ToHostPath(path);
    file_ = mode == ReadMode ? PAL::OpenRegularFileStream(hostPath) : std::fopen(hostPath.c_str(), "wb");
    // The size is measured once at open, and only in read mode. In write mode size_ stays 0, so
    // BytesLeft is 0. A negative ftell also gives 0.
    if (file_ && mode == ReadMode && std::fseek(file_, 0, SEEK_END) == 0) {
        long end = std::ftell(file_);
        size_ = end > 0 ? static_cast<std::size_t>(end) : 0;
        std::fseek(file_, 0, SEEK_SET);
    }
}

DiskFile::~DiskFile() {
    if (file_) std::fclose(file_);
}

void DiskFile::Write(const void* bytes, std::size_t count) {
    if (!file_) {
        failed_ = true;
        return;
    }
    if (count && std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
}

bool DiskFile::Read(void* destination, std::size_t count) {
    // position_ counts only the bytes actually read, so BytesLeft stays accurate after a short
    // read.
    std::size_t n = file_ ? std::fread(destination, 1, count, file_) : 0;
    position_ += n;
    if (n < count) {
        std::memset(static_cast<uint8_t*>(destination) + n, 0, count - n);
        failed_ = true;
        eof_ = true;
        return false;
    }
    return true;
}

// The size read at the open bounds the count, so it fits the offset.
bool DiskFile::Skip(std::size_t count) {
    if (!file_ || count > BytesLeft() || std::fseek(file_, static_cast<long>(count), SEEK_CUR) != 0) {
        failed_ = true;
        eof_ = true;
        return false;
    }
    position_ += count;
    return true;
}

std::size_t DiskFile::BytesLeft() const { return position_ < size_ ? size_ - position_ : 0; }

// Unlike HasFailed, this also reports an unopened file, end of file, and errors from the stdio
// stream itself.
bool DiskFile::Failed() const { return !file_ || failed_ || eof_ || std::ferror(file_); }

bool DiskFile::Flush() { return file_ && std::fflush(file_) == 0 && !std::ferror(file_); }

File& WriteString(File& file, const std::string& text) {
    // An oversized text fails the file but still writes length 0, so a reader sees an empty string
    // in the right place.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        file.SetFailed();
        file.WriteInt32(0);
        return file;
    }
    file.WriteInt32(static_cast<int32_t>(text.size()));
    if (!text.empty()) file.Write(text.data(), text.size());
    return file;
}

File& ReadString(File& file, std::string& text) {
    int32_t length = file.ReadInt32();
    // A zero-filled length from a truncated stream is caught by the failure check, so text stays
    // unchanged.
    if (file.HasFailed() || length == 0) return file;
    // Checking against BytesLeft before the buffer is built stops a corrupt length from requesting
    // a huge allocation.
    if (length < 0 || static_cast<std::size_t>(length) > file.BytesLeft()) {
        file.SetFailed();
        return file;
    }
    std::string buffer(static_cast<std::size_t>(length), '\0');
    file.Read(&buffer[0], buffer.size());
    text.assign(buffer.c_str());  // ends at the first zero byte
    return file;
}

File& WriteObjectToFile(File& file, Object* object) {
    file.WriteObject(object);
    return file;
}

}  // namespace Core
