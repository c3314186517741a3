// The level tables and the default PL2 (the blend tables of composites) come
// through the same lookup as every file: switching "Use Local Files" on reads
// the mod folder's copies, switching it off the archives' again. They were
// once read at start only, from the archives.
#include <gtest/gtest.h>

#include <vector>

#include "app/folder_choice.h"
#include "level/level_state.h"
#include "platform/files.h"
#include "tests/app/main_window_fixture.h"

namespace kq {
namespace {

class ModFollowingTest : public test::MainWindowTest {
protected:
    std::vector<std::string> Hidden() const { return ListEntries(HiddenListId); }
};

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
    EXPECT_TRUE(!Desktop().levels.typeTable || Desktop().levels.typeTable->rowCount == 0);

    Command(CmdUseLocalFiles);
    ASSERT_TRUE(Desktop().levels.typeTable);
    ASSERT_EQ(Desktop().levels.typeTable->SelectRow(1), 1);
    EXPECT_STREQ(Desktop().levels.typeTable->GetText("File 1"), "Act1/Town/floor.dt1");
    ASSERT_TRUE(Desktop().levels.levelsTable);
    EXPECT_EQ(Desktop().levels.levelsTable->rowCount, 2);
    ASSERT_EQ(Desktop().colors.defaultPl2.size, pl2.size());
    EXPECT_EQ(Desktop().colors.defaultPl2.Bytes()[13568 + 131072], 200);
    EXPECT_TRUE(hw.Boxes().Shown().empty());

    Command(CmdUseLocalFiles);
    EXPECT_EQ(Desktop().levels.typeTable->rowCount, 0);
    EXPECT_EQ(Desktop().colors.defaultPl2.size, 0u);
}

TEST_F(ModFollowingTest, ModFolderChoosesTheWorkingFolderRemembersItAndReadsItsTables) {
    test::TempDir mod;
    test::WriteFile(mod.path("data/global/excel/lvltypes.txt"), "Name\tId\nNone\t0\nTown\t1\n");
    test::WriteFile(mod.path("(listfile)"), "data\\global\\excel\\lvltypes.txt\r\n");
    hw.Backend().QueueOpenFileAnswer(mod.path());
    Command(CmdModFolder);
    ASSERT_EQ(hw.Backend().OpenFileRequests().size(), 1u);
    EXPECT_TRUE(hw.Backend().OpenFileRequests()[0].chooseFolder);
    EXPECT_EQ(WorkingDirectory(), mod.path());
    EXPECT_EQ(RememberedFolder(ModFolderKey).value_or(""), mod.path());
    // Read through the lookup once local files are on.
    Command(CmdUseLocalFiles);
    ASSERT_TRUE(Desktop().levels.typeTable);
    EXPECT_EQ(Desktop().levels.typeTable->rowCount, 3);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(ModFollowingTest, GameFolderRefusesAFolderWithoutTheArchivesAndTakesAnother) {
    test::TempDir empty;
    hw.Backend().QueueOpenFileAnswer(empty.path());
    hw.Backend().QueueOpenFileAnswer(std::nullopt);
    const ArchiveHandle before = ArchiveSet[CharSlot];
    Command(CmdGameFolder);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text,
              empty.path() + " cannot be the game folder: it holds neither d2data.mpq nor d2char.mpq.");
    EXPECT_EQ(ArchiveSet[CharSlot], before);

    // A folder with both archives is taken: its list is shown.
    hw.Boxes().Clear();
    hw.Backend().QueueOpenFileAnswer(game_.path());
    Command(CmdGameFolder);
    EXPECT_NE(ArchiveSet[CharSlot], NoHandle);
    EXPECT_EQ(window->sourceSlot, CharSlot);
    EXPECT_EQ(RememberedFolder(GameFolderKey).value_or(""), game_.path());
    EXPECT_EQ(Hidden(), test::ListedNames);
}

}  // namespace
}  // namespace kq
