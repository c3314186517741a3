// Start-up and shut-down: the game folder, the archive slots, the string
// tables, and the program entry's leak report.
#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/folder_choice.h"
#include "app/game_data.h"
#include "archive/mpq_reader.h"
#include "gamefiles/startup_string_tables.h"
#include "platform/headless/recording_message_box.h"
#include "platform/memory.h"
#include "platform/notices.h"
#include "platform/stopwatch.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Bytes;
using test::MpqBuilder;

// A minimal valid .tbl with no entries.
Bytes EmptyStringTable() {
    // The buffer is 21 bytes of zeros apart from two little-endian 32-bit values, at offsets 9 and
    // 17, which both equal its own length; changing the size means changing all three.
    Bytes b(21, 0);
    test::PutLe32(b, 9, 21);
    test::PutLe32(b, 17, 21);
    return b;
}

// Gives each test its own game folder and recorded message boxes. The destructor's body runs
// before the members are destroyed, so the game data is closed while the folders and the
// environment settings still exist.
class GameDataTest : public ::testing::Test {
protected:
    ~GameDataTest() override { CloseGameData(); }

    // Without a table name the archive holds just marker.txt, whose content is the archive's own
    // name; with "string" it also gets data\local\LNG\ENG\string.tbl.
    void MakeArchive(const std::string& name, const std::string& tableName = "") {
        MpqBuilder b;
        b.AddStored("marker.txt", Bytes(name.begin(), name.end()));
        if (!tableName.empty()) b.AddStored("data\\local\\LNG\\ENG\\" + tableName + ".tbl", EmptyStringTable());
        test::WriteFile(game_.path(name), b.Build());
    }

    // Both folders must be declared before the two environment settings, whose initialisers read
    // their paths.
    test::TempDir game_;
    test::TempDir emptyPrefix_;
    test::ScopedEnv folder_{"QUILLET_GAME_DIR", game_.path()};
    // An empty prefix keeps a Wine installation on the machine from influencing the tests.
    test::ScopedEnv prefix_{"WINEPREFIX", emptyPrefix_.path()};
    ScopedRecordingMessageBoxes boxes_;
};

TEST_F(GameDataTest, OpensAllFourArchivesInTheirSlotsWithTheirStringTables) {
    MakeArchive("patch_d2.mpq", "patchstring");
    MakeArchive("d2exp.mpq", "expansionstring");
    MakeArchive("d2data.mpq", "string");
    MakeArchive("d2char.mpq");
    ASSERT_EQ(OpenGameData(), 1);
    for (ArchiveSlot slot : {PatchSlot, ExpansionSlot, DataSlot, CharSlot}) EXPECT_NE(ArchiveSet[slot], NoHandle);
    EXPECT_EQ(ArchiveSet[LocalSlot], NoHandle);
    for (const auto& table : StartupStringTables) EXPECT_NE(table, nullptr);
    EXPECT_TRUE(boxes_->Shown().empty());

    CloseGameData();
    for (auto h : ArchiveSet) EXPECT_EQ(h, NoHandle);
    for (const auto& table : StartupStringTables) EXPECT_EQ(table, nullptr);
    // The fixture's destructor closes once more after this, so repeated closing has to stay
    // harmless.
    CloseGameData();  // harmless the second time
}

TEST_F(GameDataTest, PatchAndExpansionMayBeMissing) {
    MakeArchive("d2data.mpq", "string");
    MakeArchive("d2char.mpq");
    ASSERT_EQ(OpenGameData(), 1);
    EXPECT_EQ(ArchiveSet[PatchSlot], NoHandle);
    EXPECT_EQ(ArchiveSet[ExpansionSlot], NoHandle);
    // Only d2data.mpq was given a table, so only the main strings load, and the two missing tables
    // raise no message box.
    EXPECT_NE(StartupStringTables[MainStrings], nullptr);
    EXPECT_EQ(StartupStringTables[ExpansionStrings], nullptr);
    EXPECT_EQ(StartupStringTables[PatchStrings], nullptr);
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(GameDataTest, ArchiveNamesMatchWithoutRegardToCase) {
    MakeArchive("D2DATA.MPQ");
    MakeArchive("D2Char.mpq");
    EXPECT_EQ(OpenGameData(), 1);
}

TEST_F(GameDataTest, MissingDataOrCharArchiveFailsAndClosesWhatWasOpened) {
    for (const char* present : {"d2data.mpq", "d2char.mpq"}) {
        test::TempDir folder;
        // Overrides the fixture's folder for this pass only, and is undone before the folder it
        // names is removed.
        test::ScopedEnv env("QUILLET_GAME_DIR", folder.path() + "/");  // a trailing separator is fine
        MpqBuilder b;
        test::WriteFile(folder.path("patch_d2.mpq"), b.Build());
        test::WriteFile(folder.path(present), b.Build());
        // Both passes share one recorder; without this the second would count two boxes.
        boxes_->Clear();
        EXPECT_EQ(OpenGameData(), 0) << present;
        ASSERT_EQ(boxes_->Shown().size(), 1u);
        EXPECT_EQ(boxes_->Shown()[0].text, "Cannot open MPQ files");
        EXPECT_EQ(boxes_->Shown()[0].caption, "Error");
        // The patch archive was present in both passes, so a zero result alone would not show that
        // its slot was emptied again.
        for (auto h : ArchiveSet) EXPECT_EQ(h, NoHandle);
        EXPECT_EQ(CloseArchive(3), 0);
    }
}

// Once the Windows registry text, and the end of the program; now how the
// folder is found on Linux, and a run without the game's archives when no
// folder is chosen (tests/app/no_game_test.cpp goes further).
TEST_F(GameDataTest, WithoutAGameFolderHowOneIsFoundIsSaidAndTheProgramGoesOn) {
    test::ScopedEnv unset("QUILLET_GAME_DIR", std::nullopt);
    test::TempDir config;
    // An empty configuration folder keeps the user's own settings out of the test.
    test::ScopedEnv configHome("XDG_CONFIG_HOME", config.path());
    // The answer has to be queued first, because the box is shown and answered inside
    // OpenGameData.
    boxes_->QueueAnswer(MessageResult::No);
    // The result is 1 although every slot stays empty, so success here does not mean that archives
    // are open.
    EXPECT_EQ(OpenGameData(), 1);
    ASSERT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(boxes_->Shown()[0].text, NoGameFolderText);
    EXPECT_EQ(boxes_->Shown()[0].icon, MessageIcon::Warning);
    for (auto h : ArchiveSet) EXPECT_EQ(h, NoHandle);
}

TEST_F(GameDataTest, WinMainOpensAndClosesTheGameData) {
    MakeArchive("d2data.mpq");
    MakeArchive("d2char.mpq");
    EXPECT_EQ(WinMain(""), 0);
    // The fixture has not closed anything yet, so empty slots show that WinMain did it.
    for (auto h : ArchiveSet) EXPECT_EQ(h, NoHandle);
    EXPECT_TRUE(boxes_->Shown().empty());
}

// The entry's leak report.
std::string_view SeenFirstArgument;
void* Leaked = nullptr;

TEST(ProgramEntry, ACleanRunReportsNothingAndALeakedBlockAlwaysShows) {
    ScopedRecordingMessageBoxes boxes;
    auto clean = [](std::string_view) {
        MemFree(MemAlloc(100));
        MemFree(nullptr);
        return 7;
    };
    // The 7 shows that the callback's result is passed through as the program's own.
    EXPECT_EQ(ProgramEntry("\"first arg\" second", clean), 7);
    EXPECT_TRUE(boxes->Shown().empty());

    auto leaky = [](std::string_view) {
        Leaked = MemAlloc(10);
        return 0;
    };
    EXPECT_EQ(ProgramEntry("", leaky), 0);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    int bytes = 0;
    ASSERT_EQ(std::sscanf(boxes->Shown()[0].text.c_str(), "Memory leak: %d bytes allocated", &bytes), 1);
    // A lower bound, so the reported total may exceed the 10 bytes requested.
    EXPECT_GE(bytes, 10);
    EXPECT_EQ(boxes->Shown()[0].caption, "Notice");
    // Freed only after the report was checked, so that the block is not outstanding when a later
    // test runs ProgramEntry.
    MemFree(Leaked);
}

TEST(ProgramEntry, TheFirstArgumentLosesItsQuotes) {
    auto capture = [](std::string_view first) {
        // The argument lives only during the call.
        static std::string seen;
        seen = std::string(first);
        // The view refers to the static copy, so it can still be compared after ProgramEntry
        // returns.
        SeenFirstArgument = seen;
        return 0;
    };
    // Leading blanks are skipped, the quoted blank is kept and the first unquoted one ends the
    // argument, so c joins "a b" and d is left out.
    ProgramEntry("  \"a b\"c  d", capture);
    EXPECT_EQ(SeenFirstArgument, "a bc");
}

TEST(PureCall, ShowsItsNoticeAndReturnsZero) {
    ScopedRecordingMessageBoxes boxes;
    EXPECT_EQ(PureCall(), 0);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "Pure function called");
    EXPECT_EQ(boxes->Shown()[0].caption, "Notice");
}

// A clock the test moves by hand.
std::int64_t FakeCounter = 0;
std::uint32_t FakeTicks = 0;

TEST(Stopwatch, ElapsedIsTheTimeSinceThePreviousQuery) {
    // The clock reports 1000 counts a second, so 5000 to 5500 is 0.5 seconds. The next query
    // measures from 5500, not from the start, and 7500 gives 2.0.
    SetStopwatchClock({[] { return std::optional<std::int64_t>(1000); }, [] { return FakeCounter; },
                       [] { return FakeTicks; }});
    FakeCounter = 5000;
    EXPECT_EQ(Stopwatch(StopwatchStart), 0);
    FakeCounter = 5500;
    EXPECT_DOUBLE_EQ(Stopwatch(StopwatchElapsed), 0.5);
    FakeCounter = 7500;
    EXPECT_DOUBLE_EQ(Stopwatch(StopwatchElapsed), 2.0);

    // Without a counter the millisecond tick is used.
    SetStopwatchClock({[] { return std::optional<std::int64_t>(); }, [] { return FakeCounter; },
                       [] { return FakeTicks; }});
    FakeTicks = 1000;
    // Started again so that the reference comes from the ticks: 1000 to 1250 milliseconds is 0.25
    // seconds.
    Stopwatch(StopwatchStart);
    FakeTicks = 1250;
    EXPECT_NEAR(Stopwatch(StopwatchElapsed), 0.25, 1e-9);
    // The clock outlasts this test, so the system's is put back for whatever runs next.
    SetStopwatchClock(SystemStopwatchClock());
}

}  // namespace
}  // namespace kq
