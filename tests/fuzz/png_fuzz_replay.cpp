// The PNG target's replay driver. Seeds are written by libpng (every colour
// type at every bit depth it allows, palettes with tRNS, colour keys,
// Adam7 interlacing, gAMA, oFFs) and by the export's encoder, with damaged
// variants of them: cut short inside the pixels, a header whose CRC is
// wrong, palette indexes without a palette, a pixel past the palette, no
// IEND.
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <string>

#include "export/png_exporters.h"
#include "tests/fuzz/picture_seeds.h"
#include "tests/fuzz/replay_support.h"

namespace {

using kq::fuzz::Bytes;

// libpng's write callback: the io pointer is the Bytes given to png_set_write_fn, and the pieces
// arrive in file order, so appending them builds the whole PNG.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back to its
// own, which treats the io pointer as a FILE.
void NoFlush(png_structp) {}

// One picture for LibpngPng to write. Callers use designated initializers, so the fields must stay
// in this order.
struct PngLayout {
    std::uint32_t width = 5;
    std::uint32_t height = 4;
    int depth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    int paletteSize = 0;        // PLTE entries; the pixels stay below it
    std::vector<png_byte> alpha{};  // tRNS of a palette
    bool colorKey = false;      // tRNS of a grey or RGB picture
    bool gamma = false;
    bool offset = false;
};

// Samples per pixel. Grey and palette pictures both fall to the default of 1.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}

// Only plain values and the output live across setjmp.
bool WriteWithLibpng(const PngLayout& layout, const std::vector<png_bytep>& rows, Bytes& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // An error inside libpng jumps back here, and the half-written structs are freed. The pixel
    // rows belong to the caller, so the jump skips no destructor.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, AppendPng, NoFlush);
    png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.paletteSize) {
        png_color colors[256];
        for (int i = 0; i < layout.paletteSize; ++i)
            colors[i] = {static_cast<png_byte>(i * 41), static_cast<png_byte>(255 - i * 3), static_cast<png_byte>(i * 9)};
        png_set_PLTE(png, info, colors, layout.paletteSize);
    }
    if (!layout.alpha.empty())
        png_set_tRNS(png, info, layout.alpha.data(), static_cast<int>(layout.alpha.size()), nullptr);
    if (layout.colorKey) {
        // One key serves both kinds: grey pictures use gray, RGB ones use red, green and blue.
        png_color_16 key{};
        key.gray = key.red = 1;
        key.green = 2;
        key.blue = 3;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (layout.gamma) png_set_gAMA(png, info, 0.6);
    if (layout.offset) png_set_oFFs(png, info, -3, 7, PNG_OFFSET_PIXEL);
    // Writes the chunks set above that come before the pixels, so every png_set call must precede
    // it.
    png_write_info(png, info);
    // Makes all the Adam7 passes itself when interlacing is set, from the same full-width rows.
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

Bytes LibpngPng(const PngLayout& layout) {
    // Rounded up to whole bytes: 5 pixels of one 1-bit sample give (5 + 7) / 8 = 1 byte, 5 RGB
    // pixels of 8 bits give 15.
    const std::size_t rowBytes = (static_cast<std::size_t>(layout.width) * Channels(layout.colorType) * layout.depth + 7) / 8;
    std::vector<png_byte> pixels(rowBytes * layout.height);
    for (std::uint32_t y = 0; y < layout.height; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i) {
            png_byte& b = pixels[y * rowBytes + i];
            // Needs a paletteSize above 0. Smaller depths can take any byte, because their callers
            // give 1 << depth colours and so every index is valid.
            if (layout.colorType == PNG_COLOR_TYPE_PALETTE && layout.depth == 8)
                b = static_cast<png_byte>((i + y) % layout.paletteSize);
            else
                b = static_cast<png_byte>(i * 37 + y * 11 + 1);
        }
    std::vector<png_bytep> rows(layout.height);
    for (std::uint32_t y = 0; y < layout.height; ++y) rows[y] = pixels.data() + y * rowBytes;
    Bytes out;
    // Whatever was written before an error is dropped, so a failure gives an empty seed.
    if (!WriteWithLibpng(layout, rows, out)) out.clear();
    return out;
}

// Where the first chunk of this type starts, or the size.
std::size_t ChunkAt(const Bytes& png, const char* type) {
    // Starts after the 8-byte signature. The offset returned is that of the length field; the type
    // is 4 bytes further on.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length = std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) return at;
        // Length, type and CRC take 12 bytes besides the data: IHDR at 8 with 13 data bytes leads
        // to 33.
        at += 12 + length;
    }
    return png.size();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kq;

    // These three must stay first: the damaged variants below take seeds[0] and seeds[2] by
    // position.
    std::vector<Bytes> seeds = fuzz::OurEncodersPngs();
    for (int depth : {1, 2, 4, 8, 16}) seeds.push_back(LibpngPng({.depth = depth, .colorType = PNG_COLOR_TYPE_GRAY}));
    for (int depth : {8, 16}) {
        seeds.push_back(LibpngPng({.depth = depth, .colorType = PNG_COLOR_TYPE_GRAY_ALPHA}));
        seeds.push_back(LibpngPng({.depth = depth, .colorType = PNG_COLOR_TYPE_RGB}));
        seeds.push_back(LibpngPng({.depth = depth, .colorType = PNG_COLOR_TYPE_RGB_ALPHA}));
    }
    for (int depth : {1, 2, 4})
        seeds.push_back(LibpngPng(
            {.depth = depth, .colorType = PNG_COLOR_TYPE_PALETTE, .paletteSize = 1 << depth, .alpha = {0, 200}}));
    // Kept by name because two damaged variants are made from it. Colours after the fourth have no
    // alpha entry and are opaque.
    const Bytes palette = LibpngPng({.width = 9, .height = 6, .colorType = PNG_COLOR_TYPE_PALETTE, .paletteSize = 20,
                                     .alpha = {255, 0, 127, 128}});
    seeds.push_back(palette);
    // Large enough for each of the seven Adam7 passes to hold pixels.
    const Bytes interlaced = LibpngPng({.width = 11, .height = 9, .colorType = PNG_COLOR_TYPE_RGB_ALPHA, .interlaced = true});
    seeds.push_back(interlaced);
    seeds.push_back(LibpngPng({.width = 10, .height = 10, .depth = 2, .colorType = PNG_COLOR_TYPE_PALETTE,
                               .interlaced = true, .paletteSize = 4, .offset = true}));
    seeds.push_back(LibpngPng({.colorType = PNG_COLOR_TYPE_RGB, .colorKey = true}));
    seeds.push_back(LibpngPng({.depth = 16, .colorType = PNG_COLOR_TYPE_GRAY, .colorKey = true}));
    seeds.push_back(LibpngPng({.depth = 4, .colorType = PNG_COLOR_TYPE_GRAY, .colorKey = true}));
    seeds.push_back(LibpngPng({.colorType = PNG_COLOR_TYPE_RGB, .gamma = true}));
    seeds.push_back(LibpngPng({.colorType = PNG_COLOR_TYPE_PALETTE, .paletteSize = 8, .gamma = true}));

    // Damaged variants.
    Bytes cut = interlaced;
    // Length and type use 8 of the 30 bytes, so at most 22 bytes of compressed data remain under
    // an unchanged length field.
    cut.resize(ChunkAt(cut, "IDAT") + 30);
    seeds.push_back(cut);
    Bytes badHeader = seeds[2];
    // Signature 8, length 4, type 4 and data 13 put the first CRC byte at 29; the header fields
    // themselves stay intact.
    badHeader[29] ^= 0x40;  // IHDR's CRC
    seeds.push_back(badHeader);
    Bytes noPalette = palette;
    const std::size_t plte = ChunkAt(noPalette, "PLTE");
    // Takes out the whole chunk, 12 + 60 bytes, and leaves tRNS and the pixels. Without the test,
    // a missing PLTE would make the erase run past the end.
    if (plte < noPalette.size()) noPalette.erase(noPalette.begin() + static_cast<std::ptrdiff_t>(plte),
                                                 noPalette.begin() + static_cast<std::ptrdiff_t>(plte + 12 + 3 * 20));
    seeds.push_back(noPalette);
    // The palette cut from 20 colours to 4 under pixels of all 20 (libpng
    // writes no such file itself).
    Bytes pastPalette = palette;
    if (plte < pastPalette.size()) {
        const auto at = pastPalette.begin() + static_cast<std::ptrdiff_t>(plte);
        // The low byte of the big-endian length: 60 becomes 12, four colours of 3 bytes. The tRNS
        // chunk's four entries still fit.
        at[3] = 12;
        pastPalette.erase(at + 8 + 12, at + 8 + 3 * 20);
        // The CRC covers type and data, 4 + 12 bytes, and is stored high byte first. With the old
        // one, a reader could reject the chunk before it met an index past the palette.
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, pastPalette.data() + plte + 4, 4 + 12));
        for (int i = 0; i < 4; ++i) pastPalette[plte + 8 + 12 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    seeds.push_back(pastPalette);
    Bytes noEnd = seeds[0];
    noEnd.resize(ChunkAt(noEnd, "IEND"));
    seeds.push_back(noEnd);

    // A string made from a plain literal ends at its first zero byte, so a token holding one would
    // need an explicit length.
    const std::vector<std::string> tokens = {"\x89PNG\r\n\x1a\n", "IHDR", "PLTE", "IDAT", "tRNS", "oFFs", "gAMA",
                                             "sRGB", "iCCP", "IEND", "\x78\x9c", "\xFF\xFF\xFF\xFF"};
    return fuzz::RunSeededReplay(argc, argv, {"png_fuzz_replay", seeds, tokens, 4096, 0x9E60001});
}
