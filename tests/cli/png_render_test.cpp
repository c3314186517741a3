// render -o OUT.png: the same picture as -o OUT.ppm, read back with libpng;
// indexed with the palette for 8-bit pictures, RGB for 32-bit ones. Other
// endings are refused before anything is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/demo_folder.h"
#include "tests/cli/ppm_reading.h"
#include "tests/support/picture_files.h"
#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::RunProgram;

// The PNG's pixels as RGB triples, through its palette when it has one.
std::vector<unsigned char> RgbOf(const test::PngRead& png) {
    if (png.colorType != 3) return {png.pixels.begin(), png.pixels.end()};
    std::vector<unsigned char> rgb;
    for (std::uint8_t index : png.pixels) {
        const std::uint32_t c = index < png.palette.size() ? png.palette[index] : 0xFF00FFu;
        rgb.insert(rgb.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                               static_cast<unsigned char>(c)});
    }
    return rgb;
}

TEST(QuilletPng, RenderWritesThePpmsPicturePixelForPixel) {
    const std::string game = test::Demo().path("game");
    test::TempDir dir;
    // A 24-bit BMP: a 32-bit picture, drawn in its own colours.
    std::vector<std::vector<std::uint32_t>> rows;
    for (std::uint32_t y = 0; y < 5; ++y) {
        rows.emplace_back();
        for (std::uint32_t x = 0; x < 7; ++x) rows.back().push_back((x * 36) << 16 | (y * 60) << 8 | (x * y * 9));
    }
    test::WriteFile(dir.path("rgb.bmp"), test::BuildBmp({.width = 7, .height = 5, .bitsPerPixel = 24, .pixels = rows}));
    struct Case {
        std::vector<std::string> args;
        std::string png;  // its ending in any case
        int colorType;
        int width, height;
    };
    const std::vector<Case> cases = {
        {{"dc6", "render", "--game", game, "data\\global\\chars\\demo\\demoorb.dc6"}, "orb.png", 3, 0, 0},
        {{"ds1", "render", "--game", game, "data\\global\\tiles\\Demo\\Town\\square.ds1"}, "town.PNG", 3, 1920, 959},
        {{"bmp", "render", dir.path("rgb.bmp")}, "rgb.png", 2, 7, 5},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ppmArgs = c.args, pngArgs = c.args;
        ppmArgs.insert(ppmArgs.end(), {"-o", dir.path("same.ppm")});
        pngArgs.insert(pngArgs.end(), {"-o", dir.path(c.png)});
        auto ppmRun = RunProgram(QUILLET_PROGRAM, ppmArgs);
        ASSERT_EQ(ppmRun.status, 0) << ppmRun.err;
        auto pngRun = RunProgram(QUILLET_PROGRAM, pngArgs);
        ASSERT_EQ(pngRun.status, 0) << pngRun.err;
        const test::PpmPicture ppm = test::ReadPpm(dir.path("same.ppm"));
        const test::PngRead png = test::ReadPng(dir.path(c.png));
        ASSERT_TRUE(png.ok) << c.png;
        EXPECT_EQ(png.colorType, c.colorType) << c.png;
        EXPECT_EQ(png.bitDepth, 8);
        if (c.colorType == 3) {
            EXPECT_EQ(png.palette.size(), 256u);
        }
        // Every colour opaque, as in the PPM.
        EXPECT_TRUE(png.alpha.empty()) << c.png;
        if (c.width) {
            EXPECT_EQ(png.width, c.width) << c.png;
            EXPECT_EQ(png.height, c.height) << c.png;
        }
        EXPECT_EQ(png.width, ppm.width) << c.png;
        EXPECT_EQ(png.height, ppm.height) << c.png;
        EXPECT_TRUE(RgbOf(png) == ppm.rgb) << c.png;
        // Not all one colour, so that the comparison says something.
        bool varied = false;
        for (std::size_t i = 3; i < ppm.rgb.size() && !varied; ++i) varied = ppm.rgb[i] != ppm.rgb[i % 3];
        EXPECT_TRUE(varied) << c.png;
    }
    // The BMP's own colours reach the PNG unchanged.
    const test::PngRead rgb = test::ReadPng(dir.path("rgb.png"));
    ASSERT_EQ(rgb.pixels.size(), 7u * 5 * 3);
    EXPECT_EQ(rgb.pixels[3 * (4 * 7 + 6)], 6 * 36);
    EXPECT_EQ(rgb.pixels[3 * (4 * 7 + 6) + 1], 4 * 60);
    EXPECT_EQ(rgb.pixels[3 * (4 * 7 + 6) + 2], 6 * 4 * 9);
}

TEST(QuilletPng, OtherEndingsAreRefusedBeforeAnythingIsRead) {
    const std::string game = test::Demo().path("game");
    test::TempDir dir;
    for (const char* command : {"dc6", "dt1", "pcx"}) {
        // The file need not exist: the ending is checked first.
        auto r = RunProgram(QUILLET_PROGRAM, {command, "render", dir.path("nothing"), "-o", dir.path("x.jpg")});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_NE(r.err.find("x.jpg: the picture is written as PPM (OUT.ppm) or PNG (OUT.png)"), std::string::npos)
            << r.err;
    }
    auto bare = RunProgram(QUILLET_PROGRAM, {"dc6", "render", "--game", game, "data\\global\\chars\\demo\\demoorb.dc6",
                                             "-o", dir.path("png")});
    EXPECT_EQ(bare.status, 2) << bare.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace kq
