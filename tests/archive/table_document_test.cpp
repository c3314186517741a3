/*
 * Checks a document of tab-separated rows: reading it into cells, editing, sorting, searching and
 * writing it out. The tests parse text held in memory and compare cells or written bytes with a
 * plain splitter or with fixed text. Saving must keep what was not edited byte for byte, including
 * mixed line ends and a missing last one. Parse gives either a document or a fault with its
 * reason, so its result is tested before use.
 */
#include "archive/table_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kq {
namespace {

// Only a view: the string must outlive the use of the span, so a temporary serves just for the
// call it is passed to.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string AsText(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// The cells as a reader splitting by hand would see them: lines end at CR LF,
// LF or CR; cells at tabs.
std::vector<std::vector<std::string>> SplitByHand(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    // A row starts with one empty cell, so an empty line counts as a row of one cell and not of
    // none.
    std::vector<std::string> row(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one line end; without the skip the LF would add an empty row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            rows.push_back(row);
            row.assign(1, "");
        } else if (c == '\t') {
            row.emplace_back();
        } else {
            row.back() += c;
        }
    }
    // A line end closes a row and opens none, so "a" with or without one gives a single row, and
    // empty text gives no rows.
    if (row.size() > 1 || !row[0].empty()) rows.push_back(row);
    return rows;
}

std::string WideTable(int columns, int rows, const char* lineEnd) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c) text += '\t';
            text += r == 0 ? "col" + std::to_string(c) : std::to_string(r * 1000 + c);
        }
        text += lineEnd;
    }
    return text;
}

TEST(TableDocument, EveryCellSitsWhereItBelongsAndAnUnchangedSaveIsByteIdentical) {
    const std::string cases[] = {
        "Name\tId\tFile 1\r\nAct 1 - Town\t1\tdata\\town.dt1\r\n",
        "Name\tId\tFile 1\nAct 1 - Town\t1\tdata\\town.dt1\n",
        "Name\tId\r Town\t1\r",
        "Name\tId\t\r\nExpansion\t\t\r\nx\t\t\t\t\r\nlast line without end",
        "Name\tQuote\n\"quoted\ttext\"\t\"\"\n\t\t\n",
        "mixed\r\nends\nhere\rand\r\n\r\nempty lines",
        "",
        WideTable(300, 20, "\r\n"),
    };
    for (const std::string& text : cases) {
        auto doc = TableDocument::Parse("t.txt", AsBytes(text));
        ASSERT_TRUE(doc);
        const auto expected = SplitByHand(text);
        ASSERT_EQ(doc->RowCount(), expected.size()) << text;
        for (std::size_t r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(doc->CellCount(r), expected[r].size()) << text << " row " << r;
            for (std::size_t c = 0; c < expected[r].size(); ++c) EXPECT_EQ(doc->Cell(r, c), expected[r][c]);
        }
        EXPECT_EQ(AsText(doc->Bytes()), text);
        EXPECT_FALSE(doc->Changed());
    }
}

TEST(TableDocument, AnEditChangesOnlyThatCellsBytes) {
    const std::string text = "Name\tId\t\r\nExpansion\t\t\r\nAct 1\t1\t\r\nAct 2\t2";
    auto doc = TableDocument::Parse("t.txt", AsBytes(text));
    ASSERT_TRUE(doc);
    doc->SetCell(2, 1, "17");
    EXPECT_EQ(AsText(doc->Bytes()), "Name\tId\t\r\nExpansion\t\t\r\nAct 1\t17\t\r\nAct 2\t2");
    doc->SetCell(3, 3, "new");  // beyond the row's last cell
    // The row had two cells, so column 2 is filled in empty and the new text stands after two
    // tabs.
    EXPECT_EQ(AsText(doc->Bytes()), "Name\tId\t\r\nExpansion\t\t\r\nAct 1\t17\t\r\nAct 2\t2\t\tnew");
    doc->SetCell(0, 0, "a\tb\nc");  // would split the cell and the line
    EXPECT_EQ(doc->Cell(0, 0), "a b c");

    auto rows = TableDocument::Parse("t.txt", AsBytes("H\n1\n2"));
    ASSERT_TRUE(rows);
    // Index 3 is one past the last row, so the copy is appended: H, 1, 2, 1. The insert gives H,
    // empty, 1, 2, 1, and the delete takes the first 1. The old last line had no line end and
    // gains one now that a row follows it.
    rows->CopyRow(1, 3);
    rows->InsertRow(1);
    rows->DeleteRow(2);
    EXPECT_EQ(AsText(rows->Bytes()), "H\n\n2\n1\n");
}

TEST(TableDocument, SortsNumbersAsNumbersBeforeTextAndReverses) {
    const std::string text = "Name\tLevel\r\nb\t10\r\nA\t9\r\nc\t-1.5\r\nd\tx\r\ne\t9\r\nf\t\r\n";
    auto doc = TableDocument::Parse("t.txt", AsBytes(text));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->SortedRows(1, false), (std::vector<std::size_t>{3, 2, 5, 1, 6, 4}));  // -1.5 9 9 10 "" x
    // Not a plain reversal: rows 2 and 5 both hold 9 and stay in file order either way. Row 0, the
    // header, is left out of the result.
    EXPECT_EQ(doc->SortedRows(1, true), (std::vector<std::size_t>{4, 6, 1, 2, 5, 3}));
    EXPECT_EQ(doc->SortedRows(0, false), (std::vector<std::size_t>{2, 1, 3, 4, 5, 6}));  // A b c d e f
}

TEST(TableDocument, FindGoesToTheNextCellHoldingTheTextAndWraps) {
    auto doc = TableDocument::Parse("t.txt", AsBytes("Name\tFile\r\ntown\tTOWN.dt1\r\ncave\tcave.dt1\r\n"));
    ASSERT_TRUE(doc);
    std::size_t row = 0, column = 0;
    // The position is both input and result, and the search starts after it, so repeating the call
    // steps through the hits.
    ASSERT_TRUE(doc->FindNext("town", row, column));
    EXPECT_EQ(row * 100 + column, 1u * 100 + 0u);
    ASSERT_TRUE(doc->FindNext("town", row, column));
    EXPECT_EQ(row * 100 + column, 1u * 100 + 1u);
    ASSERT_TRUE(doc->FindNext("town", row, column));  // round again
    EXPECT_EQ(row * 100 + column, 1u * 100 + 0u);
    EXPECT_FALSE(doc->FindNext("nowhere", row, column));
}

TEST(TableDocument, HostileFilesOpenOrAreRefusedWithTheReason) {
    // The length of 7 carries the NUL and what follows; without it the string would end after b.
    auto nul = TableDocument::Parse("bin.txt", AsBytes(std::string("a\tb\0c\r\n", 7)));
    ASSERT_FALSE(nul);
    EXPECT_EQ(nul.error().kind, FaultKind::NotThisKind);
    EXPECT_EQ(nul.error().detail, "it holds NUL bytes");

    std::string longLine = "a\tb\r\n" + std::string(2'000'000, 'x') + "\r\nc\td\r\n";
    auto wide = TableDocument::Parse("long.txt", AsBytes(longLine));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Cell(1, 0).size(), 2'000'000u);
    EXPECT_EQ(wide->Cell(2, 1), "d");

    const std::string big = WideTable(50, 113'000, "\n");  // about 50 MB
    ASSERT_GT(big.size(), 50'000'000u);
    auto large = TableDocument::Parse("big.txt", AsBytes(big));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->RowCount(), 113'000u);
    // Cells hold row * 1000 + column, here 99999 * 1000 + 49, so a row lost or shifted before this
    // one would show.
    EXPECT_EQ(large->Cell(99'999, 49), "99999049");
}

}  // namespace
}  // namespace kq
