#pragma once
// Loaders of the game's palette files and the map counts and selections they
// keep in range. Files are read through LoadGameFile (any archive, the local
// folder first when enabled). A file that cannot be read gives no buffer and
// leaves every count and selection as it was.
//
//   pal.dat          size / 3 entries of 3 bytes blue, green, red
//   colour-map file  size / 256 maps of 256 bytes; byte i of a map is the
//                    palette index that replaces index i
//   .pl2             bytes 0..1023: 256 entries red, green, blue, flags;
//                    then maps of 256 bytes, map k at 1024 + 256 k
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/memory.h"

namespace kq {

inline constexpr std::uint32_t ColorMapBytes = 256;
inline constexpr std::uint32_t Pl2PaletteBytes = 1024;

// Process-wide: maps in the .pl2 loaded last and the one selected (1727 and
// 31 at start, those of the game's standard palette), and maps in the
// colour-map file loaded last with the selections for the "Index" and the
// "Shift" table (0 at start).
extern int Pl2MapCount;
extern int Pl2MapIndex;
extern int ColorMapCount;
extern int IndexMapIndex;
extern int ShiftMapIndex;

// Palette entries of 4 bytes: blue, green, red, 255. At least 256 entries are
// held, those beyond `count` black, so a lookup by any 8-bit index stays
// inside even when the file was short.
struct PaletteTable {
    MemBlock entries;
    int count = 0;

    explicit operator bool() const { return entries != nullptr; }
    std::span<const std::uint8_t> Entries() const;
};

// A whole file handed over by a loader; the caller owns the bytes.
struct LoadedFile {
    MemBlock bytes;
    std::uint32_t size = 0;

    explicit operator bool() const { return bytes != nullptr; }
    std::span<const std::uint8_t> Bytes() const { return {bytes.get(), bytes ? size : 0}; }
};

PaletteTable LoadPaletteDat(std::string_view gamePath);
// The same from bytes already read (a local file named on a command line).
PaletteTable PaletteTableFromDat(std::span<const std::uint8_t> bytes);

// Sets ColorMapCount to the whole maps held and lowers IndexMapIndex and
// ShiftMapIndex to the last map where they lie beyond it; with no map at all
// they become 0. The file comes back even then: whether a file without maps
// is of use is the caller's decision.
LoadedFile LoadColorMaps(std::string_view gamePath);
// The same for a file already read: counts its maps and hands it back.
LoadedFile AdoptColorMaps(LoadedFile file);

// Converts the 256 base entries in place to palette entries (blue, green,
// red, 0), sets Pl2MapCount and lowers Pl2MapIndex as LoadColorMaps does. A
// file too short for its base palette is reported as damaged and gives no
// buffer.
LoadedFile LoadPl2(std::string_view gamePath);
// The same for a file already read; `name` is what a report calls it.
LoadedFile AdoptPl2(LoadedFile file, std::string_view name);

// A whole file from the game's archives (the local folder first when
// enabled), or none.
LoadedFile ReadGameFile(std::string_view gamePath);

// Map `index` of a colour-map file, or of a .pl2 (after its base palette);
// empty when the file does not hold that map whole.
std::span<const std::uint8_t> ColorMapAt(std::span<const std::uint8_t> file, int index);
std::span<const std::uint8_t> Pl2MapAt(std::span<const std::uint8_t> pl2, int index);

}  // namespace kq
