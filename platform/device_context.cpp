/*
 * Draws pixel rectangles and solid fills into a selected surface, converting between palette
 * indexes and 32-bit colours. StretchDib and CopyDib both pack their arguments into a DrawJob for
 * Draw, which clips the destination, maps each of its columns and rows to source positions and
 * then writes pixel by pixel. The context's colour table gives 8-bit pixels their colours and is
 * searched for the nearest entry when the target is 8-bit. It changes only in RealizePalette, so
 * selecting a palette has no effect on drawing until then.
 */
#include "platform/device_context.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace kq {

namespace {

constexpr std::uint32_t RgbMask = 0x00FFFFFF;

// Copying bytes avoids any alignment demand on p; the value is in the machine's own byte order.
std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

ColorTable GreyRamp() {
    ColorTable colors{};
    for (std::uint32_t i = 0; i < PaletteSize; ++i) colors[i] = (i << 16) | (i << 8) | i;
    return colors;
}

// An area in wide integers: inclusive rectangles of int reach 2^32 pixels.
struct Area {
    long long left, top, width, height;
};

// Both edges belong to the rectangle, so left 2 and right 5 give a width of 4. A reversed
// rectangle gives zero or less, which Draw refuses.
Area AreaOf(const Rect& r) {
    return {r.left, r.top, static_cast<long long>(r.right) - r.left + 1,
            static_cast<long long>(r.bottom) - r.top + 1};
}

// floor(i * num / den) for 0 <= i <= den and num, den at most 2^32, without
// the product overflowing.
long long ScaleDown(std::uint64_t i, std::uint64_t num, std::uint64_t den) {
    // Splitting num into quotient and remainder keeps both products within 64 bits. For i = 3, num
    // = 10, den = 4 this is 3 * 2 + 3 * 2 / 4 = 7, the floor of 30 / 4.
    return static_cast<long long>(i * (num / den) + i * (num % den) / den);
}

// Source positions [first, last) that one destination position takes; empty
// when they all lie outside the source.
struct Span {
    int first = 0, last = 0;
};

// For each destination position from clipFirst to clipLast: the one nearest
// source position, or with `average` every source position under it.
void MapAxis(CountedVector<Span>& out, long long destStart, long long destLength, long long clipFirst,
             long long clipLast, long long srcStart, long long srcLength, int srcLimit, bool average) {
    // Entry 0 belongs to clipFirst, not to destStart, so callers index by the distance from the
    // clipped edge. Scaling 10 source positions to 4 takes 0, 2, 5 and 7, or with averaging the
    // ranges 0-2, 2-5, 5-7 and 7-10, ends excluded.
    out.clear();
    out.reserve(static_cast<std::size_t>(clipLast - clipFirst + 1));
    const auto num = static_cast<std::uint64_t>(srcLength);
    const auto den = static_cast<std::uint64_t>(destLength);
    for (long long d = clipFirst; d <= clipLast; ++d) {
        const auto i = static_cast<std::uint64_t>(d - destStart);
        long long first = srcStart + ScaleDown(i, num, den);
        long long last = average ? srcStart + ScaleDown(i + 1, num, den) : first + 1;
        last = std::max(last, first + 1);
        // Clamping comes after scaling, so a source area reaching outside the bitmap keeps its
        // proportions and only loses the positions that do not exist.
        first = std::max(first, 0LL);
        last = std::min(last, static_cast<long long>(srcLimit));
        out.push_back(first < last ? Span{static_cast<int>(first), static_cast<int>(last)} : Span{});
    }
}

// The last row counts only its pixels, not its padding, so a buffer that ends right after them is
// not read past its end. Needs a height of at least 1.
std::size_t BytesSpanned(const PixelSource& s) {
    return static_cast<std::size_t>(s.height - 1) * static_cast<std::size_t>(s.stride) +
           static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.bitsPerPixel / 8);
}

bool Overlap(const PixelSource& a, const PixelSource& b) {
    // std::less orders pointers into unrelated buffers, which the plain operator does not
    // guarantee. Surfaces that interleave within the same rows count as overlapping too, which
    // costs only a copy.
    std::less<const std::uint8_t*> before;
    return before(a.bits, b.bits + BytesSpanned(b)) && before(b.bits, a.bits + BytesSpanned(a));
}

// Remembers the last lookup: runs of one colour are the common case.
class NearestCache {
public:
    // Keeps a reference, so the table must outlive the cache and stay unchanged while it is used.
    explicit NearestCache(const ColorTable& colors) : colors_(colors) {}
    std::uint8_t operator()(std::uint32_t pixel) {
        // The flag is needed because 0 is a real colour and cannot mark an empty cache.
        if (!valid_ || pixel != pixel_) {
            pixel_ = pixel;
            index_ = static_cast<std::uint8_t>(NearestColorIndex(colors_, pixel));
            valid_ = true;
        }
        return index_;
    }

private:
    const ColorTable& colors_;
    bool valid_ = false;
    std::uint32_t pixel_ = 0;
    std::uint8_t index_ = 0;
};

}  // namespace

// Compares squared distances in red, green and blue and ignores the top byte. The largest possible
// distance, 3 * 255 * 255 = 195075, fits an int.
int NearestColorIndex(const ColorTable& colors, std::uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < PaletteSize; ++i) {
        const int dr = static_cast<int>((colors[i] >> 16) & 0xFF) - red;
        const int dg = static_cast<int>((colors[i] >> 8) & 0xFF) - green;
        const int db = static_cast<int>(colors[i] & 0xFF) - blue;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison makes the lowest index win among equal distances.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

DeviceContext::DeviceContext() : colors_(GreyRamp()) {}

// Captures the canvas's pixel pointer and size at this moment; a later resize is not noticed.
DeviceContext::DeviceContext(Canvas& canvas) : surface_(canvas.Surface()), colors_(GreyRamp()) {}

// The surface and the text and background colours are not carried over, so a surface must be
// selected before the new context can draw.
DeviceContext DeviceContext::CompatibleWith(const DeviceContext& other) {
    DeviceContext dc;
    dc.palette_ = other.palette_;
    dc.colors_ = other.colors_;
    dc.stretchMode_ = other.stretchMode_;
    return dc;
}

PixelSurface DeviceContext::SelectSurface(const PixelSurface& surface) {
    PixelSurface previous = surface_;
    surface_ = surface;
    return previous;
}

// Only the pointer is kept, so the palette must stay alive while it is selected.
const LogicalPalette* DeviceContext::SelectPalette(const LogicalPalette* palette) {
    const LogicalPalette* previous = palette_;
    palette_ = palette;
    return previous;
}

int DeviceContext::RealizePalette() {
    if (!palette_) return 0;
    // Copies the colours, so later changes to the palette need another call. Without a palette,
    // the colours realized before stay in force.
    for (int i = 0; i < PaletteSize; ++i) colors_[i] = palette_->colors[i] & RgbMask;
    return PaletteSize;
}

int DeviceContext::SetStretchBltMode(int mode) {
    // An unknown mode returns 0 and leaves the current one in place.
    if (mode != StretchColorOnColor && mode != StretchHalftone) return 0;
    const int previous = stretchMode_;
    stretchMode_ = mode;
    return previous;
}

ColorRef DeviceContext::SetBkColor(ColorRef color) { return std::exchange(backgroundColor_, color); }

ColorRef DeviceContext::SetTextColor(ColorRef color) { return std::exchange(textColor_, color); }

namespace {

// Holds references to the context's surface and colours, so a job is meant to last only for one
// call of Draw.
struct DrawJob {
    const PixelSurface& target;
    const ColorTable& colors;
    Area destination;
    Area sourceArea;
    PixelSource source;
    bool halftone;
};

void Draw(const DrawJob& job) {
    const PixelSurface& target = job.target;
    const Area& dst = job.destination;
    const Area& src = job.sourceArea;
    // Has to come before the overlap test, whose size calculation needs positive heights and
    // widths.
    if (!UsableSurface(target) || !UsableSurface(job.source)) return;
    if (dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0) return;
    // Only the loop limits are clipped. The scale still uses the full destination, so a partly
    // hidden picture is cut off rather than squeezed.
    const long long x0 = std::max(dst.left, 0LL);
    const long long x1 = std::min(dst.left + dst.width - 1, static_cast<long long>(target.width) - 1);
    const long long y0 = std::max(dst.top, 0LL);
    const long long y1 = std::min(dst.top + dst.height - 1, static_cast<long long>(target.height) - 1);
    if (x0 > x1 || y0 > y1) return;

    // Drawing pixel memory onto itself reads a copy, so no pixel is read
    // after it has been overwritten.
    PixelSource from = job.source;
    // Declared outside the branch because from.bits may point into it until drawing ends.
    CountedVector<std::uint8_t> copy;
    if (Overlap(from, target)) {
        copy.assign(from.bits, from.bits + BytesSpanned(from));
        from.bits = copy.data();
    }

    // Decided for each axis separately: a picture made narrower but taller averages its columns
    // and repeats its rows.
    const bool averageX = job.halftone && src.width > dst.width;
    const bool averageY = job.halftone && src.height > dst.height;
    CountedVector<Span> columns, rows;
    MapAxis(columns, dst.left, dst.width, x0, x1, src.left, src.width, from.width, averageX);
    MapAxis(rows, dst.top, dst.height, y0, y1, src.top, src.height, from.height, averageY);

    const bool fromIndexes = from.bitsPerPixel == 8;
    const bool toIndexes = target.bitsPerPixel == 8;
    NearestCache nearest(job.colors);
    auto colorAt = [&](const std::uint8_t* row, int x) {
        // Table entries were masked when they were set, so only direct pixels need it here.
        return fromIndexes ? job.colors[row[x]] : Load32(row + 4 * static_cast<std::size_t>(x)) & RgbMask;
    };
    auto put = [&](std::uint8_t* row, long long x, std::uint32_t pixel) {
        if (toIndexes)
            row[x] = nearest(pixel);
        else
            Store32(row + 4 * x, pixel);
    };

    for (long long y = y0; y <= y1; ++y) {
        const Span rs = rows[static_cast<std::size_t>(y - y0)];
        // An empty span means that the source has nothing here, and the target keeps its pixels.
        if (rs.first == rs.last) continue;
        std::uint8_t* out =
            target.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.stride);
        for (long long x = x0; x <= x1; ++x) {
            const Span cs = columns[static_cast<std::size_t>(x - x0)];
            if (cs.first == cs.last) continue;
            if (!averageX && !averageY) {
                const std::uint8_t* in =
                    from.bits + static_cast<std::size_t>(rs.first) * static_cast<std::size_t>(from.stride);
                // Indexes are copied as they are, without a colour search, which could pick a
                // different entry of the same colour.
                if (fromIndexes && toIndexes)
                    out[x] = in[cs.first];
                else
                    put(out, x, colorAt(in, cs.first));
                continue;
            }
            std::uint32_t red = 0, green = 0, blue = 0, count = 0;
            for (int sy = rs.first; sy < rs.last; ++sy) {
                const std::uint8_t* in =
                    from.bits + static_cast<std::size_t>(sy) * static_cast<std::size_t>(from.stride);
                for (int sx = cs.first; sx < cs.last; ++sx) {
                    const std::uint32_t c = colorAt(in, sx);
                    red += (c >> 16) & 0xFF;
                    green += (c >> 8) & 0xFF;
                    blue += c & 0xFF;
                    ++count;
                }
            }
            // Adding half the count rounds to nearest: 10 and 11 give (21 + 1) / 2 = 11. The count
            // is at least 1, because empty spans were skipped above.
            const std::uint32_t half = count / 2;
            put(out, x,
                (((red + half) / count) << 16) | (((green + half) / count) << 8) | ((blue + half) / count));
        }
    }
}

}  // namespace

void DeviceContext::StretchDib(const Rect& destination, const Rect& sourceArea, const PixelSource& source) {
    Draw({surface_, colors_, AreaOf(destination), AreaOf(sourceArea), source, stretchMode_ == StretchHalftone});
}

void DeviceContext::CopyDib(int x, int y, const PixelSource& source) {
    const Area whole{0, 0, source.width, source.height};
    // Source and destination have the same size, so each pixel maps to exactly one and halftone
    // would change nothing.
    Draw({surface_, colors_, Area{x, y, source.width, source.height}, whole, source, false});
}

void DeviceContext::FillRect(const Rect& inclusive, ColorRef color) {
    if (!UsableSurface(surface_)) return;
    const Area area = AreaOf(inclusive);
    const long long x0 = std::max(area.left, 0LL);
    const long long x1 = std::min(area.left + area.width - 1, static_cast<long long>(surface_.width) - 1);
    const long long y0 = std::max(area.top, 0LL);
    const long long y1 = std::min(area.top + area.height - 1, static_cast<long long>(surface_.height) - 1);
    if (x0 > x1 || y0 > y1) return;
    const std::uint32_t pixel = ColorRefToPixel(color);
    // Searched once for the whole fill, since every pixel gets the same colour.
    const auto index = static_cast<std::uint8_t>(NearestColorIndex(colors_, pixel));
    for (long long y = y0; y <= y1; ++y) {
        std::uint8_t* row =
            surface_.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface_.stride);
        if (surface_.bitsPerPixel == 8) {
            // Both ends are inclusive, hence the added 1; an 8-bit pixel is one byte, so the count
            // is also the byte length.
            std::memset(row + x0, index, static_cast<std::size_t>(x1 - x0 + 1));
        } else {
            for (long long x = x0; x <= x1; ++x) Store32(row + 4 * x, pixel);
        }
    }
}

}  // namespace kq
