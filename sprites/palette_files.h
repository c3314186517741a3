#pragma once
// Loaders of the game's palette files and the map counts and selections they
// keep in range. Files come through a GameFileSource; a file the source does
// not give is its fault, and leaves every count and selection as it was.
//
//   pal.dat          size / 3 entries of 3 bytes blue, green, red
//   colour-map file  size / 256 maps of 256 bytes; byte i of a map is the
//                    palette index that replaces index i
//   .pl2             bytes 0..1023: 256 entries red, green, blue, flags;
//                    then maps of 256 bytes, map k at 1024 + 256 k
#include <cstdint>
#include <span>
#include <string_view>

#include "archive/game_file_source.h"
#include "platform/fault.h"
#include "platform/memory.h"

namespace kq {

inline constexpr std::uint32_t ColorMapBytes = 256;
inline constexpr std::uint32_t Pl2PaletteBytes = 1024;

// Maps in the .pl2 loaded last and the one selected (1727 and 31 at start,
// those of the game's standard palette), and maps in the colour-map file
// loaded last with the selections for the "Index" and the "Shift" table (0
// at start). Part of the palette chooser's state (sprites/palette_choice.h).
struct MapSelection {
    int pl2MapCount = 1727;
    int pl2MapIndex = 31;
    int colorMapCount = 0;
    int indexMapIndex = 0;
    int shiftMapIndex = 0;
};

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

// The bytes as a file of our own (counted memory); none when they cannot be
// held.
LoadedFile LoadedFileOf(std::span<const std::uint8_t> bytes);
// A whole file from the source, or its fault.
Result<LoadedFile> ReadGameFile(const GameFileSource& files, std::string_view gamePath);

Result<PaletteTable> LoadPaletteDat(const GameFileSource& files, std::string_view gamePath);
// The same from bytes already read (a local file named on a command line).
PaletteTable PaletteTableFromDat(std::span<const std::uint8_t> bytes);

// Sets colorMapCount to the whole maps held and lowers indexMapIndex and
// shiftMapIndex to the last map where they lie beyond it; with no map at all
// they become 0. The file comes back even then: whether a file without maps
// is of use is the caller's decision.
Result<LoadedFile> LoadColorMaps(const GameFileSource& files, std::string_view gamePath, MapSelection& maps);
// The same for a file already read: counts its maps and hands it back.
LoadedFile AdoptColorMaps(LoadedFile file, MapSelection& maps);

// Converts the 256 base entries in place to palette entries (blue, green,
// red, 0), sets pl2MapCount and lowers pl2MapIndex as LoadColorMaps does. A
// file too short for its base palette is a damaged PL2 and gives no file.
Result<LoadedFile> LoadPl2(const GameFileSource& files, std::string_view gamePath, MapSelection& maps);
// The same for a file already read; `name` is what a fault calls it.
Result<LoadedFile> AdoptPl2(LoadedFile file, std::string_view name, MapSelection& maps);

// Map `index` of a colour-map file, or of a .pl2 (after its base palette);
// empty when the file does not hold that map whole.
std::span<const std::uint8_t> ColorMapAt(std::span<const std::uint8_t> file, int index);
std::span<const std::uint8_t> Pl2MapAt(std::span<const std::uint8_t> pl2, int index);

}  // namespace kq
