// The level tables and the default PL2 (the blend tables of composites) come
// through the same lookup as every file: switching "Use Local Files" on reads
// the mod folder's copies, switching it off the archives' again. They were
// once read at start only, from the archives.
#include <gtest/gtest.h>

#include <vector>

#include "level/level_state.h"
#include "tests/app/main_window_fixture.h"

namespace kq {
namespace {

class ModFollowingTest : public test::MainWindowTest {};

// A PL2 long enough for draw effect 2's blend table, which gives 200 everywhere.
std::vector<std::uint8_t> ModPl2() {
    std::vector<std::uint8_t> pl2(13568 + 131072 + 65536, 0);
    std::fill(pl2.begin() + 13568 + 131072, pl2.end(), 200);
    return pl2;
}

TEST_F(ModFollowingTest, UseLocalFilesReadsTheModsLevelTablesAndBlendTables) {
    test::WriteFile(localFolder_.path("data/global/excel/lvltypes.txt"),
                    "Name\tId\tFile 1\nNone\t0\t\nAct 1 - Town\t1\tAct1/Town/floor.dt1\n");
    test::WriteFile(localFolder_.path("data/global/excel/levels.txt"), "Name\tId\tLevelType\nTown\t1\t1\n");
    const std::vector<std::uint8_t> pl2 = ModPl2();
    test::WriteFile(localFolder_.path("data/global/palette/act1/pal.pl2"), pl2);
    // The archives have none (the fixture starts without the application's loading).
    EXPECT_TRUE(!LevelTypeTable || LevelTypeTable->rowCount == 0);

    Command(CmdUseLocalFiles);
    ASSERT_TRUE(LevelTypeTable);
    ASSERT_EQ(LevelTypeTable->SelectRow(1), 1);
    EXPECT_STREQ(LevelTypeTable->GetText("File 1"), "Act1/Town/floor.dt1");
    ASSERT_TRUE(LevelsTable);
    EXPECT_EQ(LevelsTable->rowCount, 2);
    ASSERT_EQ(DefaultPl2.size, pl2.size());
    EXPECT_EQ(DefaultPl2.Bytes()[13568 + 131072], 200);
    EXPECT_TRUE(hw.Boxes().Shown().empty());

    Command(CmdUseLocalFiles);
    EXPECT_EQ(LevelTypeTable->rowCount, 0);
    EXPECT_EQ(DefaultPl2.size, 0u);
}

}  // namespace
}  // namespace kq
