// DT1 tile sets: the two block encodings decoded against pixels worked out
// here, the anchor rule for floors, walls and roofs, the tile bitmap, the
// checks against the file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "level/dt1_file.h"
#include "level/level_state.h"
#include "level/tile_drawing.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/level_builder.h"

namespace kq {
namespace {

using test::BlockPicture;
using test::BuildDt1;
using test::BuiltTile;
using test::IsometricBlock;
using test::RunLengthBlock;

// Every pixel of a 32 x 15 picture its own value: 1 + (r * 32 + c) % 250.
BlockPicture Numbered(int rows) {
    BlockPicture p(static_cast<std::size_t>(rows), std::vector<std::uint8_t>(32));
    // The added 1 keeps 0 out of the picture, as 0 stands for a transparent or untouched pixel in
    // these tests. The values run from 1 to 250: row 7, column 26 is number 250 and wraps to 1.
    // Pixels one row apart differ, so a shifted row shows.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 32; ++c) p[r][c] = static_cast<std::uint8_t>(1 + (r * 32 + c) % 250);
    return p;
}

// Inside the 32 x 15 diamond: row r is 4 (8 - |7 - r|) pixels wide, centred.
bool InDiamond(int r, int c) {
    // Row 0 gives half = 2 and columns 14 to 17; row 7 gives half = 16 and the full 0 to 31. The
    // 15 rows add up to 256 pixels, the data length of an isometric block.
    const int half = 2 * (8 - std::abs(7 - r));
    // False for any row or column outside the picture, which lets callers test a position first
    // and index the picture only when it holds.
    return r >= 0 && r < 15 && c >= 16 - half && c < 16 + half;
}

// Reads one byte per pixel without a range check, so it fits only 8-bit bitmaps and positions
// inside them.
std::uint8_t Pixel(const DibBitmap& b, int x, int y) { return b.Bits()[y * b.Stride() + x]; }

// Returned without a copy or move, so tile addresses recorded in the floor index during
// construction stay those of the caller's object. The bytes are often a temporary that is gone
// after the call, so the file must not depend on them.
Dt1File Load(const test::LevelBytes& bytes, FloorTileIndex* floors = nullptr) {
    return Dt1File("data\\global\\tiles\\test.dt1", bytes, floors);
}

// Keeps the two ways a fault could surface apart: boxes opened while reading, which must not
// happen, and the fault the file object holds.
class Dt1Test : public ::testing::Test {
protected:
    // The boxes the desktop shows for the file: its one fault, if any. The
    // reader itself shows nothing.
    std::vector<FaultBox> Shown(const Dt1File& file) {
        // Checked on each call, so a test that asks for the fault also proves that reading opened
        // no box.
        EXPECT_TRUE(boxes->Shown().empty());
        std::vector<FaultBox> shown;
        if (const auto problem = file.Problem()) shown.push_back(DesktopMessageFor(*problem));
        return shown;
    }

    ScopedRecordingMessageBoxes boxes;
};

TEST_F(Dt1Test, IsometricBlockFillsTheDiamondRowByRow) {
    const Dt1File file = Load(BuildDt1({BuiltTile{.blocks = {IsometricBlock(0, 0, Numbered(15))}}}));
    ASSERT_EQ(file.GetTileCount(), 1);
    // Larger than the block's 32 x 15 and drawn at (3, 2), so a pixel written outside the block
    // lands where the loop below sees it.
    DibBitmap target(40, 20, 8);
    target.Fill(0);
    // No colour map is passed, so the block's own values are expected in the bitmap.
    DrawBlock(file.GetTile(0).blocks[0], target, 3, 2, nullptr, GreyPaletteEntries());
    const BlockPicture want = Numbered(15);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const int r = y - 2, c = x - 3;
            const int expected = InDiamond(r, c) ? want[r][c] : 0;
            ASSERT_EQ(Pixel(target, x, y), expected) << "at " << x << ", " << y;
        }
    EXPECT_TRUE(file.Damage().empty());
}

TEST_F(Dt1Test, RunLengthBlockSkipsTransparentPixelsAndEndsRows) {
    // Row 0 has only its first and last pixel, a gap of 30 between them; row 2 has a run of six
    // from column 3; row 3 has a single pixel in the middle.
    BlockPicture picture(4, std::vector<std::uint8_t>(32, 0));
    picture[0][0] = 5;
    picture[0][31] = 6;
    for (int c = 3; c < 9; ++c) picture[2][c] = static_cast<std::uint8_t>(20 + c);
    picture[3][16] = 7;  // row 1 stays empty: a (0, 0) alone
    const Dt1File file = Load(BuildDt1({BuiltTile{.orientation = 1, .blocks = {RunLengthBlock(0, 0, picture)}}}));
    DibBitmap target(32, 6, 8);
    // A background other than 0 tells a skipped pixel from one written as 0.
    target.Fill(200);
    DrawBlock(file.GetTile(0).blocks[0], target, 0, 1, nullptr, GreyPaletteEntries());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 32; ++x) {
            const int r = y - 1;
            const int expected = r >= 0 && r < 4 && picture[r][x] != 0 ? picture[r][x] : 200;
            ASSERT_EQ(Pixel(target, x, y), expected) << "at " << x << ", " << y;
        }
}

TEST_F(Dt1Test, LevelModesDrawThroughTheMapAndThePalette) {
    std::array<std::uint8_t, 256> map{};
    std::array<std::uint8_t, 1024> entries{};
    for (int i = 0; i < 256; ++i) {
        // The map reverses the values, so 10 becomes 245 and a draw that left out the map would
        // show.
        map[i] = static_cast<std::uint8_t>(255 - i);
        // An entry is four bytes with blue first. Blue and green differ for the same index, so
        // swapped channels would be noticed.
        entries[4 * i + 0] = static_cast<std::uint8_t>(i);       // blue
        entries[4 * i + 1] = static_cast<std::uint8_t>(i ^ 0x33);  // green
        entries[4 * i + 2] = 0x40;                               // red
    }
    BlockPicture picture(1, std::vector<std::uint8_t>(32, 0));
    picture[0][1] = 10;
    const Dt1File file = Load(BuildDt1({BuiltTile{.orientation = 1, .blocks = {RunLengthBlock(0, 0, picture)}}}));
    const Dt1Tile& tile = file.GetTile(0);
    DibBitmap eight(8, 4, 8), deep(8, 4, 32);
    eight.Fill(0);
    deep.Fill(0);
    const TileClip clip{0, 0, 8, 4};
    DrawTileMapped(tile, eight, 0, 0, clip, ColorMap(map), PaletteEntries(entries));
    DrawTileMapped(tile, deep, 0, 0, clip, ColorMap(map), PaletteEntries(entries));
    // An 8-bit target receives the mapped index, not a colour from the palette.
    EXPECT_EQ(Pixel(eight, 1, 0), 245);
    std::uint32_t pixel;
    // Pixel 1 starts at byte 4 because each pixel has four bytes; copying them avoids reading the
    // byte buffer through another type.
    std::memcpy(&pixel, deep.Bits() + 4, 4);
    // 10 maps to 245 = 0xF5, and 0xF5 ^ 0x33 = 0xC6, so the whole pixel is 0x0040C6F5 with its top
    // byte zero.
    EXPECT_EQ(pixel, 0x400000u | (static_cast<std::uint32_t>(245 ^ 0x33) << 8) | 245u);
    // Raw mode keeps the value.
    TileBitmap raw = BuildTileBitmap(tile);
    ASSERT_TRUE(raw.bitmap);
    EXPECT_EQ(Pixel(*raw.bitmap, 1, 0), 10);
}

TEST_F(Dt1Test, IsometricBlockAcrossTheLeftEdgeKeepsItsVisibleColumns) {
    const Dt1File file = Load(BuildDt1({BuiltTile{.blocks = {IsometricBlock(0, 0, Numbered(15))}}}));
    DibBitmap target(32, 15, 8);
    target.Fill(0);
    // Sends the pixels through a colour map without changing them, so the expected values are
    // still those of the picture.
    const ColorMap identity = IdentityColorMap();
    // Ten columns lie left of the bitmap, so target column 0 shows block column 10 and the last
    // block column, 31, lands on 21. Columns 22 to 31 must stay 0.
    DrawBlock(file.GetTile(0).blocks[0], target, -10, 0, &identity, GreyPaletteEntries());
    const BlockPicture want = Numbered(15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 32; ++x) {
            const int c = x + 10;
            ASSERT_EQ(Pixel(target, x, y), c < 32 && InDiamond(y, c) ? want[y][c] : 0) << x << ", " << y;
        }
    // Wholly outside on the left: nothing, and no read of the data beyond.
    target.Fill(0);
    // At -32 the block's last column falls on -1, the nearest position with nothing visible.
    DrawBlock(file.GetTile(0).blocks[0], target, -32, 0, &identity, GreyPaletteEntries());
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(Pixel(target, x, y), 0);
}

// One opaque pixel at block (0, 0); where it lands shows where the tile's
// blocks start relative to the anchor.
struct AnchorCase {
    int orientation;
    int roofHeight;
    // Worked out as 120 less the roof height, less another 80 for floors and roofs: the raised
    // roof gives 120 - 20 - 80 = 20, the raised wall 120 - 20 = 100.
    int expectedY;  // anchor at y 120
};

TEST_F(Dt1Test, AnchorRaisesFloorsAndRoofsBy80AndEveryTileByItsRoofHeight) {
    const AnchorCase cases[] = {
        {0, 0, 40},   // floor
        {1, 0, 120},  // wall
        {13, 0, 120}, // shadow
        {1, 20, 100}, // wall raised
        {15, 0, 40},  // roof
        {15, 20, 20}, // roof raised
        {19, 0, 120}, // lower wall
    };
    BlockPicture dot(1, std::vector<std::uint8_t>(32, 0));
    dot[0][0] = 9;
    for (const AnchorCase& c : cases) {
        const Dt1File file = Load(BuildDt1({BuiltTile{.roofHeight = c.roofHeight,
                                                      .orientation = c.orientation,
                                                      .blocks = {RunLengthBlock(0, 0, dot)}}}));
        // Large enough for the highest and lowest expected rows, 20 and 120, so clipping cannot
        // hide the pixel.
        DibBitmap target(200, 200, 8);
        target.Fill(0);
        DrawTile(file.GetTile(0), target, 50, 120, TileClip{0, 0, 200, 200}, DrawingColors{});
        // Stays at -1 if nothing was drawn, which then fails both checks instead of passing as
        // position 0.
        int foundX = -1, foundY = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (Pixel(target, x, y) != 0) foundX = x, foundY = y;
        EXPECT_EQ(foundX, 50) << "orientation " << c.orientation;
        EXPECT_EQ(foundY, c.expectedY) << "orientation " << c.orientation << " roof height " << c.roofHeight;
        const TileBitmap bitmap = BuildTileBitmap(file.GetTile(0));
        // The bitmap stores its position relative to the anchor, so the same rule must hold here:
        // -80 for a plain floor, -100 for the raised roof.
        EXPECT_EQ(bitmap.y, c.expectedY - 120) << "orientation " << c.orientation;
    }
}

TEST_F(Dt1Test, TileBitmapStartsAtTheTopBlockOnIndexZero) {
    BlockPicture solid(32, std::vector<std::uint8_t>(32, 4));
    // The topmost block is neither first nor last, which shows that only the two outer entries of
    // the list decide where the bitmap starts.
    const Dt1File file = Load(BuildDt1({BuiltTile{.height = -96,
                                                  .width = 64,
                                                  .orientation = 1,
                                                  .blocks = {RunLengthBlock(32, -64, solid), RunLengthBlock(0, -96, solid),
                                                             RunLengthBlock(0, -32, solid)}}}));
    const TileBitmap b = BuildTileBitmap(file.GetTile(0));
    ASSERT_TRUE(b.bitmap);
    EXPECT_EQ(b.bitmap->Width(), 64);
    EXPECT_EQ(b.bitmap->Height(), 96);
    EXPECT_EQ(b.x, 0);
    // top = min(first y, last y) = -64: the block at -96 lies above the bitmap.
    EXPECT_EQ(b.y, -64);
    EXPECT_EQ(Pixel(*b.bitmap, 40, 0), 4);   // block 0 at (32, 0)
    EXPECT_EQ(Pixel(*b.bitmap, 10, 40), 4);  // block 2 at (0, 32)
    // The block at -96 covers rows -96 to -65 and ends just above the bitmap, so this corner keeps
    // the index 0 it was cleared to.
    EXPECT_EQ(Pixel(*b.bitmap, 10, 0), 0);
}

TEST_F(Dt1Test, VersionBelowSevenHasNoTiles) {
    // Well-formed tile data under version 6: the tiles are left out for the version alone, and the
    // version number can still be read.
    const Dt1File file = Load(BuildDt1({BuiltTile{.blocks = {IsometricBlock(0, 0, Numbered(15))}}}, 6));
    EXPECT_EQ(file.GetTileCount(), 0);
    EXPECT_EQ(file.Version(), 6);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(Dt1Test, LaterFloorTileWithTheSameIndicesWins) {
    FloorTileIndex floors;
    // The third tile shares the indices but has rarity 2 and no blocks, and it does not replace
    // the second, so being last is not enough.
    const Dt1File file = Load(BuildDt1({BuiltTile{.mainIndex = 3, .subIndex = 4, .blocks = {IsometricBlock(0, 0, {})}},
                                        BuiltTile{.mainIndex = 3, .subIndex = 4, .blocks = {IsometricBlock(0, 0, {})}},
                                        BuiltTile{.mainIndex = 3, .subIndex = 4, .rarity = 2, .blocks = {}}}),
                               &floors);
    // Compares addresses: the index points at tiles inside the file object, so it can be used only
    // while that object lives.
    ASSERT_EQ(floors.Find(3, 4), &file.GetTile(1));
    EXPECT_EQ(floors.Find(3, 5), nullptr);
}

TEST_F(Dt1Test, BlockDataPastTheFileIsReportedAndTheOtherBlocksDraw) {
    BlockPicture solid(1, std::vector<std::uint8_t>(32, 7));
    test::BuiltTileBlock bad = RunLengthBlock(0, 1, solid);
    // Moves the block's data offset far past the end of this small file, while the block's other
    // fields stay as built.
    bad.offsetShift = 100000;
    const Dt1File file = Load(BuildDt1({BuiltTile{.orientation = 1, .blocks = {RunLengthBlock(0, 0, solid), bad}}}));
    ASSERT_EQ(Shown(file).size(), 1u);
    EXPECT_EQ(Shown(file)[0].caption, "Error");
    // rfind with start 0 finds the text only at the very beginning, so this checks how the message
    // starts.
    EXPECT_EQ(Shown(file)[0].text.rfind("Damaged DT1 file data\\global\\tiles\\test.dt1: tile 0 block 1", 0), 0u)
        << Shown(file)[0].text;
    EXPECT_NE(Shown(file)[0].text.find("; the rest is shown."), std::string::npos);
    EXPECT_TRUE(file.TileDamaged(0));
    EXPECT_NE(Shown(file)[0].text.find("past the end"), std::string::npos);
    DibBitmap target(32, 4, 8);
    target.Fill(0);
    DrawTile(file.GetTile(0), target, 0, 0, TileClip{0, 0, 32, 4}, DrawingColors{});
    EXPECT_EQ(Pixel(target, 5, 0), 7);
    // The damaged block would have filled row 1, so a 0 here shows that it was skipped while row 0
    // was drawn.
    EXPECT_EQ(Pixel(target, 5, 1), 0);
}

TEST_F(Dt1Test, IsometricBlockOfAnotherLengthIsReportedAndNotDrawn) {
    test::BuiltTileBlock shortBlock = IsometricBlock(0, 0, Numbered(15));
    // A full diamond takes 256 bytes, so one less gives the 255 named in the message.
    shortBlock.data.pop_back();
    BlockPicture solid(1, std::vector<std::uint8_t>(32, 7));
    const Dt1File file = Load(BuildDt1({BuiltTile{.blocks = {shortBlock, RunLengthBlock(0, 20, solid)}}}));
    ASSERT_EQ(Shown(file).size(), 1u);
    EXPECT_NE(Shown(file)[0].text.find("isometric block of 255 bytes"), std::string::npos);
    DibBitmap target(32, 32, 8);
    target.Fill(0);
    // Tiles of this orientation are raised by 80, so an anchor at y 80 puts block row 0 on target
    // row 0.
    DrawTile(file.GetTile(0), target, 0, 80, TileClip{0, 0, 32, 32}, DrawingColors{});
    // Row 7 is the widest of the diamond, so column 16 would be filled if any part of the short
    // block had been drawn up to there.
    EXPECT_EQ(Pixel(target, 16, 7), 0);
    EXPECT_EQ(Pixel(target, 16, 20), 7);
}

TEST_F(Dt1Test, TileTableOutsideTheFileLeavesNoTiles) {
    test::LevelBytes bytes = BuildDt1({BuiltTile{}, BuiltTile{}});
    // The count now claims 200 headers where the file has room for the two it was built with, and
    // the whole table is refused, not just the part past the end.
    bytes[268] = 200;  // 200 tile headers
    const Dt1File file = Load(bytes);
    EXPECT_EQ(file.GetTileCount(), 0);
    ASSERT_EQ(Shown(file).size(), 1u);
    EXPECT_NE(Shown(file)[0].text.find("200 tile headers"), std::string::npos);
    // Ten bytes end long before the tile count at byte 268, so the file must come out empty
    // without that count being read.
    const Dt1File tiny = Load(test::LevelBytes(10, 0));
    EXPECT_EQ(tiny.GetTileCount(), 0);
}

}  // namespace
}  // namespace kq
