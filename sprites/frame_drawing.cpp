/*
 * Draws decoded frames into 8-bit or 32-bit rows. The public Blit functions differ only in pixel
 * rule, lookup and instruction set; they meet in Blit, which checks the frame's box against the
 * target before the frame is decoded and passed to DrawFrame. DrawFrame takes the dense rows when
 * the frame has them and the rule is not blending, otherwise the spans. Spans go to the span
 * copiers for 8-bit plain and mapped drawing, and to the loops here for 32 bits and for blending.
 * Page drawing places frames one after another through the same path.
 */
#include "sprites/frame_drawing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "sprites/dense_blit.h"
#include "sprites/span_copy.h"

namespace kq {

namespace {

constexpr std::int32_t BlockSide = 256;
constexpr std::uint32_t PixelColorBits = 0x00FFFFFF;

// The palette entries a 32-bit target's pixels come from.
const std::uint8_t* ColorsOf(const PixelRows& target) {
    return target.colors ? target.colors : GreyPaletteEntries().data();
}

// The pixel value of an index in the palette entries; the entry's extra byte
// is not part of a pixel.
std::uint32_t PixelOf(const std::uint8_t* colors, std::uint8_t index) {
    return LoadLe32(colors + 4 * static_cast<std::size_t>(index)) & PixelColorBits;
}

// Goes through memcpy because PixelRows promises no alignment for its rows.
std::uint32_t LoadPixel(const std::uint8_t* at) {
    std::uint32_t pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    return pixel;
}

void StorePixel(std::uint8_t* at, std::uint32_t pixel) { std::memcpy(at, &pixel, sizeof pixel); }

// The frame's spans placed at (x, y) in the target, or nothing to draw: an
// unusable target, a frame of no size, or one whose box misses the target.
// Runs past the frame's width are drawn as the codes give them.
bool Meets(std::int32_t width, std::int32_t height, const PixelRows& target, int x, int y) {
    if (!target.bits || (target.bitsPerPixel != 8 && target.bitsPerPixel != 32)) return false;
    const std::int64_t left = x;
    const std::int64_t bottom = static_cast<std::int64_t>(y) + height;
    // Touching edges do not count as meeting: a frame 10 wide at x = -10 ends at column 0 and is
    // skipped, while at x = -9 its last column shows.
    return width > 0 && height > 0 && left < target.width && left + width > 0 && y < target.height && bottom > 0;
}

void PlaceSpans(const FrameToDraw& frame, const PixelRows& target, int x, int y, SpanDraw& draw) {
    const std::int64_t left = x;
    const std::int64_t bottom = static_cast<std::int64_t>(y) + frame.height;
    const Dc6FrameSpans& spans = frame.prepared->spans;
    draw.spans = spans.spans;
    draw.source = frame.codes;
    draw.bits = target.bits;
    draw.stride = target.stride;
    draw.x = left;
    draw.y = y;
    draw.width = target.width;
    draw.height = target.height;
    // Uses the columns the spans really cover, not the frame's width, since runs may pass that
    // width. With x = -3, minColumn 3 and maxEnd 20 the pixels cover columns 0 to 16, so a target
    // 17 wide needs no clipping at the sides although the frame's box starts outside.
    draw.clip =
        !(y >= 0 && bottom <= target.height && left + spans.minColumn >= 0 && left + spans.maxEnd <= target.width);
}

using Run = std::span<const std::uint8_t>;

// Hands every visible part of a span to `put` (row start, first column, the
// indexes), clipped to the target; spans run in bands, the bottom band first
// (Dc6SpanBandRows), so one far enough above the target ends the frame.
template <class Put>
void ForEachVisibleRun(const SpanDraw& d, Put put) {
    for (const Dc6Span& s : d.spans) {
        const std::int64_t row = d.y + s.row;
        // Not a reason to stop: the bottom bands come first, so later spans may still be visible.
        if (row >= d.height) continue;
        if (row < 0) {
            // Rows within a band differ by less than Dc6SpanBandRows, so a span this far up has
            // its whole band above the target, and the bands after it lie higher still. A row only
            // slightly above the top may share its band with visible ones and is just skipped.
            if (row <= -Dc6SpanBandRows) break;
            continue;
        }
        const std::int64_t start = d.x + s.column;
        // A span of 10 starting at column -3 in a target 5 wide gives from 0 and to 5: five
        // indexes, read from the span's fourth on.
        const std::int64_t from = std::max<std::int64_t>(start, 0);
        const std::int64_t to = std::min<std::int64_t>(start + s.length, d.width);
        if (from < to)
            put(d.bits + d.stride * static_cast<std::size_t>(row), static_cast<std::size_t>(from),
                Run(d.source + s.source + (from - start), static_cast<std::size_t>(to - from)));
    }
}

// The 32-bit pixel of every index under the rule (plain or mapped).
std::array<std::uint32_t, 256> PixelTable(PixelRule rule, const std::uint8_t* lookup, const std::uint8_t* colors) {
    std::array<std::uint32_t, 256> table;
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = PixelOf(colors, rule == PixelRule::Mapped ? lookup[i] : static_cast<std::uint8_t>(i));
    return table;
}

void Draw32(const SpanDraw& draw, PixelRule rule, const std::uint8_t* lookup, const std::uint8_t* colors) {
    if (rule != PixelRule::Blended) {
        const std::array<std::uint32_t, 256> table = PixelTable(rule, lookup, colors);
        return ForEachVisibleRun(draw, [&table](std::uint8_t* row, std::size_t column, Run run) {
            std::uint8_t* out = row + 4 * column;
            for (std::uint8_t s : run) {
                StorePixel(out, table[s]);
                out += 4;
            }
        });
    }
    // Darkens the old pixel by the blue byte of the source index's entry.
    ForEachVisibleRun(draw, [colors](std::uint8_t* row, std::size_t column, Run run) {
        std::uint8_t* out = row + 4 * column;
        for (std::uint8_t s : run) {
            const std::uint32_t scale = colors[4 * static_cast<std::size_t>(s)];
            const std::uint32_t old = LoadPixel(out);
            std::uint32_t pixel = 0;
            // Each byte is scaled by itself and rounded down: 0x00804020 with scale 128 becomes
            // 0x00402010. Scale 0 gives black, and even 255 turns a byte of 255 into 254.
            for (int shift = 0; shift < 32; shift += 8) pixel |= (((old >> shift) & 0xFF) * scale / 256) << shift;
            StorePixel(out, pixel);
            out += 4;
        }
    });
}

// The index already in the target picks the row of the table: 5 drawn over 2 reads entry 2 * 256 +
// 5 = 517. The result depends on the old pixel, so drawing a pixel twice would blend it twice.
void Blended8(const SpanDraw& draw, const std::uint8_t* table) {
    ForEachVisibleRun(draw, [table](std::uint8_t* row, std::size_t column, Run run) {
        std::uint8_t* out = row + column;
        for (std::uint8_t s : run) {
            *out = table[256 * static_cast<std::size_t>(*out) + s];
            ++out;
        }
    });
}

// An unusable bitmap arrives here as rows with null bits, which Meets refuses.
void Blit(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y, PixelRule rule,
          const std::uint8_t* lookup, PaletteEntries colors) {
    const PixelRows rows = RowsOf(target, colors);
    // A frame that misses the target is not decoded: none of its codes is read.
    const Dc6FrameHeader h = source.GetFrameHeader(frame);
    if (!Meets(h.width, h.height, rows, x, y)) return;
    DrawFrame(isa, FrameOf(source, frame), rows, x, y, rule, lookup);
}

}  // namespace

// The result only points at the bitmap's pixels and the palette entries, so both must outlive its
// use.
PixelRows RowsOf(DibBitmap& target, PaletteEntries colors) {
    if (!target.Valid()) return {};
    return {target.Bits(), static_cast<std::size_t>(target.Stride()), target.Width(), target.Height(),
            target.BitsPerPixel(), colors.data()};
}

FrameToDraw FrameOf(const Dc6File& source, int frame) {
    const Dc6FrameHeader h = source.GetFrameHeader(frame);
    if (h.width <= 0 || h.height <= 0) return {};
    return {h.width, h.height, source.GetFrameCodes(frame).data(), &source.GetPreparedFrame(frame)};
}

// Tests the placement itself because callers may come here without Blit. lookup may be null only
// for Index and for 32-bit blending; the other rules read through it.
void DrawFrame(BlitIsa isa, const FrameToDraw& frame, const PixelRows& target, int x, int y, PixelRule rule,
               const std::uint8_t* lookup) {
    if (!frame.prepared || !Meets(frame.width, frame.height, target, x, y)) return;
    // Dense drawing may write a byte twice where blocks overlap, which is harmless for plain and
    // mapped pixels but would blend twice, so blending keeps to spans.
    if (frame.prepared->dense && rule != PixelRule::Blended) {
        const DenseDraw dense{&frame.prepared->rows, frame.height, target.bits, target.stride,
                              x,                     y,            target.width, target.height};
        // The temporary table lives until the end of this full expression, so its pointer holds
        // for the whole call.
        if (target.bitsPerPixel == 32) return CopyDense32(isa, dense, PixelTable(rule, lookup, ColorsOf(target)).data());
        if (rule == PixelRule::Mapped) return MapDense8(isa, dense, lookup);
        return CopyDense8(isa, dense);
    }
    SpanDraw draw;
    PlaceSpans(frame, target, x, y, draw);
    if (target.bitsPerPixel != 8) return Draw32(draw, rule, lookup, ColorsOf(target));
    switch (rule) {
        case PixelRule::Index: return CopySpans8(isa, draw);
        case PixelRule::Mapped: return MapSpans8(isa, draw, lookup);
        case PixelRule::Blended: return Blended8(draw, lookup);
    }
}

void BlitDc6Frame(const Dc6File& source, DibBitmap& target, int frame, int x, int y, PaletteEntries colors) {
    Blit(ActiveBlitIsa(), source, target, frame, x, y, PixelRule::Index, nullptr, colors);
}

void BlitDc6FrameMapped(const Dc6File& source, DibBitmap& target, int frame, int x, int y, ColorMap map,
                        PaletteEntries colors) {
    Blit(ActiveBlitIsa(), source, target, frame, x, y, PixelRule::Mapped, map.data(), colors);
}

void BlitDc6FrameBlended(const Dc6File& source, DibBitmap& target, int frame, int x, int y, BlendTable table,
                         PaletteEntries colors) {
    Blit(ActiveBlitIsa(), source, target, frame, x, y, PixelRule::Blended, table.data(), colors);
}

void BlitDc6FrameWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                      PaletteEntries colors) {
    Blit(isa, source, target, frame, x, y, PixelRule::Index, nullptr, colors);
}

void BlitDc6FrameMappedWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                            ColorMap map, PaletteEntries colors) {
    Blit(isa, source, target, frame, x, y, PixelRule::Mapped, map.data(), colors);
}

void BlitDc6FrameBlendedWith(BlitIsa isa, const Dc6File& source, DibBitmap& target, int frame, int x, int y,
                             BlendTable table, PaletteEntries colors) {
    Blit(isa, source, target, frame, x, y, PixelRule::Blended, table.data(), colors);
}

void BlitDc6Page(const Dc6File& source, DibBitmap& target, int page, PaletteEntries colors) {
    if (page < 0 || page >= source.GetPageCount()) return;
    const Dc6Page& record = source.GetPage(page);
    // Positions in 64 bits: frames past the target's edges draw nothing anyway.
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t rowHeight = 0;
    for (int n = record.first; n <= record.last; ++n) {
        const Dc6FrameHeader h = source.GetFrameHeader(n);
        // The 64-bit positions are narrowed to int only once they are known to be below the
        // target's size.
        if (x < target.Width() && y < target.Height())
            BlitDc6Frame(source, target, n, static_cast<int>(x), static_cast<int>(y), colors);
        // The first frame of a row alone sets how far down the next row starts.
        if (x == 0) rowHeight = h.height;
        // Frames 256, 256 and 88 wide go to x = 0, 256 and 512; the 88 closes the row, and the
        // next frame starts at x = 0, lower by the row's height.
        if (h.width < BlockSide) {
            y += rowHeight;
            x = 0;
        } else {
            x += h.width;
        }
    }
}

}  // namespace kq
