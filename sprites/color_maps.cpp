/*
 * Keeps the process-wide palette and colour-map state and picks the map that sprites are drawn
 * through. The pick is made anew on each call, so a newly chosen file or map number counts from
 * the next call on.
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

constexpr std::array<std::uint8_t, 1024> GreyRamp = MakeGreyRamp();

// ColorMap has a fixed extent of 256, so a slice of another length must not reach its constructor;
// such a slice gives nothing, and CurrentColorMap goes on to its next file.
std::optional<ColorMap> Whole(std::span<const std::uint8_t> map) {
    if (map.size() != ColorMapBytes) return std::nullopt;
    return ColorMap(map.data(), ColorMapBytes);
}

}  // namespace

LoadedFile ChosenShiftFile;
LoadedFile ChosenIndexFile;
LoadedFile ChosenPl2File;
LoadedFile DefaultPl2;

PaletteEntries CurrentPaletteTable(GreyRamp);
Palette* CurrentPalette = nullptr;
int BackgroundIndex = 0;

PaletteEntries GreyPaletteEntries() { return PaletteEntries(GreyRamp); }

std::optional<ColorMap> CurrentColorMap() {
    if (ChosenShiftFile) {
        if (auto map = Whole(ColorMapAt(ChosenShiftFile.Bytes(), ShiftMapIndex))) return map;
    }
    if (ChosenIndexFile) {
        if (auto map = Whole(ColorMapAt(ChosenIndexFile.Bytes(), IndexMapIndex))) return map;
    }
    if (ChosenPl2File) {
        if (auto map = Whole(Pl2MapAt(ChosenPl2File.Bytes(), Pl2MapIndex))) return map;
    }
    return std::nullopt;
}

}  // namespace kq
