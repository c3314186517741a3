// Writing archives from the main window: the local list's marks of what each
// mod file is to the game, "Build Patch MPQ..." and the other MPQ's "Add to
// Archive..." and "Remove from Archive". Every archive written is read back
// by StormLib (bytes, list file, CRC32 of the attributes) and by our reader.
#include <StormLib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/archive_name_dialog.h"
#include "archive/mpq_reader.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/storm_verify.h"

namespace kq {
namespace {

using test::MainWindowTest;
using Bytes = std::vector<std::uint8_t>;
using Files = std::map<std::string, Bytes>;

// StormLib and our reader find exactly these files (and the list file and
// the attributes), each with its bytes and its CRC32 right.
void ExpectArchiveHolds(const std::string& archive, const Files& files) {
    // An MPQ stores its name list and its attributes as files of its own, so both are expected
    // beside the caller's files. Comparing sets ignores order, but a file too many fails just as a
    // missing one does.
    std::set<std::string> expected{"(listfile)", "(attributes)"};
    for (const auto& [name, bytes] : files) expected.insert(name);
    const std::vector<std::string> listed = test::StormListFiles(archive);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected) << archive;
    const test::StormReader storm(archive);
    // An ASSERT here ends only this helper. The calling test goes on with its next line, with the
    // failure recorded.
    ASSERT_TRUE(storm.IsOpen()) << archive;
    ArchiveHandle ours = NoHandle;
    ASSERT_TRUE(OpenArchive(archive, 0, 0, &ours)) << archive;
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(storm.Read(name), std::optional<Bytes>(bytes)) << name;
        const unsigned verify = storm.VerifyCrc(name);
        // The checksum bit is tested on its own because a file stored without any checksum would
        // raise no error bit either, and the next check alone would then pass without proving
        // anything.
        EXPECT_TRUE(verify & VERIFY_FILE_HAS_CHECKSUM) << name << " " << verify;
        EXPECT_FALSE(verify & VERIFY_FILE_ERROR_MASK) << name << " " << verify;
        MpqFile file = NoHandle;
        ASSERT_TRUE(OpenArchiveFile(ours, name, 0, &file)) << name;
        // The buffer takes the size our reader reports and starts as zeros, so a wrong size and
        // wrong bytes both show in the one comparison with the expected vector.
        Bytes mine(GetArchiveFileSize(file, 0));
        std::uint32_t copied = 0;
        ReadArchiveFile(file, mine.data(), static_cast<std::uint32_t>(mine.size()), &copied, 0);
        CloseArchiveFile(file);
        EXPECT_EQ(mine, bytes) << name << " as our reader reads it";
    }
    CloseArchive(ours);
}

// Fixture for the archive commands. The three sprites are kept as members so that a test can write
// them into the mod folder and later compare the same bytes with what came out of an archive.
class PatchCommandsTest : public MainWindowTest {
protected:
    // A mod folder with one file of each state against d2char.mpq.
    void MakeMod() {
        // On disk the paths use forward slashes. The file list and the archives name the same file
        // with backslashes, as data\global\chars\new.dc6.
        test::WriteFile(localFolder_.path("data/global/chars/new.dc6"), newSprite);
        test::WriteFile(localFolder_.path("data/global/chars/hero.dc6"), changedHero);
        test::WriteFile(localFolder_.path("data/global/monsters/walker.dc6"), sameWalker);
    }
    // A missing entry gives a text that equals none of the marks, so it cannot be mistaken for an
    // entry with an empty mark.
    std::string Mark(const std::string& name) const {
        const int at = ListFindString(Control(FileListId), -1, name);
        return at < 0 ? "(not listed)" : ListGetItemMark(Control(FileListId), at);
    }
    // Joins caption and text of the newest box, so one comparison covers both. With no box shown
    // it is empty and the searches in it fail.
    std::string LastBox() {
        const auto shown = hw.Boxes().Shown();
        return shown.empty() ? std::string() : shown.back().caption + ": " + shown.back().text;
    }

    const Bytes newSprite = test::Dc6Bytes(1, 1, 2, 2, 0, 0, &test::SolidIndex);
    const Bytes changedHero = test::Dc6Bytes(1, 2, 3, 3, 0, 0, &test::SolidIndex);
    // These arguments have to give exactly the bytes of walker.dc6 in d2char.mpq. With any
    // difference the entry would be marked "*" instead of "=" and would be packed into the patch.
    const Bytes sameWalker = test::Dc6Bytes(1, test::WalkerFrames, 4, 4, -2, 1, &test::SolidIndex);
};

TEST_F(PatchCommandsTest, TheLocalListMarksEachEntryAddedOverridingOrTheSame) {
    MakeMod();
    // MakeMod writes straight to the disk, so the list is rebuilt before its marks are read.
    Command(CmdRebuildLocalList);
    // The source commands are numbered by slot: the first command's id plus a slot number shows
    // that source.
    Command(CmdSourceFirst + LocalSlot);
    const struct {
        std::string name;
        const char* mark;
        const char* label;
    } cases[] = {{"data\\global\\chars\\new.dc6", "+", "from the mod folder, added"},
                 {"data\\global\\chars\\hero.dc6", "*", "from the mod folder, overriding d2char.mpq"},
                 {"data\\global\\monsters\\walker.dc6", "=", "from the mod folder, same as d2char.mpq"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mark(c.name), c.mark) << c.name;
        // The entry's text stays the name that is opened.
        SelectFile(c.name);
        // The mark is held apart from the entry's text. If it were part of the text, the name used
        // to open the file would no longer match.
        EXPECT_EQ(SelectedFile(), c.name);
        ASSERT_NE(window->viewer, nullptr) << c.name;
        EXPECT_EQ(Text(FileSourceLabelId), c.label) << c.name;
    }
    // A file changed since is marked anew when the list is rebuilt.
    test::WriteFile(localFolder_.path("data/global/monsters/walker.dc6"), newSprite);
    // walker.dc6 now holds newSprite's bytes, which differ from the game's, so its "=" has to turn
    // into "*".
    Command(CmdRebuildLocalList);
    EXPECT_EQ(Mark("data\\global\\monsters\\walker.dc6"), "*");
    // An archive's list carries no marks.
    Command(CmdSourceFirst + CharSlot);
    for (int i = 0; i < ListGetCount(Control(FileListId)); ++i) EXPECT_EQ(ListGetItemMark(Control(FileListId), i), "");
}

TEST_F(PatchCommandsTest, BuildPatchMpqPacksTheChangedFilesAndSumsUp) {
    MakeMod();
    const std::string target = localFolder_.path("my-mod.mpq");
    // The answer is queued before the command, because the save dialog is asked for while the
    // command runs.
    hw.Backend().QueueSaveFileAnswer(target);
    hw.Boxes().Clear();
    Command(CmdBuildPatchMpq);
    // The helper wants exactly these two files, so this also shows that walker.dc6 stayed out, and
    // so did the target, which lies in the mod folder itself.
    ExpectArchiveHolds(target, {{"data\\global\\chars\\hero.dc6", changedHero}, {"data\\global\\chars\\new.dc6", newSprite}});
    const std::string stored = std::to_string(std::filesystem::file_size(target));
    EXPECT_EQ(LastBox().substr(0, LastBox().find('\n')), "Build Patch MPQ: " + target);
    // The total counts the two packed sprites at their full size; walker.dc6 adds nothing to it.
    EXPECT_NE(LastBox().find(std::to_string(changedHero.size() + newSprite.size()) + " bytes"), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find("2 files, "), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find("% of their size)"), std::string::npos) << LastBox();
    // What was left out, by name.
    EXPECT_NE(LastBox().find("\n1 file left out as unchanged (the same as the game's)\n    data\\global\\monsters\\walker.dc6"),
              std::string::npos)
        << LastBox();
    // Cancel writes nothing.
    std::filesystem::remove(target);
    hw.Backend().QueueSaveFileAnswer(std::nullopt);
    Command(CmdBuildPatchMpq);
    // The first build's archive was removed above, so a file found here could only come from the
    // cancelled command.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(PatchCommandsTest, ABuildThatFailsSaysWhyAndLeavesTheOldArchive) {
    MakeMod();
    const std::string target = localFolder_.path("my-mod.mpq");
    // The old archive need not be a real MPQ. It only has to come through the failed build byte
    // for byte.
    test::WriteFile(target, std::string_view("the old archive"));
    // The file system must allow "|" in a file name for this step; the build refuses it as a name
    // inside the archive.
    test::WriteFile(localFolder_.path("data/global/chars/a|b.dc6"), newSprite);
    hw.Backend().QueueSaveFileAnswer(target);
    hw.Boxes().Clear();
    Command(CmdBuildPatchMpq);
    EXPECT_NE(LastBox().find("a|b.dc6"), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find("character |"), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find(target + " is unchanged."), std::string::npos) << LastBox();
    EXPECT_EQ(test::ReadFileText(target), "the old archive");

    // With the bad name gone, the missing target folder is the only reason left for the next build
    // to fail.
    std::filesystem::remove(localFolder_.path("data/global/chars/a|b.dc6"));
    hw.Backend().QueueSaveFileAnswer(localFolder_.path("no/such/folder/my-mod.mpq"));
    Command(CmdBuildPatchMpq);
    EXPECT_NE(LastBox().find("cannot be written there"), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find("No archive was written."), std::string::npos) << LastBox();
    EXPECT_FALSE(std::filesystem::exists(localFolder_.path("no")));
    // Neither failure may leave a working file behind. The first build's target was in this
    // folder, so the search for ".quillet-" names looks here.
    for (const auto& entry : std::filesystem::directory_iterator(localFolder_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".quillet-"), std::string::npos) << entry.path();
}

// The steps build on one another: each starts from the archive, the selection and the source that
// the step before it left.
TEST_F(PatchCommandsTest, AddAndRemoveEditTheOtherMpqInPlace) {
    const std::string archive = game_.path(test::OtherArchiveName);
    // Read before the first edit, so that every later check can show that adding and removing
    // other files leaves this entry's bytes alone.
    const Bytes otherSprite = *test::StormReadFile(archive, test::OtherSprite);
    // Only the other MPQ is edited.
    EXPECT_TRUE(MenuGreyed(CmdAddToArchive));
    EXPECT_TRUE(MenuGreyed(CmdRemoveFromArchive));
    hw.Backend().QueueOpenFileAnswer(archive);
    Command(CmdOtherMpq);
    EXPECT_FALSE(MenuGreyed(CmdAddToArchive));
    EXPECT_FALSE(MenuGreyed(CmdRemoveFromArchive));

    // A file of the mod folder goes in under its game path.
    test::WriteFile(localFolder_.path("data/global/excel/extra.txt"), std::string_view("extra\r\n"));
    std::string proposed;
    hw.Backend().QueueOpenFileAnswer(localFolder_.path("data/global/excel/extra.txt"));
    // The name dialog opens while the command is running, so its answer is registered beforehand
    // and runs once the program is idle. The ASSERT inside leaves only the callback, not the test.
    hw.Backend().WhenIdle([&] {
        const Hwnd dialog = FindDialogByTemplate(ArchiveNameTemplate);
        ASSERT_NE(dialog, 0u);
        proposed = GetWindowText(GetDlgItem(dialog, ArchiveNameEditId));
        hw.Click(dialog, IDOK);
    });
    Command(CmdAddToArchive);
    // The proposal is the path below the mod folder with its slashes turned:
    // data/global/excel/extra.txt becomes data\global\excel\extra.txt.
    EXPECT_EQ(proposed, "data\\global\\excel\\extra.txt");
    const Bytes extra{'e', 'x', 't', 'r', 'a', '\r', '\n'};
    ExpectArchiveHolds(archive, {{test::OtherSprite, otherSprite}, {"data\\global\\excel\\extra.txt", extra}});
    EXPECT_EQ(SelectedFile(), "data\\global\\excel\\extra.txt");
    EXPECT_EQ(window->sourceSlot, OtherSlot);

    // A file from elsewhere, under the name typed.
    test::TempDir elsewhere;
    test::WriteFile(elsewhere.path("picture.dc6"), newSprite);
    hw.Backend().QueueOpenFileAnswer(elsewhere.path("picture.dc6"));
    hw.Backend().WhenIdle([&] {
        const Hwnd dialog = FindDialogByTemplate(ArchiveNameTemplate);
        ASSERT_NE(dialog, 0u);
        proposed = GetWindowText(GetDlgItem(dialog, ArchiveNameEditId));
        // Typed with forward slashes on purpose: the check below finds the file stored under
        // data\global\mod\renamed.dc6.
        hw.Type(dialog, ArchiveNameEditId, "data/global/mod/renamed.dc6");
        hw.Click(dialog, IDOK);
    });
    Command(CmdAddToArchive);
    // extra.txt is still selected from the step before, so its folder data\global\excel is put in
    // front of the bare file name picture.dc6.
    EXPECT_EQ(proposed, "data\\global\\excel\\picture.dc6");  // beside the selected entry
    ExpectArchiveHolds(archive, {{test::OtherSprite, otherSprite},
                                 {"data\\global\\excel\\extra.txt", extra},
                                 {"data\\global\\mod\\renamed.dc6", newSprite}});
    EXPECT_EQ(SelectedFile(), "data\\global\\mod\\renamed.dc6");
    ASSERT_NE(window->viewer, nullptr);

    // A name the game's rules refuse is said and nothing changes.
    const Bytes before = test::ReadFileBytes(archive);
    hw.Boxes().Clear();
    hw.Backend().QueueOpenFileAnswer(elsewhere.path("picture.dc6"));
    hw.Backend().WhenIdle([&] {
        const Hwnd dialog = FindDialogByTemplate(ArchiveNameTemplate);
        hw.Type(dialog, ArchiveNameEditId, "..\\picture.dc6");
        hw.Click(dialog, IDOK);
    });
    Command(CmdAddToArchive);
    EXPECT_NE(LastBox().find("\"..\" component"), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find("is unchanged."), std::string::npos) << LastBox();
    EXPECT_EQ(test::ReadFileBytes(archive), before);

    // Removing asks first; Cancel leaves the archive as it was.
    SelectFile("data\\global\\excel\\extra.txt");
    hw.Boxes().Clear();
    hw.Boxes().QueueAnswer(MessageResult::Cancel);
    Command(CmdRemoveFromArchive);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Remove from Archive");
    // The question names the archive by its file name alone, although it was opened by its full
    // path.
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Remove data\\global\\excel\\extra.txt from " + test::OtherArchiveName + " ?");
    EXPECT_EQ(test::ReadFileBytes(archive), before);
    // Each removal asks anew, so the second attempt needs an answer of its own.
    hw.Boxes().QueueAnswer(MessageResult::Ok);
    Command(CmdRemoveFromArchive);
    ExpectArchiveHolds(archive, {{test::OtherSprite, otherSprite}, {"data\\global\\mod\\renamed.dc6", newSprite}});
    EXPECT_EQ(ListFindString(Control(FileListId), -1, "data\\global\\excel\\extra.txt"), -1);
    EXPECT_EQ(window->sourceSlot, OtherSlot);

    // The same from the file list's shortcut menu: a right click on the entry.
    SelectFile("data\\global\\mod\\renamed.dc6");
    hw.Backend().QueuePopupMenuAnswer(CmdRemoveFromArchive);
    hw.Boxes().QueueAnswer(MessageResult::Ok);
    InputContextMenu(Control(FileListId), 40, 500);
    Pump();
    ASSERT_FALSE(hw.Backend().PopupMenus().empty());
    const auto& menu = hw.Backend().PopupMenus().back().items;
    // An ASSERT, because the checks below index up to item 3 and a shorter menu would be read past
    // its end.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].id, CmdAddToArchive);
    EXPECT_EQ(menu[1].id, CmdRemoveFromArchive);
    // Only the greyed bit is looked at, so other flags on the item do not matter.
    EXPECT_EQ(menu[1].flags & MF_GRAYED, 0u);
    EXPECT_EQ(menu[3].id, CmdSaveToLocal);
    // Both added files are gone again, and the archive holds just the sprite it started with.
    ExpectArchiveHolds(archive, {{test::OtherSprite, otherSprite}});

    // Another source: nothing to edit.
    Command(CmdSourceFirst + CharSlot);
    EXPECT_TRUE(MenuGreyed(CmdAddToArchive));
    EXPECT_TRUE(MenuGreyed(CmdRemoveFromArchive));
    // The shortcut menu greys them too, and a greyed choice does nothing.
    const Bytes now = test::ReadFileBytes(archive);
    hw.Backend().QueuePopupMenuAnswer(CmdRemoveFromArchive);
    hw.Boxes().Clear();
    InputContextMenu(Control(FileListId), 40, 500);
    Pump();
    const auto& greyed = hw.Backend().PopupMenus().back().items;
    EXPECT_NE(greyed[0].flags & MF_GRAYED, 0u);
    EXPECT_NE(greyed[1].flags & MF_GRAYED, 0u);
    EXPECT_EQ(greyed[3].flags & MF_GRAYED, 0u);  // "Save to Local File" for the archive's entry
    // No question came up, so the greyed command stopped before it asked anything; the unchanged
    // bytes below confirm it.
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    EXPECT_EQ(test::ReadFileBytes(archive), now);
}

}  // namespace
}  // namespace kq
