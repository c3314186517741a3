/*
 * Applies a chosen palette file or map to a PaletteChoice and keeps what drawing reads in step
 * with it. ChoosePaletteFile reads the bytes and passes them to ChoosePaletteBytes, which checks
 * and stores them and ends in RebuildKeeping, where palette, entries, level map and background are
 * set again. Entries and maps are views into files the state holds, so code that frees a file must
 * point them elsewhere. The sprite map is not stored: SpriteMapOf looks it up when asked.
 */
#include "sprites/palette_choice.h"

#include <algorithm>
#include <string>

namespace kq {

namespace {

// A Shift file without a choice offers its eight tables.
constexpr int ShiftTablesShown = 8;
// Map 31 of a .pl2: the level colour map at start.
constexpr int StartingPl2Map = 31;

ColorMap MapOrIdentity(const LoadedFile& pl2, int index) {
    const std::span<const std::uint8_t> map = Pl2MapAt(pl2.Bytes(), index);
    if (map.size() != ColorMapBytes) return IdentityColorMap();
    return ColorMap(map.data(), ColorMapBytes);
}

std::optional<ColorMap> Whole(std::span<const std::uint8_t> map) {
    if (map.size() != ColorMapBytes) return std::nullopt;
    return ColorMap(map.data(), ColorMapBytes);
}

// A file of the wrong size for its kind: the desktop says "NAME is DETAIL".
Fault Unfit(std::string_view name, const char* format, std::string detail,
            FaultSeverity severity = FaultSeverity::Error) {
    return Fault{FaultKind::BadInput, format,   std::string(name), std::move(detail),
                 severity,            FaultMessage::PaletteFileUnfit};
}

PaletteTable TakePalDat(const LoadedFile& file, std::string_view name, FaultList& faults) {
    if (file.size < MinimumPalDatBytes) {
        faults.push_back(Unfit(name, "pal.dat",
                               "too short for a palette: " + std::to_string(file.size) +
                                   " bytes, 768 needed (256 colours)"));
        return {};
    }
    return PaletteTableFromDat(file.Bytes());
}

// A file of 600 bytes holds two maps and a rest of 88, so it is used with a warning; one of 200
// bytes holds none and is refused before `maps` is touched.
LoadedFile TakeColorMaps(LoadedFile file, std::string_view name, MapSelection& maps, FaultList& faults) {
    if (file.size < ColorMapBytes) {
        faults.push_back(Unfit(name, "colour map",
                               "too short for a colour map: " + std::to_string(file.size) + " bytes, 256 needed"));
        return {};
    }
    if (const std::uint32_t rest = file.size % ColorMapBytes; rest != 0)
        faults.push_back(Unfit(name, "colour map",
                               "not a whole number of 256-byte colour maps: " + std::to_string(file.size) +
                                   " bytes; its last " + std::to_string(rest) + " bytes are left out",
                               FaultSeverity::Warning));
    return AdoptColorMaps(std::move(file), maps);
}

// Asks for more than AdoptPl2, which takes 1024 bytes without a map: from 1280 bytes on there is
// at least one map, so the pl2MapIndex it lowers names a map that exists.
LoadedFile TakePl2(LoadedFile file, std::string_view name, MapSelection& maps, FaultList& faults) {
    if (file.size < MinimumPl2Bytes) {
        faults.push_back(Unfit(name, "PL2",
                               "too short for a PL2 palette: " + std::to_string(file.size) +
                                   " bytes, 1280 needed (256 colours and one colour map)"));
        return {};
    }
    Result<LoadedFile> pl2 = AdoptPl2(std::move(file), name, maps);
    if (!pl2) {
        faults.push_back(pl2.error());
        return {};
    }
    return std::move(*pl2);
}

int MapCountOfDefault(const PaletteChoice& choice) {
    // The size is unsigned, so without the test an empty file would wrap around to a huge count. A
    // file of 443136 bytes gives (443136 - 1024) / 256 = 1727 maps.
    return choice.defaultPl2.size >= Pl2PaletteBytes
               ? static_cast<int>((choice.defaultPl2.size - Pl2PaletteBytes) / ColorMapBytes)
               : 0;
}

// Takes the background as a colour because its index means nothing in another palette. The new
// palette has to be in place before ChooseBackgroundColorRef searches it.
void RebuildKeeping(PaletteChoice& choice, std::uint32_t background) {
    PaletteEntries table = choice.defaultTable;
    const LoadedFile* levelSource = &choice.defaultPl2;
    if (choice.chosenPalette) {
        // first<> needs 1024 bytes to be there: Entries() spans at least 256 entries of 4 bytes,
        // and TakePl2 refuses a PL2 below 1280.
        table = PaletteEntries(choice.chosenPalette.Entries().first<PaletteSize * PaletteEntryBytes>());
    } else if (choice.chosenPl2) {
        table = PaletteEntries(choice.chosenPl2.Bytes().first<PaletteSize * PaletteEntryBytes>());
        levelSource = &choice.chosenPl2;
    }
    choice.levelMap = MapOrIdentity(*levelSource, choice.maps.pl2MapIndex);
    choice.palette = std::make_unique<Palette>(table, PaletteSize);
    choice.entries = table;
    ChooseBackgroundColorRef(choice, background);
}

}  // namespace

PaletteChoice::PaletteChoice() = default;
PaletteChoice::~PaletteChoice() = default;

DrawingColors ColorsOf(const PaletteChoice& choice) {
    const LoadedFile& blend = choice.chosenPl2 ? choice.chosenPl2 : choice.defaultPl2;
    return DrawingColors{choice.entries, SpriteMapOf(choice), choice.levelMap, blend.Bytes(), choice.background,
                         choice.palette.get()};
}

// An Index or Shift file chosen after a PL2 leaves the PL2 in place, so the PL2's map serves again
// once that file is dropped.
std::optional<ColorMap> SpriteMapOf(const PaletteChoice& choice) {
    if (choice.chosenShift)
        if (auto map = Whole(ColorMapAt(choice.chosenShift.Bytes(), choice.maps.shiftMapIndex))) return map;
    if (choice.chosenIndex)
        if (auto map = Whole(ColorMapAt(choice.chosenIndex.Bytes(), choice.maps.indexMapIndex))) return map;
    if (choice.chosenPl2)
        if (auto map = Whole(Pl2MapAt(choice.chosenPl2.Bytes(), choice.maps.pl2MapIndex))) return map;
    return std::nullopt;
}

void ReleaseChosenFiles(PaletteChoice& choice) {
    choice.chosenPalette = {};
    choice.chosenIndex = {};
    choice.chosenShift = {};
    choice.chosenPl2 = {};
    // Nothing may keep pointing into the files just freed.
    choice.entries = choice.defaultTable;
    choice.levelMap = MapOrIdentity(choice.defaultPl2, choice.maps.pl2MapIndex);
}

void ResetDrawingColors(PaletteChoice& choice) {
    ReleaseChosenFiles(choice);
    choice.maps.indexMapIndex = 0;
    choice.maps.shiftMapIndex = 0;
    choice.maps.colorMapCount = 0;
    // Stored without comparing it with the count: if defaultPl2 holds fewer maps, MapOrIdentity
    // gives the identity map.
    choice.maps.pl2MapIndex = StartingPl2Map;
    choice.maps.pl2MapCount = MapCountOfDefault(choice);
    choice.background = 0;
    choice.palette = std::make_unique<Palette>(choice.defaultTable, PaletteSize);
    choice.entries = choice.defaultTable;
    choice.levelMap = MapOrIdentity(choice.defaultPl2, choice.maps.pl2MapIndex);
}

void ReplaceDefaultPl2(PaletteChoice& choice, LoadedFile file) {
    choice.defaultPl2 = std::move(file);
    if (choice.chosenPl2) return;
    choice.maps.pl2MapCount = MapCountOfDefault(choice);
    choice.levelMap = MapOrIdentity(choice.defaultPl2, choice.maps.pl2MapIndex);
}

// A failed read and an empty path both go on with an empty LoadedFile, so the file chosen before
// is dropped in either case.
PaletteChoiceOutcome ChoosePaletteFile(PaletteChoice& choice, PaletteKind kind, const GameFileSource& files,
                                       std::string_view gamePath) {
    LoadedFile file;
    // The source says why it could not give the file.
    if (!gamePath.empty())
        if (Result<LoadedFile> read = ReadGameFile(files, gamePath)) file = std::move(*read);
    return ChoosePaletteBytes(choice, kind, std::move(file), gamePath);
}

PaletteChoiceOutcome ChoosePaletteBytes(PaletteChoice& choice, PaletteKind kind, LoadedFile file,
                                        std::string_view name) {
    // Taken first, as the colour must be read through the palette about to be replaced. If the
    // background is entry 5 and the new palette has its nearest colour at entry 84, the index
    // becomes 84.
    const std::uint32_t background = BackgroundColorRef(choice);
    PaletteChoiceOutcome outcome;
    // The cases free files that the entries and maps may still point into, so each has to reach
    // RebuildKeeping below; a return from inside the switch would leave them dangling.
    switch (kind) {
        case PaletteKind::Palette:
            choice.chosenPalette = {};
            if (file) choice.chosenPalette = TakePalDat(file, name, outcome.faults);
            outcome.chosen = static_cast<bool>(choice.chosenPalette);
            break;
        case PaletteKind::Index:
        case PaletteKind::Shift: {
            // Both go, because the two kinds share colorMapCount, which can describe only one
            // file.
            choice.chosenShift = {};
            choice.chosenIndex = {};
            LoadedFile& target = kind == PaletteKind::Index ? choice.chosenIndex : choice.chosenShift;
            if (file) target = TakeColorMaps(std::move(file), name, choice.maps, outcome.faults);
            outcome.chosen = static_cast<bool>(target);
            break;
        }
        case PaletteKind::Pl2:
            // A pal.dat left in place would win over the new PL2's base colours in RebuildKeeping.
            ReleaseChosenFiles(choice);
            if (file) choice.chosenPl2 = TakePl2(std::move(file), name, choice.maps, outcome.faults);
            outcome.chosen = static_cast<bool>(choice.chosenPl2);
            break;
    }
    RebuildKeeping(choice, background);
    return outcome;
}

int MapCountOf(const PaletteChoice& choice, PaletteKind kind) {
    switch (kind) {
        case PaletteKind::Index:
        case PaletteKind::Shift: return choice.maps.colorMapCount;
        case PaletteKind::Pl2: return choice.maps.pl2MapCount;
        case PaletteKind::Palette: break;
    }
    return 0;
}

int MapIndexOf(const PaletteChoice& choice, PaletteKind kind) {
    switch (kind) {
        case PaletteKind::Index: return choice.maps.indexMapIndex;
        case PaletteKind::Shift: return choice.maps.shiftMapIndex;
        case PaletteKind::Pl2: return choice.maps.pl2MapIndex;
        case PaletteKind::Palette: break;
    }
    return 0;
}

void ChooseMap(PaletteChoice& choice, PaletteKind kind, int map) {
    int limit = MapCountOf(choice, kind);
    // Lets maps 0 to 7 be selected before a Shift file is there: asking for 12 stores 7.
    // AdoptColorMaps lowers the index later if the file holds fewer.
    if (kind == PaletteKind::Shift && !choice.chosenShift) limit = ShiftTablesShown;
    // With no maps, limit - 1 is -1; the inner max raises it to 0, since std::clamp needs an upper
    // bound not below the lower one.
    map = std::clamp(map, 0, std::max(limit - 1, 0));
    switch (kind) {
        case PaletteKind::Index: choice.maps.indexMapIndex = map; break;
        case PaletteKind::Shift: choice.maps.shiftMapIndex = map; break;
        case PaletteKind::Pl2: choice.maps.pl2MapIndex = map; break;
        case PaletteKind::Palette: break;
    }
    choice.levelMap =
        MapOrIdentity(choice.chosenPl2 ? choice.chosenPl2 : choice.defaultPl2, choice.maps.pl2MapIndex);
}

// The argument is evaluated before the call, so the colour still comes from the old palette.
void RebuildCurrentPalette(PaletteChoice& choice) { RebuildKeeping(choice, BackgroundColorRef(choice)); }

std::uint32_t BackgroundColorRef(const PaletteChoice& choice) {
    if (!choice.palette) return 0;
    const Palette::Entry& e = choice.palette->EntryAt(choice.background);
    // Red sits in the low byte, as in a Windows COLORREF: red 255, green 128, blue 0 gives
    // 0x000080FF.
    return static_cast<std::uint32_t>(e.red) | static_cast<std::uint32_t>(e.green) << 8 |
           static_cast<std::uint32_t>(e.blue) << 16;
}

void ChooseBackgroundColorRef(PaletteChoice& choice, std::uint32_t colorRef) {
    if (choice.palette) choice.background = choice.palette->GetNearestIndex(colorRef);
}

}  // namespace kq
