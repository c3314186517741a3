// The main window driven as a user drives it: start-up state, sources,
// options, opening files in their viewers, stepping, animation, drags,
// painting and saving to the local folder.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <functional>

#include "app/entry.h"
#include "app/main_window.h"
#include "platform/resources.h"
#include "viewers/export_options_dialog.h"
#include "viewers/save_path_dialog.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/cof_builder.h"
#include "tests/support/dcc_builder.h"
#include "viewers/dt1_viewer.h"
#include "viewers/bmp_viewer.h"
#include "viewers/cof_viewer.h"
#include "viewers/dc6_viewer.h"
#include "viewers/dcc_viewer.h"
#include "viewers/pcx_viewer.h"

namespace kq::test {
namespace {

// Input is put into the headless window system, run through the application's loop by the
// fixture's helpers, and judged by what a user could see (captions, check marks, list entries,
// message boxes, drawn texts, pixels) and by the shared state behind it, such as ZoomFactor,
// StepMode, PanX, PanY and AnimationCounter. SetUp has already opened the hero sprite from
// d2char.mpq and cleared the start-up boxes, so a box that a test counts is one it caused. Answers
// to dialogs and boxes must be queued before the command that shows them, because the command runs
// to its end inside Pump. Time is moved with Advance, so animation is measured in whole periods.
std::string CharTitle(const std::string& installPath) {
    return "Korvane Quillet - [" + installPath + "/d2char.mpq]";
}

// --- start-up ------------------------------------------------------------------

TEST_F(MainWindowTest, StartsOnD2charWithItsListShownAndTheFirstFileOpen) {
    EXPECT_EQ(window->sourceSlot, CharSlot);
    EXPECT_EQ(GetWindowText(main), CharTitle(game_.path()));
    EXPECT_TRUE(IsWindowVisible(main));
    // The ids of the source items run on from CmdSourceFirst by slot number, so one loop can show
    // that the current slot carries the mark and that its neighbours do not.
    for (int slot = PatchSlot; slot <= OtherSlot; ++slot)
        EXPECT_EQ(MenuChecked(CmdSourceFirst + slot), slot == CharSlot) << slot;
    EXPECT_TRUE(MenuChecked(CmdExistingOnly));
    EXPECT_FALSE(MenuChecked(CmdUseLocalFiles));
    EXPECT_FALSE(MenuGreyed(CmdUseLocalFiles));
    EXPECT_FALSE(MenuGreyed(CmdSaveToLocal));

    EXPECT_EQ(ListEntries(FileListId), ListedNames);
    // The hidden list holds the same names in the same order as the visible one; it must stay
    // invisible although it is filled.
    EXPECT_EQ(ListEntries(HiddenListId), ListedNames);
    EXPECT_FALSE(IsWindowVisible(Control(HiddenListId)));
    EXPECT_EQ(SelectedFile(), HeroSprite);

    // The first file is open in its viewer, with its directions listed.
    ASSERT_NE(dynamic_cast<Dc6Viewer*>(window->viewer), nullptr);
    // SizeText reads the file from the archive again through StormLib, so the expected number does
    // not come from the window's own reading. The leading space is part of the label's text.
    EXPECT_EQ(Text(FileSizeLabelId), SizeText(HeroSprite));
    EXPECT_EQ(ListGetCount(Control(DirectionListId)), HeroDirections);
    EXPECT_TRUE(IsWindowEnabled(Control(RunFrameButtonId)));
    EXPECT_EQ(ButtonGetCheck(Control(RunFrameButtonId)), BST_UNCHECKED);
    EXPECT_FALSE(MenuGreyed(SaveAsCommand));

    EXPECT_EQ(Text(StepModeButtonId), "Zoom x 1");
    EXPECT_EQ(Text(StepHintId), "Click Zoom for frames");
    EXPECT_EQ(ButtonGetCheck(Control(PaletteRadioId)), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(Control(RunDirectionButtonId)));
    EXPECT_FALSE(IsWindowEnabled(Control(MapNumberId)));
    EXPECT_FALSE(IsWindowEnabled(Control(MapSpinnerId)));
    EXPECT_EQ(ZoomFactor, 1.0);
    EXPECT_TRUE(startupBoxes.empty());
}

TEST_F(MainWindowTest, TheWindowShowsTheLayoutAndTheMenuOfTheProgram) {
    // 415 x 342 dialog units.
    const Rect client = GetClientRect(main);
    // The pixel sizes follow from 6 pixels to 4 horizontal units and 13 pixels to 8 vertical ones,
    // rounded to the nearest: 415 * 6 / 4 = 622.5 gives 623, and 342 * 13 / 8 = 555.75 gives 556.
    EXPECT_EQ(RectWidth(client), 623);
    EXPECT_EQ(RectHeight(client), 556);
    const struct {
        int id;
        ControlKind kind;
        const char* text;
    } controls[] = {
        {PreviewFrameId, ControlKind::Frame, ""},
        {InformationFrameId, ControlKind::Frame, ""},
        {PanHintId, ControlKind::Static, "Click & drag to pan Image"},
        {DirectionHintId, ControlKind::Static, " Right_Click & drag to change direction"},
        {RunFrameButtonId, ControlKind::CheckBox, "Run F"},
        {RunDirectionButtonId, ControlKind::CheckBox, "Run D"},
        {StepDownButtonId, ControlKind::PushButton, "-"},
        {StepUpButtonId, ControlKind::PushButton, "+"},
        {Pl2RadioId, ControlKind::RadioButton, "PL2"},
        {MapNumberId, ControlKind::Edit, ""},
        {MapSpinnerId, ControlKind::UpDown, "Spin1"},
        {DetailListId, ControlKind::ListBox, ""},
    };
    // The record is asserted before it is read, so a control missing from the layout ends the test
    // with its id in the message instead of a null access.
    for (const auto& c : controls) {
        const WindowRecord* r = FindWindowRecord(Control(c.id));
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->kind, c.kind) << c.id;
        EXPECT_EQ(r->text, c.text) << c.id;
    }
    // The spinner drives the number box beside it.
    EXPECT_EQ(UpDownGetBuddy(Control(MapSpinnerId)), Control(MapNumberId));
    // The preview area: 6, 93, 204 x 159 dialog units.
    const Rect frame = GetWindowRect(Control(PreviewFrameId));
    // By the same scale 6 units make 9 pixels, 93 units make 151.125 and so 151, and 204 units
    // make 306.
    EXPECT_EQ(frame.left, 9);
    EXPECT_EQ(frame.top, 151);
    EXPECT_EQ(RectWidth(frame), 306);

    const std::vector<MenuItem>* bar = FindMenuItems(GetMenu(main));
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> popups;
    for (const MenuItem& popup : *bar) popups.push_back(popup.text);
    EXPECT_EQ(popups, (std::vector<std::string>{"&File", "&Options", "&Run", "&Help"}));
    std::vector<std::string> file;
    // Separators are skipped, so the comparison below fixes the order of the named items but not
    // where the dividing lines stand.
    for (const MenuItem& item : (*bar)[0].items)
        if (!(item.flags & MF_SEPARATOR)) file.push_back(item.text);
    EXPECT_EQ(file, (std::vector<std::string>{"&Local Path", "&patchd2.mpq", "d2&exp.mpq", "d2&data.mpq",
                                              "d2&char.mpq", "Other MPQ...", "&Build Patch MPQ...",
                                              "Add &to Archive...", "Remo&ve from Archive", "&Game Folder...", "&Mod Folder...",
                                              "Find File...	Ctrl+Shift+F", "Save to Local &File", "Save &As",
                                              "&Import Frames...", "&Reload on change", "E&xit"}));
    const MenuItem& external = (*bar)[1].items.back();
    EXPECT_EQ(external.text, "Use external list for ");
    ASSERT_EQ(external.items.size(), 5u);
    EXPECT_EQ(external.items[1].text, "expansion\t(listfile).1");
    // The number in the name is not the item's position: the item at index 4 stands for
    // (listfile).5, while the one at index 1 stands for (listfile).1.
    EXPECT_EQ(external.items[4].text, "other\t(listfile).5");
    EXPECT_EQ(external.items[4].id, 40050);
}

TEST_F(MainWindowTest, WithoutD2expTheExpansionItemStaysGreyed) {
    EXPECT_TRUE(MenuGreyed(CmdSourceFirst + ExpansionSlot));
    // The command is sent although the item is greyed. It must neither change the source nor show
    // a box.
    Command(CmdSourceFirst + ExpansionSlot);
    EXPECT_EQ(window->sourceSlot, CharSlot);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

class MainWindowWithExpansionTest : public MainWindowTest {
protected:
    bool WithExpansion() const override { return true; }
};

TEST_F(MainWindowWithExpansionTest, WithD2expTheExpansionItemIsEnabled) {
    EXPECT_FALSE(MenuGreyed(CmdSourceFirst + ExpansionSlot));
    Command(CmdSourceFirst + ExpansionSlot);
    EXPECT_EQ(window->sourceSlot, ExpansionSlot);
    EXPECT_TRUE(MenuChecked(CmdSourceFirst + ExpansionSlot));
    EXPECT_FALSE(MenuChecked(CmdSourceFirst + CharSlot));
    EXPECT_EQ(GetWindowText(main), "Korvane Quillet - [" + game_.path() + "/d2exp.mpq]");
}

// --- sources -------------------------------------------------------------------

TEST_F(MainWindowTest, ChoosingAnotherArchiveShowsItsList) {
    Command(CmdSourceFirst + DataSlot);
    EXPECT_EQ(window->sourceSlot, DataSlot);
    EXPECT_TRUE(MenuChecked(CmdSourceFirst + DataSlot));
    EXPECT_FALSE(MenuChecked(CmdSourceFirst + CharSlot));
    EXPECT_EQ(ListEntries(FileListId), (std::vector<std::string>{"data\\global\\palette\\act1\\pal.dat"}));
    // A game archive that is not open has no list.
    Command(CmdSourceFirst + PatchSlot);
    // The fixture makes no patch archive, yet this choice goes through, unlike that of a missing
    // expansion: the slot changes, the open viewer is closed and one box explains the empty list.
    EXPECT_EQ(window->sourceSlot, PatchSlot);
    EXPECT_TRUE(ListEntries(FileListId).empty());
    EXPECT_EQ(window->viewer, nullptr);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    // Only the sentence that gives the reason is looked for, so the rest of the box's text may
    // change without breaking the test.
    EXPECT_NE(hw.Boxes().Shown()[0].text.find("This MPQ has no list file."), std::string::npos);
}

TEST_F(MainWindowTest, CancellingOtherMpqChangesNothing) {
    Command(CmdOtherMpq);
    // No answer was queued, which the headless file dialog treats as Cancel. The request is
    // recorded all the same, so its title, filters and folder can be checked.
    ASSERT_EQ(hw.Backend().OpenFileRequests().size(), 1u);
    const FileDialogRequest& request = hw.Backend().OpenFileRequests()[0];
    EXPECT_EQ(request.owner, main);
    EXPECT_EQ(request.title, "Open other MPQ");
    EXPECT_EQ(request.filters, (std::vector<std::pair<std::string, std::string>>{
                                   {"MPQ files (*.mpq)", "*.mpq"}, {"All files (*.*)", "*.*"}}));
    // The dot is the working directory, which the fixture has set to the scratch local folder.
    EXPECT_EQ(request.initialDirectory, ".");
    EXPECT_EQ(request.defaultExtension, "mpq");

    EXPECT_EQ(window->sourceSlot, CharSlot);
    EXPECT_TRUE(MenuChecked(CmdSourceFirst + CharSlot));
    EXPECT_FALSE(MenuChecked(CmdOtherMpq));
    EXPECT_EQ(GetWindowText(main), CharTitle(game_.path()));
    EXPECT_EQ(ArchiveSet[OtherSlot], NoHandle);
    EXPECT_EQ(SelectedFile(), HeroSprite);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(MainWindowTest, AFileThatIsNoMpqIsReportedAndTheSourceStays) {
    // The file has the right ending but plain text inside, so it is the content and not the name
    // that gets it refused.
    const std::string notMpq = localFolder_.path("notes.mpq");
    WriteFile(notMpq, std::string_view("this is no archive"));
    hw.Backend().QueueOpenFileAnswer(notMpq);
    Command(CmdOtherMpq);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Error openning MPQ");
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Notice");
    EXPECT_EQ(window->sourceSlot, CharSlot);
    EXPECT_TRUE(MenuChecked(CmdSourceFirst + CharSlot));
    EXPECT_FALSE(MenuChecked(CmdOtherMpq));
    EXPECT_EQ(ArchiveSet[OtherSlot], NoHandle);
    EXPECT_EQ(ListEntries(FileListId), ListedNames);
    EXPECT_NE(window->viewer, nullptr);
}

TEST_F(MainWindowTest, AnOtherMpqBecomesTheSourceUntilAnArchiveIsChosenAgain) {
    const std::string other = game_.path(OtherArchiveName);
    // The answer has to be waiting before the command, since the dialog is asked and answered
    // within it.
    hw.Backend().QueueOpenFileAnswer(other);
    Command(CmdOtherMpq);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    EXPECT_EQ(window->sourceSlot, OtherSlot);
    EXPECT_TRUE(MenuChecked(CmdOtherMpq));
    EXPECT_FALSE(MenuChecked(CmdSourceFirst + CharSlot));
    EXPECT_NE(ArchiveSet[OtherSlot], NoHandle);
    EXPECT_EQ(ListEntries(FileListId), (std::vector<std::string>{OtherSprite}));
    EXPECT_NE(dynamic_cast<Dc6Viewer*>(window->viewer), nullptr);

    // A failed second choice leaves the open one shown and open.
    hw.Backend().QueueOpenFileAnswer(localFolder_.path("missing.mpq"));
    // The path names a file that was not made, so the opening fails after the dialog was
    // confirmed. That is a different route from a cancelled dialog, which shows no box.
    Command(CmdOtherMpq);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Error openning MPQ"}));
    EXPECT_EQ(window->sourceSlot, OtherSlot);
    EXPECT_NE(ArchiveSet[OtherSlot], NoHandle);
    EXPECT_EQ(SelectedFile(), OtherSprite);

    // Choosing a game archive closes it.
    Command(CmdSourceFirst + CharSlot);
    // Both the handle and the remembered file name of the slot are cleared. Checking one alone
    // would miss a slot that still names an archive it no longer holds.
    EXPECT_EQ(ArchiveSet[OtherSlot], NoHandle);
    EXPECT_TRUE(ArchiveFileNames[OtherSlot].empty());
    EXPECT_FALSE(MenuChecked(CmdOtherMpq));
    EXPECT_EQ(ListEntries(FileListId), ListedNames);
}

TEST_F(MainWindowTest, LocalPathGreysLocalFilesAndSavingUntilAnArchiveIsChosen) {
    // The option is switched on and off again first, which leaves its item unchecked. Choosing the
    // local path later forces UseLocalFiles to 1, so the 0 expected at the end of the test has to
    // come from the item's check mark and not from a value left over.
    Command(CmdUseLocalFiles);
    EXPECT_TRUE(MenuChecked(CmdUseLocalFiles));
    EXPECT_EQ(UseLocalFiles, 1);
    Command(CmdUseLocalFiles);
    EXPECT_EQ(UseLocalFiles, 0);

    Command(CmdSourceFirst + LocalSlot);
    EXPECT_EQ(window->sourceSlot, LocalSlot);
    EXPECT_TRUE(MenuChecked(CmdSourceFirst + LocalSlot));
    EXPECT_TRUE(MenuGreyed(CmdUseLocalFiles));
    EXPECT_TRUE(MenuGreyed(CmdSaveToLocal));
    // The item is greyed and unchecked here while the flag is 1: with the local folder as the
    // source, the flag no longer mirrors the item.
    EXPECT_EQ(UseLocalFiles, 1);
    // No local list yet.
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_TRUE(ListEntries(FileListId).empty());
    EXPECT_EQ(window->viewer, nullptr);

    Command(CmdSourceFirst + CharSlot);
    EXPECT_FALSE(MenuGreyed(CmdUseLocalFiles));
    EXPECT_FALSE(MenuGreyed(CmdSaveToLocal));
    EXPECT_FALSE(MenuChecked(CmdSourceFirst + LocalSlot));
    // Restored from the (unchecked) item.
    EXPECT_EQ(UseLocalFiles, 0);
    EXPECT_EQ(ListEntries(FileListId), ListedNames);
}

TEST_F(MainWindowTest, SaveToLocalFileCopiesTheArchivesBytesAndAsksBeforeOverwriting) {
    SelectFile(WalkerSprite);
    Command(CmdSaveToLocal);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    const std::string local = localFolder_.path("data/global/monsters/walker.dc6");
    // The archive name's backslashes become folders below the working directory. The scratch
    // folder starts out empty, so saving has to make data/global/monsters itself.
    EXPECT_EQ(ReadFileBytes(local), *StormReadFile(game_.path("d2char.mpq"), WalkerSprite));

    // The copy is given other content so that a kept file and an overwritten one can be told
    // apart: after Cancel this text must still be there, after Ok the archive's bytes must be
    // back.
    WriteFile(local, std::string_view("edited by hand"));
    hw.Boxes().QueueAnswer(MessageResult::Cancel);
    Command(CmdSaveToLocal);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    const MessageBoxRequest& question = hw.Boxes().Shown()[0];
    EXPECT_EQ(question.text, "File exists, Overwrite it ?");
    EXPECT_EQ(question.caption, "Save to local");
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(ReadFileText(local), "edited by hand");

    hw.Boxes().QueueAnswer(MessageResult::Ok);
    Command(CmdSaveToLocal);
    EXPECT_EQ(ReadFileBytes(local), *StormReadFile(game_.path("d2char.mpq"), WalkerSprite));
}

TEST_F(MainWindowTest, AutoRebuildListsTheSavedFileInTheLocalList) {
    // With this option on, saving a file also brings the local list up to date. Without it,
    // switching to the local folder finds no list and shows a box, as the test of the local path
    // expects.
    Command(CmdAutoRebuild);
    EXPECT_TRUE(MenuChecked(CmdAutoRebuild));
    EXPECT_TRUE(window->autoRebuild);
    SelectFile(PanelImage);
    Command(CmdSaveToLocal);
    Command(CmdSourceFirst + LocalSlot);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    ASSERT_EQ(ListEntries(FileListId).size(), 1u);
    // The name returns in the archive's form, with backslashes and with its capitals, although it
    // was stored on disk as a path with folders.
    EXPECT_EQ(ListEntries(FileListId)[0], PanelImage);
    Command(CmdAutoRebuild);
    EXPECT_FALSE(window->autoRebuild);
}

// --- options -------------------------------------------------------------------

TEST_F(MainWindowTest, OptionTogglesFollowTheirCheckMarks) {
    Command(CmdUpdateFrames);
    EXPECT_TRUE(window->updateFrames);
    EXPECT_TRUE(MenuChecked(CmdUpdateFrames));
    Command(CmdUpdateFrames);
    EXPECT_FALSE(window->updateFrames);
    EXPECT_FALSE(MenuChecked(CmdUpdateFrames));

    Command(CmdEnableHalftone);
    EXPECT_EQ(StretchMode, StretchHalftone);
    EXPECT_TRUE(MenuChecked(CmdEnableHalftone));
    Command(CmdEnableHalftone);
    EXPECT_EQ(StretchMode, StretchColorOnColor);
    EXPECT_FALSE(MenuChecked(CmdEnableHalftone));

    Command(CmdExistingOnly);
    EXPECT_FALSE(window->existingOnly);
    EXPECT_FALSE(MenuChecked(CmdExistingOnly));
    // Switching the filter off changes nothing here because each name in the list file is also a
    // file in d2char.mpq. The filter would show in a list with names the archive lacks.
    EXPECT_EQ(ListEntries(FileListId), ListedNames);
    Command(CmdExistingOnly);
    EXPECT_TRUE(window->existingOnly);

    // The external list of d2char.mpq replaces its own, here a missing one.
    Command(CmdExternalListFirst + CharSlot);
    EXPECT_TRUE(MenuChecked(CmdExternalListFirst + CharSlot));
    // The list is looked for under its slot's file name, here in the scratch folder where nothing
    // of that name exists. The box's text is compared whole, with the line break at its end.
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"(listfile).3 does not exist.\n"}));
    EXPECT_TRUE(ListEntries(FileListId).empty());
    Command(CmdExternalListFirst + CharSlot);
    EXPECT_FALSE(MenuChecked(CmdExternalListFirst + CharSlot));
    EXPECT_EQ(ListEntries(FileListId), ListedNames);
}

TEST_F(MainWindowTest, AboutShowsTheProgramsNameVersionAndDate) {
    Command(CmdAbout);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    const MessageBoxRequest& about = hw.Boxes().Shown()[0];
    EXPECT_EQ(about.caption, "About 'Korvane Quillet'");
    EXPECT_EQ(about.buttons, MessageButtons::Ok);
    EXPECT_NE(about.text.find("Korvane Quillet"), std::string::npos);
    // The text is searched for its fixed words rather than compared whole, so a new version number
    // or date does not break the test.
    EXPECT_NE(about.text.find("Version"), std::string::npos);
}

TEST_F(MainWindowTest, ExitDestroysTheWindowAndEndsTheLoopWithZero) {
    // Once the window is gone, TearDown sees through IsWindow that it must not send the exit
    // command a second time.
    Command(CmdExit);
    EXPECT_FALSE(IsWindow(main));
    Msg msg;
    // Pump has run the exit through and WM_QUIT is still in the queue. Its wParam is the program's
    // exit code.
    ASSERT_TRUE(PeekMessage(msg, false));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    // The application's destructor deletes the window with what it holds.
    app_.reset();
    // TearDown resets app_ once more, which does nothing on an optional that is already empty.
    EXPECT_EQ(Desktop().colors.palette.get(), nullptr);
}

// --- accelerators and panning ----------------------------------------------------

TEST_F(MainWindowTest, ClearAndCtrlHomeResetThePan) {
    const Point centre = PreviewCentre();
    hw.Drag(main, false, centre, {centre.x + 12, centre.y - 6});
    // At zoom 1 the pan is the mouse's way in pixels, with its sign: 12 to the right and 6 up give
    // 12 and -6.
    EXPECT_EQ(PanX, 12.0);
    EXPECT_EQ(PanY, -6.0);
    Key(VK_CLEAR, true);
    Key(VK_CLEAR, false);
    EXPECT_EQ(PanX, 0.0);
    EXPECT_EQ(PanY, 0.0);

    hw.Drag(main, false, centre, {centre.x + 5, centre.y + 5});
    // Home alone is no accelerator.
    Key(VK_HOME, true);
    Key(VK_HOME, false);
    EXPECT_EQ(PanX, 5.0);
    // Control goes down first and comes up last, because an accelerator with Ctrl is matched
    // against the keys held at the moment Home is pressed.
    Key(VK_CONTROL, true);
    Key(VK_HOME, true);
    Key(VK_HOME, false);
    Key(VK_CONTROL, false);
    EXPECT_EQ(PanX, 0.0);
    EXPECT_EQ(PanY, 0.0);

    // F1 asks for the help page (none in this folder).
    window->programPlaces.programFolder = localFolder_.path();
    // The program's folder now points at the scratch folder, so the message shows that the key
    // reached the help command while no help page is opened on the machine running the test.
    Key(VK_F1, true);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Can't find KorvaneHelp.htm"}));
}

// A pan that suited one picture does not hide the next: opened, the panel
// image (drawn from the preview's corner) and the walker (around its
// centre) each show pixels of their own, and a pan that keeps them in view
// is left as it was.
TEST_F(MainWindowTest, ANewFileOpensWithItsPictureInViewWhateverThePan) {
    const Rect preview = Preview();
    // Counts the preview's pixels that are not in the background colour. This works because each
    // palette entry has a red value of its own, so two different indexes cannot give the same
    // colour.
    auto inkPixels = [&] {
        int ink = 0;
        // A Rect's right and bottom edges belong to it, so the loops run up to and including them:
        // columns 10 to 313 are 304 pixels.
        for (int y = preview.top; y <= preview.bottom; ++y)
            for (int x = preview.left; x <= preview.right; ++x)
                ink += hw.Pixel(main, x, y) != ActOneColor(Desktop().colors.background);
        return ink;
    };
    // A pan of 5000 is far beyond a preview of 304 x 256 pixels. The three pairs push the picture
    // out on both sides of both axes.
    for (const auto& [panX, panY] : {std::pair{5000.0, 5000.0}, {-5000.0, -5000.0}, {5000.0, -5000.0}}) {
        for (const std::string& name : {PanelImage, WalkerSprite}) {
            // The hero is opened before the pan is set, because opening a file may itself move the
            // pan. The file under test then meets exactly the values given here.
            SelectFile(HeroSprite);
            PanX = panX;
            PanY = panY;
            SelectFile(name);
            EXPECT_GT(inkPixels(), 0)
                << name << " at " << panX << ", " << panY << ": pan " << PanX << ", " << PanY;
        }
    }
    // A pan that keeps the picture in sight stays.
    PanX = 7.0;
    PanY = -2.0;
    SelectFile(HeroSprite);
    EXPECT_EQ(PanX, 7.0);
    EXPECT_EQ(PanY, -2.0);
    // And the key that resets it is in the Options menu.
    EXPECT_NE(MenuState(CmdResetPan), MenuItemMissing);
    Command(CmdResetPan);
    EXPECT_EQ(PanX, 0.0);
    EXPECT_EQ(PanY, 0.0);
}

TEST_F(MainWindowTest, TheMenuNamesTheResetKeyAndTheWindowHasItsIcon) {
    const std::vector<MenuItem>* bar = FindMenuItems(GetMenu(main));
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> options;
    for (const MenuItem& popup : *bar)
        if (popup.text == "&Options")
            for (const MenuItem& item : popup.items) options.push_back(item.text);
    EXPECT_NE(std::find(options.begin(), options.end(), "Reset view\tCtrl+Home"), options.end());

    const WindowRecord* record = FindWindowRecord(main);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->icon, MainIcon);
    const IconResource* icon = FindIcon(MainIcon);
    ASSERT_NE(icon, nullptr);
    // The size is asserted before the middle pixel is indexed. Pixels lie row after row with alpha
    // in the top byte, so in an icon of 32 x 32 the middle is 16 * 32 + 16 = 528.
    ASSERT_EQ(icon->pixels.size(), static_cast<std::size_t>(icon->width) * icon->height);
    EXPECT_GE(icon->width, 32);
    // Clear corners, an opaque middle.
    EXPECT_EQ(icon->pixels.front() >> 24, 0u);
    EXPECT_EQ(icon->pixels[static_cast<std::size_t>(icon->height / 2) * icon->width + icon->width / 2] >> 24, 255u);
}

// The export options stay as last confirmed from one Save As to the next,
// for another file too; the picture size is each file's own box.
TEST_F(MainWindowTest, SaveAsKeepsTheOptionsWhileTheProgramRuns) {
    // The remembered export folder is state outside the window, so it is dropped at both ends of
    // the test: nothing from an earlier test steers this one, and this test's scratch folder is
    // not handed to a later one.
    ForgetLastExportFolder();
    SelectFile(HeroSprite);
    // Runs one Save As and returns what the options dialog showed on opening. The dialog holds up
    // Command until it is closed, so the reading and the answer happen in the idle callback, and
    // act has to end with Ok or Cancel or the call would not return. The callback fills shown by
    // reference because a function that uses ASSERT_NE must return void.
    auto exportWith = [&](const std::string& target, const std::function<void(Hwnd)>& act) {
        std::vector<std::string> shown;
        hw.Backend().QueueSaveFileAnswer(localFolder_.path(target));
        hw.Backend().WhenIdle([&] {
            const Hwnd d = FindDialogByTemplate(ExportOptionsTemplate);
            ASSERT_NE(d, 0u);
            // The order here is the order of the expected lists below: width, height, delay, then
            // the check boxes for transparency, scale, bounding box and all directions.
            for (int id : {ExportWidthId, ExportHeightId, ExportDelayId}) shown.push_back(GetWindowText(GetDlgItem(d, id)));
            for (int id : {ExportTransparentId, ExportScaleId, ExportBoundingBoxId, ExportAllDirectionsId})
                shown.push_back(std::to_string(ButtonGetCheck(GetDlgItem(d, id))));
            act(d);
        });
        Command(SaveAsCommand);
        return shown;
    };
    // The hero's box is 6 x 4; the defaults.
    EXPECT_EQ(exportWith("one.gif",
                         [&](Hwnd d) {
                             hw.Type(d, ExportDelayId, "7");
                             InputClick(GetDlgItem(d, ExportScaleId));
                             InputClick(GetDlgItem(d, ExportTransparentId));
                             hw.Click(d, IDOK);
                         }),
              (std::vector<std::string>{"6", "4", "1", "1", "0", "0", "0"}));
    // Cancel keeps what Ok confirmed before.
    EXPECT_EQ(exportWith("two.gif",
                         [&](Hwnd d) {
                             // The 9 typed here must be lost. The next export shows the delay as
                             // 7, which is what the first one confirmed.
                             hw.Type(d, ExportDelayId, "9");
                             hw.Click(d, IDCANCEL);
                         }),
              (std::vector<std::string>{"6", "4", "7", "0", "1", "0", "0"}));
    // Another file: its own size, the same options.
    SelectFile(WalkerSprite);
    EXPECT_EQ(exportWith("three.gif", [&](Hwnd d) { hw.Click(d, IDCANCEL); }),
              (std::vector<std::string>{"4", "4", "7", "0", "1", "0", "0"}));
    ForgetLastExportFolder();
}

// Return in the file list's edit line opens the first entry that begins
// with what was typed (in any case); a text no entry begins with changes
// nothing.
TEST_F(MainWindowTest, ReturnInTheFileNameLineOpensTheFirstEntryBeginningWithIt) {
    SelectFile(HeroSprite);
    // Of the listed names just the walker's goes on with an m after data\global\, so this
    // beginning is enough to pick it, and the capitals show that case is ignored.
    InputEditText(Control(FileListId), "DATA\\global\\m");
    Pump();
    EXPECT_EQ(SelectedFile(), HeroSprite);  // typing alone opens nothing
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    EXPECT_EQ(SelectedFile(), WalkerSprite);
    ASSERT_NE(window->viewer, nullptr);
    EXPECT_EQ(window->viewer->GetFrameCount(), WalkerFrames);
    EXPECT_EQ(Text(FileSizeLabelId), SizeText(WalkerSprite));

    InputEditText(Control(FileListId), "data\\nothing");
    Pump();
    Key(VK_RETURN, true);
    // The walker is still selected and no box is shown, although the edit line holds a text that
    // matches nothing.
    EXPECT_EQ(SelectedFile(), WalkerSprite);
    EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(MainWindowTest, PanFollowsTheMouseAtAnyZoomAndOnlyFromInsideThePreview) {
    Click(StepUpButtonId);  // zoom 2
    ASSERT_EQ(ZoomFactor, 2.0);
    const Point centre = PreviewCentre();
    hw.Drag(main, false, centre, {centre.x + 10, centre.y + 4});
    // The way of the mouse is divided by the zoom, so the picture stays under the pointer: 10
    // pixels at zoom 2 are 5 of the picture's, and 4 are 2.
    EXPECT_EQ(PanX, 5.0);
    EXPECT_EQ(PanY, 2.0);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_FALSE(window->leftDragging);

    // A press outside the preview starts nothing.
    const Rect preview = Preview();
    // Both presses are exactly one pixel outside, left of the first column and below the last row,
    // since the bottom row itself still belongs to the preview. Both drags then end inside it, so
    // a check made on the end point alone would fail here.
    hw.Drag(main, false, {preview.left - 1, preview.top + 5}, {preview.left + 40, preview.top + 40});
    hw.Drag(main, false, {preview.left + 5, preview.bottom + 1}, {preview.left + 40, preview.top + 40});
    EXPECT_EQ(PanX, 5.0);
    EXPECT_EQ(PanY, 2.0);
}

// --- opening files --------------------------------------------------------------

TEST_F(MainWindowTest, TheViewerIsChosenByTheNamesEndingWithoutRegardToCase) {
    SelectFile(PanelImage);
    EXPECT_NE(dynamic_cast<Dc6Viewer*>(window->viewer), nullptr);

    for (const std::string& name : {NotesTable}) {
        hw.Boxes().Clear();
        SelectFile(name);
        EXPECT_EQ(window->viewer, nullptr) << name;
        EXPECT_TRUE(hw.Boxes().Shown().empty()) << name;
        const DrawnText* text = hw.FindText(main, "Format Not Supported");
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(text->x, 20);
        EXPECT_EQ(text->y, 20);
        EXPECT_FALSE(IsWindowEnabled(Control(RunFrameButtonId)));
        EXPECT_TRUE(MenuGreyed(SaveAsCommand));
        // While a DC6 viewer is open, this control carries Dc6PreviewButtonId instead. Finding it
        // under its own id shows that the change was undone when the panel's viewer was closed.
        EXPECT_NE(Control(PreviewButtonId), 0u);
    }
    // A tile set has its viewer; these 64 bytes are too few for its header.
    hw.Boxes().Clear();
    SelectFile(FloorTiles);
    // A tile set with bad content still gets its viewer and one box, whereas a DC6 or DCC whose
    // signature does not match gets no viewer.
    EXPECT_NE(dynamic_cast<Dt1Viewer*>(window->viewer), nullptr);
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(Text(FileSizeLabelId), " Size : 64");

    // The ending has to match whole and with its dot: "x.dc" is too short, and "dc6" is a name
    // without an ending. The null pointer is no hindrance since the name is refused first.
    EXPECT_EQ(CreateViewerFor(window, "x.dc", nullptr, 0), nullptr);
    EXPECT_EQ(CreateViewerFor(window, "dc6", nullptr, 0), nullptr);
    // A DCC is checked for its signature before a viewer is made, so real bytes are built for it.
    const std::vector<std::uint8_t> dcc = BuildDcc({{DccPicture{{"12"}, 0, 0, {}}}});
    // The test owns the viewers it creates this way. They are not the window's own viewer, so
    // nothing else would delete them.
    const std::unique_ptr<Viewer> dccViewer(
        CreateViewerFor(window, "data\\global\\monsters\\x.DCC", dcc.data(), static_cast<int>(dcc.size())));
    EXPECT_NE(dynamic_cast<DccViewer*>(dccViewer.get()), nullptr);
    const std::vector<std::uint8_t> cof = test::BuildCof({});
    const std::unique_ptr<Viewer> cofViewer(CreateViewerFor(window, "data\\global\\monsters\\ZZ\\COF\\ZZNUHTH.COF",
                                                            cof.data(), static_cast<int>(cof.size())));
    EXPECT_NE(dynamic_cast<CofViewer*>(cofViewer.get()), nullptr);
    // Null and a length of 0 are enough here: a PCX or BMP viewer is created by the name even when
    // there is nothing to show.
    const std::unique_ptr<Viewer> pcxViewer(CreateViewerFor(window, "data\\global\\ui\\x.PCX", nullptr, 0));
    EXPECT_NE(dynamic_cast<PcxViewer*>(pcxViewer.get()), nullptr);
    const std::unique_ptr<Viewer> bmpViewer(CreateViewerFor(window, "data\\global\\ui\\x.Bmp", nullptr, 0));
    EXPECT_NE(dynamic_cast<BmpViewer*>(bmpViewer.get()), nullptr);
}

// The format table's signature check, which quillet applies too: a DCC under
// a DC6's name and a DC6 under a DCC's are refused with one message and
// get no viewer.
TEST_F(MainWindowTest, AFileOfAnotherKindUnderAFormatsEndingIsRefused) {
    const std::vector<std::uint8_t> dcc = BuildDcc({{DccPicture{{"12"}, 0, 0, {}}}});
    // It has the same length as the real DCC, so its refusal can come from the bytes alone and not
    // from the size.
    const std::vector<std::uint8_t> notDcc(dcc.size(), 6);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        const char* text;
    };
    const Case cases[] = {
        {"data\\global\\x.dc6", dcc, "data\\global\\x.dc6 is not a DC6 file."},
        {"data\\global\\x.DCC", notDcc, "data\\global\\x.DCC is not a DCC file."},
    };
    for (const Case& c : cases) {
        hw.Boxes().Clear();
        EXPECT_EQ(CreateViewerFor(window, c.name, c.bytes.data(), static_cast<int>(c.bytes.size())), nullptr) << c.name;
        ASSERT_EQ(hw.Boxes().Shown().size(), 1u) << c.name;
        EXPECT_EQ(hw.Boxes().Shown()[0].text, c.text);
        EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Error");
    }
}

TEST_F(MainWindowTest, ANameTheArchiveDoesNotHoldIsReportedAndShowsNoViewer) {
    // The name is put straight into the list control because SelectFile can pick just what is
    // listed. The archive knows nothing of it, so reading fails after the selection was made.
    ListAddString(Control(FileListId), "data\\global\\chars\\ghost.dc6");
    SelectFile("data\\global\\chars\\ghost.dc6");
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"File Not in MPQ"}));
    EXPECT_EQ(window->viewer, nullptr);
    // The size shown stays that of the file before.
    EXPECT_EQ(Text(FileSizeLabelId), SizeText(HeroSprite));
    EXPECT_NE(hw.FindText(main, "Format Not Supported"), nullptr);
}

TEST_F(MainWindowTest, TheInterfaceImageIsDrawnAtThePanPositionInTheCurrentPalette) {
    SelectFile(PanelImage);
    const Rect preview = Preview();
    // The image has no offsets and the pan is 0, so its pixel (0, 0) falls on the preview's first
    // pixel. Example: (3, 2) has index 100 + 2 * 8 + 3 = 119, which is red 119, green 136 and blue
    // 833 mod 256 = 65.
    for (int y = 0; y < PanelHeight; ++y)
        for (int x = 0; x < PanelWidth; ++x)
            EXPECT_EQ(hw.Pixel(main, preview.left + x, preview.top + y), ActOneColor(PanelIndex(x, y)))
                << x << "," << y;
    // This is the first column to the right of the 8 the image covers, so a picture drawn too wide
    // would show here.
    EXPECT_EQ(hw.Pixel(main, preview.left + PanelWidth, preview.top), ActOneColor(Desktop().colors.background));
    EXPECT_EQ(hw.Pixel(main, preview.right, preview.bottom), ActOneColor(Desktop().colors.background));

    const Point centre = PreviewCentre();
    hw.Drag(main, false, centre, {centre.x + 7, centre.y + 3});
    EXPECT_EQ(hw.Pixel(main, preview.left + 7, preview.top + 3), ActOneColor(PanelIndex(0, 0)));
    // The corner the image has left must be background again; moving the picture without clearing
    // its old place would leave index 100 there.
    EXPECT_EQ(hw.Pixel(main, preview.left, preview.top), ActOneColor(Desktop().colors.background));
}

// --- stepping -------------------------------------------------------------------

TEST_F(MainWindowTest, ZoomStepsStopAtTheirLimitsAndCaptionTheValue) {
    // The rows are one walk that starts at zoom 1, each building on the one before, so their order
    // matters. Above 1 the zoom goes by whole steps, below it by halves with two decimals in the
    // caption. The repeated rows for 8 and 0.25 press once more at the limit. These factors are
    // exact in a double, so comparing for equality is sound.
    const struct {
        int button;
        double zoom;
        const char* caption;
    } steps[] = {
        {StepUpButtonId, 2, "Zoom x 2"},      {StepUpButtonId, 3, "Zoom x 3"},      {StepUpButtonId, 4, "Zoom x 4"},
        {StepUpButtonId, 5, "Zoom x 5"},      {StepUpButtonId, 6, "Zoom x 6"},      {StepUpButtonId, 7, "Zoom x 7"},
        {StepUpButtonId, 8, "Zoom x 8"},      {StepUpButtonId, 8, "Zoom x 8"},      {StepDownButtonId, 7, "Zoom x 7"},
        {StepDownButtonId, 6, "Zoom x 6"},    {StepDownButtonId, 5, "Zoom x 5"},    {StepDownButtonId, 4, "Zoom x 4"},
        {StepDownButtonId, 3, "Zoom x 3"},    {StepDownButtonId, 2, "Zoom x 2"},    {StepDownButtonId, 1, "Zoom x 1"},
        {StepDownButtonId, 0.5, "Zoom x 0.50"}, {StepDownButtonId, 0.25, "Zoom x 0.25"},
        {StepDownButtonId, 0.25, "Zoom x 0.25"}, {StepUpButtonId, 0.5, "Zoom x 0.50"}, {StepUpButtonId, 1, "Zoom x 1"},
    };
    for (const auto& step : steps) {
        Click(step.button);
        EXPECT_EQ(ZoomFactor, step.zoom) << step.caption;
        EXPECT_EQ(Text(StepModeButtonId), step.caption);
    }
    // Without a viewer the buttons do nothing.
    SelectFile(NotesTable);
    // The walk above ended at zoom 1, so the expected 1 means that the press was ignored.
    Click(StepUpButtonId);
    EXPECT_EQ(ZoomFactor, 1.0);
}

TEST_F(MainWindowTest, TheModeButtonCyclesAndFramesAndDirectionsWrap) {
    SelectFile(WalkerSprite);
    // One click moves the mode on by one: 0 is zoom, 1 frame, 2 direction, then 0 again. The hint
    // beside the button names what the next click leads to, not the current mode.
    Click(StepModeButtonId);
    EXPECT_EQ(StepMode, 1);
    EXPECT_EQ(Text(StepModeButtonId), "Frame = 0");
    EXPECT_EQ(Text(StepHintId), "Click Frame for dir +/-");
    // Going down from frame 0 wraps to the last of the 10, frame 9, and the next step up wraps
    // back to 0.
    Click(StepDownButtonId);
    EXPECT_EQ(ListGetCurSel(Control(FrameListId)), WalkerFrames - 1);
    EXPECT_EQ(Text(StepModeButtonId), "Frame = 9");
    Click(StepUpButtonId);
    EXPECT_EQ(ListGetCurSel(Control(FrameListId)), 0);
    Click(StepUpButtonId);
    EXPECT_EQ(Text(StepModeButtonId), "Frame = 1");
    // Stepping frames leaves the animation's counter alone.
    EXPECT_EQ(AnimationCounter, 0);

    SelectFile(HeroSprite);
    // The step mode outlives a change of file. It is still 1 from the walker, so a single click
    // brings it to directions.
    Click(StepModeButtonId);
    EXPECT_EQ(StepMode, 2);
    EXPECT_EQ(Text(StepHintId), "Click Dir for zoom");
    EXPECT_EQ(Text(StepModeButtonId), "Dir = 0");
    Click(StepDownButtonId);
    EXPECT_EQ(ListGetCurSel(Control(DirectionListId)), HeroDirections - 1);
    EXPECT_EQ(Text(StepModeButtonId), "Dir = 7");
    Click(StepUpButtonId);
    EXPECT_EQ(Text(StepModeButtonId), "Dir = 0");

    Click(StepModeButtonId);
    EXPECT_EQ(StepMode, 0);
    EXPECT_EQ(Text(StepModeButtonId), "Zoom x 1");
    EXPECT_EQ(Text(StepHintId), "Click Zoom for frames");
}

TEST_F(MainWindowTest, FrameModeWithNothingSelectedShowsMinusOne) {
    ListSetCurSel(Control(FrameListId), -1);
    // The caption is built from the list's selection when the mode changes, so a cleared selection
    // is shown as the -1 that the list reports.
    Click(StepModeButtonId);
    EXPECT_EQ(Text(StepModeButtonId), "Frame = -1");
    ListSetCurSel(Control(DirectionListId), -1);
    Click(StepModeButtonId);
    EXPECT_EQ(Text(StepModeButtonId), "Dir = -1");
}

TEST_F(MainWindowTest, PickingADirectionOrFrameInTheListsReachesTheViewer) {
    SelectFile(WalkerSprite);
    hw.Select(main, FrameListId, 6);
    Pump();
    // Unlike the step buttons, a pick in the frame list moves AnimationCounter as well, so the
    // next tick counts on from the picked frame.
    EXPECT_EQ(AnimationCounter, 6);
    hw.Select(main, FrameListId, 2);
    Pump();
    EXPECT_EQ(AnimationCounter, 2);

    SelectFile(HeroSprite);
    hw.Select(main, DirectionListId, 5);
    Pump();
    EXPECT_EQ(ListGetCurSel(Control(DirectionListId)), 5);
    // The frame list is filled again for the new direction.
    EXPECT_EQ(ListGetCurSel(Control(FrameListId)), 0);
    EXPECT_EQ(ListGetCount(Control(FrameListId)), 2);
}

// The texts the window shows, in a fixed order (a text drawn again over
// itself counts once): a change that leaves a stale text behind makes them
// differ from those of a full repaint.
std::vector<std::string> SortedTexts(const std::vector<DrawnText>& texts) {
    std::vector<std::string> out;
    // The position is part of the string, so the same words left behind at an old place count as a
    // difference.
    for (const DrawnText& t : texts) out.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
    std::sort(out.begin(), out.end());
    // std::unique drops just equal neighbours, which is why the texts are sorted first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

TEST_F(MainWindowTest, EveryStepLeavesThePaneAsAFreshPaintWouldShowIt) {
    const auto freshTexts = [this] {
        // The whole window is invalidated with its background erased and painted at once, so the
        // texts read next come from one complete paint.
        InvalidateRect(main, nullptr, true);
        UpdateWindow(main);
        return SortedTexts(hw.Texts(main));
    };
    const Point centre = PreviewCentre();
    const struct {
        const char* what;
        const std::string* file;
        int mode;
        std::function<void()> change;
    } steps[] = {
        {"+ in direction mode", &HeroSprite, 2, [this] { Click(StepUpButtonId); }},
        {"- in direction mode", &HeroSprite, 2, [this] { Click(StepDownButtonId); }},
        {"+ in frame mode", &WalkerSprite, 1, [this] { Click(StepUpButtonId); }},
        {"- in frame mode", &WalkerSprite, 1, [this] { Click(StepDownButtonId); }},
        {"right drag", &HeroSprite, 0, [&] { hw.Drag(main, true, centre, {centre.x - 96, centre.y}); }},
        {"animation with updated frames", &WalkerSprite, 1,
         [this] {
             // The option and the run button are each pressed a second time below, so the step
             // leaves the option as it found it and the animation stands still while the two
             // paints are compared.
             Command(CmdUpdateFrames);
             Click(RunFrameButtonId);
             Advance(3 * AnimationPeriodMs);
             Click(RunFrameButtonId);
             Command(CmdUpdateFrames);
         }},
    };
    for (const auto& step : steps) {
        SelectFile(*step.file);
        while (StepMode != step.mode) Click(StepModeButtonId);
        const std::vector<std::string> before = freshTexts();
        step.change();
        // This has to be read before freshTexts runs again, because the full repaint would wipe
        // out the stale text the test is looking for.
        const std::vector<std::string> after = SortedTexts(hw.Texts(main));
        EXPECT_NE(after, before) << step.what;  // the step changed what the pane shows
        EXPECT_EQ(after, freshTexts()) << step.what;
    }
}

TEST_F(MainWindowTest, TheStepCaptionFollowsTheListsSelections) {
    SelectFile(HeroSprite);
    hw.Select(main, DirectionListId, 6);
    Pump();
    // Two clicks lead from zoom past frames to directions.
    Click(StepModeButtonId);
    Click(StepModeButtonId);
    EXPECT_EQ(Text(StepModeButtonId), "Dir = 6");
    // The caption has to change with a pick in the list, without a press of the step buttons. The
    // step up then goes on from the picked 3 to 4.
    hw.Select(main, DirectionListId, 3);
    Pump();
    EXPECT_EQ(Text(StepModeButtonId), "Dir = 3");
    Click(StepUpButtonId);
    EXPECT_EQ(Text(StepModeButtonId), "Dir = 4");

    SelectFile(WalkerSprite);
    // The mode is still directions from the hero, so these two clicks go through zoom to frames.
    Click(StepModeButtonId);
    Click(StepModeButtonId);
    EXPECT_EQ(Text(StepModeButtonId), "Frame = 0");
    hw.Select(main, FrameListId, 7);
    Pump();
    EXPECT_EQ(Text(StepModeButtonId), "Frame = 7");
}

// --- the right drag -------------------------------------------------------------

TEST_F(MainWindowTest, TheRightDragTurnsBy256PixelsAFullTurn) {
    const Point centre = PreviewCentre();
    // With 8 directions, each takes 256 / 8 = 32 pixels, and moving left counts up: 32 pixels left
    // of the centre is direction 1.
    hw.Drag(main, true, centre, {centre.x - 32, centre.y});
    EXPECT_EQ(ListGetCurSel(Control(DirectionListId)), 1);
    EXPECT_FALSE(RightDragging);
    EXPECT_EQ(GetCapture(), 0u);
    // One pixel to the right is the same as 255 to the left, which falls in the last direction, 7.
    // The place relative to the preview's centre counts, not the direction before, and the 30
    // pixels downwards have no effect.
    hw.Drag(main, true, centre, {centre.x + 1, centre.y + 30});
    EXPECT_EQ(ListGetCurSel(Control(DirectionListId)), 7);
    // Nothing moves the pan meanwhile.
    EXPECT_EQ(PanX, 0.0);

    // While the right button is held, the left one starts no pan.
    InputMouse(main, WM_RBUTTONDOWN, MK_RBUTTON, centre.x, centre.y);
    Pump();
    EXPECT_EQ(GetCapture(), main);
    // The left press arrives with the right button still marked as held. The move that follows
    // must turn the sprite by 64 / 32 = 2 directions and leave the pan alone.
    InputMouse(main, WM_LBUTTONDOWN, MK_RBUTTON | MK_LBUTTON, centre.x, centre.y);
    InputMouse(main, WM_MOUSEMOVE, MK_RBUTTON | MK_LBUTTON, centre.x - 64, centre.y);
    Pump();
    EXPECT_EQ(ListGetCurSel(Control(DirectionListId)), 2);
    EXPECT_EQ(PanX, 0.0);
    // The right button is released first while the left one is still down. That must not turn the
    // ignored left press into a pan.
    InputMouse(main, WM_RBUTTONUP, MK_LBUTTON, centre.x - 64, centre.y);
    InputMouse(main, WM_LBUTTONUP, 0, centre.x - 64, centre.y);
    Pump();
    EXPECT_FALSE(RightDragging);
    EXPECT_FALSE(window->leftDragging);
}

TEST(DirectionFromPoint, TurnsByTheHorizontalDistanceFromTheCentre) {
    // Both edges count: 313 - 10 + 1 = 304 columns, and 10 + 304 / 2 = 162 is the column of
    // direction 0.
    const Rect preview{10, 152, 313, 407};  // 304 wide: centre x 162
    // The cases fit one rule: the distance to the left of the centre, taken mod 256, times the
    // count, divided by 256 and rounded down. For x 150 and 32 directions that is 12 * 32 / 256 =
    // 1.5, so 1; for x 163 and 8 it is 255 * 8 / 256, so 7. A count of 0 or below gives 0 rather
    // than a division or remainder by it.
    const struct {
        int x, count, direction;
    } cases[] = {
        {162, 8, 0}, {130, 8, 1}, {163, 8, 7}, {131, 8, 0}, {162 - 256, 8, 0}, {162 - 255, 8, 7},
        {162 + 256, 8, 0}, {130, 16, 2}, {150, 32, 1}, {10, 0, 0}, {10, -8, 0}, {10, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectionFromPoint({c.x, 999}, preview, c.count), c.direction) << c.x << " of " << c.count;
    // Far outside while captured, with a count from a damaged file: no overflow, in range.
    const int d = DirectionFromPoint({-32768, 0}, preview, 0x7FFFFFFF);
    EXPECT_GE(d, 0);
}

// --- animation ------------------------------------------------------------------

TEST_F(MainWindowTest, RunFCarriesOverBetweenSpritesAndStopsAtAFileWithoutViewer) {
    SelectFile(WalkerSprite);
    Click(RunFrameButtonId);
    EXPECT_EQ(ButtonGetCheck(Control(RunFrameButtonId)), BST_CHECKED);
    ASSERT_NE(window->viewer, nullptr);
    EXPECT_EQ(window->viewer->animating, 1);
    // The counter is read rather than taken to be 0, because it is shared state that opening a
    // file does not reset.
    const int before = AnimationCounter;
    Advance(3 * AnimationPeriodMs);
    EXPECT_EQ(AnimationCounter, (before + 3) % WalkerFrames);
    // Update Frames is off: the frame list keeps its selection.
    EXPECT_EQ(ListGetCurSel(Control(FrameListId)), 0);

    SelectFile(HeroSprite);
    EXPECT_EQ(ButtonGetCheck(Control(RunFrameButtonId)), BST_CHECKED);
    ASSERT_NE(window->viewer, nullptr);
    EXPECT_EQ(window->viewer->animating, 1);
    Advance(AnimationPeriodMs);
    // The counter is not reset: it wraps at the new file's 2 frames.
    EXPECT_EQ(AnimationCounter, 0);

    SelectFile(NotesTable);
    EXPECT_EQ(ButtonGetCheck(Control(RunFrameButtonId)), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(Control(RunFrameButtonId)));
    // Stopping keeps the counter's value, so this number must still stand after five more periods,
    // and again after the next sprite is opened.
    const int stopped = AnimationCounter;
    Advance(5 * AnimationPeriodMs);
    EXPECT_EQ(AnimationCounter, stopped);

    SelectFile(WalkerSprite);
    EXPECT_TRUE(IsWindowEnabled(Control(RunFrameButtonId)));
    EXPECT_EQ(ButtonGetCheck(Control(RunFrameButtonId)), BST_UNCHECKED);
    // Run F carries over from one sprite straight to the next, but a file without a viewer in
    // between ends it for good: the walker comes back standing still.
    EXPECT_EQ(window->viewer->animating, 0);
    Advance(5 * AnimationPeriodMs);
    EXPECT_EQ(AnimationCounter, stopped);
}

TEST_F(MainWindowTest, WithUpdateFramesTheFrameListFollowsTheAnimation) {
    SelectFile(WalkerSprite);
    Command(CmdUpdateFrames);
    // Set by hand so that the counter and the frame list can be compared with the number of
    // periods that pass.
    AnimationCounter = 0;
    Click(RunFrameButtonId);
    Advance(4 * AnimationPeriodMs);
    EXPECT_EQ(AnimationCounter, 4);
    EXPECT_EQ(ListGetCurSel(Control(FrameListId)), 4);
    Click(RunFrameButtonId);
    EXPECT_EQ(window->viewer->animating, 0);
    Advance(4 * AnimationPeriodMs);
    EXPECT_EQ(AnimationCounter, 4);
}

TEST_F(MainWindowTest, ABusyViewerStillCountsButIsNotStepped) {
    SelectFile(WalkerSprite);
    Command(CmdUpdateFrames);
    AnimationCounter = 0;
    Click(RunFrameButtonId);
    // Busy keeps the viewer from being stepped, while the ticks are still counted: after two
    // periods the counter is at 2 and the list still at frame 0.
    window->viewer->busy = 1;
    Advance(2 * AnimationPeriodMs);
    EXPECT_EQ(AnimationCounter, 2);
    EXPECT_EQ(ListGetCurSel(Control(FrameListId)), 0);
    window->viewer->busy = 0;
    Advance(AnimationPeriodMs);
    // The first step after the pause goes to the counter's value, 3, and not to frame 1, so the
    // animation keeps its time and skips the frames it could not show.
    EXPECT_EQ(ListGetCurSel(Control(FrameListId)), 3);
}

TEST_F(MainWindowTest, RunFWithoutAViewerOnlyClearsItsCheck) {
    SelectFile(NotesTable);
    // The button is disabled, so only a command can reach it.
    SendMessage(main, WM_COMMAND, MakeWParam(RunFrameButtonId, BN_CLICKED), 0);
    // The first command met a clear check box and this one meets a set one. Either way the box
    // must end up clear, because there is no viewer to animate.
    ButtonSetCheck(Control(RunFrameButtonId), BST_CHECKED);
    SendMessage(main, WM_COMMAND, MakeWParam(RunFrameButtonId, BN_CLICKED), 0);
    EXPECT_EQ(ButtonGetCheck(Control(RunFrameButtonId)), BST_UNCHECKED);
}

TEST_F(MainWindowTest, BesideTheSizeStandsTheSourceThatSuppliedTheFile) {
    EXPECT_EQ(Text(FileSourceLabelId), "from d2char.mpq");
    // A copy in the mod folder wins once local files are used.
    WriteFile(localFolder_.path("data/global/chars/hero.dc6"), Dc6Bytes(1, 1, 2, 2, 0, 0, &SolidIndex));
    // The copy on disk has no effect until local files are switched on, and the file has to be
    // opened again for its label to follow.
    Command(CmdUseLocalFiles);
    SelectFile(HeroSprite);
    // It says what it is to the game: other bytes than the archive's.
    EXPECT_EQ(Text(FileSourceLabelId), "from the mod folder, overriding d2char.mpq");
    SelectFile(WalkerSprite);  // no local copy
    EXPECT_EQ(Text(FileSourceLabelId), "from d2char.mpq");
    // A local copy with the archive's own bytes.
    WriteFile(localFolder_.path("data/global/monsters/walker.dc6"), Dc6Bytes(1, WalkerFrames, 4, 4, -2, 1, &SolidIndex));
    SelectFile(HeroSprite);
    SelectFile(WalkerSprite);
    EXPECT_EQ(Text(FileSourceLabelId), "from the mod folder, same as d2char.mpq");
    std::filesystem::remove(localFolder_.path("data/global/monsters/walker.dc6"));
    // The other MPQ is named without its folder.
    hw.Backend().QueueOpenFileAnswer(game_.path(OtherArchiveName));
    Command(CmdOtherMpq);
    EXPECT_EQ(SelectedFile(), OtherSprite);
    EXPECT_EQ(Text(FileSourceLabelId), "from " + OtherArchiveName);
}

TEST_F(MainWindowTest, TheLocalListSaysWhichFilesAreAddedOverridingOrTheSame) {
    WriteFile(localFolder_.path("data/global/chars/new.dc6"), Dc6Bytes(1, 1, 2, 2, 0, 0, &SolidIndex));
    WriteFile(localFolder_.path("data/global/chars/hero.dc6"), Dc6Bytes(1, 1, 2, 2, 0, 0, &SolidIndex));
    WriteFile(localFolder_.path("data/global/monsters/walker.dc6"), Dc6Bytes(1, WalkerFrames, 4, 4, -2, 1, &SolidIndex));
    // The local list is made from what is in the folder at this moment, so the three files have to
    // be written before it is rebuilt and the list shown after that.
    Command(CmdRebuildLocalList);
    Command(CmdSourceFirst + LocalSlot);
    // One case for each relation to the game: a name no archive holds, a held name with other
    // bytes, and a held name with the very same bytes.
    const struct {
        std::string name;
        const char* label;
    } cases[] = {{"data\\global\\chars\\new.dc6", "from the mod folder, added"},
                 {"data\\global\\chars\\hero.dc6", "from the mod folder, overriding d2char.mpq"},
                 {"data\\global\\monsters\\walker.dc6", "from the mod folder, same as d2char.mpq"}};
    for (const auto& c : cases) {
        SelectFile(c.name);
        EXPECT_EQ(Text(FileSourceLabelId), c.label) << c.name;
    }
}

TEST_F(MainWindowTest, AnArchiveDroppedOnTheWindowOpensAsTheOtherMpq) {
    // The first drop lands on a child control and the later ones on the main window, so files are
    // accepted in both places.
    InputDropFiles(Control(FileListId), {game_.path(OtherArchiveName)});
    Pump();
    EXPECT_EQ(window->sourceSlot, OtherSlot);
    EXPECT_TRUE(MenuChecked(CmdOtherMpq));
    EXPECT_EQ(SelectedFile(), OtherSprite);
    // A file that is no archive is shown in its viewer.
    const std::string loose = localFolder_.path("loose.dc6");
    WriteFile(loose, Dc6Bytes(1, 2, 3, 3, 0, 0, &SolidIndex));
    InputDropFiles(main, {loose});
    Pump();
    ASSERT_NE(window->viewer, nullptr);
    EXPECT_EQ(window->viewer->GetFrameCount(), 2);
    // It lies in the mod folder but is not listed: no entry is selected and
    // the edit line names it.
    EXPECT_EQ(Text(FileSourceLabelId), "from the mod folder");
    EXPECT_EQ(SelectedFile(), "");
    // With no entry to select, the edit line shows the full path that was dropped, not a name in
    // the archive's form.
    EXPECT_EQ(Text(FileListId), loose);
    EXPECT_TRUE(ShownTexts().empty());

    // From elsewhere, the label names the end of the folder, short enough
    // for its place.
    TempDir elsewhere;
    const std::string far = elsewhere.path("a/rather/long/way/down/to/the/sprite/far.dc6");
    WriteFile(far, Dc6Bytes(1, 3, 3, 3, 0, 0, &SolidIndex));
    InputDropFiles(main, {far});
    Pump();
    ASSERT_NE(window->viewer, nullptr);
    EXPECT_EQ(window->viewer->GetFrameCount(), 3);
    // The beginning of the path is cut off and marked with dots. The file's own name is missing
    // here because the edit line already gives it.
    EXPECT_EQ(Text(FileSourceLabelId), "from ...down/to/the/sprite/");
    EXPECT_EQ(Text(FileListId), far);
}

// A file the command line names that the list holds is the list's selected
// entry, and its bytes are the local file's.
TEST_F(MainWindowTest, ANamedFileInTheModFolderIsSelectedInTheList) {
    const std::string local = localFolder_.path("data/global/monsters/walker.dc6");
    WriteFile(local, Dc6Bytes(1, 4, 2, 2, 0, 0, &SolidIndex));
    // Local files are not switched on in this test, and still the file named is the one opened.
    // Its full path is turned back into the archive's form to find the list entry,
    // data\global\monsters\walker.dc6.
    window->OpenNamedFile(local);
    Pump();
    EXPECT_EQ(SelectedFile(), WalkerSprite);
    EXPECT_EQ(Text(FileListId), WalkerSprite);
    ASSERT_NE(window->viewer, nullptr);
    EXPECT_EQ(window->viewer->GetFrameCount(), 4);  // the archive's has 10
    EXPECT_EQ(Text(FileSourceLabelId), "from the mod folder");
    // The same by a name relative to the mod folder.
    window->OpenNamedFile("data/global/monsters/walker.dc6");
    Pump();
    EXPECT_EQ(SelectedFile(), WalkerSprite);
}

// The argument is read while the window is being created, and that happens in SetUp, so a test's
// body would be too late to set it.
class StartArgumentTest : public MainWindowTest {
protected:
    void SetUp() override {
        // This must come before the base SetUp. The archive is not made yet, but its path is known
        // since the scratch folders exist from the fixture's construction on.
        StartArgument = game_.path(OtherArchiveName);
        MainWindowTest::SetUp();
    }
};

TEST_F(StartArgumentTest, TheArchiveTheCommandLineNamesIsOpenWhenTheWindowIsUp) {
    EXPECT_EQ(window->sourceSlot, OtherSlot);
    EXPECT_EQ(SelectedFile(), OtherSprite);
    // Start-up uses the argument up. If it stayed set, the next window created in this process
    // would open the same file again.
    EXPECT_TRUE(StartArgument.empty());
    EXPECT_TRUE(startupBoxes.empty());
}

}  // namespace
}  // namespace kq::test
