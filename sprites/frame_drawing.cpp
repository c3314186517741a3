#include "sprites/frame_drawing.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

template <std::size_t N>
void CopyFixed(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, N);
}

// Row n: its first n bytes 0xFF, the rest 0.
constexpr auto RunMasks = [] {
    std::array<std::array<std::uint8_t, 16>, 17> masks{};
    for (std::size_t n = 0; n < masks.size(); ++n)
        for (std::size_t i = 0; i < n; ++i) masks[n][i] = 0xFF;
    return masks;
}();

// The bytes of `from` where the mask is set, the old bytes of `to` elsewhere.
void MergeWord(std::uint8_t* to, const std::uint8_t* from, const std::uint8_t* mask) {
    std::uint64_t old, run, keep;
    std::memcpy(&old, to, 8);
    std::memcpy(&run, from, 8);
    std::memcpy(&keep, mask, 8);
    const std::uint64_t merged = (old & ~keep) | (run & keep);
    std::memcpy(to, &merged, 8);
}

// Bytes both sides must hold for MergeRun of n bytes.
std::size_t MergeRoom(std::size_t n) { return (n & ~std::size_t{15}) + 16; }

// Copies a run of n indexes sixteen at a time, the last part through a mask,
// so that a short run takes no branch on its length (runs in sprites are
// short and of every length: a copy that picks its path by length
// mispredicts on most of them). The bytes after the run up to MergeRoom(n)
// are read and written back unchanged.
void MergeRun(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) CopyFixed<16>(to + i, from + i);
    const std::uint8_t* mask = RunMasks[n - i].data();
    MergeWord(to + i, from + i, mask);
    MergeWord(to + i + 8, from + i + 8, mask + 8);
}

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
        } else if (code <= end - p && column >= 0 && column + code <= targetWidth) {
            // The usual run: whole in the codes and in the row.
            put(rowBits, static_cast<std::size_t>(column), std::span<const std::uint8_t>(p, code));
            p += code;
            column += code;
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
        // Runs near the end of the codes or of the image are copied exactly.
        const Run codes = source.GetFrameCodes(frame);
        const std::uint8_t* const codesEnd = codes.data() + codes.size();
        const std::uint8_t* const imageEnd = target.Bits() + target.ImageSize();
        auto copy = [codesEnd, imageEnd](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* const to = row + column;
            const auto room = static_cast<std::ptrdiff_t>(MergeRoom(run.size()));
            if (codesEnd - run.data() >= room && imageEnd - to >= room)
                MergeRun(to, run.data(), run.size());
            else
                std::memcpy(to, run.data(), run.size());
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
