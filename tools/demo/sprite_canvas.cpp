// Coding drawn frames as DC6 files, and the small drawing helpers the
// sprite makers share.
#include "tools/demo/sprite_canvas.h"

namespace kq::demo {
namespace {

// 4 x 4 ordered dither thresholds, in sixteenths.
constexpr std::array<int, 16> Bayer = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

}  // namespace

Bytes Encode(int directions, int framesPerDirection, const std::vector<Frame>& frames) {
    std::vector<Dc6FrameImage> images;
    images.reserve(frames.size());
    for (const Frame& f : frames) images.push_back({f.image.Whole(), f.left, f.top});
    const CountedVector<std::uint8_t> file = BuildDc6File(directions, framesPerDirection, images);
    return Bytes(file.begin(), file.end());
}

Frame CropToInk(const Image& image, int anchorX, int anchorY) {
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {Image(0, 0), 0, 0};
    Image cut(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < cut.height; ++y)
        for (int x = 0; x < cut.width; ++x) cut.At(x, y) = image.At(x0 + x, y0 + y);
    // Top is the row just below the frame's bottom row.
    return {std::move(cut), x0 - anchorX, y1 + 1 - anchorY};
}

int Dither(int numerator, int denominator, int x, int y) {
    const int whole = numerator / denominator;
    const int sixteenths = (numerator % denominator) * 16 / denominator;
    return whole + (sixteenths > Bayer[(y & 3) * 4 + (x & 3)] ? 1 : 0);
}

}  // namespace kq::demo
