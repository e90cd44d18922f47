// Fixed-width text: the reader, the number conversions and whole-file reads.
#include "Core_FixedText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PAL_File.h"
#include "PAL_Path.h"

namespace Core {

bool FixedTextReader::Skip(std::size_t count) {
    // A short skip moves to the end, so AtEnd holds afterwards.
    if (Left() < count) {
        position_ = text_.size();
        return false;
    }
    position_ += count;
    return true;
}

bool FixedTextReader::SkipLine() {
    while (!AtEnd()) {
        // The position moves past the line feed, so the next read starts on the next line.
        if (text_[position_++] == '\n') return true;
    }
    return false;
}

FixedTextReader::Result FixedTextReader::ReadToken(const char* endings, std::string& token, char* ended) {
    token.clear();
    // The loop runs kMaxNumberLength + 1 times: up to 11 token characters, then an ending. For
    // "123456789012\n" the 12th character '2' is no ending, so the result is kTooLong.
    for (int i = 0; i <= kMaxNumberLength; ++i) {
        if (AtEnd()) return kEnd;
        const char c = text_[position_++];
        // A zero byte is excluded because strchr would match the string terminator and treat it as
        // an ending.
        if (c != '\0' && std::strchr(endings, c)) {
            if (ended) *ended = c;
            return kOk;
        }
        if (i == kMaxNumberLength) return kTooLong;
        token.push_back(c);
    }
    return kTooLong;
}

namespace {

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')) ++p;
    return p;
}

}  // namespace

int32_t ParseInt(std::string_view token) {
    const char* end = token.data() + token.size();
    const char* p = SkipBlanks(token.data(), end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int64_t value = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        // Stopping just past INT32_MAX + 1 keeps the int64 from overflowing on long digit runs,
        // while "-2147483648" still gives exactly INT32_MIN.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

float ParseFloat(std::string_view token) {
    const char* end = token.data() + token.size();
    const char* p = SkipBlanks(token.data(), end);
    // from_chars rejects a leading '+' but accepts '-', so only '+' is skipped here.
    if (p < end && *p == '+') ++p;
    double value = 0.0;
    std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    // On out-of-range input, a '-' right after the exponent mark means underflow and gives 0;
    // otherwise the result is an infinity of the mantissa's sign. Example: "1e-400" gives 0, and
    // "-1e400" gives -infinity.
    if (r.ec == std::errc::result_out_of_range) {
        const char* e = p;
        while (e < end && *e != 'e' && *e != 'E') ++e;
        const bool tiny = e + 1 < end && e[1] == '-';
        if (tiny) return 0.0f;
        return p < end && *p == '-' ? -HUGE_VALF : HUGE_VALF;
    }
    if (r.ec != std::errc()) return 0.0f;
    // Doubles beyond the float range become infinities, avoiding an out-of-range float conversion.
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}

std::string DropCarriageReturnsBeforeLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A carriage return not followed by a line feed is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

bool ReadTextFile(const std::string& path, std::string& text) {
    std::FILE* file = PAL::OpenRegularFileStream(PAL::ToHostPath(path));
    if (!file) return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // The size is bounded before resize, so an oversized or unmeasurable file allocates
        // nothing.
        if (size >= 0 && size <= kMaxTextFileSize && std::fseek(file, 0, SEEK_SET) == 0) {
            text.resize(static_cast<std::size_t>(size));
            // An empty file counts as read without calling fread.
            ok = size == 0 || std::fread(&text[0], 1, text.size(), file) == text.size();
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace Core
