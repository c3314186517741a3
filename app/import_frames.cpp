// "File > Import Frames...": pictures, numbered frames, GIFs or a sprite
// sheet made into a sprite of the selected file's kind in the current
// colours and shown in its viewer as if it were that file; "Save to Local
// File" then writes it at the selected file's game path in the mod folder,
// "Save As" exports it as any other sprite. With "Reload on change" the
// sources are watched (inotify) and imported again when an editor saves them.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "app/main_window.h"
#include "export/import_sprite.h"
#include "platform/ascii_case.h"
#include "platform/fault_text.h"
#include "platform/game_paths.h"
#include "platform/message_box.h"
#include "platform/saved_file.h"
#include "app/shared_resources.h"
#include "sprites/color_maps.h"
#include "platform/window_manager.h"
#include "ui/dialog_control.h"
#include "viewers/viewer.h"

namespace kq {

namespace {

namespace fs = std::filesystem;

bool IsNumberedFrame(const fs::path& path) {
    const std::string stem = path.stem().string();
    return !stem.empty() && stem.size() <= 6 &&
           std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numbered frame stands for its folder (its direction), and that folder
// for the folder of directions above it when the export wrote one.
std::string SourceFor(const std::string& chosen) {
    const fs::path path(chosen);
    const std::string extension = path.extension().string();
    if (EqualNoCase(extension, ".json") || EqualNoCase(extension, ".gif") || !IsNumberedFrame(path)) return chosen;
    return path.parent_path().string();
}

std::array<std::uint8_t, 768> CurrentColours() {
    std::array<std::uint8_t, 768> rgb{};
    const PaletteEntries entries = Desktop().colors.entries;
    for (int i = 0; i < 256; ++i) {
        rgb[static_cast<std::size_t>(3 * i)] = entries[4 * i + 2];
        rgb[static_cast<std::size_t>(3 * i + 1)] = entries[4 * i + 1];
        rgb[static_cast<std::size_t>(3 * i + 2)] = entries[4 * i];
    }
    return rgb;
}

}  // namespace

void MainWindow::ImportFrames() {
    FileDialogRequest request;
    request.owner = hwnd;
    request.title = "Import Frames";
    request.filters = {{"Sprite sheets and pictures", "*.json;*.png;*.gif;*.bmp;*.pcx"},
                       {"Sprite sheets (*.json)", "*.json"},
                       {"Pictures (*.png, *.gif, *.bmp, *.pcx)", "*.png;*.gif;*.bmp;*.pcx"},
                       {"All files (*.*)", "*.*"}};
    const std::optional<std::string> chosen = GetOpenFileName(request);
    if (!chosen) return;
    std::string target = SelectedFileName();
    // The file the import stands in for: the selected one, when it is a
    // sprite; else a DC6 named after the source.
    const bool sprite = target.size() > 4 && (EqualNoCase(std::string_view(target).substr(target.size() - 4), ".dc6") ||
                                              EqualNoCase(std::string_view(target).substr(target.size() - 4), ".dcc"));
    if (!sprite) target = fs::path(*chosen).stem().string() + ".dc6";
    importShown.sources = {SourceFor(*chosen)};
    importShown.gamePath = target;
    importShown.active = true;
    if (!ShowImport()) {
        EndImport();
        return;
    }
    WatchImportSources();
}

bool MainWindow::ShowImport() {
    ImportRequest request;
    request.sources = importShown.sources;
    const std::string_view ending = std::string_view(importShown.gamePath).substr(importShown.gamePath.size() - 4);
    request.target = EqualNoCase(ending, ".dcc") ? SpriteTarget::Dcc : SpriteTarget::Dc6;
    const auto colours = CurrentColours();
    auto sprite = ImportSprite(request, colours);
    Result<std::vector<std::uint8_t>> bytes =
        !sprite ? Result<std::vector<std::uint8_t>>(sprite.error())
        : request.target == SpriteTarget::Dc6 ? BuildImportedDc6(*sprite, importShown.gamePath)
                                              : EncodeImportedDcc(*sprite, importShown.gamePath, colours);
    if (!bytes) {
        ShowMessage(DescribeFault(bytes.error()), "Error", MessageIcon::Error);
        return false;
    }
    importShown.bytes = std::move(*bytes);

    // Shown as the file it stands in for, keeping the direction and frame.
    const int wasAnimating = viewer ? viewer->animating : 0;
    if (wasAnimating) KillTimer(hwnd, AnimationTimerId);
    const int direction = ComboBoxControl(this, DirectionListId).GetSelection();
    const int frame = ComboBoxControl(this, FrameListId).GetSelection();
    Viewer* const old = viewer;
    viewer = nullptr;
    HandLevelPreviewTheViewer();
    delete old;
    fileBytes = CopyToBlock(importShown.bytes.data(), importShown.bytes.size());
    fileSize = static_cast<int>(importShown.bytes.size());
    DialogControl(this, FileSizeLabelId).SetText(" Size : " + std::to_string(fileSize));
    DialogControl(this, FileSourceLabelId).SetText("imported from " + fs::path(importShown.sources.front()).filename().string());
    viewer = CreateViewerFor(this, importShown.gamePath, fileBytes.get(), fileSize);
    ButtonControl runFrames(this, RunFrameButtonId);
    if (viewer) {
        HandLevelPreviewTheViewer();
        viewer->FillDirectionList();
        viewer->UpdateDetailList();
        runFrames.Enable(true);
        ComboBoxControl directions(this, DirectionListId);
        if (direction >= 0 && direction < ListGetCount(Control(DirectionListId))) directions.Select(direction);
        viewer->SetDirection(directions.GetSelection(), 0);
        if (frame >= 0 && frame < ListGetCount(Control(FrameListId))) ComboBoxControl(this, FrameListId).Select(frame);
        viewer->animating = wasAnimating;
        if (viewer->animating == 1) SetTimer(hwnd, AnimationTimerId, AnimationPeriodMs);
    }
    UpdateStepLabels();
    Refresh();
    return viewer != nullptr;
}

bool MainWindow::SaveImportToLocalFile() {
    if (!importShown.active) return false;
    const std::string& name = importShown.gamePath;
    if (CheckGamePath(name) != GamePathProblem::None) {
        ShowMessage(name + " would leave the mod folder; not written", "Error", MessageIcon::Error);
        return true;
    }
    // The path is checked above; the mod folder is the working directory.
    if (ResolveExisting("", GamePathToRelative(name)).has_value() &&
        ShowMessage("File exists, Overwrite it ?", "Save to local", MessageIcon::Question, MessageButtons::OkCancel) ==
            MessageResult::Cancel)
        return true;
    if (SaveFileReplacing(GamePathToRelative(name), importShown.bytes) && autoRebuild) RebuildLocalList();
    return true;
}

void MainWindow::WatchImportSources() {
    StopWatchingImport();
    const std::uint32_t state = GetMenuState(menuBar, CmdReloadOnChange);
    if (state == MenuItemMissing || !(state & MF_CHECKED)) return;
    importShown.watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (importShown.watch < 0) return;
    for (const std::string& source : importShown.sources) {
        // Editors often save by writing a new file and renaming it over the
        // old one: the folder is watched for that.
        std::vector<std::string> watched{source};
        if (fs::is_directory(source)) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(source, error))
                if (entry.is_directory(error)) watched.push_back(entry.path().string());
        } else {
            watched.push_back(fs::path(source).parent_path().empty() ? "." : fs::path(source).parent_path().string());
        }
        for (const std::string& path : watched)
            inotify_add_watch(importShown.watch, path.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE);
    }
    SetTimer(hwnd, ImportWatchTimerId, ImportWatchPeriodMs);
}

void MainWindow::CheckImportSources() {
    if (importShown.watch < 0) return;
    alignas(inotify_event) char events[4096];
    bool changed = false;
    for (;;) {
        const ssize_t n = read(importShown.watch, events, sizeof events);
        if (n <= 0) break;
        changed = true;
    }
    if (changed && importShown.active) ShowImport();
}

void MainWindow::StopWatchingImport() {
    if (importShown.watch >= 0) {
        KillTimer(hwnd, ImportWatchTimerId);
        close(importShown.watch);
    }
    importShown.watch = -1;
}

void MainWindow::ToggleReloadOnChange() {
    const std::uint32_t state = GetMenuState(menuBar, CmdReloadOnChange);
    const bool checked = state != MenuItemMissing && (state & MF_CHECKED);
    CheckMenuItem(menuBar, CmdReloadOnChange, checked ? MF_UNCHECKED : MF_CHECKED);
    if (importShown.active && !checked) WatchImportSources();
    if (checked) StopWatchingImport();
}

void MainWindow::EndImport() {
    StopWatchingImport();
    importShown = {};
}

}  // namespace kq
