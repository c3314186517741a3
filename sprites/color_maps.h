#pragma once
// The colour state the sprite drawing reads: the colour-map files the palette
// chooser has chosen, the rule that picks the map sprites are drawn through,
// and the palette-entry table of the current palette for 32-bit targets.
// The map selections (ShiftMapIndex, IndexMapIndex, Pl2MapIndex) live with
// the loaders that keep them in range (sprites/palette_files.h).
#include <cstdint>
#include <optional>
#include <span>

#include "sprites/palette_files.h"

namespace kq {

// 256 bytes: byte i is the palette index drawn for index i.
using ColorMap = std::span<const std::uint8_t, 256>;
// 65536 bytes: byte 256 x d + s is the index drawn where s is drawn over d.
using BlendTable = std::span<const std::uint8_t, 65536>;
// 256 palette entries of 4 bytes: blue, green, red, extra byte.
using PaletteEntries = std::span<const std::uint8_t, 1024>;

// Process-wide, set by the palette chooser: the chosen "Shift" file, "Index"
// file and .pl2 (its base palette already converted); none at start.
extern LoadedFile ChosenShiftFile;
extern LoadedFile ChosenIndexFile;
extern LoadedFile ChosenPl2File;
// Process-wide: "data\global\palette\ACT1\pal.pl2" as stored, loaded at
// start-up; empty when it could not be read. Blended layers use its tables
// while no .pl2 is chosen.
extern LoadedFile DefaultPl2;

// Process-wide: the entries of the current palette, for drawing into bitmaps
// that are not 8 bits deep. A grey ramp (entry i is i, i, i) until start-up
// points it at act 1's palette.
extern PaletteEntries CurrentPaletteTable;
PaletteEntries GreyPaletteEntries();

class Palette;
// Process-wide: the palette every view draws with (built from act 1's
// palette at start-up; the palette chooser replaces it). Null until then.
extern Palette* CurrentPalette;
// Process-wide: the palette index viewers clear their bitmaps with.
extern int BackgroundIndex;

// The map sprites are drawn through, the first that applies: the chosen Shift
// file's map ShiftMapIndex, the chosen Index file's map IndexMapIndex, the
// chosen .pl2's map Pl2MapIndex; otherwise none (sprites keep their indexes).
// A file that does not hold its selected map whole is passed over.
std::optional<ColorMap> CurrentColorMap();

}  // namespace kq
