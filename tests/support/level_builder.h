#pragma once
// Encoders of DT1 tile sets and DS1 level maps for tests, the fuzz seeds and
// the demo game, written apart from the readers: they lay the bytes out
// field by field as the formats store them.
#include <cstdint>
#include <string>
#include <vector>

namespace kq::test {

using LevelBytes = std::vector<std::uint8_t>;

// A block's picture: rows of 32 palette values; 0 is transparent in a
// run-length block. An isometric block takes 15 rows and uses only the
// diamond's pixels.
using BlockPicture = std::vector<std::vector<std::uint8_t>>;

struct BuiltTileBlock {
    int x = 0;
    int y = 0;
    int format = 1;
    std::vector<std::uint8_t> data;
    // The stated length when not data.size() (to build damaged blocks).
    int length = -1;
    // Added to the data offset the layout computes.
    int offsetShift = 0;
};

// The diamond's pixels of the picture, row by row (256 bytes).
BuiltTileBlock IsometricBlock(int x, int y, const BlockPicture& picture);
// (skip, count) pairs with their values, a (0, 0) after each row but the
// last; `format` is any value but 1.
BuiltTileBlock RunLengthBlock(int x, int y, const BlockPicture& picture, int format = 0x2005);

struct BuiltTile {
    int direction = 0;
    int roofHeight = 0;
    int sound = 0;
    int animated = 0;
    int height = -80;
    int width = 160;
    int unknown04 = 0;
    int orientation = 0;
    int mainIndex = 0;
    int subIndex = 0;
    int rarity = 0;
    std::uint32_t unknown05 = 0;
    std::vector<BuiltTileBlock> blocks;
};

// Header, tile headers from offset 276, then per tile its block headers and
// the blocks' data.
LevelBytes BuildDt1(const std::vector<BuiltTile>& tiles, int version = 7);

// One cell of a floor, wall or shadow layer: main is 6 bits (4 in byte 2's
// high half, 2 in byte 3's low bits); `flags` goes into byte 3's bits 2..7.
std::uint32_t Ds1Cell(int prop1, int subIndex, int mainIndex, int flags = 0);
inline constexpr int Ds1Hidden = 0x80;    // byte 3 bit 7
inline constexpr int Ds1ShadowBit = 0x08;  // byte 3 bit 3

struct BuiltDs1 {
    int version = 18;
    int columns = 1;
    int rows = 1;
    int act = 1;
    int tagType = 0;
    std::vector<std::string> files;
    // Cells row by row; a missing layer is written as zeros.
    std::vector<std::vector<std::uint32_t>> walls;         // wall layer count = walls.size() (v >= 4)
    std::vector<std::vector<std::uint32_t>> orientations;  // one per wall layer
    std::vector<std::vector<std::uint32_t>> floors;        // count stored from v 16
    std::vector<std::uint32_t> shadow;
    std::vector<std::uint32_t> tag;
    // Bytes appended after the layers (objects, groups, paths: not read).
    LevelBytes trailer;
};

// The fields in the order of the version, then the layers.
LevelBytes BuildDs1(const BuiltDs1& level);

}  // namespace kq::test
