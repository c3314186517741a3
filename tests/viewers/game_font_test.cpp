// The game's bitmap fonts: glyph placement, advances, centring, colour maps
// and fonts whose files are missing or short.
#include "viewers/game_font.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "tests/support/glyph_table.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/viewer_host.h"

namespace kq {
namespace {

using test::Picture;
using test::TestFrame;

// The font is opened by its bare name, while the two paths below say where its files are written
// under the temporary directory.
constexpr const char* FontFile = "testfont.dc6";
constexpr const char* GlyphFile = "data/local/font/latin/testfont.dc6";
constexpr const char* TableFile = "data/local/font/latin/testfont.tbl";

// The glyphs and advances of the test font; every other character has an
// empty glyph and advance 0.
struct TestGlyph {
    // Unsigned, so that 0xC8 can index the frames directly as 200.
    std::uint8_t code;
    Picture rows;
    // Independent of the drawn width: 'B' is 3 pixels wide but moves the pen by 4.
    std::uint8_t advance;
};
// FontDc6 and FontTable both read this list, which keeps the pictures and the advances in step.
const std::vector<TestGlyph>& TestGlyphs() {
    static const std::vector<TestGlyph> glyphs = {
        {'A', {"aa", "aa", "aa"}, 3},
        {'B', {"b.b", "bbb"}, 4},
        {'Z', {".z"}, 0},  // draws, does not advance
        {' ', {}, 2},
        {0xC8, {"c"}, 2},  // above 127: the byte is unsigned
    };
    return glyphs;
}

std::vector<std::uint8_t> FontDc6() {
    // One frame per character code, so the frame number equals the code; codes outside the list
    // keep an empty frame.
    std::vector<TestFrame> frames(256);
    for (const TestGlyph& g : TestGlyphs()) frames[g.code].rows = g.rows;
    return test::Dc6Bytes(1, 256, frames);
}

// The header and a record for every character in code order (character c
// in frame c), cut to `size` bytes.
constexpr std::size_t WholeTable = 12 + 256 * 14;
// The whole table is 12 + 256 * 14 = 3596 bytes; a smaller size gives the damaged tables of the
// tests below.
std::vector<std::uint8_t> FontTable(std::size_t size = WholeTable) {
    std::vector<std::uint8_t> table = test::GlyphTableFrameByCode([](int c) {
        for (const TestGlyph& g : TestGlyphs())
            if (g.code == c) return g.advance;
        // Typed as a byte because both returns of the lambda must deduce the same type; a plain 0
        // would not compile.
        return std::uint8_t{0};
    });
    table.resize(size);
    return table;
}

class GameFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running in some other directory.
        ASSERT_TRUE(cwd_.ok());
        // The flag is global, so TearDown puts it back to 0 for the tests that follow.
        UseLocalFiles = 1;
    }
    void TearDown() override { UseLocalFiles = 0; }

    // Called before the font is constructed. Passing nullopt leaves the table out altogether,
    // while a size writes that many bytes of it.
    void WriteFont(bool glyphs = true, std::optional<std::size_t> tableSize = WholeTable) {
        if (glyphs) test::WriteFile(dir_.path(GlyphFile), FontDc6());
        if (tableSize) test::WriteFile(dir_.path(TableFile), FontTable(*tableSize));
    }

    // Fills with the test background index ('-').
    static void Clear(DibBitmap& bitmap) { bitmap.Fill(test::TestBackground); }

    // Declared before cwd_, which is initialised from its path; in reverse order the working
    // directory is given up before the folder.
    test::TempDir dir_;
    test::ScopedWorkingDirectory cwd_{dir_.path()};
    ScopedRecordingMessageBoxes boxes_;
};

TEST_F(GameFontTest, EachGlyphIsDrawnTopLeftAtThePenAndThePenMovesByItsAdvance) {
    WriteFont();
    const GameFont font(FontFile);
    DibBitmap bitmap(14, 4, 8);
    Clear(bitmap);
    // The pen starts at 1 and goes to 4 after 'A', to 8 after 'B' and to 10 after the space, which
    // is the column of the 'c'.
    font.DrawText(bitmap, "AB \xC8", 1, 1);
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture{
                                               "--------------",
                                               "-aa-b-b---c---",
                                               "-aa-bbb-------",
                                               "-aa-----------",
                                           }));
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(GameFontTest, AZeroWidthGlyphDrawsButTheNextGlyphStartsAtTheSamePlace) {
    WriteFont();
    const GameFont font(FontFile);
    DibBitmap bitmap(4, 2, 8);
    Clear(bitmap);
    // 'Z' paints column 1 and leaves the pen at 0, so 'B' covers columns 0 and 2 of the top row
    // around it.
    font.DrawText(bitmap, "ZB", 0, 0);
    // B's transparent pixel shows Z beneath it.
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture{"bzb-", "bbb-"}));
}

TEST_F(GameFontTest, TextWidthSumsTheAdvances) {
    WriteFont();
    const GameFont font(FontFile);
    const struct {
        // A std::string rather than a C string, so that the last case can hold a single NUL
        // character.
        std::string text;
        int width;
    } cases[] = {
        {"", 0}, {"A", 3}, {"AB", 7}, {"ZZZ", 0}, {"A B", 9}, {"\xC8\xC8", 4}, {"q", 0}, {std::string(1, '\0'), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(font.TextWidth(c.text), c.width) << c.text;
}

TEST_F(GameFontTest, AnEmptyTextDrawsNothing) {
    WriteFont();
    const GameFont font(FontFile);
    DibBitmap bitmap(6, 3, 8);
    Clear(bitmap);
    font.DrawText(bitmap, "", 0, 0);
    font.DrawCentredText(bitmap, "", 3, 0);
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture(3, "------")));
}

TEST_F(GameFontTest, CentredTextStartsHalfItsWidthLeftOfTheCentreButNeverLeftOfZero) {
    WriteFont();
    const GameFont font(FontFile);
    // Half the width is rounded down. In the last case the text is 3 + 4 + 2 = 9 wide, so 1 - 4 =
    // -3 is raised to 0.
    const struct {
        std::string text;
        int centre;
        int start;
    } cases[] = {
        {"AB", 10, 7},  // width 7: 10 - 3
        {"A", 10, 9},   // width 3: 10 - 1
        {"AB", 3, 0},   // exactly at the edge
        {"AB", 2, 0},   // wider than twice its centre: not at -1
        {"AB\xC8", 1, 0},
    };
    for (const auto& c : cases) {
        DibBitmap bitmap(16, 3, 8);
        Clear(bitmap);
        font.DrawCentredText(bitmap, c.text, c.centre, 0);
        const std::string top = test::BitmapPicture(bitmap)[0];
        EXPECT_EQ(static_cast<int>(top.find('a')), c.start) << c.text << " at " << c.centre;
        // Nothing may be painted left of the 'a', so its column really is where the text starts.
        // An empty row would already have failed above, where a missing 'a' gives -1.
        EXPECT_EQ(top.find_first_not_of('-'), top.find('a')) << c.text;
    }
}

TEST_F(GameFontTest, MappedTextDrawsEveryIndexThroughTheMap) {
    WriteFont();
    const GameFont font(FontFile);
    std::array<std::uint8_t, 256> map{};
    // Each index moves up by one and 255 wraps to 0. Index 0 becomes 1, so a gap drawn through the
    // map as index 0 would show up as an 'a'.
    for (int i = 0; i < 256; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i + 1) % 256);
    DibBitmap bitmap(8, 3, 8);
    Clear(bitmap);
    font.DrawTextMapped(bitmap, "AB", 1, 0, ColorMap(map));
    // a -> b, b -> c; transparent pixels stay transparent.
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture{"-bb-c-c-", "-bb-ccc-", "-bb-----"}));
}

TEST_F(GameFontTest, TextRunningOffTheBitmapIsClipped) {
    WriteFont();
    const GameFont font(FontFile);
    DibBitmap bitmap(5, 1, 8);
    Clear(bitmap);
    // 'A' at -1 loses its left column, 'B' at 2 fills columns 2 and 4, and the next 'A' at 6 lies
    // wholly outside. The bitmap's single row cuts off the lower glyph rows.
    font.DrawText(bitmap, "ABAB", -1, 0);
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture{"a-b-b"}));
}

TEST_F(GameFontTest, AShortTableIsReportedAndCharactersWithoutAWholeRecordAreNotDrawn) {
    // Records 0..65 whole ('A' is 65), 'B' cut after its advance byte.
    WriteFont(true, 12 + 14 * 66 + 5);
    const GameFont font(FontFile);
    // The report comes from constructing the font, before anything is drawn. The assertion also
    // guards the indexing below.
    ASSERT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(boxes_->Shown()[0].caption, "Error");
    EXPECT_NE(boxes_->Shown()[0].text.find("data\\local\\font\\latin\\testfont.tbl"), std::string::npos)
        << boxes_->Shown()[0].text;
    EXPECT_EQ(font.TextWidth("A"), 3);
    EXPECT_EQ(font.TextWidth("B\xC8"), 0);
    DibBitmap bitmap(6, 1, 8);
    Clear(bitmap);
    // 'Z' (90) and 'B' (66) lie beyond the last whole record, so neither moves the pen and 'A'
    // lands at column 0.
    font.DrawText(bitmap, "ZBA", 0, 0);
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture{"aa----"}));
}

TEST_F(GameFontTest, ATableWithoutRecordsIsReportedAndNothingAdvances) {
    // Seven bytes do not even hold the 12-byte header; this still gives one message, not one per
    // character.
    WriteFont(true, 7);
    const GameFont font(FontFile);
    EXPECT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(font.TextWidth("AB"), 0);
}

TEST_F(GameFontTest, AMissingFontDrawsNothingAndIsNotReported) {
    // No file has been written here: an absent font is silent, unlike a damaged table.
    const GameFont font(FontFile);
    DibBitmap bitmap(6, 3, 8);
    Clear(bitmap);
    font.DrawText(bitmap, "AB", 0, 0);
    font.DrawCentredText(bitmap, "AB", 3, 0);
    EXPECT_EQ(font.TextWidth("AB"), 0);
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture(3, "------")));
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(GameFontTest, WithoutItsTableNoCharacterIsNamedAndNothingIsDrawn) {
    WriteFont(true, std::nullopt);
    const GameFont font(FontFile);
    DibBitmap bitmap(4, 2, 8);
    Clear(bitmap);
    // The glyph file has each character in the frame of its own code, so falling back to the code
    // as the frame number would paint something here.
    font.DrawText(bitmap, "ZB", 0, 0);
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture{"----", "----"}));
    EXPECT_EQ(font.TextWidth("AB"), 0);
    EXPECT_TRUE(boxes_->Shown().empty());
}

// As real fonts are made: 95 frames for the printable characters, records
// in an order of their own, "A" (65) in frame 33.
TEST_F(GameFontTest, EachCharacterIsDrawnFromTheFrameItsRecordNamesWithThatRecordsAdvance) {
    std::vector<TestFrame> frames(95);
    frames[33].rows = {"a.a", "aaa"};   // the glyph of 'A'
    frames[65].rows = {"bb"};           // frame 65: what 'A' would wrongly draw
    frames[1].rows = {"c"};             // '!'
    test::WriteFile(dir_.path(GlyphFile), test::Dc6Bytes(1, 95, frames));
    test::WriteFile(dir_.path(TableFile), test::GlyphTable({
                                              {'!', 1, 2},
                                              {'A', 33, 5, 2},
                                              {'A', 65, 9},     // a later record for 'A' does not count
                                              {'q', 200, 4},    // a frame the font lacks
                                              {0x141, 33, 7},   // a character above 255
                                          }));
    const GameFont font(FontFile);
    EXPECT_TRUE(boxes_->Shown().empty());
    // The first of the two records for 'A' counts, giving frame 33 and not 65.
    EXPECT_EQ(font.FrameOf('A'), 33);
    // Not 9 from the later record, nor 7 from 0x141, whose low byte is also 0x41, the code of 'A'.
    EXPECT_EQ(font.Advance('A'), 5);
    // The record says 4, but it names frame 200 of a font with 95 frames, so the character counts
    // as absent.
    EXPECT_EQ(font.Advance('q'), 0);
    EXPECT_EQ(font.Advance('B'), 0);
    DibBitmap bitmap(10, 2, 8);
    Clear(bitmap);
    // 'A' moves the pen to 5, where '!' is drawn; its advance of 2 puts the second 'A' at 7.
    font.DrawText(bitmap, "AqB!A", 0, 0);
    // 'q' and 'B' draw nothing and do not move the pen.
    EXPECT_EQ(test::BitmapPicture(bitmap), (Picture{"a-a--c-a-a", "aaa----aaa"}));
}

TEST_F(GameFontTest, ATableWithoutTheHeadersMarkIsReportedAndNothingIsDrawn) {
    WriteFont();
    std::vector<std::uint8_t> table = FontTable();
    // Only the first byte changes and the length stays whole, so the report can't be due to a
    // short table.
    table[0] = 'X';
    test::WriteFile(dir_.path(TableFile), table);
    const GameFont font(FontFile);
    ASSERT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(boxes_->Shown()[0].caption, "Error");
    EXPECT_EQ(font.TextWidth("AB"), 0);
}

TEST_F(GameFontTest, TheTableIsTheGlyphPathEndingInTbl) {
    // No files exist for this name: both paths are derived from it whether or not the font loads.
    const GameFont font("font16.dc6");
    EXPECT_EQ(font.Glyphs().Path(), "data\\local\\font\\latin\\font16.dc6");
    EXPECT_EQ(font.TablePath(), "data\\local\\font\\latin\\font16.tbl");
}

}  // namespace
}  // namespace kq
