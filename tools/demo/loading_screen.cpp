// The loading screen the splash window shows: a rune wheel of 200 x 200
// pixels in 8 frames, a lit arc and its rune going round once. Drawn in the
// colours of the loading palette (ramp 2 blue, ramp 8 orange, ramp 9 gold).
#include <array>
#include <cstdint>
#include <vector>

#include "tools/demo/sprite_canvas.h"

namespace kq::demo {
namespace {

constexpr int Size = 200;
constexpr int Centre = 100;
constexpr int Frames = 8;
constexpr int RuneRadius = 80;
constexpr std::array<int, Frames> Flicker = {0, 1, 2, 1, 0, 1, 2, 3};

constexpr int Blue = 2;
constexpr int Orange = 8;
constexpr int Gold = 9;

int IntegerSqrt(int n) {
    int root = 0;
    while ((root + 1) * (root + 1) <= n) ++root;
    return root;
}

// Stars that twinkle: a fixed scatter, each one brighter in some frames.
std::uint8_t Star(int x, int y, int frame) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    if (h % 89 != 0) return 0;
    return Colour(0, 6 + static_cast<int>((h / 89 + static_cast<std::uint32_t>(frame)) % 10));
}

Image DrawLoadingScreen(int frame) {
    Image image(Size, Size);
    const auto [vx, vy] = Compass[static_cast<std::size_t>(frame)];
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const int dx = x - Centre, dy = y - Centre;
            const int d = IntegerSqrt(dx * dx + dy * dy);
            std::uint8_t pixel = 0;
            if (d >= 100) {
                pixel = 0;
            } else if (d >= 92) {
                // A bronze rim lit from the upper left.
                pixel = Colour(Gold, 3 + (200 - dx - dy) * 5 / 400);
            } else if (d >= 86) {
                pixel = Colour(Blue, 1);
            } else if (d >= 75) {
                // The rune band; the arc towards the frame's direction glows.
                const int facing = d == 0 ? 0 : (dx * vx + dy * vy) / d;
                pixel = facing > 600 ? Colour(Gold, 1 + Dither(14 * (facing - 600), 400, x, y)) : Colour(Blue, 3);
            } else {
                pixel = Colour(Blue, 1 + Dither(5 * (75 - d), 75, x, y));
                if (const std::uint8_t star = Star(x, y, frame)) pixel = star;
            }
            image.At(x, y) = pixel;
        }
    // Eight runes on the band, the one in the frame's direction lit.
    for (int rune = 0; rune < Frames; ++rune) {
        const auto [rx, ry] = Compass[static_cast<std::size_t>(rune)];
        const int cx = Centre + rx * RuneRadius / 1000, cy = Centre + ry * RuneRadius / 1000;
        const int step = (rune - frame + Frames) % Frames;
        const bool lit = step == 0;
        const int shade = (step == 1 || step == Frames - 1) ? 13 : 8;
        for (int y = -5; y <= 5; ++y)
            for (int x = -5; x <= 5; ++x) {
                const int taxi = (x < 0 ? -x : x) + (y < 0 ? -y : y);
                if (taxi > 5) continue;
                std::uint8_t pixel = Colour(Blue, 0);  // the outline
                if (taxi < 5) pixel = lit ? Colour(0, 15 - taxi) : Colour(Gold, shade - taxi);
                image.Plot(cx + x, cy + y, pixel);
            }
    }
    // An ember in the middle, between the title and the subtitle.
    const int ember = 6 + Flicker[static_cast<std::size_t>(frame)];
    for (int y = -ember; y <= ember; ++y)
        for (int x = -ember; x <= ember; ++x) {
            const int d = IntegerSqrt(x * x + y * y);
            if (d <= ember) image.Plot(Centre + x, Centre - 14 + y, Colour(Orange, 15 - d));
        }
    return image;
}

}  // namespace

Bytes MakeLoadingScreenDc6() {
    std::vector<Frame> frames;
    for (int frame = 0; frame < Frames; ++frame) frames.push_back({DrawLoadingScreen(frame), 0, 0});
    return Encode(1, Frames, frames);
}

}  // namespace kq::demo
