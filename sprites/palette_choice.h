#pragma once
// The colours every view draws with, and the one way they change: the main
// window's palette chooser and quillet's colour options both choose a file
// of a kind and a map through these calls, so both draw the same pixels.
//
//   kind     file                      what it sets
//   Palette  a pal.dat                 CurrentPalette and CurrentPaletteTable
//   Index    any other .dat            the sprite map (IndexMapIndex)
//   Shift    palshift.dat              the sprite map (ShiftMapIndex), before Index
//   PL2      a .pl2                    the palette (its base colours), the sprite
//                                      map and the level map (Pl2MapIndex)
//
// Choosing an Index file drops the Shift file and the other way round; a PL2
// choice drops the pal.dat, Index and Shift files too. The pal.dat wins over
// a PL2's base colours. Which sprite map applies is CurrentColorMap
// (sprites/color_maps.h).
#include <cstdint>
#include <span>
#include <string_view>

#include "sprites/color_maps.h"
#include "sprites/palette_files.h"

namespace kq {

enum class PaletteKind : int { Palette = 0, Index = 1, Shift = 2, Pl2 = 3 };
inline constexpr int PaletteKindCount = 4;

// Process-wide. Act 1's entries, what the colours fall back to (a grey ramp
// until start-up loads act 1).
extern PaletteEntries DefaultPaletteTable;
// DefaultPl2 (sprites/color_maps.h): act 1's PL2, loaded at start-up.
// The chosen pal.dat; none at start.
extern PaletteTable ChosenPaletteTable;
// Applied to every pixel of every level tile: map Pl2MapIndex of the chosen
// PL2, else of DefaultPl2; the identity map where that map is missing.
extern ColorMap LevelColorMap;
ColorMap IdentityColorMap();

// The smallest files each kind can use: 256 colours of a pal.dat, one map,
// a PL2's base palette and one map.
inline constexpr std::uint32_t MinimumPalDatBytes = 768;
inline constexpr std::uint32_t MinimumPl2Bytes = Pl2PaletteBytes + ColorMapBytes;

// Back to the colours of a fresh start: no chosen file, act 1's palette,
// background index 0, map 31 of DefaultPl2 (its map count offered), the
// Index and Shift maps 0.
void ResetDrawingColors();
// DefaultPl2 read anew (the mod folder's copy may differ from the
// archives'): the level map follows it unless a PL2 is chosen; nothing may
// keep pointing into the file it replaces.
void ReplaceDefaultPl2(LoadedFile file);
// Frees the chosen files; CurrentPaletteTable and LevelColorMap go back to
// act 1's and DefaultPl2's (CurrentPalette is left as it is).
void ReleaseChosenFiles();

// Chooses the game path as the file of its kind, or no file of the kind when
// the path is empty, then rebuilds the palette. A file that cannot be read or
// is too short for its kind is reported and leaves the kind without a file;
// a colour-map file with bytes after its last whole map is reported and
// used. Answers whether the kind has a file now.
bool ChoosePaletteFile(PaletteKind kind, std::string_view gamePath);
// The same for bytes already read (`name` for the reports).
bool ChoosePaletteBytes(PaletteKind kind, LoadedFile file, std::string_view name);

// Stores map `map` (from 0) for Index, Shift or PL2, kept within the maps of
// the kind's file, and recomputes LevelColorMap (from the chosen PL2 even
// while a pal.dat is chosen). Nothing is stored for Palette.
void ChooseMap(PaletteKind kind, int map);

// The maps the chooser offers for a kind's file: ColorMapCount for Index and
// Shift, Pl2MapCount for PL2, 0 for Palette.
int MapCountOf(PaletteKind kind);
// The map in use for the kind, from 0.
int MapIndexOf(PaletteKind kind);

// Rebuilds CurrentPalette and CurrentPaletteTable from the chosen pal.dat,
// else the chosen PL2's base colours, else act 1, and keeps the
// background's colour: BackgroundIndex becomes the new palette's entry
// nearest to the colour it had.
void RebuildCurrentPalette();

// BackgroundIndex from a colour reference: the nearest entry of CurrentPalette.
void ChooseBackgroundColorRef(std::uint32_t colorRef);
// The colour reference of entry BackgroundIndex of CurrentPalette (black without one).
std::uint32_t BackgroundColorRef();

}  // namespace kq
