#pragma once
// A 256-colour palette and the colour-value conventions around it.
//   palette entry:    4 bytes in memory blue, green, red, extra byte; read as
//                     a little-endian word that is the pixel value (plus the
//                     extra byte in bits 24..31)
//   pixel value:      0x00RRGGBB, the pixels of 32-bit bitmaps
//   colour reference: 0x00BBGGRR, what the drawing calls take
#include <array>
#include <cstdint>
#include <span>

#include "platform/device_context.h"
#include "platform/memory.h"

namespace kq {

inline constexpr int PaletteEntryBytes = 4;

// Exchanges the lowest and the third byte of the value and drops the top
// byte: colour reference <-> pixel value, and red, green, blue as stored in a
// file -> blue, green, red of a palette entry.
constexpr std::uint32_t SwapRedBlue(std::uint32_t value) { return ColorRefToPixel(value); }

class Palette : public Counted {
public:
    struct Entry {
        std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
    };

    // The first `count` entries (at most 256 and at most what `entries`
    // holds) come from palette entries of 4 bytes; the rest are black.
    Palette(std::span<const std::uint8_t> entries, int count);

    // red * 65536 + green * 256 + blue + flags * 16777216; 0 outside 0..255.
    std::uint32_t GetEntryPixel(int index) const;
    // The entry nearest to a colour reference: smallest squared distance in
    // red, green and blue, the lowest index on a tie.
    int GetNearestIndex(std::uint32_t colorRef) const;

    const Entry& EntryAt(int index) const { return entries_[static_cast<std::size_t>(index & 0xFF)]; }
    // What is selected into a device context.
    const LogicalPalette& Handle() const { return handle_; }

private:
    std::array<Entry, PaletteSize> entries_{};
    LogicalPalette handle_;
};

}  // namespace kq
