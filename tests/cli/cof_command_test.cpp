// quillet cof, run for real: the demo knight's layers and components from the
// character archive, a composed frame of a COF written here (its components
// beside it in a folder tree) against the layers painted in the test, and
// wrong-kind, damaged and missing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprites/dc6_writer.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/cof_builder.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

const std::string KnightWalk = "data\\global\\chars\\DK\\COF\\DKWL1HS.cof";

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

TEST(QuilletCof, InfoPrintsTheDemoKnightsLayersComponentsAndBounds) {
    const std::string archive = Demo().path("game/d2char.mpq");
    auto info = RunProgram(QUILLET_PROGRAM, {"cof", "info", archive, KnightWalk, "--direction", "3"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, "");
    for (const char* line : {"Layers:\t7\n", "Frames:\t8\n", "Dirs:\t8\n", "Speed:\t256\n",
                             "0\tS1\t1HS\t0\t0\t1\t3\t03010000\n", "6\tRH\t1HS\t1\t1\t0\t0\t00000101\n",
                             "  HD\tHRN\tdata\\global\\chars\\DK\\HD\\DKHDHRNWL1HS.DCC\n",
                             "  RA\tLIT\tdata\\global\\chars\\DK\\RA\\DKRALITWL1HS.DC6\n", "Components missing:\nVariants",
                             "  RH\t AXE SWD\n", "\nDirection 3 bounds:\t(", "Frame 7 box:\t("})
        EXPECT_TRUE(Has(info.out, line)) << line << "\n" << info.out;

    // A chosen variant that has no file is reported missing; None leaves
    // the component out.
    auto other = RunProgram(QUILLET_PROGRAM,
                            {"cof", "info", archive, KnightWalk, "--variant", "HD=XYZ", "--variant", "rh=SWD"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(Has(other.out, "Components missing:\n  HD\tXYZ\tdata\\global\\chars\\DK\\HD\\DKHDXYZWL1HS.DCC\n"))
        << other.out;
    EXPECT_TRUE(Has(other.out, "  RH\tSWD\tdata\\global\\chars\\DK\\RH\\DKRHSWDWL1HS.DC6\n")) << other.out;
    auto bad = RunProgram(QUILLET_PROGRAM, {"cof", "info", archive, KnightWalk, "--variant", "XX=LIT"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(Has(bad.err, "--variant takes CC=VARIANT")) << bad.err;
}

// A COF of two layers in a local tree ROOT/ZZ/COF, its DCC head and DC6
// torso in ROOT/ZZ/HD and ROOT/ZZ/TR; the picture is the direction's box.
TEST(QuilletCof, RenderComposesTheFrameInTheDirectionsBox) {
    test::TempDir dir;
    test::CofSpec layout;
    layout.directions = 1;
    layout.frames = 2;
    layout.layers = {{1}, {0}};
    test::WriteFile(dir.path("monsters/ZZ/COF/ZZNUHTH.cof"), test::BuildCof(layout));
    // Head: frame 0 "12/21" at x -1, bottom row -3 (its DC6 top); frame 1 one row.
    test::WriteFile(dir.path("monsters/ZZ/HD/ZZHDLitNUHTH.DCC"),
                    test::BuildDcc({{{{"12", "21"}, -1, -3, {}}, {{"33"}, 0, -1, {}}}}));
    // Torso: frames of 3 x 2 of index 5 at x 0, top 0 (rows -2..-1).
    const std::vector<std::uint8_t> torso(6, 5);
    const std::vector<Dc6FrameImage> frames = {{{torso, 3, 2, 0}, 0, 0}, {{torso, 3, 2, 0}, 0, 0}};
    const CountedVector<std::uint8_t> dc6 = BuildDc6File(1, 2, frames);
    test::WriteFile(dir.path("monsters/ZZ/TR/ZZTRLitNUHTH.DC6"), std::vector<std::uint8_t>(dc6.begin(), dc6.end()));
    std::vector<std::uint8_t> pal;
    for (int i = 0; i < 256; ++i) pal.insert(pal.end(), {std::uint8_t(i), std::uint8_t(i * 7), std::uint8_t(255 - i)});
    test::WriteFile(dir.path("pal.dat"), pal);

    // Bounds over both frames: head rows -5..-4 and -2, torso -2..-1:
    // x -1..2, y -5..-1: a 4 x 5 picture; '.' is the background index 0.
    const std::vector<std::string> frame0 = {"12..", "21..", "....", ".555", ".555"};
    const std::vector<std::string> frame1 = {"....", "....", "....", ".335", ".555"};
    for (int f : {0, 1}) {
        const std::string out = dir.path("frame" + std::to_string(f) + ".ppm");
        auto r = RunProgram(QUILLET_PROGRAM, {"cof", "render", dir.path("monsters/ZZ/COF/ZZNUHTH.cof"), "--frame",
                                              std::to_string(f), "--palette", dir.path("pal.dat"), "-o", out});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string expected = "P6\n4 5\n255\n";
        for (const std::string& row : f == 0 ? frame0 : frame1)
            for (std::size_t x = 0; x < 4; ++x) {
                const int i = test::PaletteIndexOf(row[x]);
                expected += {char(pal[3 * i + 2]), char(pal[3 * i + 1]), char(pal[3 * i])};
            }
        EXPECT_EQ(test::ReadFileText(out), expected) << "frame " << f;
    }
    auto head = RunProgram(QUILLET_PROGRAM, {"cof", "info", dir.path("monsters/ZZ/COF/ZZNUHTH.cof"), "--direction", "0"});
    EXPECT_EQ(head.status, 0) << head.err;
    EXPECT_TRUE(Has(head.out, "Direction 0 bounds:\t(-1, -5) -> (2, -1)\n")) << head.out;
    EXPECT_TRUE(Has(head.out, "Frame 1 box:\t(0, -2) -> (2, -1)\n")) << head.out;
}

// The game folder as the source, with the colours the palette chooser offers:
// the same box in every palette, other colours through another act's palette
// or a dark PL2 map.
TEST(QuilletCof, RenderTakesTheGameFolderAndTheColourOptions) {
    test::TempDir out;
    const std::string game = Demo().path("game");
    const std::string cof = "data\\global\\chars\\DK\\COF\\DKA11HS.cof";
    auto render = [&](const std::string& file, std::vector<std::string> colours) {
        std::vector<std::string> args = {"cof", "render", "--game", game, cof, "--direction", "3", "--frame", "3"};
        args.insert(args.end(), colours.begin(), colours.end());
        args.insert(args.end(), {"-o", out.path(file)});
        auto r = RunProgram(QUILLET_PROGRAM, args);
        EXPECT_EQ(r.status, 0) << r.err;
        return test::ReadFileText(out.path(file));
    };
    const std::string plain = render("plain.ppm", {});
    const std::string act3 = render("act3.ppm", {"--palette", "act3"});
    const std::string dark = render("dark.ppm", {"--pl2", "data\\global\\palette\\ACT1\\pal.pl2", "--map", "5"});
    ASSERT_GT(plain.size(), 20u);
    EXPECT_EQ(plain.substr(0, plain.find("255\n")), act3.substr(0, act3.find("255\n")));
    EXPECT_EQ(plain.size(), dark.size());
    EXPECT_NE(plain, act3);
    EXPECT_NE(plain, dark);
}

TEST(QuilletCof, WrongKindsDamageAndMissingNamesHaveTheirExitStatus) {
    test::TempDir dir;
    const std::string archive = Demo().path("game/d2char.mpq");
    auto wrong = RunProgram(QUILLET_PROGRAM, {"cof", "info", archive, "data\\global\\chars\\demo\\demoorb.dc6"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(Has(wrong.err, "demoorb.dc6 is not a COF file")) << wrong.err;
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"cof", "info", archive, "data\\none.cof"}).status, 1);
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"cof", "info"}).status, 2);

    test::CofSpec layout;
    layout.layers.assign(17, test::CofLayerSpec{});
    test::WriteFile(dir.path("ZZNUHTH.cof"), test::BuildCof(layout));
    auto many = RunProgram(QUILLET_PROGRAM, {"cof", "info", dir.path("ZZNUHTH.cof")});
    EXPECT_EQ(many.status, 2);
    EXPECT_TRUE(Has(many.err, "17 layers, more than the 16")) << many.err;
    EXPECT_TRUE(Has(many.out, "Layers:\t17\n"));

    test::CofSpec eight;
    eight.directions = 8;
    eight.frames = 4;
    eight.layers = {{0}, {1}};
    std::vector<std::uint8_t> cut = test::BuildCof(eight);
    cut.resize(cut.size() - 3);
    test::WriteFile(dir.path("ZZA1HTH.cof"), cut);
    auto shortFile = RunProgram(QUILLET_PROGRAM, {"cof", "info", dir.path("ZZA1HTH.cof")});
    EXPECT_EQ(shortFile.status, 2);
    EXPECT_TRUE(Has(shortFile.err, "but it holds")) << shortFile.err;
}

}  // namespace
}  // namespace kq
