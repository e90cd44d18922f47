// The table reading and output writing the code generators share: positions
// as file:line, the error that stops a run, tab-separated rows after a header
// line, and an output written whole or not at all. Header only, standard
// library only.
#pragma once

#include <cstdio>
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

// A file's lines, kept for as long as the rows that view them.
struct Lines {
    std::string path;
    std::vector<std::string> lines;
};

inline Lines ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail({path, 0}, "cannot open");
    Lines file{path, {}};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file.lines.push_back(line);
    }
    return file;
}

using Row = std::pair<Where, std::vector<std::string_view>>;

// The rows after the header line (the first line that is not a comment or
// blank), each split at tabs; `header` empty takes any header, `columns` 0
// any count.
inline std::vector<Row> Rows(const Lines& file, std::string_view header, std::size_t columns) {
    std::vector<Row> rows;
    bool sawHeader = false;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        if (line.empty() || line[0] == '#') continue;
        Where where{file.path, static_cast<int>(i + 1)};
        if (!sawHeader) {
            if (!header.empty() && line != header) Fail(where, "expected the header \"" + std::string(header) + "\"");
            sawHeader = true;
            continue;
        }
        std::vector<std::string_view> cells = Split(line, "\t");
        if (columns && cells.size() != columns)
            Fail(where, "expected " + std::to_string(columns) + " tab-separated cells, found " +
                            std::to_string(cells.size()));
        rows.emplace_back(where, std::move(cells));
    }
    if (!sawHeader) Fail({file.path, static_cast<int>(file.lines.size())}, "no header line");
    return rows;
}

// Writes beside the target and renames, so a failed run leaves no partial
// file that a build would take as up to date.
inline void WriteFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            Fail({path, 0}, "cannot write");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        Fail({path, 0}, "cannot write");
    }
}

}  // namespace gen
