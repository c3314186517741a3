/*
 * Draws colour maps as pictures whose pixel values are the map's own entries, either as a grid of
 * squares or as one row per map. Pl2FrameCount and Pl2MapBytes accept a cut-off last map, where
 * Pl2MapAt returns only whole ones. Drawing stops at the bytes held and at the bitmap's edges.
 */
#include "sprites/pl2_pictures.h"

#include <algorithm>
#include <cstring>

#include "sprites/dib_bitmap.h"
#include "sprites/palette_files.h"

namespace kq {

namespace {

void Put(DibBitmap& bitmap, int x, int y, std::uint8_t index) {
    if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height() || !bitmap.Valid()) return;
    bitmap.Bits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.Stride()) +
                  static_cast<std::size_t>(x)] = index;
}

}  // namespace

int Pl2FrameCount(std::size_t size) {
    if (size < Pl2PaletteBytes) return 0;
    // 1536 bytes give 3 frames, the third empty; 1600 bytes also give 3, the third holding 64
    // bytes.
    return static_cast<int>((size - Pl2PaletteBytes) / ColorMapBytes) + 1;
}

std::span<const std::uint8_t> Pl2MapBytes(std::span<const std::uint8_t> pl2, int map) {
    if (map < 0 || pl2.size() < Pl2PaletteBytes) return {};
    const std::size_t start = Pl2PaletteBytes + static_cast<std::size_t>(map) * ColorMapBytes;
    if (start >= pl2.size()) return {};
    return pl2.subspan(start, std::min<std::size_t>(ColorMapBytes, pl2.size() - start));
}

void DrawMapGrid(DibBitmap& bitmap, std::span<const std::uint8_t> map) {
    if (!bitmap.Valid()) return;
    for (std::size_t k = 0; k < map.size() && k < 256; ++k) {
        // Each square clipped to the bitmap, a row at a time.
        const int x0 = MapGridSquare * static_cast<int>(k % 16), y0 = MapGridSquare * static_cast<int>(k / 16);
        const int x1 = std::min(x0 + MapGridSquare, bitmap.Width()), y1 = std::min(y0 + MapGridSquare, bitmap.Height());
        // Entry 37 starts at x 80, y 32. The test of x0 against x1 matters for a bitmap narrower
        // than that: the difference would be negative and become a huge length for memset.
        for (int y = y0; y < y1 && x0 < x1; ++y)
            std::memset(bitmap.Bits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.Stride()) +
                            static_cast<std::size_t>(x0),
                        map[k], static_cast<std::size_t>(x1 - x0));
    }
}

void DrawMapRow(DibBitmap& bitmap, int y, std::span<const std::uint8_t> map) {
    for (std::size_t x = 0; x < map.size() && x < 256; ++x) Put(bitmap, static_cast<int>(x), y, map[x]);
}

void DrawPl2MapRows(DibBitmap& bitmap, std::span<const std::uint8_t> pl2, int first, int rows) {
    const int frames = Pl2FrameCount(pl2.size());
    // A negative map number yields an empty span, so its row is left as it was.
    for (int r = 0; r < rows && r < bitmap.Height() && first + r < frames; ++r)
        DrawMapRow(bitmap, r, Pl2MapBytes(pl2, first + r));
}

}  // namespace kq
