// quillet pcx and quillet bmp, run for real on files written here: the
// headers printed, the picture drawn through its own palette or the one
// given, pixel for pixel, and files of the wrong kind or damaged ones
// reported with exit 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/demo_folder.h"
#include "tests/support/picture_files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Bytes;
using test::RunProgram;

// A binary PPM's pixels after its header.
Bytes PpmPixels(const Bytes& ppm, int width, int height) {
    // Built from the size the caller expects, so a picture of another size fails here: 5 by 3
    // gives an 11-byte header.
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // std::min keeps both iterators inside a file shorter than its header, so a failed render ends
    // in a failed comparison and not in a read past the end. EXPECT is used because ASSERT cannot
    // return from a function with a result.
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<long>(std::min(ppm.size(), header.size()))), header);
    return Bytes(ppm.begin() + static_cast<long>(std::min(ppm.size(), header.size())), ppm.end());
}

// GoogleTest builds a new fixture object for each test, so each one has a folder to itself.
class QuilletPicture : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(QuilletPicture, PcxInfoAndRenderThroughItsOwnPaletteOrTheOneGiven) {
    const test::IndexRows rows = test::PatternRows(5, 3);
    test::WriteFile(dir.path("p.pcx"),
                    test::BuildPcx({.rows = rows, .xmin = 4, .ymin = 9, .palette = test::RampRgb()}));
    auto info = RunProgram(QUILLET_PROGRAM, {"pcx", "info", dir.path("p.pcx")});
    EXPECT_EQ(info.status, 0) << info.err;
    // PCX bounds include their last row and column, so three rows from ymin 9 end at ymax 11.
    for (const char* line :
         {"Version:\t5\n", "xmin:\t\t4\n", "ymax:\t\t11\n", "Size:\t\t5 x 3\n", "Palette:\town, 256"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;

    auto render = RunProgram(QUILLET_PROGRAM, {"pcx", "render", dir.path("p.pcx"), "-o", dir.path("p.ppm")});
    ASSERT_EQ(render.status, 0) << render.err;
    // The expected pixels are worked out here from the same ramp that went into the file: index i
    // picks the three bytes at 3 * i.
    const Bytes rgb = test::RampRgb();
    Bytes expected;
    for (const Bytes& row : rows)
        for (std::uint8_t i : row) expected.insert(expected.end(), rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3);
    EXPECT_EQ(PpmPixels(test::ReadFileBytes(dir.path("p.ppm")), 5, 3), expected);

    // pal.dat stores blue, green, red: entry i here is red 2i, green 7, blue 255 - i.
    Bytes palDat;
    for (int i = 0; i < 256; ++i)
        palDat.insert(palDat.end(), {static_cast<std::uint8_t>(255 - i), 7, static_cast<std::uint8_t>(2 * i)});
    test::WriteFile(dir.path("pal.dat"), palDat);
    // The file still carries its own palette, so this shows that the one given takes its place.
    render = RunProgram(QUILLET_PROGRAM, {"pcx", "render", dir.path("p.pcx"), "--palette", dir.path("pal.dat"), "-o",
                                          dir.path("q.ppm")});
    ASSERT_EQ(render.status, 0) << render.err;
    // A PPM wants red first, the reverse of pal.dat: index 10 is stored as 245, 7, 20 and must
    // come out as 20, 7, 245.
    expected.clear();
    for (const Bytes& row : rows)
        for (std::uint8_t i : row)
            expected.insert(expected.end(), {static_cast<std::uint8_t>(2 * i), 7, static_cast<std::uint8_t>(255 - i)});
    EXPECT_EQ(PpmPixels(test::ReadFileBytes(dir.path("q.ppm")), 5, 3), expected);
}

TEST_F(QuilletPicture, BmpInfoAndRenderInTheFilesColours) {
    // A BMP colour table holds blue, green, red and a spare byte. Entry 3 is 3, 48, 200, 0 here
    // and has to be drawn as 200, 48, 3, so a mix-up of the channels shows.
    Bytes table;
    for (int i = 0; i < 16; ++i)
        table.insert(table.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(16 * i), 200, 0});
    // Rows are given as seen, top first, though a BMP of positive height stores the bottom row
    // first. Index 15 reaches the last of the 16 table entries.
    const std::vector<std::vector<std::uint32_t>> pixels = {{1, 2, 3}, {15, 0, 7}};
    test::WriteFile(
        dir.path("b.bmp"),
        test::BuildBmp(
            {.width = 3, .height = 2, .bitsPerPixel = 4, .pixels = pixels, .colorTable = table, .colorsUsed = 16}));
    auto info = RunProgram(QUILLET_PROGRAM, {"bmp", "info", dir.path("b.bmp")});
    EXPECT_EQ(info.status, 0) << info.err;
    for (const char* line :
         {"Width:\t\t3\n", "Height:\t\t2 (bottom-up)\n", "Bits per pixel:\t4\n", "colour table of 16 entries"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;
    auto render = RunProgram(QUILLET_PROGRAM, {"bmp", "render", dir.path("b.bmp"), "-o", dir.path("b.ppm")});
    ASSERT_EQ(render.status, 0) << render.err;
    Bytes expected;
    for (const auto& row : pixels)
        for (std::uint32_t i : row)
            expected.insert(expected.end(), {200, static_cast<std::uint8_t>(16 * i), static_cast<std::uint8_t>(i)});
    EXPECT_EQ(PpmPixels(test::ReadFileBytes(dir.path("b.ppm")), 3, 2), expected);

    // A negative height marks a BMP stored top row first. Its two 24-bit pixels take six bytes,
    // which the format pads to eight, and the padding must not reach the picture.
    test::WriteFile(dir.path("t.bmp"),
                    test::BuildBmp({.width = 2, .height = -1, .bitsPerPixel = 24, .pixels = {{0x123456, 0xABCDEF}}}));
    render = RunProgram(QUILLET_PROGRAM, {"bmp", "render", dir.path("t.bmp"), "-o", dir.path("t.ppm")});
    ASSERT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(PpmPixels(test::ReadFileBytes(dir.path("t.ppm")), 2, 1), (Bytes{0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF}));
}

TEST_F(QuilletPicture, AFileOfTheWrongKindOrADamagedOneIsReportedWithExitTwo) {
    test::WriteFile(dir.path("b.bmp"), test::BuildBmp({.width = 1, .height = 1, .bitsPerPixel = 24, .pixels = {{1}}}));
    Bytes pcx = test::BuildPcx({.rows = test::PatternRows(4, 4)});
    test::WriteFile(dir.path("p.pcx"), pcx);
    // Only the end is cut off, so the file still passes as a PCX and fails later, in its pixel
    // data.
    pcx.resize(pcx.size() - 5);
    test::WriteFile(dir.path("cut.pcx"), pcx);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each file is sound for one command and wrong for the other, apart from cut.pcx. The last
    // case uses the sound PCX, so that the missing -o is the only thing to complain of.
    const std::vector<Case> cases = {
        {{"pcx", "info", dir.path("b.bmp")}, "quillet pcx: " + dir.path("b.bmp") + ": not a PCX file: "},
        {{"pcx", "render", dir.path("b.bmp"), "-o", dir.path("x.ppm")},
         "quillet pcx: " + dir.path("b.bmp") + ": not a PCX file: "},
        {{"bmp", "info", dir.path("p.pcx")}, "quillet bmp: " + dir.path("p.pcx") + ": not a BMP file: "},
        {{"bmp", "render", dir.path("p.pcx"), "-o", dir.path("x.ppm")},
         "quillet bmp: " + dir.path("p.pcx") + ": not a BMP file: "},
        {{"pcx", "render", dir.path("cut.pcx"), "-o", dir.path("x.ppm")},
         "quillet pcx: " + dir.path("cut.pcx") + ": damaged PCX file: its pixel data ends in row"},
        {{"pcx", "info", dir.path("cut.pcx")},
         "quillet pcx: " + dir.path("cut.pcx") + ": damaged PCX file: its pixel data ends in row"},
        {{"pcx", "render", dir.path("p.pcx")}, "render needs -o OUT.ppm"},
    };
    // The messages are matched only up to where the details begin, such as the row in which the
    // data ends.
    for (const Case& c : cases) {
        auto result = RunProgram(QUILLET_PROGRAM, c.args);
        EXPECT_EQ(result.status, 2) << c.args[0] << " " << c.args[1] << " " << c.args[2];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Said once, under the command's name.
        EXPECT_EQ(result.err.find("Error:"), std::string::npos) << result.err;
    }
    // None of the refused renders may leave an output file, not even the one that fails on damaged
    // pixel data.
    EXPECT_FALSE(std::filesystem::exists(dir.path("x.ppm")));
}

TEST_F(QuilletPicture, TheDemosTitleAndBannerAreReadFromTheArchive) {
    // With an archive as the first argument the second is a name inside it, where the tests above
    // pass a file on disk.
    const std::string archive = test::Demo().path("game/d2char.mpq");
    auto pcx = RunProgram(QUILLET_PROGRAM, {"pcx", "info", archive, "data\\global\\ui\\demo\\demotitle.pcx"});
    EXPECT_EQ(pcx.status, 0) << pcx.err;
    EXPECT_NE(pcx.out.find("Size:\t\t160 x 120\n"), std::string::npos) << pcx.out;
    EXPECT_NE(pcx.out.find("Palette:\town, 256 colours"), std::string::npos) << pcx.out;
    auto bmp = RunProgram(QUILLET_PROGRAM, {"bmp", "render", archive, "data\\global\\ui\\demo\\demobanner.bmp", "-o",
                                            dir.path("banner.ppm")});
    EXPECT_EQ(bmp.status, 0) << bmp.err;
    // Only the size is checked, a 14-byte header and 14,520 bytes of pixels; the colours are the
    // business of the tests above.
    EXPECT_EQ(test::ReadFileBytes(dir.path("banner.ppm")).size(),
              std::string("P6\n121 40\n255\n").size() + 121 * 40 * 3);
    // A name the archive lacks gives 1, not the 2 of a damaged or wrong file.
    auto missing = RunProgram(QUILLET_PROGRAM, {"pcx", "info", archive, "data\\global\\ui\\nothing.pcx"});
    EXPECT_EQ(missing.status, 1) << missing.err;
}

}  // namespace
}  // namespace kq
