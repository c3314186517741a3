/*
 * Computes a grey palette and an identity map at compile time and hands out views of them, which
 * stay valid all run because the tables are static.
 */
#include "sprites/color_maps.h"

#include <array>

namespace kq {

namespace {

constexpr std::array<std::uint8_t, 1024> MakeGreyRamp() {
    std::array<std::uint8_t, 1024> entries{};
    for (std::size_t i = 0; i < 256; ++i) {
        entries[4 * i] = entries[4 * i + 1] = entries[4 * i + 2] = static_cast<std::uint8_t>(i);
        entries[4 * i + 3] = 0;
    }
    return entries;
}

constexpr std::array<std::uint8_t, 256> MakeIdentity() {
    std::array<std::uint8_t, 256> map{};
    // i stops at 255, so the cast to a byte loses nothing.
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i);
    return map;
}

constexpr std::array<std::uint8_t, 1024> GreyRamp = MakeGreyRamp();
constexpr std::array<std::uint8_t, 256> Identity = MakeIdentity();

}  // namespace

PaletteEntries GreyPaletteEntries() { return PaletteEntries(GreyRamp); }

ColorMap IdentityColorMap() { return ColorMap(Identity); }

}  // namespace kq
