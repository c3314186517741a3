/*
 * Draws one frame of a DC6 file into an 8 or 32 bit bitmap straight from its codes, for tests to
 * compare other drawing code with. Blit, BlitMapped and BlitBlended each pick a small function
 * that writes pixels at the target's depth, and DrawCoded walks the codes and hands it the visible
 * part of every run. Frames are coded from the bottom row up, so the walk climbs through the
 * target. Skipped pixels are never written and keep what the target held.
 */
#pragma once
// The frame blitters as they were before frames were decoded into spans:
// one pass over the coded bytes per draw, clipping each run as it is read,
// one pixel at a time. Kept as the reference the span blitters must match
// byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "sprites/color_maps.h"
#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"
#include "platform/byte_reader.h"

namespace kq::test::reference {

inline std::uint32_t PixelOf(PaletteEntries colors, std::uint8_t index) {
    // The entry's bytes are blue, green, red and one more, which the mask drops: 10, 20, 30, 255
    // gives 0x001E140A.
    return LoadLe32(colors.data() + 4 * static_cast<std::size_t>(index)) & 0x00FFFFFF;
}
inline std::uint32_t LoadPixel(const std::uint8_t* at) {
    std::uint32_t pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    return pixel;
}
inline void StorePixel(std::uint8_t* at, std::uint32_t pixel) { std::memcpy(at, &pixel, sizeof pixel); }

// `put` gets the start of a target row, the first column and a run that is not empty and lies
// wholly within the target's width, so it needs no checks of its own.
template <class Put>
void DrawCoded(const Dc6File& source, DibBitmap& target, int frame, int x, int y, Put put) {
    if (!target.Valid() || (target.BitsPerPixel() != 8 && target.BitsPerPixel() != 32)) return;
    const Dc6FrameHeader h = source.GetFrameHeader(frame);
    const std::int64_t targetWidth = target.Width();
    const std::int64_t targetHeight = target.Height();
    // Positions are kept in 64 bits because x plus the width may pass the range of int, as with x
    // = 2147483647.
    const std::int64_t left = x;
    const std::int64_t bottom = static_cast<std::int64_t>(y) + h.height;
    if (h.width <= 0 || h.height <= 0 || left >= targetWidth || left + h.width <= 0 || y >= targetHeight ||
        bottom <= 0)
        return;

    const std::span<const std::uint8_t> codes = source.GetFrameCodes(frame);
    const std::uint8_t* p = codes.data();
    const std::uint8_t* const end = p + codes.size();
    std::int64_t row = bottom - 1;
    std::int32_t rowsLeft = h.height;
    // Rows below the target have to be read through, since nothing tells where a row's codes
    // start. A frame 10 high at y = 5 on a target 8 high starts at row 14 and passes seven rows to
    // reach row 7.
    while (row >= targetHeight) {
        if (p == end) return;
        const std::uint8_t code = *p++;
        if (code == Dc6EndOfRow) {
            if (--rowsLeft == 0) return;
            --row;
        } else if (code == Dc6EndOfFrame) {
            return;
        } else if (code < Dc6EndOfRow) {
            if (static_cast<std::size_t>(end - p) < code) return;
            p += code;
        }
    }
    const std::size_t stride = static_cast<std::size_t>(target.Stride());
    std::uint8_t* rowBits = target.Bits() + stride * static_cast<std::size_t>(row);
    std::int64_t column = left;
    while (p != end) {
        const std::uint8_t code = *p++;
        if (code == Dc6EndOfRow) {
            // Both checks come before rowBits moves, so it never points above the first row. Once
            // `row` is negative, the rows still to come are all above the target.
            if (--rowsLeft == 0 || --row < 0) return;
            rowBits -= stride;
            column = left;
        } else if (code > Dc6EndOfRow) {
            column += code - Dc6EndOfRow;
        } else if (code == Dc6EndOfFrame) {
            return;
        } else {
            // A run cut off by the end of the codes is drawn as far as it goes.
            const auto count = std::min<std::size_t>(code, static_cast<std::size_t>(end - p));
            const std::uint8_t* run = p;
            p += count;
            const std::int64_t start = column;
            column += static_cast<std::int64_t>(count);
            // `column` has already moved past the whole run, so clipping does not shift what
            // follows. A run of 5 at column -3 ends at 2: `from` is 0, `to` is 2, and its last two
            // pixels are drawn.
            const std::int64_t from = std::max<std::int64_t>(start, 0);
            const std::int64_t to = std::min(column, targetWidth);
            if (from < to)
                put(rowBits, static_cast<std::size_t>(from),
                    std::span<const std::uint8_t>(run + (from - start), static_cast<std::size_t>(to - from)));
        }
    }
}

using Run = std::span<const std::uint8_t>;

inline void Blit(const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                 PaletteEntries colors = GreyPaletteEntries()) {
    // Depths other than 8 take the 32 bit branch, where DrawCoded turns away all but 32 before a
    // pixel is written.
    if (target.BitsPerPixel() == 8)
        DrawCoded(source, target, frame, x, y, [](std::uint8_t* row, std::size_t column, Run run) {
            for (std::size_t i = 0; i < run.size(); ++i) row[column + i] = run[i];
        });
    else
        DrawCoded(source, target, frame, x, y, [colors](std::uint8_t* row, std::size_t column, Run run) {
            for (std::size_t i = 0; i < run.size(); ++i) StorePixel(row + 4 * (column + i), PixelOf(colors, run[i]));
        });
}

inline void BlitMapped(const Dc6File& source, DibBitmap& target, int frame, int x, int y, ColorMap map,
                       PaletteEntries colors = GreyPaletteEntries()) {
    if (target.BitsPerPixel() == 8)
        DrawCoded(source, target, frame, x, y, [map](std::uint8_t* row, std::size_t column, Run run) {
            for (std::size_t i = 0; i < run.size(); ++i) row[column + i] = map[run[i]];
        });
    else
        DrawCoded(source, target, frame, x, y, [map, colors](std::uint8_t* row, std::size_t column, Run run) {
            for (std::size_t i = 0; i < run.size(); ++i)
                StorePixel(row + 4 * (column + i), PixelOf(colors, map[run[i]]));
        });
}

inline void BlitBlended(const Dc6File& source, DibBitmap& target, int frame, int x, int y, BlendTable table,
                        PaletteEntries colors = GreyPaletteEntries()) {
    if (target.BitsPerPixel() == 8)
        DrawCoded(source, target, frame, x, y, [table](std::uint8_t* row, std::size_t column, Run run) {
            for (std::size_t i = 0; i < run.size(); ++i) {
                std::uint8_t& d = row[column + i];
                // The target's old index picks the row of 256 and the frame's the column: 2 under
                // 5 reads entry 517.
                d = table[256 * static_cast<std::size_t>(d) + run[i]];
            }
        });
    else
        DrawCoded(source, target, frame, x, y, [colors](std::uint8_t* row, std::size_t column, Run run) {
            for (std::size_t i = 0; i < run.size(); ++i) {
                std::uint8_t* out = row + 4 * (column + i);
                // The first byte of the source's palette entry, its blue, scales all four bytes of
                // the target's pixel. With 128 a byte of 200 becomes 100; even 255 darkens it a
                // little, to 199.
                const std::uint32_t scale = colors[4 * static_cast<std::size_t>(run[i])];
                const std::uint32_t old = LoadPixel(out);
                std::uint32_t pixel = 0;
                for (int shift = 0; shift < 32; shift += 8) pixel |= (((old >> shift) & 0xFF) * scale / 256) << shift;
                StorePixel(out, pixel);
            }
        });
}

}  // namespace kq::test::reference
