#pragma once
// What the procedural sprite makers draw on: a picture of palette indexes,
// frames with their offsets, and the DC6 coding of a set of frames. Palette
// indexes follow the act palettes: index 16 ramp + shade, ramp 0 the greys,
// shade 0 darkest; index 0 is transparent.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sprites/dc6_writer.h"
#include "tools/demo/demo_content.h"

namespace kq::demo {

constexpr std::uint8_t Colour(int ramp, int shade) {
    return static_cast<std::uint8_t>(16 * ramp + std::clamp(shade, 0, 15));
}
constexpr std::uint8_t White = Colour(0, 15);

// A picture of palette indexes, top row first.
struct Image {
    int width = 0;
    int height = 0;
    Bytes pixels;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Sets the pixel when it lies inside the picture.
    void Plot(int x, int y, std::uint8_t index) {
        if (x >= 0 && y >= 0 && x < width && y < height) At(x, y) = index;
    }
    // The rectangle as frame pixels, read in place.
    Dc6Pixels Area(int x, int y, int w, int h) const {
        const std::size_t start = static_cast<std::size_t>(y) * width + x;
        return {std::span<const std::uint8_t>(pixels).subspan(start), w, h, static_cast<std::size_t>(width)};
    }
    Dc6Pixels Whole() const { return Area(0, 0, width, height); }
};

// A frame and its DC6 offsets: `left` of the frame's left column and `top`
// of the row below its bottom row, both from the sprite's anchor.
struct Frame {
    Image image;
    int left = 0;
    int top = 0;
};

// A DC6 file of directions x framesPerDirection frames, in direction order.
Bytes Encode(int directions, int framesPerDirection, const std::vector<Frame>& frames);

// The picture cut to the box of its non-transparent pixels, with the offsets
// of that box from the anchor (anchorX, anchorY) of the uncut picture. An
// empty picture becomes a frame of 0 x 0 at the anchor.
Frame CropToInk(const Image& image, int anchorX, int anchorY);

// 4 x 4 ordered dither: numerator / denominator, rounded up where the
// fraction (in sixteenths) beats the threshold of the pixel's cell.
int Dither(int numerator, int denominator, int x, int y);

// Eight unit vectors (x 1000), clockwise from straight down.
inline constexpr std::array<std::array<int, 2>, 8> Compass = {{
    {0, 1000}, {-707, 707}, {-1000, 0}, {-707, -707}, {0, -1000}, {707, -707}, {1000, 0}, {707, 707},
}};

}  // namespace kq::demo
