// Icon 110, the main window's: the program's emblem (the same drawing as the
// desktop entry's picture), a golden K in a ring on a dark tile, drawn here
// at 48 x 48 pixels with 4 x 4 samples a pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/main_window.h"
#include "platform/resources.h"

namespace kq {

namespace {

constexpr int IconSize = 48;
constexpr int Samples = 4;

struct Colour {
    double r, g, b, a;
};

constexpr Colour Clear{0, 0, 0, 0};
constexpr Colour Tile{0x1c, 0x1a, 0x2e, 1};
constexpr Colour TileEdge{0xb8, 0x96, 0x2e, 1};
constexpr Colour Ring{0x3a, 0x2f, 0x6b, 1};
constexpr Colour RingEdge{0xd8, 0xb6, 0x4a, 1};
constexpr Colour Letter{0xf0, 0xd0, 0x60, 1};

// Distance from (x, y) to the segment from (ax, ay) to (bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Inside a rectangle of corner radius r: how far inside (negative outside).
double RoundedInside(double x, double y, double left, double top, double right, double bottom, double r) {
    const double cx = std::clamp(x, left + r, right - r);
    const double cy = std::clamp(y, top + r, bottom - r);
    return r - std::hypot(x - cx, y - cy);
}

// The colour of the emblem at one point, topmost shape first.
Colour At(double x, double y) {
    constexpr double Stroke = 1.5;  // half the letter's stroke width
    if (SegmentDistance(x, y, 17, 14, 17, 34) <= Stroke || SegmentDistance(x, y, 17, 24, 29, 14) <= Stroke ||
        SegmentDistance(x, y, 20, 22, 30, 34) <= Stroke)
        return Letter;
    const double ring = std::hypot(x - 24, y - 24);
    if (ring <= 13) return Ring;
    if (ring <= 15) return RingEdge;
    const double inside = RoundedInside(x, y, 1, 1, 47, 47, 7);
    if (inside >= 2) return Tile;
    if (inside >= 0) return TileEdge;
    return Clear;
}

}  // namespace

IconResource MainWindowIcon() {
    IconResource icon;
    icon.id = MainIcon;
    icon.width = IconSize;
    icon.height = IconSize;
    icon.pixels.reserve(IconSize * IconSize);
    for (int py = 0; py < IconSize; ++py) {
        for (int px = 0; px < IconSize; ++px) {
            // Averaged with the colours weighted by their cover, so that the
            // edges blend instead of darkening.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const Colour c = At(px + (sx + 0.5) / Samples, py + (sy + 0.5) / Samples);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            auto channel = [&](double v) { return static_cast<std::uint32_t>(std::lround(a > 0 ? v / a : 0.0)); };
            const auto alpha = static_cast<std::uint32_t>(std::lround(255.0 * a / (Samples * Samples)));
            icon.pixels.push_back(alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b));
        }
    }
    return icon;
}

}  // namespace kq
