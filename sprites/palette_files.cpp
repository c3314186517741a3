#include "sprites/palette_files.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gamefiles/locator.h"
#include "platform/byte_reader.h"
#include "platform/message_box.h"
#include "sprites/palette.h"

namespace kq {

int Pl2MapCount = 1727;
int Pl2MapIndex = 31;
int ColorMapCount = 0;
int IndexMapIndex = 0;
int ShiftMapIndex = 0;

namespace {

constexpr int PalDatEntryBytes = 3;

// A selection at or beyond the count goes to the last map, or to 0 when there
// is none.
void KeepBelow(int& selection, int count) {
    if (selection >= count) selection = std::max(count - 1, 0);
}

}  // namespace

std::span<const std::uint8_t> PaletteTable::Entries() const {
    if (!entries) return {};
    return {entries.get(), static_cast<std::size_t>(std::max(count, PaletteSize)) * PaletteEntryBytes};
}

LoadedFile ReadGameFile(std::string_view gamePath) {
    LoadedFile file;
    std::uint32_t size = 0;
    file.bytes = MemBlock(LoadGameFile(gamePath, &size, AnySlot, 0));
    file.size = file.bytes ? size : 0;
    return file;
}

PaletteTable LoadPaletteDat(std::string_view gamePath) {
    LoadedFile file = ReadGameFile(gamePath);
    if (!file) return {};
    return PaletteTableFromDat(file.Bytes());
}

PaletteTable PaletteTableFromDat(std::span<const std::uint8_t> bytes) {
    PaletteTable table;
    const auto count = static_cast<std::uint32_t>(bytes.size() / PalDatEntryBytes);
    const std::size_t held = std::max<std::size_t>(count, PaletteSize);
    table.entries = AllocBlock(held * PaletteEntryBytes);
    if (!table.entries) return table;
    std::uint8_t* out = table.entries.get();
    for (std::size_t i = 0; i < held; ++i, out += PaletteEntryBytes) {
        if (i < count)
            std::memcpy(out, bytes.data() + i * PalDatEntryBytes, PalDatEntryBytes);
        else
            out[0] = out[1] = out[2] = 0;
        out[3] = 255;
    }
    table.count = static_cast<int>(count);
    return table;
}

LoadedFile LoadColorMaps(std::string_view gamePath) { return AdoptColorMaps(ReadGameFile(gamePath)); }

LoadedFile AdoptColorMaps(LoadedFile file) {
    if (!file) return file;
    ColorMapCount = static_cast<int>(file.size / ColorMapBytes);
    KeepBelow(IndexMapIndex, ColorMapCount);
    KeepBelow(ShiftMapIndex, ColorMapCount);
    return file;
}

LoadedFile LoadPl2(std::string_view gamePath) { return AdoptPl2(ReadGameFile(gamePath), gamePath); }

LoadedFile AdoptPl2(LoadedFile file, std::string_view gamePath) {
    if (!file) return file;
    if (file.size < Pl2PaletteBytes) {
        ShowMessage("Damaged palette file " + std::string(gamePath) + ": " + std::to_string(file.size) +
                        " bytes, too short for its 256 colours",
                    "Error", MessageIcon::Error);
        return {};
    }
    std::uint8_t* entry = file.bytes.get();
    for (int i = 0; i < PaletteSize; ++i, entry += PaletteEntryBytes)
        StoreLe32(entry, SwapRedBlue(LoadLe32(entry)));
    Pl2MapCount = static_cast<int>((file.size - Pl2PaletteBytes) / ColorMapBytes);
    KeepBelow(Pl2MapIndex, Pl2MapCount);
    return file;
}

std::span<const std::uint8_t> ColorMapAt(std::span<const std::uint8_t> file, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= file.size() / ColorMapBytes) return {};
    return file.subspan(static_cast<std::size_t>(index) * ColorMapBytes, ColorMapBytes);
}

std::span<const std::uint8_t> Pl2MapAt(std::span<const std::uint8_t> pl2, int index) {
    if (pl2.size() < Pl2PaletteBytes) return {};
    return ColorMapAt(pl2.subspan(Pl2PaletteBytes), index);
}

}  // namespace kq
