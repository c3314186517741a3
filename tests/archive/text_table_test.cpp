/*
 * Parses small tab-separated tables and checks the rows, cells and cursor that come out. String
 * literals are copied into a block of exactly their size and handed to TextTable::FromBytes; the
 * last test goes through LoadTextTable and a real file below a temporary working directory. Two
 * row numberings are in play: rowCount, currentRow and Cell count the header line as row 0, while
 * SelectRow counts from the first line after it. After SelectRow, GetText and GetInt read the row
 * under the cursor by column name.
 */
#include "archive/text_table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/locator.h"
#include "gamefiles/locator_file_source.h"
#include "platform/files.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

// An exactly sized counted copy, so a read or write past the data is caught.
MemBlock Bytes(std::string_view text) {
    MemBlock block(static_cast<std::uint8_t*>(MemAlloc(text.size())));
    std::memcpy(block.get(), text.data(), text.size());
    return block;
}

TextTable Table(std::string_view text) {
    return TextTable::FromBytes("test.txt", Bytes(text), static_cast<std::uint32_t>(text.size()));
}

TEST(TextTable, CarriageReturnWithOrWithoutLineFeedEndsALine) {
    // The tail "g\r\r\n" is two lines: the first CR ends "g", and the CR LF after it ends an empty
    // line. With the three lines before them that makes five rows.
    TextTable table = Table("a\tb\r\nc\td\re\tf\r\ng\r\r\n");
    ASSERT_EQ(table.rowCount, 5);
    EXPECT_EQ(table.columnCount, 2);
    EXPECT_STREQ(table.Cell(0, 1), "b");
    EXPECT_STREQ(table.Cell(1, 1), "d");
    EXPECT_STREQ(table.Cell(2, 0), "e");
    EXPECT_STREQ(table.Cell(3, 0), "g");
    EXPECT_STREQ(table.Cell(4, 0), "");
    EXPECT_EQ(table.Cell(4, 1), nullptr);
}

// The game's tables end their lines with CR LF; tables from mod repositories
// and Linux editors with LF alone; a lone CR is seen too. All three read as
// the same rows and cells.
TEST(TextTable, CrLfLfAndCrTablesGiveTheSameRowsAndCells) {
    // The line of two cells and the line of three empty cells have to be told apart: the first has
    // no "File 1" cell and reads as null, the second has one and reads as an empty string.
    const std::vector<std::vector<std::string>> lines = {
        {"Name", "Id", "File 1"},
        {"Act 1 - Town", "1", "Act1/Town/floor.dt1"},
        {"Expansion", "", ""},
        {"Act 2 - Town", "2"},
        {"", "", ""},
        {"Act 5 - Siege", "33", "Expansion/Siege/floor.dt1"},
    };
    for (const char* end : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (const auto& line : lines) {
            for (std::size_t c = 0; c < line.size(); ++c) text += (c ? "\t" : "") + line[c];
            text += end;
        }
        TextTable table = Table(text);
        SCOPED_TRACE(end[1] ? "CR LF" : end[0] == '\n' ? "LF" : "CR");
        // The Expansion line goes.
        ASSERT_EQ(table.rowCount, 5);
        EXPECT_EQ(table.columnCount, 3);
        ASSERT_EQ(table.SelectRow(0), 1);
        EXPECT_STREQ(table.GetText("File 1"), "Act1/Town/floor.dt1");
        EXPECT_EQ(table.GetInt("Id"), 1);
        ASSERT_EQ(table.SelectRow(1), 1);
        EXPECT_STREQ(table.GetText("Name"), "Act 2 - Town");
        EXPECT_EQ(table.GetText("File 1"), nullptr);
        ASSERT_EQ(table.SelectRow(2), 1);
        EXPECT_STREQ(table.GetText("File 1"), "");
        ASSERT_EQ(table.SelectRow(3), 1);
        EXPECT_STREQ(table.GetText("File 1"), "Expansion/Siege/floor.dt1");
        EXPECT_EQ(table.GetInt("Id"), 33);
        // No line end is left inside a cell.
        for (int r = 0; r < table.rowCount; ++r)
            for (int c = 0; c < table.columnCount; ++c) {
                // Cells missing from a short line are null, and strpbrk must not be given a null
                // pointer.
                if (const char* cell = table.Cell(r, c)) {
                    EXPECT_EQ(std::strpbrk(cell, "\r\n"), nullptr);
                }
            }
    }
}

TEST(TextTable, MixedLineEndsEachEndOneLine) {
    // CR LF is one line end; LF CR is two (with an empty line between).
    TextTable table = Table("x\ty\r\n1\n2\r3\n\r4\r\n");
    ASSERT_EQ(table.rowCount, 6);
    EXPECT_STREQ(table.Cell(1, 0), "1");
    EXPECT_STREQ(table.Cell(2, 0), "2");
    EXPECT_STREQ(table.Cell(3, 0), "3");
    EXPECT_STREQ(table.Cell(4, 0), "");
    EXPECT_STREQ(table.Cell(5, 0), "4");
}

TEST(TextTable, NamedColumnsMatchWithoutRegardToCase) {
    TextTable table = Table("Name\tId\tFile 1\r\nCathedral\t1\tAct1/Cath/floor.dt1\r\n");
    ASSERT_EQ(table.SelectRow(0), 1);
    EXPECT_STREQ(table.GetText("file 1"), "Act1/Cath/floor.dt1");
    EXPECT_EQ(table.GetInt("ID"), 1);
    EXPECT_STREQ(table.GetText("NAME"), "Cathedral");
    // Case is ignored but spaces count, so "File1" does not match "File 1". For an unknown column
    // GetInt gives 0, the same as for a cell holding 0; FindColumn or GetText tells the two apart.
    EXPECT_EQ(table.FindColumn("File1"), -1);
    EXPECT_EQ(table.GetText("File1"), nullptr);
    EXPECT_EQ(table.GetInt("File1"), 0);
}

TEST(TextTable, CellsALineDoesNotHaveAreNull) {
    // A tab opens a cell even when nothing follows it: "8\t" has two cells, the second empty,
    // while "7" has one.
    TextTable table = Table("A\tB\tC\r\n7\r\n8\t\r\n");
    ASSERT_EQ(table.SelectRow(0), 1);
    EXPECT_STREQ(table.GetText("A"), "7");
    EXPECT_EQ(table.GetText("B"), nullptr);
    EXPECT_EQ(table.GetInt("B"), 0);
    EXPECT_EQ(table.GetText("C"), nullptr);
    ASSERT_EQ(table.SelectRow(1), 1);
    EXPECT_STREQ(table.GetText("B"), "");  // present but empty
    EXPECT_EQ(table.GetText("C"), nullptr);
}

TEST(TextTable, ExpansionLineIsDroppedAndLaterRowsMoveUp) {
    TextTable table = Table(
        "Name\tId\r\nfirst\t1\r\nExpansion\t\t\r\nsecond\t2\r\nEXPANSION\t\r\nthird\t3\r\n");
    ASSERT_EQ(table.rowCount, 4);
    ASSERT_EQ(table.SelectRow(1), 1);
    EXPECT_STREQ(table.GetText("Name"), "second");
    ASSERT_EQ(table.SelectRow(2), 1);
    EXPECT_EQ(table.GetInt("Id"), 3);
    EXPECT_EQ(table.SelectRow(3), 0);
}

TEST(TextTable, ExpansionMarkerAfterOtherCellsDropsTheWholeLine) {
    TextTable table = Table("A\tB\tC\r\nx\tExpansion\ty\r\nz\tw\r\n");
    ASSERT_EQ(table.rowCount, 2);
    EXPECT_STREQ(table.Cell(1, 0), "z");
    EXPECT_STREQ(table.Cell(1, 1), "w");
    EXPECT_EQ(table.Cell(1, 2), nullptr);
}

TEST(TextTable, SelectRowOutsideTheDataRowsFailsAndKeepsTheCursor) {
    TextTable table = Table("Id\r\n0\r\n1\r\n2\r\n");
    ASSERT_EQ(table.rowCount, 4);
    ASSERT_EQ(table.SelectRow(1), 1);
    EXPECT_EQ(table.SelectRow(-1), 0);
    // With the header counted, rowCount is 4 for three data rows, so rowCount - 1 = 3 is the first
    // number past them. The cursor stays on data row 1, which is table row 2.
    EXPECT_EQ(table.SelectRow(table.rowCount - 1), 0);
    EXPECT_EQ(table.currentRow, 2);
    EXPECT_EQ(table.GetInt("Id"), 1);
}

TEST(TextTable, AtEndOnlyAfterTheLastRow) {
    TextTable table = Table("Id\r\n0\r\n1\r\n");
    ASSERT_EQ(table.SelectRow(table.rowCount - 2), 1);
    EXPECT_EQ(table.AtEnd(), 0);
    table.NextRow();
    EXPECT_EQ(table.AtEnd(), 1);
    EXPECT_EQ(table.GetText("Id"), nullptr);  // no row under the cursor
    // A further step at the end leaves the cursor at rowCount instead of running on.
    table.NextRow();
    EXPECT_EQ(table.currentRow, table.rowCount);
}

TEST(TextTable, GetIntReadsTheLeadingDecimal) {
    // Whitespace is skipped, vertical tab and form feed included, then one sign is taken, and
    // digits are read up to the first other character. "- 3" gives 0 because no digit directly
    // follows the sign. 4294967297 is 2^32 + 1 and wraps to 1.
    struct Case {
        const char* cell;
        int value;
    } cases[] = {
        {"12", 12},   {"  7", 7},     {"\v\f 9", 9}, {"-15", -15}, {"+4", 4},
        {"42abc", 42}, {"3.9", 3},    {"abc", 0},    {"", 0},      {"- 3", 0},
        {"-", 0},     {"2147483647", INT_MAX},       {"4294967297", 1},
    };
    std::string text = "V\r\n";
    for (const Case& c : cases) text.append(c.cell).append("\r\n");
    TextTable table = Table(text);
    int row = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(table.SelectRow(row++), 1);
        EXPECT_EQ(table.GetInt("V"), c.value) << '"' << c.cell << '"';
    }
}

TEST(TextTable, FinalLineWithoutLineEndIsNotARow) {
    TextTable table = Table("A\tB\r\n1\t2\r\n3\t4\t5");
    EXPECT_EQ(table.rowCount, 2);
    EXPECT_EQ(table.columnCount, 2);
    EXPECT_EQ(table.SelectRow(1), 0);
    // Its bytes stay as they were: no terminator is written for it.
    EXPECT_EQ(std::memcmp(table.data.get() + 10, "3\t4\t5", 5), 0);

    // A marker on such a line drops no kept row.
    EXPECT_EQ(Table("A\r\nB\r\nExpansion\tx").rowCount, 2);
}

TEST(TextTable, WithoutLineEndsTheTableIsEmpty) {
    for (std::string_view text : {"Name\tId", "", "-"}) {
        TextTable table = text == "-" ? TextTable::FromBytes("missing.txt", MemBlock(), 0)
                                      : Table(text);
        EXPECT_EQ(table.rowCount, 0);
        EXPECT_EQ(table.columnCount, 0);
        EXPECT_EQ(table.FindColumn("Name"), -1);
        EXPECT_EQ(table.GetText("Name"), nullptr);
        EXPECT_EQ(table.GetInt("Id"), 0);
        EXPECT_EQ(table.SelectRow(0), 0);
        EXPECT_EQ(table.AtEnd(), 1);
    }
}

TEST(TextTable, MemoryFollowsTheFileAndIsAllReleased) {
    // One wide header over many empty lines: rows x widest line would be
    // 2001 x 2001 cells.
    std::string text(2000, '\t');
    // 2000 tabs make a header of 2001 cells, closed by the first CR; the other 2000 CRs are empty
    // lines, hence 2001 rows.
    text.append(2001, '\r');
    const std::int64_t before = BytesOutstanding();
    {
        MemBlock data = Bytes(text);
        // Measured with the text already allocated, so the limit below covers what the table adds.
        // The text is 4001 bytes, which allows just under 64016 bytes, far less than 4004001 cells
        // would take.
        const std::int64_t afterData = BytesOutstanding();
        TextTable table = TextTable::FromBytes("wide.txt", std::move(data),
                                               static_cast<std::uint32_t>(text.size()));
        EXPECT_EQ(table.rowCount, 2001);
        EXPECT_EQ(table.columnCount, 2001);
        EXPECT_STREQ(table.Cell(2000, 0), "");
        EXPECT_LT(BytesOutstanding() - afterData, static_cast<std::int64_t>(16 * text.size()));
    }
    EXPECT_EQ(BytesOutstanding(), before);
}

// Game paths resolve in a scratch local folder while the test runs.
class TextTableFromLocalFolder : public ::testing::Test {
protected:
    void SetUp() override {
        savedDirectory_ = WorkingDirectory();
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
        UseLocalFiles = 1;
    }
    void TearDown() override {
        // The flag is cleared first, since a failing ASSERT_EQ returns at once and would leave it
        // on for later tests.
        UseLocalFiles = 0;
        ASSERT_EQ(chdir(savedDirectory_.c_str()), 0);
    }

    test::TempDir folder_;
    std::string savedDirectory_;
};

TEST_F(TextTableFromLocalFolder, LoadsByGamePath) {
    ScopedRecordingMessageBoxes boxes;
    // Written with slashes and read with backslashes: the game path is resolved below the working
    // directory, which SetUp moved here.
    test::WriteFile(folder_.path("data/global/excel/lvltypes.txt"),
                    "Name\tId\tFile 1\r\nAct 1 - Town\t1\tAct1/Town/floor.dt1\r\n");
    const char* gamePath = "data\\global\\excel\\lvltypes.txt";
    TextTable table = LoadTextTable(LocatorFileSource(), gamePath);
    ASSERT_EQ(table.SelectRow(0), 1);
    EXPECT_STREQ(table.GetText("File 1"), "Act1/Town/floor.dt1");

    // A missing file gives an empty table, and the check on boxes confirms that no message box was
    // raised for it.
    TextTable missing = LoadTextTable(LocatorFileSource(), "data\\global\\excel\\lvlprest.txt");
    EXPECT_EQ(missing.rowCount, 0);
    EXPECT_EQ(missing.GetText("Name"), nullptr);
    EXPECT_TRUE(boxes->Shown().empty());
}

}  // namespace
}  // namespace kq
