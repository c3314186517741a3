#pragma once
// On-disk layout of a DT1 tile set (all integers little-endian).
//
// File header (276 bytes read):
//   offset size field
//     0     4   Version              int; tiles are read only from 7 on
//     4     4   Unknown              int, shown
//     8   260   -                    not read
//   268     4   Tiles                int, number of tile headers
//   272     4   tile headers offset  int, from the start of the file
//
// Tile header, 96 bytes each, one after the other:
//     0     4   Direction            int
//     4     2   Roof Height          int16; raises the tile on screen
//     6     1   Sound                uint8
//     7     1   Animated             uint8
//     8     4   Height               int; negative: rows run top to bottom
//    12     4   Width                int
//    16     4   Unknown04            int
//    20     4   Orientation          int; 0 floor, 13 shadow, 15 roof
//    24     4   Main Index           int
//    28     4   Sub Index            int
//    32     4   Frame/Rarity         int
//    36     4   Unknown05            shown in hex
//    40    32   -
//    72     4   block headers offset int, from the start of the file
//    76     4   Block length         int, shown
//    80     4   Blocks               int, number of block headers
//    84    12   -
//
// Block header, 20 bytes each:
//     0     2   x                    int16, position inside the tile
//     2     2   y                    int16
//     4     4   -
//     8     2   format               int16; 1 isometric, else run-length
//    10     4   length               int, bytes of block data
//    14     2   -
//    16     4   data offset          int, from this tile's first block header
#include <cstdint>

namespace kq {

inline constexpr std::uint32_t Dt1HeaderSize = 276;
inline constexpr std::uint32_t Dt1TileHeaderSize = 96;
inline constexpr std::uint32_t Dt1BlockHeaderSize = 20;
inline constexpr std::int32_t Dt1FirstTileVersion = 7;

inline constexpr int Dt1IsometricFormat = 1;
// An isometric block: 256 bytes in 15 rows of a 32 x 16 diamond.
inline constexpr int Dt1IsometricLength = 256;
inline constexpr int Dt1IsometricRows = 15;
inline constexpr int Dt1BlockWidth = 32;
// Column offset and width of each row of an isometric block.
inline constexpr int Dt1IsometricOffset[Dt1IsometricRows] = {14, 12, 10, 8, 6, 4, 2, 0, 2, 4, 6, 8, 10, 12, 14};
inline constexpr int Dt1IsometricWidth[Dt1IsometricRows] = {4, 8, 12, 16, 20, 24, 28, 32, 28, 24, 20, 16, 12, 8, 4};

// Orientations with a meaning of their own.
inline constexpr int Dt1FloorOrientation = 0;
inline constexpr int Dt1ShadowOrientation = 13;
inline constexpr int Dt1RoofOrientation = 15;
// Floors and roofs are drawn this much higher than walls at the same anchor.
inline constexpr int Dt1FloorLift = 80;

}  // namespace kq
