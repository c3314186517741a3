#pragma once
// The colours one drawing uses, handed in as a value: the palette chooser's
// state (sprites/palette_choice.h, owned by the desktop program) or quillet's
// colour options build it, and every drawing and composing function that
// needs colours takes it. It points into the files that state holds, so a
// drawing made with it ends before the state takes another file.
#include <cstdint>
#include <optional>
#include <span>

#include "sprites/color_maps.h"

namespace kq {

class Dc6File;
class DibBitmap;
class Palette;

struct DrawingColors {
    // The current palette's entries: what 32-bit targets receive.
    PaletteEntries entries = GreyPaletteEntries();
    // The map sprites are drawn through; none: they keep their indexes.
    std::optional<ColorMap> spriteMap;
    // Applied to every pixel of every level tile.
    ColorMap levelMap = IdentityColorMap();
    // The .pl2 whose blend tables blended COF layers use (the chosen one,
    // else act 1's); empty when there is none.
    std::span<const std::uint8_t> blendPl2;
    // The index bitmaps are cleared with before drawing.
    int background = 0;
    // What 8-bit bitmaps are shown and written with; null before start-up
    // has colours.
    const Palette* palette = nullptr;
};

// A sprite frame the way every view shows it: through the sprite map, plain
// without one.
void BlitThroughMap(const Dc6File& file, DibBitmap& target, int frame, int x, int y, const DrawingColors& colors);

}  // namespace kq
