#pragma once
// The pictures of a PL2's colour maps, drawn into 8-bit bitmaps: the palette
// viewer and `quillet pl2 render` draw them the same way. Only the bytes the
// file holds are drawn; the rest of the bitmap stays as it was.
#include <cstdint>
#include <span>

namespace kq {

class DibBitmap;

inline constexpr int MapGridSquare = 16;

// Frames of a PL2 of `size` bytes: every whole map and one more for the
// bytes after the last (empty when the maps fill the file); 0 below 1024.
int Pl2FrameCount(std::size_t size);
// The bytes of map `map` the file holds: 256, fewer for the last frame,
// none past the end.
std::span<const std::uint8_t> Pl2MapBytes(std::span<const std::uint8_t> pl2, int map);

// Square k (16 x 16 pixels at 16 (k mod 16), 16 (k / 16)) in index map[k].
void DrawMapGrid(DibBitmap& bitmap, std::span<const std::uint8_t> map);
// Pixel (x, y) is map[x].
void DrawMapRow(DibBitmap& bitmap, int y, std::span<const std::uint8_t> map);
// Row r is PL2 map first + r, for the rows the bitmap has (at most `rows`)
// and the maps the file has.
void DrawPl2MapRows(DibBitmap& bitmap, std::span<const std::uint8_t> pl2, int first, int rows);

}  // namespace kq
