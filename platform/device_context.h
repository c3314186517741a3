#pragma once
// The drawing half of a device context: it draws into a window's canvas or
// into pixel memory selected into it (a memory context). 8-bit sources become
// colours through the context's colour table, which realising a palette
// fills. Text output joins this class with the window system; the background
// and text colours are kept for it already.
#include <array>
#include <cstdint>
#include <span>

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

inline constexpr int PaletteSize = 256;
using ColorTable = std::array<std::uint32_t, PaletteSize>;  // 0x00RRGGBB each

// What a logical palette is to a context: 256 colours.
struct LogicalPalette {
    ColorTable colors{};
};

// The entry with the smallest squared distance in red, green and blue to the
// pixel value; the lowest index wins a tie.
int NearestColorIndex(const ColorTable& colors, std::uint32_t pixel);

class DeviceContext {
public:
    // A memory context: draws nowhere until a surface is selected.
    DeviceContext();
    // Draws into the canvas, which must keep its size while the context lives.
    explicit DeviceContext(Canvas& canvas);

    // A memory context with the other's palette, colour table and stretch mode,
    // so 8-bit pixels drawn through it get the same colours.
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

    // State only: text output will use them.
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

private:
    PixelSurface surface_;
    const LogicalPalette* palette_ = nullptr;
    ColorTable colors_{};
    int stretchMode_ = StretchColorOnColor;
    ColorRef backgroundColor_ = 0x00FFFFFF;
    ColorRef textColor_ = 0x00000000;
};

}  // namespace kq
