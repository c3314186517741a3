/*
 * Turns palette files into blocks the caller owns and keeps the map selections within what the
 * files hold. The Load functions fetch through ReadGameFile and hand the bytes to
 * PaletteTableFromDat or an Adopt function, which callers with bytes at hand use directly. The
 * Adopt functions write the counts and selections of a MapSelection; ColorMapAt and Pl2MapAt check
 * the index again at each lookup.
 */
#include "sprites/palette_files.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/byte_reader.h"
#include "sprites/palette.h"

namespace kq {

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
    // Has to match the size PaletteTableFromDat allocates: with a count of 100 the span still
    // covers 256 entries, 1024 bytes.
    return {entries.get(), static_cast<std::size_t>(std::max(count, PaletteSize)) * PaletteEntryBytes};
}

LoadedFile LoadedFileOf(std::span<const std::uint8_t> bytes) {
    LoadedFile file;
    if (bytes.size() > 0xFFFFFFFFu) return file;
    // A file of no bytes is still a file: one byte is held for it.
    file.bytes = AllocBlock(std::max<std::size_t>(bytes.size(), 1));
    if (!file.bytes) return file;
    // memcpy needs valid pointers even for no bytes, and the data of an empty span may be null.
    if (!bytes.empty()) std::memcpy(file.bytes.get(), bytes.data(), bytes.size());
    file.size = static_cast<std::uint32_t>(bytes.size());
    return file;
}

Result<LoadedFile> ReadGameFile(const GameFileSource& files, std::string_view gamePath) {
    Result<std::vector<std::uint8_t>> bytes = files.Fetch(gamePath);
    if (!bytes) return bytes.error();
    LoadedFile file = LoadedFileOf(*bytes);
    if (!file)
        return Fault{FaultKind::Io, "", std::string(gamePath), "there is not enough memory to hold it"};
    return file;
}

Result<PaletteTable> LoadPaletteDat(const GameFileSource& files, std::string_view gamePath) {
    Result<LoadedFile> file = ReadGameFile(files, gamePath);
    if (!file) return file.error();
    return PaletteTableFromDat(file->Bytes());
}

// With 302 bytes the count is 100: the last 2 bytes are dropped, and entries 100 to 255 are filled
// with black.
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

Result<LoadedFile> LoadColorMaps(const GameFileSource& files, std::string_view gamePath, MapSelection& maps) {
    Result<LoadedFile> file = ReadGameFile(files, gamePath);
    if (!file) return file.error();
    return AdoptColorMaps(std::move(*file), maps);
}

// With 600 bytes the count is 2, so a selection of 5 becomes 1 while 0 stays as it is.
LoadedFile AdoptColorMaps(LoadedFile file, MapSelection& maps) {
    if (!file) return file;
    maps.colorMapCount = static_cast<int>(file.size / ColorMapBytes);
    KeepBelow(maps.indexMapIndex, maps.colorMapCount);
    KeepBelow(maps.shiftMapIndex, maps.colorMapCount);
    return file;
}

Result<LoadedFile> LoadPl2(const GameFileSource& files, std::string_view gamePath, MapSelection& maps) {
    Result<LoadedFile> file = ReadGameFile(files, gamePath);
    if (!file) return file.error();
    return AdoptPl2(std::move(*file), gamePath, maps);
}

Result<LoadedFile> AdoptPl2(LoadedFile file, std::string_view name, MapSelection& maps) {
    if (!file) return file;
    if (file.size < Pl2PaletteBytes)
        return Fault{FaultKind::Damaged, "PL2", std::string(name),
                     std::to_string(file.size) + " bytes, too short for its 256 colours"};
    // Red and blue trade places in each entry, so bytes 10 20 30 become 30 20 10. A second pass
    // would swap them back, so a file must come through here only once.
    std::uint8_t* entry = file.bytes.get();
    for (int i = 0; i < PaletteSize; ++i, entry += PaletteEntryBytes)
        StoreLe32(entry, SwapRedBlue(LoadLe32(entry)));
    maps.pl2MapCount = static_cast<int>((file.size - Pl2PaletteBytes) / ColorMapBytes);
    KeepBelow(maps.pl2MapIndex, maps.pl2MapCount);
    return file;
}

std::span<const std::uint8_t> ColorMapAt(std::span<const std::uint8_t> file, int index) {
    // A negative index is tested before the cast, which would make it a huge number. In 600 bytes
    // index 2 is refused, since 600 / 256 is 2.
    if (index < 0 || static_cast<std::size_t>(index) >= file.size() / ColorMapBytes) return {};
    return file.subspan(static_cast<std::size_t>(index) * ColorMapBytes, ColorMapBytes);
}

std::span<const std::uint8_t> Pl2MapAt(std::span<const std::uint8_t> pl2, int index) {
    // subspan must not start beyond the end, hence this test. Map 31 starts at byte 1024 + 31 *
    // 256 = 8960.
    if (pl2.size() < Pl2PaletteBytes) return {};
    return ColorMapAt(pl2.subspan(Pl2PaletteBytes), index);
}

}  // namespace kq
