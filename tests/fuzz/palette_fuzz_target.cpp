// Fuzz target for the palette files: the bytes are loaded as a pal.dat, as
// an Index and a Shift colour-map file and as a PL2, each chosen as the
// palette chooser chooses it, with map numbers on and past the edges; then
// the sprite map, the level map and the palette table are read whole and the
// PL2 pictures drawn. Besides what the sanitizers catch, a map or table that
// does not lie inside its file, a map number outside its file's maps, or a
// base palette not converted as stored is a fault.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/headless/recording_message_box.h"
#include "sprites/color_maps.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"
#include "sprites/palette_choice.h"
#include "sprites/palette_files.h"
#include "sprites/pl2_pictures.h"
#include "tests/fuzz/harness_checks.h"

namespace kq {
namespace {

[[noreturn]] void Fail(const char* what, long long number) {
    std::fprintf(stderr, "palette fuzz target: %s (%lld)\n", what, number);
    std::abort();
}

bool Inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

LoadedFile Copy(const std::uint8_t* data, std::size_t size) {
    LoadedFile file;
    file.bytes = AllocBlock(size);
    if (size) std::memcpy(file.bytes.get(), data, size);
    file.size = static_cast<std::uint32_t>(size);
    return file;
}

// Through plain pointers: the sanitizers still see every read, an
// unoptimised build does not pay for iterators.
HARNESS_UNTRACED unsigned Sum(const std::uint8_t* bytes, std::size_t size) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum += bytes[i];
    return sum;
}

// Every byte of the drawing state is read, as the blitters would.
unsigned ReadState(const PaletteChoice& choice) {
    unsigned sum = 0;
    const DrawingColors colors = ColorsOf(choice);
    if (const auto map = colors.spriteMap) {
        const std::span<const std::uint8_t> shift = choice.chosenShift.Bytes(), index = choice.chosenIndex.Bytes(),
                                            pl2 = choice.chosenPl2.Bytes();
        if (!Inside(*map, shift) && !Inside(*map, index) && !Inside(*map, pl2)) Fail("sprite map outside its file", 0);
        sum += Sum(map->data(), map->size());
    }
    sum += Sum(colors.levelMap.data(), colors.levelMap.size());
    sum += Sum(colors.entries.data(), colors.entries.size());
    return sum + colors.palette->GetEntryPixel(255);
}

void CheckMaps(PaletteChoice& choice, PaletteKind kind, const LoadedFile& file) {
    const int count = MapCountOf(choice, kind);
    for (long long n : {-1LL, 0LL, 1LL, 7LL, 8LL, 31LL, static_cast<long long>(count) - 1, static_cast<long long>(count),
                        1727LL, 0x7FFFFFFFLL}) {
        ChooseMap(choice, kind, static_cast<int>(n));
        const int chosen = MapIndexOf(choice, kind);
        const int limit = kind == PaletteKind::Shift && !file ? 8 : count;
        if (chosen < 0 || (limit > 0 && chosen >= limit) || (limit == 0 && chosen != 0)) Fail("map out of range", n);
        ReadState(choice);
    }
}

void Choose(PaletteChoice& choice, PaletteKind kind, const std::uint8_t* data, std::size_t size) {
    const bool chosen = ChoosePaletteBytes(choice, kind, Copy(data, size), "fuzz").chosen;
    const LoadedFile& file = kind == PaletteKind::Index  ? choice.chosenIndex
                             : kind == PaletteKind::Shift ? choice.chosenShift
                                                          : choice.chosenPl2;
    const PaletteEntries current = choice.entries;
    switch (kind) {
        case PaletteKind::Palette:
            if (chosen != (size >= MinimumPalDatBytes)) Fail("pal.dat choice", static_cast<long long>(size));
            if (chosen) {
                if (current.data() != choice.chosenPalette.Entries().data()) Fail("pal.dat not current", 0);
                for (int i = 0; i < 256; ++i)
                    if (current[4 * i] != data[3 * i] || current[4 * i + 2] != data[3 * i + 2])
                        Fail("pal.dat entry", i);
            }
            break;
        case PaletteKind::Index:
        case PaletteKind::Shift:
            if (chosen != (size >= ColorMapBytes)) Fail("colour-map choice", static_cast<long long>(size));
            if (chosen && choice.maps.colorMapCount != static_cast<int>(size / ColorMapBytes))
                Fail("map count", choice.maps.colorMapCount);
            CheckMaps(choice, kind, file);
            break;
        case PaletteKind::Pl2:
            if (chosen != (size >= MinimumPl2Bytes)) Fail("PL2 choice", static_cast<long long>(size));
            if (chosen) {
                if (choice.maps.pl2MapCount != static_cast<int>((size - Pl2PaletteBytes) / ColorMapBytes))
                    Fail("PL2 maps", 0);
                if (current.data() != file.Bytes().data()) Fail("PL2 colours not current", 0);
                for (int i = 0; i < 256; ++i)
                    if (current[4 * i] != data[4 * i + 2] || current[4 * i + 2] != data[4 * i] || current[4 * i + 3] != 0)
                        Fail("PL2 entry", i);
            }
            CheckMaps(choice, kind, file);
            break;
    }
    ReadState(choice);
}

// The PL2 pictures over the raw bytes: maps on and past the last frame.
void DrawPictures(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> pl2(data, size);
    const int frames = Pl2FrameCount(size);
    DibBitmap grid(40, 40, 8), stack(260, 4, 8);
    for (int f : {0, 1, frames - 2, frames - 1, frames, frames + 1}) {
        const std::span<const std::uint8_t> map = Pl2MapBytes(pl2, f);
        if (map.size() > ColorMapBytes || (!map.empty() && !Inside(map, pl2))) Fail("map bytes", f);
        if (f >= frames && !map.empty()) Fail("map past the frames", f);
        DrawMapGrid(grid, map);
        DrawPl2MapRows(stack, pl2, f, 256);
    }
}

}  // namespace
}  // namespace kq

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    static const PaletteTable grey = [] {
        std::array<std::uint8_t, 768> ramp{};
        for (int i = 0; i < 768; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / 3);
        return PaletteTableFromDat(ramp);
    }();
    ScopedRecordingMessageBoxes boxes;
    PaletteChoice choice;
    choice.defaultTable = PaletteEntries(grey.Entries().first<1024>());
    choice.defaultPl2 = Copy(data, size);
    ResetDrawingColors(choice);
    ReadState(choice);
    // The order of the chooser's kinds, each choice on top of the last.
    for (PaletteKind kind : {PaletteKind::Pl2, PaletteKind::Palette, PaletteKind::Index, PaletteKind::Shift})
        Choose(choice, kind, data, size);
    DrawPictures(data, size);
    return 0;
}
