/*
 * Compares the bytes of the DC6 writer with hand-worked ones, from a single row up to a whole
 * file, and the one-pass row coder with the counting one on random pictures. Test pictures list
 * their rows top first with 0 as transparent, while coded rows run from the bottom up. The
 * counting path has a fixed order: Dc6RowsSize gives the buffer its length, then a ByteWriter over
 * that buffer takes the rows. Afterwards Ok() tells whether the write succeeded and Position() how
 * many bytes went in.
 */
#include "sprites/dc6_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One row from characters: '.' is transparent, 'a'.. are indexes 1...
Bytes Row(std::string_view picture) {
    Bytes row;
    for (char c : picture) row.push_back(c == '.' ? 0 : static_cast<std::uint8_t>(c - 'a' + 1));
    return row;
}

Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// A braced value such as {5} is a Bytes of one element here, since list initialisation prefers the
// initializer_list constructor; a fill of equal bytes needs Repeat, whose parentheses choose the
// count.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes EncodeRow(const Bytes& row) {
    // Room enough for the worst row, where clear and opaque pixels alternate and two pixels cost
    // three bytes: skip, run length, index. Cutting to Position() afterwards makes the comparison
    // cover the length as well.
    Bytes out(2 * row.size() + 8);
    ByteWriter writer(out);
    EncodeDc6Row(writer, row);
    EXPECT_TRUE(writer.Ok());
    out.resize(writer.Position());
    return out;
}

Bytes EncodeFrame(const Bytes& pixels, int width, int height) {
    const Dc6Pixels frame{pixels, width, height};
    // An exact fit, so the position check below shows that counting and writing agree on the
    // length.
    Bytes out(Dc6RowsSize(frame));
    ByteWriter writer(out);
    EncodeDc6Rows(writer, frame);
    EXPECT_TRUE(writer.Ok());
    EXPECT_EQ(writer.Position(), out.size());
    return out;
}

std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
    // The top byte is cast first because a shift by 24 could reach the sign bit of the int it is
    // promoted to.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

struct RowCase {
    const char* name;
    Bytes row;
    Bytes coded;
};

TEST(EncodeDc6Row, CodesRowsByteForByte) {
    // A byte above 0x80 skips as many pixels as its low seven bits say, a byte from 1 to 127
    // announces that many indexes, and 0x80 ends the row. So 300 clear pixels are 127 + 127 + 46,
    // or FF FF AE.
    const std::vector<RowCase> cases = {
        {"300 transparent then index 5", Join({Repeat(300, 0), {5}}), {0xFF, 0xFF, 0xAE, 0x01, 0x05, 0x80}},
        {"127 transparent take one skip", Join({Repeat(127, 0), {9}}), {0xFF, 0x01, 0x09, 0x80}},
        {"128 transparent take two skips", Join({Repeat(128, 0), {9}}), {0xFF, 0x81, 0x01, 0x09, 0x80}},
        {"254 transparent are two full skips", Join({Repeat(254, 0), {9}}), {0xFF, 0xFF, 0x01, 0x09, 0x80}},
        {"130 opaque split 127 + 3", Repeat(130, 4),
         Join({{127}, Repeat(127, 4), {3}, Repeat(3, 4), {0x80}})},
        {"127 opaque are one run", Repeat(127, 4), Join({{127}, Repeat(127, 4), {0x80}})},
        {"fully transparent", Repeat(40, 0), {0x80}},
        {"empty", {}, {0x80}},
        {"trailing transparency is dropped", Row("ab.."), {0x02, 1, 2, 0x80}},
        {"gaps between runs", Row(".a..bc"), {0x81, 0x01, 1, 0x82, 0x02, 2, 3, 0x80}},
    };
    for (const RowCase& c : cases) EXPECT_EQ(EncodeRow(c.row), c.coded) << c.name;
}

TEST(EncodeDc6Rows, WritesRowsBottomFirstAndNothingForHeightZero) {
    const Bytes pixels = Join({Row("a."), Row(".b"), Row("..")});
    // The empty bottom row is a bare 80, then '.b' gives 81 01 02 80 and 'a.' gives 01 01 80.
    EXPECT_EQ(EncodeFrame(pixels, 2, 3), (Bytes{0x80, 0x81, 0x01, 2, 0x80, 0x01, 1, 0x80}));
    EXPECT_EQ(EncodeFrame({}, 5, 0), Bytes{});
    // Width 0 still closes every row.
    EXPECT_EQ(EncodeFrame({}, 0, 2), (Bytes{0x80, 0x80}));
}

TEST(EncodeDc6Rows, FollowsTheStrideOfAWiderPicture) {
    // A 2 x 2 frame cut out of a 4-wide picture.
    const Bytes picture = Join({Row("ab.."), Row("c.dd")});
    const Dc6Pixels frame{picture, 2, 2, 4};
    Bytes out(Dc6RowsSize(frame));
    ByteWriter writer(out);
    EncodeDc6Rows(writer, frame);
    // The second row starts at element 4, so the bottom line is 'c.' and the d pixels beside it
    // must not appear.
    EXPECT_EQ(out, (Bytes{0x01, 3, 0x80, 0x02, 1, 2, 0x80}));
}

TEST(EncodeDc6Rows, FailsWithoutWritingWhenTheRowsDoNotFit) {
    const Bytes pixels = Row("abc");
    Bytes out(4, 0xCC);  // one byte short of 03 a b c 80
    ByteWriter writer(out);
    EncodeDc6Rows(writer, {pixels, 3, 1});
    EXPECT_FALSE(writer.Ok());
    EXPECT_EQ(writer.Position(), 0u);
    // Storing what fits would have left 03 01 02 03 here.
    EXPECT_EQ(out, Bytes(4, 0xCC));
}

TEST(EncodeDc6Rows, FailsForPixelsThatDoNotHoldEveryRow) {
    const Bytes pixels = Row("abc");
    Bytes out(64);
    ByteWriter writer(out);
    EncodeDc6Rows(writer, {pixels, 3, 2});
    EXPECT_FALSE(writer.Ok());
    // An empty frame also has size 0, so Ok() is what tells the two apart.
    EXPECT_EQ(Dc6RowsSize({pixels, 3, 2}), 0u);
}

// The one-pass coder gives the bytes of the counted one: random pictures of
// every transparency, gaps and runs longer than one code, a wider stride.
TEST(AppendDc6Rows, AppendsWhatEncodeDc6RowsWrites) {
    std::mt19937 random(6);
    for (int round = 0; round < 400; ++round) {
        const int width = static_cast<int>(random() % 400);
        const int height = static_cast<int>(random() % 6);
        const std::size_t stride = static_cast<std::size_t>(width) + random() % 3;
        const unsigned transparency = random() % 11;  // tenths
        const unsigned stretch = 1 + random() % 200;  // pixels that share a kind
        Bytes pixels(stride * static_cast<std::size_t>(height));
        bool clear = false;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The draw is 0 to 9, so transparency 0 clears nothing and 10 clears everything.
            // Stretches run on across row ends, as i counts through the whole buffer.
            if (i % stretch == 0) clear = random() % 10 < transparency;
            pixels[i] = clear ? 0 : static_cast<std::uint8_t>(1 + random() % 255);
        }
        const Dc6Pixels picture{pixels, width, height, stride};
        Bytes expected(Dc6RowsSize(picture));
        ByteWriter writer(expected);
        EncodeDc6Rows(writer, picture);
        ASSERT_TRUE(writer.Ok());
        // A byte already there shows that coding appends and keeps what came before.
        CountedVector<std::uint8_t> appended = {0xAB};
        ASSERT_TRUE(AppendDc6Rows(appended, picture));
        ASSERT_EQ(Bytes(appended.begin() + 1, appended.end()), expected) << "round " << round;
        EXPECT_EQ(appended[0], 0xAB);
    }
    CountedVector<std::uint8_t> none;
    const Bytes few(3, 1);
    EXPECT_FALSE(AppendDc6Rows(none, Dc6Pixels{few, 2, 2}));
    EXPECT_TRUE(none.empty());
}

TEST(WriteDc6Headers, WriteTheFieldsOfTheFilesWeWrite) {
    Bytes out(Dc6HeaderSize + Dc6FrameHeaderSize);
    ByteWriter writer(out);
    WriteDc6Header(writer, 8, 12);
    EXPECT_EQ(writer.Position(), 24u);  // the frame offset table starts here
    // Stores width, height, left, top and length; the next-frame field at byte 24 stays 0.
    WriteDc6FrameHeader(writer, 30, 40, -5, 7, 123);
    EXPECT_EQ(writer.Position(), 56u);
    const Bytes expected = {
        6, 0, 0, 0,    1, 0, 0, 0,    0, 0, 0, 0,    0xEE, 0xEE, 0xEE, 0xEE,  8, 0, 0, 0,  12, 0, 0, 0,
        0, 0, 0, 0,    30, 0, 0, 0,   40, 0, 0, 0,   0xFB, 0xFF, 0xFF, 0xFF,  7, 0, 0, 0,
        0, 0, 0, 0,    0, 0, 0, 0,    123, 0, 0, 0,
    };
    EXPECT_EQ(out, expected);
}

TEST(WriteDc6Headers, AHeaderThatDoesNotFitIsNotWritten) {
    Bytes out(31, 0xCC);
    ByteWriter writer(out);
    WriteDc6FrameHeader(writer, 1, 1, 0, 0, 0);
    EXPECT_FALSE(writer.Ok());
    EXPECT_EQ(out, Bytes(31, 0xCC));
}

TEST(BuildDc6File, LaysOutTableFramesAndNextFrameOffsets) {
    const Bytes first = Join({Row("ab"), Row(".c")});  // rows 81 01 c 80 | 02 a b 80
    const Bytes second = Row("d");                     // 01 d 80
    const std::vector<Dc6FrameImage> frames = {{{first, 2, 2}, 3, -4}, {{second, 1, 1}, 0, 9}};
    const CountedVector<std::uint8_t> built = BuildDc6File(1, 2, frames);
    const Bytes file(built.begin(), built.end());

    // 24 header + 8 table, frame 0 at 32 (32 + 8 coded), frame 1 at 72 (32 + 3).
    ASSERT_EQ(file.size(), 107u);
    EXPECT_EQ(Le32(file, 16), 1u);
    EXPECT_EQ(Le32(file, 20), 2u);
    EXPECT_EQ(Le32(file, 24), 32u);
    EXPECT_EQ(Le32(file, 28), 72u);
    EXPECT_EQ(Le32(file, 32 + 4), 2u);            // width
    EXPECT_EQ(Le32(file, 32 + 12), 3u);           // Left
    EXPECT_EQ(Le32(file, 32 + 16), 0xFFFFFFFCu);  // Top -4
    EXPECT_EQ(Le32(file, 32 + 24), 72u);          // the next frame
    EXPECT_EQ(Le32(file, 32 + 28), 8u);           // length of the rows
    EXPECT_EQ(Bytes(file.begin() + 64, file.begin() + 72), (Bytes{0x81, 0x01, 3, 0x80, 0x02, 1, 2, 0x80}));
    // The last frame's link is the end of the file, 72 + 32 + 3, not 0.
    EXPECT_EQ(Le32(file, 72 + 24), 107u);
    EXPECT_EQ(Le32(file, 72 + 28), 3u);
    EXPECT_EQ(Bytes(file.begin() + 104, file.end()), (Bytes{0x01, 4, 0x80}));
}

TEST(BuildDc6File, RefusesAFrameCountThatDoesNotMatch) {
    const Bytes pixels = Row("a");
    const std::vector<Dc6FrameImage> frames = {{{pixels, 1, 1}, 0, 0}};
    EXPECT_TRUE(BuildDc6File(2, 1, frames).empty());
    // The product of -1 and -1 is 1, which equals the number of frames, so comparing the product
    // alone would let this pass.
    EXPECT_TRUE(BuildDc6File(-1, -1, frames).empty());
}

}  // namespace
}  // namespace kq
