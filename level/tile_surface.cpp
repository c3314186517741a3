/*
 * Converts 8-bit tile bitmaps to 32-bit surfaces and moves rectangles of 32-bit pixels between
 * bitmaps. The blit, fill and copy functions do no clipping or format checks; callers cut their
 * rectangles first, for which Intersect serves.
 */
#include "level/tile_surface.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"

namespace kq {

namespace {

constexpr std::uint32_t PixelColorBits = 0x00FFFFFF;
constexpr std::uint32_t Black = 0;

// Valid only for 32-bit bitmaps and rows inside them; a negative y would become a huge offset.
std::uint32_t* Row(DibBitmap& b, int y) { return reinterpret_cast<std::uint32_t*>(b.Bits() + std::size_t(y) * b.Stride()); }
const std::uint32_t* Row(const DibBitmap& b, int y) {
    return reinterpret_cast<const std::uint32_t*>(b.Bits() + std::size_t(y) * b.Stride());
}

}  // namespace

// Rectangles that do not meet give a reversed result, which Empty() reports: spans 0 to 10 and 20
// to 30 give left 20 and right 10.
ViewRect Intersect(const ViewRect& a, const ViewRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

std::unique_ptr<TileSurface> MakeTileSurface(const DibBitmap& bitmap, PaletteEntries entries) {
    if (!bitmap.Valid() || bitmap.BitsPerPixel() != 8) return nullptr;
    auto surface = std::make_unique<TileSurface>(bitmap.Width(), bitmap.Height());
    if (!surface->pixels.Valid()) return nullptr;
    std::uint32_t colours[256];
    // Clearing the top byte lets the key comparison in KeyedBlit match black exactly.
    for (int i = 0; i < 256; ++i) colours[i] = LoadLe32(entries.data() + 4 * i) & PixelColorBits;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* in = bitmap.Bits() + std::size_t(y) * bitmap.Stride();
        std::uint32_t* out = Row(surface->pixels, y);
        for (int x = 0; x < bitmap.Width(); ++x) out[x] = colours[in[x]];
    }
    surface->key = Black;
    surface->keyed = true;
    return surface;
}

void KeyedBlit(DibBitmap& target, const ViewRect& to, const TileSurface& surface, int sx, int sy) {
    const int width = to.right - to.left;
    for (int j = 0; j < to.bottom - to.top; ++j) {
        const std::uint32_t* in = Row(surface.pixels, sy + j) + sx;
        std::uint32_t* out = Row(target, to.top + j) + to.left;
        if (!surface.keyed) {
            // The width must not be negative here, since it is converted to an unsigned byte
            // count.
            std::memcpy(out, in, std::size_t(width) * 4);
            continue;
        }
        const std::uint32_t key = surface.key;
        for (int i = 0; i < width; ++i)
            if (in[i] != key) out[i] = in[i];
    }
}

void FillSurface(DibBitmap& target, const ViewRect& area, std::uint32_t raw) {
    for (int y = area.top; y < area.bottom; ++y) std::fill_n(Row(target, y) + area.left, area.right - area.left, raw);
}

// Rows are copied with memcpy, so source and target pixels must not overlap; shifting a picture
// needs a second bitmap.
void CopySurface(DibBitmap& target, int x, int y, const DibBitmap& source, const ViewRect& from) {
    const std::size_t bytes = std::size_t(from.right - from.left) * 4;
    for (int j = 0; j < from.bottom - from.top; ++j)
        std::memcpy(Row(target, y + j) + x, Row(source, from.top + j) + from.left, bytes);
}

}  // namespace kq
