/*
 * Draws the decoded spans of DC6 frames into 8-bit or 32-bit bitmaps, plainly, through a colour
 * map or blended with what is there. Each draw first has PlaceSpans check the target and fill a
 * SpanDraw with pointers, position and limits. Plain and mapped 8-bit draws then go to the span
 * copiers for the chosen instruction set, while the rest pass through ForEachVisibleRun, which
 * clips each span and hands it to a small per-run writer. The 32-bit paths read
 * CurrentPaletteTable at draw time, so a palette change shows only after redrawing.
 */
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

// Pixels are moved with memcpy because a byte pointer may not be read as a 32-bit integer without
// breaking the aliasing and alignment rules.
std::uint32_t LoadPixel(const std::uint8_t* at) {
    std::uint32_t pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    return pixel;
}

void StorePixel(std::uint8_t* at, std::uint32_t pixel) { std::memcpy(at, &pixel, sizeof pixel); }

// The frame's spans placed at (x, y) in the target, or nothing to draw: an
// unusable target, a frame of no size, or one whose box misses the target.
// Runs past the frame's width are drawn as the codes give them.
bool PlaceSpans(const Dc6File& source, DibBitmap& target, int frame, int x, int y, SpanDraw& draw) {
    if (!target.Valid() || (target.BitsPerPixel() != 8 && target.BitsPerPixel() != 32)) return false;
    const Dc6FrameHeader h = source.GetFrameHeader(frame);
    const std::int64_t targetWidth = target.Width();
    const std::int64_t targetHeight = target.Height();
    // Edges are computed in 64 bits, since a position near the int limit plus the frame's size
    // would overflow an int.
    const std::int64_t left = x;
    const std::int64_t bottom = static_cast<std::int64_t>(y) + h.height;
    if (h.width <= 0 || h.height <= 0 || left >= targetWidth || left + h.width <= 0 || y >= targetHeight ||
        bottom <= 0)
        return false;
    const Dc6FrameSpans& spans = source.GetFrameSpans(frame);
    // The draw only borrows the frame's spans and codes and the target's bits, so source and
    // target must outlive it and stay unchanged while it is used.
    draw.spans = spans.spans;
    draw.source = source.GetFrameCodes(frame).data();
    draw.bits = target.Bits();
    draw.stride = static_cast<std::size_t>(target.Stride());
    draw.x = left;
    draw.y = y;
    draw.width = targetWidth;
    draw.height = targetHeight;
    // Clipping can be skipped only if every row and every run lies inside the target. The columns
    // are tested with the spans' real extent rather than the header's width, because runs may
    // reach past that width and would otherwise be written outside the row.
    draw.clip = !(y >= 0 && bottom <= targetHeight && left + spans.minColumn >= 0 && left + spans.maxEnd <= targetWidth);
    return true;
}

// Hands every visible part of a span to `put` (row start, first column, the
// indexes), clipped to the target; spans run bottom row first.
template <class Put>
void ForEachVisibleRun(const SpanDraw& d, Put put) {
    for (const Dc6Span& s : d.spans) {
        const std::int64_t row = d.y + s.row;
        // Rows come in decreasing order, so one below the target is merely skipped as later ones
        // may still be visible, while one above it ends the loop.
        if (row >= d.height) continue;
        if (row < 0) break;
        const std::int64_t start = d.x + s.column;
        // A span of 10 pixels starting at column -3 is cut to columns 0 to 7, end excluded, and
        // its source is advanced by 3 so the remaining indexes keep their places.
        const std::int64_t from = std::max<std::int64_t>(start, 0);
        const std::int64_t to = std::min<std::int64_t>(start + s.length, d.width);
        if (from < to)
            put(d.bits + d.stride * static_cast<std::size_t>(row), static_cast<std::size_t>(from),
                std::span<const std::uint8_t>(d.source + s.source + (from - start), static_cast<std::size_t>(to - from)));
    }
}

template <class Put>
void DrawSpans(const Dc6File& source, DibBitmap& target, int frame, int x, int y, Put put) {
    SpanDraw draw;
    if (PlaceSpans(source, target, frame, x, y, draw)) ForEachVisibleRun(draw, put);
}

bool EightBit(const DibBitmap& target) { return target.BitsPerPixel() == 8; }

using Run = std::span<const std::uint8_t>;

}  // namespace

void BlitDc6Frame(const Dc6File& source, DibBitmap& target, int frame, int x, int y) {
    BlitDc6FrameWith(DetectedBlitIsa(), source, target, frame, x, y);
}

void BlitDc6FrameWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y) {
    SpanDraw draw;
    if (!PlaceSpans(source, target, frame, x, y, draw)) return;
    if (EightBit(target)) {
        CopySpans8(isa, draw);
    } else {
        // The instruction set plays no part here: 32-bit targets are written one pixel at a time,
        // each index looked up in the current palette.
        ForEachVisibleRun(draw, [](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + 4 * column;
            for (std::uint8_t s : run) {
                StorePixel(out, PixelOf(s));
                out += 4;
            }
        });
    }
}

void BlitDc6FrameMapped(const Dc6File& source, DibBitmap& target, int frame, int x, int y, ColorMap map) {
    BlitDc6FrameMappedWith(DetectedBlitIsa(), source, target, frame, x, y, map);
}

void BlitDc6FrameMappedWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                            ColorMap map) {
    SpanDraw draw;
    if (!PlaceSpans(source, target, frame, x, y, draw)) return;
    if (EightBit(target)) {
        MapSpans8(isa, draw, map.data());
    } else {
        // The map is applied before the palette lookup, so the colour drawn is that of the mapped
        // index.
        ForEachVisibleRun(draw, [map](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + 4 * column;
            for (std::uint8_t s : run) {
                StorePixel(out, PixelOf(map[s]));
                out += 4;
            }
        });
    }
}

void BlitDc6FrameBlended(const Dc6File& source, DibBitmap& target, int frame, int x, int y, BlendTable table) {
    // A bitmap whose creation failed has depth 0 and takes the 32-bit branch, where PlaceSpans
    // turns it away before a pixel is touched.
    if (EightBit(target)) {
        auto blended = [table](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + column;
            // The old pixel picks the row of 256 entries and the source index the column: index 5
            // over index 2 reads table[517].
            for (std::uint8_t s : run) {
                *out = table[256 * static_cast<std::size_t>(*out) + s];
                ++out;
            }
        };
        DrawSpans(source, target, frame, x, y, blended);
    } else {
        // Darkens the old pixel by the blue byte of the source index's entry.
        auto scaled = [](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + 4 * column;
            for (std::uint8_t s : run) {
                const std::uint32_t scale = CurrentPaletteTable[4 * static_cast<std::size_t>(s)];
                const std::uint32_t old = LoadPixel(out);
                std::uint32_t pixel = 0;
                // The four bytes are scaled separately so that none carries into its neighbour. An
                // old byte of 200 with scale 128 becomes 200 * 128 / 256 = 100; even scale 255
                // darkens slightly, giving 199.
                for (int shift = 0; shift < 32; shift += 8) pixel |= (((old >> shift) & 0xFF) * scale / 256) << shift;
                StorePixel(out, pixel);
                out += 4;
            }
        };
        DrawSpans(source, target, frame, x, y, scaled);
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
        // The test also keeps the casts to int in range, since x and y never go negative and here
        // lie below the target's int size.
        if (x < target.Width() && y < target.Height())
            BlitDc6Frame(source, target, n, static_cast<int>(x), static_cast<int>(y));
        // The first frame of a row sets the height for the whole row; heights of the frames after
        // it do not move the next row.
        if (x == 0) rowHeight = h.height;
        // Widths 256, 256 and 100 are placed at x = 0, 256 and 512; the third is narrower than a
        // block, so the next frame starts at x = 0, one row height lower.
        if (h.width < BlockSide) {
            y += rowHeight;
            x = 0;
        } else {
            x += h.width;
        }
    }
}

}  // namespace kq
