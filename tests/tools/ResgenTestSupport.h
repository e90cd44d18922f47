#pragma once
// Shared by the tests of the generated Resources tree: where the tree and the
// generator's tables are, the tables as rows of cells, and the text rules of
// the game's fixed-width readers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LevelTables.h"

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
using Row = FloorPlan::Row;
inline std::vector<Row> ReadTable(const std::string& name) {
    return FloorPlan::ReadTable(std::string(AMBLE_RESGEN_DATA) + "/" + name);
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

}  // namespace ResgenTest
