#pragma once
// The display layer of the level preview, on our own pixel buffers: tile
// images turned once into 32-bit surfaces with a colour key, keyed blits
// into a 640 x 480 back surface, and the kept part of the previous frame
// moved instead of drawn again.
#include <cstdint>
#include <memory>

#include "sprites/color_maps.h"
#include "sprites/dib_bitmap.h"

namespace kq {

// A half-open rectangle of view pixels.
struct ViewRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};
ViewRect Intersect(const ViewRect& a, const ViewRect& b);

// An off-screen surface in the display's format (0x00RRGGBB) with the raw
// value that blits leave out.
struct TileSurface {
    DibBitmap pixels;
    std::uint32_t key = 0;
    bool keyed = false;
    TileSurface(int width, int height) : pixels(width, height, 32) {}
};

// The 8-bit tile bitmap drawn into a new surface through the palette
// entries (its indexes become the display's colours), with black as its
// transparent colour: the bitmap's fill, index 0, drops out when index 0 is
// black, as does any other black pixel.
std::unique_ptr<TileSurface> MakeTileSurface(const DibBitmap& bitmap, PaletteEntries entries);

// The source rectangle of the surface at (sx, sy) of `to`'s size into `to`
// of the target, leaving key-coloured pixels out. `to` lies inside the
// target and the source inside the surface (the caller has clipped).
void KeyedBlit(DibBitmap& target, const ViewRect& to, const TileSurface& surface, int sx, int sy);

// Fills a rectangle of a 32-bit surface with a raw value.
void FillSurface(DibBitmap& target, const ViewRect& area, std::uint32_t raw);

// Copies `from` of the source surface to (x, y) of the target (both 32-bit,
// rectangles inside both).
void CopySurface(DibBitmap& target, int x, int y, const DibBitmap& source, const ViewRect& from);

}  // namespace kq
