// Decoding DCC directions: files made by the test encoder from pictures come
// back pixel for pixel; hand-made streams pin down the collection of codes.
#include <gtest/gtest.h>

#include "platform/headless/recording_message_box.h"
#include "tests/sprites/dcc_test_support.h"

namespace kq {
namespace {

using test::Bytes;
using test::DccPicture;
using test::DccUnderTest;
using test::Picture;
using Rows = std::vector<std::string>;

// Each cell holds at most four colours (three with transparency).
const Rows Figure = {
    "..12..aa..",
    ".1221.a1..",
    "12aa..22.a",
    "..a...11.a",
    "2222..1..a",
    ".2.2.11...",
    "..........",
};

// Blob is 4 x 4, so at x offset 0 and y offset 3 it covers columns 0 to 3 and rows 0 to 3 and
// makes exactly one cell. The single-cell tests below depend on that size.
const Rows Blob = {
    ".55.",
    "5665",
    "5665",
    ".55.",
};

// The index is a direction's number in the file, not an angle slot. The two ASSERT checks leave
// only this helper and the calling test goes on, so a caller that uses the DC6 afterwards has to
// check the pointer itself.
void ExpectDirection(DccFile& dcc, int fileDirection, const std::vector<Rows>& expected) {
    const Dc6File* dc6 = dcc.GetFileDirectionDc6(fileDirection);
    ASSERT_NE(dc6, nullptr);
    ASSERT_EQ(dc6->GetFrameCount(), static_cast<int>(expected.size()));
    for (std::size_t f = 0; f < expected.size(); ++f)
        EXPECT_EQ(Picture(*dc6, static_cast<int>(f)), expected[f]) << "frame " << f;
}

// The first cell runs up to the next multiple of four and the rest are cut in fours, but a
// remainder of one pixel joins the cell before it. From 1, ten pixels give 3, 4, 3; from 0, nine
// give 4, 5; from 3, two give a single cell of 2, because the 1 left over is absorbed. An empty
// run still counts as one cell, of size 0.
TEST(DccCellCount, SplitsRunsAtMultiplesOfFourWithALastCellOfTwoToFive) {
    struct Case {
        int start, length, count, first, last;
    };
    const Case cases[] = {
        {0, 4, 1, 4, 4}, {1, 10, 3, 3, 3}, {3, 2, 1, 2, 2}, {2, 4, 2, 2, 2}, {0, 9, 2, 4, 5},
        {0, 5, 1, 5, 5}, {0, 0, 1, 0, 0},  {3, 7, 3, 1, 2}, {0, 13, 3, 4, 5},
    };
    for (const Case& c : cases) {
        const CellSpan span = CellCount(c.start, c.length);
        EXPECT_EQ(span.count, c.count) << c.start << ", " << c.length;
        EXPECT_EQ(span.first, c.first) << c.start << ", " << c.length;
        EXPECT_EQ(span.last, c.last) << c.start << ", " << c.length;
        // The sizes must add up to the run, otherwise pixels at the edge of a frame would be
        // skipped or read twice.
        int total = 0;
        for (int i = 0; i < span.count; ++i) total += span.Size(i);
        EXPECT_EQ(total, c.length);
    }
    // A middle cell is neither first nor last, and its size of 4 is not stored in the span's
    // fields, so Size has to supply it.
    EXPECT_EQ(CellCount(1, 10).Size(1), 4);
}

// The same three pictures go through each combination of optional streams, since the choice of
// streams may change the bytes but not the pixels. The leftmost frame starts at -5, so the third,
// at -4, begins one column into the grid and its ten columns split 3, 4, 3 instead of 4, 4, 2.
TEST(DccDecode, PicturesComeBackPixelForPixelWithEveryStreamChoice) {
    const std::vector<DccPicture> frames = {
        {Figure, -5, 3, {}},
        {Blob, -2, 0, {}},
        {Figure, -4, 4, {}},  // shifted by one: the cells fall differently
    };
    struct Choice {
        const char* name;
        test::DccEncodeOptions options;
    };
    const Choice choices[] = {
        {"displacements only", {}},
        {"equal cells stream, none equal", {true, false, test::RawCodes::Never, false}},
        {"raw codes", {false, true, test::RawCodes::Always, false}},
        {"raw and displaced codes mixed", {true, true, test::RawCodes::Alternate, false}},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.name);
        // The recorder has to exist before decoding starts, so that a message box shown on the way
        // is caught and can be counted below.
        ScopedRecordingMessageBoxes boxes;
        DccUnderTest dcc(test::BuildDcc({frames}, choice.options));
        ASSERT_EQ(dcc->GetDirectionCount(), 1);
        ASSERT_EQ(dcc->GetFramesPerDirection(), 3);
        dcc->DecodeDirection(0, 0, 0);
        ExpectDirection(*dcc, 0, {Figure, Blob, Figure});
        EXPECT_TRUE(boxes->Shown().empty());
        // The DC6 header takes its position from the DCC frame, where the y offset is the bottom
        // row, and its length is the coded_bytes of the third frame.
        const Dc6FrameHeader h = dcc->GetDirectionDc6(0)->GetFrameHeader(2);
        EXPECT_EQ(h.left, -4);
        EXPECT_EQ(h.top, 4);
        EXPECT_EQ(h.length, 102u);  // coded_bytes
    }
}

// All eight frames have the same size and place, so each has one cell in the same slot and each
// frame after the first must say which of its four codes change.
TEST(DccDecode, EightFramesWithoutOptionalStreamsReadAMaskForEveryLaterCell) {
    std::vector<DccPicture> frames;
    std::vector<Rows> expected;
    for (int f = 0; f < 8; ++f) {
        Rows rows = Blob;
        // The changed pixel lands on a different spot in each frame: frame 0 at row 0, column 0,
        // frame 3 at row 3, column 1, frame 7 at row 3, column 3. With transparency, 5, 6 and the
        // letter, a cell holds four colours, which is the most it can.
        rows[static_cast<std::size_t>(f % 4)][static_cast<std::size_t>(f / 2 % 4)] = static_cast<char>('a' + f);
        frames.push_back({rows, 0, 3, {}});
        expected.push_back(rows);
    }
    // Encoding and layout are separate steps here, so that the raw streams can be measured before
    // they are packed into a file.
    test::DccRawDirection raw = test::EncodeDccDirection(frames);
    // A flag of 0 means that neither the equal cells nor the raw codes streams are present, so the
    // mask is the only thing read per cell before its codes.
    EXPECT_EQ(raw.compression_flag, 0u);
    // One cell per frame; frames 1..7 find the first frame's cell in its slot.
    EXPECT_EQ(raw.pixelMask.BitCount(), 7u * 4);
    ScopedRecordingMessageBoxes boxes;
    DccUnderTest dcc(test::LayOutDcc({raw}));
    dcc->DecodeDirection(0, 0, 1);
    ExpectDirection(*dcc, 0, expected);
}

TEST(DccDecode, DirectionsDecodeByAngleSlotAndStayDecoded) {
    std::vector<std::vector<DccPicture>> directions;
    // Each direction is one frame of one pixel, with letter a for file direction 0 up to h for 7,
    // so the letter read back tells which file direction a slot shows.
    for (int d = 0; d < 8; ++d) directions.push_back({{{std::string(1, static_cast<char>('a' + d))}, 0, 0, {}}});
    ScopedRecordingMessageBoxes boxes;
    DccUnderTest dcc(test::BuildDcc(directions));
    ASSERT_EQ(dcc->GetDirectionCount(), 8);
    // Before any decoding the getter returns null; it does not decode on demand.
    EXPECT_EQ(dcc->GetDirectionDc6(4), nullptr);
    // With 8 directions, slot 4 shows file direction 0 and slot 0 direction 4.
    dcc->DecodeDirection(4, 0, 0);
    // Both directions are decoded before either is looked at, so the checks below also show that
    // the second decoding leaves the first result in place.
    dcc->DecodeDirection(0, 0, 0);
    ASSERT_NE(dcc->GetDirectionDc6(4), nullptr);
    EXPECT_EQ(Picture(*dcc->GetDirectionDc6(4), 0), Rows{"a"});
    EXPECT_EQ(Picture(*dcc->GetDirectionDc6(0), 0), Rows{"e"});
    // File direction 1 was not asked for and stays undecoded, so decoding works one direction at a
    // time.
    EXPECT_EQ(dcc->GetFileDirectionDc6(1), nullptr);
    // Slots outside the range, 32 above and -1 below, must answer null.
    EXPECT_EQ(dcc->GetDirectionDc6(32), nullptr);
    EXPECT_EQ(dcc->GetDirectionDc6(-1), nullptr);
}

TEST(DccDecode, DecodingAgainWithoutReloadDoesNothingAndReloadDecodesAgain) {
    ScopedRecordingMessageBoxes boxes;
    // Without a PixelMask stream every later cell takes mask 15; the decoder
    // says so in what it returns (a warning), once per decoding, and shows
    // no message itself.
    test::DccEncodeOptions options;
    // Only the mask stream is left out. Blob and the top left cell of Figure share a slot, so the
    // second frame has a cell that would have needed a mask.
    options.omitPixelMask = true;
    DccUnderTest dcc(test::BuildDcc({{{Blob, 0, 3, {}}, {Figure, 0, 6, {}}}}, options));
    const DccDecodeNotes notes = dcc->DecodeDirection(0, 0, 1);
    EXPECT_TRUE(notes.decoded);
    EXPECT_TRUE(notes.nullPixelMask);
    // This one is an ASSERT because the next lines dereference the fault.
    ASSERT_TRUE(notes.fault);
    EXPECT_EQ(notes.fault->severity, FaultSeverity::Warning);
    EXPECT_EQ(notes.fault->file, "test.dcc");
    EXPECT_TRUE(boxes->Shown().empty());
    ExpectDirection(*dcc, 0, {Blob, Figure});
    const Dc6File* first = dcc->GetFileDirectionDc6(0);

    // The second argument is the reload flag. With 0 and a direction already decoded, the call
    // returns at once with empty notes, and the unchanged pointer shows that the DC6 was not
    // rebuilt.
    const DccDecodeNotes again = dcc->DecodeDirection(0, 0, 1);
    EXPECT_FALSE(again.decoded);
    EXPECT_FALSE(again.nullPixelMask);
    EXPECT_EQ(dcc->GetFileDirectionDc6(0), first);

    // With the reload flag set the streams are read again, so the warning is reported again and
    // the pixels must come out the same, with no codes left over from the first pass.
    EXPECT_TRUE(dcc->DecodeDirection(0, 1, 1).nullPixelMask);
    ExpectDirection(*dcc, 0, {Blob, Figure});
    EXPECT_TRUE(boxes->Shown().empty());
}

// The counterpart of the test above: the same two pictures with their mask stream present, so the
// warning is shown to come from the missing stream and not from the pictures.
TEST(DccDecode, ADirectionWithItsPixelMaskStreamIsDecodedWithoutANote) {
    DccUnderTest dcc(test::BuildDcc({{{Blob, 0, 3, {}}, {Figure, 0, 6, {}}}}));
    const DccDecodeNotes notes = dcc->DecodeDirection(0, 0, 1);
    EXPECT_TRUE(notes.decoded);
    EXPECT_FALSE(notes.nullPixelMask);
    EXPECT_FALSE(notes.fault);
}

TEST(DccDecode, EqualCellsAtTheSamePositionKeepTheEarlierPixels) {
    // Figure's cells at x0 0: columns of 4, 4, 2; rows of 4, 3.
    DccPicture second{Blob, 0, 6, {}};
    // The rows are replaced by a picture of Figure's size filled with 9, a colour Figure does not
    // use, so every 9 in the result was drawn by the second frame and everything else was kept
    // from the first.
    second.rows = {
        "9999999999",
        "9999999999",
        "9999999999",
        "9999999999",
        "9999999999",
        "9999999999",
        "9999999999",
    };
    // The pairs are column and row of a cell. {0, 0} is the 4 x 4 cell at the top left; {2, 1} is
    // the last one, columns 8 and 9 of rows 4 to 6.
    second.equalCells = {{0, 0}, {2, 1}};
    test::DccEncodeOptions options;
    options.equalCellsStream = true;
    ScopedRecordingMessageBoxes boxes;
    DccUnderTest dcc(test::BuildDcc({{{Figure, 0, 6, {}}, second}}, options));
    dcc->DecodeDirection(0, 0, 1);
    ExpectDirection(*dcc, 0,
                    {Figure,
                     {
                         "..12999999",
                         ".122999999",
                         "12aa999999",
                         "..a.999999",
                         "99999999.a",
                         "99999999..",
                         "99999999..",
                     }});
    // Keeping pixels in place needs no copy, so the direction's copyFrame stays at -1 and the
    // frame's copyDetected at 0.
    EXPECT_EQ(dcc->Direction(0).copyFrame, -1);
    EXPECT_EQ(dcc->Frame(0, 1).copyDetected, 0);
}

// Four pixels from column 1 split as 3 and 1, and the 1 is absorbed, so the moved frame still has
// a single cell of 4 x 4. Because it equals the cell in its slot, the Blob pixels travel one
// column to the right and the 9s are ignored.
TEST(DccDecode, AnEqualCellAtAnotherPositionIsCopiedFromIt) {
    // The second frame lies one pixel to the right: its one cell (4 x 4, from
    // column 1) falls in the grid slot of the first frame's cell (from 0).
    DccPicture moved{{"9999", "9999", "9999", "9999"}, 1, 3, {{0, 0}}};
    test::DccEncodeOptions options;
    options.equalCellsStream = true;
    ScopedRecordingMessageBoxes boxes;
    DccUnderTest dcc(test::BuildDcc({{{Blob, 0, 3, {}}, moved}}, options));
    dcc->DecodeDirection(0, 0, 1);
    ExpectDirection(*dcc, 0, {Blob, Blob});
    EXPECT_EQ(dcc->Frame(0, 0).copyDetected, 0);
    // Only the frame that received a copy from another position is marked, and the direction's
    // copyFrame then holds 1 instead of -1.
    EXPECT_EQ(dcc->Frame(0, 1).copyDetected, 1);
    EXPECT_EQ(dcc->Direction(0).copyFrame, 1);
}

// A copy needs cells of equal size. Here 4 x 3 meets 4 x 4, so the cell is cleared, and neither
// Blob's pixels nor the 9s appear.
TEST(DccDecode, AnEqualCellOfAnotherSizeIsDrawnTransparent) {
    // Second frame one row shorter from the same top: its cell is 4 x 3.
    DccPicture shorter{{"9999", "9999", "9999"}, 0, 2, {{0, 0}}};
    test::DccEncodeOptions options;
    options.equalCellsStream = true;
    ScopedRecordingMessageBoxes boxes;
    DccUnderTest dcc(test::BuildDcc({{{Blob, 0, 3, {}}, shorter}}, options));
    dcc->DecodeDirection(0, 0, 1);
    ExpectDirection(*dcc, 0, {Blob, {"....", "....", "...."}});
}

// One 4 x 4 frame at the origin (one cell), every palette index used so
// that pixel code k is palette index k; the streams are given.
test::DccRawDirection OneCellDirection(int frames = 1) {
    test::DccRawDirection dir;
    dir.pixelValues.fill(true);
    // Each frame is 4 wide and 4 high with its bottom row at 3, so it covers rows 0 to 3. Further
    // frames lie in the same place and meet the codes of the frame before in their slot.
    for (int f = 0; f < frames; ++f) dir.frames.push_back({0, 4, 4, 0, 3, 0, 0, 0});
    return dir;
}

Rows Decode(const test::DccRawDirection& dir, int frame) {
    // Each call lays out and decodes the file afresh, so asking for two frames decodes twice and
    // nothing carries over between the calls.
    DccUnderTest dcc(test::LayOutDcc({dir}));
    dcc->DecodeDirection(0, 0, 1);
    const Dc6File* dc6 = dcc->GetFileDirectionDc6(0);
    EXPECT_NE(dc6, nullptr);
    // The hand-made streams must be complete: a bit too few or misread shows up as damage here as
    // well as in the pixels.
    EXPECT_TRUE(dcc->DirectionDamage(0).empty()) << dcc->DirectionDamage(0);
    return dc6 ? Picture(*dc6, frame) : Rows{};
}

// A cell with only two different codes needs one bit a pixel. Reading two bits would need 32 bits
// where the stream holds 16.
TEST(DccDecode, FiveThenZeroCollectsOnlyFiveAndNeedsOneBitAPixel) {
    ScopedRecordingMessageBoxes boxes;
    test::DccRawDirection dir = OneCellDirection();
    dir.displacement.Put(5, 4);
    // A step of 0 repeats the value before it, which ends the collection early; the codes not
    // collected become 0.
    dir.displacement.Put(0, 4);
    // Codes 5, 0, 0, 0: bit 0 picks code 0 (5), bit 1 code 1 (0).
    for (int i = 0; i < 16; ++i) dir.displacement.Put(i % 3 == 0 ? 1 : 0, 1);
    EXPECT_EQ(Decode(dir, 0), (Rows{".55.", "55.5", "5.55", ".55."}));
}

// Steps are added to a running value: 7, 7 + 2 = 9, 9 + 3 = 12, then 0 repeats 12 and ends the
// list. Codes are handed out from the last value collected to the first, so the largest becomes
// code 0.
TEST(DccDecode, SevenNineTwelveThenARepeatGiveCodesTwelveNineSevenZero) {
    ScopedRecordingMessageBoxes boxes;
    test::DccRawDirection dir = OneCellDirection();
    for (int step : {7, 2, 3, 0}) dir.displacement.Put(static_cast<std::uint32_t>(step), 4);
    for (int i = 0; i < 16; ++i) dir.displacement.Put(static_cast<std::uint32_t>(i % 4), 2);
    EXPECT_EQ(Decode(dir, 0), (Rows{"c97.", "c97.", "c97.", "c97."}));
}

// A step has four bits, so 15 is its largest value and means that the next step belongs to the
// same code: 15 + 15 + 3 = 33. The 0 after it ends the list, leaving the codes 33 and 0 and one
// bit a pixel.
TEST(DccDecode, DisplacementsOfFifteenCarryOn) {
    ScopedRecordingMessageBoxes boxes;
    test::DccRawDirection dir = OneCellDirection();
    for (int step : {15, 15, 3, 0}) dir.displacement.Put(static_cast<std::uint32_t>(step), 4);  // 33
    for (int i = 0; i < 16; ++i) dir.displacement.Put(0, 1);
    EXPECT_EQ(Decode(dir, 0), (Rows{"xxxx", "xxxx", "xxxx", "xxxx"}));  // 33 is 'x'
}

TEST(DccDecode, AFirstValueOfZeroCollectsNothingAndKeepsThePreviousCodesUnmasked) {
    ScopedRecordingMessageBoxes boxes;
    test::DccRawDirection dir = OneCellDirection(2);
    // Frame 0: 3 then 7 -> codes 7, 3, 0, 0 (2 bits a pixel).
    for (int step : {3, 4, 0}) dir.displacement.Put(static_cast<std::uint32_t>(step), 4);
    // Frame 1, same slot: mask bits 0 and 2, a first displacement of 0.
    dir.pixelMask.Put(0b0101, 4);
    // The codes of both frames come before the pixel indexes of either, since the decoder first
    // reads the cells of the whole direction and then draws frame by frame.
    dir.displacement.Put(0, 4);
    // Pixels of frame 0: code indexes 0, 1, 2, 3 along each row.
    for (int i = 0; i < 16; ++i) dir.displacement.Put(static_cast<std::uint32_t>(i % 4), 2);
    // Frame 1 codes 0, 3 (kept), 0, 0 (kept): n = 2, 2 bits a pixel.
    for (int i = 0; i < 16; ++i) dir.displacement.Put(static_cast<std::uint32_t>(i % 4), 2);
    EXPECT_EQ(Decode(dir, 0), (Rows{"73..", "73..", "73..", "73.."}));
    EXPECT_EQ(Decode(dir, 1), (Rows{".3..", ".3..", ".3..", ".3.."}));

    // A raw first value of 0 collects nothing either.
    test::DccRawDirection rawDir = OneCellDirection();
    // Flag bit 0 adds the encoding type and raw codes streams. The type bit 1 makes this cell read
    // its codes as whole bytes; only one byte is supplied, so the collection has to stop at it.
    rawDir.compression_flag = 1;
    rawDir.encodingType.Put(1, 1);
    rawDir.rawPixelCodes.Put(0, 8);
    EXPECT_EQ(Decode(rawDir, 0), (Rows{"....", "....", "....", "...."}));
}

TEST(DccDecode, ACellWhoseFirstTwoCodesAreEqualIsDrawnWithCodeZero) {
    ScopedRecordingMessageBoxes boxes;
    test::DccRawDirection dir = OneCellDirection(2);
    for (int step : {3, 4, 0}) dir.displacement.Put(static_cast<std::uint32_t>(step), 4);  // 7, 3, 0, 0
    // A mask with one bit set asks for one value, so the collection ends when it has that value
    // and no closing 0 is written.
    dir.pixelMask.Put(0b0001, 4);
    // The codes are now 3, 3, 0, 0. Equality of the first two is the test for a cell without pixel
    // indexes, so it comes out transparent and not filled with 3.
    dir.displacement.Put(3, 4);  // code 0 becomes 3, equal to code 1
    for (int i = 0; i < 16; ++i) dir.displacement.Put(static_cast<std::uint32_t>(i % 4), 2);
    // Frame 1 reads no pixel bits at all.
    EXPECT_EQ(Decode(dir, 0), (Rows{"73..", "73..", "73..", "73.."}));
    EXPECT_EQ(Decode(dir, 1), (Rows{"....", "....", "....", "...."}));
}

// Codes number the used palette indexes in rising order. Code 0 stands for the lowest of them,
// here 4, and is therefore visible; transparency belongs to palette index 0, not to code 0.
TEST(DccDecode, PixelValuesMapCodesToPaletteIndexesAndTheirZeroIsTransparent) {
    ScopedRecordingMessageBoxes boxes;
    test::DccRawDirection dir;
    dir.frames.push_back({0, 4, 1, 0, 0, 0, 0, 0});
    dir.pixelValues[4] = dir.pixelValues[20] = dir.pixelValues[33] = true;  // codes 0, 1, 2
    // The values collected are 1 and 2, which gives the codes 2, 1, 0, 0. As the second and third
    // differ, each pixel takes two bits.
    for (int step : {1, 1, 0}) dir.displacement.Put(static_cast<std::uint32_t>(step), 4);  // 2, 1, 0, 0
    for (int index : {0, 1, 2, 1}) dir.displacement.Put(static_cast<std::uint32_t>(index), 2);
    // Code 2 is index 33 ('x'), code 1 index 20 ('k'), code 0 index 4.
    EXPECT_EQ(Decode(dir, 0), (Rows{"xk4k"}));
}

TEST(DccDecode, TheBuiltDc6IsSizedByItsFramesAndRecordsTheirLengths) {
    ScopedRecordingMessageBoxes boxes;
    DccUnderTest dcc(test::BuildDcc({{{Blob, 0, 3, {}}, {Figure, 2, 3, {}}}}));
    dcc->DecodeDirection(0, 0, 1);
    const Dc6File* dc6 = dcc->GetFileDirectionDc6(0);
    ASSERT_NE(dc6, nullptr);
    // Blob rows bottom up: ".55." -> skip 1, run 2, end = 5 bytes; "5665" -> 6.
    EXPECT_EQ(dcc->Frame(0, 0).newLength, 5u + 6 + 6 + 5);
    const std::uint32_t rows0 = dcc->Frame(0, 0).newLength;
    const std::uint32_t rows1 = dcc->Frame(0, 1).newLength;
    // The size is a 24 byte file header, a 4 byte offset and a 32 byte header for each of the two
    // frames, then the rows: 96 bytes plus the two row lengths, with nothing after them.
    EXPECT_EQ(dcc->Direction(0).dc6Size, 24 + 2 * 4 + 2 * 32 + rows0 + rows1);
    EXPECT_EQ(dc6->Data().size(), dcc->Direction(0).dc6Size);
    EXPECT_EQ(dc6->GetFrameHeader(0).nextFrame, dc6->GetFrameOffset(1));
    // Each frame's nextFrame is the offset where it ends; for the last one that is the end of the
    // file.
    EXPECT_EQ(dc6->GetFrameHeader(1).nextFrame, dcc->Direction(0).dc6Size);
    EXPECT_TRUE(dc6->Damage().empty());
}

}  // namespace
}  // namespace kq
