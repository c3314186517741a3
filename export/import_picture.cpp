// BMP and PCX pictures for an import through the project's readers, and the
// choice of reader by a file's first bytes.
#include "export/import_picture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "sprites/bmp_image.h"
#include "sprites/pcx_image.h"

namespace kq {

namespace {

// Copies at most 256 entries as red, green, blue triples. Without a palette the colour count
// becomes 0, which ReadBmpPicture takes as a missing colour table.
void TakePalette(ImportPicture& picture, const Palette* palette, int count) {
    picture.colorCount = palette ? std::clamp(count, 0, 256) : 0;
    for (int i = 0; i < picture.colorCount; ++i) {
        const Palette::Entry& e = palette->EntryAt(i);
        picture.rgb[3 * i] = e.red;
        picture.rgb[3 * i + 1] = e.green;
        picture.rgb[3 * i + 2] = e.blue;
    }
}

}  // namespace

// Keeps the indexes of an 8-bit picture together with its palette; a picture of another depth is
// read as four-byte pixels and becomes opaque RGBA. The size limit is tested before either buffer
// is made.
Result<ImportPicture> ReadBmpPicture(std::span<const std::uint8_t> bytes, const std::string& name) {
    const auto image = std::make_unique<BmpImage>(bytes, name);
    if (image->Problem()) return *image->Problem();
    const DibBitmap* bits = image->Picture();
    if (!bits || !bits->Valid()) return Fault{FaultKind::Damaged, "BMP", name, "it holds no pixels"};
    ImportPicture picture;
    picture.width = bits->Width();
    picture.height = bits->Height();
    if (picture.PixelCount() > ImportPixelLimit)
        return Fault{FaultKind::Unsupported, "BMP", name, "it is larger than an import takes"};
    if (bits->BitsPerPixel() == 8) {
        picture.indexed = true;
        // A stated count of 0 is raised to 1, so a colour count of 0 afterwards can only mean that
        // there is no palette.
        TakePalette(picture, image->GetImagePalette(), std::max(image->ColorCount(), 1));
        if (picture.colorCount == 0) return Fault{FaultKind::Damaged, "BMP", name, "it has no colour table"};
        picture.indices.resize(picture.PixelCount());
        // Copied row by row because the stride may be longer than the width: DIB rows are padded
        // to four bytes, so 5 pixels fill 8. The picture's own rows have no padding.
        for (int r = 0; r < picture.height; ++r)
            std::memcpy(picture.indices.data() + static_cast<std::size_t>(r) * picture.width,
                        bits->Bits() + static_cast<std::size_t>(r) * bits->Stride(), static_cast<std::size_t>(picture.width));
        // One index past the table is enough. With 16 colours, a pixel of 20 raises the count to
        // 256, so that every possible byte names an entry.
        for (std::uint8_t index : picture.indices)
            if (index >= picture.colorCount) {
                // Colours past the table are black, as the viewer draws them.
                picture.colorCount = 256;
                break;
            }
    } else {
        picture.rgba.resize(picture.PixelCount() * 4);
        for (int r = 0; r < picture.height; ++r) {
            const std::uint8_t* row = bits->Bits() + static_cast<std::size_t>(r) * bits->Stride();
            for (int c = 0; c < picture.width; ++c) {
                std::uint32_t pixel;
                std::memcpy(&pixel, row + 4 * static_cast<std::size_t>(c), 4);
                std::uint8_t* out = picture.rgba.data() + 4 * (static_cast<std::size_t>(r) * picture.width + c);
                // The pixel holds blue in its lowest byte, then green, then red: 0x00FF8000 gives
                // 255, 128, 0. The top byte is ignored and alpha is set to 255.
                out[0] = static_cast<std::uint8_t>(pixel >> 16);
                out[1] = static_cast<std::uint8_t>(pixel >> 8);
                out[2] = static_cast<std::uint8_t>(pixel);
                out[3] = 255;
            }
        }
    }
    return picture;
}

Result<ImportPicture> ReadPcxPicture(std::span<const std::uint8_t> bytes, const std::string& name) {
    // The export writes an empty frame as a box whose far corner lies one
    // before its near one: no pixels, a place.
    if (const auto header = ReadPcxHeader(bytes);
        header && header->manufacturer == PcxManufacturer && header->bitsPerPixel == 8 &&
        (((header->xmax + 1) & 0xFFFF) == header->xmin || ((header->ymax + 1) & 0xFFFF) == header->ymin)) {
        // Caught before PcxImage sees the file. A near edge of 10 with a far edge of 9 matches,
        // and the mask lets a near edge of 0 match a far edge of 65535. Only the place, the box
        // flag and the palette form are set here.
        ImportPicture picture;
        picture.x = header->xmin;
        picture.y = header->ymin;
        picture.boxed = true;
        picture.indexed = true;
        picture.colorCount = 256;
        return picture;
    }
    const auto image = std::make_unique<PcxImage>(bytes, name);
    if (image->Problem()) return *image->Problem();
    if (!image->Drawable()) return Fault{FaultKind::Damaged, "PCX", name, "it holds no pixels"};
    const std::span<const std::uint8_t> palette = image->PaletteBytes();
    if (palette.size() < 768) return Fault{FaultKind::Unsupported, "PCX", name, "it has no 256-colour palette"};
    ImportPicture picture;
    picture.width = image->Width();
    picture.height = image->Height();
    if (picture.PixelCount() > ImportPixelLimit)
        return Fault{FaultKind::Unsupported, "PCX", name, "it is larger than an import takes"};
    picture.x = image->Header().xmin;
    picture.y = image->Header().ymin;
    // The export keeps the whole picture's size in the resolution fields.
    picture.canvasWidth = bytes[12] | bytes[13] << 8;
    picture.canvasHeight = bytes[14] | bytes[15] << 8;
    // A box of a larger picture whose size those fields give; a picture
    // that fills them is cut to its ink.
    picture.boxed = picture.canvasWidth >= picture.x + picture.width &&
                    picture.canvasHeight >= picture.y + picture.height &&
                    (picture.x > 0 || picture.y > 0 || picture.canvasWidth > picture.width ||
                     picture.canvasHeight > picture.height);
    picture.boxWidth = picture.width;
    picture.boxHeight = picture.height;
    picture.indexed = true;
    picture.colorCount = 256;
    std::memcpy(picture.rgb.data(), palette.data(), 768);
    const std::span<const std::uint8_t> pixels = image->Pixels();
    // Has to come before the copy, which takes PixelCount() bytes from the span without a check of
    // its own.
    if (pixels.size() < picture.PixelCount()) return Fault{FaultKind::Damaged, "PCX", name, "its rows are cut short"};
    picture.indices.assign(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(picture.PixelCount()));
    return picture;
}

// Each test checks the length before it reads. A match only chooses the reader, which may still
// refuse the file: any GIF8 passes here, while ReadGifPictures wants 87a or 89a.
PictureKind PictureKindOf(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return PictureKind::Png;
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0) return PictureKind::Gif;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return PictureKind::Bmp;
    if (bytes.size() >= 1 && bytes[0] == PcxManufacturer) return PictureKind::Pcx;
    return PictureKind::Unknown;
}

Result<std::vector<ImportPicture>> ReadPictures(std::span<const std::uint8_t> bytes, const std::string& name) {
    // Wraps a single picture into a list of one and passes a fault on unchanged, so callers handle
    // still pictures and GIF animations alike.
    auto one = [](Result<ImportPicture> picture) -> Result<std::vector<ImportPicture>> {
        if (!picture) return picture.error();
        std::vector<ImportPicture> pictures;
        pictures.push_back(std::move(*picture));
        return pictures;
    };
    switch (PictureKindOf(bytes)) {
        case PictureKind::Png: return one(ReadPngPicture(bytes, name));
        case PictureKind::Gif: return ReadGifPictures(bytes, name);
        case PictureKind::Bmp: return one(ReadBmpPicture(bytes, name));
        case PictureKind::Pcx: return one(ReadPcxPicture(bytes, name));
        case PictureKind::Unknown: break;
    }
    return Fault{FaultKind::NotThisKind, "", name, "it is no PNG, GIF, BMP or PCX picture"};
}

}  // namespace kq
