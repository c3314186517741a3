// Writing archives from the desktop: "Build Patch MPQ..." packs the mod
// folder's changed files, "Add to Archive..." and "Remove from Archive"
// edit the other MPQ. The engine writes beside each archive and renames
// over it only when complete, so a failure leaves the old archive as it was.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/archive_name_dialog.h"
#include "app/game_data.h"
#include "app/main_window.h"
#include "app/mod_state.h"
#include "gamefiles/archive_set.h"
#include "modding/archive_edit.h"
#include "modding/pack.h"
#include "platform/fault_text.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window_manager.h"
#include "ui/dialog_control.h"
#include "viewers/format_text.h"

namespace kq {

namespace {

constexpr const char* BuildCaption = "Build Patch MPQ";
constexpr const char* AddCaption = "Add to Archive";
constexpr const char* RemoveCaption = "Remove from Archive";

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path below the mod folder as a game path, or nothing for a file
// elsewhere.
std::optional<std::string> GamePathInModFolder(const std::string& path) {
    std::error_code error;
    const auto cwd = std::filesystem::weakly_canonical(WorkingDirectory(), error);
    const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) return std::nullopt;
    const auto below = full.lexically_relative(cwd);
    if (below.empty() || *below.begin() == "..") return std::nullopt;
    std::string gamePath = below.generic_string();
    std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
    return gamePath;
}

bool SamePath(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// A few names say more than a count; a long list would not fit the box.
constexpr std::size_t NamedUnchanged = 8;

std::string Summary(const std::string& target, const PackSummary& s) {
    std::string text = target + "\n\n";
    text += FormatText("%zu %s, %llu bytes, stored in %llu bytes (%.1f%% of their size)", s.files,
                       s.files == 1 ? "file" : "files", static_cast<unsigned long long>(s.fileBytes),
                       static_cast<unsigned long long>(s.storedBytes), s.Percent());
    text += FormatText("\n%zu %s left out as unchanged (the same as the game's)", s.unchanged,
                       s.unchanged == 1 ? "file" : "files");
    for (std::size_t i = 0; i < s.unchangedNames.size() && i < NamedUnchanged; ++i) text += "\n    " + s.unchangedNames[i];
    if (s.unchangedNames.size() > NamedUnchanged) text += FormatText("\n    and %zu more", s.unchangedNames.size() - NamedUnchanged);
    return text;
}

// The fault's sentence, and that the archive is as it was.
void ShowWriteFailure(const Fault& fault, const char* caption, const std::string& archive, bool existed) {
    std::string text = DescribeFault(fault);
    text += existed ? "\n" + archive + " is unchanged." : "\nNo archive was written.";
    ShowMessage(text, caption, MessageIcon::Error, MessageButtons::Ok);
}

}  // namespace

void MainWindow::UpdateArchiveEditItems() {
    const std::uint32_t state = sourceSlot == OtherSlot && ArchiveSet[OtherSlot] != NoHandle ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(menuBar, CmdAddToArchive, state);
    EnableMenuItem(menuBar, CmdRemoveFromArchive, state);
}

void MainWindow::ShowFileListMenu(Point screen) {
    const bool other = sourceSlot == OtherSlot && ArchiveSet[OtherSlot] != NoHandle;
    const bool selected = !SelectedFileName().empty();
    const auto state = [](bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; };
    const std::vector<MenuItem> items = {
        {"Add &to Archive...", CmdAddToArchive, state(other), {}},
        {"Remo&ve from Archive", CmdRemoveFromArchive, state(other && selected), {}},
        {"", 0, MF_SEPARATOR, {}},
        {"Save to Local &File", CmdSaveToLocal, state(sourceSlot != LocalSlot && selected), {}},
    };
    if (const int id = TrackPopupMenu(items, screen, hwnd)) OnCommand(MakeWParam(id, 0), 0);
}

void MainWindow::BuildPatchMpq() {
    FileDialogRequest request;
    request.owner = hwnd;
    request.title = BuildCaption;
    request.filters = {{"MPQ files (*.mpq)", "*.mpq"}, {"All files (*.*)", "*.*"}};
    request.initialDirectory = WorkingDirectory();
    const std::string folderName = FileNameOf(WorkingDirectory());
    request.fileName = (folderName.empty() ? std::string("patch") : folderName) + ".mpq";
    request.defaultExtension = "mpq";
    const std::optional<std::string> target = GetSaveFileName(request);
    if (!target) return;
    BuildPatchMpqAt(*target);
}

void MainWindow::BuildPatchMpqAt(const std::string& target) {
    const bool existed = PathExists(target);
    PackRequest pack{WorkingDirectory(), target, {}, true, OpenGameArchiveRefs()};
    Result<PackSummary> summary = PackSummary{};
    {
        std::unique_ptr<LoadingListDialog> progress(new LoadingListDialog(this, "Building Patch MPQ"));
        if (progress->Create()) ProgressControl(progress.get(), LoadingProgressId).SetRange(0, 100);
        // The box is on screen before the work starts (the loop does not
        // run until it ends); the bar then shows each change at once.
        Sleep(1);
        int shown = -1;
        summary = PackModFolder(pack, [&](std::size_t done, std::size_t total) {
            const int percent = total ? static_cast<int>(done * 100 / total) : 100;
            if (percent != shown) progress->SetPercent(percent);
            shown = percent;
        });
    }
    if (!summary) {
        ShowWriteFailure(summary.error(), BuildCaption, target, existed);
        return;
    }
    // The archive shown as the other MPQ was written anew: show the new one.
    if (sourceSlot == OtherSlot && SamePath(target, ArchiveFileNames[OtherSlot])) OpenOtherMpqAt(target);
    ShowMessage(Summary(target, *summary), BuildCaption, MessageIcon::Information, MessageButtons::Ok);
}

void MainWindow::AddToOtherMpq() {
    if (sourceSlot != OtherSlot || ArchiveSet[OtherSlot] == NoHandle) return;
    FileDialogRequest request;
    request.owner = hwnd;
    request.title = AddCaption;
    request.filters = {{"All files (*.*)", "*.*"}};
    request.initialDirectory = WorkingDirectory();
    const std::optional<std::string> file = GetOpenFileName(request);
    if (!file) return;
    // A file of the mod folder goes in under its game path; another one
    // beside the selected entry. Either can be changed before it is added.
    std::string proposed;
    if (auto gamePath = GamePathInModFolder(*file)) {
        proposed = *gamePath;
    } else {
        const std::string selected = SelectedFileName();
        const std::size_t slash = selected.find_last_of('\\');
        proposed = (slash == std::string::npos ? std::string() : selected.substr(0, slash + 1)) + FileNameOf(*file);
    }
    ArchiveNameDialog dialog(this, *file, proposed);
    if (dialog.DoModal() != DialogEndOk) return;
    std::string name = dialog.name;
    std::replace(name.begin(), name.end(), '/', '\\');
    AddFileToOtherMpq(*file, name);
}

void MainWindow::AddFileToOtherMpq(const std::string& file, const std::string& name) {
    const std::string archive = ArchiveFileNames[OtherSlot];
    auto added = ReadAddedFile(file, name);
    if (!added) {
        ShowWriteFailure(added.error(), AddCaption, archive, true);
        return;
    }
    if (Status written = AddToArchive(archive, {*added}, MpqCompression::Implode); !written) {
        ShowWriteFailure(written.error(), AddCaption, archive, true);
        return;
    }
    OpenOtherMpqAt(archive);
    SelectAndOpen(name);
}

void MainWindow::RemoveFromOtherMpq() {
    if (sourceSlot != OtherSlot || ArchiveSet[OtherSlot] == NoHandle) return;
    const std::string name = SelectedFileName();
    if (name.empty()) return;
    const std::string archive = ArchiveFileNames[OtherSlot];
    if (ShowMessage("Remove " + name + " from " + FileNameOf(archive) + " ?", RemoveCaption, MessageIcon::Question,
                    MessageButtons::OkCancel) != MessageResult::Ok)
        return;
    auto removed = RemoveFromArchive(archive, {name});
    if (!removed) {
        ShowWriteFailure(removed.error(), RemoveCaption, archive, true);
        return;
    }
    if (!removed->faults.empty()) {
        ShowWriteFailure(removed->faults.front(), RemoveCaption, archive, true);
        return;
    }
    const int at = ListGetCurSel(Control(FileListId));
    OpenOtherMpqAt(archive);
    // The entry that took its place is shown.
    const Hwnd list = Control(FileListId);
    if (ListGetCount(list) > 0) {
        ListSetCurSel(list, std::min(at, ListGetCount(list) - 1));
        OpenSelectedFile();
    }
}

}  // namespace kq
