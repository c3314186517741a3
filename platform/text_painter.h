#pragma once
// Puts a font's glyphs onto pixel memory: the text cell's background and the
// coverage of each glyph, turned with the font's escapement around the text's
// reference point (the cell's top-left corner), clipped to the surface.
#include <string_view>

#include "platform/canvas.h"
#include "platform/device_context.h"

namespace kq {

class Font;

class TextPainter {
public:
    TextPainter(const PixelSurface& surface, const ColorTable& colors, const Font& font, int x, int y,
                ColorRef textColor);

    // The cell from the reference point `width` pixels along the baseline and
    // the font's height across it. Turned text fills the turned cell: every
    // pixel whose centre lies inside it.
    void FillCell(long long width, ColorRef background);

    // The text with its cell starting `offset` pixels along the baseline from
    // the reference point. On 32-bit pixels coverage blends the text colour
    // over what is there; on 8-bit pixels half coverage or more sets the colour
    // table entry nearest the text colour.
    void DrawRun(long long offset, std::string_view text);

private:
    struct Placed;
    void Put(const Placed& glyph);

    PixelSurface surface_;
    const ColorTable& colors_;
    const Font& font_;
    double x_, y_;
    double cosine_ = 1, sine_ = 0;
    bool turned_ = false;
    std::uint32_t pixel_;
    int index_ = 0;
};

// The cosine and sine of an escapement in tenths of a degree; exact for
// multiples of 90 degrees, so upright and quarter turns stay on the pixel
// grid.
struct Turn {
    double cosine = 1;
    double sine = 0;
};
Turn TurnOf(int escapement);

}  // namespace kq
