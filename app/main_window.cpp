// The main window's life cycle, its message dispatch and the command table.
#include "app/main_window.h"

#include "platform/ascii_case.h"

#include <utility>

#include "app/entry.h"

#include "app/game_data.h"
#include "app/shared_resources.h"
#include "gamefiles/archive_set.h"
#include "platform/message_box.h"
#include "platform/window_manager.h"
#include "sprites/color_maps.h"
#include "sprites/palette.h"
#include "ui/dialog_control.h"
#include "viewers/splash_window.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

// OnInitDialog sleeps this long in full when there is a splash window, so start-up stands still
// for five seconds before the file list is read.
constexpr int SplashDurationMs = 5000;
constexpr const char* AboutCaption = "About 'Korvane Quillet'";
constexpr const char* AboutText = "Korvane Quillet\nVersion 0.1\nDecember 2026";

// Flips a menu item's check mark; answers whether it is checked now.
bool ToggleMenuCheck(MenuHandle menu, int id) {
    // A missing item counts as unchecked, so the function answers true for it. The missing value
    // is tested first, since its bits are no menu flags.
    const std::uint32_t state = GetMenuState(menu, id);
    const bool checked = state != MenuItemMissing && (state & MF_CHECKED);
    CheckMenuItem(menu, id, checked ? MF_UNCHECKED : MF_CHECKED);
    return !checked;
}

// The commands are CmdExternalListFirst plus a slot: 40045 to 40048 for slots 0 to 3, and 40050
// for slot 5. The gap at 40049 is the local slot, hence the separate test for OtherSlot.
bool IsExternalListCommand(int id) {
    return (id >= CmdExternalListFirst && id <= CmdExternalListFirst + CharSlot) ||
           id == CmdExternalListFirst + OtherSlot;
}

}  // namespace

// The view values set here are not declared in MainWindow; other code reads and changes them too,
// so a new window puts them back to a known state.
MainWindow::MainWindow(const char* title) : DialogWindow(nullptr, MainWindowTemplate, title) {
    ZoomFactor = 1.0;
    PanX = 0.0;
    PanY = 0.0;
    StepMode = 0;
    AnimationCounter = 0;
    RightDragging = false;
    StretchMode = StretchColorOnColor;
    LevelPreviewWindow = nullptr;
    // No palette file is chosen yet; the palette itself stays as start-up made it.
    PaletteChoice& colors = Desktop().colors;
    ReleaseChosenFiles(colors);
    colors.maps.indexMapIndex = 0;
    colors.maps.colorMapCount = 0;
}

// The order matters: the window goes first, then the level preview, then the viewer, then the
// bytes and palette files.
MainWindow::~MainWindow() {
    StopWatchingImport();
    // Destroyed here, while its destroy message still reaches this class.
    if (hwnd) {
        // Cleared before DestroyWindow because this object is already being deleted. The call
        // leads to WM_DESTROY in DialogProc, which saves the window size, so the members must
        // still be intact here.
        selfDeleting = false;
        DestroyWindow(hwnd);
    }
    // The preview was handed the viewer by SetViewer, so it goes before the viewer does.
    // OpenLevelPreview leaves the pointer null after a failed creation, so nothing is deleted
    // twice.
    if (LevelPreviewWindow) {
        delete LevelPreviewWindow;
        LevelPreviewWindow = nullptr;
    }
    // CreateViewerFor takes its bytes as a bare pointer, so the viewer is deleted before the
    // buffer in fileBytes is released.
    delete viewer;
    viewer = nullptr;
    fileBytes.reset();
    ReleaseChosenFiles(Desktop().colors);
    // Start-up's shutdown normally deleted it already.
    Desktop().colors.palette.reset();
}

void MainWindow::Invalidate(bool erase) {
    for (int id : {InformationFrameId, DrawingFrameTopId, DrawingFrameBottomId}) {
        const Rect area = ControlRect(id);
        InvalidateRect(hwnd, &area, erase);
    }
    // The frame's rectangle is the starting value, kept when there is no viewer; a viewer may put
    // its own in its place. The preview is invalidated without erasing, whatever the caller passed
    // in erase.
    Rect preview = ControlRect(PreviewFrameId);
    if (viewer) viewer->GetPreviewRect(preview);
    InvalidateRect(hwnd, &preview, false);
}

// True means the message was used up as a menu shortcut. Until OnInitDialog has loaded the table,
// accelerators is 0 and the answer is false.
bool MainWindow::PreTranslateMessage(const Msg& msg) {
    return hwnd && accelerators && TranslateAccelerator(hwnd, accelerators, msg);
}

void MainWindow::OnInitDialog() {
    // Must come before any resizing: RestoreWindowSize below and every later WM_SIZE lay the
    // controls out from the positions kept here.
    RememberTemplateLayout();
    ZoomFactor = 1.0;
    accelerators = LoadAccelerators(MainAccelerators);
    menuBar = GetMenu(hwnd);
    SetWindowIcon(hwnd, MainIcon);
    if (ArchiveSet[ExpansionSlot] != NoHandle) EnableMenuItem(menuBar, CmdSourceFirst + ExpansionSlot, MF_ENABLED);
    // Without the game's archives the list starts from the mod folder, or
    // from the archive the command line names.
    const bool withoutGame = ArchiveSet[CharSlot] == NoHandle;
    // The character archive alone decides whether the game counts as present; the other slots are
    // not looked at.
    sourceSlot = withoutGame ? LocalSlot : CharSlot;
    // Start-up has read the level tables and the PL2 as things stand.
    modFollowingKey = ModFollowingKey();
    // The lists have to be built before ShowPaletteFileList can show one of them, and the checked
    // radio button has to match the kind shown.
    BuildPaletteFileLists();
    ButtonControl(this, PaletteRadioId).SetCheck(BST_CHECKED);
    ShowPaletteFileList(PaletteKind::Palette);
    DialogControl(this, PreviewButtonId).Disable();
    // The splash stays on screen a while; the main window is not shown yet.
    if (SplashWindowObject) {
        Sleep(SplashDurationMs);
        delete SplashWindowObject;
        SplashWindowObject = nullptr;
    }
    // The length test keeps the subtraction from wrapping below zero for names under four
    // characters. "Patch.MPQ" passes and "a.dc6" does not; only the ending counts, not the
    // content.
    const bool startsWithArchive =
        StartArgument.size() >= 4 && EqualNoCase(std::string_view(StartArgument).substr(StartArgument.size() - 4), ".mpq");
    // Skipped only when there is no game and an archive is named, because OpenNamedFile then opens
    // that archive as the source.
    if (!withoutGame || !startsWithArchive) LoadFileList();
    RestoreWindowSize();
    // The exchange empties StartArgument before the file is opened, so the argument is used only
    // once.
    if (!StartArgument.empty()) OpenNamedFile(std::exchange(StartArgument, std::string()));
    Invalidate(true);
}

// No case returns early: each message handled here still goes on to the base class afterwards.
LResult MainWindow::DialogProc(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_DESTROY:
            SaveWindowSize();
            PostQuitMessage(0);
            break;
        // The low word is the width and the high word the height: 0x01E00280 means 640 by 480.
        case WM_SIZE: LayOutControls(LoWord(static_cast<WParam>(lParam)), HiWord(static_cast<WParam>(lParam))); break;
        case WM_DROPFILES: {
            // The first file dropped: an archive opens as the other MPQ.
            const auto* paths = reinterpret_cast<const std::vector<std::string>*>(lParam);
            if (paths && !paths->empty()) OpenNamedFile(paths->front());
            break;
        }
        case WM_GETMINMAXINFO:
            reinterpret_cast<MinMaxInfo*>(lParam)->minTrackSize = templateSize;
            break;
        case WM_COMMAND: OnCommand(wParam, lParam); break;
        case WM_CONTEXTMENU:
            // Only the file list has a shortcut menu. The coordinates go through a signed 16-bit
            // type so that negative screen positions survive: 0xFFF6 becomes -10, not 65526.
            if (static_cast<Hwnd>(wParam) == Control(FileListId))
                ShowFileListMenu({static_cast<std::int16_t>(LoWord(static_cast<WParam>(lParam))),
                                  static_cast<std::int16_t>(HiWord(static_cast<WParam>(lParam)))});
            break;
        case WM_TIMER:
            // Every timer id other than the import watch's counts as an animation tick.
            if (wParam == ImportWatchTimerId) CheckImportSources();
            else AnimationTick();
            break;
        // The loop gives the main window no dialog keys: Return reaches it
        // as a key, from the file list's edit line among others.
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) OpenTypedName();
            break;
        default: DispatchMouse(message, wParam, lParam); break;
    }
    return DialogWindow::DialogProc(message, wParam, lParam);
}

std::string MainWindow::SelectedFileName() {
    // Zeroed, so that the name is empty when no text is written into it.
    char name[260] = {};
    ComboBoxControl(this, FileListId).GetSelectionText(name);
    return name;
}

void MainWindow::NotAvailableYet() { ShowMessage("Not available yet", "Notice"); }

// The low word of wParam is the control or menu id, the high word the notification code. Ids the
// switch does not know are tried as external list toggles and then passed to the viewer.
LResult MainWindow::OnCommand(WParam wParam, LParam lParam) {
    const int id = LoWord(wParam);
    const unsigned code = HiWord(wParam);
    switch (id) {
        case StepModeButtonId:
            // Cycles 0, 1, 2 and back to 0; a value above 2 also returns to 0.
            StepMode = StepMode >= 2 ? 0 : StepMode + 1;
            UpdateStepLabels();
            return 0;
        case StepDownButtonId:
            if (viewer) StepDown();
            return 0;
        case StepUpButtonId:
            if (viewer) StepUp();
            return 0;
        case PaletteListId:
            if (code == LBN_SELCHANGE) ApplyPaletteListChoice();
            return 0;
        case DirectionListId:
            if (code == CBN_SELCHANGE && viewer) {
                // The direction is set first, because the frame list and the details are then
                // filled for it.
                viewer->SetDirection(ComboBoxControl(this, DirectionListId).GetSelection(), 0);
                viewer->FillFrameList();
                viewer->UpdateDetailList();
                UpdateStepLabels();  // "Dir = n" and "Frame = n" show the selections
                Refresh();
            }
            return 0;
        case FrameListId:
            if (code == CBN_SELCHANGE && viewer) {
                AnimationCounter = ComboBoxControl(this, FrameListId).GetSelection();
                viewer->UpdateDetailList();
                UpdateStepLabels();
                Refresh();
            }
            return 0;
        case FileListId:
            if (code == CBN_SELCHANGE) OpenSelectedFile();
            else if (code == CBN_DBLCLK) ChooseExternalProgram(this, programPlaces, SelectedFileName(), sourceSlot);
            return 0;
        case RunFrameButtonId: ToggleAnimation(); return 0;
        case PaletteRadioId:
        case IndexRadioId:
        case ShiftRadioId:
        case Pl2RadioId:
            // The kind is the distance from the first radio button: 1078 - 1076 = 2. The four ids
            // must therefore stay consecutive and in PaletteKind order. The check test ignores a
            // button that is not the chosen one.
            if (ButtonControl(this, id).IsChecked()) ShowPaletteFileList(static_cast<PaletteKind>(id - PaletteRadioId));
            return 0;
        case MapNumberId:
            if (code == EN_CHANGE) ApplyMapNumber();
            return 0;
        case PreviewButtonId: OpenLevelPreview(); return 0;
        // Return with no default button: the name typed into the file
        // list's edit line.
        case IDOK: OpenTypedName(); return 0;
        // Leads to WM_DESTROY, where the size is saved and the message loop is told to quit.
        case CmdExit: DestroyWindow(hwnd); return 0;
        case CmdAbout: ShowMessage(AboutText, AboutCaption); return 0;
        case CmdSourceFirst + PatchSlot:
        case CmdSourceFirst + ExpansionSlot:
        case CmdSourceFirst + DataSlot:
        case CmdSourceFirst + CharSlot:
        // The slot is the id less CmdSourceFirst: 40022 gives 3.
        case CmdSourceFirst + LocalSlot: ChooseSource(id - CmdSourceFirst); return 0;
        case CmdOtherMpq: OpenOtherMpq(); return 0;
        case CmdGameFolder: ChangeGameFolder(); return 0;
        case CmdModFolder: ChangeModFolder(); return 0;
        case CmdFindFile: FindFile(); return 0;
        case CmdUseLocalFiles: ToggleUseLocalFiles(); return 0;
        case CmdUpdateFrames:
            // Here the member is the truth and the mark follows it; for the two toggles further
            // down the mark is read and the member follows.
            updateFrames = !updateFrames;
            CheckMenuItem(menuBar, CmdUpdateFrames, updateFrames ? MF_CHECKED : MF_UNCHECKED);
            return 0;
        case CmdBackgroundColor: ChooseBackgroundColor(); return 0;
        case CmdSaveToLocal: SaveToLocalFile(); return 0;
        case CmdImportFrames: ImportFrames(); return 0;
        case CmdReloadOnChange: ToggleReloadOnChange(); return 0;
        case CmdBuildPatchMpq: BuildPatchMpq(); return 0;
        case CmdAddToArchive: AddToOtherMpq(); return 0;
        case CmdRemoveFromArchive: RemoveFromOtherMpq(); return 0;
        case CmdRebuildLocalList: RebuildLocalList(); return 0;
        case CmdHelpContents: OpenHelpContents(programPlaces); return 0;
        case CmdViewReadme: OpenReadme(programPlaces); return 0;
        case CmdEditRunIni: EditRunIni(programPlaces); return 0;
        case CmdExternalProgram: ChooseExternalProgram(this, programPlaces, SelectedFileName(), sourceSlot); return 0;
        case CmdRunGame: RunGame(InstallPath); return 0;
        case CmdExplore: ExploreFolder(SelectedFileName()); return 0;
        case CmdFilterExtensions: {
            // The dialog holds a reference to extensionFilter and edits it in place, so nothing is
            // copied back.
            FilterDialog dialog(this, extensionFilter);
            dialog.DoModal();
            // Cancel reloads too.
            LoadFileList();
            return 0;
        }
        case CmdAutoRebuild: autoRebuild = ToggleMenuCheck(menuBar, CmdAutoRebuild); return 0;
        case CmdExistingOnly:
            // The new value comes from the menu mark, so the item must start out checked to agree
            // with existingOnly, which starts true.
            existingOnly = ToggleMenuCheck(menuBar, CmdExistingOnly);
            LoadFileList();
            return 0;
        case CmdResetPan:
            // Only the pan is reset; the zoom stays. The repaint waits for the next paint message,
            // whereas the halftone switch below paints at once.
            PanX = 0.0;
            PanY = 0.0;
            InvalidatePreview();
            return 0;
        case CmdEnableHalftone:
            if (StretchMode == StretchHalftone) {
                StretchMode = StretchColorOnColor;
                CheckMenuItem(menuBar, CmdEnableHalftone, MF_UNCHECKED);
            } else {
                StretchMode = StretchHalftone;
                CheckMenuItem(menuBar, CmdEnableHalftone, MF_CHECKED);
            }
            RedrawPreview();
            return 0;
        default: break;
    }
    if (IsExternalListCommand(id)) {
        // The answer is dropped and no member is set: the check mark is the only record made here,
        // so it has to be flipped before the list is loaded again.
        ToggleMenuCheck(menuBar, id);
        LoadFileList();
        return 0;
    }
    // The viewer's own result is not passed on; the caller gets 0 either way.
    if (viewer) viewer->OnCommand(wParam, lParam);
    return 0;
}

}  // namespace kq
