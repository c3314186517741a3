// Reading DCC headers, wrapping DC6 files, and damaged files.
#include <gtest/gtest.h>

#include "gamefiles/locator.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/dc6_writer.h"
#include "sprites/dcc_bit_reader.h"
#include "tests/sprites/dcc_test_support.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Bytes;
using test::DccUnderTest;
using test::Picture;
using Rows = std::vector<std::string>;

// Reads take the lowest unread bit first, so a field that crosses a byte takes its high bits from
// the next byte. Signed sign-extends from the field's own top bit. A read past the end yields 0
// and turns Ok false, so a caller can read a group of fields and test Ok once afterwards.
TEST(DccBitReader, ReadsFieldsLeastSignificantBitFirstAndFailsPastItsEnd) {
    const std::uint8_t bytes[] = {0b10110101, 0b01100011, 0xFF, 0x80, 0x01};
    DccBitReader in(bytes, 0, 40);
    EXPECT_EQ(in.Bits(0), 0u);
    EXPECT_EQ(in.Position(), 0u);
    EXPECT_EQ(in.Bits(3), 0b101u);
    // Byte 0 has 10110 left and byte 1 gives its low 11, placed above them: 11 10110. The next
    // four bits of byte 1 are 1000, which is -8 in four-bit two's complement, and its last two are
    // 01.
    EXPECT_EQ(in.Bits(7), 0b1110110u);  // 5 bits of byte 0, 2 of byte 1
    EXPECT_EQ(in.Signed(4), -8);        // 1000
    EXPECT_EQ(in.Signed(2), 1);
    EXPECT_TRUE(in.Ok());
    DccBitReader whole(bytes, 0, 40);
    // A full 32-bit read is the widest asked for here. It takes bytes 0 to 3 as a little-endian
    // word, which leaves exactly the eight bits of 0x01. The reader is still Ok with nothing left
    // and fails on the next bit.
    EXPECT_EQ(whole.Bits(32), 0x80FF63B5u);
    EXPECT_EQ(whole.Signed(8), 1);
    EXPECT_TRUE(whole.Ok());
    EXPECT_EQ(whole.Bits(1), 0u);
    EXPECT_FALSE(whole.Ok());

    // A stream of 12 bits inside the bytes ends after its 12th bit.
    DccBitReader stream(bytes, 4, 16);
    // The third constructor argument is an end position, not a length: bits 4 to 15 are 12 bits.
    // They are 0x63B5 shifted right by four, 0x63B.
    EXPECT_EQ(stream.Bits(12), 0b011000111011u);
    EXPECT_TRUE(stream.Ok());
    EXPECT_EQ(stream.Bits(1), 0u);
    EXPECT_FALSE(stream.Ok());
    // The end is clipped to the bytes.
    DccBitReader clipped(bytes, 36, 1000);
    // From bit 36 only the high four bits of the last byte remain, and they are zero. The value
    // therefore looks the same as a failed read, and only Ok tells them apart.
    EXPECT_EQ(clipped.Bits(4), 0u);
    EXPECT_TRUE(clipped.Ok());
    EXPECT_EQ(clipped.Signed(1), 0);
    EXPECT_FALSE(clipped.Ok());
}

TEST(DccFile, ReadsTheFileDirectionAndFrameHeaders) {
    test::DccRawDirection dir;
    dir.outsize_coded = 1234;
    dir.compression_flag = 3;
    // These are codes, not bit counts: code 3 stands for 4 bits, 9 for 16, 8 for 14, 10 for 20, 7
    // for 12 and 2 for 2. The direction record keeps the codes, which is why variable0_bits is 3
    // below while the field takes four bits in the file.
    dir.widthCodes = {3, 9, 8, 10, 7, 2, 9};
    dir.frames.push_back({5, 3, 2, -7, 4, 0, 321, 1});
    dir.frames.push_back({1, 1, 1, 2, -1, 0, 7, 0});
    test::DccFileFields fields;
    fields.tag = 0xABCD;
    fields.coded_size = 99;
    ScopedRecordingMessageBoxes boxes;
    DccUnderTest dcc(test::LayOutDcc({dir}, fields));
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(dcc->Header().file_signature, 0x74);
    EXPECT_EQ(dcc->Header().version, 6);
    EXPECT_EQ(dcc->Header().tag, 0xABCDu);
    EXPECT_EQ(dcc->Header().coded_size, 99u);
    // The first direction starts after the 15-byte header and one 4-byte offset.
    EXPECT_EQ(dcc->Header().direction_offsets[0], 19u);
    EXPECT_EQ(dcc->GetDirectionCount(), 1);
    EXPECT_EQ(dcc->GetFramesPerDirection(), 2);
    const DccDirectionRecord& d = dcc->Direction(0);
    EXPECT_EQ(d.outsize_coded, 1234u);
    EXPECT_EQ(d.compression_flag, 3u);
    EXPECT_EQ(d.variable0_bits, 3u);
    EXPECT_EQ(d.xoffset_bits, 10u);
    EXPECT_EQ(d.coded_bytes_bits, 9u);
    // 62 header bits, then two frames of 4 + 16 + 14 + 20 + 12 + 2 + 16 + 1 bits.
    EXPECT_EQ(d.dataBitPosition, 19u * 8 + 62 + 2 * 85);
    const DccFrameRecord& f = dcc->Frame(0, 0);
    EXPECT_EQ(f.variable0, 5u);
    EXPECT_EQ(f.width, 3u);
    EXPECT_EQ(f.height, 2u);
    EXPECT_EQ(f.xoffset, -7);
    EXPECT_EQ(f.yoffset, 4);
    EXPECT_EQ(f.coded_bytes, 321u);
    EXPECT_EQ(f.frame_top_down, 1u);
    // Box edges are inclusive and yoffset names the bottom row: right is -7 + 3 - 1 = -5 and top
    // is 4 - 2 + 1 = 3. The set frame_top_down flag does not change this.
    EXPECT_EQ(f.box.left, -7);
    EXPECT_EQ(f.box.top, 3);
    EXPECT_EQ(f.box.right, -5);
    EXPECT_EQ(f.box.bottom, 4);
    EXPECT_EQ(dcc->Frame(0, 1).yoffset, -1);
    // The direction box is the union of the frame boxes.
    EXPECT_EQ(d.box.left, -7);
    EXPECT_EQ(d.box.top, -1);
    EXPECT_EQ(d.box.right, 2);
    EXPECT_EQ(d.box.bottom, 4);
    // An index outside the file, by frame or by direction, gives a record of zero width, so the
    // caller need not check the range first.
    EXPECT_EQ(dcc->Frame(0, 2).width, 0u);
    EXPECT_EQ(dcc->Frame(1, 0).width, 0u);
}

TEST(DccFile, WrapsADc6FileAsOneDirection) {
    test::TempDir dir;
    std::vector<Bytes> pixels;
    std::vector<Dc6FrameImage> images;
    // Each image is six pixels of one value, and its offsets grow with n, so image 0 alone sets
    // both minimums checked further down: left -4 and top 10.
    for (int n = 0; n < 16; ++n) pixels.emplace_back(6, static_cast<std::uint8_t>(n + 1));
    for (int n = 0; n < 16; ++n) images.push_back({{pixels[n], 3, 2}, n - 4, 10 + n});
    const CountedVector<std::uint8_t> built = BuildDc6File(8, 2, images);
    test::WriteFile(dir.path("data/global/monsters/xx/hd/thing.dc6"), std::span<const std::uint8_t>(built));
    test::ScopedWorkingDirectory cwd(dir.path());
    ASSERT_TRUE(cwd.ok());
    // UseLocalFiles is global, so it is set only around the constructor and put back before the
    // first check. The assertion on the working directory comes earlier, so its early return
    // cannot leave the flag changed.
    const int savedUseLocal = UseLocalFiles;
    UseLocalFiles = 1;
    ScopedRecordingMessageBoxes boxes;
    DccFile dcc("data\\global\\monsters\\xx\\hd\\thing.dc6", built.data(), static_cast<std::uint32_t>(built.size()), 1);
    UseLocalFiles = savedUseLocal;

    EXPECT_TRUE(dcc.WrapsDc6());
    // The eight directions built above count as one here, because that one DC6 holds all 16 frames
    // and serves slot 17 as well as slot 0. Frames per direction stays the DC6's own 2.
    EXPECT_EQ(dcc.GetDirectionCount(), 1);
    EXPECT_EQ(dcc.GetFramesPerDirection(), 2);
    const Dc6File* dc6 = dcc.GetDirectionDc6(0);
    ASSERT_NE(dc6, nullptr);
    EXPECT_EQ(dc6->GetFrameCount(), 16);
    EXPECT_EQ(dcc.GetDirectionDc6(17), dc6);
    // The order is the DC6's: slot 4 of 8 directions is file direction 0.
    EXPECT_EQ(dcc.FileDirectionOf(4), 0);
    EXPECT_EQ(dcc.FileDirectionOf(0), 4);
    // Box: minLeft, minTop, minLeft + first row's width, minTop + 256.
    const DccBox& box = dcc.Direction(0).box;
    // Unlike the box of a real DCC direction, right here is left plus width with no 1 taken off,
    // and bottom is a fixed 256 below top whatever the frames' heights.
    EXPECT_EQ(box.left, -4);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, -4 + 3);
    EXPECT_EQ(box.bottom, 10 + 256);
    EXPECT_EQ(dcc.Frame(0, 1).copyDetected, 0);
    // Decoding a wrapped file must not replace its DC6, since callers may still hold the pointer
    // from before.
    dcc.DecodeDirection(0, 1, 1);
    EXPECT_EQ(dcc.GetDirectionDc6(0), dc6);
    EXPECT_TRUE(boxes->Shown().empty());
}

// A valid file of one direction of two frames, to be damaged.
Bytes GoodFile() {
    // Two frames of different size and position, with holes in the first. The tests cut this file
    // short or overwrite its header fields, so the byte positions they use depend on its layout.
    return test::BuildDcc({{{{".55.", "5665"}, 0, 1, {}}, {{"77", "78"}, 1, 1, {}}}});
}

// The bytes come in by value, so the caller's good file stays intact for the next fixture.
// Positions are not checked: at plus the number of values must stay within the file.
Bytes Patched(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t v : values) bytes[at++] = v;
    return bytes;
}

test::DccRawDirection OneFrame(std::uint32_t width, std::uint32_t height, std::int32_t x = 0, std::int32_t y = 0) {
    // Only headers are filled in and no pixels are encoded, which is enough for faults found from
    // the sizes and offsets alone.
    test::DccRawDirection dir;
    dir.frames.push_back({0, width, height, x, y, 0, 0, 0});
    return dir;
}

TEST(DccFile, DamagedFilesAreReportedOnceAndHaveNoDirections) {
    const Bytes good = GoodFile();
    // Each frame is a single pixel and valid alone; only the union of the boxes is too large. From
    // -20000 to 20000 inclusive is 40001 columns.
    test::DccRawDirection farApart = OneFrame(1, 1, -20000, 0);
    farApart.frames.push_back({0, 1, 1, 20000, 0, 0, 0, 0});
    test::DccRawDirection wideBox = OneFrame(1, 1, 0, 0);
    wideBox.frames.push_back({0, 1, 1, 30000, 30000, 0, 0, 0});
    std::vector<test::DccRawDirection> thirtyThree(33, OneFrame(1, 1));
    struct Fixture {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // Patch position 3 is the little-endian frame count and 15 the first direction offset. The
    // bytes 01 01 make 257, one over the limit, while FF makes 255, which is allowed but needs
    // more frame headers than the direction has bytes. Cutting at 17 keeps the whole header and
    // half of the offset.
    const Fixture fixtures[] = {
        {"truncated-header.dcc", Bytes(good.begin(), good.begin() + 10), "fewer than the 15 of a DCC header"},
        {"truncated-offsets.dcc", Bytes(good.begin(), good.begin() + 17), "direction offsets run past the end"},
        {"direction-offset-past-end.dcc", Patched(good, 15, {0xFF, 0x0F, 0, 0}), "past the end of the file"},
        {"directions-33.dcc", test::LayOutDcc(thirtyThree), "33 directions, more than 32"},
        {"frames-257.dcc", Patched(good, 3, {0x01, 0x01, 0, 0}), "257 frames per direction, more than 256"},
        {"frame-headers-past-end.dcc", Patched(good, 3, {0xFF, 0, 0, 0}), "runs past the direction's bytes"},
        {"huge-width.dcc", test::LayOutDcc({OneFrame(40000, 2)}), "more than 32767 either way"},
        {"huge-height.dcc", test::LayOutDcc({OneFrame(2, 65535)}), "more than 32767 either way"},
        {"frames-far-apart.dcc", test::LayOutDcc({farApart}), "span 40001 x 1 pixels"},
        {"box-beyond-the-data.dcc", test::LayOutDcc({wideBox}), "span 30001 x 30001 pixels"},
        {"empty.dcc", {}, "holds 0 bytes"},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        ScopedRecordingMessageBoxes boxes;
        DccUnderTest dcc(fixture.bytes, fixture.name);
        // Said by the caller from the file's fault; the decoder shows nothing.
        EXPECT_TRUE(boxes->Shown().empty());
        ASSERT_TRUE(dcc->FileFault());
        const FaultBox box = DesktopMessageFor(*dcc->FileFault());
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, MessageIcon::Error);
        // Searching backwards from position 0 can match only at the start, so this checks a prefix
        // that includes the file's name.
        EXPECT_EQ(box.text.rfind(std::string("The DCC file ") + fixture.name + " is damaged: ", 0), 0u) << box.text;
        EXPECT_NE(box.text.find(fixture.reason), std::string::npos) << box.text;
        EXPECT_EQ(box.text.back(), '.');
        EXPECT_EQ(dcc->GetDirectionCount(), 0);
        EXPECT_EQ(dcc->GetFramesPerDirection(), 0);
        EXPECT_FALSE(dcc->Damage().empty());
        // With no directions left, decoding any slot must do nothing, so callers can go on without
        // testing for damage first.
        for (int slot = 0; slot < 32; ++slot) dcc->DecodeDirection(slot, 1, 0);
        EXPECT_EQ(dcc->GetDirectionDc6(0), nullptr);
        EXPECT_TRUE(boxes->Shown().empty());
    }
}

TEST(DccFile, DamagedDirectionsAreReportedOnceAndDecodeToNoFrames) {
    const Bytes good = GoodFile();
    // In these fixtures the file and frame headers are sound, so the direction is counted on
    // loading and the fault appears only when it is decoded. Both frames cover the same 2 x 2
    // pixels, so the second has a cell already used by the first and needs a pixel mask.
    test::DccRawDirection streamPastEnd =
        test::EncodeDccDirection({{{"55", "56"}, 0, 1, {}}, {{"77", "78"}, 0, 1, {}}});
    streamPastEnd.pixelMaskSizeOverride = 1 << 19;
    test::DccRawDirection equalPastEnd =
        test::EncodeDccDirection({{{"55", "56"}, 0, 1, {}}, {{"77", "78"}, 0, 1, {}}}, {true, false, test::RawCodes::Never, false});
    equalPastEnd.equalCellsSizeOverride = 1000000;
    test::DccRawDirection shortMask = test::EncodeDccDirection({{{"55", "56"}, 0, 1, {}}, {{"77", "78"}, 0, 1, {}}});
    // Three bits cannot hold even one four-bit mask, so the stream is inside the file but runs out
    // while being read.
    shortMask.pixelMaskSizeOverride = 3;
    // Cells are four pixels wide and high, so 1000 x 1000 pixels make 250 x 250 = 62500 cells, far
    // more than this header-only file has bits for.
    test::DccRawDirection manyCells = OneFrame(1000, 1000);
    struct Fixture {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Fixture fixtures[] = {
        {"stream-size-past-end.dcc", test::LayOutDcc({streamPastEnd}), "PixelMask stream of direction 0 runs past"},
        {"equal-cells-past-end.dcc", test::LayOutDcc({equalPastEnd}), "EqualCells stream of direction 0 runs past"},
        {"mask-stream-too-short.dcc", test::LayOutDcc({shortMask}), "PixelMask stream of direction 0 ends before"},
        {"truncated-streams.dcc", Bytes(good.begin(), good.end() - 3), "stream of direction 0 ends before"},
        {"pixel-values-cut.dcc", Bytes(good.begin(), good.begin() + 60), "pixel values of direction 0 run past"},
        {"more-cells-than-bits.dcc", test::LayOutDcc({manyCells}), "need 62500 cells"},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        ScopedRecordingMessageBoxes boxes;
        DccUnderTest dcc(fixture.bytes, fixture.name);
        // The message indexes the first box, which is sound because it is evaluated only when the
        // assertion fails, that is, when a box exists.
        ASSERT_TRUE(boxes->Shown().empty()) << boxes->Shown()[0].text;
        ASSERT_EQ(dcc->GetDirectionCount(), 1);
        // Once: the second decoding finds it decoded.
        const DccDecodeNotes first = dcc->DecodeDirection(0, 0, 1);
        const DccDecodeNotes second = dcc->DecodeDirection(0, 0, 1);
        EXPECT_TRUE(boxes->Shown().empty());
        ASSERT_TRUE(first.fault);
        EXPECT_EQ(first.fault->severity, FaultSeverity::Error);
        EXPECT_FALSE(second.fault);
        const FaultBox box = DesktopMessageFor(*first.fault);
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.text.rfind(std::string("The DCC file ") + fixture.name + " is damaged: ", 0), 0u) << box.text;
        EXPECT_NE(box.text.find(fixture.reason), std::string::npos) << box.text;
        EXPECT_FALSE(dcc->DirectionDamage(0).empty());
        // A damaged direction still gets a DC6, with no frames in it, so a null pointer does not
        // stand for failed decoding here.
        const Dc6File* dc6 = dcc->GetDirectionDc6(0);
        ASSERT_NE(dc6, nullptr);
        EXPECT_EQ(dc6->GetFrameCount(), 0);
        EXPECT_TRUE(dcc->FramePixels(0).pixels.empty());
    }
}

TEST(DccFile, ADirectionWithoutFramesDecodesToAnEmptyDc6) {
    ScopedRecordingMessageBoxes boxes;
    // No frames is a valid state and not damage: the direction is counted, and decoding gives an
    // empty DC6 rather than null.
    DccUnderTest dcc(test::LayOutDcc({test::DccRawDirection{}}));
    ASSERT_EQ(dcc->GetDirectionCount(), 1);
    EXPECT_EQ(dcc->GetFramesPerDirection(), 0);
    dcc->DecodeDirection(0, 0, 0);
    ASSERT_NE(dcc->GetDirectionDc6(0), nullptr);
    EXPECT_EQ(dcc->GetDirectionDc6(0)->GetFrameCount(), 0);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST(DccFile, DirectionsWithoutATableFollowTheirDisplayOrder) {
    std::vector<std::vector<test::DccPicture>> directions;
    for (int d = 0; d < 3; ++d) directions.push_back({{{std::string(1, static_cast<char>('a' + d))}, 0, 0, {}}});
    ScopedRecordingMessageBoxes boxes;
    DccUnderTest dcc(test::BuildDcc(directions));
    EXPECT_EQ(dcc->DirectionOrder(), nullptr);
    // Display direction d of 3 is slot d * 32 / 3.
    for (int d = 0; d < 3; ++d) {
        // The slots are 0, 10 and 21, by integer division. Each direction is one pixel with its
        // own letter, so a wrong mapping shows as the wrong letter.
        dcc->DecodeDirection(d * 32 / 3, 0, 0);
        ASSERT_NE(dcc->GetDirectionDc6(d * 32 / 3), nullptr);
        EXPECT_EQ(Picture(*dcc->GetDirectionDc6(d * 32 / 3), 0), Rows{std::string(1, static_cast<char>('a' + d))});
    }
}

}  // namespace
}  // namespace kq
