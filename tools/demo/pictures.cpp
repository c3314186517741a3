// The demo's pictures: a PCX title card that carries its own palette, and a
// BMP banner with its colour table, both coded by the tests' picture
// encoders.
#include <cstdlib>

#include "tests/support/picture_files.h"
#include "tools/demo/demo_content.h"

namespace kq::demo {

namespace {

constexpr int TitleWidth = 160;
constexpr int TitleHeight = 120;
constexpr int BannerWidth = 121;  // odd: its rows need padding
constexpr int BannerHeight = 40;

// A sunset: index 0..191 a sky ramp from top to bottom, 192..255 a sun disc,
// drawn with whole runs, as title cards are.
test::IndexRows DrawTitle() {
    test::IndexRows rows(TitleHeight, test::Bytes(TitleWidth));
    for (int y = 0; y < TitleHeight; ++y)
        for (int x = 0; x < TitleWidth; ++x) {
            const int dx = x - TitleWidth / 2;
            const int dy = y - TitleHeight * 2 / 3;
            const int r2 = dx * dx + dy * dy;
            rows[y][x] = r2 < 30 * 30 ? static_cast<std::uint8_t>(192 + std::min(63, r2 / 15))
                                      : static_cast<std::uint8_t>(y * 191 / (TitleHeight - 1));
        }
    return rows;
}

// The title's own colours: the sky from deep blue to orange, the sun from
// white to yellow.
test::Bytes TitlePalette() {
    test::Bytes rgb;
    for (int i = 0; i < 256; ++i) {
        if (i < 192) {
            rgb.push_back(static_cast<std::uint8_t>(20 + i * 235 / 191));
            rgb.push_back(static_cast<std::uint8_t>(30 + i * 110 / 191));
            rgb.push_back(static_cast<std::uint8_t>(120 - i * 100 / 191));
        } else {
            const int k = i - 192;
            rgb.push_back(255);
            rgb.push_back(static_cast<std::uint8_t>(255 - k));
            rgb.push_back(static_cast<std::uint8_t>(230 - 3 * k));
        }
    }
    return rgb;
}

}  // namespace

Bytes MakeTitlePcx() { return test::BuildPcx({.rows = DrawTitle(), .palette = TitlePalette()}); }

Bytes MakeBannerBmp() {
    // Stripes of the act palette's hue ramps with a dark border.
    std::vector<std::vector<std::uint32_t>> pixels(BannerHeight, std::vector<std::uint32_t>(BannerWidth));
    for (int y = 0; y < BannerHeight; ++y)
        for (int x = 0; x < BannerWidth; ++x) {
            const bool border = x < 2 || y < 2 || x >= BannerWidth - 2 || y >= BannerHeight - 2;
            pixels[y][x] = border ? 8u : static_cast<std::uint32_t>(16 + ((x / 8) % 15) * 16 + y * 15 / BannerHeight);
        }
    // The colour table: the act palette's layout in plain colours.
    test::Bytes table;
    const PaletteColors colors = MakeActPalette(1);
    for (const Rgb& c : colors) table.insert(table.end(), {c.b, c.g, c.r, 0});
    return test::BuildBmp(
        {.width = BannerWidth, .height = BannerHeight, .bitsPerPixel = 8, .pixels = pixels, .colorTable = table});
}

}  // namespace kq::demo
