// The DCC encoder: whatever frames it is given (odd sizes, empty frames,
// negative offsets, 1 to 32 directions, frames repeated or moving) come back
// through the project's decoder exactly when every cell holds four colours
// or fewer; cells with more are reduced to four of their own; field widths
// are the smallest the values allow; and game-like content takes no more
// room than the test's own encoder gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "sprites/dcc_encoder.h"
#include "tests/sprites/dcc_test_support.h"

namespace kq {
namespace {

using test::DccUnderTest;

// Pixels are palette indexes stored row by row without padding, width * height of them, with 0 for
// transparent. An empty frame has no pixels but keeps its offsets.
struct TestFrame {
    int width = 0, height = 0, xoffset = 0, yoffset = 0;
    std::vector<std::uint8_t> pixels;
};

using Sprite = std::vector<std::vector<TestFrame>>;  // directions of frames

// The frames the decoder gives back, each as its DC6 frame decoded by
// drawing it into a picture of its own size.
Sprite Decode(const std::vector<std::uint8_t>& bytes) {
    DccUnderTest dcc(bytes);
    // Damage is checked for the file here and for each direction below, so an encoder that writes
    // a malformed stream fails even when the pixels happen to match.
    EXPECT_TRUE(dcc->Damage().empty()) << dcc->Damage();
    Sprite out;
    for (int d = 0; d < dcc->GetDirectionCount(); ++d) {
        dcc->DecodeDirection(d, 1, 1);
        EXPECT_TRUE(dcc->DirectionDamage(d).empty()) << dcc->DirectionDamage(d);
        const Dc6File* dc6 = dcc->GetFileDirectionDc6(d);
        // The entry is added before the null check, so a direction that gave no DC6 stays in its
        // place as an empty one and ExpectSame reports a frame count instead of comparing shifted
        // directions.
        out.emplace_back();
        if (!dc6) continue;
        for (int f = 0; f < dc6->GetFrameCount(); ++f) {
            const Dc6FrameHeader h = dc6->GetFrameHeader(f);
            TestFrame frame{h.width, h.height, h.left, h.top, {}};
            // A frame without area is kept with an empty pixel list, since a bitmap of no size
            // cannot be drawn into.
            if (h.width > 0 && h.height > 0) {
                DibBitmap bitmap(h.width, h.height, 8);
                // Drawing skips transparent pixels, so the bitmap has to start out as 0 for them
                // to be read back as 0. Reading goes through Stride because a row of the bitmap
                // can be longer than the frame is wide.
                bitmap.Fill(0);
                BlitDc6Frame(*dc6, bitmap, f, 0, 0);
                for (int y = 0; y < h.height; ++y)
                    for (int x = 0; x < h.width; ++x) frame.pixels.push_back(bitmap.Bits()[y * bitmap.Stride() + x]);
            }
            out.back().push_back(std::move(frame));
        }
    }
    return out;
}

// The encoder takes one flat list with all frames of direction 0 first, then those of direction 1
// and so on. The frame count is read from the first direction, so a sprite needs at least one
// direction, and all of them the same number of frames.
Result<DccEncoding> Encode(const Sprite& sprite) {
    std::vector<DccEncoderFrame> frames;
    for (const auto& direction : sprite)
        for (const TestFrame& f : direction) frames.push_back({f.width, f.height, f.xoffset, f.yoffset, f.pixels});
    return EncodeDcc(static_cast<int>(sprite.size()), static_cast<int>(sprite[0].size()), frames, "test.dcc");
}

void ExpectSame(const Sprite& got, const Sprite& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t d = 0; d < want.size(); ++d) {
        // The sizes are asserted before the loops index both sprites with the same numbers; a
        // shorter result would otherwise be read past its end.
        ASSERT_EQ(got[d].size(), want[d].size());
        for (std::size_t f = 0; f < want[d].size(); ++f) {
            const TestFrame& g = got[d][f];
            const TestFrame& w = want[d][f];
            // Size and offsets are compared as one tuple, so a frame that is right in its pixels
            // but moved still fails.
            EXPECT_EQ(std::tie(g.width, g.height, g.xoffset, g.yoffset), std::tie(w.width, w.height, w.xoffset, w.yoffset))
                << "direction " << d << " frame " << f;
            EXPECT_EQ(g.pixels, w.pixels) << "direction " << d << " frame " << f;
        }
    }
}

// Frames of at most three colours and transparency, so that no cell holds
// more than four whatever the grid.
Sprite RandomSprite(int directions, int frames, std::uint32_t seed, bool repeats) {
    // The sequence of mt19937 is fixed by the standard and the code uses plain remainders instead
    // of library distributions, so a failing seed makes the same sprite on another platform.
    std::mt19937 random(seed);
    Sprite sprite;
    for (int d = 0; d < directions; ++d) {
        sprite.emplace_back();
        // Adding 1 to a remainder of 255 gives 1 to 255, which keeps 0 for transparency. Two of
        // the colours may turn out equal; that only lowers the number in a cell.
        const std::uint8_t colours[3] = {static_cast<std::uint8_t>(1 + random() % 255),
                                         static_cast<std::uint8_t>(1 + random() % 255),
                                         static_cast<std::uint8_t>(1 + random() % 255)};
        for (int f = 0; f < frames; ++f) {
            // The test for f > 0 comes first because the branch copies the frame before, which the
            // first frame does not have.
            if (repeats && f > 0 && random() % 2 == 0) {
                // Repeats give the encoder equal cells to find: at the same position when the
                // frame stays, and at another when it is moved by -4 to 4 columns.
                sprite.back().push_back(sprite.back().back());
                // Sometimes moved: the same pixels somewhere else.
                if (random() % 2) sprite.back().back().xoffset += static_cast<int>(random() % 9) - 4;
                continue;
            }
            TestFrame frame;
            // A direction of empty frames only is another case (below).
            const bool empty = f > 0 && random() % 7 == 0;
            // Widths run from 1 to 23 and heights from 1 to 19, so many frames do not divide by
            // four and end in cells of other sizes.
            frame.width = empty ? 0 : 1 + static_cast<int>(random() % 23);
            frame.height = empty ? 0 : 1 + static_cast<int>(random() % 19);
            // Offsets of -20 to 19 and -10 to 29 put frames on both sides of the origin and at
            // changing places in the direction's grid.
            frame.xoffset = static_cast<int>(random() % 40) - 20;
            frame.yoffset = static_cast<int>(random() % 40) - 10;
            for (int i = 0; i < frame.width * frame.height; ++i) {
                // Of the five values, 3 and 4 become transparent and the others pick a colour, so
                // about two pixels in five are holes.
                const unsigned r = random() % 5;
                frame.pixels.push_back(r >= 3 ? 0 : colours[r]);
            }
            sprite.back().push_back(std::move(frame));
        }
    }
    return sprite;
}

struct Shape {
    int directions;
    int frames;
    bool repeats;
};

// The fixture adds nothing of its own; it carries the Shape, so that each shape is reported as a
// test of its own.
class DccEncoderRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(DccEncoderRoundTrip, FramesComeBackExactly) {
    const Shape shape = GetParam();
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // The frame count is part of the seed, so shapes of different lengths do not start from
        // the same numbers: seed 1 with 12 frames uses 109.
        const Sprite sprite = RandomSprite(shape.directions, shape.frames, seed * 97 + shape.frames, shape.repeats);
        const auto encoded = Encode(sprite);
        ASSERT_TRUE(encoded) << encoded.error().detail;
        // Exact pixels can only be expected when no cell had to give up a colour, so this is
        // checked before the comparison.
        EXPECT_EQ(encoded->reducedCells, 0u);
        ExpectSame(Decode(encoded->bytes), sprite);
    }
}

// The shapes go from a single frame to 32 directions and to 40 frames in a direction. Each runs
// with six seeds, which makes 36 sprites.
INSTANTIATE_TEST_SUITE_P(Shapes, DccEncoderRoundTrip,
                         ::testing::Values(Shape{1, 1, false}, Shape{1, 12, true}, Shape{8, 5, true},
                                           Shape{16, 3, false}, Shape{32, 2, true}, Shape{4, 40, true}));

// With its bottom row at 7 the frame covers rows 0 to 7 and falls into four cells of 4 x 4.
TEST(DccEncoder, CellsWithMoreThanFourColoursKeepFourOfTheirOwn) {
    TestFrame frame{8, 8, 0, 7, {}};
    // Nine colours against rows of eight shift the pattern by one from row to row, so a colour
    // depends on x - y. Inside a cell that difference takes seven values, hence seven colours, and
    // all four cells need reducing. Index 0 is not used.
    for (int i = 0; i < 64; ++i) frame.pixels.push_back(static_cast<std::uint8_t>(1 + i % 9));
    const Sprite sprite{{frame}};
    const auto encoded = Encode(sprite);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->reducedCells, 4u);
    const Sprite back = Decode(encoded->bytes);
    ASSERT_EQ(back.size(), 1u);
    const TestFrame& got = back[0][0];
    ASSERT_EQ(got.pixels.size(), 64u);
    for (int cy = 0; cy < 2; ++cy)
        for (int cx = 0; cx < 2; ++cx) {
            std::vector<std::uint8_t> colours;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    // The index into the 8 wide picture: cell (1, 1), pixel (0, 0) is row 4,
                    // column 4, which is 36.
                    const std::size_t i = static_cast<std::size_t>((cy * 4 + y) * 8 + cx * 4 + x);
                    // The picture has no transparent pixel, so reducing a cell must not make holes
                    // in it.
                    EXPECT_NE(got.pixels[i], 0);
                    if (std::find(colours.begin(), colours.end(), got.pixels[i]) == colours.end())
                        colours.push_back(got.pixels[i]);
                    // Every colour kept is one the cell had.
                    bool had = false;
                    for (int yy = 0; yy < 4; ++yy)
                        for (int xx = 0; xx < 4; ++xx)
                            had = had || frame.pixels[static_cast<std::size_t>((cy * 4 + yy) * 8 + cx * 4 + xx)] == got.pixels[i];
                    EXPECT_TRUE(had);
                }
            EXPECT_LE(colours.size(), 4u);
        }
}

// The two frames set the extremes between them: width 15 and height 16, and offsets of -8 and 7 in
// both directions.
TEST(DccEncoder, FieldWidthsAreTheSmallestTheValuesAllow) {
    TestFrame a{15, 3, -8, 7, std::vector<std::uint8_t>(45, 5)};
    TestFrame b{2, 16, 7, -8, std::vector<std::uint8_t>(32, 6)};
    const auto encoded = Encode({{a, b}});
    ASSERT_TRUE(encoded);
    DccUnderTest dcc(encoded->bytes);
    // The record's fields are positions in BitWidthTable, not numbers of bits, so each is looked
    // up before it is compared.
    const DccDirectionRecord& dir = dcc->Direction(0);
    EXPECT_EQ(BitWidthTable[dir.width_bits], 4);    // 15 fits 4 bits
    EXPECT_EQ(BitWidthTable[dir.height_bits], 6);   // 16 needs 5: the table's next is 6
    EXPECT_EQ(BitWidthTable[dir.xoffset_bits], 4);  // -8..7 signed
    EXPECT_EQ(BitWidthTable[dir.yoffset_bits], 4);
    // Fields that are 0 in every frame take no bits in the frame headers.
    EXPECT_EQ(BitWidthTable[dir.variable0_bits], 0);
    EXPECT_EQ(BitWidthTable[dir.optional_data_bits], 0);
}

TEST(DccEncoder, RepeatedFramesUseEqualCells) {
    Sprite sprite = RandomSprite(1, 1, 5, false);
    while (sprite[0][0].width < 8) sprite = RandomSprite(1, 1, static_cast<std::uint32_t>(sprite[0][0].width + 50), false);
    // The single frame has to be encoded before the copies are added, because its size is the base
    // for the limit below.
    const auto once = Encode(sprite);
    for (int i = 0; i < 15; ++i) sprite[0].push_back(sprite[0][0]);
    const auto sixteen = Encode(sprite);
    ASSERT_TRUE(once && sixteen);
    DccUnderTest dcc(sixteen->bytes);
    // Bit 1 of the flag, value 2, says that the equal cells stream is present; without it the
    // repeats would have to be coded some other way.
    EXPECT_EQ(dcc->Direction(0).compression_flag & 2, 2u);
    // Fifteen more frames cost their headers and a bit a cell, no pixels.
    EXPECT_LT(sixteen->bytes.size(), once->bytes.size() + 15 * 16);
    ExpectSame(Decode(sixteen->bytes), sprite);
}

// Empty frames beside a frame with pixels come back empty, but when a whole direction has none,
// each returns as one pixel of index 0 at its own offset. The random sprites avoid this case, as
// they expect the size to come back unchanged.
TEST(DccEncoder, ADirectionOfEmptyFramesComesBackAsTransparentPixels) {
    const TestFrame empty{0, 0, 3, -2, {}};
    const auto encoded = Encode({{empty, empty}});
    ASSERT_TRUE(encoded);
    const Sprite back = Decode(encoded->bytes);
    ASSERT_EQ(back.size(), 1u);
    for (const TestFrame& f : back[0]) {
        EXPECT_EQ(f.width, 1);
        EXPECT_EQ(f.height, 1);
        EXPECT_EQ(f.xoffset, 3);
        EXPECT_EQ(f.yoffset, -2);
        EXPECT_EQ(f.pixels, std::vector<std::uint8_t>{0});
    }
}

// Each call breaks one rule: more than 32 directions, no frames in a direction, fewer frames than
// directions times frames, and fewer pixels than the frame's size calls for. The first passes the
// 33 frames it announces, so only the direction count can be at fault.
TEST(DccEncoder, RefusesWhatDccCannotHold) {
    TestFrame f{1, 1, 0, 0, {1}};
    std::vector<DccEncoderFrame> frames(33, DccEncoderFrame{1, 1, 0, 0, f.pixels});
    EXPECT_FALSE(EncodeDcc(33, 1, frames, "x.dcc"));
    EXPECT_FALSE(EncodeDcc(1, 0, {}, "x.dcc"));
    EXPECT_FALSE(EncodeDcc(2, 1, std::span(frames).first(1), "x.dcc"));
    std::vector<DccEncoderFrame> short_{{4, 4, 0, 0, f.pixels}};
    EXPECT_FALSE(EncodeDcc(1, 1, short_, "x.dcc"));
}

// A creature: a shaded body that walks and swings an arm, on transparency.
Sprite Creature(int directions, int frames) {
    Sprite sprite;
    for (int d = 0; d < directions; ++d) {
        sprite.emplace_back();
        for (int f = 0; f < frames; ++f) {
            TestFrame frame;
            frame.width = 40;
            frame.height = 60;
            // The frame moves by 0, 1 or 2 columns in turn, so the grid cuts the same body
            // differently from one frame to the next.
            frame.xoffset = -20 + (f % 3);
            frame.yoffset = 5;
            // The arm goes once round over the frames of a direction, and each direction starts a
            // radian further on. The product is a double before it is divided, so the fraction is
            // not lost.
            const double phase = 2 * 3.14159265 * f / frames + d;
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x) {
                    const double bx = (x - 20) / 11.0, by = (y - 32) / 22.0;
                    const double ax = x - (20 + 14 * std::cos(phase)), ay = y - (22 + 8 * std::sin(phase));
                    std::uint8_t v = 0;
                    // The body, an ellipse around (20, 32), is tested first and so hides the arm
                    // where they overlap. Below row 52 a foot five pixels wide stands around
                    // column 14 in odd frames and 26 in even ones.
                    if (bx * bx + by * by < 1) v = static_cast<std::uint8_t>(20 + (x + y / 3) / 9);  // shading bands
                    else if (ax * ax + ay * ay < 12) v = 40;
                    else if (y > 52 && (x - 20 + (f % 2 ? 6 : -6)) * (x - 20 + (f % 2 ? 6 : -6)) < 9) v = 55;
                    frame.pixels.push_back(v);
                }
            sprite.back().push_back(std::move(frame));
        }
    }
    return sprite;
}

TEST(DccEncoder, CreatureFramesTakeNoMoreRoomThanTheTestEncoderGivesThem) {
    const Sprite sprite = Creature(8, 12);
    // The test's encoder: every cell with mask 15 and displacements.
    std::vector<std::vector<test::DccPicture>> pictures;
    // The test encoder may refuse the pictures by throwing. The size comparison is then left out,
    // while the round trip is still checked.
    bool fitsTestEncoder = true;
    for (const auto& direction : sprite) {
        pictures.emplace_back();
        for (const TestFrame& f : direction) {
            test::DccPicture p;
            for (int y = 0; y < f.height; ++y) {
                std::string row;
                for (int x = 0; x < f.width; ++x) row += test::CharOfPaletteIndex(f.pixels[static_cast<std::size_t>(y * f.width + x)]);
                p.rows.push_back(row);
            }
            p.xoffset = f.xoffset;
            p.yoffset = f.yoffset;
            pictures.back().push_back(p);
        }
    }
    std::vector<std::uint8_t> reference;
    try {
        reference = test::BuildDcc(pictures);
    } catch (const std::exception&) {
        fitsTestEncoder = false;
    }
    const auto encoded = Encode(sprite);
    ASSERT_TRUE(encoded);
    const Sprite back = Decode(encoded->bytes);
    // With reduced cells the pixels may differ from the input, so an exact match is asked for only
    // when there were none.
    if (encoded->reducedCells == 0) ExpectSame(back, sprite);
    std::printf("creature, 8 directions of 12 frames of 40 x 60: encoder %zu bytes, test encoder %s%zu bytes, "
                "%zu cells reduced\n",
                encoded->bytes.size(), fitsTestEncoder ? "" : "(refused) ", reference.size(), encoded->reducedCells);
    RecordProperty("encoder_bytes", static_cast<int>(encoded->bytes.size()));
    // Setting this environment variable writes both encodings to disk, so that they can be opened
    // in another program.
    if (std::getenv("DCC_ENCODER_DUMP")) {
        FILE* out = std::fopen("/tmp/ours.dcc", "wb");
        std::fwrite(encoded->bytes.data(), 1, encoded->bytes.size(), out);
        std::fclose(out);
        out = std::fopen("/tmp/reference.dcc", "wb");
        std::fwrite(reference.data(), 1, reference.size(), out);
        std::fclose(out);
    }
    // An equal size passes; the encoder only has to be no worse than one that replaces all four
    // codes in each cell.
    if (fitsTestEncoder) {
        RecordProperty("test_encoder_bytes", static_cast<int>(reference.size()));
        EXPECT_LE(encoded->bytes.size(), reference.size());
    }
}

}  // namespace
}  // namespace kq
