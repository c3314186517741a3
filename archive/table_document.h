#pragma once
// A tab-separated game table held for viewing and editing: every line with
// its cells and its own line end, so that saving writes back every byte the
// user did not change (CR LF, LF or CR ends, the "Expansion" separator rows,
// trailing tabs and empty cells). Cells are views into the file's bytes
// until edited; a table of hundreds of columns and thousands of rows costs
// one small record per cell.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"

namespace kq {

class TableDocument {
public:
    // Refuses bytes that hold a NUL (no text table) with a NotThisKind fault.
    static Result<TableDocument> Parse(std::string_view name, std::span<const std::uint8_t> bytes);

    // Row 0 is the header line. A file's last line without a line end is a
    // row too.
    std::size_t RowCount() const { return rows_.size(); }
    // The most cells of any row.
    std::size_t ColumnCount() const { return columns_; }
    // The cells the row's line has (a row may have fewer than ColumnCount).
    std::size_t CellCount(std::size_t row) const { return rows_[row].cellCount; }
    // Empty for a cell the row's line does not have.
    std::string_view Cell(std::size_t row, std::size_t column) const;

    // A cell beyond the row's last is reached by adding empty cells.
    void SetCell(std::size_t row, std::size_t column, std::string_view text);
    // A copy of row `from` (its cells and line end) put at `at`.
    void CopyRow(std::size_t from, std::size_t at);
    // An empty row with the header's line end, put at `at`.
    void InsertRow(std::size_t at);
    void DeleteRow(std::size_t row);
    bool Changed() const { return changed_; }

    // The file as it would be saved.
    std::vector<std::uint8_t> Bytes() const;

    // Data rows (1 .. RowCount-1) in the order of a column: numbers as
    // numbers, before any text, text without regard to case; stable, so
    // equal cells keep the file's order. Reversed on request. Row 0 stays out.
    std::vector<std::size_t> SortedRows(std::size_t column, bool descending) const;

    // The next cell after (row, column), in reading order and wrapping
    // round, whose text holds `text` without regard to case; false when none does.
    bool FindNext(std::string_view text, std::size_t& row, std::size_t& column) const;

private:
    struct CellText {
        std::uint32_t offset = 0;  // in bytes_, or in edits_ when edited
        std::uint32_t length = 0;
        bool edited = false;
    };
    struct Row {
        std::vector<CellText> cells;
        std::uint32_t cellCount = 0;
        std::string_view lineEnd;  // "\r\n", "\n", "\r" or "" (last line)
    };
    std::string bytes_;
    std::string edits_;
    std::vector<Row> rows_;
    std::size_t columns_ = 0;
    bool changed_ = false;
};

}  // namespace kq
