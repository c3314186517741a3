/*
 * Draws tiles by decoding their blocks straight into a bitmap's rows. DrawTile passes the level
 * map to DrawTileMapped, which drops tiles outside the clip rectangle and hands the blocks to
 * DrawBlock; that picks the isometric or run-length decoder, and both write through RowWriter.
 * BuildTileBitmap takes the same path without a colour map, so the raw file values land in a
 * bitmap of the tile's own. RowWriter clips columns, while the decoders must keep rows inside the
 * target.
 */
#include "level/tile_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/byte_reader.h"

namespace kq {

namespace {

constexpr std::uint32_t PixelColorBits = 0x00FFFFFF;

// Writes runs of file values into one row of the target, clipped to it.
class RowWriter {
public:
    RowWriter(DibBitmap& target, const ColorMap* map, PaletteEntries entries)
        : bits_(target.Bits()), width_(target.Width()), height_(target.Height()), stride_(target.Stride()),
          deep_(target.BitsPerPixel() == 32), map_(map), entries_(entries) {}

    std::int64_t Height() const { return height_; }
    std::int64_t Width() const { return width_; }

    // n values from src at (x, y); the caller has checked 0 <= y < height.
    void Run(std::int64_t x, std::int64_t y, const std::uint8_t* src, std::int64_t n) const {
        // Clips by moving both ends of the run: x = -3 and n = 8 on a target 4 wide give first = 3
        // and last = 7, so src[3] to src[6] land in columns 0 to 3. A run wholly outside ends with
        // first >= last.
        std::int64_t first = 0;
        if (x < 0) first = -x;
        std::int64_t last = n;
        if (x + n > width_) last = width_ - x;
        if (first >= last) return;
        std::uint8_t* row = bits_ + y * stride_;
        // The map is used here without a null test; DrawBlock turns away 32-bit targets that come
        // without one.
        if (deep_) {
            std::uint8_t* out = row + 4 * (x + first);
            for (std::int64_t i = first; i < last; ++i, out += 4) {
                const std::uint8_t v = (*map_)[src[i]];
                const std::uint32_t pixel = LoadLe32(entries_.data() + 4 * std::size_t{v}) & PixelColorBits;
                std::memcpy(out, &pixel, 4);
            }
        } else if (map_) {
            std::uint8_t* out = row + x + first;
            for (std::int64_t i = first; i < last; ++i) *out++ = (*map_)[src[i]];
        } else {
            std::memcpy(row + x + first, src + first, static_cast<std::size_t>(last - first));
        }
    }

private:
    std::uint8_t* bits_;
    std::int64_t width_, height_, stride_;
    bool deep_;
    const ColorMap* map_;
    PaletteEntries entries_;
};

void DrawIsometric(const Dt1Block& block, const RowWriter& out, std::int64_t bx, std::int64_t by) {
    // The row widths add up to exactly 256, so this one test keeps every row's read inside the
    // data.
    if (block.data.size() != Dt1IsometricLength) return;
    const std::uint8_t* src = block.data.data();
    for (int r = 0; r < Dt1IsometricRows; ++r) {
        const std::int64_t y = by + r;
        if (y >= out.Height()) return;
        if (y >= 0) out.Run(bx + Dt1IsometricOffset[r], y, src, Dt1IsometricWidth[r]);
        // Rows above the target still use up their bytes, or the rows below would show the wrong
        // pixels.
        src += Dt1IsometricWidth[r];
    }
}

void DrawRunLength(const Dt1Block& block, const RowWriter& out, std::int64_t bx, std::int64_t by) {
    const std::span<const std::uint8_t> data = block.data;
    std::size_t used = 0;
    std::int64_t x = bx;
    std::int64_t y = by;
    // Each code is a pair, pixels to skip and pixels to copy, followed by the copied bytes; the
    // pair 0, 0 starts the next row. With bx = 10 the bytes 2 3 7 8 9 0 0 put 7, 8, 9 in columns
    // 12 to 14 and return to column 10 one row down. A single byte left at the end is ignored.
    while (used + 2 <= data.size()) {
        const int skip = data[used];
        const int count = data[used + 1];
        used += 2;
        if (skip == 0 && count == 0) {
            x = bx;
            if (++y >= out.Height()) return;
            continue;
        }
        x += skip;
        // Codes that claim more pixels than the block holds draw what it has.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), data.size() - used);
        if (y >= 0) out.Run(x, y, data.data() + used, static_cast<std::int64_t>(n));
        used += n;
        x += count;
    }
}

}  // namespace

void DrawBlock(const Dt1Block& block, DibBitmap& target, std::int64_t bx, std::int64_t by, const ColorMap* map,
               PaletteEntries entries) {
    if (!target.Valid()) return;
    if (target.BitsPerPixel() != 8 && (target.BitsPerPixel() != 32 || !map)) return;
    if (by >= target.Height() || bx >= target.Width()) return;
    // With a map, a block at -32 or less is skipped before decoding; in raw mode such blocks are
    // left to the row clipping.
    if (map && (bx <= -Dt1BlockWidth || by <= -Dt1BlockWidth)) return;
    const RowWriter out(target, map, entries);
    if (block.Isometric()) DrawIsometric(block, out, bx, by);
    else DrawRunLength(block, out, bx, by);
}

// With anchor 200 and Roof Height 10, a wall starts from row 190 and a floor from row 110.
std::int64_t TileBlockOrigin(const Dt1Tile& tile, std::int64_t anchorY) {
    std::int64_t y = anchorY - tile.roofHeight;
    if (tile.orientation == Dt1FloorOrientation || tile.orientation == Dt1RoofOrientation) y -= Dt1FloorLift;
    return y;
}

void DrawTileMapped(const Dt1Tile& tile, DibBitmap& target, std::int64_t x, std::int64_t y, const TileClip& clip,
                    ColorMap map, PaletteEntries entries) {
    if (tile.blocks.empty()) return;
    const std::int64_t top = TileBlockOrigin(tile, y);
    // The box's rows come from the first and last block, in either order, plus one block's 32
    // rows: y of -32 and -96 with top = 100 give rows 4 to 100.
    const int firstY = tile.blocks.front().y;
    const int lastY = tile.blocks.back().y;
    const std::int64_t boxLeft = x;
    const std::int64_t boxRight = x + tile.width;
    const std::int64_t boxTop = top + std::min(firstY, lastY);
    const std::int64_t boxBottom = top + std::max(firstY, lastY) + Dt1BlockWidth;
    if (std::max(boxLeft, clip.left) >= std::min(boxRight, clip.right) ||
        std::max(boxTop, clip.top) >= std::min(boxBottom, clip.bottom))
        return;
    // The clip rectangle decides only whether the tile is drawn; the blocks themselves are cut at
    // the bitmap's edges.
    for (const Dt1Block& block : tile.blocks) DrawBlock(block, target, x + block.x, top + block.y, &map, entries);
}

void DrawTile(const Dt1Tile& tile, DibBitmap& target, std::int64_t x, std::int64_t y, const TileClip& clip,
              const DrawingColors& colors) {
    DrawTileMapped(tile, target, x, y, clip, colors.levelMap, colors.entries);
}

TileBitmap BuildTileBitmap(const Dt1Tile& tile) {
    TileBitmap result;
    if (tile.blocks.empty()) return result;
    // Widened before the sign is dropped, since the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t height = std::llabs(std::int64_t{tile.height});
    if (tile.width <= 0 || tile.width > MaxTileSide || height <= 0 || height > MaxTileSide) return result;
    const int top = std::min(tile.blocks.front().y, tile.blocks.back().y);
    result.bitmap = std::make_unique<DibBitmap>(tile.width, static_cast<int>(height), 8);
    if (!result.bitmap->Valid()) {
        TileBitmap none;
        none.problem = result.bitmap->Problem();
        return none;
    }
    // Blocks write only the pixels they cover, so the rest must hold the transparent index
    // beforehand.
    result.bitmap->Fill(0);
    for (const Dt1Block& block : tile.blocks)
        DrawBlock(block, *result.bitmap, block.x, std::int64_t{block.y} - top, nullptr, GreyPaletteEntries());
    result.x = 0;
    // Puts back the top taken off the block rows above: a wall with Roof Height 0 and block rows
    // -96 and -64 has them at bitmap rows 0 and 32 and gets y = -96, a floor -176.
    result.y = static_cast<int>(TileBlockOrigin(tile, top));
    return result;
}

}  // namespace kq
