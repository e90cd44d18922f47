#pragma once
// Free functions on the engine's byte strings. Positions and counts are byte
// indices.
#include <cstdint>
#include <string>
#include <vector>

namespace Core {

// True when `s` is exactly one line feed.
bool IsNewLine(const std::string& s);
bool StartsWith(const std::string& s, const std::string& prefix);
// Byte-exact: case matters.
bool EndsWith(const std::string& s, const std::string& suffix);
// `count` bytes from `pos` when they all lie inside `s` (and count > 0); else "".
std::string Substring(const std::string& s, std::size_t pos, std::size_t count);
// The bytes from `pos` on when `pos` lies inside `s`; else "".
std::string SubstringFrom(const std::string& s, std::size_t pos);
// Removes `count` bytes from `pos` when they all lie inside `s`; else nothing.
void EraseRange(std::string& s, std::size_t pos, std::size_t count);
// Removes the trailing bytes that are in `set`.
void TrimRight(std::string& s, const std::vector<char>& set);
// Splits at any of the delimiter bytes. Empty pieces never appear; with
// `keepDelimiters` every delimiter becomes a one-byte piece in its place.
void Split(const std::string& text, const std::vector<char>& delimiters, std::vector<std::string>& pieces,
           bool keepDelimiters);

std::string IntToString(int32_t value);    // "%i"
std::string FloatToString(float value);    // "%f" of the value as a double
std::string DoubleToString(double value);  // "%.16lf"

// The bytes after the last backslash; the whole path when there is none.
std::string GetFileName(const std::string& path);

// Each byte widened on its own as a signed value (bytes 128..255 become
// 0xFF80..0xFFFF); no code-page conversion.
std::u16string ToWideString(const std::string& s);

}  // namespace Core
