// The layer collision file reader (the format is in the header) and the
// layer's use of it.
#include "Orvane_LayerCollisionFile.h"

#include <charconv>
#include <cmath>
#include <string>

#include "Core_FixedText.h"
#include "Lua_Arguments.h"
#include "Orvane_Layer.h"

namespace Orvane {

namespace {

// The fields of the text, in order. Every read first skips whitespace; a
// failed read leaves the position where it was.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool Word() {
        SkipSpace();
        const char* start = at_;
        while (at_ < end_ && !IsSpace(*at_)) ++at_;
        return at_ != start;
    }

    bool Count(int32_t& value) {
        SkipSpace();
        SkipPlus();
        const auto result = std::from_chars(at_, end_, value);
        return Took(result);
    }

    bool Unsigned(uint32_t& value) {
        SkipSpace();
        SkipPlus();
        if (at_ < end_ && *at_ == '-') return false;
        const auto result = std::from_chars(at_, end_, value);
        return Took(result);
    }

    // A finite decimal float.
    bool Number(float& value) {
        SkipSpace();
        SkipPlus();
        const auto result = std::from_chars(at_, end_, value, std::chars_format::general);
        return Took(result) && std::isfinite(value);
    }

    bool Separator() {
        SkipSpace();
        if (at_ == end_) return false;
        ++at_;
        return true;
    }

    // A number followed by its separator.
    bool NumberThen(float& value) { return Number(value) && Separator(); }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void SkipSpace() {
        while (at_ < end_ && IsSpace(*at_)) ++at_;
    }
    // A sign the formatted reading accepts and from_chars does not; a sign
    // followed by another sign is no number.
    void SkipPlus() {
        if (end_ - at_ >= 2 && at_[0] == '+' && at_[1] != '-' && at_[1] != '+') ++at_;
    }
    bool Took(const std::from_chars_result& result) {
        if (result.ec != std::errc()) return false;
        at_ = result.ptr;
        return true;
    }

    const char* at_;
    const char* end_;
};

// z: truncated toward zero to an int32 (wrapping, never an undefined
// conversion), then its low 8 bits.
uint8_t ZByte(float z) { return static_cast<uint8_t>(Script::TruncateToInt32(z) & 0xFF); }

// A label and a count; a count of 0 or less reads as none.
bool ReadHeader(FieldReader& reader, int32_t& count) {
    if (!reader.Word() || !reader.Count(count)) return false;
    if (count < 0) count = 0;
    return true;
}

// The records of one kind; false when reading stops.
template <class ReadRecord>
bool ReadRecords(FieldReader& reader, ReadRecord readRecord) {
    int32_t count = 0;
    if (!ReadHeader(reader, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!readRecord()) return false;
    }
    return true;
}

// The layer's shapes: a shape the collision engine refuses (a full table)
// stops the reading.
class LayerSink : public LayerCollisionSink {
public:
    explicit LayerSink(Layer& layer) : layer_(layer) {}
    bool AddSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t z, uint32_t userId) override {
        return layer_.AddStaticLineSegment(a, b, z, userId) != 0;
    }
    bool AddCircle(const Math::Vector2D& center, float radius, uint8_t z, uint32_t userId) override {
        return layer_.AddStaticCircle(center, radius, z, userId) != 0;
    }

private:
    Layer& layer_;
};

}  // namespace

void ReadLayerCollisionText(std::string_view text, LayerCollisionSink& sink) {
    FieldReader reader(text);
    const bool segmentsRead = ReadRecords(reader, [&] {
        float x1, y1, x2, y2, z;
        uint32_t userId;
        if (!reader.NumberThen(x1) || !reader.NumberThen(y1) || !reader.NumberThen(x2) || !reader.NumberThen(y2) ||
            !reader.NumberThen(z) || !reader.Unsigned(userId)) {
            return false;
        }
        return sink.AddSegment(Math::Vector2D(x1, y1), Math::Vector2D(x2, y2), ZByte(z), userId);
    });
    if (!segmentsRead) return;
    ReadRecords(reader, [&] {
        float x, y, radius, z;
        uint32_t userId;
        if (!reader.NumberThen(x) || !reader.NumberThen(y) || !reader.NumberThen(radius) || !reader.NumberThen(z) ||
            !reader.Unsigned(userId)) {
            return false;
        }
        if (radius < 0.0f) return true;  // no circle, but the record was read
        return sink.AddCircle(Math::Vector2D(x, y), radius, ZByte(z), userId);
    });
}

void Layer::ReadInformation_StaticCollision(const std::string& path) {
    std::string text;
    if (!Core::ReadTextFile(path, text)) return;
    LayerSink sink(*this);
    ReadLayerCollisionText(text, sink);
}

}  // namespace Orvane
