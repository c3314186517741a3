#pragma once
// Drawing DC6-coded frames straight into a bitmap, clipped to it. (x, y) is
// where the frame's top-left pixel goes; the frame covers x .. x + width - 1
// and y .. y + height - 1. Transparent pixels keep the target's pixel.
//
// An 8-bit target receives palette indexes; a 32-bit target receives the
// colour of the index in the palette entries given (`colors`, a grey ramp
// when none are) as 0x00RRGGBB. A target that is not usable (failed
// creation, another depth) is left alone.
//
// The codes read are those of the frame (Dc6File::GetFrameCodes): drawing
// stops where they end, after `height` end-of-row codes, or at a 0x00 code,
// wherever the frame is placed. They are decoded once, when the frame is
// first drawn, into its spans and, where that is cheaper, dense rows
// (Dc6File::GetPreparedFrame, sprites/dc6_prepared.h), which each draw clips
// and copies: the 8-bit plain and mapped forms and the 32-bit plain and
// mapped forms draw dense rows when the frame has them, the blended forms
// and frames without dense rows draw spans. No byte of the target outside
// the frame's clipped rectangle is written, and no byte outside the frame's
// codes or what was decoded from them is read.
#include <cstddef>
#include <cstdint>

#include "sprites/blit_isa.h"
#include "sprites/color_maps.h"
#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"

namespace kq {

void BlitDc6Frame(const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                  PaletteEntries colors = GreyPaletteEntries());
// Index s is drawn as map[s].
void BlitDc6FrameMapped(const Dc6File& source, DibBitmap& target, int frame, int x, int y, ColorMap map,
                        PaletteEntries colors = GreyPaletteEntries());
// 8 bits: index s over index d is drawn as table[256 x d + s]. 32 bits: each
// byte of the old pixel is scaled by the blue byte of s's palette entry / 256;
// the table is not used.
void BlitDc6FrameBlended(const Dc6File& source, DibBitmap& target, int frame, int x, int y, BlendTable table,
                         PaletteEntries colors = GreyPaletteEntries());

// The same with the given instruction set (at most the processor's; the
// forms above use ActiveBlitIsa).
void BlitDc6FrameWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                      PaletteEntries colors = GreyPaletteEntries());
void BlitDc6FrameMappedWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                            ColorMap map, PaletteEntries colors = GreyPaletteEntries());
void BlitDc6FrameBlendedWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                             BlendTable table, PaletteEntries colors = GreyPaletteEntries());

// Assembles page `page` with its top-left corner at (0, 0): frames left to
// right, a frame narrower than 256 closing its row. Nothing for a page the
// file does not have.
void BlitDc6Page(const Dc6File& source, DibBitmap& target, int page, PaletteEntries colors = GreyPaletteEntries());

// What the routines above draw into: a bitmap's rows, or any others (the
// tests put guard bytes around theirs). Rows are `stride` bytes apart, each
// holding `width` pixels of 1 (8 bits) or 4 bytes.
struct PixelRows {
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitsPerPixel = 8;
    // 32 bits: the 256 palette entries (4 bytes each) that give an index its
    // pixel; null for a grey ramp.
    const std::uint8_t* colors = nullptr;
};
// Empty (bits null) for a bitmap that is not usable.
PixelRows RowsOf(DibBitmap& target, PaletteEntries colors = GreyPaletteEntries());

// A frame as drawing needs it: its size, its codes and what was decoded from
// those codes (PrepareDc6Frame of the same codes and height).
struct FrameToDraw {
    std::int32_t width = 0;
    std::int32_t height = 0;
    const std::uint8_t* codes = nullptr;
    const Dc6PreparedFrame* prepared = nullptr;
};
// Nothing to draw (prepared null) for a number the file does not hold or a
// frame left out.
FrameToDraw FrameOf(const Dc6File& source, int frame);

// How an index s becomes a pixel: s, lookup[s] (a 256-byte map) or, over
// index d, lookup[256 x d + s] (a 65536-byte table; 32 bits: the darkening
// above, lookup unused).
enum class PixelRule : std::uint8_t { Index, Mapped, Blended };

void DrawFrame(BlitIsa isa, const FrameToDraw& frame, const PixelRows& target, int x, int y, PixelRule rule,
               const std::uint8_t* lookup = nullptr);

}  // namespace kq
