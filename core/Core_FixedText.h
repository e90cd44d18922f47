#pragma once
// Fixed-width text files (the tile-map rendering and collision files):
// labels are skipped by their width and never matched, and each number runs
// up to the character that ends it, holding at most 11 characters. Numbers
// convert as atoi and atof do in the "C" locale.
//
//   Core::FixedTextReader in(text);
//   std::string token;
//   if (in.Skip(3) && in.ReadToken("\n", token) == Core::FixedTextReader::kOk) columns = Core::ParseInt(token);
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Core {

class FixedTextReader {
public:
    // A number and the character that ends it take at most 12 characters.
    static constexpr int kMaxNumberLength = 11;

    // Reads the caller's text, which must outlive the reader.
    explicit FixedTextReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return position_ >= text_.size(); }
    std::size_t Left() const { return text_.size() - position_; }

    // False (and at the end) when fewer characters are left.
    bool Skip(std::size_t count);
    // Up to and including the next line feed; false when there is none.
    bool SkipLine();

    enum Result { kOk, kEnd, kTooLong };
    // The characters before the first of `endings`, which is consumed (and
    // stored in `ended` when given). kEnd when the text ends first, kTooLong
    // when no ending follows within kMaxNumberLength characters.
    Result ReadToken(const char* endings, std::string& token, char* ended = nullptr);

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// atoi in the "C" locale, saturated to int32.
int32_t ParseInt(std::string_view token);
// atof in the "C" locale; 0 when nothing converts. Values beyond the float
// range give an infinity of their sign, values too small for it 0.
float ParseFloat(std::string_view token);

// The text as a file opened in text mode reads it: every carriage return
// just before a line feed dropped.
std::string DropCarriageReturnsBeforeLineFeeds(std::string_view text);

// Largest text file ReadTextFile reads (far above any real one).
constexpr long kMaxTextFileSize = 64L * 1024 * 1024;
// The whole file at an engine path, as bytes; false when it cannot be
// opened or read, or is larger than kMaxTextFileSize.
bool ReadTextFile(const std::string& path, std::string& text);

}  // namespace Core
