#pragma once
// On-disk layout of a DS1 level map: little-endian int32 fields in this
// order (v = version), then the layers; nothing after them is read.
//
//   field                         present when
//   version                       always
//   width  (columns - 1)          always
//   height (rows - 1)             always
//   act                           v >= 8
//   tag type                      v >= 10 (a tag layer when 1 or 2)
//   file count n, n names (NUL)   v >= 3, skipped
//   8 bytes                       9 <= v <= 13, skipped
//   wall layer count (<= 4)       v >= 4, else 1
//   floor layer count (<= 2)      v >= 16, else 1
//
// Layers, each columns x rows cells of 4 bytes, row by row:
//   v < 4:  wall, floor, orientation, tag, shadow
//   v >= 4: per wall layer the wall then its orientation layer, the floor
//           layers, the shadow layer, the tag layer (tag type 1 or 2)
//
// A floor, wall or shadow cell:
//   byte 0   prop1: 0 empty, else the drawing priority
//   byte 1   sub index
//   byte 2   bits 4..7: main index bits 0..3
//   byte 3   bits 0..1: main index bits 4..5; bits 2..3 flags (bit 3 marks
//            shadow cells); bit 7 hidden (floors and walls not drawn)
// An orientation cell holds the wall's orientation in byte 0.
#include <cstdint>

namespace kq {

inline constexpr int Ds1MaxWallLayers = 4;
inline constexpr int Ds1MaxFloorLayers = 2;
inline constexpr int Ds1CellBytes = 4;
inline constexpr std::uint8_t Ds1HiddenBit = 0x80;

inline int Ds1Prop1(const std::uint8_t* cell) { return cell[0]; }
inline int Ds1SubIndex(const std::uint8_t* cell) { return cell[1]; }
inline int Ds1MainIndex(const std::uint8_t* cell) { return ((cell[3] & 0x03) << 4) | (cell[2] >> 4); }
inline bool Ds1Hidden(const std::uint8_t* cell) { return (cell[3] & Ds1HiddenBit) != 0; }

// Orientations the walls use.
inline constexpr int Ds1CornerOrientation = 3;  // drawn with the next tile of its file
inline constexpr int Ds1SpecialFirst = 10;      // 10 and 11 are never drawn
inline constexpr int Ds1SpecialLast = 11;
inline constexpr int Ds1LowerWallA = 18;        // 18 and 19 stand in for each other
inline constexpr int Ds1LowerWallB = 19;

}  // namespace kq
