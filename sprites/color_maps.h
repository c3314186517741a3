#pragma once
// The shapes of the colour data drawing reads: a colour map, a blend table,
// a palette's entries, and the two stand-ins drawing falls back to.
#include <cstdint>
#include <span>

namespace kq {

// 256 bytes: byte i is the palette index drawn for index i.
using ColorMap = std::span<const std::uint8_t, 256>;
// 65536 bytes: byte 256 x d + s is the index drawn where s is drawn over d.
using BlendTable = std::span<const std::uint8_t, 65536>;
// 256 palette entries of 4 bytes: blue, green, red, extra byte.
using PaletteEntries = std::span<const std::uint8_t, 1024>;

// Entry i is i, i, i: the colours of a drawing no palette was given for.
PaletteEntries GreyPaletteEntries();
// Byte i is i: a map that changes nothing.
ColorMap IdentityColorMap();

}  // namespace kq
