#include "sprites/palette_choice.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "sprites/palette.h"

namespace kq {

namespace {

constexpr std::array<std::uint8_t, 256> MakeIdentity() {
    std::array<std::uint8_t, 256> map{};
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i);
    return map;
}

constexpr std::array<std::uint8_t, 256> Identity = MakeIdentity();

// A Shift file without a choice offers its eight tables.
constexpr int ShiftTablesShown = 8;

ColorMap MapOrIdentity(const LoadedFile& pl2, int index) {
    const std::span<const std::uint8_t> map = Pl2MapAt(pl2.Bytes(), index);
    if (map.size() != ColorMapBytes) return IdentityColorMap();
    return ColorMap(map.data(), ColorMapBytes);
}

void Report(std::string_view name, const std::string& problem, const char* caption) {
    ShowMessage(std::string(name) + problem, caption, std::string_view(caption) == "Error" ? MessageIcon::Error
                                                                                         : MessageIcon::Warning);
}

PaletteTable TakePalDat(const LoadedFile& file, std::string_view name) {
    if (file.size < MinimumPalDatBytes) {
        Report(name, " is too short for a palette: " + std::to_string(file.size) + " bytes, 768 needed (256 colours)",
               "Error");
        return {};
    }
    return PaletteTableFromDat(file.Bytes());
}

LoadedFile TakeColorMaps(LoadedFile file, std::string_view name) {
    if (file.size < ColorMapBytes) {
        Report(name, " is too short for a colour map: " + std::to_string(file.size) + " bytes, 256 needed", "Error");
        return {};
    }
    if (const std::uint32_t rest = file.size % ColorMapBytes; rest != 0) {
        Report(name, " is not a whole number of 256-byte colour maps: " + std::to_string(file.size) +
                         " bytes; its last " + std::to_string(rest) + " bytes are left out",
               "Notice");
    }
    return AdoptColorMaps(std::move(file));
}

LoadedFile TakePl2(LoadedFile file, std::string_view name) {
    if (file.size < MinimumPl2Bytes) {
        Report(name, " is too short for a PL2 palette: " + std::to_string(file.size) +
                         " bytes, 1280 needed (256 colours and one colour map)",
               "Error");
        return {};
    }
    return AdoptPl2(std::move(file), name);
}

void RebuildKeeping(std::uint32_t background) {
    PaletteEntries table = DefaultPaletteTable;
    const LoadedFile* levelSource = &DefaultPl2;
    if (ChosenPaletteTable) {
        table = PaletteEntries(ChosenPaletteTable.Entries().first<PaletteSize * PaletteEntryBytes>());
    } else if (ChosenPl2File) {
        table = PaletteEntries(ChosenPl2File.Bytes().first<PaletteSize * PaletteEntryBytes>());
        levelSource = &ChosenPl2File;
    }
    LevelColorMap = MapOrIdentity(*levelSource, Pl2MapIndex);
    delete CurrentPalette;
    CurrentPalette = new Palette(table, PaletteSize);
    CurrentPaletteTable = table;
    ChooseBackgroundColorRef(background);
}

}  // namespace

PaletteEntries DefaultPaletteTable = GreyPaletteEntries();
PaletteTable ChosenPaletteTable;
ColorMap LevelColorMap(Identity);

ColorMap IdentityColorMap() { return ColorMap(Identity); }

void ReleaseChosenFiles() {
    ChosenPaletteTable = {};
    ChosenIndexFile = {};
    ChosenShiftFile = {};
    ChosenPl2File = {};
    // Nothing may keep pointing into the files just freed.
    CurrentPaletteTable = DefaultPaletteTable;
    LevelColorMap = MapOrIdentity(DefaultPl2, Pl2MapIndex);
}

void ResetDrawingColors() {
    ReleaseChosenFiles();
    IndexMapIndex = 0;
    ShiftMapIndex = 0;
    ColorMapCount = 0;
    Pl2MapIndex = 31;
    Pl2MapCount = DefaultPl2.size >= Pl2PaletteBytes
                      ? static_cast<int>((DefaultPl2.size - Pl2PaletteBytes) / ColorMapBytes)
                      : 0;
    BackgroundIndex = 0;
    delete CurrentPalette;
    CurrentPalette = new Palette(DefaultPaletteTable, PaletteSize);
    CurrentPaletteTable = DefaultPaletteTable;
    LevelColorMap = MapOrIdentity(DefaultPl2, Pl2MapIndex);
}

void ReplaceDefaultPl2(LoadedFile file) {
    DefaultPl2 = std::move(file);
    if (ChosenPl2File) return;
    Pl2MapCount = DefaultPl2.size >= Pl2PaletteBytes
                      ? static_cast<int>((DefaultPl2.size - Pl2PaletteBytes) / ColorMapBytes)
                      : 0;
    LevelColorMap = MapOrIdentity(DefaultPl2, Pl2MapIndex);
}

bool ChoosePaletteFile(PaletteKind kind, std::string_view gamePath) {
    LoadedFile file;
    // The locator reports a file it cannot read.
    if (!gamePath.empty()) file = ReadGameFile(gamePath);
    return ChoosePaletteBytes(kind, std::move(file), gamePath);
}

bool ChoosePaletteBytes(PaletteKind kind, LoadedFile file, std::string_view name) {
    const std::uint32_t background = BackgroundColorRef();
    bool chosen = false;
    switch (kind) {
        case PaletteKind::Palette:
            ChosenPaletteTable = {};
            if (file) ChosenPaletteTable = TakePalDat(file, name);
            chosen = static_cast<bool>(ChosenPaletteTable);
            break;
        case PaletteKind::Index:
        case PaletteKind::Shift: {
            ChosenShiftFile = {};
            ChosenIndexFile = {};
            LoadedFile& target = kind == PaletteKind::Index ? ChosenIndexFile : ChosenShiftFile;
            if (file) target = TakeColorMaps(std::move(file), name);
            chosen = static_cast<bool>(target);
            break;
        }
        case PaletteKind::Pl2:
            ReleaseChosenFiles();
            if (file) ChosenPl2File = TakePl2(std::move(file), name);
            chosen = static_cast<bool>(ChosenPl2File);
            break;
    }
    RebuildKeeping(background);
    return chosen;
}

int MapCountOf(PaletteKind kind) {
    switch (kind) {
        case PaletteKind::Index:
        case PaletteKind::Shift: return ColorMapCount;
        case PaletteKind::Pl2: return Pl2MapCount;
        case PaletteKind::Palette: break;
    }
    return 0;
}

int MapIndexOf(PaletteKind kind) {
    switch (kind) {
        case PaletteKind::Index: return IndexMapIndex;
        case PaletteKind::Shift: return ShiftMapIndex;
        case PaletteKind::Pl2: return Pl2MapIndex;
        case PaletteKind::Palette: break;
    }
    return 0;
}

void ChooseMap(PaletteKind kind, int map) {
    int limit = MapCountOf(kind);
    if (kind == PaletteKind::Shift && !ChosenShiftFile) limit = ShiftTablesShown;
    map = std::clamp(map, 0, std::max(limit - 1, 0));
    switch (kind) {
        case PaletteKind::Index: IndexMapIndex = map; break;
        case PaletteKind::Shift: ShiftMapIndex = map; break;
        case PaletteKind::Pl2: Pl2MapIndex = map; break;
        case PaletteKind::Palette: break;
    }
    LevelColorMap = MapOrIdentity(ChosenPl2File ? ChosenPl2File : DefaultPl2, Pl2MapIndex);
}

void RebuildCurrentPalette() { RebuildKeeping(BackgroundColorRef()); }

std::uint32_t BackgroundColorRef() {
    if (!CurrentPalette) return 0;
    const Palette::Entry& e = CurrentPalette->EntryAt(BackgroundIndex);
    return static_cast<std::uint32_t>(e.red) | static_cast<std::uint32_t>(e.green) << 8 |
           static_cast<std::uint32_t>(e.blue) << 16;
}

void ChooseBackgroundColorRef(std::uint32_t colorRef) {
    if (CurrentPalette) BackgroundIndex = CurrentPalette->GetNearestIndex(colorRef);
}

}  // namespace kq
