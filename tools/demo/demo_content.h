#pragma once
// Synthetic game files for the demo game folder. Every function is pure and
// uses integer arithmetic only, so the same bytes come out on every machine.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kq::demo {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
using PaletteColors = std::array<Rgb, 256>;

// --- palettes.cpp -----------------------------------------------------------

// The palette of act 1..5: a grey ramp (index 0 black) and fifteen hue ramps
// of sixteen shades, tinted and saturated differently per act; all 256
// colours are distinct.
PaletteColors MakeActPalette(int act);
// The loading screen's palette: the same layout in brighter colours.
PaletteColors MakeLoadingPalette();

// pal.dat: 256 entries of blue, green, red.
Bytes EncodePalDat(const PaletteColors& colors);

// A .pl2 for the palette: the base palette (red, green, blue, 0) and the
// game's 1727 colour maps and blend tables plus its 13 text colours,
// 443175 bytes.
Bytes MakePl2(const PaletteColors& colors);

// A colour-map file ("Index" kind): `count` tinted maps of 256 bytes.
Bytes MakeColorMapFile(const PaletteColors& colors, int count);

// A palshift.dat ("Shift" kind): 8 maps, each moving the hue ramps on by one.
Bytes MakePalShift();

// --- tables.cpp -------------------------------------------------------------

// The level tables in the game's column layout, with an "Expansion"
// separator line between the classic and the expansion rows; CR LF lines.
Bytes MakeLevelTypesTable();
Bytes MakeLevelPresetsTable();

struct StringTableEntry {
    std::string_view key;
    std::string_view text;
};

// A compiled .tbl: 21-byte header, index array, hash entries, text block.
Bytes MakeStringTable(std::span<const StringTableEntry> entries);

// --- sound.cpp --------------------------------------------------------------

// A 16-bit PCM WAV at 22050 Hz: a triangle tone with a soft start and end.
// Stereo files carry a second tone, a fifth higher, on the right channel.
Bytes MakeToneWav(int channels, std::uint32_t frames, std::uint32_t frequencyHz);

// --- plain_files.cpp --------------------------------------------------------

// CR LF text from lines.
Bytes TextFile(std::span<const std::string_view> lines);

// A binary blob of `size` bytes: a repeating, slowly changing pattern that
// compresses well but not to nothing. `seed` varies it.
Bytes PatternBlob(std::size_t size, std::uint32_t seed);

// --- sprites.cpp ------------------------------------------------------------
Bytes MakeOrbDc6();
// The same orb in other colours: the mod folder's copy.
Bytes MakeModOrbDc6();
Bytes MakePanelDc6();
Bytes MakeLandscapeDc6();

// --- fonts.cpp --------------------------------------------------------------
// 256 glyphs each (those of the printable characters drawn) and their .tbl.
Bytes MakeFont16Dc6();
Bytes MakeFont16Table();
// The splash screen's title and subtitle fonts.
Bytes MakeFont42Dc6();
Bytes MakeFont42Table();
Bytes MakeFont24Dc6();
Bytes MakeFont24Table();

// --- loading_screen.cpp -----------------------------------------------------
// The splash screen's picture: 1 direction of 8 frames, 200 x 200.
Bytes MakeLoadingScreenDc6();

// --- char_sprites.cpp -------------------------------------------------------
// 8 directions of 10 frames, each cut to its ink: sizes and offsets vary.
Bytes MakeWispDc6();
// 4 directions (up, right, down, left) of 3 frames (raised, lit, pressed).
Bytes MakeArrowButtonsDc6();
// Inventory pictures: one frame of 28 x 28, offsets 0.
Bytes MakeRingDc6();
Bytes MakeGemDc6();

// --- monster_sprites.cpp ----------------------------------------------------
// DCC, each frame cut to its ink: a ghost in 8 directions of 6 frames and a
// torch of 1 direction of 8 frames.
Bytes MakeGhostDcc();
Bytes MakeTorchDcc();

// --- levels.cpp -------------------------------------------------------------
// The Demo Town level type's three tile sets: floors (isometric blocks),
// walls in six orientations and a roof, a tree and two shadows (run-length
// blocks); and two maps that use them, a square (version 18) and a lane
// (version 7).
Bytes MakeTownFloorDt1();
Bytes MakeTownWallsDt1();
Bytes MakeTownTreesDt1();
Bytes MakeTownSquareDs1();
Bytes MakeTownLaneDs1();

// --- composed_creature.cpp ---------------------------------------------------
struct GameFile {
    std::string gamePath;
    Bytes bytes;
};
// A knight composed from seven components in 8 directions: one COF per mode
// (NU, WL, A1, DT) under data\global\chars\DK\COF, and the component files of
// each mode, heads and weapons in two variants, an aura drawn blended, legs,
// torso and head as DCC, the arms, the weapon and the aura as DC6.
std::vector<GameFile> MakeComposedCreature();

// --- pictures.cpp -----------------------------------------------------------
// A 160 x 120 PCX title card with its own palette, and a 121 x 40 8-bit BMP
// banner with its colour table.
Bytes MakeTitlePcx();
Bytes MakeBannerBmp();

}  // namespace kq::demo
