#pragma once
// The one reader of session payloads that come from the wire: every field is
// taken only when the bytes for it lie inside the payload. A read past the
// end, or a text whose zero byte is missing or lies beyond its cap, fails the
// reader; a failed reader gives zeros and empty texts from then on, so a
// parser checks Failed() once, after its last field. WireWriter builds the
// same encodings (int32 little-endian, bytes, zero-terminated text) into a
// byte buffer that keeps its capacity.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane {

class WireReader {
public:
    WireReader(const uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

    int32_t Int32() {
        if (failed_ || Remaining() < 4) {
            failed_ = true;
            return 0;
        }
        const uint8_t* b = data_ + position_;
        position_ += 4;
        return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                    static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    uint8_t Byte() {
        const uint8_t* b = Bytes(1);
        return b ? b[0] : 0;
    }
    // The next n bytes (in place), or null when fewer remain.
    const uint8_t* Bytes(std::size_t n) {
        if (failed_ || n > Remaining()) {
            failed_ = true;
            return nullptr;
        }
        const uint8_t* b = data_ + position_;
        position_ += n;
        return b;
    }
    // A zero-terminated text of at most maxBytes characters; its zero byte
    // must lie inside the payload.
    std::string CText(std::size_t maxBytes) {
        if (failed_) return std::string();
        const std::size_t window = Remaining() < maxBytes + 1 ? Remaining() : maxBytes + 1;
        const void* zero = window ? std::memchr(data_ + position_, 0, window) : nullptr;
        if (!zero) {
            failed_ = true;
            return std::string();
        }
        const std::size_t length = static_cast<const uint8_t*>(zero) - (data_ + position_);
        std::string text(reinterpret_cast<const char*>(data_ + position_), length);
        position_ += length + 1;
        return text;
    }
    std::size_t Remaining() const { return failed_ ? 0 : size_ - position_; }
    std::size_t Position() const { return position_; }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

class WireWriter {
public:
    explicit WireWriter(std::vector<uint8_t>& buffer) : bytes_(buffer) { bytes_.clear(); }

    void Int32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 24)};
        Bytes(b, 4);
    }
    void Byte(uint8_t v) { bytes_.push_back(v); }
    void Bytes(const void* data, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    // The characters up to the first zero byte, then one zero byte.
    void CText(const std::string& text) {
        Bytes(text.c_str(), std::strlen(text.c_str()));
        Byte(0);
    }
    const uint8_t* Data() const { return bytes_.data(); }
    int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }

private:
    std::vector<uint8_t>& bytes_;
};

}  // namespace Orvane
