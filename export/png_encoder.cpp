/*
 * Encodes pixels as a PNG in memory through libpng, either 8-bit indexed with a 256-colour palette
 * or 8-bit RGB. The two public functions check the size, prepare plain arrays and hand them to
 * WritePng, whose write callback appends to the caller's vector. A refused size or a libpng error
 * gives an empty vector, which callers must take as failure.
 */
#include <png.h>

#include <csetjmp>

#include "export/png_exporters.h"

namespace kq {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Only plain values live across setjmp here, so a libpng error that jumps
// back skips no destructor. Without `colors` the rows are 8-bit RGB.
bool WritePng(std::vector<std::uint8_t>* out, png_uint_32 width, png_uint_32 height, const std::uint8_t* pixels,
              const png_color* colors, const png_byte* alpha, int alphaCount, const PngOffset* offset) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (colors ? 1 : 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below jumps back to this test with a nonzero value, so it has to
    // stand before them.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, width, height, 8, colors ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colors) png_set_PLTE(png, info, colors, 256);
    if (alphaCount > 0) png_set_tRNS(png, info, alpha, alphaCount, nullptr);
    if (offset) png_set_oFFs(png, info, offset->x, offset->y, PNG_OFFSET_PIXEL);
    // Writes the chunks set so far, so the palette, transparency and offset must be set before it.
    png_write_info(png, info);
    for (png_uint_32 row = 0; row < height; ++row)
        png_write_row(png, const_cast<png_bytep>(pixels + row * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(int width, int height, std::span<const std::uint8_t> pixels,
                                           std::span<const std::uint8_t, 768> rgb, int transparentIndex,
                                           const PngOffset* offset) {
    std::vector<std::uint8_t> out;
    // Rows are read without further checks, so the buffer must hold the whole picture: 10 x 4
    // needs 40 bytes.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return out;
    png_color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    png_byte alpha[256];
    int alphaCount = 0;
    if (transparentIndex >= 0 && transparentIndex < 256) {
        // The tRNS chunk lists alphas from entry 0 on, and entries past its end are opaque, so it
        // can stop at the transparent one. Index 0 needs one byte; index 3 needs 255, 255, 255, 0.
        for (int i = 0; i <= transparentIndex; ++i) alpha[i] = i == transparentIndex ? 0 : 255;
        alphaCount = transparentIndex + 1;
    }
    // Bytes written before an error are already in the vector, so they are cleared.
    if (!WritePng(&out, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), pixels.data(), colors, alpha,
                  alphaCount, offset))
        out.clear();
    return out;
}

std::vector<std::uint8_t> EncodeRgbPng(int width, int height, std::span<const std::uint8_t> rgb) {
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 || rgb.size() < 3 * static_cast<std::size_t>(width) * height) return out;
    if (!WritePng(&out, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rgb.data(), nullptr, nullptr,
                  0, nullptr))
        out.clear();
    return out;
}

}  // namespace kq
