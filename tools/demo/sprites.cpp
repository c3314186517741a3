// DC6 sprites of the demo game, drawn procedurally and coded with the
// program's own DC6 writer: an animated sprite in 8 directions, an interface
// panel and an 800 x 600 picture in 256 x 256 blocks.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/demo/sprite_canvas.h"

namespace kq::demo {
namespace {

constexpr std::array<int, 8> Pulse = {0, 1, 2, 1, 0, -1, -2, -1};

// The colours of an orb: its body and outline, and its pointer.
struct OrbRamps {
    int body;
    int pointer;
};
constexpr OrbRamps GameOrb = {5, 12};
// The mod folder's copy: the same orb in other colours, so the local file is
// told from the archive's at a glance.
constexpr OrbRamps ModOrb = {10, 3};

// A shaded orb with a pointer in its direction and a spark circling it.
Image DrawOrb(int direction, int frame, OrbRamps ramps) {
    constexpr int Size = 48;
    constexpr int Centre = 24;
    Image image(Size, Size);
    const int radius = 13 + Pulse[frame];
    const auto [vx, vy] = Compass[direction];
    const auto [wx, wy] = Compass[frame];
    const int sparkX = wx * 8 / 1000;
    const int sparkY = wy * 8 / 1000;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const int dx = x - Centre;
            const int dy = y - Centre;
            const int d2 = dx * dx + dy * dy;
            std::uint8_t pixel = 0;
            if (d2 <= radius * radius) {
                if (d2 > (radius - 1) * (radius - 1)) {
                    pixel = Colour(ramps.body, 2);  // outline
                } else {
                    // Lit from the upper left.
                    const int lx = dx + 4, ly = dy + 4;
                    pixel = Colour(ramps.body, 15 - (lx * lx + ly * ly) * 11 / (radius * radius));
                }
                const int sx = dx - sparkX, sy = dy - sparkY;
                if (sx * sx + sy * sy <= 4) pixel = White;
            } else {
                const int along = (dx * vx + dy * vy) / 1000;
                const int across = std::abs(dx * vy - dy * vx) / 1000;
                if (along > radius && along <= radius + 9 && 2 * across <= radius + 9 - along)
                    pixel = 2 * across == radius + 9 - along ? Colour(ramps.pointer, 8) : Colour(ramps.pointer, 14);
            }
            image.At(x, y) = pixel;
        }
    return image;
}

// A panel with rounded corners, a bevelled border and a grid of slots.
Image DrawPanel() {
    constexpr int W = 200, H = 120, Corner = 6;
    Image image(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int cx = std::clamp(x, Corner, W - 1 - Corner) - x;
            const int cy = std::clamp(y, Corner, H - 1 - Corner) - y;
            if (cx * cx + cy * cy > Corner * Corner) continue;  // outside a corner
            const int edge = std::min({x, y, W - 1 - x, H - 1 - y});
            if (edge < 3) {
                image.At(x, y) = Colour(0, 13 - 3 * edge);
                continue;
            }
            image.At(x, y) = Colour(9, 3 + Dither(5 * (y - 3), H - 6, x, y));
        }
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 5; ++column) {
            const int x0 = 14 + 36 * column, y0 = 30 + 40 * row;
            // Sunk: dark upper and left edges, light lower and right ones.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x) {
                    int shade = 2;
                    if (x == 29 || y == 29) shade = 10;
                    if (x == 0 || y == 0) shade = 4;
                    image.At(x0 + x, y0 + y) = Colour(0, shade);
                }
        }
    return image;
}

// A landscape: a sky with a sun over two ranges of hills.
Image DrawLandscape() {
    constexpr int W = 800, H = 600;
    Image image(W, H);
    auto wave = [](int x, int period, int amplitude) {
        const int phase = x % period;
        const int half = period / 2;
        return (phase < half ? phase : period - phase) * amplitude / half;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int far = 330 + wave(x + 90, 260, 60) + wave(x, 70, 8);
            const int near = 430 + wave(x + 200, 420, 70) + wave(x + 13, 110, 12);
            const int sx = x - 610, sy = y - 150, sun = sx * sx + sy * sy;
            std::uint8_t pixel;
            if (y >= near) {
                pixel = Colour(7, 6 + Dither(8 * (H - y), H - near + 1, x, y));
            } else if (y >= far) {
                pixel = Colour(8, 4 + Dither(5 * (near - y), near - far + 1, x, y));
            } else if (sun <= 48 * 48) {
                pixel = White;
            } else if (sun <= 64 * 64) {
                pixel = Colour(0, 13);  // the sun's halo
            } else {
                pixel = Colour(3, 6 + Dither(8 * (400 - y), 400, x, y));
            }
            image.At(x, y) = pixel;
        }
    return image;
}

Bytes OrbDc6(OrbRamps ramps) {
    std::vector<Frame> frames;
    for (int direction = 0; direction < 8; ++direction)
        for (int frame = 0; frame < 8; ++frame)
            frames.push_back({DrawOrb(direction, frame, ramps), -24, 24 + Pulse[frame]});
    return Encode(8, 8, frames);
}

}  // namespace

Bytes MakeOrbDc6() { return OrbDc6(GameOrb); }
Bytes MakeModOrbDc6() { return OrbDc6(ModOrb); }

Bytes MakePanelDc6() { return Encode(1, 1, {{DrawPanel(), 0, 0}}); }

Bytes MakeLandscapeDc6() {
    const Image picture = DrawLandscape();
    std::vector<Dc6FrameImage> blocks;
    for (int y : {0, 256, 512})
        for (int x : {0, 256, 512, 768})
            blocks.push_back({picture.Area(x, y, std::min(256, 800 - x), std::min(256, 600 - y)), 0, 0});
    const CountedVector<std::uint8_t> file = BuildDc6File(1, static_cast<int>(blocks.size()), blocks);
    return Bytes(file.begin(), file.end());
}

}  // namespace kq::demo
