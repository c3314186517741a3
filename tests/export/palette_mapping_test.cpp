// Putting true colours on a palette: every pixel goes to the entry a slow
// scan in double precision finds nearest in CIELAB (never index 0), indexed
// pictures with the target's colours keep their indexes, and dithering
// leaves transparent pixels and palette colours alone while bringing a
// region's mean colour closer to the picture's.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "export/palette_mapping.h"

namespace kq {
namespace {

// The reference the mapper is checked against: sRGB to linear light, to XYZ, to CIELAB, all in
// double precision and without calling the code under test.
std::array<double, 3> SlowLab(int red, int green, int blue) {
    // Undoes the sRGB curve, which is a straight line near black and a power above it.
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double r = lin(red), g = lin(green), b = lin(blue);
    // Each divisor is the sum of its matrix row, and the row for y sums to 1. White therefore
    // gives x = y = z = 1, which is L 100 with a and b at 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The cube root is too steep near zero, so a line replaces it there. Both give about 0.2069 at
    // 0.008856, and black comes out as 116 * 16 / 116 - 16 = 0.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Squared distance: the root is left out because it would not change which entry is nearest.
double SlowDistance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2);
}

// The same seed gives the same palette. Entries 200 to 209 are copies of entry 17, which the tests
// for repeated colours rely on.
std::array<std::uint8_t, 768> RandomPalette(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::array<std::uint8_t, 768> rgb{};
    for (auto& c : rgb) c = static_cast<std::uint8_t>(random() & 0xFF);
    // Repeated entries, as game palettes have them.
    for (int i = 200; i < 210; ++i) std::copy_n(rgb.begin() + 3 * 17, 3, rgb.begin() + 3 * i);
    return rgb;
}

ImportPicture RandomRgba(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    ImportPicture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(p.PixelCount() * 4);
    for (std::size_t i = 0; i < p.PixelCount(); ++i) {
        for (int ch = 0; ch < 3; ++ch) p.rgba[4 * i + ch] = static_cast<std::uint8_t>(random() & 0xFF);
        // About one pixel in seven gets an alpha of 0 to 127 and the others 128 to 255, so both
        // sides of the opacity limit at 128 occur.
        p.rgba[4 * i + 3] = static_cast<std::uint8_t>(random() % 7 == 0 ? random() % 128 : 128 + random() % 128);
    }
    return p;
}

TEST(PaletteMapping, EveryOpaquePixelTakesTheNearestEntryASlowScanFinds) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const auto palette = RandomPalette(seed);
        PaletteMapper mapper(palette);
        const ImportPicture picture = RandomRgba(61, 37, seed * 11);
        const auto out = MapToPalette(picture, mapper, {});
        std::vector<std::array<double, 3>> labs;
        // The palette is converted once, since each of the 2257 pixels is compared with 255
        // entries.
        for (int i = 0; i < 256; ++i) labs.push_back(SlowLab(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]));
        for (std::size_t i = 0; i < picture.PixelCount(); ++i) {
            const std::uint8_t* c = picture.rgba.data() + 4 * i;
            if (c[3] < 128) {
                EXPECT_EQ(out[i], 0) << i;
                continue;
            }
            ASSERT_NE(out[i], 0) << "an opaque pixel took index 0";
            const auto want = SlowLab(c[0], c[1], c[2]);
            double best = 1e300;
            // The scan starts at 1 because index 0 is kept for transparent pixels. Distances are
            // compared instead of indexes, since repeated entries tie and more than one index
            // would be right.
            for (int k = 1; k < 256; ++k) best = std::min(best, SlowDistance(labs[static_cast<std::size_t>(k)], want));
            // Single against double precision: equal up to rounding.
            EXPECT_LE(SlowDistance(labs[out[i]], want), best + 1e-3) << "pixel " << i;
        }
    }
}

// Asking twice lets the second answer come from the cache, and Search is given the Lab colour
// directly. All three must choose 17 over its copies at 200 to 209.
TEST(PaletteMapping, RepeatedColoursTakeTheLowestIndexAndTheCacheAnswersAlike) {
    const auto palette = RandomPalette(9);
    PaletteMapper mapper(palette);
    const std::uint8_t* c = palette.data() + 3 * 17;
    EXPECT_EQ(mapper.Nearest(c[0], c[1], c[2]), 17);
    EXPECT_EQ(mapper.Nearest(c[0], c[1], c[2]), 17);
    EXPECT_EQ(mapper.Search(RgbToLab(c[0], c[1], c[2])), 17);
    EXPECT_TRUE(mapper.IsPaletteColor(c[0], c[1], c[2]));
}

// Matching tables mean the indexes are copied, not looked up. A lookup would turn 200 to 209 into
// 17 and could never give 0 for an opaque pixel.
TEST(PaletteMapping, IndexedPictureWithTheTargetColoursKeepsItsIndexes) {
    const auto palette = RandomPalette(4);
    PaletteMapper mapper(palette);
    ImportPicture p;
    p.width = 256;
    p.height = 1;
    p.indexed = true;
    p.colorCount = 256;
    p.rgb = palette;
    for (int i = 0; i < 256; ++i) p.indices.push_back(static_cast<std::uint8_t>(i));
    const auto out = MapToPalette(p, mapper, {});
    // Index 0 is transparent for an indexed picture that says nothing else;
    // repeated colours keep their own index.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], i);
    // With another table the colours are looked up instead.
    p.rgb[3 * 5] ^= 1;
    // One changed bit in entry 5 makes the tables differ, and then every pixel goes by its colour,
    // even those whose entries still match.
    const auto moved = MapToPalette(p, mapper, {});
    EXPECT_EQ(moved[17 + 0], 17);
    EXPECT_EQ(moved[205], 17);  // a repeat of 17 goes to the lowest index
}

TEST(PaletteMapping, NamedTransparentColourAndAlphaDecideTransparency) {
    const auto palette = RandomPalette(5);
    PaletteMapper mapper(palette);
    ImportPicture p;
    p.width = 4;
    p.height = 1;
    // Four pixels: an ordinary opaque one, an opaque one in the named colour, and the same dark
    // colour at alpha 127 and 128. Only the second and third become 0, so 128 is the lowest opaque
    // alpha.
    p.rgba = {10, 20, 30, 255, 255, 0, 255, 255, 1, 2, 3, 127, 1, 2, 3, 128};
    MappingOptions options;
    options.transparentColor = std::array<std::uint8_t, 3>{255, 0, 255};
    const auto out = MapToPalette(p, mapper, options);
    EXPECT_NE(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_NE(out[3], 0);
}

// One dithering mode, with the name its tests carry in the output.
struct DitherCase {
    DitherMode mode;
    const char* name;
};

class Dithering : public ::testing::TestWithParam<DitherCase> {};

TEST_P(Dithering, LeavesTransparentAndExactPixelsAlone) {
    const auto palette = RandomPalette(6);
    PaletteMapper mapper(palette);
    std::mt19937 random(7);
    ImportPicture p;
    p.width = 40;
    p.height = 30;
    p.rgba.resize(p.PixelCount() * 4);
    for (std::size_t i = 0; i < p.PixelCount(); ++i) {
        // Runs from 1 to 255, so the exact colours are taken from entries that an opaque pixel may
        // use.
        const int k = 1 + static_cast<int>(random() % 255);
        const int kind = static_cast<int>(random() % 3);
        // A palette colour, a colour between entries, or a transparent pixel.
        for (int ch = 0; ch < 3; ++ch)
            p.rgba[4 * i + ch] = kind == 1 ? static_cast<std::uint8_t>(random() & 0xFF) : palette[3 * k + ch];
        p.rgba[4 * i + 3] = kind == 2 ? 0 : 255;
    }
    // The undithered result is the reference for pixels that dithering must not touch.
    const auto plain = MapToPalette(p, mapper, {});
    const auto dithered = MapToPalette(p, mapper, {GetParam().mode, std::nullopt});
    for (std::size_t i = 0; i < p.PixelCount(); ++i) {
        const std::uint8_t* c = p.rgba.data() + 4 * i;
        // The colour is asked for again instead of remembering the kind, because a random colour
        // may happen to be in the palette too.
        if (c[3] == 0 || mapper.IsPaletteColor(c[0], c[1], c[2])) {
            EXPECT_EQ(dithered[i], plain[i]) << i;
        }
        // Holds for all pixels: dithering may move an opaque one to another entry, but never to 0,
        // nor a transparent one away from 0.
        EXPECT_EQ(dithered[i] != 0, c[3] != 0) << i;
    }
}

TEST_P(Dithering, BringsAFlatAreasMeanColourCloser) {
    // Black, white and greys far apart: a mid grey has no near entry.
    std::array<std::uint8_t, 768> palette{};
    // Only four greys occur, 0, 64, 192 and 255, each repeated many times.
    for (int i = 1; i < 256; ++i) {
        const std::uint8_t v = static_cast<std::uint8_t>(i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : i % 4 == 2 ? 64 : 192);
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = v;
    }
    PaletteMapper mapper(palette);
    ImportPicture p;
    p.width = 32;
    p.height = 32;
    p.rgba.assign(p.PixelCount() * 4, 255);
    // Only the colour is set to 100; alpha keeps the 255 from the assign above, so the whole area
    // is opaque.
    for (std::size_t i = 0; i < p.PixelCount(); ++i) p.rgba[4 * i] = p.rgba[4 * i + 1] = p.rgba[4 * i + 2] = 100;
    auto mean = [&](const std::vector<std::uint8_t>& out) {
        double sum = 0;
        // Red alone is enough, as all three channels of each entry are equal.
        for (std::uint8_t index : out) sum += palette[3 * index];
        return sum / static_cast<double>(out.size());
    };
    const double plain = mean(MapToPalette(p, mapper, {}));
    const double dithered = mean(MapToPalette(p, mapper, {GetParam().mode, std::nullopt}));
    // Without dithering every pixel takes 64, the grey nearest to 100 in lightness, so the mean is
    // exact and 36 too low.
    EXPECT_EQ(plain, 64.0);
    // Half of that error is 18, so the dithered mean has to lie between 82 and 118.
    EXPECT_LT(std::abs(dithered - 100.0), std::abs(plain - 100.0) / 2) << dithered;
}

// Runs both tests above once for each mode and ends their names in ordered or diffusion.
INSTANTIATE_TEST_SUITE_P(Modes, Dithering,
                         ::testing::Values(DitherCase{DitherMode::Ordered, "ordered"},
                                           DitherCase{DitherMode::Diffusion, "diffusion"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kq
