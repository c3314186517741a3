#include "sprites/frame_drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kq {

namespace {

constexpr std::int32_t BlockSide = 256;
constexpr std::uint32_t PixelColorBits = 0x00FFFFFF;

// The pixel value of an index in the current palette; the entry's extra byte
// is not part of a pixel.
std::uint32_t PixelOf(std::uint8_t index) {
    return LoadLe32(CurrentPaletteTable.data() + 4 * static_cast<std::size_t>(index)) & PixelColorBits;
}

std::uint32_t LoadPixel(const std::uint8_t* at) {
    std::uint32_t pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    return pixel;
}

void StorePixel(std::uint8_t* at, std::uint32_t pixel) { std::memcpy(at, &pixel, sizeof pixel); }

// Walks the frame's codes and hands every visible part of a literal run to
// `put` (row start, first column, the indexes), already clipped to the target.
template <class Put>
void DrawCoded(const Dc6File& source, DibBitmap& target, int frame, int x, int y, Put put) {
    if (!target.Valid() || (target.BitsPerPixel() != 8 && target.BitsPerPixel() != 32)) return;
    const Dc6FrameHeader h = source.GetFrameHeader(frame);
    const std::int64_t targetWidth = target.Width();
    const std::int64_t targetHeight = target.Height();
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

    // Rows below the target: only find where they end.
    while (row >= targetHeight) {
        if (p == end) return;
        const std::uint8_t code = *p++;
        if (code == Dc6EndOfRow) {
            if (--rowsLeft == 0) return;
            --row;
        } else if (code == Dc6EndOfFrame) {
            return;  // as in drawn rows: a frame ends the same wherever it is placed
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
            if (--rowsLeft == 0 || --row < 0) return;
            rowBits -= stride;
            column = left;
        } else if (code > Dc6EndOfRow) {
            column += code - Dc6EndOfRow;
        } else if (code == Dc6EndOfFrame) {
            return;
        } else {
            const auto count = std::min<std::size_t>(code, static_cast<std::size_t>(end - p));
            const std::uint8_t* run = p;
            p += count;
            const std::int64_t start = column;
            column += static_cast<std::int64_t>(count);
            const std::int64_t from = std::max<std::int64_t>(start, 0);
            const std::int64_t to = std::min(column, targetWidth);
            if (from < to)
                put(rowBits, static_cast<std::size_t>(from),
                    std::span<const std::uint8_t>(run + (from - start), static_cast<std::size_t>(to - from)));
        }
    }
}

bool EightBit(const DibBitmap& target) { return target.BitsPerPixel() == 8; }

using Run = std::span<const std::uint8_t>;

}  // namespace

void BlitDc6Frame(const Dc6File& source, DibBitmap& target, int frame, int x, int y) {
    if (EightBit(target)) {
        auto copy = [](std::uint8_t* row, std::size_t column, Run run) {
            std::memcpy(row + column, run.data(), run.size());
        };
        DrawCoded(source, target, frame, x, y, copy);
    } else {
        auto colour = [](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + 4 * column;
            for (std::uint8_t s : run) {
                StorePixel(out, PixelOf(s));
                out += 4;
            }
        };
        DrawCoded(source, target, frame, x, y, colour);
    }
}

void BlitDc6FrameMapped(const Dc6File& source, DibBitmap& target, int frame, int x, int y, ColorMap map) {
    if (EightBit(target)) {
        auto mapped = [map](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + column;
            for (std::uint8_t s : run) *out++ = map[s];
        };
        DrawCoded(source, target, frame, x, y, mapped);
    } else {
        auto mappedColour = [map](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + 4 * column;
            for (std::uint8_t s : run) {
                StorePixel(out, PixelOf(map[s]));
                out += 4;
            }
        };
        DrawCoded(source, target, frame, x, y, mappedColour);
    }
}

void BlitDc6FrameBlended(const Dc6File& source, DibBitmap& target, int frame, int x, int y, BlendTable table) {
    if (EightBit(target)) {
        auto blended = [table](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + column;
            for (std::uint8_t s : run) {
                *out = table[256 * static_cast<std::size_t>(*out) + s];
                ++out;
            }
        };
        DrawCoded(source, target, frame, x, y, blended);
    } else {
        // Darkens the old pixel by the blue byte of the source index's entry.
        auto scaled = [](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + 4 * column;
            for (std::uint8_t s : run) {
                const std::uint32_t scale = CurrentPaletteTable[4 * static_cast<std::size_t>(s)];
                const std::uint32_t old = LoadPixel(out);
                std::uint32_t pixel = 0;
                for (int shift = 0; shift < 32; shift += 8) pixel |= (((old >> shift) & 0xFF) * scale / 256) << shift;
                StorePixel(out, pixel);
                out += 4;
            }
        };
        DrawCoded(source, target, frame, x, y, scaled);
    }
}

void BlitDc6Page(const Dc6File& source, DibBitmap& target, int page) {
    if (page < 0 || page >= source.GetPageCount()) return;
    const Dc6Page& record = source.GetPage(page);
    // Positions in 64 bits: frames past the target's edges draw nothing anyway.
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t rowHeight = 0;
    for (int n = record.first; n <= record.last; ++n) {
        const Dc6FrameHeader h = source.GetFrameHeader(n);
        if (x < target.Width() && y < target.Height())
            BlitDc6Frame(source, target, n, static_cast<int>(x), static_cast<int>(y));
        if (x == 0) rowHeight = h.height;
        if (h.width < BlockSide) {
            y += rowHeight;
            x = 0;
        } else {
            x += h.width;
        }
    }
}

}  // namespace kq
