// PCX pictures: run-length decoding against the test's own coder, the
// palette block, placement and clipping when drawn, and every header or data
// problem reported once with what can still be drawn.
#include "sprites/pcx_image.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/picture_files.h"

namespace kq {
namespace {

using test::BuildPcx;
using test::Bytes;
using test::IndexRows;
using test::PatternRows;
using test::PcxSpec;

// The whole target as rows of indexes.
IndexRows Rows(const DibBitmap& bitmap) {
    // Only Width() bytes of each row are taken, since Stride() may be larger and the rest is
    // padding.
    IndexRows rows;
    for (int y = 0; y < bitmap.Height(); ++y)
        rows.emplace_back(bitmap.Bits() + y * bitmap.Stride(), bitmap.Bits() + y * bitmap.Stride() + bitmap.Width());
    return rows;
}

TEST(PcxImageTest, AThreePixelRunOfC5IsStoredAsC3C5AndReadBack) {
    // A byte from 0xC0 up is a run count in its low six bits, followed by the index to repeat. A
    // plain 0xC5 would be read as a run of five, so even one pixel of that index needs a count
    // byte before it; here 0xC3 says three.
    EXPECT_EQ(test::PcxEncodeLine({0xC5, 0xC5, 0xC5}, 3), (Bytes{0xC3, 0xC5}));
    ScopedRecordingMessageBoxes boxes;
    const PcxImage image(BuildPcx({.rows = {{0xC5, 0xC5, 0xC5}}}));
    EXPECT_TRUE(boxes->Shown().empty());
    ASSERT_TRUE(image.Drawable());
    EXPECT_EQ(Bytes(image.Pixels().begin(), image.Pixels().end()), (Bytes{0xC5, 0xC5, 0xC5}));
}

TEST(PcxImageTest, DecodesEveryPixelAndTakesThePaletteAfterTheMarker) {
    const IndexRows rows = PatternRows(13, 7);
    ScopedRecordingMessageBoxes boxes;
    const PcxImage image(BuildPcx({.rows = rows, .palette = test::RampRgb()}));
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(image.Width(), 13);
    EXPECT_EQ(image.Height(), 7);
    // Pixels() is packed by the picture's width without padding, so row 2 starts at 26.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(image.Pixels()[y * 13 + x], rows[y][x]) << x << "," << y;
    const Palette* palette = image.GetImagePalette();
    ASSERT_NE(palette, nullptr);
    // Blue wraps: for index 0xC5, which is 197, 591 - 512 leaves 79. Each channel follows its own
    // formula, so two swapped channels would show.
    for (int i : {0, 1, 0x80, 0xC5, 255}) {
        EXPECT_EQ(palette->EntryAt(i).red, i);
        EXPECT_EQ(palette->EntryAt(i).green, 255 - i);
        EXPECT_EQ(palette->EntryAt(i).blue, static_cast<std::uint8_t>(i * 3));
    }
}

TEST(PcxImageTest, WithoutTheMarkerThereIsNoPaletteAndNoComplaint) {
    ScopedRecordingMessageBoxes boxes;
    Bytes bytes = BuildPcx({.rows = PatternRows(4, 2)});
    EXPECT_EQ(PcxImage(bytes).GetImagePalette(), nullptr);
    // Another byte where the marker would be.
    bytes.push_back(0x0B);
    // The file now ends like one with a palette block, but 0x0B stands where 0x0C must, so the 768
    // bytes are not taken for colours.
    bytes.resize(bytes.size() + 768, 1);
    EXPECT_EQ(PcxImage(bytes).GetImagePalette(), nullptr);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST(PcxImageTest, PaddedLinesSkipTheirFillBytesAndAPictureOnePixelWideIsRead) {
    ScopedRecordingMessageBoxes boxes;
    const IndexRows rows = PatternRows(5, 3);
    const PcxImage padded(BuildPcx({.rows = rows, .bytesPerLine = 6}));
    ASSERT_TRUE(padded.Drawable());
    // A line is five pixels and one fill byte. Were the fill kept, row 1 would start at 6 instead
    // of 5, and each later row would drift by one more.
    EXPECT_EQ(padded.Pixels()[2 * 5 + 4], rows[2][4]);
    EXPECT_EQ(padded.Pixels()[1 * 5], rows[1][0]);

    // 0xC9 is too large to stand as a plain byte, so the middle row is read back from a run of
    // one.
    const PcxImage thin(BuildPcx({.rows = {{7}, {0xC9}, {8}}}));
    ASSERT_TRUE(thin.Drawable());
    EXPECT_EQ(Bytes(thin.Pixels().begin(), thin.Pixels().end()), (Bytes{7, 0xC9, 8}));
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST(PcxImageTest, ARunPastTheRowEndDropsItsExtraPixelsAndACountOfZeroDrawsNothing) {
    Bytes bytes = BuildPcx({.rows = {{1, 2, 3}, {4, 5, 6}}});
    // Only the header is kept, which still describes 3 by 2 pixels; the bytes pushed below take
    // the place of the builder's coded rows.
    bytes.resize(128);
    // Row 0: a run of 5 of index 9 for 3 columns; row 1: a zero run, then 4, 5, 6.
    for (std::uint8_t b : {0xC5, 9, 0xC0, 77, 4, 5, 6}) bytes.push_back(b);
    ScopedRecordingMessageBoxes boxes;
    const PcxImage image(bytes);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(Bytes(image.Pixels().begin(), image.Pixels().end()), (Bytes{9, 9, 9, 4, 5, 6}));
}

TEST(PcxImageTest, DrawsWithTheHeadersPositionClippedAndThroughAMap) {
    const PcxImage image(BuildPcx({.rows = {{1, 2, 3}, {4, 5, 6}}, .xmin = 10, .ymin = 20}));
    DibBitmap target(4, 3, 8);
    target.Fill(200);
    // Column 0 lands at x + 10, row 0 at y + 20: two columns hang off the left.
    DrawPcx(image, target, -12, -19);
    // Column 2 lands at 2 - 12 + 10 = 0 and row 0 at -19 + 20 = 1, so of each row only the last
    // pixel shows, the 3 and the 6.
    EXPECT_EQ(Rows(target), (IndexRows{{200, 200, 200, 200}, {3, 200, 200, 200}, {6, 200, 200, 200}}));

    std::array<std::uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(i + 100);
    target.Fill(200);
    // The picture's corner comes to column 1, row 0, and each index is drawn 100 higher, 6 as 106.
    // The background is not mapped and stays 200.
    DrawPcxMapped(image, target, -9, -20, ColorMap(map));
    EXPECT_EQ(Rows(target), (IndexRows{{200, 101, 102, 103}, {200, 104, 105, 106}, {200, 200, 200, 200}}));

    // Index 0 is drawn like any other; far positions draw nothing.
    const PcxImage zero(BuildPcx({.rows = {{0, 0}}}));
    target.Fill(200);
    DrawPcx(zero, target, 0, 0);
    // This lands far outside on both axes, so the row compared next still holds just what the draw
    // before it left.
    DrawPcx(zero, target, 2000000000, -2000000000);
    EXPECT_EQ(Rows(target)[0], (Bytes{0, 0, 200, 200}));
}

// One broken picture and the report expected for it. `reason` need only occur somewhere in the
// fault's detail. The test's loop looks for the names "line", "rle" and "palette" to make further
// changes to those files, so renaming a case changes what it tests.
struct Damage {
    const char* name;
    PcxSpec layout;
    std::size_t cutTo;  // 0: whole
    FaultKind fault;
    const char* reason;
};

TEST(PcxImageTest, EveryHeaderOrDataProblemIsReportedOnceWithItsReason) {
    const IndexRows rows = PatternRows(6, 4);
    // Corners are inclusive, so xmin 9 with xmax 8 encloses nothing, and a last column of 65535
    // means 65536 columns. 65536 x 65536 is 2^32, which would wrap to 0 if the pixels were counted
    // in 32 bits.
    const std::vector<Damage> cases = {
        {"short", {.rows = rows}, 100, FaultKind::NotThisKind, "it holds 100 bytes, fewer than the 128"},
        {"maker", {.rows = rows, .manufacturer = 0x42}, 0, FaultKind::NotThisKind, "its first byte is 0x42"},
        {"version", {.rows = rows, .version = 3}, 0, FaultKind::Unsupported, "it is of version 3"},
        {"encoding", {.rows = rows, .encoding = 0}, 0, FaultKind::Unsupported, "its encoding is 0"},
        {"depth", {.rows = rows, .bitsPerPixel = 4}, 0, FaultKind::Unsupported, "its pixels are 4 bits deep"},
        {"planes", {.rows = rows, .planes = 3}, 0, FaultKind::Unsupported, "it has 3 colour planes"},
        {"corners", {.rows = rows, .xmin = 9, .xmax = 8}, 0, FaultKind::Damaged, "enclose no pixels"},
        {"size",
         {.rows = rows, .xmax = 65535, .ymax = 65535},
         0,
         FaultKind::Damaged,
         "its 65536 x 65536 pixels cannot come from its"},
        {"line", {.rows = rows}, 0, FaultKind::Damaged, "pixels cannot come from"},
        {"rle", {.rows = rows}, 128 + 2 * 6, FaultKind::Damaged, "its pixel data ends in row 3 of 4"},
        {"palette", {.rows = rows, .palette = test::RampRgb()}, 0, FaultKind::Damaged, "holds 400 of the 768 bytes"},
    };
    for (const Damage& c : cases) {
        Bytes bytes = BuildPcx(c.layout);
        std::size_t cut = c.cutTo;
        // Of the 768 colour bytes at the end, 368 go and 400 stay, with the marker still before
        // them.
        if (std::string(c.name) == "palette") cut = bytes.size() - 368;
        if (std::string(c.name) == "rle") {
            // Rows coded as single bytes where possible: keep the first two
            // rows whole, whatever their coded length.
            bytes = BuildPcx(c.layout);
            const std::size_t rowBytes0 = test::PcxEncodeLine(rows[0], 6).size();
            const std::size_t rowBytes1 = test::PcxEncodeLine(rows[1], 6).size();
            // The one byte more belongs to the third row, which the message counts from 1 as "row
            // 3 of 4". This replaces the cut given in the table, which takes every pixel as one
            // byte.
            cut = 128 + rowBytes0 + rowBytes1 + 1;
        }
        // Four such lines are 262140 bytes. Two coded bytes give at most 63 pixels, so a file this
        // small cannot hold them, and that can be told before decoding.
        if (std::string(c.name) == "line") bytes[66] = bytes[67] = 0xFF;  // lines of 65535 bytes
        if (cut) bytes.resize(cut);
        ScopedRecordingMessageBoxes boxes;
        const PcxImage image(bytes, "data\\global\\ui\\x.pcx");
        ASSERT_TRUE(image.Problem()) << c.name;
        EXPECT_EQ(image.Problem()->kind, c.fault) << c.name;
        EXPECT_NE(image.Problem()->detail.find(c.reason), std::string::npos) << c.name << ": " << image.Problem()->detail;
        // The reader shows nothing; the fault names the file and the format,
        // and the desktop's box for it says both with the reason.
        EXPECT_TRUE(boxes->Shown().empty()) << c.name;
        EXPECT_EQ(image.Problem()->file, "data\\global\\ui\\x.pcx");
        EXPECT_EQ(image.Problem()->format, "PCX");
        const FaultBox box = DesktopMessageFor(*image.Problem());
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_NE(box.text.find("data\\global\\ui\\x.pcx"), std::string::npos) << c.name;
        EXPECT_NE(box.text.find(c.reason), std::string::npos) << c.name;
    }
}

TEST(PcxImageTest, DataEndingEarlyStillDrawsTheRowsItHolds) {
    const IndexRows rows = PatternRows(6, 4);
    Bytes bytes = BuildPcx({.rows = rows});
    // Coded rows differ in length with their content, so the cut is measured by coding the same
    // rows again.
    const std::size_t twoRows = 128 + test::PcxEncodeLine(rows[0], 6).size() + test::PcxEncodeLine(rows[1], 6).size();
    // Row 2 starts with a run of two bytes (index 227).
    bytes.resize(twoRows + 2);
    ScopedRecordingMessageBoxes boxes;
    const PcxImage image(bytes);
    DibBitmap target(6, 4, 8);
    target.Fill(200);
    DrawPcx(image, target, 0, 0);
    const IndexRows drawn = Rows(target);
    EXPECT_EQ(drawn[0], rows[0]);
    EXPECT_EQ(drawn[1], rows[1]);
    EXPECT_EQ(drawn[2][0], rows[2][0]);
    // Columns the data never reached keep the background. They are not drawn as index 0, which
    // would be a visible pixel like any other.
    EXPECT_EQ(drawn[2][5], 200);
    EXPECT_EQ(drawn[3], Bytes(6, 200));
}

TEST(PcxImageTest, SavingWritesTheLoadedBytesUnchanged) {
    ScopedRecordingMessageBoxes boxes;
    const Bytes bytes = BuildPcx({.rows = PatternRows(3, 3), .palette = test::RampRgb()});
    const PcxImage image(bytes);
    // Data() has to give back the header, the coded rows and the palette block as they were
    // loaded, not a new coding of the decoded pixels.
    EXPECT_EQ(Bytes(image.Data().begin(), image.Data().end()), bytes);
}

}  // namespace
}  // namespace kq
