/*
 * Draws single-byte text onto 8-bit or 32-bit pixels in a frame that may be turned about the
 * reference point. The constructor fixes the turn, the ink pixel and, for 8-bit surfaces, the
 * palette index. Filling and drawing then share these and can be called independently. Each glyph
 * goes from a pen position to an image, cached when upright and rendered anew when turned, and a
 * common clipped copy puts it on the surface. An unusable surface is replaced by an empty one,
 * which turns both operations into no-ops.
 */
#include "platform/text_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/font.h"
#include "platform/text_renderer.h"

namespace kq {

// The double remainder brings negative angles into 0 to 3599: -900 becomes 2700 and so gives {0,
// -1}. Other angles go through radians, 1800 tenths being pi.
Turn TurnOf(int escapement) {
    const int tenths = (escapement % 3600 + 3600) % 3600;
    switch (tenths) {
        case 0: return {1, 0};
        case 900: return {0, 1};
        case 1800: return {-1, 0};
        case 2700: return {0, -1};
        default: break;
    }
    const double radians = tenths * std::numbers::pi / 1800.0;
    return {std::cos(radians), std::sin(radians)};
}

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero: -1 gives -1, -64 gives
// -1 and -65 gives -2. This keeps the remainder in 0 to 63 left of and above the surface too.
long long FloorDiv64(long long v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }

}  // namespace

// A glyph image with its first pixel's place on the surface.
struct TextPainter::Placed {
    const GlyphImage& image;
    long long x;
    long long y;
};

TextPainter::TextPainter(const PixelSurface& surface, const ColorTable& colors, const Font& font, int x, int y,
                         ColorRef textColor)
    : surface_(UsableSurface(surface) ? surface : PixelSurface{}),
      colors_(colors),
      font_(font),
      x_(x),
      y_(y),
      pixel_(ColorRefToPixel(textColor)) {
    const Turn turn = TurnOf(font.Request().escapement);
    cosine_ = turn.cosine;
    sine_ = turn.sine;
    // The exact comparison works because TurnOf returns literal 1 and 0 for upright text.
    turned_ = !(cosine_ == 1 && sine_ == 0);
    if (surface_.bits && surface_.bitsPerPixel == 8) index_ = NearestColorIndex(colors_, pixel_);
}

void TextPainter::FillCell(long long width, ColorRef background) {
    if (!surface_.bits || width <= 0) return;
    const double height = font_.Height();
    // Corners of the cell: along the baseline is (cos, -sin) on the surface,
    // across it towards the descent (sin, cos).
    const double ux = cosine_, uy = -sine_, vx = sine_, vy = cosine_;
    const double w = static_cast<double>(width);
    // The four corners bound the turned cell. With a quarter turn (cosine 0, sine 1) the baseline
    // runs up the surface and the cell's height extends to the right.
    const double xs[4] = {x_, x_ + w * ux, x_ + height * vx, x_ + w * ux + height * vx};
    const double ys[4] = {y_, y_ + w * uy, y_ + height * vy, y_ + w * uy + height * vy};
    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    // Clipping the bounding box here keeps the loops inside the surface's memory. The far bounds
    // are exclusive: x 10 with width 20 fills columns 10 to 29.
    const long long x0 = std::max(0LL, static_cast<long long>(std::floor(minX)));
    const long long x1 = std::min(static_cast<long long>(surface_.width), static_cast<long long>(std::ceil(maxX)));
    const long long y0 = std::max(0LL, static_cast<long long>(std::floor(minY)));
    const long long y1 = std::min(static_cast<long long>(surface_.height), static_cast<long long>(std::ceil(maxY)));

    const std::uint32_t pixel = ColorRefToPixel(background);
    const auto index = static_cast<std::uint8_t>(surface_.bitsPerPixel == 8 ? NearestColorIndex(colors_, pixel) : 0);
    for (long long py = y0; py < y1; ++py) {
        std::uint8_t* row = surface_.bits + static_cast<std::size_t>(py) * static_cast<std::size_t>(surface_.stride);
        for (long long px = x0; px < x1; ++px) {
            // The box of a turned cell also covers pixels outside the cell, so each centre is
            // projected onto the two unit axes. The half-open ranges give a centre on a shared
            // edge between adjoining cells to just one of them.
            if (turned_) {
                const double dx = static_cast<double>(px) + 0.5 - x_;
                const double dy = static_cast<double>(py) + 0.5 - y_;
                const double u = dx * ux + dy * uy;
                const double v = dx * vx + dy * vy;
                if (u < 0 || u >= w || v < 0 || v >= height) continue;
            }
            if (surface_.bitsPerPixel == 8)
                row[px] = index;
            else
                std::memcpy(row + 4 * px, &pixel, 4);
        }
    }
}

void TextPainter::DrawRun(long long offset, std::string_view text) {
    const SizedFace* face = font_.Face();
    if (!surface_.bits || !face) return;
    // The reference point is the cell's top, so the pen starts one ascent across the baseline from
    // it.
    const double ascent = font_.Ascent();
    GlyphImage turnedImage;
    long long along = offset;
    for (const char c : text) {
        const auto character = static_cast<std::uint8_t>(c);
        const GlyphImage& upright = CachedGlyph(*face, character);
        // The pen on the baseline, in 64ths of a pixel.
        const double penX = x_ + ascent * sine_ + static_cast<double>(along) * cosine_;
        const double penY = y_ + ascent * cosine_ - static_cast<double>(along) * sine_;
        // The upright advance moves the pen for turned glyphs too, so both kinds of text have the
        // same length along the baseline.
        along += upright.advance;
        const long long x64 = std::llround(penX * 64.0);
        const long long y64 = std::llround(penY * 64.0);
        // Splits the pen into a whole pixel and a fraction in 64ths: 12.75 is 816, which gives
        // corner 12 and fraction 48. Upright glyphs use only the corner.
        const long long cornerX = FloorDiv64(x64), cornerY = FloorDiv64(y64);
        if (!turned_) {
            // An image's top counts upwards from the baseline while surface rows count downwards,
            // hence the subtraction.
            Put({upright, cornerX + upright.left, cornerY - upright.top});
            continue;
        }
        // Far outside the surface a turned glyph cannot reach it; skip the
        // rendering.
        const double reach = 2.0 * (font_.Height() + upright.advance) + 2.0;
        if (penX + reach < 0 || penY + reach < 0 || penX - reach > surface_.width || penY - reach > surface_.height)
            continue;
        RenderTurnedGlyph(*face, character, cosine_, sine_, static_cast<int>(x64 - cornerX * 64),
                          static_cast<int>(y64 - cornerY * 64), turnedImage);
        Put({turnedImage, cornerX + turnedImage.left, cornerY - turnedImage.top});
    }
}

// Clips the image to the surface before touching memory. An image placed at x = -3 starts with its
// column 3, and one wholly outside leaves an empty range and returns.
void TextPainter::Put(const Placed& glyph) {
    const GlyphImage& image = glyph.image;
    const long long c0 = std::max(0LL, -glyph.x);
    const long long c1 = std::min<long long>(image.width, static_cast<long long>(surface_.width) - glyph.x);
    const long long r0 = std::max(0LL, -glyph.y);
    const long long r1 = std::min<long long>(image.rows, static_cast<long long>(surface_.height) - glyph.y);
    if (c0 >= c1 || r0 >= r1) return;
    const std::uint32_t red = (pixel_ >> 16) & 0xFF, green = (pixel_ >> 8) & 0xFF, blue = pixel_ & 0xFF;
    for (long long r = r0; r < r1; ++r) {
        const std::uint8_t* coverage = image.coverage.data() + r * image.width;
        std::uint8_t* row =
            surface_.bits + static_cast<std::size_t>(glyph.y + r) * static_cast<std::size_t>(surface_.stride);
        for (long long c = c0; c < c1; ++c) {
            const std::uint32_t a = coverage[c];
            if (a == 0) continue;
            const long long x = glyph.x + c;
            if (surface_.bitsPerPixel == 8) {
                // A palette entry cannot be blended, so coverage is cut at half.
                if (a >= 128) row[x] = static_cast<std::uint8_t>(index_);
                continue;
            }
            std::uint32_t out = pixel_;
            if (a < 255) {
                std::uint32_t old;
                std::memcpy(&old, row + 4 * x, 4);
                // The weights a and 255 - a add up to 255, and the added 127 rounds the division.
                // Black ink at coverage 128 over 255 gives (0 + 255 * 127 + 127) / 255 = 127. Full
                // coverage skips the mix and stores the ink pixel whole.
                const std::uint32_t keep = 255 - a;
                const auto mix = [&](std::uint32_t ink, int shift) {
                    return ((ink * a + ((old >> shift) & 0xFF) * keep + 127) / 255) << shift;
                };
                out = mix(red, 16) | mix(green, 8) | mix(blue, 0);
            }
            std::memcpy(row + 4 * x, &out, 4);
        }
    }
}

}  // namespace kq
