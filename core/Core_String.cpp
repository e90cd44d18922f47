/*
 * Implements the byte-string helpers declared in the header: bounds-checked substring and erase,
 * trimming, splitting and number formatting. Every position-and-count check goes through IsRange,
 * so a bad range gives an empty result or leaves the string alone instead of reaching
 * std::string's throwing paths. The three number formatters share one snprintf helper that formats
 * into a stack buffer first and retries at the exact length only when the text is longer.
 */
#include "Core_String.h"

#include <algorithm>
#include <cstdio>

namespace Core {

namespace {

bool InSet(char c, const std::vector<char>& set) { return std::find(set.begin(), set.end(), c) != set.end(); }

// `count` > 0 bytes from `pos` all lie inside `s`.
bool IsRange(const std::string& s, std::size_t pos, std::size_t count) {
    // Checking pos < size first makes size - pos safe to compute, and comparing count with it
    // avoids the overflow pos + count could hit with a huge count; e.g. size 5, pos 3: count 2
    // passes, count 3 fails.
    return count > 0 && pos < s.size() && count <= s.size() - pos;
}

// printf-style formatting of one value. Text that does not fit the usual
// 64-character buffer is formatted again at its full length.
template <class T>
std::string Format(const char* format, T value) {
    char buffer[64];
    // snprintf returns the length the whole text needs, not what it wrote, so n of 64 or more
    // means the buffer cut it short.
    int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
    // The extra byte takes the terminator snprintf always writes; the resize below drops it again.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, value);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace

bool IsNewLine(const std::string& s) { return s.size() == 1 && s[0] == '\n'; }

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Substring(const std::string& s, std::size_t pos, std::size_t count) {
    return IsRange(s, pos, count) ? s.substr(pos, count) : std::string();
}

std::string SubstringFrom(const std::string& s, std::size_t pos) {
    return pos < s.size() ? s.substr(pos) : std::string();
}

void EraseRange(std::string& s, std::size_t pos, std::size_t count) {
    if (IsRange(s, pos, count)) s.erase(pos, count);
}

void TrimRight(std::string& s, const std::vector<char>& set) {
    if (s.empty() || set.empty()) return;
    std::size_t end = s.size();
    while (end > 0 && InSet(s[end - 1], set)) --end;
    s.resize(end);
}

void Split(const std::string& text, const std::vector<char>& delimiters, std::vector<std::string>& pieces,
           bool keepDelimiters) {
    pieces.clear();
    if (delimiters.empty() || text.empty()) return;
    std::string current;
    for (char c : text) {
        if (InSet(c, delimiters)) {
            // A run of delimiters finds current empty and flushes nothing, which is how empty
            // pieces are kept out; e.g. "a,,b" split at ',' gives "a", "b", or "a", ",", ",", "b"
            // with keepDelimiters.
            if (!current.empty()) {
                pieces.push_back(current);
                current.clear();
            }
            if (keepDelimiters) pieces.emplace_back(1, c);
        } else {
            current.push_back(c);
        }
    }
    // The last piece has no delimiter after it and would be lost without this flush.
    if (!current.empty()) pieces.push_back(current);
}

std::string IntToString(int32_t value) { return Format("%i", static_cast<int>(value)); }

std::string FloatToString(float value) { return Format("%f", static_cast<double>(value)); }

std::string DoubleToString(double value) { return Format("%.16lf", value); }

std::string GetFileName(const std::string& path) {
    // Only a backslash separates; a forward slash stays part of the name.
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::u16string ToWideString(const std::string& s) {
    std::u16string wide;
    wide.reserve(s.size());
    for (char c : s) wide.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
    return wide;
}

}  // namespace Core
