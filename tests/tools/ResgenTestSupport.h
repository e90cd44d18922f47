#pragma once
// Shared by the tests of the generated Resources tree: where the tree and the
// generator's tables are, the tables as rows of cells, the text rules of the
// game's fixed-width readers, and a reader of the tile-map rendering file
// (whose engine reader is not built yet), written from its layout.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ResgenTest {

// The tree's host path of a file the game names "\Resources\..." or
// "Resources\..." or relative to Resources.
inline std::string TreePath(std::string path) {
    for (const char* prefix : {"\\Resources\\", "Resources\\"})
        if (path.rfind(prefix, 0) == 0) path.erase(0, std::string(prefix).size());
    for (char& c : path)
        if (c == '\\') c = '/';
    return std::string(AMBLE_RESOURCES_TREE) + "/" + path;
}

inline std::string ReadText(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// The rows of one of the generator's tables: column name -> cell.
using Row = std::map<std::string, std::string>;
inline std::vector<Row> ReadTable(const std::string& name) {
    std::vector<Row> rows;
    std::vector<std::string> columns;
    std::istringstream in(ReadText(std::string(AMBLE_RESGEN_DATA) + "/" + name));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = SplitAt(line, '\t');
        if (columns.empty()) {
            columns = cells;
            continue;
        }
        Row row;
        for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i) row[columns[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// Faults of the text rules the game's fixed-width readers need: line feeds
// only, every line ended, no blank before a line end, and no number (a run of
// digits, signs and points) longer than 11 characters. Empty when sound.
inline std::string TextRuleFault(const std::string& text) {
    if (text.empty() || text.back() != '\n') return "the last line is not ended";
    if (text.find('\r') != std::string::npos) return "a carriage return";
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t'))
            return "a blank before the line end at byte " + std::to_string(i);
        run = (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') ? run + 1 : 0;
        if (run > 11) return "a number longer than 11 characters at byte " + std::to_string(i);
    }
    return "";
}

// Reads a fixed-width text file as the game's readers do: labels are skipped
// by their width, numbers run up to their terminator.
class FixedReader {
public:
    explicit FixedReader(std::string text) : text_(std::move(text)) {}
    void Skip(std::size_t n) { at_ += n; }
    void SkipLine() {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        ++at_;
    }
    // The characters before the next `end` (consumed), as an integer.
    long Number(const std::string& ends) {
        std::string digits;
        while (at_ < text_.size() && ends.find(text_[at_]) == std::string::npos) digits += text_[at_++];
        ++at_;
        ok_ = ok_ && !digits.empty() && at_ <= text_.size();
        return std::strtol(digits.c_str(), nullptr, 10);
    }
    bool Ok() const { return ok_ && at_ <= text_.size(); }
    bool AtEnd() const { return at_ >= text_.size(); }

private:
    std::string text_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// A tile-map rendering file: its tile definitions and every placement.
struct Rendering {
    struct Placement {
        long column, row, bankColumn, bankRow;
    };
    long definitions = 0;
    std::vector<Placement> placements;
};

// The layout: labels of 3, 3, 5 and 12 characters before the header
// numbers, an empty line, per definition a title line, "pos:" (4) column
// and row, 5 and the frame count, 11 and the delays, 13 and the frame
// numbers, 4 and ignored numbers, an empty line; then 12 and the count of
// placements, each "(column,row,bank column,bank row)".
inline bool ReadRendering(const std::string& text, Rendering& out) {
    FixedReader r(text);
    for (std::size_t label : {3, 3, 5}) {
        r.Skip(label);
        r.Number("\n");
    }
    r.Skip(12);
    out.definitions = r.Number("\n");
    r.Skip(1);
    for (long k = 0; k < out.definitions && r.Ok(); ++k) {
        r.SkipLine();
        r.Skip(4);
        r.Number(" ");
        r.Number("\n");
        r.Skip(5);
        const long frames = r.Number("\n");
        for (std::size_t label : {11, 13, 4}) {
            r.Skip(label);
            for (long f = 0; f < frames; ++f) r.Number(" \n");
        }
        r.Skip(1);
    }
    r.Skip(12);
    const long count = r.Number("\n");
    for (long i = 0; i < count && r.Ok(); ++i) {
        r.Skip(1);
        Rendering::Placement p;
        p.column = r.Number(",");
        p.row = r.Number(",");
        p.bankColumn = r.Number(",");
        p.bankRow = r.Number(")");
        r.Skip(1);
        out.placements.push_back(p);
    }
    return r.Ok() && r.AtEnd() && static_cast<long>(out.placements.size()) == count;
}

}  // namespace ResgenTest
