/*
 * Reads a tab-separated table through the shared gen reader into rows of owned string cells, and
 * answers typed lookups on a row by column name. Each row keeps its file line and a pointer back
 * to its table, so the table must outlive the rows it hands out. Every lookup first finds the
 * column by name: a missing column throws with the header's line, and a bad cell throws with the
 * row's line and column.
 */
#include "Resgen_Table.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace Resgen {

std::string ReadFile(const std::string& path, const std::string& shownAs) {
    // Binary mode returns the bytes unchanged, with no line-ending translation on any platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(shownAs.empty() ? "cannot read " + path : shownAs + ": cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Table::Table(const std::string& folder, const std::string& name) : name_(name) {
    const gen::Lines file = gen::ReadLines(folder + "/" + name, name);
    const gen::Sheet sheet = gen::ReadSheet(file, {}, gen::kHeaderColumns);
    header_ = {name_, sheet.headerWhere.line};
    for (std::string_view column : sheet.header) columns_.emplace_back(column);
    // Each gen::Row pairs its place (first, whose line is kept) with its cells (second), which are
    // copied into owned strings.
    for (const gen::Row& row : sheet.rows)
        rows_.push_back(Row{this, row.first.line, std::vector<std::string>(row.second.begin(), row.second.end())});
}

std::size_t Table::ColumnIndex(const std::string& column) const {
    // A linear search runs on every lookup; when the header repeats a name, the first matching
    // column wins.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == column) return i;
    throw Error(name_ + ":" + std::to_string(header_.line) + ": no column " + gen::Quote(column));
}

void Table::Row::Fail(const std::string& column, const std::string& what) const {
    throw Error(table->name_ + ":" + std::to_string(line) + ": " + column + ": " + what);
}

const std::string& Table::Row::Text(const std::string& column) const { return cells[table->ColumnIndex(column)]; }

int Table::Row::Int(const std::string& column, int lowest, int highest) const {
    return gen::Whole(Text(column), Where(), column.c_str(), lowest, highest);
}

double Table::Row::Number(const std::string& column, double lowest, double highest) const {
    return gen::Number(Text(column), Where(), column.c_str(), lowest, highest);
}

Rgba Table::Row::Colour(const std::string& column) const {
    return gen::HexColour<4>(Text(column), Where(), column.c_str());
}

std::array<int, 2> Table::Row::Size(const std::string& column, int highest) const {
    const std::vector<std::string_view> parts = gen::Split(Text(column), "x");
    // "10x20" splits into two parts; "10" or "1x2x3" does not, and fails here before any number is
    // read.
    if (parts.size() != 2) Fail(column, "not a size WxH: " + gen::Quote(Text(column)));
    return {gen::Whole(parts[0], Where(), column.c_str(), 1, highest),
            gen::Whole(parts[1], Where(), column.c_str(), 1, highest)};
}

}  // namespace Resgen
