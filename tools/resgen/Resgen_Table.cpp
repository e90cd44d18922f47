#include "Resgen_Table.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "../gen_support/GenTable.h"

namespace Resgen {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < -2147483647L || value > 2147483647L) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

bool ParseColour(const std::string& text, Rgba& out) {
    if (text.size() != 8) return false;
    for (int k = 0; k < 4; ++k) {
        unsigned value = 0;
        for (int d = 0; d < 2; ++d) {
            const char c = text[static_cast<std::size_t>(2 * k + d)];
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
            value = value * 16 + digit;
        }
        out[static_cast<std::size_t>(k)] = static_cast<uint8_t>(value);
    }
    return true;
}

Table::Table(const std::string& folder, const std::string& name) : name_(name) {
    const gen::Table table(folder + "/" + name);
    for (std::string_view column : table.Columns()) columns_.emplace_back(column);
    for (const gen::Row& row : table.Rows())
        rows_.push_back(Row{this, row.first.line, std::vector<std::string>(row.second.begin(), row.second.end())});
}

std::size_t Table::ColumnIndex(const std::string& column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == column) return i;
    throw Error(name_ + ": no column \"" + column + "\"");
}

void Table::Row::Fail(const std::string& column, const std::string& what) const {
    throw Error(table->name_ + ":" + std::to_string(line) + ": " + column + ": " + what);
}

const std::string& Table::Row::Text(const std::string& column) const { return cells[table->ColumnIndex(column)]; }

int Table::Row::Int(const std::string& column) const {
    int value;
    if (!ParseInt(Text(column), value)) Fail(column, "not an integer: \"" + Text(column) + "\"");
    return value;
}

double Table::Row::Number(const std::string& column) const {
    double value;
    if (!ParseNumber(Text(column), value)) Fail(column, "not a number: \"" + Text(column) + "\"");
    return value;
}

Rgba Table::Row::Colour(const std::string& column) const {
    Rgba value;
    if (!ParseColour(Text(column), value)) Fail(column, "not a colour RRGGBBAA: \"" + Text(column) + "\"");
    return value;
}

std::array<int, 2> Table::Row::Size(const std::string& column) const {
    const std::vector<std::string> parts = Split(Text(column), 'x');
    std::array<int, 2> size{};
    if (parts.size() != 2 || !ParseInt(parts[0], size[0]) || !ParseInt(parts[1], size[1]) || size[0] <= 0 ||
        size[1] <= 0)
        Fail(column, "not a size WxH: \"" + Text(column) + "\"");
    return size;
}

}  // namespace Resgen
