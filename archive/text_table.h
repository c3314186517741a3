#pragma once
// A tab-separated game table (".txt" of data\global\excel): a line ends with
// CR LF, LF or CR; cells are separated by tabs; the first line names the
// columns. A cursor selects the current row and cells are asked for by
// column name.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "archive/game_file_source.h"
#include "platform/fault.h"
#include "platform/memory.h"

namespace kq {

struct TextTable : Counted {
    // Splits `data` (size bytes, owned from now on) in place. Never fails: a
    // file without a single line end gives an empty table.
    static TextTable FromBytes(std::string_view path, MemBlock data, std::uint32_t size);

    // Index of the first header cell equal to `name` without regard to case,
    // or -1.
    int FindColumn(std::string_view name) const;
    // 1 with the cursor on data row n (file row n + 1) when that row exists,
    // else 0 with the cursor unchanged.
    int SelectRow(int n);
    // One row on, but not beyond rowCount.
    void NextRow();
    // 1 once the cursor is at or beyond rowCount.
    int AtEnd() const;
    // The cell of the current row in the named column; null when there is no
    // such column, the row has no such cell, or the cursor is past the end.
    const char* GetText(std::string_view columnName) const;
    // The cell read as a decimal integer (leading white space, a sign, digits,
    // stopping at anything else); 0 when GetText would give null.
    int GetInt(std::string_view columnName) const;
    // The cell at file row `row` (0 = header) and `column`, or null.
    const char* Cell(int row, int column) const;

    // The caller's text, not copied: it must outlive the table.
    std::string_view path;
    // The file's bytes; every tab and line end that closes a stored cell has
    // become 0, so cells are zero-terminated texts inside it.
    MemBlock data;
    // The cells of all kept lines in file order. A line keeps only the cells it
    // has, so memory follows the file's size rather than rows x widest line.
    std::unique_ptr<const char*[], MemFreeDeleter> cells;
    // rowCount + 1 indices into `cells`: row r holds cells
    // [rowStarts[r], rowStarts[r + 1]).
    std::unique_ptr<std::uint32_t[], MemFreeDeleter> rowStarts;
    int currentRow = 0;
    // The largest number of cells of any line (tabs + 1).
    int columnCount = 0;
    // Lines kept, the header included.
    int rowCount = 0;
    std::uint32_t dataSize = 0;
};

// Reads the table from a source of game files; the path must outlive the
// table. A file that cannot be loaded gives an empty table.
TextTable LoadTextTable(const GameFileSource& files, std::string_view gamePath);

// A warning naming the table's file when it reads as no data rows (a
// header alone, or no line end at all); nullopt when it has rows.
std::optional<Fault> NoDataRowsFault(const TextTable& table);

// The decimal value at the start of `text` as GetInt reads it; overflow wraps.
int ParseTableInt(const char* text);

}  // namespace kq
