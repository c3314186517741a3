// quillet pl2, run for real: the layout and colours of a PL2 built here and
// of the demo's, its maps drawn as grid and stack in its own colours, short
// files and bad frames reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::RunProgram;

// Base colour i: red i, green 255 - i, blue 3 i; the byte at file position
// p after the base palette is (p * 7 + p / 256) mod 256.
std::uint8_t At(std::size_t p) { return static_cast<std::uint8_t>(p * 7 + p / 256); }

std::vector<std::uint8_t> Pl2(std::size_t size) {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(3 * i), 0});
    // The base palette fills 256 * 4 = 1024 bytes, so the maps start at position 1024 and At is
    // given positions in the whole file.
    for (std::size_t p = 1024; p < size; ++p) b.push_back(At(p));
    // This matters only for sizes below 1024, where it cuts the base palette short. For larger
    // sizes the loop has already reached the length.
    b.resize(size);
    return b;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion needs a function that returns void, and it leaves only this helper: the
    // calling test carries on after a failure here.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The PPM's pixels as 0xRRGGBB, row by row.
std::vector<std::uint32_t> Pixels(const std::string& path, int& width, int& height) {
    std::vector<std::uint32_t> pixels;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // On failure the list is empty and width and height keep the caller's values, so a caller that
    // starts them at 0 can assert on them before indexing.
    if (!f) return pixels;
    if (std::fscanf(f, "P6 %d %d 255", &width, &height) == 2) {
        // fscanf stops right after 255, so the single newline that ends the header must be
        // consumed or every colour would shift by one byte.
        std::fgetc(f);
        for (int i = 0; i < width * height; ++i) {
            // The three declarators are evaluated from left to right, which gives the reads the
            // file's red, green, blue order.
            const int r = std::fgetc(f), g = std::fgetc(f), b = std::fgetc(f);
            pixels.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
        }
    }
    std::fclose(f);
    return pixels;
}

// The same colours as Pl2 writes, packed like the values from Pixels. Blue wraps at 256: entry 100
// has 300 - 256 = 44, giving 0x649B2C.
std::uint32_t Base(int i) { return static_cast<std::uint32_t>(i << 16 | (255 - i) << 8 | ((3 * i) & 0xFF)); }

TEST(QuilletPl2, InfoGivesTheLayoutAndTheBaseColours) {
    test::TempDir dir;
    const std::string file = dir.path("test.pl2");
    // Five whole maps and 39 spare bytes: 1024 + 1280 + 39 = 2343. The spare bytes count as a
    // frame of their own, hence 6 frames for 5 maps.
    Write(file, Pl2(1024 + 5 * 256 + 39));
    auto r = RunProgram(QUILLET_PROGRAM, {"pl2", "info", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Size:\t\t2343\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Maps:\t\t5 whole, 39 bytes after the last\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Frames:\t\t6\n"), std::string::npos) << r.out;
    // The offset in brackets is counted from the end of the base palette: 6b227 is 438823, and
    // 438823 + 1024 = 439847. This file ends long before that.
    EXPECT_NE(r.out.find("at byte 439847 (offset 6b227), past the end"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 16: 10ef30 11ee33"), std::string::npos) << r.out;

    // The demo's act 1 PL2 has the game's layout.
    r = RunProgram(QUILLET_PROGRAM, {"pl2", "info", "--game", test::Demo().path("game"),
                                     "data/global/palette/ACT1/pal.pl2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 1024 + 1727 * 256 + 39 = 443175 bytes, which is beyond position 439847, so no part of the
    // layout may be reported as past the end.
    EXPECT_NE(r.out.find("Maps:\t\t1727 whole, 39 bytes after the last\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("past the end"), std::string::npos) << r.out;
}

TEST(QuilletPl2, RenderDrawsTheGridAndTheStackInTheFilesColours) {
    test::TempDir dir;
    const std::string file = dir.path("test.pl2"), out = dir.path("out.ppm");
    Write(file, Pl2(1024 + 5 * 256 + 39));
    int width = 0, height = 0;

    auto r = RunProgram(QUILLET_PROGRAM, {"pl2", "render", file, "--frame", "2", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::uint32_t> p = Pixels(out, width, height);
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 256);
    // The grid has 16 x 16 squares of 16 pixels each. These entries are the first, its right
    // neighbour, the start of the second row and the last; the offsets 7 and 9 pick a point inside
    // the square.
    for (int k : {0, 1, 16, 255}) {
        const int x = 16 * (k % 16) + 7, y = 16 * (k / 16) + 9;
        // A map entry is itself an index into the base palette. For k = 0 the position is 1536, At
        // gives 10758 mod 256 = 6, and the square has base colour 6.
        EXPECT_EQ(p[static_cast<std::size_t>(y * 256 + x)], Base(At(1024 + 2 * 256 + k))) << k;
    }
    // The last frame: 39 squares, the rest index 0.
    r = RunProgram(QUILLET_PROGRAM, {"pl2", "render", file, "--frame", "5", "-o", out});
    p = Pixels(out, width, height);
    // Entry 38 is the last of the 39: 38 = 2 * 16 + 6, so its square starts at pixel row 32,
    // column 96. The next square has no byte behind it.
    EXPECT_EQ(p[16 * 2 * 256 + 16 * 6], Base(At(1024 + 5 * 256 + 38)));
    EXPECT_EQ(p[16 * 2 * 256 + 16 * 7], Base(0));

    r = RunProgram(QUILLET_PROGRAM, {"pl2", "render", file, "--frame", "3", "--view", "stack", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    p = Pixels(out, width, height);
    // In the stack each map is one pixel row with entry x in column x, and the chosen frame is the
    // top row. Row y therefore shows map 3 + y.
    for (int y : {0, 1}) EXPECT_EQ(p[static_cast<std::size_t>(y * 256 + 9)], Base(At(1024 + (3 + y) * 256 + 9)));
    // Row 2 is the partial map, with data in columns 0 to 38. From column 39 on, and in row 3
    // where no map is left, index 0 fills in.
    EXPECT_EQ(p[2 * 256 + 38], Base(At(1024 + 5 * 256 + 38)));
    EXPECT_EQ(p[2 * 256 + 39], Base(0));
    EXPECT_EQ(p[3 * 256], Base(0));
}

TEST(QuilletPl2, ShortFilesAndBadFramesAreReported) {
    test::TempDir dir;
    const std::string tiny = dir.path("tiny.pl2"), noMap = dir.path("nomap.pl2"), out = dir.path("out.ppm");
    Write(tiny, Pl2(500));
    // 1100 bytes hold the base palette and 76 bytes of a map. That is enough for info, but render
    // wants at least one whole map, 1024 + 256 = 1280 bytes.
    Write(noMap, Pl2(1100));
    auto r = RunProgram(QUILLET_PROGRAM, {"pl2", "info", tiny});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("too short for a PL2 palette: 500 bytes"), std::string::npos) << r.err;
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"pl2", "info", noMap}).status, 0);
    r = RunProgram(QUILLET_PROGRAM, {"pl2", "render", noMap, "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("1280 needed"), std::string::npos) << r.err;
    // The 76 bytes count as frame 0, so frame 1 is the first that does not exist, and the message
    // names the frame instead of the file's length.
    r = RunProgram(QUILLET_PROGRAM, {"pl2", "render", noMap, "--frame", "1", "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("has 1 frames (maps); there is no frame 1"), std::string::npos) << r.err;
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"pl2", "render", noMap, "--view", "ring", "-o", out}).status, 2);
    // A name missing from the game folder gives exit 1, while a bad view, a bad frame or a short
    // file gives 2.
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"pl2", "info", "--game", test::Demo().path("game"), "none.pl2"}).status, 1);
}

}  // namespace
}  // namespace kq
