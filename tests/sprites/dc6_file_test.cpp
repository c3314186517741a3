/*
 * Checks how a DC6 sprite file is read, judged, drawn and saved, mostly on files assembled in
 * memory. Bytes come from ByteTable when a test needs exact control of the layout, or from
 * BuildBlank when only sizes and offsets matter, and FromBytes turns either into a Dc6File. The
 * tests then read its counts, pages, frame headers and codes, or blit it onto a bitmap filled with
 * index 3, where a pixel still holding 3 was not touched. Trouble comes back as a Fault that the
 * test itself passes to DesktopMessageFor, while the recorded message boxes must stay empty. The
 * fixture tables separate files with nothing usable, files with some frames left out and files
 * with frames drawn only in part.
 */
#include "sprites/dc6_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A little-endian byte builder for hand-made files.
struct ByteTable {
    Bytes bytes;
    // Shifting out the low byte first gives the same file on a host of either byte order: 67
    // becomes 43 00 00 00 in hex. Returning the builder lets a whole file be written as one chain.
    ByteTable& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Negative values go out in two's complement, so a width of -8 is stored as F8 FF FF FF.
    ByteTable& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    ByteTable& Raw(std::initializer_list<std::uint8_t> values) {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    // Writes 24 bytes and no frame table; the caller appends one U32 offset per frame. The first
    // frame therefore starts at 24 + 4 * frames: 28 for one frame, 32 for two, 36 for three, 40
    // for four. The fixtures' offsets rest on this.
    ByteTable& Header(std::int32_t directions, std::int32_t blocks) {
        return I32(6).U32(1).U32(0).U32(0xEEEEEEEE).I32(directions).I32(blocks);
    }
    // Writes 32 bytes; the frame's codes follow through Raw. The last three fields stay 0, so
    // nothing in a hand-made header says how long its codes are, and the reader has to work that
    // out from where the headers lie.
    ByteTable& Frame(std::int32_t width, std::int32_t height, std::int32_t left = 0, std::int32_t top = 0) {
        return I32(0).I32(width).I32(height).I32(left).I32(top).U32(0).U32(0).U32(0);
    }
};

// An exactly sized counted copy, so a read past the data is caught.
MemBlock Exact(const Bytes& bytes) {
    MemBlock block = AllocBlock(bytes.size());
    // An empty vector may give a null data pointer, which memcpy does not accept even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

// The name is what the fault messages call the file, so tests that compare messages pass their
// own.
Dc6File FromBytes(const Bytes& bytes, std::string_view name = "test.dc6") {
    return Dc6File(Exact(bytes), static_cast<std::uint32_t>(bytes.size()), name);
}

// A frame of the given size whose pixels do not matter (all transparent).
struct BlankFrame {
    int width;
    int height;
    int left = 0;
    int top = 0;
};

// Callers list the frames direction by direction, directions * blocks of them, so with two blocks
// entry 2 is direction 1, block 0.
Bytes BuildBlank(int directions, int blocks, const std::vector<BlankFrame>& frames) {
    std::vector<Bytes> pixels;
    std::vector<Dc6FrameImage> images;
    pixels.reserve(frames.size());
    // The width is widened before the multiplication, so the product is taken in size_t. Every
    // buffer is made before the first image is, so an image that merely refers to its buffer keeps
    // a valid one until the file is built.
    for (const BlankFrame& f : frames) pixels.emplace_back(static_cast<std::size_t>(f.width) * f.height, 0);
    for (std::size_t i = 0; i < frames.size(); ++i)
        images.push_back({{pixels[i], frames[i].width, frames[i].height}, frames[i].left, frames[i].top});
    const CountedVector<std::uint8_t> built = BuildDc6File(directions, blocks, images);
    return Bytes(built.begin(), built.end());
}

// Three rows of four blocks, listed row by row from the left; only the last column (32) and the
// last row (88) are smaller than 256.
std::vector<BlankFrame> LoadingScreenBlocks() {
    std::vector<BlankFrame> frames;
    for (int height : {256, 256, 88})
        for (int width : {256, 256, 256, 32}) frames.push_back({width, height});
    return frames;
}

// The twelve blocks join into one page because 256 + 256 + 256 + 32 = 800 across and 256 + 256 +
// 88 = 600 down. With all offsets 0, both minimums are 0 too.
TEST(Dc6File, LoadingScreenOf800x600BlocksIsOnePage) {
    ScopedRecordingMessageBoxes boxes;
    Dc6File file = FromBytes(BuildBlank(1, 12, LoadingScreenBlocks()));
    EXPECT_EQ(file.GetDirectionCount(), 1);
    EXPECT_EQ(file.GetFramesPerDirection(), 12);
    ASSERT_EQ(file.GetPageCount(), 1);
    const Dc6Page& page = file.GetPage(0);
    EXPECT_EQ(page.first, 0);
    EXPECT_EQ(page.last, 11);
    EXPECT_EQ(page.width, 800);
    EXPECT_EQ(page.height, 600);
    EXPECT_EQ(file.FirstRowWidth(), 800);
    EXPECT_EQ(file.MinLeft(), 0);
    EXPECT_EQ(file.MinTop(), 0);
    EXPECT_TRUE(boxes->Shown().empty());
}

// None of these frames is a 256-pixel block, so nothing is joined and page n holds just frame n,
// across both directions.
TEST(Dc6File, SpriteFramesArePagesOfTheirOwn) {
    Dc6File file = FromBytes(BuildBlank(2, 2, {{30, 40, -3, 50}, {20, 10, 4, 12}, {8, 9, -15, 60}, {5, 6, 0, 7}}));
    ASSERT_EQ(file.GetPageCount(), 4);
    const Dc6Page& first = file.GetPage(0);
    EXPECT_EQ(first.first, 0);
    EXPECT_EQ(first.last, 0);
    EXPECT_EQ(first.width, 30);
    EXPECT_EQ(first.height, 40);
    EXPECT_EQ(file.GetPage(2).first, 2);
    EXPECT_EQ(file.GetPage(2).last, 2);
    // The running height is never reset between pages.
    EXPECT_EQ(file.GetPage(1).height, 40 + 10);
    // The minimums are taken over all four frames of both directions: the lefts are -3, 4, -15 and
    // 0, the tops 50, 12, 60 and 7. They need not come from the same frame.
    EXPECT_EQ(file.MinLeft(), -15);
    EXPECT_EQ(file.MinTop(), 7);
    EXPECT_EQ(file.FirstRowWidth(), 30);
    const Dc6FrameHeader h = file.GetFrameHeader(2);  // direction 1, frame 0
    EXPECT_EQ(h.width, 8);
    EXPECT_EQ(h.height, 9);
    EXPECT_EQ(h.left, -15);
    EXPECT_EQ(h.top, 60);
}

// Each 3 x 2 frame is a page of its own, so 250 frames would need 250 records. Records 0 to 198
// hold one frame each; record 199 starts at frame 199 and has its last frame moved on to 249.
TEST(Dc6File, RecordsAtMost200PagesAndLaterPagesUpdateTheLast) {
    Dc6File file = FromBytes(BuildBlank(1, 250, std::vector<BlankFrame>(250, {3, 2})));
    EXPECT_EQ(file.GetPageCount(), 200);
    EXPECT_EQ(file.GetPage(199).first, 199);
    EXPECT_EQ(file.GetPage(199).last, 249);
    EXPECT_EQ(file.GetPage(200).width, 0);  // no such record
}

TEST(Dc6File, FileWithoutFramesHasNoOffsetsAndNoPages) {
    ScopedRecordingMessageBoxes boxes;
    Dc6File file = FromBytes(ByteTable().Header(0, 0).bytes);
    EXPECT_EQ(file.GetFrameCount(), 0);
    EXPECT_EQ(file.GetPageCount(), 0);
    // With no frame to lower them, the minimums keep their starting value of 32000, so a caller
    // has to check the frame count before using them as offsets.
    EXPECT_EQ(file.MinLeft(), 32000);
    EXPECT_EQ(file.MinTop(), 32000);
    EXPECT_TRUE(file.Damage().empty());
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST(Dc6File, FrameCodesEndAtTheNextHeaderInTheFileOrAtItsEnd) {
    // The table lists frame 0 after frame 1 in the file.
    ByteTable t;
    // The table ends at 24 + 2 * 4 = 32. Frame 1 takes 32 header bytes and 3 code bytes from
    // there, which puts frame 0 at 67.
    t.Header(1, 2).U32(67).U32(32);
    t.Frame(1, 1).Raw({0x01, 7, 0x80});           // frame 1 at 32
    t.Frame(1, 2).Raw({0x80, 0x80, 0xAA, 0xBB});  // frame 0 at 67, to the end
    Dc6File file = FromBytes(t.bytes);
    ASSERT_EQ(file.GetFrameCount(), 2);
    EXPECT_EQ(file.GetFrameOffset(0), 67u);
    EXPECT_EQ(file.GetFrameCodes(1).size(), 3u);
    // Frame 0's codes run from 67 + 32 = 99 to the end of the file at 103. Taking the next table
    // entry as their end would give 32, which lies before their start.
    EXPECT_EQ(file.GetFrameCodes(0).size(), 4u);
    // The codes are a view into the file's own bytes, not a copy, so they are good only as long as
    // those bytes are.
    EXPECT_EQ(file.GetFrameCodes(0).data(), file.Data().data() + 67 + 32);
}

// All three table entries point at 36, right behind the table. A header at the same offset must
// not count as the next one, or the codes would end before they begin; they run to the end of the
// file instead, 3 bytes.
TEST(Dc6File, FramesSharingAHeaderShareTheirCodes) {
    ByteTable t;
    t.Header(1, 3).U32(36).U32(36).U32(36).Frame(1, 1).Raw({0x01, 7, 0x80});
    Dc6File file = FromBytes(t.bytes);
    ASSERT_EQ(file.GetFrameCount(), 3);
    EXPECT_EQ(file.GetFrameCodes(2).size(), 3u);
}

TEST(Dc6File, NumbersOutsideTheIndexGiveAnEmptyFrame) {
    Dc6File file = FromBytes(BuildBlank(1, 1, {{4, 4, 1, 1}}));
    // The file has only frame 0, so 1 is the first number past the end.
    for (int n : {-1, 1, 1000}) {
        EXPECT_EQ(file.GetFrameHeader(n).width, 0) << n;
        EXPECT_EQ(file.GetFrameHeader(n).height, 0) << n;
        EXPECT_TRUE(file.GetFrameCodes(n).empty()) << n;
    }
}

struct DamagedCase {
    // Also given to the reader as the file's name, and searched for in the message.
    const char* name;  // what the fixture is
    Bytes bytes;
};

// Files whose header or frame table is damaged: nothing in them is usable.
std::vector<DamagedCase> DamagedFiles() {
    const auto header = [](std::int32_t d, std::int32_t b) { return ByteTable().Header(d, b); };
    // The truncated table has three of the 2 * 3 entries its counts ask for. In the last two files
    // the product of the counts is 0, so a check of the table size alone would accept them; the
    // huge count itself has to be refused. DamagedFileKeepsItsBytesForSaving picks a file from
    // this list by position, so new cases belong at the end.
    return {
        {"empty.dc6", {}},
        {"shorter-than-header.dc6", ByteTable().I32(6).U32(1).U32(0).bytes},
        {"negative-direction-count.dc6", header(-1, 1).U32(0).bytes},
        {"negative-frame-count.dc6", header(1, -4).bytes},
        {"truncated-frame-table.dc6", header(2, 3).U32(36).U32(36).U32(36).bytes},
        // 65536 x 65536 entries: a 32-bit product would wrap to 0.
        {"frame-count-overflows.dc6", header(0x10000, 0x10000).bytes},
        {"huge-frame-count-without-directions.dc6", header(0, 0x7FFFFFFF).bytes},
        {"huge-direction-count-without-frames.dc6", header(0x7FFFFFFF, 0).bytes},
    };
}

TEST(Dc6File, DamagedFilesAreReportedAndHaveNoFrames) {
    for (const DamagedCase& c : DamagedFiles()) {
        ScopedRecordingMessageBoxes boxes;
        Dc6File file = FromBytes(c.bytes, c.name);
        EXPECT_EQ(file.GetDirectionCount(), 0) << c.name;
        EXPECT_EQ(file.GetFramesPerDirection(), 0) << c.name;
        // The header copy is cleared along with the accessors, so code that loops over the raw
        // header counts finds nothing either.
        EXPECT_EQ(file.GetHeader().nDirections, 0) << c.name;
        EXPECT_EQ(file.GetFrameCount(), 0) << c.name;
        EXPECT_EQ(file.GetPageCount(), 0) << c.name;
        EXPECT_EQ(file.MinLeft(), 32000) << c.name;
        EXPECT_FALSE(file.Damage().empty()) << c.name;
        // Said by the caller from the file's fault; the reader shows nothing.
        EXPECT_TRUE(boxes->Shown().empty()) << c.name;
        // An ASSERT, because the lines below dereference the fault.
        ASSERT_TRUE(file.FileFault()) << c.name;
        const FaultBox box = DesktopMessageFor(*file.FileFault());
        EXPECT_EQ(box.caption, "Error") << c.name;
        EXPECT_EQ(box.icon, MessageIcon::Error) << c.name;
        EXPECT_NE(box.text.find(c.name), std::string::npos) << box.text;

        // Drawing from such a file must be harmless: neither a frame number nor page 0 exists, and
        // not one byte of the bitmap may change.
        DibBitmap target(8, 8, 8);
        target.Fill(3);
        for (int n = 0; n < 2; ++n) BlitDc6Frame(file, target, n, 0, 0);
        BlitDc6Page(file, target, 0);
        for (std::uint32_t i = 0; i < target.ImageSize(); ++i) ASSERT_EQ(target.Bits()[i], 3) << c.name;
    }
}

// Files with damaged frames: the damaged ones are left out, the rest draw.
struct DamagedFrameCase {
    const char* name;
    Bytes bytes;
    // In table order, not file order; its size is also the frame count the reader must report.
    std::vector<bool> drawable;  // per frame
    // Compared as a whole, without the closing full stop, so a change of wording in the reader has
    // to be made here too.
    const char* message;         // what the one report says after the file's name
};

// A usable frame is 35 bytes: a 32-byte header, a run of one pixel and an end-of-row code. With
// two frames the second header is thus at 32 + 35 = 67, and a file holding only the first is 67
// bytes long. A header at 60 would need bytes up to 92. A row takes at least one code byte, which
// is why 1000 rows in 2 bytes are refused outright.
std::vector<DamagedFrameCase> DamagedFrameFiles() {
    const auto header = [](std::int32_t d, std::int32_t b) { return ByteTable().Header(d, b); };
    // Each usable frame draws index 7 at its top-left pixel.
    const std::initializer_list<std::uint8_t> pixel = {0x01, 7, 0x80};
    return {
        {"frame-offset-outside-file.dc6", header(1, 2).U32(32).U32(0x7FFFFF00).Frame(1, 1).Raw(pixel).bytes,
         {true, false}, "frame 1 is left out: its header (at offset 2147483392) lies outside the file (67 bytes)"},
        {"frame-header-cut-by-file-end.dc6", header(1, 2).U32(32).U32(60).Frame(1, 1).Raw(pixel).bytes,
         {true, false}, "frame 1 is left out: its header (at offset 60) lies outside the file (67 bytes)"},
        {"negative-frame-width.dc6", header(1, 2).U32(32).U32(67).Frame(1, 1).Raw(pixel).Frame(-8, 1).Raw(pixel).bytes,
         {true, false}, "frame 1 is left out: it has a negative size (-8 x 1)"},
        {"negative-frame-height.dc6", header(1, 2).U32(67).U32(32).Frame(1, 1).Raw(pixel).Frame(8, -1).Raw(pixel).bytes,
         {false, true}, "frame 0 is left out: it has a negative size (8 x -1)"},
        {"absurd-frame-width.dc6", header(1, 1).U32(28).Frame(0x7FFFFFFF, 1).Raw({0x80}).bytes, {false},
         "frame 0 is left out: it is 2147483647 pixels wide, more than 65535"},
        {"width-just-over-the-limit.dc6",
         header(1, 3).U32(36).U32(71).U32(106).Frame(1, 1).Raw(pixel).Frame(65536, 1).Raw(pixel).Frame(1, 1).Raw(pixel).bytes,
         {true, false, true}, "frame 1 is left out: it is 65536 pixels wide, more than 65535"},
        {"more-rows-than-coded-bytes.dc6", header(1, 1).U32(28).Frame(4, 1000).Raw({0x80, 0x80}).bytes, {false},
         "frame 0 is left out: it has 1000 rows but only 2 coded bytes"},
        {"rows-run-into-next-frame-header.dc6",
         header(1, 2).U32(32).U32(32 + 34).Frame(1, 3).Raw({0x80, 0x80}).Frame(1, 1).Raw(pixel).bytes, {false, true},
         "frame 0 is left out: it has 3 rows but only 2 coded bytes"},
        // Two directions of two frames; the report names the first bad one
        // and how many there are.
        {"two-bad-frames.dc6",
         header(2, 2).U32(40).U32(0xFFFFFFFF).U32(40).U32(0xFFFFFFFF).Frame(1, 1).Raw(pixel).bytes, {true, false, true, false},
         "frame 1 is left out: its header (at offset 4294967295) lies outside the file (75 bytes) (2 frames are "
         "left out)"},
    };
}

TEST(Dc6File, DamagedFramesAreLeftOutAndTheOthersDraw) {
    for (const DamagedFrameCase& c : DamagedFrameFiles()) {
        ScopedRecordingMessageBoxes boxes;
        Dc6File file = FromBytes(c.bytes, c.name);
        const int frames = static_cast<int>(c.drawable.size());
        // Frames that are left out still count. Dropping them would shift the numbers of later
        // frames and break direction * frames + frame.
        ASSERT_EQ(file.GetFrameCount(), frames) << c.name;
        EXPECT_EQ(file.GetDirectionCount() * file.GetFramesPerDirection(), frames) << c.name;
        EXPECT_TRUE(boxes->Shown().empty()) << c.name;
        ASSERT_TRUE(file.FileFault()) << c.name;
        EXPECT_EQ(DesktopMessageFor(*file.FileFault()).caption, "Error") << c.name;
        EXPECT_EQ(DesktopMessageFor(*file.FileFault()).text,
                  std::string("The DC6 file ") + c.name + " is damaged: " + c.message + ".")
            << c.name;
        int leftOut = 0;
        for (int n = 0; n < frames; ++n) {
            // A fresh bitmap for each frame, so a pixel drawn by one cannot pass for another's.
            DibBitmap target(4, 4, 8);
            target.Fill(3);
            BlitDc6Frame(file, target, n, 0, 0);
            if (c.drawable[n]) {
                EXPECT_TRUE(file.FrameDamage(n).empty()) << c.name << " frame " << n;
                EXPECT_EQ(file.GetFrameHeader(n).width, 1) << c.name << " frame " << n;
                EXPECT_EQ(target.Bits()[0], 7) << c.name << " frame " << n;
            } else {
                ++leftOut;
                EXPECT_FALSE(file.FrameDamage(n).empty()) << c.name << " frame " << n;
                // A frame left out reads as 0 x 0 without codes, so callers that go by its size
                // draw nothing and need no check of their own.
                EXPECT_EQ(file.GetFrameHeader(n).width, 0) << c.name << " frame " << n;
                EXPECT_EQ(file.GetFrameHeader(n).height, 0) << c.name << " frame " << n;
                EXPECT_TRUE(file.GetFrameCodes(n).empty()) << c.name << " frame " << n;
                EXPECT_EQ(target.Bits()[0], 3) << c.name << " frame " << n;
            }
        }
        EXPECT_EQ(file.DamagedFrameCount(), leftOut) << c.name;
    }
}

// Frames whose codes end before their last row: drawn as far as the codes
// go, and the file reported once as a warning saying so.
struct CutShortCase {
    const char* name;
    Bytes bytes;
    // The strings also give the bitmap's size, so each picture needs at least one row and rows of
    // equal length.
    std::vector<std::vector<std::string>> pictures;  // per frame, top row first; '.' untouched
    const char* message;                              // after "The DC6 file NAME is damaged: "
};

// Index 3 shows as '.', so a fixture must not draw with it, and indexes above 9 would not show as
// digits.
std::vector<std::string> Drawn(const Dc6File& file, int frame, int width, int height) {
    DibBitmap target(width, height, 8);
    target.Fill(3);
    BlitDc6Frame(file, target, frame, 0, 0);
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Rows are stepped by the stride, which can exceed the width: a bitmap row padded to
            // four bytes takes 4 for 2 pixels.
            const std::uint8_t v = target.Bits()[static_cast<std::size_t>(y) * target.Stride() + x];
            row += v == 3 ? '.' : static_cast<char>('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<CutShortCase> CutShortFiles() {
    const auto header = [](std::int32_t d, std::int32_t b) { return ByteTable().Header(d, b); };
    // In the first file 0x01, 7 sets a pixel and 0x80 ends the bottom row; 0x81 then skips one
    // pixel, so the 8 lands in the second column. That row has no end code and does not count as
    // finished, hence 1 of 3 rows. All these frames have at least as many code bytes as rows,
    // which keeps them from being left out.
    return {
        // Rows are coded bottom row first: the bottom row is whole, the one
        // above it has its pixel, the top row has no codes left.
        {"codes-end-mid-frame.dc6", header(1, 1).U32(28).Frame(2, 3).Raw({0x01, 7, 0x80, 0x81, 0x01, 8}).bytes,
         {{"..", ".8", "7."}},
         "frame 0 is cut short: its codes end after 1 of its 3 rows; it is drawn as far as its codes go"},
        // A literal run promising more pixels than the codes hold.
        {"literal-run-past-the-codes.dc6", header(1, 1).U32(28).Frame(3, 2).Raw({0x01, 7, 0x80, 0x03, 8}).bytes,
         {{"8..", "7.."}},
         "frame 0 is cut short: its codes end after 1 of its 2 rows; it is drawn as far as its codes go"},
        {"second-frame-cut-short.dc6",
         header(1, 2).U32(32).U32(32 + 35).Frame(1, 1).Raw({0x01, 7, 0x80}).Frame(1, 2).Raw({0x01, 9, 0x80}).bytes,
         {{"7"}, {".", "9"}},
         "frame 1 is cut short: its codes end after 1 of its 2 rows; it is drawn as far as its codes go"},
        {"two-frames-cut-short.dc6",
         header(1, 2).U32(32).U32(32 + 35).Frame(1, 2).Raw({0x01, 7, 0x80}).Frame(1, 2).Raw({0x01, 9, 0x80}).bytes,
         {{".", "7"}, {".", "9"}},
         "frame 0 is cut short: its codes end after 1 of its 2 rows (2 frames are cut short); it is drawn as far as "
         "its codes go"},
    };
}

TEST(Dc6File, FramesCutShortAreDrawnAsFarAsTheirCodesGoAndReportedAsAWarning) {
    for (const CutShortCase& c : CutShortFiles()) {
        ScopedRecordingMessageBoxes boxes;
        Dc6File file = FromBytes(c.bytes, c.name);
        const int frames = static_cast<int>(c.pictures.size());
        ASSERT_EQ(file.GetFrameCount(), frames) << c.name;
        EXPECT_EQ(file.DamagedFrameCount(), 0) << c.name;
        // Said by the caller from the file's fault; the reader shows nothing.
        EXPECT_TRUE(boxes->Shown().empty()) << c.name;
        const std::optional<Fault> fault = file.FileFault();
        ASSERT_TRUE(fault) << c.name;
        const FaultBox box = DesktopMessageFor(*fault);
        EXPECT_EQ(box.caption, "Warning") << c.name;
        EXPECT_EQ(box.icon, MessageIcon::Warning) << c.name;
        EXPECT_EQ(box.text, std::string("The DC6 file ") + c.name + " is damaged: " + c.message + ".");
        // The fault's own fields are checked besides the text made from them: the detail is the
        // bare message, without the file's name or the full stop.
        EXPECT_EQ(fault->kind, FaultKind::Damaged);
        EXPECT_EQ(fault->severity, FaultSeverity::Warning) << c.name;
        EXPECT_EQ(fault->file, c.name);
        EXPECT_EQ(fault->detail, c.message);
        int cut = 0;
        for (int n = 0; n < frames; ++n) {
            const auto& picture = c.pictures[static_cast<std::size_t>(n)];
            EXPECT_TRUE(file.FrameDamage(n).empty()) << c.name << " frame " << n;
            // The header keeps the full height; only the drawing stops early.
            EXPECT_EQ(file.GetFrameHeader(n).height, static_cast<int>(picture.size())) << c.name << " frame " << n;
            EXPECT_EQ(Drawn(file, n, static_cast<int>(picture[0].size()), static_cast<int>(picture.size())), picture)
                << c.name << " frame " << n;
            if (!file.FrameCutShort(n).empty()) ++cut;
        }
        EXPECT_EQ(file.CutShortFrameCount(), cut) << c.name;
        // Keeps the comparison above from passing with 0 on both sides.
        EXPECT_GT(cut, 0) << c.name;
    }
}

TEST(Dc6File, FramesEndedByTheirCodesAreWhole) {
    // The first file ends its frame after one of three rows. In the second, two end-of-row codes
    // complete both rows, so the trailing 0x05, a run with no pixels behind it, is no fault. The
    // third has no rows and so needs no codes at all.
    const auto header = [](std::int32_t d, std::int32_t b) { return ByteTable().Header(d, b); };
    // An end-of-frame code finishes the frame early; codes after the last
    // end-of-row code are not looked at.
    for (const Bytes& bytes : {header(1, 1).U32(28).Frame(1, 3).Raw({0x01, 7, 0x00}).bytes,
                               header(1, 1).U32(28).Frame(1, 2).Raw({0x01, 7, 0x80, 0x80, 0x05}).bytes,
                               header(1, 1).U32(28).Frame(4, 0).bytes}) {
        ScopedRecordingMessageBoxes boxes;
        Dc6File file = FromBytes(bytes);
        EXPECT_TRUE(file.Damage().empty()) << file.Damage();
        EXPECT_FALSE(file.FileFault());
        EXPECT_TRUE(file.FrameCutShort(0).empty());
        EXPECT_EQ(file.CutShortFrameCount(), 0);
        EXPECT_TRUE(boxes->Shown().empty());
    }
}

TEST(Dc6File, AFrameLeftOutIsReportedBeforeOneCutShort) {
    ScopedRecordingMessageBoxes boxes;
    // Frame 0 has codes for one of its two rows, and frame 1's header lies far outside the file.
    // The lower-numbered frame does not win: the message is about the one left out.
    Dc6File file = FromBytes(ByteTable()
                                 .Header(1, 2)
                                 .U32(32)
                                 .U32(0xFFFFFF00)
                                 .Frame(1, 2)
                                 .Raw({0x01, 7, 0x80})
                                 .bytes,
                             "both.dc6");
    EXPECT_TRUE(boxes->Shown().empty());
    ASSERT_TRUE(file.FileFault());
    const FaultBox box = DesktopMessageFor(*file.FileFault());
    // The caption does not follow the severity here: the box says Error although the fault is only
    // a Warning.
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_NE(box.text.find("frame 1 is left out"), std::string::npos) << box.text;
    EXPECT_FALSE(file.FrameCutShort(0).empty());
    EXPECT_EQ(file.FileFault()->severity, FaultSeverity::Warning);  // frame 0 is still drawn
}

TEST(Dc6File, FilesWithoutFramesOpenWithoutAMessage) {
    const auto header = [](std::int32_t d, std::int32_t b) { return ByteTable().Header(d, b).bytes; };
    // Zero frames is a valid file as long as the counts are small, and unlike in a damaged file
    // the counts are kept. The first element spells out std::pair because the list's element type
    // is deduced from it; plain braces give no type.
    for (const auto& [directions, blocks] : {std::pair{1, 0}, {32, 0}, {0, 5}, {256, 0}}) {
        ScopedRecordingMessageBoxes boxes;
        Dc6File file = FromBytes(header(directions, blocks));
        EXPECT_TRUE(file.Damage().empty()) << directions << " x " << blocks;
        EXPECT_TRUE(boxes->Shown().empty()) << directions << " x " << blocks;
        EXPECT_EQ(file.GetDirectionCount(), directions);
        EXPECT_EQ(file.GetFramesPerDirection(), blocks);
        EXPECT_EQ(file.GetFrameCount(), 0);
        EXPECT_EQ(file.GetPageCount(), 0);
    }
}

TEST(Dc6File, DamagedFileKeepsItsBytesForSaving) {
    ScopedRecordingMessageBoxes boxes;
    // Entry 4 is the file with the truncated frame table, 36 bytes long. The reader gives it no
    // frames, yet saving must still write what was read.
    const Bytes bytes = DamagedFiles()[4].bytes;
    Dc6File file = FromBytes(bytes);
    EXPECT_EQ(Bytes(file.Data().begin(), file.Data().end()), bytes);
}

TEST(Dc6File, ReadsAGamePathFromItsFileSource) {
    // Game files by path, as the desktop's and quillet's locator hands them.
    class OneFile final : public GameFileSource {
    public:
        explicit OneFile(Bytes bytes) : bytes_(std::move(bytes)) {}
        Result<std::vector<std::uint8_t>> Fetch(std::string_view path) const override {
            // Any other path is answered with a NotFound fault, which is how the second file in
            // this test comes to be missing.
            if (path != "data\\global\\ui\\thing.dc6") return Fault{FaultKind::NotFound, "", std::string(path), ""};
            return std::vector<std::uint8_t>(bytes_.begin(), bytes_.end());
        }

    private:
        Bytes bytes_;
    };
    const OneFile files(BuildBlank(1, 1, {{2, 3, 5, 6}}));
    Dc6File file(files, "data\\global\\ui\\thing.dc6");
    Dc6File missing(files, "data\\global\\ui\\missing.dc6");

    EXPECT_EQ(file.Path(), "data\\global\\ui\\thing.dc6");
    EXPECT_EQ(file.GetFrameCount(), 1);
    EXPECT_EQ(file.GetFrameHeader(0).left, 5);
    EXPECT_FALSE(missing.HasData());
    EXPECT_EQ(missing.GetDirectionCount(), 0);
    EXPECT_EQ(missing.GetFrameCount(), 0);
    EXPECT_EQ(missing.GetPageCount(), 0);
    // A missing file is not a damaged one: HasData is false and there is no fault to show, so the
    // caller has to ask HasData to tell the two apart.
    EXPECT_FALSE(missing.FileFault());
}

TEST(Dc6File, SaveCreatesTheFoldersAndWritesTheBytesUnchanged) {
    test::TempDir dir;
    // Declared after the folder and so destroyed before it. The relative path saved below is
    // resolved against this directory.
    test::ScopedWorkingDirectory cwd(dir.path());
    ASSERT_TRUE(cwd.ok());
    ScopedRecordingMessageBoxes boxes;
    const Bytes bytes = BuildBlank(1, 2, {{2, 3}, {4, 1}});
    Dc6File file = FromBytes(bytes);
    ASSERT_TRUE(file.Save("a\\b\\c.dc6"));
    // The backslashes in the saved path must have become folder levels, not part of a single file
    // name.
    EXPECT_EQ(test::ReadFileBytes(dir.path("a/b/c.dc6")), bytes);
    // Saving again replaces the file.
    ASSERT_TRUE(FromBytes(Bytes(bytes.begin(), bytes.begin() + 30)).Save(dir.path("a/b/c.dc6")));
    // The second file is shorter than the first, so old bytes left behind would show in the size.
    // Its 30 bytes also cut the 32-byte header and table short, so a damaged file can be saved
    // too.
    EXPECT_EQ(test::ReadFileBytes(dir.path("a/b/c.dc6")).size(), 30u);
}

TEST(Dc6File, SaveThatCannotCreateTheFileSaysSo) {
    test::TempDir dir;
    // A plain file stands where the path needs a folder, so creating x.dc6 below it fails with
    // ENOTDIR.
    test::WriteFile(dir.path("plain"), "not a folder");
    ScopedRecordingMessageBoxes boxes;
    Dc6File file = FromBytes(BuildBlank(1, 1, {{1, 1}}));
    const Status saved = file.Save(dir.path("plain/x.dc6"));
    ASSERT_FALSE(saved);
    // Said by the caller; the file names the target and the system's reason.
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(saved.error().file, dir.path("plain/x.dc6"));
    EXPECT_EQ(saved.error().detail, "it cannot be created: " + std::string(std::strerror(ENOTDIR)));
    const FaultBox box = DesktopMessageFor(saved.error());
    // The box carries neither the path nor the system's reason; both are found only in the
    // returned fault.
    EXPECT_EQ(box.text, "Cannot Create File");
    EXPECT_EQ(box.caption, "Error");
}
}  // namespace
}  // namespace kq
