// quillet on a mod folder as modders have them: tables with LF line ends,
// folders in lower case where the game's paths have upper case, a mod's own
// pal.pl2 with the blend tables, a level whose type the tables give, and a
// COF whose components are nowhere. The game folder beside it holds only
// act 1's palette and the COFs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sprites/dc6_writer.h"
#include "tests/cli/ppm_reading.h"
#include "tests/support/cof_builder.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/level_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::RunProgram;

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// pal.dat with entry i grey i, so a PPM's red is the index drawn.
std::vector<std::uint8_t> GreyRamp() {
    std::vector<std::uint8_t> dat;
    for (int i = 0; i < 256; ++i) dat.insert(dat.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    return dat;
}

// A PL2 whose colour maps are all the identity and whose blend table of
// draw effect 2 (at 13568 + 131072) gives index 200 for every pair.
std::vector<std::uint8_t> ModPl2() {
    std::vector<std::uint8_t> pl2(13568 + 131072 + 65536, 0);
    for (std::size_t map = 0; 1024 + (map + 1) * 256 <= 13568; ++map)
        for (int i = 0; i < 256; ++i) pl2[1024 + map * 256 + i] = static_cast<std::uint8_t>(i);
    std::fill(pl2.begin() + 13568 + 131072, pl2.end(), 200);
    return pl2;
}

constexpr const char* LevelTypes =
    "Name\tId\tFile 1\tFile 2\n"
    "None\t0\t\t\n"
    "Act 1 - Wilderness\t1\tAct1/Outdoors/grass.dt1\t\n"
    "Act 1 - Town\t2\tAct1/Town/floor.dt1\tAct1/Town/fence.dt1\n";
constexpr const char* LevelPresets =
    "Name\tDef\tLevelId\tFile1\tDt1Mask\n"
    "None\t0\t0\t\t0\n"
    "Town square\t1\t5\tAct1/Town/square.ds1\t1\n"
    "Town piece\t2\t0\tAct1/Town/piece.ds1\t3\n"
    "Empty field\t3\t5\tAct1/Town/empty.ds1\t2\n";
// Level 5 is of level type 2; the Expansion line is dropped.
constexpr const char* Levels =
    "Name\tId\tLevelType\n"
    "Null\t0\t0\n"
    "Expansion\t\t\n"
    "Town\t5\t2\n";

// A floor tile (main 0, sub 0) of index 55 and a map of one floor cell.
test::LevelBytes FloorTiles() {
    test::BlockPicture diamond(15, std::vector<std::uint8_t>(32, 55));
    return test::BuildDt1({test::BuiltTile{.orientation = 0, .blocks = {test::IsometricBlock(0, 0, diamond)}}});
}

test::LevelBytes OneCellMap(std::vector<std::string> files = {}) {
    test::BuiltDs1 map;
    map.files = std::move(files);
    map.walls = {{0}};
    map.orientations = {{0}};
    map.floors = {{test::Ds1Cell(1, 0, 0)}};
    map.shadow = {0};
    return test::BuildDs1(map);
}

class QuilletModFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string cof = "data\\global\\chars\\AM\\COF\\";
        // Torso, blended with draw effect 2, drawn over the head.
        test::CofSpec composite;
        composite.layers = {{.component = 0}, {.component = 1, .blended = 1, .drawEffect = 2}};
        test::CofSpec nothing;
        nothing.layers = {{.component = 0}, {.component = 2}};
        ASSERT_TRUE(test::MakeStormArchive(game_.path("d2data.mpq"),
                                           {{"data\\global\\palette\\act1\\pal.dat", GreyRamp(), 0x100, 0}}));
        ASSERT_TRUE(test::MakeStormArchive(game_.path("d2char.mpq"),
                                           {{cof + "AMA2HTH.cof", test::BuildCof(composite), 0x100, 0},
                                            {cof + "AMNUHTH.cof", test::BuildCof(nothing), 0x100, 0}}));

        test::WriteFile(mod_.path("data/global/excel/lvltypes.txt"), LevelTypes);
        test::WriteFile(mod_.path("data/global/excel/lvlprest.txt"), LevelPresets);
        test::WriteFile(mod_.path("data/global/excel/levels.txt"), Levels);
        test::WriteFile(mod_.path("data/global/excel/header.txt"), "Name\tId\n");
        test::WriteFile(mod_.path("data/global/tiles/act1/town/floor.dt1"), FloorTiles());
        test::WriteFile(mod_.path("data/global/tiles/act1/town/square.ds1"), OneCellMap());
        // No preset level: the map's own list of tile files names the town's.
        test::WriteFile(mod_.path("data/global/tiles/act1/town/piece.ds1"),
                        OneCellMap({"C:\\d2\\Data\\Global\\Tiles\\ACT1\\TOWN\\Floor.tg1",
                                    "C:\\d2\\Data\\Global\\Tiles\\ACT1\\TOWN\\Fence.tg1"}));
        // Its preset asks only for the fence, which is nowhere.
        test::WriteFile(mod_.path("data/global/tiles/act1/town/empty.ds1"), OneCellMap());
        test::WriteFile(mod_.path("data/global/palette/act1/pal.pl2"), ModPl2());
        // The components, in folders of another case than the COF's path.
        test::WriteFile(mod_.path("data/global/chars/am/hd/amhdlita2hth.dcc"),
                        test::BuildDcc({{{{"12", "21"}, 0, 0, {}}}}));
        const std::vector<std::uint8_t> torso(2, 7);
        const std::vector<Dc6FrameImage> frames = {{{torso, 2, 1, 0}, 0, 0}};
        const CountedVector<std::uint8_t> dc6 = BuildDc6File(1, 1, frames);
        test::WriteFile(mod_.path("data/global/chars/am/TR/AMTRLITA2HTH.dc6"),
                        std::vector<std::uint8_t>(dc6.begin(), dc6.end()));
    }

    test::ProgramResult Quillet(std::vector<std::string> args) {
        return RunProgram(QUILLET_PROGRAM, args, mod_.path());
    }

    test::TempDir game_;
    test::TempDir mod_;
    test::TempDir out_;
};

TEST_F(QuilletModFolder, TablesWithLfLineEndsHaveTheirRows) {
    auto cell = Quillet({"table", "--mod", mod_.path(), "data/global/excel/lvltypes.txt", "--row", "2", "--column",
                         "File 2"});
    EXPECT_EQ(cell.status, 0) << cell.err;
    EXPECT_EQ(cell.out, "Act1/Town/fence.dt1\n");
    auto local = Quillet({"table", "--game", game_.path(), "--local", "data\\global\\excel\\levels.txt", "--column",
                          "LevelType"});
    EXPECT_EQ(local.status, 0) << local.err;
    EXPECT_EQ(local.out, "0\n2\n");
    auto file = RunProgram(QUILLET_PROGRAM, {"table", mod_.path("data/global/excel/lvlprest.txt"), "--row", "0"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_TRUE(Has(file.out, "Name\tNone\nDef\t0\n")) << file.out;

    // A table that reads as no data rows is named, once.
    auto header = Quillet({"table", "--mod", mod_.path(), "data/global/excel/header.txt"});
    EXPECT_EQ(header.status, 0) << header.err;
    EXPECT_EQ(header.out, "Name  Id\n");
    EXPECT_EQ(header.err,
              "quillet table: warning: data\\global\\excel\\header.txt: damaged table file: it has a header line and "
              "no data rows\n");
}

TEST_F(QuilletModFolder, TheLevelTypeComesFromThePresetsLevelOrTheMapsOwnFiles) {
    auto square = Quillet({"ds1", "info", "--game", game_.path(), "--local", "data\\global\\tiles\\Act1\\Town\\square.ds1"});
    ASSERT_EQ(square.status, 0) << square.err;
    for (const char* line : {"level type\t= 2\n", "preset\t= 1\n", "dt1 mask\t= 00000001\n",
                             "tile file 1\t= data\\global\\tiles\\Act1\\Town\\floor.dt1 (1 tiles)", "tiles not found\t= 0\n"})
        EXPECT_TRUE(Has(square.out, line)) << line << "\n" << square.out;

    auto piece = Quillet({"ds1", "info", "--mod", mod_.path(), "data\\global\\tiles\\act1\\town\\piece.ds1"});
    ASSERT_EQ(piece.status, 0) << piece.err;
    EXPECT_TRUE(Has(piece.out, "level type\t= 2\n")) << piece.out;
    EXPECT_TRUE(Has(piece.out, "tiles not found\t= 0\n")) << piece.out;
    // The fence is missing: named once, in one line.
    EXPECT_EQ(piece.err, "quillet ds1: warning: data\\global\\tiles\\act1\\town\\piece.ds1: tile files not found: "
                         "data\\global\\tiles\\Act1\\Town\\fence.dt1\n");

    // --level-type still overrides: type 1's grass is nowhere either.
    auto grass = Quillet({"ds1", "info", "--mod", mod_.path(), "data\\global\\tiles\\act1\\town\\square.ds1",
                          "--level-type", "1"});
    EXPECT_TRUE(Has(grass.out, "level type\t= 1\n")) << grass.out;
    EXPECT_TRUE(Has(grass.out, "tiles not found\t= 1\n")) << grass.out;

    // Drawn with its level's tiles: the floor's index 55 through the mod's identity level map.
    auto render = Quillet({"ds1", "render", "--game", game_.path(), "--local",
                           "data\\global\\tiles\\act1\\town\\square.ds1", "-o", out_.path("square.ppm")});
    ASSERT_EQ(render.status, 0) << render.err;
    const test::PpmPicture drawn = test::ReadPpm(out_.path("square.ppm"));
    EXPECT_EQ(drawn.Red(16, 7), 55);

    // Not one tile found: said, exit 1, nothing written.
    auto empty = Quillet({"ds1", "render", "--game", game_.path(), "--local",
                          "data\\global\\tiles\\act1\\town\\empty.ds1", "-o", out_.path("empty.ppm")});
    EXPECT_EQ(empty.status, 1) << empty.err;
    EXPECT_TRUE(Has(empty.err, "no tile of the map was found")) << empty.err;
    EXPECT_FALSE(std::filesystem::exists(out_.path("empty.ppm")));
}

TEST_F(QuilletModFolder, CofComponentsInFoldersOfAnotherCaseAreFoundAndBlendedThroughTheModsTable) {
    const std::string cof = "data\\global\\chars\\AM\\COF\\AMA2HTH.cof";
    auto info = Quillet({"cof", "info", "--game", game_.path(), "--local", cof});
    ASSERT_EQ(info.status, 0) << info.err;
    // The variant as the mod folder spells it.
    EXPECT_TRUE(Has(info.out, "  HD\tlit\tdata\\global\\chars\\AM\\HD\\AMHDlitA2HTH.DCC\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "  TR\tLIT\tdata\\global\\chars\\AM\\TR\\AMTRLITA2HTH.DC6\n")) << info.out;

    // Head "12/21" (rows -2..-1), torso two pixels of 7 on its bottom row
    // blended through the mod's table into 200.
    auto render = Quillet({"cof", "render", "--game", game_.path(), "--local", cof, "-o", out_.path("cof.ppm")});
    ASSERT_EQ(render.status, 0) << render.err;
    const test::PpmPicture cofPicture = test::ReadPpm(out_.path("cof.ppm"));
    ASSERT_EQ(cofPicture.width, 2);
    ASSERT_EQ(cofPicture.height, 2);
    EXPECT_EQ(cofPicture.Red(0, 0), 1);
    EXPECT_EQ(cofPicture.Red(1, 0), 2);
    EXPECT_EQ(cofPicture.Red(0, 1), 200);
    EXPECT_EQ(cofPicture.Red(1, 1), 200);

    // quillet export finds the same components.
    auto exported = Quillet({"export", "--game", game_.path(), "--local", cof, "--format", "bmp", "-o",
                             out_.path("cof.bmp")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::vector<std::uint8_t> bmp = test::ReadFileBytes(out_.path("cof_bmp/00/000.bmp"));
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp[18] | bmp[19] << 8, 2);  // width
    EXPECT_EQ(bmp[22] | bmp[23] << 8, 2);  // height
    auto sheet = Quillet({"export", "--game", game_.path(), "--local", cof, "--sheet", "-o", out_.path("cof.png")});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_TRUE(Has(test::ReadFileText(out_.path("cof_sheet/00.json")), "\"width\": 2")) << sheet.err;
}

TEST_F(QuilletModFolder, ACofWithoutAnyComponentIsAFaultAndWritesNothing) {
    const std::string cof = "data\\global\\chars\\AM\\COF\\AMNUHTH.cof";
    auto render = Quillet({"cof", "render", "--game", game_.path(), "--local", cof, "-o", out_.path("none.ppm")});
    EXPECT_EQ(render.status, 2);
    EXPECT_TRUE(Has(render.err, "none of its components was found")) << render.err;
    auto info = Quillet({"cof", "info", "--game", game_.path(), "--local", cof});
    EXPECT_EQ(info.status, 2);
    EXPECT_TRUE(Has(info.err, "none of its components was found")) << info.err;
    for (const char* format : {"gif", "png"}) {
        std::vector<std::string> args = {"export", "--game", game_.path(), "--local", cof, "-C", out_.path("x"),
                                         "--format", format};
        if (std::string(format) == "png") args.push_back("--sheet");
        auto exported = Quillet(args);
        EXPECT_EQ(exported.status, 2) << format;
        EXPECT_TRUE(Has(exported.err, "none of its components was found")) << exported.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out_.path("none.ppm")));
    std::error_code error;
    EXPECT_TRUE(!std::filesystem::exists(out_.path("x")) ||
                std::filesystem::recursive_directory_iterator(out_.path("x"), error) ==
                    std::filesystem::recursive_directory_iterator());
}

TEST(QuilletListFile, ANulLineEndsOnlyItselfAndTheRestIsListed) {
    test::TempDir dir;
    const std::string archive = dir.path("patch.mpq");
    ASSERT_TRUE(test::MakeStormArchive(archive, {{"data\\global\\excel\\armor.bin", Bytes("x"), 0x100, 0}}, false));
    using namespace std::string_literals;
    test::WriteFile(dir.path("t.lst"), "\0\r\ndata\\global\\excel\\armor.bin\r\n"s);
    auto list = RunProgram(QUILLET_PROGRAM, {"list", archive, "--listfile", dir.path("t.lst")});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "data\\global\\excel\\armor.bin\n");
}

}  // namespace
}  // namespace kq
