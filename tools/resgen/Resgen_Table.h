#pragma once
// The generator's input tables, read by the generators' shared reader
// (tools/gen_support/GenTable.h): tab-separated text, lines starting with
// '#' are comments, the first other line names the columns, every row has a
// cell per column. Every malformed value stops the generator with a message
// that names the file, line and column, so a bad edit of the data cannot
// produce a half-right tree.
#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Resgen {

// Thrown for every input or output problem; main prints it and fails.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Rgba = std::array<uint8_t, 4>;

class Table {
public:
    struct Row {
        const Table* table;
        int line;  // 1-based line in the file
        std::vector<std::string> cells;

        const std::string& Text(const std::string& column) const;
        int Int(const std::string& column) const;
        double Number(const std::string& column) const;
        Rgba Colour(const std::string& column) const;
        // "WxH" as two integers.
        std::array<int, 2> Size(const std::string& column) const;
        // Fails with the row's place in the file.
        [[noreturn]] void Fail(const std::string& column, const std::string& what) const;
    };

    // Reads `folder`/`name`.
    Table(const std::string& folder, const std::string& name);

    const std::vector<Row>& Rows() const { return rows_; }
    const std::string& Name() const { return name_; }

private:
    friend struct Row;
    std::size_t ColumnIndex(const std::string& column) const;

    std::string name_;
    std::vector<std::string> columns_;
    std::vector<Row> rows_;
};

// The whole contents of a file; throws when it cannot be read.
std::string ReadFile(const std::string& path);
// `text` split at every `separator`.
std::vector<std::string> Split(const std::string& text, char separator);
// Whole-string conversions; false when `text` is not entirely a number.
bool ParseInt(const std::string& text, int& out);
bool ParseNumber(const std::string& text, double& out);
// "RRGGBBAA" in hexadecimal.
bool ParseColour(const std::string& text, Rgba& out);

}  // namespace Resgen
