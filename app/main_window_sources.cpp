// Where the list comes from: a game archive, the local folder or another
// MPQ; reading through the local folder; copying a file into it.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/find_file_dialog.h"
#include "app/folder_choice.h"
#include "app/game_data.h"
#include "app/main_window.h"
#include "app/shared_resources.h"
#include "gamefiles/archive_set.h"
#include "gamefiles/locator.h"
#include "archive/mpq_reader.h"
#include "archive/name_search.h"
#include "gamefiles/name_sources.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/game_paths.h"
#include "platform/message_box.h"
#include "platform/saved_file.h"
#include "platform/window_manager.h"
#include "ui/dialog_control.h"
#include "ui/fault_box.h"

namespace kq {

namespace {

void CloseOtherMpq() {
    if (ArchiveSet[OtherSlot] == NoHandle) return;
    FaultList faults;
    CloseArchive(ArchiveSet[OtherSlot], &faults);
    ShowFaults(faults);
    ArchiveSet[OtherSlot] = NoHandle;
    ArchiveFileNames[OtherSlot].clear();
}

bool ExistsInLocalFolder(std::string_view gamePath) {
    // A path that would leave the folder is refused by the copy itself.
    if (CheckGamePath(gamePath) != GamePathProblem::None) return false;
    return ResolveExisting("", GamePathToRelative(gamePath)).has_value();
}

}  // namespace

void MainWindow::ChooseSource(int slot) {
    CloseOtherMpq();
    CheckMenuItem(menuBar, CmdSourceFirst + sourceSlot, MF_UNCHECKED);
    sourceSlot = slot;
    LoadFileList();
}

void MainWindow::OpenOtherMpq() {
    FileDialogRequest request;
    request.owner = hwnd;
    request.title = "Open other MPQ";
    request.filters = {{"MPQ files (*.mpq)", "*.mpq"}, {"All files (*.*)", "*.*"}};
    // Constructed rather than assigned: GCC 12 warns (-Wrestrict, wrongly)
    // about assigning a literal to a string member.
    request.initialDirectory = std::string(1, '.');
    request.defaultExtension = "mpq";
    const std::optional<std::string> path = GetOpenFileName(request);
    if (path) OpenOtherMpqAt(*path);
}

void MainWindow::OpenNamedFile(const std::string& path) {
    const bool archive = path.size() >= 4 && EqualNoCase(std::string_view(path).substr(path.size() - 4), ".mpq");
    if (archive) {
        OpenOtherMpqAt(path);
        return;
    }
    localFileToShow = path;
    // The list and its edit line name the file shown: its entry when the
    // file lies in the mod folder under a listed game path, else no entry
    // and the path in the edit line.
    const Hwnd list = Control(FileListId);
    const int entry = ListedEntryOf(path);
    ListSetCurSel(list, entry);
    if (entry < 0) SetWindowText(list, path);
    OpenSelectedFile();
}

int MainWindow::ListedEntryOf(const std::string& path) const {
    std::string cwd = WorkingDirectory();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) return -1;
    const std::filesystem::path relative = absolute.lexically_relative(std::filesystem::weakly_canonical(cwd, error));
    if (error || relative.empty() || *relative.begin() == "..") return -1;
    std::string gamePath = relative.generic_string();
    std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
    const Hwnd list = Control(FileListId);
    for (int start = -1;;) {
        const int found = ListFindString(list, start, gamePath);
        if (found < 0 || found <= start) return -1;
        if (EqualNoCase(ListGetText(list, found).value_or(std::string()), gamePath)) return found;
        start = found;
    }
}

void MainWindow::OpenOtherMpqAt(const std::string& chosen) {
    const std::optional<std::string> path = chosen;
    // The new archive is opened before the old one is let go, so a file that
    // is no MPQ leaves the source shown before, an other MPQ included, intact.
    ArchiveHandle opened = NoHandle;
    if (!OpenArchive(*path, 0, 0, &opened)) {
        ShowMessage("Error openning MPQ", "Notice");
        return;
    }
    CloseOtherMpq();
    ArchiveSet[OtherSlot] = opened;
    ArchiveFileNames[OtherSlot] = *path;
    CheckMenuItem(menuBar, CmdSourceFirst + sourceSlot, MF_UNCHECKED);
    sourceSlot = OtherSlot;
    LoadFileList();
}

void MainWindow::ChangeGameFolder() {
    const std::optional<std::string> folder = ChooseGameFolder(hwnd);
    if (!folder || !OpenGameArchives(*folder)) return;
    // The palettes, the PL2, the level tables and the font of the new game.
    ReloadGameResources();
    EnableMenuItem(menuBar, CmdSourceFirst + ExpansionSlot,
                   ArchiveSet[ExpansionSlot] != NoHandle ? MF_ENABLED : MF_GRAYED);
    BuildPaletteFileLists();
    ButtonControl(this, PaletteRadioId).SetCheck(BST_CHECKED);
    ShowPaletteFileList(PaletteKind::Palette);
    ChooseSource(CharSlot);
}

void MainWindow::ChangeModFolder() {
    const std::optional<std::string> folder = ChooseFolder(hwnd, "Mod Folder", WorkingDirectory());
    if (!folder) return;
    if (!UseModFolder(*folder)) {
        ShowMessage(*folder + " cannot be the mod folder: it cannot be entered.", "Error", MessageIcon::Warning);
        return;
    }
    // The list, the level tables and the PL2 now come from the new folder.
    LoadFileList();
}

void MainWindow::ToggleUseLocalFiles() {
    const std::uint32_t state = GetMenuState(menuBar, CmdUseLocalFiles);
    const bool checked = state != MenuItemMissing && (state & MF_CHECKED);
    CheckMenuItem(menuBar, CmdUseLocalFiles, checked ? MF_UNCHECKED : MF_CHECKED);
    LoadFileList();
}

void MainWindow::SaveEditedFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (const GamePathProblem problem = CheckGamePath(name); problem != GamePathProblem::None) {
        ShowMessage(DescribeUnsafeGamePath(name, problem), "Save to local", MessageIcon::Error);
        return;
    }
    SaveFileReplacing(ResolveForWriting("", GamePathToRelative(name)), bytes);
}

void MainWindow::SaveToLocalFile() {
    if (SaveImportToLocalFile()) return;
    char name[260] = {};
    if (ComboBoxControl(this, FileListId).GetSelectionText(name) < 0 || name[0] == '\0') return;
    if (ExistsInLocalFolder(name) &&
        ShowMessage("File exists, Overwrite it ?", "Save to local", MessageIcon::Question,
                    MessageButtons::OkCancel) == MessageResult::Cancel)
        return;
    // A viewer that edits its file saves it as edited.
    if (const auto edited = viewer ? viewer->EditedBytes() : std::nullopt) {
        SaveEditedFile(name, *edited);
    } else {
        ExtractGameFile(name, sourceSlot);
    }
    if (viewer) viewer->SaveRelatedFiles(sourceSlot);
    if (autoRebuild) RebuildLocalList();
}

bool MainWindow::SelectAndOpen(std::string_view name) {
    const Hwnd list = GetDlgItem(hwnd, FileListId);
    const int count = ListGetCount(list);
    for (int start = -1, at; (at = ListFindString(list, start, name)) >= 0 && at > start; start = at) {
        if (EqualNoCase(ListGetText(list, at).value_or(""), name)) {
            ListSetCurSel(list, at);
            OpenSelectedFile();
            return true;
        }
        if (at + 1 >= count) break;
    }
    return false;
}

void MainWindow::FindFile() {
    NameIndex index;
    std::vector<int> slots;  // the source slot of each of the index's sources
    auto add = [&](std::string label, int slot, const std::vector<std::string>& names) {
        index.AddSource(std::move(label), names);
        slots.push_back(slot);
    };
    for (ArchiveSlot slot : {PatchSlot, ExpansionSlot, DataSlot, CharSlot, OtherSlot}) {
        if (ArchiveSet[slot] == NoHandle) continue;
        const std::string& path = ArchiveFileNames[slot];
        const std::string label = path.substr(path.find_last_of("\\/") + 1);
        add(label, slot, ListedNamesHeld(slot));
        const std::string external = "(listfile)." + std::to_string(slot);
        if (PathExists(external) && !IsDirectory(external)) add(label + " " + external, slot, ExternalNamesHeld(external, slot));
    }
    add("mod folder", LocalSlot, LocalFileNames(""));

    FindFileDialog dialog(this, index);
    if (dialog.DoModal() != DialogEndOk || !dialog.chosen) return;
    const int slot = slots[dialog.chosen->source];
    if (slot != sourceSlot && slot != OtherSlot) ChooseSource(slot);
    if (!SelectAndOpen(dialog.chosen->name))
        ShowMessage(dialog.chosen->name + " is not in the file list of its source (is a filter set?).", "Find File",
                    MessageIcon::Information);
}

}  // namespace kq
