#pragma once
// The palette chooser's state, and the one way it changes: the main window's
// palette chooser and quillet's colour options both choose a file of a kind
// and a map through these calls, so both draw the same pixels. The state is
// a value its owner keeps (the desktop program has one for the process,
// quillet one per command); what drawing reads of it is ColorsOf.
//
//   kind     file                      what it sets
//   Palette  a pal.dat                 the palette and its entries
//   Index    any other .dat            the sprite map (indexMapIndex)
//   Shift    palshift.dat              the sprite map (shiftMapIndex), before Index
//   PL2      a .pl2                    the palette (its base colours), the sprite
//                                      map and the level map (pl2MapIndex)
//
// Choosing an Index file drops the Shift file and the other way round; a PL2
// choice drops the pal.dat, Index and Shift files too. The pal.dat wins over
// a PL2's base colours.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "archive/game_file_source.h"
#include "platform/fault.h"
#include "sprites/color_maps.h"
#include "sprites/drawing_colors.h"
#include "sprites/palette.h"
#include "sprites/palette_files.h"

namespace kq {

enum class PaletteKind : int { Palette = 0, Index = 1, Shift = 2, Pl2 = 3 };
inline constexpr int PaletteKindCount = 4;

struct PaletteChoice {
    PaletteChoice();
    ~PaletteChoice();
    PaletteChoice(const PaletteChoice&) = delete;
    PaletteChoice& operator=(const PaletteChoice&) = delete;

    // Act 1's entries, what the colours fall back to (a grey ramp until the
    // owner points it at act 1's table, which it keeps alive).
    PaletteEntries defaultTable = GreyPaletteEntries();
    // "data\global\palette\ACT1\pal.pl2" as stored; empty when it could not
    // be read. Blended layers use its tables while no .pl2 is chosen.
    LoadedFile defaultPl2;
    // The chosen pal.dat, "Index" file, "Shift" file and .pl2 (its base
    // palette already converted); none at start.
    PaletteTable chosenPalette;
    LoadedFile chosenIndex;
    LoadedFile chosenShift;
    LoadedFile chosenPl2;
    MapSelection maps;
    // The palette every view draws with, and its entries (for 32-bit
    // targets); null until the colours are first reset.
    std::unique_ptr<Palette> palette;
    PaletteEntries entries = GreyPaletteEntries();
    // Applied to every pixel of every level tile: map pl2MapIndex of the
    // chosen PL2, else of defaultPl2; the identity map where that map is
    // missing.
    ColorMap levelMap = IdentityColorMap();
    // The palette index viewers clear their bitmaps with.
    int background = 0;
};

// What a drawing reads of the state, as one value; it points into the
// state's files.
DrawingColors ColorsOf(const PaletteChoice& choice);
// The map sprites are drawn through, the first that applies: the chosen Shift
// file's map shiftMapIndex, the chosen Index file's map indexMapIndex, the
// chosen .pl2's map pl2MapIndex; otherwise none (sprites keep their indexes).
// A file that does not hold its selected map whole is passed over.
std::optional<ColorMap> SpriteMapOf(const PaletteChoice& choice);

// The smallest files each kind can use: 256 colours of a pal.dat, one map,
// a PL2's base palette and one map.
inline constexpr std::uint32_t MinimumPalDatBytes = 768;
inline constexpr std::uint32_t MinimumPl2Bytes = Pl2PaletteBytes + ColorMapBytes;

// Back to the colours of a fresh start: no chosen file, act 1's palette,
// background index 0, map 31 of defaultPl2 (its map count offered), the
// Index and Shift maps 0.
void ResetDrawingColors(PaletteChoice& choice);
// defaultPl2 read anew (the mod folder's copy may differ from the
// archives'): the level map follows it unless a PL2 is chosen; nothing may
// keep pointing into the file it replaces.
void ReplaceDefaultPl2(PaletteChoice& choice, LoadedFile file);
// Frees the chosen files; the entries and the level map go back to act 1's
// and defaultPl2's (the palette is left as it is).
void ReleaseChosenFiles(PaletteChoice& choice);

// What a choice gives: whether the kind has a file now, and what was wrong
// with the file (an error that left it out, or a warning beside its use).
struct PaletteChoiceOutcome {
    bool chosen = false;
    FaultList faults;
};

// Chooses the game path as the file of its kind, or no file of the kind when
// the path is empty, then rebuilds the palette. A file the source does not
// give leaves the kind without a file and is no fault of the choice (the
// source reports why); a file too short for its kind is a
// fault and leaves the kind without a file; a colour-map file with bytes
// after its last whole map is a warning and is used.
PaletteChoiceOutcome ChoosePaletteFile(PaletteChoice& choice, PaletteKind kind, const GameFileSource& files,
                                       std::string_view gamePath);
// The same for bytes already read (`name` for the faults).
PaletteChoiceOutcome ChoosePaletteBytes(PaletteChoice& choice, PaletteKind kind, LoadedFile file,
                                        std::string_view name);

// Stores map `map` (from 0) for Index, Shift or PL2, kept within the maps of
// the kind's file, and recomputes the level map (from the chosen PL2 even
// while a pal.dat is chosen). Nothing is stored for Palette.
void ChooseMap(PaletteChoice& choice, PaletteKind kind, int map);

// The maps the chooser offers for a kind's file: colorMapCount for Index and
// Shift, pl2MapCount for PL2, 0 for Palette.
int MapCountOf(const PaletteChoice& choice, PaletteKind kind);
// The map in use for the kind, from 0.
int MapIndexOf(const PaletteChoice& choice, PaletteKind kind);

// Rebuilds the palette and its entries from the chosen pal.dat, else the
// chosen PL2's base colours, else act 1, and keeps the background's colour:
// the background becomes the new palette's entry nearest to the colour it
// had.
void RebuildCurrentPalette(PaletteChoice& choice);

// The background from a colour reference: the nearest entry of the palette.
void ChooseBackgroundColorRef(PaletteChoice& choice, std::uint32_t colorRef);
// The colour reference of the background's entry of the palette (black
// without one).
std::uint32_t BackgroundColorRef(const PaletteChoice& choice);

}  // namespace kq
