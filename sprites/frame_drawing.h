#pragma once
// Drawing DC6-coded frames straight into a bitmap, clipped to it, in one pass
// over the coded bytes. (x, y) is where the frame's top-left pixel goes; the
// frame covers x .. x + width - 1 and y .. y + height - 1. Transparent pixels
// keep the target's pixel.
//
// An 8-bit target receives palette indexes; a 32-bit target receives the
// colour of the index in CurrentPaletteTable as 0x00RRGGBB. A target that is
// not usable (failed creation, another depth) is left alone.
//
// The codes read are those of the frame (Dc6File::GetFrameCodes): drawing
// stops where they end, after `height` end-of-row codes, or at a 0x00 code,
// wherever the frame is placed. They are decoded once into the frame's spans
// (Dc6File::GetFrameSpans), which each draw clips and copies.
#include "sprites/color_maps.h"
#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/span_copy.h"

namespace kq {

void BlitDc6Frame(const Dc6File& source, DibBitmap& target, int frame, int x, int y);
// Index s is drawn as map[s].
void BlitDc6FrameMapped(const Dc6File& source, DibBitmap& target, int frame, int x, int y, ColorMap map);
// 8 bits: index s over index d is drawn as table[256 x d + s]. 32 bits: each
// byte of the old pixel is scaled by the blue byte of s's palette entry / 256;
// the table is not used.
void BlitDc6FrameBlended(const Dc6File& source, DibBitmap& target, int frame, int x, int y, BlendTable table);

// The same with the given instruction set for 8-bit targets (at most the
// processor's; the forms above use DetectedBlitIsa).
void BlitDc6FrameWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y);
void BlitDc6FrameMappedWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                            ColorMap map);

// Assembles page `page` with its top-left corner at (0, 0): frames left to
// right, a frame narrower than 256 closing its row. Nothing for a page the
// file does not have.
void BlitDc6Page(const Dc6File& source, DibBitmap& target, int page);

}  // namespace kq
