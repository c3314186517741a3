// The sprites of the character archive and the mod folder: a wisp in 8
// directions whose frames are cut to their ink (so every frame has its own
// size and offsets), arrow buttons in 4 directions, and two inventory items
// of one frame with offsets 0.
#include <array>
#include <cstdlib>
#include <vector>

#include "tools/demo/sprite_canvas.h"

namespace kq::demo {
namespace {

// One turn in ten steps (x 1000): sine and cosine.
constexpr std::array<int, 10> Sine = {0, 588, 951, 951, 588, 0, -588, -951, -951, -588};
constexpr std::array<int, 10> Cosine = {1000, 809, 309, -309, -809, -1000, -809, -309, 309, 809};

void Disc(Image& image, int cx, int cy, int radius, int ramp, int brightest) {
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            if (d2 > radius * radius) continue;
            // Brightest at the middle, darker to the rim.
            image.Plot(x, y, Colour(ramp, brightest - d2 * 8 / (radius * radius + 1)));
        }
}

// A glowing wisp hovering over its shadow, its tail streaming behind it
// and waving. The anchor is the middle of the shadow.
constexpr int WispCanvas = 72;
constexpr int WispAnchorX = 36;
constexpr int WispAnchorY = 60;

Image DrawWisp(int direction, int frame) {
    Image image(WispCanvas, WispCanvas);
    // Shadow: a flat ellipse that shrinks as the wisp rises.
    const int lift = 4 + (Sine[frame] + 1000) * 6 / 2000;
    const int shadowX = 12 - lift / 2, shadowY = 4;
    for (int y = -shadowY; y <= shadowY; ++y)
        for (int x = -shadowX; x <= shadowX; ++x)
            if (x * x * shadowY * shadowY + y * y * shadowX * shadowX <= shadowX * shadowX * shadowY * shadowY)
                image.Plot(WispAnchorX + x, WispAnchorY + y, Colour(0, 2));

    const int bodyX = WispAnchorX, bodyY = WispAnchorY - 18 - lift;
    const auto [vx, vy] = Compass[direction];
    // The tail trails away from the heading, waving across it.
    for (int k = 5; k >= 1; --k) {
        const int along = 6 * k;
        const int wave = Sine[(frame + 2 * k) % 10] * k / 1000;
        const int tx = bodyX - vx * along / 1000 + vy * wave / 1000;
        const int ty = bodyY - vy * along / 2000 - vx * wave / 1000;  // foreshortened
        Disc(image, tx, ty, 6 - k, 11, 14 - k);
    }
    Disc(image, bodyX, bodyY, 8, 11, 15);
    // The eye looks where the wisp goes; it flickers every other frame.
    image.Plot(bodyX + vx * 4 / 1000, bodyY + vy * 3 / 1000, frame % 2 ? White : Colour(14, 12));
    // A spark circling the body.
    image.Plot(bodyX + Cosine[frame] * 12 / 1000, bodyY + Sine[frame] * 5 / 1000, White);
    return image;
}

// A square button with a bevel and an arrow: frame 0 raised, 1 lit, 2 pressed.
constexpr int ButtonSize = 32;

Image DrawArrowButton(int direction, int frame) {
    Image image(ButtonSize, ButtonSize);
    const bool pressed = frame == 2;
    const int face = frame == 0 ? 6 : frame == 1 ? 9 : 4;
    for (int y = 0; y < ButtonSize; ++y)
        for (int x = 0; x < ButtonSize; ++x) {
            const int edge = std::min({x, y, ButtonSize - 1 - x, ButtonSize - 1 - y});
            int shade = face;
            if (edge < 2) {
                const bool upperLeft = x + y < ButtonSize - 1 && (x < 2 || y < 2);
                shade = upperLeft != pressed ? 12 : 2;
            }
            image.At(x, y) = Colour(2, shade);
        }
    // The arrow is drawn pointing up in half-pixel units around the middle and
    // turned a quarter at a time; pressing pushes it a pixel down and right.
    const int push = pressed ? 2 : 0;
    for (int y = 0; y < ButtonSize; ++y)
        for (int x = 0; x < ButtonSize; ++x) {
            const int X = 2 * x - (ButtonSize - 1) - push, Y = 2 * y - (ButtonSize - 1) - push;
            int u = X, v = Y;
            switch (direction) {
            case 1: u = Y, v = -X; break;   // right
            case 2: u = -X, v = -Y; break;  // down
            case 3: u = -Y, v = X; break;   // left
            default: break;                 // up
            }
            const bool head = v >= -20 && v <= 0 && std::abs(u) <= v + 20;
            const bool shaft = v > 0 && v <= 18 && std::abs(u) <= 6;
            if (head || shaft) image.At(x, y) = Colour(13, pressed ? 11 : 14);
        }
    return image;
}

// An inventory cell's picture: 28 x 28.
constexpr int CellSize = 28;

// A ring lit from the upper left, with a stone set on top.
Image DrawRing() {
    Image image(CellSize, CellSize);
    const int cx = 14, cy = 16;
    for (int y = 0; y < CellSize; ++y)
        for (int x = 0; x < CellSize; ++x) {
            const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            if (d2 > 10 * 10 || d2 < 6 * 6) continue;
            image.At(x, y) = Colour(10, 9 - (dx + dy) / 3 + (d2 < 8 * 8 ? 2 : 0));
        }
    for (int y = 2; y <= 10; ++y)
        for (int x = 10; x <= 18; ++x) {
            const int dx = x - 14, dy = y - 6;
            if (std::abs(dx) + std::abs(dy) > 4) continue;
            image.At(x, y) = Colour(1, 13 - dx - dy);
        }
    return image;
}

// A cut gem: a diamond of facets, each lit differently.
Image DrawGem() {
    Image image(CellSize, CellSize);
    const int cx = 14, cy = 14;
    for (int y = 0; y < CellSize; ++y)
        for (int x = 0; x < CellSize; ++x) {
            const int dx = x - cx, dy = y - cy;
            const int reach = std::abs(dx) + std::abs(dy);
            if (reach > 11) continue;
            int shade = reach == 11 ? 3 : reach < 4 ? 14 : dx <= 0 && dy <= 0 ? 12 : dx > 0 && dy > 0 ? 5 : 8;
            image.At(x, y) = Colour(6, shade);
        }
    image.At(cx - 2, cy - 2) = White;
    return image;
}

}  // namespace

Bytes MakeWispDc6() {
    std::vector<Frame> frames;
    for (int direction = 0; direction < 8; ++direction)
        for (int frame = 0; frame < 10; ++frame)
            frames.push_back(CropToInk(DrawWisp(direction, frame), WispAnchorX, WispAnchorY));
    return Encode(8, 10, frames);
}

Bytes MakeArrowButtonsDc6() {
    std::vector<Frame> frames;
    for (int direction = 0; direction < 4; ++direction)
        for (int frame = 0; frame < 3; ++frame) frames.push_back({DrawArrowButton(direction, frame), 0, 0});
    return Encode(4, 3, frames);
}

Bytes MakeRingDc6() { return Encode(1, 1, {{DrawRing(), 0, 0}}); }

Bytes MakeGemDc6() { return Encode(1, 1, {{DrawGem(), 0, 0}}); }

}  // namespace kq::demo
