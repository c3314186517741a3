// Fuzz target for the import's PNG reader (ReadPngPicture). What it hands
// back must keep its promises (pixels of the picture's size, indexes inside
// the palette, opacity of 0 and 1), and it is checked against libpng's
// other reading, the simplified API, which unpacks every colour type to
// red, green, blue, alpha by its own transforms: the same size, the same
// colours wherever a pixel is opaque, the same transparency; and a file
// that reading takes must not be refused. A small picture is also written
// with the export's PNG encoder and read back.
//
// Nearly every change the fuzzer makes breaks a chunk's CRC, which libpng
// checks before anything else: an input whose CRCs are wrong is read as it
// is and then once more with them made right, so that the changes reach the
// chunks' contents.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "export/import_picture.h"
#include "export/png_exporters.h"
#include "tests/fuzz/harness_checks.h"
#include "tests/fuzz/picture_fuzz_fault.h"

namespace {

using kq::ImportPicture;
using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void Fail(const char* what) { kq::PictureFuzzFault("png", what); }

// Only pictures this small are read a second time and compared: larger
// ones test nothing more and would slow every run.
constexpr std::uint64_t ComparedPixels = std::uint64_t{1} << 18;
constexpr std::size_t RoundTripPixels = 4096;
// The reader's own limit on either side.
constexpr std::uint32_t SideLimit = 1u << 16;

// What the chunks say, walked here without libpng.
struct PngLayout {
    // An IHDR is whole. libpng reads the first one wherever it is: it
    // passes over ancillary chunks before it.
    bool header = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colorType = 0;
    // gAMA, sRGB, iCCP or cHRM.
    bool colorSpace = false;
};

std::uint32_t U32At(Bytes bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

PngLayout WalkPng(Bytes bytes) {
    PngLayout layout;
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = U32At(bytes, at);
        const char* type = reinterpret_cast<const char*>(bytes.data() + at + 4);
        const std::size_t data = at + 8;
        if (!layout.header && std::memcmp(type, "IHDR", 4) == 0 && length >= 13 && data + 13 <= bytes.size()) {
            layout.header = true;
            layout.width = U32At(bytes, data);
            layout.height = U32At(bytes, data + 4);
            layout.depth = bytes[data + 8];
            layout.colorType = bytes[data + 9];
        }
        for (const char* space : {"gAMA", "sRGB", "iCCP", "cHRM"})
            if (std::memcmp(type, space, 4) == 0) layout.colorSpace = true;
        if (std::memcmp(type, "IEND", 4) == 0 || length > bytes.size() - data) break;
        at = data + length + 4;
    }
    return layout;
}

// The file through the simplified API as 8-bit red, green, blue, alpha, or
// nothing when it refuses the file or the picture is larger than compared.
std::optional<std::vector<std::uint8_t>> SimplifiedRead(Bytes bytes, std::uint32_t& width, std::uint32_t& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png_image_free(&image);
        return std::nullopt;
    }
    width = image.width;
    height = image.height;
    if (std::uint64_t{width} * height > ComparedPixels) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read) return std::nullopt;
    return rgba;
}

// What every picture promises, whatever the file.
HARNESS_UNTRACED void CheckPromises(const ImportPicture& p) {
    if (p.width <= 0 || p.height <= 0) Fail("a picture of no size");
    if (p.PixelCount() > kq::ImportPixelLimit) Fail("a picture over the import's limit");
    if (p.indexed) {
        if (p.colorCount <= 0 || p.colorCount > 256) Fail("a colour count outside 1-256");
        if (p.indices.size() != p.PixelCount()) Fail("indexes of another size");
        if (!p.opaque.empty() && p.opaque.size() != p.PixelCount()) Fail("opacity of another size");
        if (!p.rgba.empty()) Fail("colours beside the indexes");
        for (std::uint8_t index : p.indices)
            if (index >= p.colorCount) Fail("an index past the palette");
        for (std::uint8_t opaque : p.opaque)
            if (opaque > 1) Fail("an opacity neither 0 nor 1");
    } else if (p.rgba.size() != p.PixelCount() * 4 || !p.indices.empty() || !p.opaque.empty()) {
        Fail("colours of another size");
    }
    if (p.boxed && (p.boxX != 0 || p.boxY != 0 || p.boxWidth != p.width || p.boxHeight != p.height))
        Fail("an offset picture whose box is not the picture");
    if (p.canvasWidth != 0 || p.canvasHeight != 0) Fail("a canvas the file does not name");
}

// Colours are compared where the file gives them as they are shown: 16-bit
// samples the simplified reading takes through linear light and back (off
// by a few levels in the dark), and it converts the colours of a file with
// colour space chunks, which the reader keeps as they are. The reader cuts
// 16-bit alpha to its high byte, the simplified reading rounds it.
HARNESS_UNTRACED void CompareWithSimplified(const ImportPicture& p, const std::vector<std::uint8_t>& rgba,
                                            const PngLayout& layout) {
    const bool colours = !layout.colorSpace && layout.depth != 16;
    const int slack = layout.depth == 16 ? 1 : 0;
    auto near = [&](int a, int b) { return std::abs(a - b) <= slack; };
    const std::size_t count = p.PixelCount();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = &rgba[4 * i];
        if (p.indexed) {
            const std::uint8_t index = p.indices[i];
            if (p.opaque.empty() ? s[3] != 255 : p.opaque[i] != (s[3] >= 128 ? 1 : 0))
                Fail("another transparency than libpng's");
            if (s[3] == 255 && colours &&
                (p.rgb[3 * index] != s[0] || p.rgb[3 * index + 1] != s[1] || p.rgb[3 * index + 2] != s[2]))
                Fail("another colour than libpng's");
        } else {
            const std::uint8_t* o = &p.rgba[4 * i];
            if (!near(o[3], s[3])) Fail("another alpha than libpng's");
            if (s[3] == 255 && colours && (o[0] != s[0] || o[1] != s[1] || o[2] != s[2]))
                Fail("another colour than libpng's");
        }
    }
}

// The picture written by the export's PNG encoder (indexed, or RGB when
// every pixel is opaque) and read back: the same pixels.
void RoundTrip(const ImportPicture& p) {
    std::vector<std::uint8_t> file;
    if (p.indexed) {
        const kq::PngOffset offset{p.x, p.y};
        file = kq::EncodeIndexedPng(p.width, p.height, p.indices, p.rgb, -1, p.boxed ? &offset : nullptr);
    } else {
        std::vector<std::uint8_t> rgb;
        rgb.reserve(3 * p.PixelCount());
        for (std::size_t i = 0; i < p.PixelCount(); ++i) {
            if (p.rgba[4 * i + 3] != 255) return;
            rgb.insert(rgb.end(), &p.rgba[4 * i], &p.rgba[4 * i] + 3);
        }
        file = kq::EncodeRgbPng(p.width, p.height, rgb);
    }
    if (file.empty()) Fail("the encoder cannot write a picture read");
    auto back = kq::ReadPngPicture(file, "again.png");
    if (!back) Fail("the encoder's PNG of a picture is refused");
    if (back->indexed != p.indexed || back->width != p.width || back->height != p.height) Fail("the encoder's PNG reads as another kind of picture");
    if (p.indexed) {
        if (back->indices != p.indices) Fail("the encoder's PNG reads back other indexes");
        if (back->colorCount != 256 ||
            !std::equal(p.rgb.begin(), p.rgb.begin() + 3 * p.colorCount, back->rgb.begin()))
            Fail("the encoder's PNG reads back other colours");
        if (back->boxed != p.boxed || back->x != p.x || back->y != p.y) Fail("the encoder's PNG reads back another offset");
    } else if (back->rgba != p.rgba) {
        Fail("the encoder's PNG reads back other colours");
    }
}

// The input with every whole chunk's CRC made right, or nothing when they
// all were.
HARNESS_UNTRACED std::optional<std::vector<std::uint8_t>> WithCrcsMended(Bytes bytes) {
    std::optional<std::vector<std::uint8_t>> mended;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = U32At(bytes, at);
        if (length > bytes.size() - at - 12) break;
        const auto crc = static_cast<std::uint32_t>(crc32(0, bytes.data() + at + 4, 4 + length));
        if (U32At(bytes, at + 8 + length) != crc) {
            if (!mended) mended.emplace(bytes.begin(), bytes.end());
            for (int i = 0; i < 4; ++i) (*mended)[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) break;
        at += 12 + std::size_t{length};
    }
    return mended;
}

void CheckPng(Bytes bytes) {
    auto picture = kq::ReadPngPicture(bytes, "fuzz.png");
    const PngLayout layout = WalkPng(bytes);
    const bool small = layout.header && std::uint64_t{layout.width} * layout.height <= ComparedPixels;
    if (picture) {
        CheckPromises(*picture);
        if (!layout.header || static_cast<std::uint32_t>(picture->width) != layout.width ||
            static_cast<std::uint32_t>(picture->height) != layout.height)
            Fail("another size than the header's");
        if (picture->indexed != (layout.colorType == PNG_COLOR_TYPE_PALETTE)) Fail("indexed without a palette, or the other way");
        if (small) {
            std::uint32_t width = 0, height = 0;
            // The simplified reading also reads the chunks after the pixels,
            // which the reader leaves alone: it may refuse what the reader
            // takes, never the other way.
            if (const auto rgba = SimplifiedRead(bytes, width, height)) {
                if (width != layout.width || height != layout.height) Fail("another size than libpng's");
                CompareWithSimplified(*picture, *rgba, layout);
            }
        }
        if (picture->PixelCount() <= RoundTripPixels) RoundTrip(*picture);
        return;
    }

    const kq::Fault& fault = picture.error();
    if (fault.format != "PNG" || fault.file != "fuzz.png" || fault.detail.empty()) Fail("a fault without its file or reason");
    if (fault.kind != kq::FaultKind::Damaged && fault.kind != kq::FaultKind::NotThisKind) Fail("a fault of another kind");
    // A pixel past the palette is refused by the reader and drawn black by
    // libpng; sides past the reader's limit are its choice.
    if (fault.kind == kq::FaultKind::Damaged && small && layout.width <= SideLimit && layout.height <= SideLimit &&
        !fault.detail.starts_with("a pixel names colour")) {
        std::uint32_t width = 0, height = 0;
        if (SimplifiedRead(bytes, width, height)) Fail("refused a file libpng reads whole");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, size);
    CheckPng(bytes);
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0)
        if (const auto mended = WithCrcsMended(bytes)) CheckPng(*mended);
    return 0;
}
