/*
 * Draws DC6 frames into small bitmaps and compares the result with letter pictures, worked-out
 * pixel values or a plain per-pixel model. Files come either from the encoder or from codes
 * written by hand, and both ways end in a Dc6File that owns its bytes. The cases cover clipping,
 * codes that break off, colour maps, blending, whole pages and random round trips. The last tests
 * draw nothing: they check which colour map a PaletteChoice yields for sprites.
 */
#include "sprites/frame_drawing.h"
#include "sprites/palette_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/recording_message_box.h"
#include "sprites/dc6_writer.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Picture = std::vector<std::string>;

// Pictures as rows of characters: '.' is index 0 (transparent in a frame),
// 'a'..'z' are indexes 1..26, '#' any other index.
std::uint8_t IndexOf(char c) { return c == '.' ? 0 : static_cast<std::uint8_t>(c - 'a' + 1); }
// Undoes IndexOf for '.' and the letters. Indexes above 26 all become '#', so tests that need
// their exact values read the bytes instead.
char CharOf(std::uint8_t index) {
    if (index == 0) return '.';
    return index <= 26 ? static_cast<char>('a' + index - 1) : '#';
}

// The file takes ownership of the block, so the caller's vector may be a temporary.
Dc6File FromBytes(const Bytes& bytes) {
    MemBlock block = AllocBlock(bytes.size());
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return Dc6File(std::move(block), static_cast<std::uint32_t>(bytes.size()), "test.dc6");
}

// A one-frame file made with our own encoder.
Dc6File Frame(const Picture& rows) {
    Bytes pixels;
    for (const std::string& row : rows)
        for (char c : row) pixels.push_back(IndexOf(c));
    // The first row sets the width, so all rows of a picture must be equally long.
    const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    const Dc6FrameImage image{{pixels, width, static_cast<int>(rows.size())}, 0, 0};
    const CountedVector<std::uint8_t> built = BuildDc6File(1, 1, std::span(&image, 1));
    return FromBytes(Bytes(built.begin(), built.end()));
}

// A one-frame file whose coded rows are written out by hand; the codes are
// the last bytes of the file.
Dc6File CodedFrame(int width, int height, const Bytes& codes) {
    Bytes file;
    // Writes the low byte first: 28 becomes 1C 00 00 00.
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Seven words take 28 bytes, so the last one, 28, is the offset at which the frame's own eight
    // words start.
    for (std::uint32_t v : {6u, 1u, 0u, 0xEEEEEEEEu, 1u, 1u, 28u}) put(v);
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    // None of these words gives the size of the codes, so nothing but the end of the file can
    // bound them. StopsWhereTheCodesEnd depends on this.
    for (std::uint32_t v : {0u, w, h, 0u, 0u, 0u, 0u, 0u}) put(v);
    file.insert(file.end(), codes.begin(), codes.end());
    return FromBytes(file);
}

// Reads one byte per pixel, so it suits 8-bit bitmaps; going by Width() within each row leaves the
// padding out of the picture.
Picture Rows(const DibBitmap& bitmap) {
    Picture rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) row += CharOf(bitmap.Bits()[y * bitmap.Stride() + x]);
        rows.push_back(row);
    }
    return rows;
}

// Gives the stored value, 0x00RRGGBB, for a 32-bit bitmap; the position must lie inside it.
std::uint32_t Pixel32(const DibBitmap& bitmap, int x, int y) {
    std::uint32_t pixel;
    std::memcpy(&pixel, bitmap.Bits() + y * bitmap.Stride() + 4 * x, 4);
    return pixel;
}

void SetPixel32(DibBitmap& bitmap, int x, int y, std::uint32_t pixel) {
    std::memcpy(bitmap.Bits() + y * bitmap.Stride() + 4 * x, &pixel, 4);
}

// Every pixel of a 32-bit bitmap set to a pixel value (Fill takes a colour
// reference).
void FillPixels(DibBitmap& bitmap, std::uint32_t pixel) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) SetPixel32(bitmap, x, y, pixel);
}

// The test's table as the palette entries a 32-bit drawing is given.
PaletteEntries EntriesOf(const std::vector<std::uint8_t>& entries) { return PaletteEntries(entries.data(), 1024); }

// Entry i: red i, green 2i, blue 255 - i, extra byte 255 (as pal.dat gives).
std::vector<std::uint8_t> TestPalette() {
    // Green wraps at 256: entry 200 gets 400 - 256 = 144. TestPixel masks with 0xFF to agree.
    std::vector<std::uint8_t> entries(1024);
    for (int i = 0; i < 256; ++i) {
        entries[4 * i] = static_cast<std::uint8_t>(255 - i);
        entries[4 * i + 1] = static_cast<std::uint8_t>(2 * i);
        entries[4 * i + 2] = static_cast<std::uint8_t>(i);
        entries[4 * i + 3] = 255;
    }
    return entries;
}
// What entry i must look like once drawn in 32 bits. For i = 1 that is red 1, green 2, blue 254,
// so 0x000102FE; the entry's extra byte 255 must not reach the top byte.
std::uint32_t TestPixel(int i) {
    return static_cast<std::uint32_t>(i) << 16 | static_cast<std::uint32_t>((2 * i) & 0xFF) << 8 |
           static_cast<std::uint32_t>(255 - i);
}

// The frame of the clipping cases: the bottom row is one literal run of 8.
const Picture ClipFrame = {
    "abc..def",
    "..ghij..",
    "klmnopqr",
};

// The position is that of the frame's top left pixel and may be negative.
struct ClipCase {
    const char* name;
    int x;
    int y;
    Picture expected;  // the 10 x 5 target
};

TEST(BlitDc6Frame, ClipsToTheTarget) {
    // With x = -5 the first five columns fall away: "abc..def" leaves "def", "..ghij.." leaves "j"
    // and the bottom row leaves "pqr". Rows are coded from the bottom up, so rows below the target
    // have to be read past to reach the visible ones, while the first row above it can end the
    // drawing.
    const std::vector<ClipCase> cases = {
        {"inside", 1, 1, {"..........", ".abc..def.", "...ghij...", ".klmnopqr.", ".........."}},
        {"left edge cuts runs, x = -5", -5, 1, {"..........", "def.......", "j.........", "pqr.......", ".........."}},
        {"only the last column, x = -7", -7, 1, {"..........", "f.........", "..........", "r.........", ".........."}},
        {"run of 8 at W - 2 writes 2", 8, 1, {"..........", "........ab", "..........", "........kl", ".........."}},
        {"rows below are skipped", 1, 3, {"..........", "..........", "..........", ".abc..def.", "...ghij..."}},
        {"rows above stop the frame", 1, -2, {".klmnopqr.", "..........", "..........", "..........", ".........."}},
        {"corner cut", -5, 3, {"..........", "..........", "..........", "def.......", "j........."}},
        {"wholly right", 10, 1, {"..........", "..........", "..........", "..........", ".........."}},
        {"wholly left", -8, 1, {"..........", "..........", "..........", "..........", ".........."}},
        {"wholly below", 1, 5, {"..........", "..........", "..........", "..........", ".........."}},
        {"wholly above", 1, -3, {"..........", "..........", "..........", "..........", ".........."}},
    };
    const Dc6File file = Frame(ClipFrame);
    for (const ClipCase& c : cases) {
        // A new target for each case, so that pixels of one placement cannot pass for those of the
        // next.
        DibBitmap target(10, 5, 8);
        target.Fill(0);
        BlitDc6Frame(file, target, 0, c.x, c.y);
        EXPECT_EQ(Rows(target), c.expected) << c.name;
    }
}

TEST(BlitDc6Frame, TransparentPixelsKeepTheTarget) {
    DibBitmap target(4, 2, 8);
    // Filling with 'z' tells a skipped pixel from one drawn as index 0; on a zeroed target both
    // would read '.'.
    target.Fill(IndexOf('z'));
    BlitDc6Frame(Frame({".a..", "b..c"}), target, 0, 0, 0);
    EXPECT_EQ(Rows(target), (Picture{"zazz", "bzzc"}));
}

TEST(BlitDc6Frame, ZeroCodeEndsTheFrameAtOnceWhereverItIsPlaced) {
    // Bottom row: 'a', then 0x00 in the middle of the row; the row above
    // would draw 'b'.
    const std::uint8_t a = IndexOf('a'), b = IndexOf('b'), c = IndexOf('c');
    // 0x01 announces one literal pixel, 0x80 ends a row and 0x00 ends the frame. Everything from
    // the second 0x01 on must therefore stay undrawn, 'c' as well as 'b'.
    const Dc6File file = CodedFrame(3, 2, {0x01, a, 0x00, 0x01, c, 0x80, 0x01, b, 0x80});
    DibBitmap whole(3, 2, 8);
    whole.Fill(0);
    BlitDc6Frame(file, whole, 0, 0, 0);
    EXPECT_EQ(Rows(whole), (Picture{"...", "a.."}));
    // With the bottom row below the target the same rows stay undrawn.
    DibBitmap cut(3, 2, 8);
    cut.Fill(0);
    // One row lower, the bottom row lies outside and is merely read past. That scan must stop at
    // 0x00 too: if it looked for 0x80 alone, it would go on to the upper row and draw 'b' in the
    // last row of the target.
    BlitDc6Frame(file, cut, 0, 0, 1);
    EXPECT_EQ(Rows(cut), (Picture{"...", "..."}));
}

TEST(BlitDc6Frame, IndexZeroInsideARunIsDrawn) {
    DibBitmap target(3, 1, 8);
    target.Fill(IndexOf('z'));
    // Coded by hand because a '.' given to Frame comes out as a gap. Here 0x03 announces three
    // literal bytes, so the 0 among them is neither a gap nor the end of the frame.
    BlitDc6Frame(CodedFrame(3, 1, {0x03, 1, 0, 2, 0x80}), target, 0, 0, 0);
    EXPECT_EQ(Rows(target), (Picture{"a.b"}));
}

TEST(BlitDc6Frame, StopsWhereTheCodesEnd) {
    struct CodesCase {
        const char* name;
        int height;
        int y;
        Bytes codes;
        Picture expected;
    };
    // The first run asks for five pixels and finds two, so "ab" is drawn. 0x85 skips five pixels
    // and no 0x80 ever ends the row. 0x7F, met while passing over a row below the target, would
    // jump 127 bytes ahead where one is left. In the last case the bottom row is whole and the row
    // above has no codes at all.
    const std::vector<CodesCase> cases = {
        {"literal run past the end", 1, 0, {0x05, 1, 2}, {"ab..", "...."}},
        {"rows that never end", 3, -1, {0x85, 0x85, 0x85}, {"....", "...."}},
        {"skipping rows below the target runs past the end", 2, 1, {0x7F, 1}, {"....", "...."}},
        {"more rows than codes", 2, 0, {0x01, 3, 0x80}, {"....", "c..."}},
    };
    for (const CodesCase& c : cases) {
        const Dc6File file = CodedFrame(4, c.height, c.codes);
        // Broken codes must not make the file itself unusable; with no frame in it, the cases that
        // expect an empty target would pass without testing anything.
        ASSERT_EQ(file.GetFrameCount(), 1) << c.name;
        DibBitmap target(4, 2, 8);
        target.Fill(0);
        BlitDc6Frame(file, target, 0, 0, c.y);
        EXPECT_EQ(Rows(target), c.expected) << c.name;
    }
}

TEST(BlitDc6Frame, ThirtyTwoBitTargetGetsPaletteColours) {
    const std::vector<std::uint8_t> palette = TestPalette();
    DibBitmap target(3, 1, 32);
    // A background that is neither zero nor a colour of the frame shows that the gap in the middle
    // is left alone and not painted with entry 0.
    FillPixels(target, 0x00123456);
    BlitDc6Frame(Frame({"a.c"}), target, 0, 0, 0, EntriesOf(palette));
    EXPECT_EQ(Pixel32(target, 0, 0), TestPixel(1));
    EXPECT_EQ(Pixel32(target, 1, 0), 0x00123456u);
    EXPECT_EQ(Pixel32(target, 2, 0), TestPixel(3));
}

TEST(BlitDc6Frame, UnusableTargetIsLeftAlone) {
    ScopedRecordingMessageBoxes boxes;
    // A width of zero makes creation fail, so the blit gets a target without pixels and has to
    // return.
    DibBitmap failed(0, 4, 8);
    BlitDc6Frame(Frame({"ab"}), failed, 0, 0, 0);
    EXPECT_FALSE(failed.Valid());
}

TEST(BlitDc6FrameMapped, MapsEveryDrawnIndex) {
    // Mapping everything to 0 shows that transparency is decided by the frame's index, before the
    // map: drawn pixels are written as 0, and the gaps keep 'z'.
    std::vector<std::uint8_t> toZero(256, 0);
    DibBitmap target(4, 2, 8);
    target.Fill(IndexOf('z'));
    BlitDc6FrameMapped(Frame({"a.b.", ".cc."}), target, 0, 0, 0, ColorMap(toZero.data(), 256));
    EXPECT_EQ(Rows(target), (Picture{".z.z", "z..z"}));

    std::vector<std::uint8_t> next(256);
    // Moves each index up by one, with 255 wrapping to 0. The map is applied before the palette,
    // so 'a' (1) takes the colour of entry 2 and 'y' (25) that of entry 26.
    for (int i = 0; i < 256; ++i) next[i] = static_cast<std::uint8_t>(i + 1);
    const std::vector<std::uint8_t> palette = TestPalette();
    DibBitmap colours(2, 1, 32);
    colours.Fill(0);
    BlitDc6FrameMapped(Frame({"ay"}), colours, 0, 0, 0, ColorMap(next.data(), 256), EntriesOf(palette));
    EXPECT_EQ(Pixel32(colours, 0, 0), TestPixel(2));
    EXPECT_EQ(Pixel32(colours, 1, 0), TestPixel(26));
}

TEST(BlitDc6FrameBlended, EightBitLooksUpTheOldIndexAndTheNew) {
    // An entry is found at 256 * old index + new index. 'g' is 7, so over 10 the result is entry
    // 2567 and over 200 entry 51207. All other entries hold 1, which is what swapped indexes would
    // give.
    std::vector<std::uint8_t> table(65536, 1);
    table[256 * 200 + 7] = 99;
    table[256 * 10 + 7] = 42;
    DibBitmap target(3, 1, 8);
    target.Fill(10);
    target.Bits()[1] = 200;
    BlitDc6FrameBlended(Frame({"gg."}), target, 0, 0, 0, BlendTable(table.data(), 65536));
    EXPECT_EQ(target.Bits()[0], 42);
    EXPECT_EQ(target.Bits()[1], 99);
    EXPECT_EQ(target.Bits()[2], 10);
}

TEST(BlitDc6FrameBlended, ThirtyTwoBitScalesTheOldPixelByTheBlueOfTheIndex) {
    // Each channel becomes channel * blue / 256, rounded down. With blue 128, 0x80, 0x40 and 0x20
    // are halved to 0x40, 0x20 and 0x10. With blue 255, 128 * 255 / 256 gives 127, so even the
    // highest value darkens a little: 0x7F, 0x3F, 0x1F.
    std::vector<std::uint8_t> palette(1024, 0);
    palette[4 * 1] = 128;  // index 1 ('a'): blue 128
    palette[4 * 2] = 255;  // index 2 ('b'): blue 255
    palette[4 * 2 + 2] = 77;  // red does not matter
    std::vector<std::uint8_t> unused(65536, 0);
    DibBitmap target(3, 1, 32);
    FillPixels(target, 0x00804020);
    SetPixel32(target, 2, 0, 0x00FFFFFF);
    BlitDc6FrameBlended(Frame({"ab."}), target, 0, 0, 0, BlendTable(unused.data(), 65536), EntriesOf(palette));
    EXPECT_EQ(Pixel32(target, 0, 0), 0x00402010u);
    EXPECT_EQ(Pixel32(target, 1, 0), 0x007F3F1Fu);
    EXPECT_EQ(Pixel32(target, 2, 0), 0x00FFFFFFu);
}

TEST(BlitDc6Page, AssemblesTheLoadingScreenFromItsBlocks) {
    std::vector<Bytes> pixels;
    std::vector<Dc6FrameImage> images;
    // Four blocks across make 3 * 256 + 32 = 800 columns, and three down make 2 * 256 + 88 = 600
    // rows.
    for (int height : {256, 256, 88})
        for (int width : {256, 256, 256, 32}) {
            // The size is taken before the new block is added, so the blocks are filled with 1 to
            // 12 in file order and a pixel's index names its block.
            pixels.emplace_back(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(pixels.size() + 1));
            images.push_back({{pixels.back(), width, height}, 0, 0});
        }
    const CountedVector<std::uint8_t> built = BuildDc6File(1, 12, images);
    const Dc6File file = FromBytes(Bytes(built.begin(), built.end()));
    ASSERT_EQ(file.GetPageCount(), 1);

    // One column and one row larger than the page, so that drawing past x = 799 or y = 599 would
    // be seen.
    DibBitmap target(801, 601, 8);
    target.Fill(0);
    BlitDc6Page(file, target, 0);
    auto at = [&](int x, int y) { return target.Bits()[y * target.Stride() + x]; };
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(255, 255), 1);
    EXPECT_EQ(at(256, 0), 2);
    EXPECT_EQ(at(767, 0), 3);
    EXPECT_EQ(at(768, 0), 4);
    EXPECT_EQ(at(799, 255), 4);
    EXPECT_EQ(at(800, 0), 0);
    EXPECT_EQ(at(0, 256), 5);  // the second row starts at y = 256
    EXPECT_EQ(at(799, 511), 8);
    EXPECT_EQ(at(0, 512), 9);  // and the third at y = 512
    EXPECT_EQ(at(799, 599), 12);
    EXPECT_EQ(at(0, 600), 0);

    DibBitmap untouched(4, 4, 8);
    untouched.Fill(0);
    // The file has one page, number 0; the numbers on either side of it must draw nothing.
    BlitDc6Page(file, untouched, 1);
    BlitDc6Page(file, untouched, -1);
    EXPECT_EQ(Rows(untouched), (Picture{"....", "....", "....", "...."}));
}

// Frames encoded by us, indexed and drawn anywhere give back exactly the
// pixels that went in, where they lie inside the target.
TEST(BlitDc6Frame, RoundTripOfRandomFramesAtRandomPlaces) {
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 random(20);
    const int targetWidth = 40;
    const int targetHeight = 30;
    for (int round = 0; round < 300; ++round) {
        // Widths go past 127, the largest count that seven bits of a code can hold, so long runs
        // and gaps have to be split by the encoder.
        const int width = 1 + static_cast<int>(random() % 300);
        const int height = 1 + static_cast<int>(random() % 40);
        const unsigned transparency = random() % 4;  // none .. three quarters
        Bytes pixels(static_cast<std::size_t>(width) * height);
        // Opaque pixels are taken from 1 to 255, never 0, so `transparency` alone sets the share
        // of gaps.
        for (auto& p : pixels) p = random() % 4 < transparency ? 0 : static_cast<std::uint8_t>(1 + random() % 255);
        const Dc6FrameImage image{{pixels, width, height}, 0, 0};
        const CountedVector<std::uint8_t> built = BuildDc6File(1, 1, std::span(&image, 1));
        const Dc6File file = FromBytes(Bytes(built.begin(), built.end()));
        ASSERT_EQ(file.GetFrameCount(), 1);

        // Runs from -width, just outside the left edge, to targetWidth - 1, where one column is
        // visible. With width 8 that is -8 to 39; y follows the same pattern.
        const int x = static_cast<int>(random() % (width + targetWidth)) - width;
        const int y = static_cast<int>(random() % (height + targetHeight)) - height;
        DibBitmap target(targetWidth, targetHeight, 8);
        // Random old contents reveal writes that a uniform background could hide.
        for (std::uint32_t i = 0; i < target.ImageSize(); ++i) target.Bits()[i] = static_cast<std::uint8_t>(random());
        Bytes expected(target.Bits(), target.Bits() + target.ImageSize());
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const int tx = x + c;
                const int ty = y + r;
                const std::uint8_t p = pixels[r * width + c];
                // The whole rule in its plainest form: an opaque pixel inside the target replaces
                // the old one, and everything else stays.
                if (p != 0 && tx >= 0 && tx < targetWidth && ty >= 0 && ty < targetHeight)
                    expected[ty * target.Stride() + tx] = p;
            }
        BlitDc6Frame(file, target, 0, x, y);
        ASSERT_EQ(Bytes(target.Bits(), target.Bits() + target.ImageSize()), expected)
            << "round " << round << ": " << width << " x " << height << " at " << x << ", " << y;
    }
}

// The sprite map of a palette chooser's state that starts with no file.
class CurrentColorMapTest : public ::testing::Test {
protected:
    // A file of `size` bytes in which byte i of map k (counted from
    // `mapsStart`) is `tag` + k.
    static LoadedFile MapFile(std::uint32_t size, std::uint32_t mapsStart, int tag) {
        LoadedFile file{AllocBlock(size), size};
        // With tag 100 and maps from byte 1024, byte 1024 + 3 * 256 starts map 3 and holds 103.
        // The bytes before the maps are 0, so a map read from there would be noticed.
        for (std::uint32_t i = 0; i < size; ++i)
            file.bytes[i] = static_cast<std::uint8_t>(i < mapsStart ? 0 : tag + (i - mapsStart) / 256);
        return file;
    }
    // One entry is enough, as a map holds the same value throughout; -1 can never be a byte and
    // stands for no map.
    static int TagOf(const std::optional<ColorMap>& map) { return map ? (*map)[0] : -1; }

    // Every test gets a new fixture, so files chosen in one do not carry over to another.
    PaletteChoice choice;
};

TEST_F(CurrentColorMapTest, NothingChosenDrawsPlain) { EXPECT_FALSE(SpriteMapOf(choice)); }

TEST_F(CurrentColorMapTest, FirstOfShiftIndexAndPl2Wins) {
    // Files are added from the lowest precedence to the highest and none is taken away, so each
    // step shows the new one overriding those before it: 103, then 50 + 2 = 52, then 10 + 5 = 15.
    choice.chosenPl2 = MapFile(1024 + 4 * 256, 1024, 100);
    choice.maps.pl2MapIndex = 3;
    // The map points into the file's own bytes rather than at a copy, so the chosen file must
    // outlive it.
    EXPECT_EQ(SpriteMapOf(choice)->data(), choice.chosenPl2.bytes.get() + 1024 + 3 * 256);
    EXPECT_EQ(TagOf(SpriteMapOf(choice)), 103);

    choice.chosenIndex = MapFile(3 * 256, 0, 50);
    choice.maps.indexMapIndex = 2;
    EXPECT_EQ(TagOf(SpriteMapOf(choice)), 52);

    choice.chosenShift = MapFile(8 * 256, 0, 10);
    choice.maps.shiftMapIndex = 5;
    EXPECT_EQ(TagOf(SpriteMapOf(choice)), 15);
}

TEST_F(CurrentColorMapTest, AFileWithoutItsSelectedMapIsPassedOver) {
    // Of 612 bytes, maps 0 and 1 use 512; map 2 would end at 768.
    choice.chosenShift = MapFile(2 * 256 + 100, 0, 10);
    choice.maps.shiftMapIndex = 2;  // only maps 0 and 1 are whole
    EXPECT_FALSE(SpriteMapOf(choice));
    // Exactly large enough for map 0. The shift file is still chosen and comes first in order, yet
    // its missing map must not block this one.
    choice.chosenPl2 = MapFile(1024 + 256, 1024, 100);
    choice.maps.pl2MapIndex = 0;
    EXPECT_EQ(TagOf(SpriteMapOf(choice)), 100);
}

}  // namespace
}  // namespace kq
