// Starting without the game: how the game folder is found is said, the
// folder chooser is offered, a folder without the game's archives is
// refused with the reason, the choice is remembered, and a run without the
// game's archives still shows an MPQ named on the command line. Once, the
// program showed the registry text and ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/entry.h"
#include "app/folder_choice.h"
#include "app/game_data.h"
#include "app/main_window.h"
#include "app/shared_resources.h"
#include "gamefiles/archive_set.h"
#include "platform/files.h"
#include "platform/headless/headless_windows.h"
#include "platform/user_config.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Bytes;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

class NoGameTest : public ::testing::Test {
protected:
    ~NoGameTest() override { CloseGameData(); }

    // A game folder with the two archives the program needs.
    void MakeGame(const test::TempDir& folder) {
        test::MpqBuilder data;
        data.AddStored("marker.txt", Text("data"));
        test::WriteFile(folder.path("d2data.mpq"), data.Build());
        test::MpqBuilder chars;
        chars.AddStored("marker.txt", Text("char"));
        test::WriteFile(folder.path("d2char.mpq"), chars.Build());
    }

    std::vector<std::string> ShownTexts() {
        std::vector<std::string> texts;
        for (const auto& box : hw.Boxes().Shown()) texts.push_back(box.text);
        return texts;
    }

    test::TempDir game_;
    test::TempDir notGame_;
    test::TempDir config_;
    test::TempDir emptyPrefix_;
    test::TempDir work_;
    test::ScopedEnv folder_{"QUILLET_GAME_DIR", std::nullopt};
    test::ScopedEnv prefix_{"WINEPREFIX", emptyPrefix_.path()};
    test::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.path()};
    test::ScopedWorkingDirectory cwd_{work_.path()};
    HeadlessWindows hw;
};

TEST_F(NoGameTest, TheChooserIsOfferedAFolderWithoutTheArchivesIsRefusedAndTheChoiceIsRemembered) {
    MakeGame(game_);
    test::WriteFile(notGame_.path("d2data.mpq"), test::MpqBuilder().Build());
    hw.Boxes().QueueAnswer(MessageResult::Yes);
    hw.Backend().QueueOpenFileAnswer(notGame_.path());
    hw.Backend().QueueOpenFileAnswer(game_.path());
    ASSERT_EQ(OpenGameData(), 1);

    ASSERT_EQ(hw.Boxes().Shown().size(), 2u);
    const std::string& how = hw.Boxes().Shown()[0].text;
    for (const char* way : {"--game", "QUILLET_GAME_DIR", "Wine's registry"})
        EXPECT_NE(how.find(way), std::string::npos) << way << "\n" << how;
    EXPECT_EQ(hw.Boxes().Shown()[0].buttons, MessageButtons::YesNo);
    // Refused, with the reason; the chooser came again.
    EXPECT_EQ(hw.Boxes().Shown()[1].text, notGame_.path() + " cannot be the game folder: it holds no d2char.mpq.");
    ASSERT_EQ(hw.Backend().OpenFileRequests().size(), 2u);
    EXPECT_TRUE(hw.Backend().OpenFileRequests()[0].chooseFolder);
    EXPECT_NE(ArchiveSet[DataSlot], NoHandle);
    EXPECT_NE(ArchiveSet[CharSlot], NoHandle);
    EXPECT_EQ(MissingGameFilesNote(), "");

    // Kept in the user's configuration folder, and found there next time
    // without a question.
    EXPECT_EQ(ReadUserText(FoldersFile, GameFolderKey).value_or(""), game_.path());
    EXPECT_NE(test::ReadFileText(config_.path("korvane-quillet/folders.ini")).find("GameFolder=" + game_.path()),
              std::string::npos);
    CloseGameData();
    hw.Boxes().Clear();
    ASSERT_EQ(OpenGameData(), 1);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    EXPECT_NE(ArchiveSet[CharSlot], NoHandle);
    EXPECT_EQ(InstallPath, game_.path());

    // QUILLET_GAME_DIR (and --game, which sets it) still comes first.
    test::TempDir other;
    MakeGame(other);
    test::ScopedEnv direct("QUILLET_GAME_DIR", other.path());
    CloseGameData();
    ASSERT_EQ(OpenGameData(), 1);
    EXPECT_EQ(InstallPath, other.path());
}

TEST_F(NoGameTest, DecliningRunsWithoutTheGamesArchives) {
    hw.Boxes().QueueAnswer(MessageResult::No);
    ASSERT_EQ(OpenGameData(), 1);
    for (auto handle : ArchiveSet) EXPECT_EQ(handle, NoHandle);
    EXPECT_TRUE(hw.Backend().OpenFileRequests().empty());
    EXPECT_EQ(MissingGameFilesNote(), "game files missing: d2data.mpq, d2char.mpq (File > Game Folder...)");
    EXPECT_FALSE(ReadUserText(FoldersFile, GameFolderKey));

    // Cancelling the chooser is declining too.
    hw.Boxes().QueueAnswer(MessageResult::Yes);
    ASSERT_EQ(OpenGameData(), 1);
    EXPECT_EQ(ArchiveSet[CharSlot], NoHandle);
}

TEST_F(NoGameTest, AnMpqNamedOnTheCommandLineIsListedWithoutTheGame) {
    test::MpqBuilder mod;
    const std::string list = "data\\global\\excel\\armor.txt\r\ndata\\global\\ui\\panel.dc6\r\n";
    mod.AddStored("data\\global\\excel\\armor.txt", Text("Name\tId\r\nCap\t1\r\n"));
    mod.AddStored("data\\global\\ui\\panel.dc6", Text("not a sprite"));
    mod.AddStored("(listfile)", Text(list));
    const std::string archive = notGame_.path("patch.mpq");
    test::WriteFile(archive, mod.Build());

    hw.Boxes().QueueAnswer(MessageResult::No);
    std::vector<std::string> listed;
    std::string title;
    hw.Backend().WhenIdle([&] {
        const Hwnd files = GetDlgItem(MainWindowObject->hwnd, FileListId);
        for (int i = 0; i < ListGetCount(files); ++i) listed.push_back(ListGetText(files, i).value_or(""));
        title = GetWindowText(MainWindowObject->hwnd);
    });
    hw.Backend().WhenIdle([] { InputClose(MainWindowObject->hwnd); });
    EXPECT_EQ(ProgramEntry("\"" + archive + "\"", WinMain), 0);

    EXPECT_EQ(listed, (std::vector<std::string>{"data\\global\\excel\\armor.txt", "data\\global\\ui\\panel.dc6"}));
    EXPECT_NE(title.find(archive), std::string::npos) << title;
    EXPECT_NE(title.find("game files missing: d2data.mpq, d2char.mpq"), std::string::npos) << title;
    // Only the question: no list-file notice, no leak, no missing palette.
    std::vector<std::string> texts = ShownTexts();
    ASSERT_GE(texts.size(), 1u);
    EXPECT_NE(texts[0].find("QUILLET_GAME_DIR"), std::string::npos);
    for (std::size_t i = 1; i < texts.size(); ++i) ADD_FAILURE() << "also shown: " << texts[i];
}

TEST_F(NoGameTest, TheModFolderIsChosenAndRemembered) {
    test::TempDir mod;
    ASSERT_TRUE(UseModFolder(mod.path()));
    EXPECT_EQ(WorkingDirectory(), mod.path());
    EXPECT_EQ(RememberedFolder(ModFolderKey).value_or(""), mod.path());
    EXPECT_FALSE(UseModFolder(mod.path("no such folder")));
    EXPECT_EQ(WorkingDirectory(), mod.path());
    // The game folder's entry stays beside it.
    ASSERT_TRUE(RememberFolder(GameFolderKey, game_.path()));
    EXPECT_EQ(RememberedFolder(ModFolderKey).value_or(""), mod.path());
    EXPECT_EQ(RememberedFolder(GameFolderKey).value_or(""), game_.path());
}

}  // namespace
}  // namespace kq
