#pragma once
// The program's one top-level window: a modeless dialog (template 1638)
// holding the file list, the preview area, the information lists, the
// navigation buttons and the palette chooser, under menu 102. It owns the
// viewer of the selected file and routes every command.
//
// Its work is spread over files by subject: main_window.cpp (life cycle,
// dispatch, the command table), main_window_sources.cpp (choosing a source,
// other MPQ, local files, saving to the local folder), file_list.cpp (the
// list of names), navigation.cpp (opening the selected file, stepping,
// animation, painting, mouse), palette_chooser.cpp (the palette kinds, list
// and map number, the background colour), main_window_resources.cpp
// (template, menu, accelerators).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/external_programs.h"
#include "platform/memory.h"
#include "sprites/palette_choice.h"
#include "ui/dialog_window.h"
#include "ui/string_list.h"
#include "viewers/save_as.h"
#include "viewers/view_state.h"
#include "viewers/viewer.h"

namespace kq {

// Resource and control ids.
inline constexpr int MainWindowTemplate = 1638;
inline constexpr int MainMenu = 102;
inline constexpr int MainAccelerators = 128;
inline constexpr int LoadingListTemplate = 1639;
inline constexpr int FilterTemplate = 129;
inline constexpr int MainIcon = 110;

inline constexpr int FileListId = 1059;
inline constexpr int HiddenListId = 1109;
inline constexpr int RunFrameButtonId = 1063;
inline constexpr int RunDirectionButtonId = 1064;
inline constexpr int StepDownButtonId = 1049;
inline constexpr int StepModeButtonId = 1045;
inline constexpr int StepUpButtonId = 1050;
inline constexpr int StepHintId = 1083;
inline constexpr int FileSizeLabelId = 1062;
// Beside the size: where the shown file comes from.
inline constexpr int FileSourceLabelId = 1110;
inline constexpr int PanHintId = 1056;
inline constexpr int DirectionHintId = 1061;
inline constexpr int PaletteListId = 1054;
inline constexpr int MapNumberId = 1080;
inline constexpr int MapSpinnerId = 1082;
inline constexpr int PaletteRadioId = 1076;
inline constexpr int IndexRadioId = 1077;
inline constexpr int ShiftRadioId = 1078;
inline constexpr int Pl2RadioId = 1079;
inline constexpr int LoadingProgressId = 1090;
inline constexpr int FilterEditId = 1108;
inline constexpr int FilterLabelId = 1107;

// Menu commands.
inline constexpr int CmdExit = 40001;
inline constexpr int CmdAbout = 40007;
inline constexpr int CmdSourceFirst = 40019;  // + slot: 40019 .. 40023
inline constexpr int CmdOtherMpq = 40024;
inline constexpr int CmdUseLocalFiles = 40040;
inline constexpr int CmdUpdateFrames = 40041;
inline constexpr int CmdBackgroundColor = 40042;
inline constexpr int CmdSaveToLocal = 40043;
inline constexpr int CmdRebuildLocalList = 40044;
inline constexpr int CmdExternalListFirst = 40045;  // + slot: 40045 .. 40048, 40050
inline constexpr int CmdHelpContents = 40051;
inline constexpr int CmdViewReadme = 40052;
inline constexpr int CmdEditRunIni = 40053;
inline constexpr int CmdFilterExtensions = 40055;
inline constexpr int CmdAutoRebuild = 40056;
inline constexpr int CmdExistingOnly = 40057;
inline constexpr int CmdResetPan = 40060;
inline constexpr int CmdEnableHalftone = 40063;
inline constexpr int CmdExternalProgram = 40065;
inline constexpr int CmdRunGame = 40066;
inline constexpr int CmdExplore = 40067;
inline constexpr int CmdGameFolder = 40070;
inline constexpr int CmdModFolder = 40071;
inline constexpr int CmdFindFile = 40091;

inline constexpr int CmdImportFrames = 40072;
inline constexpr int CmdReloadOnChange = 40073;
inline constexpr int CmdBuildPatchMpq = 40074;
inline constexpr int CmdAddToArchive = 40075;
inline constexpr int CmdRemoveFromArchive = 40076;
inline constexpr int AnimationTimerId = 0;
// While an import is shown with "Reload on change": how often its sources
// are looked at.
inline constexpr int ImportWatchTimerId = 7;
inline constexpr int ImportWatchPeriodMs = 250;
inline constexpr int AnimationPeriodMs = 40;

// Registers template 1638, menu 102, accelerator table 128 and the list
// dialogs' templates 1639 and 129 (once per process is enough; again is harmless).
void RegisterMainWindowResources();
// Icon 110: the program's emblem.
struct IconResource;
IconResource MainWindowIcon();

class MainWindow;

// Where a file named on the command line comes from, short enough for the
// label beside the size: "the mod folder" for one below the working
// directory, else the end of its folder.
std::string LocalSourceName(const std::string& path);

// The viewer for a game path by its last four characters (".dc6", ...)
// without regard to case; null for an ending that has none.
Viewer* CreateViewerFor(MainWindow* mainWindow, std::string_view gamePath, const std::uint8_t* bytes, int size);

// The direction a right drag at `point` picks: every 256 / n pixels of
// horizontal distance from the preview's centre turn by one.
int DirectionFromPoint(Point point, const Rect& preview, int directionCount);

class MainWindow : public DialogWindow {
public:
    explicit MainWindow(const char* title);
    ~MainWindow() override;

    void Invalidate(bool erase) override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    bool PreTranslateMessage(const Msg& msg) override;
    void OnInitDialog() override;
    LResult OnCommand(WParam wParam, LParam lParam) override;
    void OnLButtonDown(WParam keys, Point point) override;
    void OnLButtonUp(WParam keys, Point point) override;
    void OnRButtonDown(WParam keys, Point point) override;
    void OnRButtonUp(WParam keys, Point point) override;
    void OnMouseMove(WParam keys, Point point) override;
    LResult DialogProc(std::uint32_t message, WParam wParam, LParam lParam) override;

    // The file list (file_list.cpp).
    void LoadFileList();
    void RebuildLocalList();

    // Opening and navigating (navigation.cpp).
    void OpenSelectedFile();
    // The first entry of the file list that begins with the text of its
    // edit line (without regard to case) is selected and opened; nothing
    // when none does or it is the one shown.
    void OpenTypedName();
    // A pan carried over from the file before is held where the new
    // picture still shows (see navigation.cpp).
    void KeepPictureInView();
    // Where the file shown comes from: "the mod folder" or the archive's name.
    std::string FileSourceName(std::string_view name) const;
    void UpdateStepLabels();
    void NextFrame();
    void PreviousFrame();
    void NextDirection();
    void PreviousDirection();
    void ToggleAnimation();
    void StepDown();
    void StepUp();
    void AnimationTick();
    // Invalidates the viewer's preview rectangle without erase (nothing
    // without a viewer).
    void InvalidatePreview();
    // The same, then paints at once.
    void RedrawPreview();
    // Invalidate(true) and paint at once.
    void Refresh();

    // Sources (main_window_sources.cpp).
    void ChooseSource(int slot);
    // "Find File...": a search over every source's names; the file chosen
    // is opened from its source.
    void FindFile();
    // Selects the name in the file list (any case) and opens it; false when
    // the list does not hold it.
    bool SelectAndOpen(std::string_view name);
    void OpenOtherMpq();
    // "File > Game Folder...": the game's archives of another folder.
    void ChangeGameFolder();
    // "File > Mod Folder...": the working folder the local files come from.
    void ChangeModFolder();
    // Opens the archive as the other MPQ; a message and no change when it is none.
    void OpenOtherMpqAt(const std::string& path);
    // What the command line or a drop names: an archive (".mpq") is opened
    // as the other MPQ, any other file is shown in its viewer.
    void OpenNamedFile(const std::string& path);
    // The file list's entry for a local file: its path below the working
    // directory as a game path, compared without regard to case; -1 when
    // it lies elsewhere or is not listed.
    int ListedEntryOf(const std::string& path) const;
    void ToggleUseLocalFiles();
    void SaveToLocalFile();
    // Writes a viewer's edited file at its game path in the mod folder.
    void SaveEditedFile(std::string_view name, std::span<const std::uint8_t> bytes);
    // Writing archives (patch_commands.cpp). "Build Patch MPQ...": the mod
    // folder's files that differ from the game's, packed into the archive
    // the save dialog names, with a progress bar and a summary.
    void BuildPatchMpq();
    void BuildPatchMpqAt(const std::string& target);
    // "Add to Archive..." and "Remove from Archive": the other MPQ edited
    // in place (a file chosen and named; the selected entry, once confirmed).
    void AddToOtherMpq();
    void AddFileToOtherMpq(const std::string& file, const std::string& name);
    void RemoveFromOtherMpq();
    // Both are enabled only while the other MPQ is the source.
    void UpdateArchiveEditItems();
    // The file list's shortcut menu (a right click or the menu key): the
    // archive commands and "Save to Local File" for the selected entry.
    void ShowFileListMenu(Point screen);
    // The local list's entries marked with what each is to the game: "+"
    // added, "*" overriding an archive's copy, "=" the same as it.
    void MarkLocalEntries();

    // "Import Frames..." (import_frames.cpp): the imported sprite stands in
    // for the selected file until another is opened.
    void ImportFrames();
    bool ShowImport();
    // True when an import is shown (and was saved, or the user declined).
    bool SaveImportToLocalFile();
    void WatchImportSources();
    void CheckImportSources();
    void StopWatchingImport();
    void ToggleReloadOnChange();
    void EndImport();

    // The palette chooser (palette_chooser.cpp).
    void BuildPaletteFileLists();
    void ShowPaletteFileList(PaletteKind kind);
    void ApplyPaletteListChoice();
    void ApplyMapNumber();
    void ChooseBackgroundColor();
    PaletteKind CheckedPaletteKind() const;

    // The window's size (main_window_size.cpp): the template's layout is
    // kept at initialisation; every size after it is laid out from there.
    void RememberTemplateLayout();
    void LayOutControls(int width, int height);
    // The size of the last run, when it is larger than the template's.
    void RestoreWindowSize();
    void SaveWindowSize() const;

    // "Preview" (1089): the level preview window for the current viewer
    // (level_preview_opening.cpp); an open one is replaced.
    void OpenLevelPreview();
    // The open level preview window, told of the viewer now shown.
    void HandLevelPreviewTheViewer();

    // The file list's selected entry; empty without one.
    std::string SelectedFileName();

    // A placeholder for commands whose feature lands later.
    void NotAvailableYet();

    Hwnd Control(int id) const { return GetDlgItem(hwnd, id); }
    Rect ControlRect(int id) const { return GetWindowRect(Control(id)); }

    MenuHandle menuBar = 0;
    int sourceSlot = 3;
    // What the level tables and the default PL2 were last read through
    // ("Use Local Files", the mod folder, the game folder and the other
    // MPQ); they are read again when it changes.
    std::string modFollowingKey;
    std::string ModFollowingKey() const;
    AcceleratorHandle accelerators = 0;
    MemBlock fileBytes;
    int fileSize = 0;
    Viewer* viewer = nullptr;
    bool leftDragging = false;
    bool updateFrames = false;
    bool autoRebuild = false;
    bool existingOnly = true;
    char extensionFilter[4] = {};
    // The list position last chosen for each kind (PaletteKind order).
    std::array<int, PaletteKindCount> paletteListPositions{};
    // The palette files the archives list: per kind, per slot 0 to 3; the
    // slot-0 lists start with " Default" or " None".
    std::array<std::array<StringList, 4>, PaletteKindCount> paletteFileLists;
    Point lastDragPoint;
    struct PlacedControl {
        Hwnd hwnd;
        int id;
        Rect placed;
    };
    std::vector<PlacedControl> templateLayout;
    Point templateSize;
    // A local file OpenSelectedFile shows instead of the list's selection.
    std::string localFileToShow;
    struct ImportShown {
        bool active = false;
        std::vector<std::string> sources;
        std::string gamePath;  // the file it stands in for
        std::vector<std::uint8_t> bytes;
        int watch = -1;  // inotify descriptor
    } importShown;

    // The export options kept from one Save As to the next.
    ExportMemory exportMemory;

    // Where run.ini, the readme and the help page are looked for.
    ProgramPlaces programPlaces = DefaultProgramPlaces();
};

// The "Filter Extentions" dialog: edits the main window's extension filter.
class FilterDialog : public DialogWindow {
public:
    FilterDialog(Window* parent, char (&filter)[4]);
    void OnInitDialog() override;
    void OnOK() override;

    char (&extensionFilter)[4];
};

// "Loading list": the modeless progress dialog shown while a list is read.
class LoadingListDialog : public DialogWindow {
public:
    explicit LoadingListDialog(Window* parent, const char* title = "Loading list");
    void SetPercent(int percent);
};

}  // namespace kq
