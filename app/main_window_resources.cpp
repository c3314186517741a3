// The main window's resources: dialog template 1638, menu 102 and
// accelerator table 128, as the program's module carries them.
#include "app/archive_name_dialog.h"
#include "app/file_list.h"
#include "app/find_file_dialog.h"
#include "app/main_window.h"
#include "viewers/document_viewer.h"
#include "gamefiles/archive_set.h"
#include "platform/resources.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

// WS_VISIBLE is part of this set, so a control that must stay hidden, like the last list of the
// dialog, spells out WS_CHILD alone instead.
constexpr std::uint32_t Child = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t ListBoxFrame = WS_BORDER | WS_VSCROLL | WS_HSCROLL;
// The button flips its own check mark on a click, so ToggleAnimation finds the new state in
// IsChecked and sets none itself when a viewer is open.
constexpr std::uint32_t PushLikeCheck = BS_AUTOCHECKBOX | BS_PUSHLIKE;
// Checking one of these by a click clears the others of its group. A group runs from one WS_GROUP
// control to the next, so the order of the entries decides who belongs to it.
constexpr std::uint32_t PushLikeRadio = BS_AUTORADIOBUTTON | BS_PUSHLIKE;
// Must stay equal to LabelId in main_window_layout.cpp, whose rule moves the captions "Direction"
// and "Frame" right with their lists. Both share the id, so a lookup by id cannot tell them apart.
constexpr int NoId = -1;

// Command ids without a name of their own in main_window.h.
constexpr int CmdPatchSlot = CmdSourceFirst + PatchSlot;
// ChangeGameFolder forms the same sum to enable or grey this item, depending on whether the slot
// holds an open archive.
constexpr int CmdExpansionSlot = CmdSourceFirst + ExpansionSlot;
// ChooseSource clears the old mark at CmdSourceFirst + sourceSlot, so a source item with an id
// outside this sum would keep its check mark.
constexpr int CmdDataSlot = CmdSourceFirst + DataSlot;
constexpr int CmdCharSlot = CmdSourceFirst + CharSlot;
constexpr int CmdLocalSlot = CmdSourceFirst + LocalSlot;

// Gives the controls their smallest layout; LaidOutControl shifts and widens them from there. A
// control added here also needs a Rule in main_window_layout.cpp, or it stays in place while its
// neighbours move.
DialogTemplate MainWindowDialog() {
    DialogTemplate t;
    t.id = MainWindowTemplate;
    t.caption = "Korvane Quillet";
    // The left column ends at 210 (file list 5 + 205) and the right one spans 215 to 410. With 101
    // extra pixels the left column widens by 50, and the right one moves by 50 and widens by 51,
    // so the gap and the right margin stay as they are.
    t.width = 415;
    // The file list ends at 273 + 54 = 327, just above the last row at 328. With 51 extra pixels
    // it moves down by 25 and grows by 26, and the row moves by 51, so they never overlap.
    t.height = 342;
    // The sizing border and the maximise box let the window grow beyond the
    // template's size (its smallest).
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_VISIBLE |
              DS_CENTER | DS_SETFOREGROUND;
    // Only the id ties the dialog to its menu: it has to match the one MainWindowMenu sets.
    t.menuId = MainMenu;
    // Order matters beyond the tab order. UDS_AUTOBUDDY makes the spinner take the control just
    // before it as its partner, so the number box has to precede it directly. CBS_SIMPLE keeps the
    // file list open under an edit line, which OpenTypedName reads and OpenNamedFile fills with a
    // path.
    t.controls = {
        {FileListId, ComboBoxClass, "", 5, 273, 205, 54, Child | CBS_SIMPLE | CBS_SORT | WS_VSCROLL},
        {DirectionListId, ComboBoxClass, "", 170, 20, 40, 75, Child | CBS_DROPDOWN},
        {FrameListId, ComboBoxClass, "", 170, 55, 40, 65, Child | CBS_DROPDOWN},
        {PreviewButtonId, ButtonClass, "Preview", 170, 80, 40, 11, Child | BS_PUSHBUTTON},
        {RunFrameButtonId, ButtonClass, "Run F", 6, 257, 34, 11, Child | PushLikeCheck},
        {RunDirectionButtonId, ButtonClass, "Run D", 41, 257, 34, 11, Child | PushLikeCheck | WS_DISABLED},
        {StepDownButtonId, ButtonClass, "-", 76, 257, 15, 11, Child | BS_PUSHBUTTON},
        {StepModeButtonId, ButtonClass, "Zoom x 1", 92, 257, 52, 11, Child | BS_PUSHBUTTON},
        {StepUpButtonId, ButtonClass, "+", 145, 257, 15, 11, Child | BS_PUSHBUTTON},
        // The four kinds form one radio group; the number box starts the next.
        {PaletteRadioId, ButtonClass, "Palette", 215, 315, 30, 12, Child | PushLikeRadio | WS_GROUP},
        {IndexRadioId, ButtonClass, "Index", 245, 315, 30, 12, Child | PushLikeRadio},
        {ShiftRadioId, ButtonClass, "Shift", 275, 315, 30, 12, Child | PushLikeRadio},
        {Pl2RadioId, ButtonClass, "PL2", 305, 315, 29, 12, Child | PushLikeRadio},
        {MapNumberId, EditClass, "", 349, 315, 41, 12,
         Child | WS_GROUP | ES_NUMBER | ES_READONLY | ES_RIGHT | WS_BORDER | WS_DISABLED},
        {MapSpinnerId, UpDownClass, "Spin1", 390, 314, 17, 14,
         Child | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_DISABLED},
        {DetailListId, ListBoxClass, "", 215, 218, 195, 57, Child | LBS_NOTIFY | LBS_USETABSTOPS | ListBoxFrame},
        {PaletteListId, ListBoxClass, "", 215, 276, 195, 39, Child | LBS_NOTIFY | LBS_SORT | ListBoxFrame},
        {PanHintId, StaticClass, "Click & drag to pan Image", 5, 328, 87, 15, Child | SS_CENTER},
        {DirectionHintId, StaticClass, " Right_Click & drag to change direction", 95, 328, 137, 15,
         Child | SS_CENTER},
        {FileSizeLabelId, StaticClass, "", 235, 328, 80, 15, Child | SS_LEFT},
        {FileSourceLabelId, StaticClass, "", 315, 328, 95, 15, Child | SS_LEFT},
        {NoId, StaticClass, "Direction", 170, 5, 40, 10, Child | SS_LEFT},
        {NoId, StaticClass, "Frame", 170, 40, 40, 10, Child | SS_LEFT},
        {PreviewFrameId, StaticClass, "", 6, 93, 204, 159, Child | SS_BLACKFRAME},
        {StepHintId, StaticClass, "Click Zoom for frames", 166, 254, 43, 17, Child | SS_CENTER},
        {InformationFrameId, StaticClass, "", 7, 0, 157, 89, Child | SS_ETCHEDFRAME},
        {DrawingFrameTopId, StaticClass, "", 215, 0, 195, 143, Child | SS_ETCHEDFRAME},
        {DrawingFrameBottomId, StaticClass, "", 215, 148, 195, 66, Child | SS_ETCHEDFRAME},
        // Never shown: every listed name, for the COF viewer's searches.
        {HiddenListId, ListBoxClass, "", 268, 17, 99, 56, WS_CHILD | LBS_NOTIFY | LBS_SORT},
    };
    return t;
}

// No flags means enabled and unchecked. An ampersand underlines the next letter as the menu key,
// and text after a tab stands in a column of its own. That text is display only: the key works
// through MainWindowAccelerators, so change both together.
MenuItemTemplate Item(const char* text, int id, std::uint32_t flags = 0) { return {text, id, flags, {}}; }
MenuItemTemplate Separator() { return {"", 0, MF_SEPARATOR, {}}; }
// A popup sends no command of its own, hence the id 0. Popups nest because the items are
// themselves templates, the inner ones built first.
MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items) {
    return {text, 0, MF_POPUP, std::move(items)};
}

// Sets only the starting state. The window later checks and enables items by command id, so texts
// and positions can change freely but ids cannot be shared. ToggleUseLocalFiles reads the item's
// mark from the menu and inverts it.
MenuTemplate MainWindowMenu() {
    MenuTemplate m;
    m.id = MainMenu;
    // The digits in the "(listfile)" labels are written by hand, while FindFile builds those file
    // names from the slot number. Renumbering the slots means changing these labels too.
    m.items = {
        Popup("&File",
              {
                  Item("&Local Path", CmdLocalSlot),
                  Separator(),
                  Item("&patchd2.mpq", CmdPatchSlot),
                  // Enabled at initialisation when d2exp.mpq is open.
                  Item("d2&exp.mpq", CmdExpansionSlot, MF_GRAYED),
                  Item("d2&data.mpq", CmdDataSlot),
                  Item("d2&char.mpq", CmdCharSlot),
                  Item("Other MPQ...", CmdOtherMpq),
                  Separator(),
                  Item("&Build Patch MPQ...", CmdBuildPatchMpq),
                  // Enabled while the other MPQ is the source.
                  Item("Add &to Archive...", CmdAddToArchive, MF_GRAYED),
                  Item("Remo&ve from Archive", CmdRemoveFromArchive, MF_GRAYED),
                  Separator(),
                  Item("&Game Folder...", CmdGameFolder),
                  Item("&Mod Folder...", CmdModFolder),
                  Separator(),
                  Item("Find File...\tCtrl+Shift+F", CmdFindFile),
                  Item("Save to Local &File", CmdSaveToLocal),
                  // Enabled by the viewers that can export.
                  Item("Save &As", SaveAsCommand, MF_GRAYED),
                  Separator(),
                  Item("&Import Frames...", CmdImportFrames),
                  Item("&Reload on change", CmdReloadOnChange, MF_CHECKED),
                  Separator(),
                  Item("E&xit", CmdExit),
              }),
        Popup("&Options",
              {
                  Item("Use &Local Files", CmdUseLocalFiles),
                  Item("&Rebuild Local List", CmdRebuildLocalList),
                  Item("&Auto Rebuild", CmdAutoRebuild),
                  Separator(),
                  Item("Update &Frames", CmdUpdateFrames),
                  Item("Background &Color", CmdBackgroundColor),
                  Item("Enable &Halftone", CmdEnableHalftone),
                  // The pan's reset, under the key that does it.
                  Item("Reset view\tCtrl+Home", CmdResetPan),
                  Separator(),
                  Item("Existing files &only", CmdExistingOnly, MF_CHECKED),
                  Item("Filter &extentions", CmdFilterExtensions),
                  Popup("Use external list for ",
                        {
                            Item("patchd2\t(listfile).0", CmdExternalListFirst + PatchSlot),
                            Item("expansion\t(listfile).1", CmdExternalListFirst + ExpansionSlot),
                            Item("data\t(listfile).2", CmdExternalListFirst + DataSlot),
                            Item("char\t(listfile).3", CmdExternalListFirst + CharSlot),
                            Item("other\t(listfile).5", CmdExternalListFirst + OtherSlot),
                        }),
              }),
        Popup("&Run",
              {
                  Item("&Diablo II", CmdRunGame),
                  Item("&Explorer", CmdExplore),
                  Separator(),
                  Item("E&xternal Program", CmdExternalProgram),
                  Separator(),
                  Item("Edit run.ini", CmdEditRunIni),
              }),
        Popup("&Help",
              {
                  Item("&About", CmdAbout),
                  Item("&Contents", CmdHelpContents),
                  Item("View Readme", CmdViewReadme),
              }),
    };
    return m;
}

// The keys send the same command ids as the menu items, so both ways reach one handler.
// FindInFileCommand has no item in this menu.
AcceleratorTemplate MainWindowAccelerators() {
    AcceleratorTemplate a;
    a.id = MainAccelerators;
    // With FVIRTKEY, 'F' names the key and not the character, so Caps Lock makes no difference.
    // Modifiers must match exactly, which keeps Ctrl+F apart from Ctrl+Shift+F. VK_CLEAR is the
    // keypad's 5 with Num Lock off.
    a.entries = {
        {FVIRTKEY, VK_F1, CmdHelpContents},
        {FVIRTKEY, VK_CLEAR, CmdResetPan},
        {FVIRTKEY | FCONTROL, VK_HOME, CmdResetPan},
        {FVIRTKEY | FCONTROL | FSHIFT, 'F', CmdFindFile},
        {FVIRTKEY | FCONTROL, 'F', FindInFileCommand},
    };
    return a;
}

}  // namespace

// One call covers the main window and the resources of its file list, find and archive name parts.
// It has to run before anything looks these up by id.
void RegisterMainWindowResources() {
    RegisterDialogTemplate(MainWindowDialog());
    RegisterMenuTemplate(MainWindowMenu());
    RegisterAcceleratorTemplate(MainWindowAccelerators());
    RegisterIcon(MainWindowIcon());
    RegisterFileListResources();
    RegisterFindFileResources();
    RegisterArchiveNameResources();
}

}  // namespace kq
