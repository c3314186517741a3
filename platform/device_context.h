#pragma once
// The drawing half of a device context: it draws into a window's canvas or
// into pixel memory selected into it (a memory context). 8-bit sources become
// colours through the context's colour table, which realising a palette
// fills. Text is drawn in the selected font with the text colour, on the
// background colour in opaque mode.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/canvas.h"
#include "platform/rect.h"

namespace kq {

// 0x00BBGGRR, as the window system's calls take colours.
using ColorRef = std::uint32_t;

// A colour reference as a 32-bit pixel value 0x00RRGGBB and back (the same
// exchange of the low and the third byte).
constexpr std::uint32_t ColorRefToPixel(ColorRef color) {
    return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
constexpr ColorRef PixelToColorRef(std::uint32_t pixel) { return ColorRefToPixel(pixel); }

// Stretch modes keep their window-system numbers.
inline constexpr int StretchColorOnColor = 3;  // nearest source pixel
inline constexpr int StretchHalftone = 4;      // averages when shrinking

// Background modes keep their window-system numbers.
inline constexpr int BkTransparent = 1;
inline constexpr int BkOpaque = 2;

inline constexpr int PaletteSize = 256;
using ColorTable = std::array<std::uint32_t, PaletteSize>;  // 0x00RRGGBB each

// What a logical palette is to a context: 256 colours.
struct LogicalPalette {
    ColorTable colors{};
};

// The entry with the smallest squared distance in red, green and blue to the
// pixel value; the lowest index wins a tie.
int NearestColorIndex(const ColorTable& colors, std::uint32_t pixel);

class Font;
class TextSink;

class DeviceContext {
public:
    // A memory context: draws nowhere until a surface is selected.
    DeviceContext();
    // Draws into the canvas, which must keep its size while the context lives.
    explicit DeviceContext(Canvas& canvas);

    // A memory context with the other's palette, colour table and stretch mode,
    // so 8-bit pixels drawn through it get the same colours. Font, background
    // mode and text sink start afresh, as in a new context.
    static DeviceContext CompatibleWith(const DeviceContext& other);

    // Returns the surface selected before. Selecting an unusable surface makes
    // the context draw nothing.
    PixelSurface SelectSurface(const PixelSurface& surface);
    const PixelSurface& Surface() const { return surface_; }

    // The palette is only remembered (it must outlive its selection) until
    // RealizePalette copies its colours into the colour table. Returns the
    // palette selected before (null: the default).
    const LogicalPalette* SelectPalette(const LogicalPalette* palette);
    const LogicalPalette* SelectedPalette() const { return palette_; }
    // Entries taken over: 256, or 0 while no palette is selected.
    int RealizePalette();
    // Until a palette is realised: a grey ramp (index i is i, i, i).
    const ColorTable& Colors() const { return colors_; }

    // Returns the mode before; an unknown mode changes nothing and returns 0.
    // A new context is in colour-on-colour mode.
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return stretchMode_; }

    // The colours of text output: the glyphs and, in opaque mode, the cell.
    ColorRef SetBkColor(ColorRef color);
    ColorRef GetBkColor() const { return backgroundColor_; }
    ColorRef SetTextColor(ColorRef color);
    ColorRef GetTextColor() const { return textColor_; }

    // Draws the source area over the destination, both rectangles inclusive,
    // in the current stretch mode; an empty rectangle draws nothing. Only the
    // part of the destination inside the surface is touched, and only source
    // pixels inside the source are read. 8-bit onto 8-bit copies indexes in
    // colour-on-colour mode; a colour drawn onto an 8-bit surface becomes the
    // nearest entry of the colour table.
    void StretchDib(const Rect& destination, const Rect& sourceArea, const PixelSource& source);
    // The whole source unscaled with its top-left corner at (x, y).
    void CopyDib(int x, int y, const PixelSource& source);
    // Fills the inclusive rectangle with a colour reference (0x00BBGGRR); on
    // an 8-bit surface with the nearest entry of the colour table.
    void FillRect(const Rect& inclusive, ColorRef color);

    // The font must outlive its selection. Null selects the dialog font; the
    // font selected before is returned (never null).
    const Font* SelectFont(const Font* font);
    const Font& CurrentFont() const;

    // Returns the mode before; an unknown mode changes nothing and returns 0.
    // A new context is opaque.
    int SetBkMode(int mode);
    int GetBkMode() const { return bkMode_; }

    // Each call of TextOut and TabbedTextOut is reported to the sink once,
    // whether or not anything could be drawn. The sink must outlive its
    // setting; null reports nowhere.
    void SetTextSink(TextSink* sink) { sink_ = sink; }

    // Draws the text (bytes in Windows-1252) with the top-left corner of its
    // cell at (x, y), turned around that point by the font's escapement. In
    // opaque mode the cell (turned with the text) is filled with the
    // background colour first. False
    // when the font has no face, so nothing could be drawn.
    bool TextOut(int x, int y, std::string_view text);

    struct TextSize {
        int width = 0;
        int height = 0;
    };
    // The unrotated size of the text's cell: the advances summed, the font's
    // height.
    TextSize GetTextExtent(std::string_view text) const;

    // Text whose tabs move the pen to the next tab stop right of it. Stops are
    // pixels from tabOrigin: none means one every 8 average character widths,
    // one value a stop every that many pixels, more values those stops in turn
    // (a tab past the last of them moves nothing). Returns the size drawn,
    // from x to where the pen ended; in opaque mode that whole cell is filled.
    TextSize TabbedTextOut(int x, int y, std::string_view text, std::span<const int> tabStops, int tabOrigin);

    // The current font with face "Arial" and the escapement (tenths of a
    // degree, counter-clockwise) draws the text at (x, y); then the previous
    // font is selected again and the background mode set to opaque.
    void DrawRotatedText(int x, int y, std::string_view text, int escapement);

private:
    // Reports and draws a line of text, its tabs expanded when `tabbed`;
    // returns the width from x to where the pen ended.
    long long DrawLine(int x, int y, std::string_view text, bool tabbed, std::span<const int> tabStops, int tabOrigin);

    PixelSurface surface_;
    const LogicalPalette* palette_ = nullptr;
    ColorTable colors_{};
    int stretchMode_ = StretchColorOnColor;
    ColorRef backgroundColor_ = 0x00FFFFFF;
    ColorRef textColor_ = 0x00000000;
    const Font* font_ = nullptr;  // null: the dialog font
    int bkMode_ = BkOpaque;
    TextSink* sink_ = nullptr;
};

}  // namespace kq
