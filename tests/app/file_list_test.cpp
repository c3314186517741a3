// The file list: reading list texts, the extension filter, the local list
// file, the two list dialogs, and the main window's lists, title and menus
// for every source.
#include "app/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "app/main_window.h"
#include "gamefiles/locator.h"
#include "platform/files.h"
#include "platform/headless/headless_windows.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

// The length comes from the view rather than from a terminator, so a text with NUL characters
// inside it is converted whole.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// What one ScanListText run reported, kept as two separate sequences. The order of the line calls
// relative to the progress calls is not recorded, so no test here depends on it.
struct Scanned {
    std::vector<std::string> lines;
    std::vector<int> percents;
};

// Runs ScanListText with callbacks that only record. Each line is copied into a string of its own,
// because the view may point into bytes, which is gone once this returns.
Scanned Scan(std::string_view text) {
    Scanned result;
    const auto bytes = Bytes(text);
    ScanListText(
        bytes, [&](std::string_view line) { result.lines.emplace_back(line); },
        [&](int percent) { result.percents.push_back(percent); });
    return result;
}

// --- reading a list text ---------------------------------------------------------

TEST(ListTextTest, LinesEndAtAnyLineEndAndTheProgressCountsEachLineEnd) {
    // One input text with the names and the progress values it must give. percents has an entry
    // for each line end, even where the line gives no name, so it can be longer than lines.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        std::vector<int> percents;
    };
    // Progress is the number of bytes read times 100 divided by the size, rounded down: 4 of 12
    // bytes gives 33, and 11 of 12 gives 91. In the CR CR LF text the first CR ends "a" and the CR
    // LF after it ends an empty line, so the ends fall after 2, 4 and 6 of 6 bytes. The NUL text
    // needs its explicit length of 14, since a string built from the bare literal would stop at
    // the first NUL. Its lines end after 3, 8, 11 and 14 bytes, giving 21, 57, 78 and 100.
    const std::vector<Case> cases = {
        // a b CR LF | CR LF | sp sp c d CR | X: line ends after 4, 6 and 11 of 12 bytes.
        {"crlf, empty line, blanks, tail", "ab\r\n\r\n  cd\rX", {"ab", "cd"}, {33, 50, 91}},
        {"a full list reaches 100", "a\\b.dc6\r\nc.txt\r\n", {"a\\b.dc6", "c.txt"}, {56, 100}},
        // Lists written on Linux end their lines with LF alone.
        {"lf ends a line", "a.dc6\nb.dc6\n", {"a.dc6", "b.dc6"}, {50, 100}},
        {"lf then cr are two line ends", "a\nb\r", {"a", "b"}, {50, 100}},
        {"cr cr lf", "a\r\r\nb\r", {"a", "b"}, {33, 66, 100}},
        {"blanks inside a name stay", "   my file.dc6 \r", {"my file.dc6 "}, {100}},
        // A NUL ends its line's name only; the installer's patch.lst has one.
        {"nul ends its line only", std::string("a\r\nb\0c\r\n\0\r\nd\r\n", 14), {"a", "b", "d"}, {21, 57, 78, 100}},
        {"no carriage return at all", "data\\last.dc6", {}, {}},
        {"empty text", "", {}, {}},
    };
    // The expectations do not stop the loop, so one run reports every case that fails, each under
    // its name.
    for (const Case& c : cases) {
        const Scanned got = Scan(c.text);
        EXPECT_EQ(got.lines, c.lines) << c.name;
        EXPECT_EQ(got.percents, c.percents) << c.name;
    }
}

// The limit is tested from both sides: a name of exactly MaxListNameLength characters is kept and
// one character more drops the line. A name that is too long is not cut short, because a shortened
// name would point at a different file or at none.
TEST(ListTextTest, ALineOfMoreThan259CharactersIsSkippedWhole) {
    const std::string longest(MaxListNameLength, 'a');
    const std::string tooLong(MaxListNameLength + 1, 'b');
    // The third line puts two blanks before the name that is too long, so it must be skipped with
    // or without its leading blanks. The last line shows that reading goes on normally after
    // skipped lines.
    const Scanned got = Scan(longest + "\r\n" + tooLong + "\r\n" + "  " + tooLong + "\r\nnext\r\n");
    EXPECT_EQ(got.lines, (std::vector<std::string>{longest, "next"}));
    EXPECT_EQ(got.percents.size(), 4u);  // the skipped lines still end lines
    EXPECT_EQ(got.percents.back(), 100);
}

// The search for the full stop does not stop at a backslash, so in "data\x.y\noext" the stop in
// the folder name counts and the result is "y\noext". Without any full stop only the first
// character is dropped, which is why "Xdc6" counts as a dc6 file.
TEST(ExtensionTest, TheTextAfterTheLastFullStopOrTheNameWithoutItsFirstCharacter) {
    EXPECT_EQ(NameExtension("data\\global\\a.b.DC6"), "DC6");
    EXPECT_EQ(NameExtension("data\\x.y\\noext"), "y\\noext");
    EXPECT_EQ(NameExtension("Xdc6"), "dc6");
    EXPECT_EQ(NameExtension("trailing."), "");
    EXPECT_EQ(NameExtension(""), "");

    // An empty filter lets a name through whatever it is. Otherwise the whole extension has to
    // equal the filter without regard to case, so neither a shorter filter such as "dc" nor a
    // longer extension such as "dc66" matches.
    EXPECT_TRUE(PassesExtensionFilter("anything", ""));
    EXPECT_TRUE(PassesExtensionFilter("a\\b.Dc6", "dC6"));
    EXPECT_TRUE(PassesExtensionFilter("Xdc6", "DC6"));
    EXPECT_FALSE(PassesExtensionFilter("a.dc6", "dc"));
    EXPECT_FALSE(PassesExtensionFilter("a.dcc", "dc6"));
    EXPECT_FALSE(PassesExtensionFilter("a.dc66", "dc6"));
}

// --- the local list file ---------------------------------------------------------

std::vector<std::string> SortedLines(const std::string& text) {
    // Splits at CR LF only and sorts the result, because a folder scan has no fixed order. Text
    // left after the last CR LF fails the check on start: for "a\r\nb\r\n" start moves from 0 to 3
    // to 6, the size of the text.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The scan is given the relative name "data", so the test first makes the temporary folder the
// working directory. The folder on disk is called "Data": the listed names begin with the spelling
// that was asked for, while the folders below it, such as "Global", keep their spelling on disk.
TEST(LocalFolderScanTest, ListsEveryFileBelowWithBackslashesAndSkipsDotDirectories) {
    test::TempDir local;
    test::ScopedWorkingDirectory cwd(local.path());
    ASSERT_TRUE(cwd.ok());
    test::WriteFile(local.path("Data/Global/a.dc6"), "1");  // another spelling of "data"
    test::WriteFile(local.path("Data/b.txt"), "2");
    test::WriteFile(local.path("Data/Global/.keep"), "3");     // a dot file is still a file
    test::WriteFile(local.path("Data/.svn/entries"), "4");     // a dot directory is not entered
    test::WriteFile(local.path("Data/bad\nname.txt"), "5");    // would split its line
    // The listed name would be "data\" with 5 characters, the folder with 250 and "\long.dc6" with
    // 9, together 264. The reader would skip such a line, so the scan must not write it.
    test::WriteFile(local.path("Data/" + std::string(250, 'd') + "/long.dc6"), "6");  // over 259
    test::WriteFile(local.path("elsewhere.txt"), "7");         // outside "data"
    // The link leads from Data/Global back up to Data. If the scan followed it, the same files
    // would be listed again under longer and longer names.
    std::filesystem::create_directory_symlink("..", local.path("Data/Global/up"));  // a loop

    // The output lies beside the data folder and not in it, so the scan cannot list its own file.
    // It is read back only after Commit has put it in place.
    ReplacingFileWriter file;
    ASSERT_TRUE(file.Open(local.path("out")));
    EXPECT_TRUE(ScanLocalFolder("data", file));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(SortedLines(test::ReadFileText(local.path("out"))),
              (std::vector<std::string>{"data\\Global\\.keep", "data\\Global\\a.dc6", "data\\b.txt"}));
}

// A missing folder and a plain file of that name both count as an empty folder: the scan returns
// true and adds nothing. Commit still creates the file, with no content.
TEST(LocalFolderScanTest, WithoutTheFolderNothingIsWritten) {
    test::TempDir local;
    test::ScopedWorkingDirectory cwd(local.path());
    test::WriteFile(local.path("data"), "a file, not a folder");
    ReplacingFileWriter file;
    ASSERT_TRUE(file.Open(local.path("out")));
    EXPECT_TRUE(ScanLocalFolder("data", file));
    EXPECT_TRUE(ScanLocalFolder("missing", file));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(test::ReadFileText(local.path("out")), "");
}

// --- the two dialogs ---------------------------------------------------------------

TEST(ListDialogTemplateTest, TheTemplatesHoldTheirControls) {
    // The templates can only be found by their identifier after this registration.
    RegisterFileListResources();
    const DialogTemplate* loading = FindDialogTemplate(LoadingListTemplate);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->width, 167);
    EXPECT_EQ(loading->height, 41);
    EXPECT_TRUE(loading->style & WS_VISIBLE);
    EXPECT_TRUE(loading->style & DS_CENTER);
    ASSERT_EQ(loading->controls.size(), 2u);
    EXPECT_EQ(loading->controls[0].caption, "Percent Completed ...");
    EXPECT_EQ(loading->controls[1].id, LoadingProgressId);
    EXPECT_EQ(loading->controls[1].className, ProgressClass);
    EXPECT_EQ((std::vector<int>{loading->controls[1].x, loading->controls[1].y, loading->controls[1].width,
                                loading->controls[1].height}),
              (std::vector<int>{7, 20, 153, 15}));

    const DialogTemplate* filter = FindDialogTemplate(FilterTemplate);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->caption, "Filter Extentions");
    EXPECT_EQ(filter->width, 155);
    EXPECT_EQ(filter->height, 54);
    std::vector<int> ids;
    // The controls start hidden and disabled in the template, and the dialog itself has to show
    // and enable them when it opens. FilterDialogTest::Run checks that second half on the running
    // dialog.
    for (const ControlTemplate& c : filter->controls) {
        ids.push_back(c.id);
        EXPECT_FALSE(c.style & WS_VISIBLE) << c.id;
        EXPECT_TRUE(c.style & WS_DISABLED) << c.id;
    }
    EXPECT_EQ(ids, (std::vector<int>{FilterEditId, IDOK, IDCANCEL, FilterLabelId}));
    EXPECT_EQ(filter->controls[3].caption, "File extention to view :");
}

TEST(LoadingListDialogTest, ShowsItsTitleAndMovesTheBarFrom0To100) {
    // Declared before the dialog so that it is destroyed after it; the dialog's window lives in
    // this headless system.
    HeadlessWindows hw;
    RegisterFileListResources();
    LoadingListDialog dialog(nullptr);
    ASSERT_NE(dialog.Create(), 0u);
    EXPECT_TRUE(IsWindowVisible(dialog.hwnd));
    EXPECT_EQ(GetWindowText(dialog.hwnd), "Loading list");
    const Hwnd bar = GetDlgItem(dialog.hwnd, LoadingProgressId);
    // The range is read from the headless window record, the position further down through the
    // ordinary progress bar call.
    const WindowRecord* record = FindWindowRecord(bar);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->rangeMin, 0);
    EXPECT_EQ(record->rangeMax, 100);
    dialog.SetPercent(42);
    EXPECT_EQ(ProgressGetPos(bar), 42);
    dialog.SetPercent(100);
    EXPECT_EQ(ProgressGetPos(bar), 100);
}

// Runs the filter dialog modally against a caller's buffer. Each test supplies only the input to
// give, then checks how the dialog ended and what the buffer holds.
class FilterDialogTest : public ::testing::Test {
protected:
    FilterDialogTest() { RegisterFileListResources(); }

    // Runs the dialog modally; `answer` acts on it once it waits for input.
    int Run(char (&filter)[4], const std::function<void(Hwnd)>& answer) {
        // The callback has to be queued before DoModal, which does not return until the dialog
        // ends. It may use the local variables by reference because it runs inside that call.
        hw.Backend().WhenIdle([&] {
            const Hwnd dialog = FindDialogByTemplate(FilterTemplate);
            ASSERT_NE(dialog, 0u);
            // Read before answer types anything, so seenText is the text the dialog opened with.
            seenText = GetWindowText(GetDlgItem(dialog, FilterEditId));
            for (int id : {IDOK, IDCANCEL, FilterEditId, FilterLabelId}) {
                const Hwnd control = GetDlgItem(dialog, id);
                EXPECT_TRUE(IsWindowVisible(control) && IsWindowEnabled(control)) << id;
            }
            answer(dialog);
        });
        // The filter is passed as an array of four, room for three characters and the terminating
        // NUL. Ok writes into the caller's array, so the tests see the result there.
        FilterDialog dialog(nullptr, filter);
        return dialog.DoModal();
    }

    HeadlessWindows hw;
    std::string seenText;
};

// Four characters are typed, and "dc6x" must come out as "dc6" with its terminator. The second run
// shows that an empty box is a valid answer, which clears the filter.
TEST_F(FilterDialogTest, OkCopiesAtMostThreeCharacters) {
    char filter[4] = "pcx";
    EXPECT_EQ(Run(filter,
                  [&](Hwnd dialog) {
                      hw.Type(dialog, FilterEditId, "dc6x");
                      hw.Click(dialog, IDOK);
                  }),
              DialogEndOk);
    EXPECT_EQ(seenText, "pcx");
    EXPECT_STREQ(filter, "dc6");

    EXPECT_EQ(Run(filter,
                  [&](Hwnd dialog) {
                      hw.Type(dialog, FilterEditId, "");
                      hw.Click(dialog, IDOK);
                  }),
              DialogEndOk);
    EXPECT_STREQ(filter, "");
}

// The keys are sent to window 0, not to a particular control, so the result depends on where the
// dialog has put the focus. The same buffer goes through the three runs, which is why "dc6" must
// still be there after Escape.
TEST_F(FilterDialogTest, ItOpensWithTheFocusInItsTextBoxAndTakesEnterAndEscape) {
    char filter[4] = "pcx";
    Hwnd focused = 0;
    // Enter presses the default button, Ok, from the text box.
    EXPECT_EQ(Run(filter,
                  [&](Hwnd dialog) {
                      focused = GetFocus();
                      EXPECT_EQ(focused, GetDlgItem(dialog, FilterEditId));
                      hw.Type(dialog, FilterEditId, "dc6");
                      InputKey(0, VK_RETURN, true);
                  }),
              DialogEndOk);
    EXPECT_STREQ(filter, "dc6");
    // Escape is Cancel.
    EXPECT_EQ(Run(filter,
                  [&](Hwnd dialog) {
                      hw.Type(dialog, FilterEditId, "bmp");
                      InputKey(0, VK_ESCAPE, true);
                  }),
              DialogEndCancel);
    EXPECT_STREQ(filter, "dc6");
    // Tab moves on to Ok; Enter then presses the focused button.
    EXPECT_EQ(Run(filter,
                  [&](Hwnd dialog) {
                      hw.Type(dialog, FilterEditId, "cof");
                      InputKey(0, VK_TAB, true);
                      InputKey(0, VK_TAB, false);
                      // The check waits for the next idle moment, when the Tab has been handled
                      // and the focus has moved. The handle is captured by value, since the
                      // parameter of the outer callback may no longer exist by then.
                      hw.Backend().WhenIdle([dialog] {
                          EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
                          InputKey(0, VK_RETURN, true);
                      });
                  }),
              DialogEndOk);
    EXPECT_STREQ(filter, "cof");
}

// The box holds "bmp" when Cancel is clicked, so an unchanged buffer shows that typing alone does
// not write to the filter.
TEST_F(FilterDialogTest, CancelLeavesTheFilter) {
    char filter[4] = "dcc";
    EXPECT_EQ(Run(filter,
                  [&](Hwnd dialog) {
                      hw.Type(dialog, FilterEditId, "bmp");
                      hw.Click(dialog, IDCANCEL);
                  }),
              DialogEndCancel);
    EXPECT_STREQ(filter, "dcc");
}

// --- the main window's lists -----------------------------------------------------

class FileListTest : public test::MainWindowTest {
protected:
    std::vector<std::string> Visible() const { return ListEntries(FileListId); }
    std::vector<std::string> Hidden() const { return ListEntries(HiddenListId); }

    // The one box shown since the last clear: a notice with a warning icon,
    // and nothing listed or shown.
    void ExpectOnlyNotice(const std::string& text) {
        // This has to stop the helper when it fails, because the lines below read the first box
        // and need it to exist. Emptying the record at the end lets a test call the helper again
        // after its next command.
        ASSERT_EQ(ShownTexts(), std::vector<std::string>{text});
        EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Notice");
        EXPECT_EQ(hw.Boxes().Shown()[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(Visible().empty());
        EXPECT_TRUE(Hidden().empty());
        EXPECT_EQ(window->viewer, nullptr);
        hw.Boxes().Clear();
    }

    // Makes "(listfile).3" and switches d2char.mpq over to it.
    void UseExternalCharList(std::string_view text) {
        // The file is written before the command, since switching the option loads the list at
        // once. The command is a toggle: sending it a second time goes back to the archive's own
        // list.
        test::WriteFile(localFolder_.path("(listfile).3"), text);
        Command(CmdExternalListFirst + CharSlot);
    }
};

// Both lists hold the same names at the start because no filter is set. The first entry is
// selected and already open in the viewer without any input from the test.
TEST_F(FileListTest, StartUpListsTheCharArchiveAndTheScanDialogIsGoneAfterwards) {
    EXPECT_EQ(Visible(), test::ListedNames);
    EXPECT_EQ(Hidden(), test::ListedNames);
    EXPECT_EQ(SelectedFile(), test::HeroSprite);
    EXPECT_NE(window->viewer, nullptr);
    EXPECT_EQ(FindDialogByTemplate(LoadingListTemplate), 0u);
    EXPECT_TRUE(startupBoxes.empty());
}

// The last line names a file that d2char.mpq does hold, so its absence comes from the missing line
// end and not from the check for existing files. It stays absent after that check is switched off,
// while the name that the archive lacks appears.
TEST_F(FileListTest, ListLinesKeepTheirRules) {
    // Blanks before a name, a name d2char.mpq lacks, an empty line, and a
    // last line without a carriage return.
    UseExternalCharList("   " + test::HeroSprite + "\r\ndata\\missing\\gone.dc6\r\n" + test::NotesTable + "\r\n\r\n" +
                        test::WalkerSprite);
    EXPECT_EQ(Visible(), (std::vector<std::string>{test::HeroSprite, test::NotesTable}));

    Command(CmdExistingOnly);  // off
    EXPECT_FALSE(window->existingOnly);
    EXPECT_EQ(Visible(), (std::vector<std::string>{test::HeroSprite, test::NotesTable, "data\\missing\\gone.dc6"}));
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

// Sorting ignores case and must be stable. The input order b.txt, B.TXT, b.txt is kept as one
// group after A.dc6 and a.DC6, and the repeated b.txt stays as a second entry.
TEST_F(FileListTest, NamesEqualWithoutRegardToCaseKeepTheListsOrderAndDuplicatesStay) {
    Command(CmdExistingOnly);  // off: the names need not exist
    UseExternalCharList("b.txt\r\nA.dc6\r\nB.TXT\r\na.DC6\r\nb.txt\r\nc.dc6\r\n");
    EXPECT_EQ(Hidden(), (std::vector<std::string>{"A.dc6", "a.DC6", "b.txt", "B.TXT", "b.txt", "c.dc6"}));
    EXPECT_EQ(Visible(), Hidden());
    EXPECT_EQ(SelectedFile(), "A.dc6");
}

// Lists written on Linux end their lines with LF alone; they once read as
// no entries at all.
TEST_F(FileListTest, AListOfLineFeedsGivesItsEntries) {
    Command(CmdExistingOnly);  // off: every line would count
    UseExternalCharList(test::HeroSprite + "\n" + test::NotesTable + "\n");
    std::vector<std::string> expected = {test::HeroSprite, test::NotesTable};
    // Both sides are sorted the same way before they are compared, because only the set of entries
    // matters here.
    std::vector<std::string> hidden = Hidden();
    std::sort(expected.begin(), expected.end());
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(hidden, expected);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(FileListTest, TheFilterNarrowsTheVisibleListButNotTheHiddenOne) {
    // Queued first, because the command opens the dialog modally and returns only after it has
    // been answered.
    hw.Backend().WhenIdle([&] {
        const Hwnd dialog = FindDialogByTemplate(FilterTemplate);
        hw.Type(dialog, FilterEditId, "dc6");
        hw.Click(dialog, IDOK);
    });
    Command(CmdFilterExtensions);
    EXPECT_STREQ(window->extensionFilter, "dc6");
    EXPECT_EQ(Visible(), (std::vector<std::string>{test::HeroSprite, test::WalkerSprite, test::PanelImage}));
    // The hidden list still has the names that the filter removed from the visible one.
    EXPECT_EQ(Hidden(), test::ListedNames);

    // Cancel keeps the filter and reloads all the same.
    ListResetContent(Control(FileListId));
    // The visible list has just been emptied, so the three names found afterwards can only come
    // from a reload, and their number shows that the filter still applies.
    hw.Backend().WhenIdle([&] { hw.Click(FindDialogByTemplate(FilterTemplate), IDCANCEL); });
    Command(CmdFilterExtensions);
    EXPECT_EQ(Visible().size(), 3u);
}

// Goes from source to source in one window. Each step must also clear what the step before had
// listed or opened, which ExpectOnlyNotice checks along with the text.
TEST_F(FileListTest, EachSourceWithoutAListShowsItsNotice) {
    Command(CmdSourceFirst + PatchSlot);  // patch_d2.mpq is not open
    ExpectOnlyNotice("This MPQ has no list file.\nCreate one called (listfile).0\nand/or choose the option to use it");

    // The last argument leaves the list file out of the archive. The archive opens normally and
    // has a file in it, but there are no names to show.
    const std::string bare = localFolder_.path("bare.mpq");
    ASSERT_TRUE(test::MakeStormArchive(bare, {{"data\\x.dc6", {1}}}, false));
    hw.Backend().QueueOpenFileAnswer(bare);
    Command(CmdOtherMpq);
    ExpectOnlyNotice("This MPQ has no list file.\nCreate one called (listfile).5\nand/or choose the option to use it");

    Command(CmdSourceFirst + LocalSlot);
    ExpectOnlyNotice("There is no list file in the local path\nUse 'Rebuild local list' to create one\n");

    // Going back to the char archive loads its own list without a message. Asking for the external
    // list while the file is absent then empties the window; the archive's own list is not used in
    // its place.
    Command(CmdSourceFirst + CharSlot);
    Command(CmdExternalListFirst + CharSlot);
    ExpectOnlyNotice("(listfile).3 does not exist.\n");
}

// A second list file with another number is present as a decoy. Its name must not turn up while
// the char archive's external list is in use.
TEST_F(FileListTest, TheCheckedExternalListReplacesTheArchivesOwnForItsSourceOnly) {
    test::WriteFile(localFolder_.path("(listfile).2"), test::NotesTable + "\r\n");
    UseExternalCharList(test::WalkerSprite + "\r\n");
    EXPECT_EQ(Visible(), (std::vector<std::string>{test::WalkerSprite}));

    Command(CmdExternalListFirst + CharSlot);  // off again: the archive's own
    EXPECT_EQ(Visible(), test::ListedNames);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

// The check for existing files is still on, and for the local source it accepts a name found
// either in the folder or in an open archive. The name found in neither is dropped.
TEST_F(FileListTest, TheLocalSourceListsANameThatExistsOnlyInAnArchive) {
    test::WriteFile(localFolder_.path("data/local/mine.dc6"), "x");
    test::WriteFile(localFolder_.path("(listfile)"),
                    "data\\nowhere.dc6\r\n" + test::NotesTable + "\r\ndata\\local\\mine.dc6\r\n");
    Command(CmdSourceFirst + LocalSlot);
    EXPECT_EQ(Visible(), (std::vector<std::string>{test::NotesTable, "data\\local\\mine.dc6"}));
}

// The local source forces UseLocalFiles to 1 and greys the command that would change it. Leaving
// that source sets it back to 0 and makes the command available again, which the toggle after it
// confirms.
TEST_F(FileListTest, TitleMenusAndLocalFilesFollowTheSource) {
    EXPECT_EQ(GetWindowText(main), "Korvane Quillet - [" + InstallPath + "/d2char.mpq]");
    EXPECT_TRUE(MenuChecked(CmdSourceFirst + CharSlot));
    EXPECT_FALSE(MenuGreyed(CmdUseLocalFiles));
    EXPECT_FALSE(MenuGreyed(CmdSaveToLocal));
    EXPECT_EQ(UseLocalFiles, 0);

    Command(CmdSourceFirst + LocalSlot);
    EXPECT_EQ(GetWindowText(main), "Korvane Quillet - [" + WorkingDirectory() + "/]");
    EXPECT_TRUE(MenuChecked(CmdSourceFirst + LocalSlot));
    EXPECT_TRUE(MenuGreyed(CmdUseLocalFiles));
    EXPECT_TRUE(MenuGreyed(CmdSaveToLocal));
    EXPECT_EQ(UseLocalFiles, 1);

    Command(CmdSourceFirst + DataSlot);
    EXPECT_EQ(GetWindowText(main), "Korvane Quillet - [" + InstallPath + "/d2data.mpq]");
    EXPECT_FALSE(MenuGreyed(CmdUseLocalFiles));
    EXPECT_EQ(UseLocalFiles, 0);
    Command(CmdUseLocalFiles);
    EXPECT_EQ(UseLocalFiles, 1);

    // The other MPQ's entry is its full path, shown as it is.
    const std::string other = localFolder_.path("other.mpq");
    ASSERT_TRUE(test::MakeStormArchive(other, {{"data\\other.txt", {1}}}));
    hw.Backend().QueueOpenFileAnswer(other);
    // The earlier switch to the local source had no list file to read and left a notice. It is
    // cleared so that the check below sees only what opening the other archive shows.
    hw.Boxes().Clear();
    Command(CmdOtherMpq);
    EXPECT_EQ(GetWindowText(main), "Korvane Quillet - [" + other + "]");
    EXPECT_TRUE(MenuChecked(CmdOtherMpq));
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    EXPECT_EQ(Visible(), (std::vector<std::string>{"data\\other.txt"}));
}

// The rebuild succeeds in writing a file of no bytes. Loading that empty list afterwards is what
// brings up the message, and both lists stay empty.
TEST_F(FileListTest, RebuildingWithoutADataFolderWritesAnEmptyList) {
    Command(CmdSourceFirst + LocalSlot);
    hw.Boxes().Clear();
    Command(CmdRebuildLocalList);
    EXPECT_EQ(test::ReadFileText(localFolder_.path("(listfile)")), "");
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Error reading file ");
    EXPECT_TRUE(Visible().empty());
    EXPECT_TRUE(Hidden().empty());
}

TEST_F(FileListTest, RebuildingWritesTheLocalFilesAndListsThem) {
    test::WriteFile(localFolder_.path("data/global/b.dc6"), "b");
    test::WriteFile(localFolder_.path("data/a.txt"), "a");
    // The old list names a file that does not exist. It must be gone from the file afterwards,
    // which shows that a rebuild replaces the list and does not add to it.
    test::WriteFile(localFolder_.path("(listfile)"), "data\\stale.dc6\r\n");
    Command(CmdSourceFirst + LocalSlot);
    Command(CmdRebuildLocalList);
    // The file is compared through SortedLines because the scan writes in the order it finds the
    // files. The window sorts for itself, so the visible list is compared as it stands.
    EXPECT_EQ(SortedLines(test::ReadFileText(localFolder_.path("(listfile)"))),
              (std::vector<std::string>{"data\\a.txt", "data\\global\\b.dc6"}));
    EXPECT_EQ(Visible(), (std::vector<std::string>{"data\\a.txt", "data\\global\\b.dc6"}));
}

}  // namespace
}  // namespace kq
