// Fuzz target for text tables: the bytes are split as a table, then every
// cell is read by position and by column name along the cursor. Every cell
// must be a zero-terminated text inside the table's own bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/text_table.h"
#include "platform/memory.h"

namespace {

[[noreturn]] void Fail(const char* what, int number) {
    std::fprintf(stderr, "text table fuzz target: %s (%d)\n", what, number);
    std::abort();
}

void CheckCell(const kq::TextTable& table, const char* cell) {
    if (!cell) return;
    const char* begin = reinterpret_cast<const char*>(table.data.get());
    if (cell < begin || cell >= begin + table.dataSize) Fail("a cell outside the table's bytes", 0);
    if (!std::memchr(cell, 0, static_cast<std::size_t>(begin + table.dataSize - cell)))
        Fail("a cell without its terminating 0", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kq::MemBlock bytes = kq::AllocBlock(size);
    if (size) std::memcpy(bytes.get(), data, size);
    kq::TextTable table = kq::TextTable::FromBytes("fuzz.txt", std::move(bytes), static_cast<std::uint32_t>(size));
    if (table.rowCount < 0 || table.columnCount < 0) Fail("negative counts", table.rowCount);
    // Every row, with its first columns and the edges (a table of many rows
    // and one wide line would otherwise cost rows x columns).
    for (int r = -1; r <= table.rowCount; ++r)
        for (int c = -1; c <= table.columnCount; c = (c == 32 && table.columnCount > 34) ? table.columnCount - 1 : c + 1) {
            const char* cell = table.Cell(r, c);
            if ((r < 0 || r >= table.rowCount || c < 0 || c >= table.columnCount) && cell)
                Fail("a cell outside the table", r);
            CheckCell(table, cell);
        }
    // Column names as the header gives them, and one no header has.
    std::string names[8];
    int nameCount = 0;
    for (int c = 0; c < table.columnCount && nameCount < 7; ++c)
        if (const char* header = table.Cell(0, c)) names[nameCount++] = header;
    names[nameCount++] = "no such column";
    for (int n = 0; n < nameCount; ++n) {
        const int found = table.FindColumn(names[n]);
        if (found < -1 || found >= table.columnCount) Fail("a column index outside the table", found);
    }
    if (table.SelectRow(-1) != 0 || table.SelectRow(table.rowCount - 1 < 0 ? 0 : table.rowCount - 1) != 0)
        Fail("a row outside the data was selected", table.rowCount);
    if (table.rowCount > 1 && table.SelectRow(0) != 1) Fail("the first data row was not selected", table.rowCount);
    for (int guard = 0; !table.AtEnd(); ++guard) {
        if (guard > table.rowCount) Fail("the cursor does not reach the end", guard);
        for (int n = 0; n < nameCount; ++n) {
            CheckCell(table, table.GetText(names[n]));
            table.GetInt(names[n]);
        }
        table.NextRow();
    }
    table.NextRow();
    if (table.GetText(names[0]) != nullptr) Fail("a cell past the end", 0);
    return 0;
}
