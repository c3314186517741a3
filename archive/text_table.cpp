#include "archive/text_table.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ascii_case.h"

namespace kq {

namespace {

constexpr std::uint8_t Tab = 0x09;
constexpr std::uint8_t LineFeed = 0x0A;
constexpr std::uint8_t CarriageReturn = 0x0D;

// Gives an empty pointer when MemAlloc returns null, so callers must test it. Value-initialising
// the items is what makes rowStarts[0] equal 0.
template <class T>
std::unique_ptr<T[], MemFreeDeleter> AllocArray(std::size_t count) {
    auto* items = static_cast<T*>(MemAlloc(count * sizeof(T)));
    if (items) std::uninitialized_value_construct_n(items, count);
    return std::unique_ptr<T[], MemFreeDeleter>(items);
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

struct LineCounts {
    std::uint32_t rows = 0;
    std::uint32_t widestLine = 0;
    std::uint32_t cells = 0;
    // One past the last line end; bytes after it belong to no line.
    std::uint32_t end = 0;
};

// Tables come with CR LF from the game, LF alone from Linux editors and mod
// repositories, and now and then a lone CR: each ends a line.
bool IsLineEnd(std::uint8_t byte) { return byte == CarriageReturn || byte == LineFeed; }

// The bytes of the line end at pos: 2 for CR LF, else 1.
std::uint32_t LineEndLength(const std::uint8_t* bytes, std::uint32_t pos, std::uint32_t size) {
    return bytes[pos] == CarriageReturn && pos + 1 < size && bytes[pos + 1] == LineFeed ? 2 : 1;
}

LineCounts CountLines(const std::uint8_t* bytes, std::uint32_t size) {
    LineCounts counts;
    std::uint32_t tabs = 0;
    for (std::uint32_t pos = 0; pos < size; ++pos) {
        if (IsLineEnd(bytes[pos])) {
            ++counts.rows;
            counts.widestLine = std::max(counts.widestLine, tabs + 1);
            counts.cells += tabs + 1;
            tabs = 0;
            pos += LineEndLength(bytes, pos, size) - 1;
            counts.end = pos + 1;
        } else if (bytes[pos] == Tab) {
            ++tabs;
        }
    }
    return counts;
}

}  // namespace

int ParseTableInt(const char* text) {
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    // Unsigned, so that overflow wraps instead of being undefined: "4294967295" gives -1.
    std::uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<std::uint32_t>(*text - '0');
    }
    return static_cast<int>(negative ? 0u - value : value);
}

TextTable TextTable::FromBytes(std::string_view path, MemBlock data, std::uint32_t size) {
    TextTable table;
    table.path = path;
    table.dataSize = data ? size : 0;
    table.data = std::move(data);
    std::uint8_t* bytes = table.data.get();
    if (!bytes) return table;

    // A last line without a line end is not a row; its bytes are left alone.
    LineCounts counts = CountLines(bytes, size);
    if (counts.rows == 0 || counts.rows > INT_MAX || counts.widestLine > INT_MAX) return table;
    table.cells = AllocArray<const char*>(counts.cells);
    table.rowStarts = AllocArray<std::uint32_t>(std::size_t{counts.rows} + 1);
    if (!table.cells || !table.rowStarts) {
        table.cells.reset();
        table.rowStarts.reset();
        return table;
    }
    table.columnCount = static_cast<int>(counts.widestLine);

    const char* text = reinterpret_cast<const char*>(bytes);
    std::uint32_t row = 0;
    std::uint32_t cellCount = 0;
    std::uint32_t cellStart = 0;
    std::uint32_t pos = 0;
    // Moves pos past the line end at pos (CR LF, LF or CR).
    auto passLineEnd = [&] {
        const std::uint32_t length = LineEndLength(bytes, pos, counts.end);
        for (std::uint32_t i = 0; i < length; ++i) bytes[pos++] = 0;
        cellStart = pos;
    };
    while (pos < counts.end) {
        if (IsLineEnd(bytes[pos])) {
            table.cells[cellCount++] = text + cellStart;
            passLineEnd();
            table.rowStarts[++row] = cellCount;
        } else if (bytes[pos] == Tab) {
            bytes[pos] = 0;
            if (EqualNoCase(text + cellStart, "expansion")) {
                // The separator line of the game's tables: the whole line goes,
                // cells before the marker included, so the next line takes its
                // row and starts again at column 0.
                cellCount = table.rowStarts[row];
                // Every line before counts.end has its line end.
                while (!IsLineEnd(bytes[pos])) ++pos;
                passLineEnd();
                continue;
            }
            table.cells[cellCount++] = text + cellStart;
            cellStart = ++pos;
        } else {
            ++pos;
        }
    }
    table.rowCount = static_cast<int>(row);
    table.currentRow = 0;
    return table;
}

int TextTable::FindColumn(std::string_view name) const {
    if (rowCount == 0) return -1;
    for (std::uint32_t i = rowStarts[0]; i < rowStarts[1]; ++i) {
        if (EqualNoCase(cells[i], name)) return static_cast<int>(i - rowStarts[0]);
    }
    return -1;
}

int TextTable::SelectRow(int n) {
    // The header is no data row: with rowCount 4, n may be 0 to 2.
    if (n < 0 || n >= rowCount - 1) return 0;
    currentRow = n + 1;
    return 1;
}

void TextTable::NextRow() {
    if (currentRow < rowCount) ++currentRow;
}

int TextTable::AtEnd() const { return currentRow >= rowCount ? 1 : 0; }

const char* TextTable::Cell(int row, int column) const {
    if (row < 0 || row >= rowCount || column < 0) return nullptr;
    std::uint32_t first = rowStarts[row];
    // Tests the row's own width, not columnCount, because short lines store no filler cells.
    if (static_cast<std::uint32_t>(column) >= rowStarts[row + 1] - first) return nullptr;
    return cells[first + static_cast<std::uint32_t>(column)];
}

const char* TextTable::GetText(std::string_view columnName) const {
    // An unknown name arrives in Cell as column -1 and comes back as null.
    return Cell(currentRow, FindColumn(columnName));
}

int TextTable::GetInt(std::string_view columnName) const {
    const char* text = GetText(columnName);
    return text ? ParseTableInt(text) : 0;
}

std::optional<Fault> NoDataRowsFault(const TextTable& table) {
    if (table.rowCount > 1) return std::nullopt;
    return Fault{.kind = FaultKind::Damaged,
                 .format = "table",
                 .file = std::string(table.path),
                 .detail = table.rowCount == 1 ? "it has a header line and no data rows" : "it has no lines",
                 .severity = FaultSeverity::Warning};
}

TextTable LoadTextTable(const GameFileSource& files, std::string_view gamePath) {
    const Result<std::vector<std::uint8_t>> bytes = files.Fetch(gamePath);
    if (!bytes || bytes->size() > UINT32_MAX) return TextTable::FromBytes(gamePath, MemBlock(), 0);
    MemBlock data = AllocBlock(bytes->size());
    if (!data) return TextTable::FromBytes(gamePath, MemBlock(), 0);
    std::copy(bytes->begin(), bytes->end(), data.get());
    return TextTable::FromBytes(gamePath, std::move(data), static_cast<std::uint32_t>(bytes->size()));
}

}  // namespace kq
