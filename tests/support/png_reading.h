/*
 * Reads a PNG with libpng's row-by-row calls and copies its header fields, palette, tRNS entries
 * and rows into a plain struct that a test can compare. No transformation is requested, so the
 * rows arrive as the file stores them, without expansion to RGB. Failure is reported only through
 * the ok flag, which a caller checks before trusting the rest.
 */
#pragma once
// An independent PNG reader (libpng) for the files our PNG writers make:
// the header, palette, tRNS and the rows as stored.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kq::test {

struct PngRead {
    bool ok = false;
    int width = 0, height = 0, colorType = -1, bitDepth = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<int> alpha;              // tRNS entries
    std::vector<std::uint8_t> pixels;    // indexes (RGB triples for colour type 2), top row first
};

inline PngRead ReadPng(const std::string& path) {
    PngRead out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports an error by jumping back here, so a failure in a
    // later call ends in this branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        out.ok = false;
        return out;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.colorType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count))
        for (int i = 0; i < count; ++i)
            out.palette.push_back((std::uint32_t{colors[i].red} << 16) | (colors[i].green << 8) | colors[i].blue);
    png_bytep trans = nullptr;
    int transCount = 0;
    if (png_get_tRNS(png, info, &trans, &transCount, nullptr))
        for (int i = 0; i < transCount; ++i) out.alpha.push_back(trans[i]);
    // The row length comes from depth and channels: 5 pixels take 5 bytes at 8-bit indexes, 15 as
    // 8-bit RGB.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    out.pixels.resize(rowBytes * out.height);
    for (int y = 0; y < out.height; ++y) png_read_row(png, out.pixels.data() + static_cast<std::size_t>(y) * rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    // Set only after the trailing chunks were read too.
    out.ok = true;
    return out;
}

}  // namespace kq::test
