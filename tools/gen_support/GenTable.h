// The one reader of the project's tab-separated tables, shared by the code
// generators, resgen and the tests, and the output writing the generators
// share: positions as file:line, the error that stops a run, rows after a
// header line (Rows), cells found by column name (Table), and an output
// written whole or not at all. Header only, standard library only.
//
// A table: lines starting with '#' and blank lines are comments; the first
// other line is the header, naming the columns; every later line is a row of
// cells separated by tabs. A carriage return ending a line is dropped.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gen {

struct Where {
    std::string file;
    int line = 0;
};

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const Where& where, const std::string& message) {
    throw Error(where.file + ":" + std::to_string(where.line) + ": " + message);
}

inline std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + separator.size());
    }
}

// Letters, digits and underscores, at least one.
inline bool IsName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// ---- Cells

// The longest text a message quotes: a longer cell is cut, so that a damaged
// table cannot make a message of its whole size.
constexpr std::size_t kMaxQuote = 40;

// Text in double quotes as a message shows it: at most kMaxQuote characters
// (then "..."), a tab as \t and anything else outside printable ASCII as '?'.
inline std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text.substr(0, kMaxQuote)) {
        if (c == '\t')
            out += "\\t";
        else
            out += c >= 0x20 && c <= 0x7e ? c : '?';
    }
    return out + (text.size() > kMaxQuote ? "...\"" : "\"");
}

inline bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number, with an optional minus sign, from `lowest` to `highest`
// (whose values take at most nine digits).
inline int Whole(std::string_view cell, const Where& where, const char* what, int lowest, int highest) {
    std::string_view digits = cell.substr(0, 1) == "-" ? cell.substr(1) : cell;
    if (!IsDigits(digits)) Fail(where, std::string(what) + ": expected a whole number, found " + Quote(cell));
    const bool inRange = digits.size() <= 9;  // any bound fits nine digits
    int value = inRange ? std::stoi(std::string(digits)) : 0;
    if (cell[0] == '-') value = -value;
    if (!inRange || value < lowest || value > highest)
        Fail(where, std::string(what) + ": " + Quote(cell) + " lies outside " + std::to_string(lowest) + " to " +
                        std::to_string(highest));
    return value;
}

// The longest number a table may write: the game's fixed-width readers take
// at most 11 characters.
constexpr std::size_t kMaxNumberLength = 11;

namespace cells {

// A bound as a message writes it ("1e+06", "0.5").
inline std::string ShortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The value of a decimal number of at most kMaxNumberLength characters
// (digits, signs, a point, an exponent), finite and from `lowest` to
// `highest`; the conversion is `convert` (strtof or strtod).
template <class Value, class Convert>
Value Decimal(std::string_view cell, const Where& where, const char* what, Value lowest, Value highest,
              Convert convert) {
    if (cell.empty() || cell.size() > kMaxNumberLength)
        Fail(where, std::string(what) + ": expected a number of 1 to 11 characters, found " + Quote(cell));
    const std::string text(cell);
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        if (!ok) Fail(where, std::string(what) + ": " + Quote(text) + " is not a number");
    }
    char* end = nullptr;
    const Value value = convert(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        Fail(where, std::string(what) + ": " + Quote(text) + " is not a finite number");
    if (value < lowest || value > highest)
        Fail(where, std::string(what) + ": " + Quote(text) + " lies outside " + ShortNumber(lowest) + " to " +
                        ShortNumber(highest));
    return value;
}

}  // namespace cells

// A number of a table: a finite 32-bit float, and the C++ literal of the
// text the table wrote ("724.264f", "0.0f").
struct TableFloat {
    float value;
    std::string literal;
};

// A finite 32-bit float from `lowest` to `highest`, as written.
inline TableFloat ReadFloat(std::string_view cell, const Where& where, const char* what, float lowest, float highest) {
    const float value = cells::Decimal<float>(cell, where, what, lowest, highest,
                                              [](const char* text, char** end) { return std::strtof(text, end); });
    std::string literal(cell);
    if (literal.find_first_of(".eE") == std::string::npos) literal += ".0";
    return {value, literal + "f"};
}

inline std::string FloatText(std::string_view cell, const Where& where, const char* what, float lowest, float highest) {
    return ReadFloat(cell, where, what, lowest, highest).literal;
}

// A finite number from `lowest` to `highest`, read as a double.
inline double Number(std::string_view cell, const Where& where, const char* what, double lowest, double highest) {
    return cells::Decimal<double>(cell, where, what, lowest, highest,
                                  [](const char* text, char** end) { return std::strtod(text, end); });
}

inline bool Flag(std::string_view cell, const Where& where, const char* what) {
    if (cell == "0") return false;
    if (cell == "1") return true;
    Fail(where, std::string(what) + ": expected 0 or 1, found " + Quote(cell));
}

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour of N bytes in hexadecimal, two digits each ("RRGGBB" for 3,
// "RRGGBBAA" for 4).
template <std::size_t N>
std::array<uint8_t, N> HexColour(std::string_view cell, const Where& where, const char* what) {
    std::array<uint8_t, N> bytes{};
    bool ok = cell.size() == 2 * N;
    for (std::size_t i = 0; ok && i < N; ++i) {
        const int high = HexDigit(cell[2 * i]), low = HexDigit(cell[2 * i + 1]);
        ok = high >= 0 && low >= 0;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    if (!ok)
        Fail(where, std::string(what) + ": expected " + (N == 3 ? "RRGGBB" : "RRGGBBAA") + " in hexadecimal, found " +
                        Quote(cell));
    return bytes;
}

// Text as a C++ string literal; only printable ASCII passes.
inline std::string Quoted(std::string_view text, const Where& where) {
    std::string out = "\"";
    for (char c : text) {
        if (c < 0x20 || c > 0x7e) Fail(where, "a character outside printable ASCII");
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// ---- Tables

// Some editors start a UTF-8 file with these three bytes; no table has them.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Fails when a file's text begins with the byte order mark.
inline void RefuseByteOrderMark(std::string_view text, const std::string& path) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        Fail({path, 1}, "starts with a UTF-8 byte order mark: save the file as plain UTF-8 without one");
}

// A file's lines, kept for as long as the rows that view them; `path` is
// the name its messages give.
struct Lines {
    std::string path;
    std::vector<std::string> lines;
};

// The file at `path`; its messages name it `shownAs` (the table's name),
// or by its path when that is empty.
inline Lines ReadLines(const std::string& path, const std::string& shownAs = {}) {
    Lines file{shownAs.empty() ? path : shownAs, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(file.path + ": cannot open");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file.lines.push_back(line);
    }
    if (!file.lines.empty()) RefuseByteOrderMark(file.lines[0], file.path);
    return file;
}

// The line a message about a whole file gives: its last, and 1 for an
// empty file.
inline int LastLine(const Lines& file) { return std::max(1, static_cast<int>(file.lines.size())); }

using Row = std::pair<Where, std::vector<std::string_view>>;

// Rows that must have as many cells as the header has columns.
constexpr std::size_t kHeaderColumns = static_cast<std::size_t>(-1);

// A table's header line split at tabs, and the rows after it.
struct Sheet {
    Where headerWhere;  // the header line
    std::vector<std::string_view> header;
    std::vector<Row> rows;
};

// The header (the first line that is not a comment or blank) and the rows
// after it, each split at tabs; `header` empty takes any header, `columns`
// 0 any count of cells.
inline Sheet ReadSheet(const Lines& file, std::string_view header, std::size_t columns) {
    Sheet sheet;
    bool sawHeader = false;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        if (line.empty() || line[0] == '#') continue;
        Where where{file.path, static_cast<int>(i + 1)};
        if (!sawHeader) {
            if (!header.empty() && line != header)
                Fail(where, "expected the header \"" + std::string(header) + "\", found " + Quote(line));
            sheet.headerWhere = where;
            sheet.header = Split(line, "\t");
            if (columns == kHeaderColumns) columns = sheet.header.size();
            sawHeader = true;
            continue;
        }
        std::vector<std::string_view> cells = Split(line, "\t");
        if (columns && cells.size() != columns)
            Fail(where,
                 "expected " + std::to_string(columns) + " tab-separated cells, found " + std::to_string(cells.size()));
        sheet.rows.emplace_back(where, std::move(cells));
    }
    if (!sawHeader) Fail({file.path, LastLine(file)}, "no header line");
    return sheet;
}

// The index of a column of the sheet's header; fails at the header line
// when it has none of that name.
inline std::size_t ColumnOf(const Sheet& sheet, std::string_view name) {
    for (std::size_t i = 0; i < sheet.header.size(); ++i)
        if (sheet.header[i] == name) return i;
    Fail(sheet.headerWhere, "no column " + Quote(name));
}

inline std::vector<Row> Rows(const Lines& file, std::string_view header, std::size_t columns) {
    return ReadSheet(file, header, columns).rows;
}

// A table read whole, its cells found by column name: every row has exactly
// one cell per column of the header. The rows view the table's lines, so a
// table is never copied.
class Table {
public:
    // `header` empty takes any header.
    explicit Table(const std::string& path, std::string_view header = {})
        : file_(ReadLines(path)), sheet_(ReadSheet(file_, header, kHeaderColumns)) {}
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& Path() const { return file_.path; }
    const std::vector<std::string_view>& Columns() const { return sheet_.header; }
    const std::vector<Row>& Rows() const { return sheet_.rows; }

    // The index of a column; fails at the header line when the header has
    // none of that name.
    std::size_t Column(std::string_view name) const { return ColumnOf(sheet_, name); }
    std::string_view Cell(const Row& row, std::string_view column) const { return row.second[Column(column)]; }

    // Stops the run at a row's cell: "file:line: column: what".
    [[noreturn]] static void Fail(const Row& row, std::string_view column, const std::string& what) {
        gen::Fail(row.first, std::string(column) + ": " + what);
    }

private:
    Lines file_;
    Sheet sheet_;
};

// Writes every file beside its target, then renames them all: a failed
// run leaves no partial file that a build would take as up to date, and
// no output of this run beside an old one of the last.
inline void WriteFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    const auto removeTemporaries = [&files] {
        for (const auto& file : files) std::remove((file.first + ".tmp").c_str());
    };
    for (const auto& [path, text] : files) {
        std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            removeTemporaries();
            Fail({path, 0}, "cannot write");
        }
    }
    for (const auto& file : files) {
        if (std::rename((file.first + ".tmp").c_str(), file.first.c_str()) != 0) {
            removeTemporaries();
            Fail({file.first, 0}, "cannot write");
        }
    }
}

inline void WriteFile(const std::string& path, const std::string& text) { WriteFiles({{path, text}}); }

}  // namespace gen
