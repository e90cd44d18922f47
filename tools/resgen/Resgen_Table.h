#pragma once
// The generator's input tables, read by the generators' shared reader
// (tools/gen_support/GenTable.h), which also parses every cell: tab-separated
// text, lines starting with '#' are comments, the first other line names
// the columns, every row has a cell per column. Every number is read with
// the range its use allows, and every malformed value stops the generator
// with a message that names the file, line and column and quotes at most
// a short part of the cell, so a bad edit of the data cannot produce a
// half-right tree.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../gen_support/GenTable.h"

namespace Resgen {

// Thrown for every input or output problem (the shared readers' error);
// main prints it and fails.
using Error = gen::Error;

using Rgba = std::array<uint8_t, 4>;

class Table {
public:
    struct Row {
        const Table* table;
        int line;  // 1-based line in the file
        std::vector<std::string> cells;

        const std::string& Text(const std::string& column) const;
        // A whole number from `lowest` to `highest`.
        int Int(const std::string& column, int lowest, int highest) const;
        // A finite number from `lowest` to `highest`.
        double Number(const std::string& column, double lowest, double highest) const;
        // "RRGGBBAA" in hexadecimal.
        Rgba Colour(const std::string& column) const;
        // "WxH" as two integers, each from 1 to `highest`.
        std::array<int, 2> Size(const std::string& column, int highest) const;
        // The row's place for the shared cell readers: "name" and the line.
        gen::Where Where() const { return {table->name_, line}; }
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
    gen::Where header_;  // the header line, for a missing column
    std::vector<std::string> columns_;
    std::vector<Row> rows_;
};

// The whole contents of a file; throws when it cannot be read, naming the
// file `shownAs` (a table's name) or else by its path.
std::string ReadFile(const std::string& path, const std::string& shownAs = {});

}  // namespace Resgen
