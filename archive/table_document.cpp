/*
 * Holds a tab-separated table as rows of small records, each giving the offset and length of a
 * cell's text in one of two strings. Parse fills bytes_, which then stays as it is; SetCell
 * appends new text to edits_ and points the cell there. Cell picks the right string, and saving,
 * sorting and searching all read through it. Offsets rather than views let the document move and
 * edits_ grow without breaking a cell.
 */
#include "archive/table_document.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/ascii_case.h"

namespace kq {

namespace {

// Rows keep views of these literals, which live as long as the program, so a line end never
// depends on a document's own memory.
constexpr std::string_view CrLf = "\r\n", Lf = "\n", Cr = "\r", None = "";

// A whole cell read as a decimal number (sign, digits, one point).
bool AsNumber(std::string_view text, double& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    const char* first = text.data();
    // from_chars takes a minus sign but no plus, so the plus is skipped here.
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::fixed);
    // The number must fill the cell: "12a" stays text, and so does "1e5", because the fixed format
    // stops at the e.
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

Result<TableDocument> TableDocument::Parse(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (std::memchr(bytes.data(), 0, bytes.size()))
        return Fault{FaultKind::NotThisKind, "text table", std::string(name), "it holds NUL bytes"};
    // Cell offsets and lengths are 32 bits wide.
    if (bytes.size() >= 0xFFFFFFFFu)
        return Fault{FaultKind::Unsupported, "text table", std::string(name), "it is 4 GB or more"};
    TableDocument doc;
    doc.bytes_.assign(bytes.begin(), bytes.end());
    const std::string_view all(doc.bytes_);
    std::size_t lineStart = 0;
    // A line end that closes the file starts no further row, so "a\r\n" is one row and not two.
    while (lineStart < all.size()) {
        std::size_t end = all.find_first_of("\r\n", lineStart);
        Row row;
        std::size_t next;
        if (end == std::string_view::npos) {
            end = all.size();
            row.lineEnd = None;
            next = end;
        } else if (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') {
            row.lineEnd = CrLf;
            next = end + 2;
        } else {
            row.lineEnd = all[end] == '\r' ? Cr : Lf;
            next = end + 1;
        }
        std::size_t cellStart = lineStart;
        for (;;) {
            const std::size_t tab = all.find('\t', cellStart);
            // A tab found beyond the line's end belongs to a later line. For "a\tb\r\n" the cells
            // are (0, 1) and (2, 1); an empty line still gets one empty cell.
            const std::size_t cellEnd = tab == std::string_view::npos || tab > end ? end : tab;
            row.cells.push_back({static_cast<std::uint32_t>(cellStart), static_cast<std::uint32_t>(cellEnd - cellStart)});
            if (cellEnd == end) break;
            cellStart = cellEnd + 1;
        }
        row.cellCount = static_cast<std::uint32_t>(row.cells.size());
        doc.columns_ = std::max<std::size_t>(doc.columns_, row.cellCount);
        doc.rows_.push_back(std::move(row));
        lineStart = next;
    }
    return doc;
}

// The view of an edited cell may dangle after the next SetCell, which can move edits_.
std::string_view TableDocument::Cell(std::size_t row, std::size_t column) const {
    if (row >= rows_.size() || column >= rows_[row].cellCount) return {};
    const CellText& c = rows_[row].cells[column];
    return std::string_view(c.edited ? edits_ : bytes_).substr(c.offset, c.length);
}

void TableDocument::SetCell(std::size_t row, std::size_t column, std::string_view text) {
    if (row >= rows_.size()) return;
    Row& r = rows_[row];
    // Writing the same text back leaves the document unchanged. A cell the row lacks does not
    // count as the same, even when the new text is empty: it is added, and saving writes its tab.
    if (column < r.cellCount && Cell(row, column) == text) return;
    while (r.cellCount <= column) {
        r.cells.push_back({});
        ++r.cellCount;
    }
    // A tab or line break typed into a cell would split it when saved.
    std::string clean(text);
    std::replace_if(clean.begin(), clean.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    // Always appended, never written over the old text: a row made by CopyRow shares the offsets
    // of its source and must keep its text when the other is edited.
    r.cells[column] = {static_cast<std::uint32_t>(edits_.size()), static_cast<std::uint32_t>(clean.size()), true};
    edits_ += clean;
    columns_ = std::max<std::size_t>(columns_, r.cellCount);
    changed_ = true;
}

void TableDocument::CopyRow(std::size_t from, std::size_t at) {
    if (from >= rows_.size()) return;
    // Copied out first, because the insert below may move the rows. It copies records only, not
    // the cell texts.
    Row copy = rows_[from];
    // A copy of a last line without an end must not run into the next.
    if (copy.lineEnd.empty()) copy.lineEnd = rows_.front().lineEnd.empty() ? CrLf : rows_.front().lineEnd;
    // Put behind a last line without an end, the copy would join that line when saved, so the old
    // last line gets an end too.
    if (at >= rows_.size() && !rows_.back().lineEnd.size()) rows_.back().lineEnd = copy.lineEnd;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(at, rows_.size())), std::move(copy));
    changed_ = true;
}

void TableDocument::InsertRow(std::size_t at) {
    Row row;
    row.cells.push_back({});
    row.cellCount = 1;
    // With no header, or a header without a line end, CR LF is used. The single empty cell makes
    // the row save as just its line end.
    row.lineEnd = rows_.empty() || rows_.front().lineEnd.empty() ? CrLf : rows_.front().lineEnd;
    if (!rows_.empty() && at >= rows_.size() && rows_.back().lineEnd.empty()) rows_.back().lineEnd = row.lineEnd;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(at, rows_.size())), std::move(row));
    changed_ = true;
}

void TableDocument::DeleteRow(std::size_t row) {
    if (row >= rows_.size()) return;
    // Later rows move up by one, so row numbers held by a caller, such as a SortedRows result, no
    // longer fit. The row's text stays in its string.
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    changed_ = true;
}

// Parse left out only tabs and line ends, so putting them back between the cells restores
// untouched rows byte for byte. The reserved size is just an estimate; copied rows can exceed it.
std::vector<std::uint8_t> TableDocument::Bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(bytes_.size() + edits_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        for (std::size_t c = 0; c < rows_[r].cellCount; ++c) {
            if (c) out.push_back('\t');
            const std::string_view text = Cell(r, c);
            out.insert(out.end(), text.begin(), text.end());
        }
        out.insert(out.end(), rows_[r].lineEnd.begin(), rows_[r].lineEnd.end());
    }
    return out;
}

std::vector<std::size_t> TableDocument::SortedRows(std::size_t column, bool descending) const {
    struct Key {
        std::size_t row;
        bool number;
        double value;
        std::string_view text;
    };
    std::vector<Key> keys;
    keys.reserve(rows_.size());
    for (std::size_t r = 1; r < rows_.size(); ++r) {
        Key k{r, false, 0, Cell(r, column)};
        k.number = AsNumber(k.text, k.value);
        keys.push_back(k);
    }
    auto less = [](const Key& a, const Key& b) {
        // Numbers and texts are never compared by content. Cells "10", "9" and "abc" in rows 1 to
        // 3 give 2, 1, 3 ascending and 3, 1, 2 descending.
        if (a.number != b.number) return a.number;
        if (a.number) return a.value < b.value;
        return LessNoCase(a.text, b.text);
    };
    if (descending) {
        // Swapping the arguments instead of reversing the result keeps equal cells in file order
        // here too.
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return less(b, a); });
    } else {
        std::stable_sort(keys.begin(), keys.end(), less);
    }
    std::vector<std::size_t> out;
    out.reserve(keys.size());
    for (const Key& k : keys) out.push_back(k.row);
    return out;
}

// row and column are the start on entry and change only on a match, so passing them back in finds
// the next one.
bool TableDocument::FindNext(std::string_view text, std::size_t& row, std::size_t& column) const {
    if (text.empty() || rows_.empty()) return false;
    std::size_t r = std::min(row, rows_.size() - 1), c = column;
    const std::size_t cells = rows_.size() * columns_;
    // Enough steps to come round to the start cell, which is looked at last: in a 2 by 3 table it
    // is the sixth. A lone match under the cursor is therefore found again.
    for (std::size_t step = 0; step <= cells; ++step) {
        if (++c >= columns_) {
            c = 0;
            r = (r + 1) % rows_.size();
        }
        if (ContainsNoCase(Cell(r, c), text)) {
            row = r;
            column = c;
            return true;
        }
    }
    return false;
}

}  // namespace kq
