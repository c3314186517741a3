// quillet dt1 and ds1, run for real: a tile of a DT1 written here drawn at
// its stated anchor through a palette written here, the demo's town level
// with the tile files its tables name, and files of the wrong kind refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/demo_folder.h"
#include "tests/cli/ppm_reading.h"
#include "tests/support/level_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::RunProgram;

using Picture = test::PpmPicture;
using test::ReadPpm;

// pal.dat whose entry i has red i (blue, green, red order in the file).
std::vector<std::uint8_t> RedRamp() {
    std::vector<std::uint8_t> dat;
    // Green and blue stay 0, so the red of a drawn pixel is its palette index, and the pictures
    // below can be checked by index.
    for (int i = 0; i < 256; ++i) dat.insert(dat.end(), {0, 0, static_cast<std::uint8_t>(i)});
    return dat;
}

// Builds a two-tile DT1, one wall and one floor, each of a single block, so the picture's size and
// anchor follow from that block's position alone.
TEST(QuilletDt1, RenderDrawsTheTileAroundItsStatedAnchor) {
    test::TempDir dir;
    // One row of 32 pixels with only the first one set: the wall's single visible pixel marks the
    // block's left edge.
    test::BlockPicture dot(1, std::vector<std::uint8_t>(32, 0));
    dot[0][0] = 77;
    test::BlockPicture diamond(15, std::vector<std::uint8_t>(32, 55));
    const test::LevelBytes tiles = test::BuildDt1(
        {test::BuiltTile{.roofHeight = 10, .orientation = 1, .blocks = {test::RunLengthBlock(8, -40, dot)}},
         test::BuiltTile{.orientation = 0, .blocks = {test::IsometricBlock(0, 0, diamond)}}});
    test::WriteFile(dir.path("tiles.dt1"), tiles);
    test::WriteFile(dir.path("pal.dat"), RedRamp());

    auto info = RunProgram(QUILLET_PROGRAM, {"dt1", "info", dir.path("tiles.dt1")});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Tiles : \t2\n"), std::string::npos);
    // Only the wall states a roof height. The next line can only match the floor, whose one block
    // is isometric.
    EXPECT_NE(info.out.find("Roof Height : \t10\n"), std::string::npos);
    EXPECT_NE(info.out.find("Isometric/run-length blocks : \t1 / 0\n"), std::string::npos);

    // A wall: its block at (8, -40) raised by 10; the anchor sits below it.
    auto wall = RunProgram(QUILLET_PROGRAM, {"dt1", "render", dir.path("tiles.dt1"), "--tile", "0", "--palette",
                                             dir.path("pal.dat"), "-o", dir.path("wall.ppm")});
    // ASSERT, because the lines after it read the picture that a failed run would not have
    // written.
    ASSERT_EQ(wall.status, 0) << wall.err;
    // Width 8 + 32 = 40. The block's top is at -40 - 10 = -50, and rows -50 to 0 make 51, which
    // puts the anchor in row 50.
    EXPECT_NE(wall.out.find("40 x 51, anchor at (0, 50)"), std::string::npos) << wall.out;
    const Picture w = ReadPpm(dir.path("wall.ppm"));
    EXPECT_EQ(w.Red(8, 0), 77);
    EXPECT_EQ(w.Red(9, 0), 0);
    // A floor: 80 higher than a wall at the same anchor.
    auto floor = RunProgram(QUILLET_PROGRAM, {"dt1", "render", dir.path("tiles.dt1"), "--tile", "1", "--palette",
                                              dir.path("pal.dat"), "-o", dir.path("floor.ppm")});
    ASSERT_EQ(floor.status, 0) << floor.err;
    // The block at y 0 moves up to -80, so rows -80 to 0 make 81 and the anchor is in row 80.
    EXPECT_NE(floor.out.find("32 x 81, anchor at (0, 80)"), std::string::npos) << floor.out;
    const Picture f = ReadPpm(dir.path("floor.ppm"));
    EXPECT_EQ(f.Red(16, 0), 55);  // the diamond's top row, columns 14 .. 17
    // Row 7 is the diamond's widest and reaches column 0, while row 0 leaves that corner undrawn.
    EXPECT_EQ(f.Red(0, 7), 55);
    EXPECT_EQ(f.Red(0, 0), 0);

    // Tiles count from 0, so with two of them 2 is the first number past the end.
    auto missing = RunProgram(QUILLET_PROGRAM, {"dt1", "render", dir.path("tiles.dt1"), "--tile", "2", "--palette",
                                                dir.path("pal.dat"), "-o", dir.path("none.ppm")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("has 2 tiles; there is no tile 2"), std::string::npos) << missing.err;
}

TEST(QuilletDs1, TheDemoTownIsDrawnFromTheFilesItsTablesName) {
    const std::string game = test::Demo().path("game");
    const std::string square = "data\\global\\tiles\\Demo\\Town\\square.ds1";
    auto info = RunProgram(QUILLET_PROGRAM, {"ds1", "info", "--game", game, square});
    ASSERT_EQ(info.status, 0) << info.err;
    // Mask 7 has its three lowest bits set. The tile file line is matched without a line end, as
    // more text may follow the path.
    for (const char* line : {"version\t= 18\n", "size\t= 12 x 12 cells\n", "dt1 mask\t= 00000007\n",
                             "tile file 1\t= data\\global\\tiles\\Demo\\Town\\floor.dt1", "tiles not found\t= 0\n"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    // The same kind of game path written with forward slashes, and a map of an older version than
    // the square's 18.
    auto lane = RunProgram(QUILLET_PROGRAM, {"ds1", "info", "--game", game, "data/global/tiles/Demo/Town/lane.ds1"});
    EXPECT_NE(lane.out.find("version\t= 7\n"), std::string::npos) << lane.out;

    test::TempDir dir;
    auto all = RunProgram(QUILLET_PROGRAM, {"ds1", "render", "--game", game, square, "-o", dir.path("all.ppm")});
    ASSERT_EQ(all.status, 0) << all.err;
    // The same map with its floors alone, to be compared with the full drawing.
    auto floors = RunProgram(QUILLET_PROGRAM, {"ds1", "render", "--game", game, square, "--layers", "floor", "-o",
                                               dir.path("floors.ppm")});
    ASSERT_EQ(floors.status, 0) << floors.err;
    const Picture a = ReadPpm(dir.path("all.ppm"));
    const Picture f = ReadPpm(dir.path("floors.ppm"));
    // 12 x 12 floor diamonds of 160 x 80 (the last row of each diamond's
    // blocks is empty): 1920 x 959. Walls, trees, roofs and shadows stay
    // inside that box here and cover part of the floors.
    EXPECT_EQ(f.width, 1920);
    EXPECT_EQ(f.height, 959);
    // The loop below indexes both pictures by the size of the first, so unequal sizes must stop
    // the test here.
    ASSERT_EQ(a.rgb.size(), f.rgb.size());
    std::size_t differ = 0;
    // Steps by three bytes, one pixel, and counts a pixel once if its red or green differs.
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) differ += a.rgb[i] != f.rgb[i] || a.rgb[i + 1] != f.rgb[i + 1];
    // A low bound, about 1% of the 1,841,280 pixels: enough to show that the other layers were
    // drawn over the floors.
    EXPECT_GT(differ, 20000u);

    auto bad = RunProgram(QUILLET_PROGRAM, {"ds1", "render", "--game", game, square, "--layers", "sky", "-o",
                                            dir.path("x.ppm")});
    EXPECT_EQ(bad.status, 2);
}

// Files are refused by name or by content with exit status 2; a file that is not found gives 1.
TEST(QuilletLevels, FilesOfTheWrongKindAreRefused) {
    const std::string game = test::Demo().path("game");
    auto sprite = RunProgram(QUILLET_PROGRAM, {"dt1", "info", "--game", game, "data\\global\\chars\\demo\\demoorb.dc6"});
    EXPECT_EQ(sprite.status, 2);
    // The whole error output is compared, so an extra line would fail the test too.
    EXPECT_EQ(sprite.err, "quillet dt1: data\\global\\chars\\demo\\demoorb.dc6: not a DT1 file: its name does not end in "
                          ".dt1, as a DT1 tile set's does\n");
    auto tiles = RunProgram(QUILLET_PROGRAM, {"ds1", "info", "--game", game, "data\\global\\tiles\\Demo\\Town\\floor.dt1"});
    EXPECT_EQ(tiles.status, 2);
    EXPECT_NE(tiles.err.find(": not a DS1 file: "), std::string::npos) << tiles.err;

    test::TempDir dir;
    // The name ends as it should, so the refusal has to come from the content: 10 bytes against a
    // 276-byte header.
    test::WriteFile(dir.path("short.dt1"), std::vector<std::uint8_t>(10, 7));
    auto damaged = RunProgram(QUILLET_PROGRAM, {"dt1", "info", dir.path("short.dt1")});
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.err, "quillet dt1: " + dir.path("short.dt1") +
                               ": damaged DT1 file: the file has 10 bytes, fewer than its 276-byte header\n");
    test::WriteFile(dir.path("short.ds1"), std::vector<std::uint8_t>(10, 7));
    auto map = RunProgram(QUILLET_PROGRAM, {"ds1", "info", dir.path("short.ds1")});
    EXPECT_EQ(map.status, 2);
    // rfind from position 0 matches only at the very start, so this checks the message's beginning
    // and leaves the detail after it open.
    EXPECT_EQ(map.err.rfind("quillet ds1: " + dir.path("short.ds1") + ": damaged DS1 file: ", 0), 0u) << map.err;
    // A single line end means the fault is reported in one line.
    EXPECT_EQ(std::count(map.err.begin(), map.err.end(), '\n'), 1) << map.err;
    auto missing = RunProgram(QUILLET_PROGRAM, {"ds1", "info", "--game", game, "data\\global\\tiles\\none.ds1"});
    EXPECT_EQ(missing.status, 1);
}

}  // namespace
}  // namespace kq
