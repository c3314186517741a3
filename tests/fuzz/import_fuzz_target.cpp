// Fuzz target for the import's readers: bytes starting with '{' are a sprite
// sheet's JSON laid over a small sheet; anything else is read as a PNG, GIF,
// BMP or PCX picture. What is read must keep its promises (pixels of the
// picture's size, indexes inside the colour table), and small pictures are
// put on a palette every way and made into a sprite.
#include <cstdint>
#include <cstring>
#include <string>

#include "export/import_picture.h"
#include "export/import_sheet.h"
#include "export/import_sprite.h"
#include "tests/fuzz/picture_fuzz_fault.h"

namespace {

std::array<std::uint8_t, 768> FuzzPalette() {
    std::array<std::uint8_t, 768> rgb{};
    for (int i = 0; i < 768; ++i) rgb[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + i / 3);
    return rgb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    const std::span<const std::uint8_t> bytes(data, size);
    static const auto palette = FuzzPalette();
    // One mapper for the run: its colour cache (a few hundred kilobytes) only
    // remembers answers, and filling a new one took half of every input's time.
    static PaletteMapper mapper(palette);
    ImportRequest request;

    if (size > 0 && data[0] == '{') {
        auto layout = ParseSheetLayout(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
        if (!layout) return 0;
        ImportPicture sheet;
        sheet.width = 24;
        sheet.height = 16;
        sheet.rgba.assign(sheet.PixelCount() * 4, 200);
        for (SpriteTarget target : {SpriteTarget::Dc6, SpriteTarget::Dcc}) {
            request.target = target;
            auto sprite = SpriteFromSheet(*layout, sheet, request, mapper, "fuzz.json");
            if (!sprite) continue;
            if (sprite->frames.size() != static_cast<std::size_t>(sprite->directions) * sprite->framesPerDirection)
                PictureFuzzFault("import", "a sheet's sprite of another frame count");
            if (sprite->frames.size() <= 64) (void)BuildImportedDc6(*sprite, "fuzz.dc6");
        }
        return 0;
    }

#if !defined(IMPORT_FUZZ_EVERY_SCREEN)
    // A GIF's screen is filled before any of its images is read, so 13 bytes
    // can make the reader clear hundreds of megabytes: beyond a million pixels
    // (the refusal past the import's limit still runs) such an input tests
    // nothing a smaller one does not, and it would take most of the run. The
    // replay takes them all.
    if (size >= 10 && std::memcmp(data, "GIF", 3) == 0) {
        const std::uint64_t area = static_cast<std::uint64_t>(data[6] | data[7] << 8) * (data[8] | data[9] << 8);
        if (area > (1u << 20) && area <= ImportPixelLimit) return 0;
    }
#endif
    auto pictures = ReadPictures(bytes, "fuzz.picture");
    if (!pictures) return 0;
    if (pictures->empty()) PictureFuzzFault("import", "no picture and no fault");
    for (const ImportPicture& p : *pictures) {
        if (p.width < 0 || p.height < 0) PictureFuzzFault("import", "a picture of negative size");
        if (p.indexed) {
            if (p.indices.size() != p.PixelCount()) PictureFuzzFault("import", "indexes of another size");
            if (!p.opaque.empty() && p.opaque.size() != p.PixelCount()) PictureFuzzFault("import", "opacity of another size");
            for (std::uint8_t index : p.indices)
                if (index >= p.colorCount) PictureFuzzFault("import", "an index past the colour table");
        } else if (p.rgba.size() != p.PixelCount() * 4) {
            PictureFuzzFault("import", "colours of another size");
        }
        if (p.boxed && (p.boxX < 0 || p.boxY < 0 || p.boxX + p.boxWidth > p.width || p.boxY + p.boxHeight > p.height))
            PictureFuzzFault("import", "a box outside its picture");
    }
    std::size_t total = 0;
    for (const ImportPicture& p : *pictures) total += p.PixelCount();
    if (total > 4096) return 0;
    for (DitherMode mode : {DitherMode::None, DitherMode::Ordered, DitherMode::Diffusion}) {
        request.mapping.dither = mode;
        for (SpriteTarget target : {SpriteTarget::Dc6, SpriteTarget::Dcc}) {
            request.target = target;
            auto sprite = SpriteFromPictures({*pictures}, request, mapper, false, "fuzz.picture");
            if (!sprite) continue;
            if (target == SpriteTarget::Dc6) (void)BuildImportedDc6(*sprite, "fuzz.dc6");
            else if (sprite->framesPerDirection <= 256) (void)EncodeImportedDcc(*sprite, "fuzz.dcc", palette);
        }
    }
    return 0;
}
