#pragma once
// Drawing DT1 tiles straight from the file's bytes into a bitmap, block by
// block, clipped to the bitmap. (x, y) is the tile's anchor: a wall's blocks
// sit at the anchor plus their offsets, raised by the Roof Height; floors
// and roofs sit another 80 pixels higher.
//
// Pixel modes: into an 8-bit target a file value v becomes map[v]; into a
// 32-bit target the colour of map[v] in the palette entries; the raw mode
// (tile bitmaps) writes v itself.
#include <cstdint>
#include <memory>
#include <optional>

#include "level/dt1_file.h"
#include "sprites/color_maps.h"
#include "sprites/dib_bitmap.h"
#include "sprites/drawing_colors.h"

namespace kq {

// A half-open rectangle: left and top included, right and bottom not.
struct TileClip {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The row the tile's blocks are placed from: anchor y less the Roof Height,
// and 80 less again for floors and roofs.
std::int64_t TileBlockOrigin(const Dt1Tile& tile, std::int64_t anchorY);

// The tile with its anchor at (x, y) through the colours' level map (and
// their palette entries for 32-bit targets); nothing when the tile's box
// misses the clip rectangle.
void DrawTile(const Dt1Tile& tile, DibBitmap& target, std::int64_t x, std::int64_t y, const TileClip& clip,
              const DrawingColors& colors);
void DrawTileMapped(const Dt1Tile& tile, DibBitmap& target, std::int64_t x, std::int64_t y, const TileClip& clip,
                    ColorMap map, PaletteEntries entries);

// One block with its top-left corner at (bx, by). Level modes when `map` is
// given, else raw (8-bit targets only).
void DrawBlock(const Dt1Block& block, DibBitmap& target, std::int64_t bx, std::int64_t by, const ColorMap* map,
               PaletteEntries entries);

// The tile as an 8-bit bitmap of Width x |Height| with raw file values on
// index 0 (its transparent colour), and where its top-left corner goes
// relative to the anchor. No bitmap for a tile without blocks or with a size
// no tile has.
struct TileBitmap {
    std::unique_ptr<DibBitmap> bitmap;
    int x = 0;
    int y = 0;
    // Why no bitmap could be made for a tile that should have one.
    std::optional<Fault> problem;
};
TileBitmap BuildTileBitmap(const Dt1Tile& tile);

// Sizes beyond any tile of the game; a header claiming more is not drawn
// into a bitmap of its own.
inline constexpr int MaxTileSide = 4096;

}  // namespace kq
