/*
 * Fills the main window's two name lists from a list file and writes such a list for the local
 * folder. LoadFileList picks the list text for the current source, ScanListText cuts it into
 * names, and the sorted names go whole into the hidden list and filtered by extension into the
 * visible one. RebuildLocalList walks the folder on disk, replaces the local list and then loads
 * again. Writer and reader share one length limit and one idea of a line break, so a name that is
 * written can be read back.
 */
#include "app/file_list.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/game_data.h"
#include "app/main_window.h"
#include "app/mod_state.h"
#include "app/shared_resources.h"
#include "gamefiles/locator.h"
#include "platform/ascii_case.h"
#include "platform/game_paths.h"
#include "platform/message_box.h"
#include "platform/window_manager.h"
#include "ui/dialog_control.h"

namespace kq {

namespace {

constexpr std::string_view ProgramTitle = "Korvane Quillet";
constexpr std::string_view LocalListMissingText =
    "There is no list file in the local path\nUse 'Rebuild local list' to create one\n";

// An item the menu does not have counts as unchecked; the missing value is ruled out before its
// bits are tested, as they describe no item.
bool MenuItemChecked(MenuHandle menu, int id) {
    const std::uint32_t state = GetMenuState(menu, id);
    return state != MenuItemMissing && (state & MF_CHECKED) != 0;
}

// Slot LocalSlot with the working directory /mods/a gives "Korvane Quillet - [/mods/a/]"; a slot
// outside the known range leaves the brackets empty.
std::string ListTitle(int slot) {
    std::string title(ProgramTitle);
    title += " - [";
    // File-system paths as the system writes them, with slashes.
    if (slot == LocalSlot) {
        title += WorkingDirectory();
        title += '/';
    } else if (slot == OtherSlot) {
        // The other MPQ's entry is a full path already; prefixing the game
        // folder would name no file at all.
        title += ArchiveFileNames[OtherSlot];
    } else if (slot >= 0 && slot < ArchiveSlotCount) {
        std::string archive = InstallPath + ArchiveFileNames[slot];
        std::replace(archive.begin(), archive.end(), '\\', '/');
        title += archive;
    }
    title += ']';
    return title;
}

// The number has to match the file name LoadFileList builds for an external list: slot 3 asks for
// (listfile).3.
std::string NoArchiveListText(int slot) {
    return "This MPQ has no list file.\nCreate one called (listfile)." + std::to_string(slot) +
           "\nand/or choose the option to use it";
}

// Such a name is legal on disk but would be read back from the list as two names.
bool ContainsLineBreak(std::string_view name) { return name.find_first_of("\r\n") != std::string_view::npos; }

bool WriteText(ReplacingFileWriter& file, const std::string& text) {
    return file.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// One directory: `gameFolder` is the game path written into the lines,
// `localFolder` where it lies on disk; `ancestors` are the directories
// being listed above it.
bool ScanDirectory(const std::string& gameFolder, const std::filesystem::path& localFolder, ReplacingFileWriter& file,
                   std::vector<std::filesystem::path>& ancestors) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(localFolder, error);
    // Only a failed write makes the result false; a folder that fails to open, or fails midway,
    // just ends its own listing.
    if (error) return true;  // an unreadable folder lists nothing
    ancestors.push_back(localFolder);
    bool written = true;
    for (const fs::directory_iterator end; written && !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string gamePath = gameFolder + '\\' + name;
        // A path over the limit is left out because ScanListText would drop its line; for a folder
        // this leaves out its contents too, whose paths are longer still.
        if (gamePath.size() > MaxListNameLength || ContainsLineBreak(name)) continue;
        std::error_code kindError;
        // An entry whose kind cannot be determined also lands here and is listed as a file.
        if (!it->is_directory(kindError)) {
            written = WriteText(file, gamePath + "\r\n");
            continue;
        }
        // Folders starting with a full stop are not entered, while files named that way have
        // already been written above.
        if (name.front() == '.') continue;
        bool loop = false;
        // A link back to a folder above would recurse without end. Folders are compared by
        // identity, not by spelling, and only with those above, so one reached by two separate
        // routes is listed under both.
        for (const fs::path& above : ancestors) {
            std::error_code sameError;
            if (fs::equivalent(it->path(), above, sameError)) loop = true;
        }
        if (!loop) written = ScanDirectory(gamePath, it->path(), file, ancestors);
    }
    ancestors.pop_back();
    return written;
}

}  // namespace

// Hands over a name when its line break is reached, then reports the percentage of bytes consumed.
// The view passed to onLine points into a buffer reused for the next line, so a caller that keeps
// the name must copy it.
void ScanListText(std::span<const std::uint8_t> text, const std::function<void(std::string_view)>& onLine,
                  const std::function<void(int)>& onLineEnd) {
    std::string line;
    line.reserve(MaxListNameLength + 1);
    bool tooLong = false;
    bool cutShort = false;
    const std::uint64_t size = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<char>(text[i]);
        if (byte == '\r' || byte == '\n') {
            // Steps over the second half of a CR LF pair, which would otherwise report another
            // line end.
            if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (!line.empty() && !tooLong) onLine(line);
            line.clear();
            tooLong = false;
            cutShort = false;
            // Multiplied in 64 bits before dividing: a break at index 49 of 200 bytes gives 50 *
            // 100 / 200 = 25.
            onLineEnd(static_cast<int>((i + 1) * std::uint64_t{100} / size));
            continue;
        }
        // The installer's lists hold a line with a NUL in it; the lines
        // after it are still names.
        if (byte == '\0') cutShort = true;
        // Keeps what stands before a NUL and ignores the rest of that line. Leading blanks are
        // dropped, blanks inside a name are kept.
        if (cutShort || (byte == ' ' && line.empty())) continue;
        // An overlong line is dropped as a whole, since a shortened name would name a different
        // file.
        if (line.size() < MaxListNameLength) line += byte;
        else tooLong = true;
    }
}

// "data\x.dc6" gives "dc6"; without a full stop the first character is dropped, so "readme" gives
// "eadme". The result points into the argument.
std::string_view NameExtension(std::string_view name) {
    const std::size_t stop = name.rfind('.');
    if (stop != std::string_view::npos) return name.substr(stop + 1);
    return name.empty() ? name : name.substr(1);
}

// Compares the whole extension without regard to case: "TXT" passes "txt", but "tx" does not.
bool PassesExtensionFilter(std::string_view name, std::string_view filter) {
    if (filter.empty()) return true;
    return EqualNoCase(NameExtension(name), filter);
}

// A bad path or a missing folder counts as success with nothing written; false means that a write
// failed.
bool ScanLocalFolder(std::string_view folder, ReplacingFileWriter& file) {
    if (CheckGamePath(folder) != GamePathProblem::None) return true;
    const auto local = ResolveExisting("", GamePathToRelative(folder));
    if (!local || !IsDirectory(*local)) return true;
    std::vector<std::filesystem::path> ancestors;
    return ScanDirectory(std::string(folder), *local, file, ancestors);
}

// Joins the settings that decide where files are found. The line breaks keep neighbours apart, so
// that "ab" and "c" differ from "a" and "bc".
std::string MainWindow::ModFollowingKey() const {
    return std::to_string(UseLocalFiles) + '\n' + WorkingDirectory() + '\n' + InstallPath + '\n' +
           ArchiveFileNames[OtherSlot];
}

void MainWindow::LoadFileList() {
    const bool useLocalChecked = MenuItemChecked(menuBar, CmdUseLocalFiles);
    const Hwnd fileList = Control(FileListId);
    const Hwnd hiddenList = Control(HiddenListId);
    ListResetContent(fileList);
    ListResetContent(hiddenList);
    CheckMenuItem(menuBar, CmdSourceFirst + sourceSlot, MF_CHECKED);

    const bool local = sourceSlot == LocalSlot;
    // The local source forces this on without touching the menu's tick. It is set before the key
    // is built, because the key contains it.
    UseLocalFiles = local || useLocalChecked ? 1 : 0;
    // The level tables and the blend tables come through the same lookup as
    // every file, so they follow "Use Local Files" and the sources.
    if (std::string key = ModFollowingKey(); key != modFollowingKey) {
        modFollowingKey = std::move(key);
        ReadModFollowingResources();
    }
    const std::uint32_t itemState = local ? MF_GRAYED : MF_ENABLED;
    EnableMenuItem(menuBar, CmdUseLocalFiles, itemState);
    EnableMenuItem(menuBar, CmdSaveToLocal, itemState);
    UpdateArchiveEditItems();
    const std::string note = MissingGameFilesNote();
    SetWindowText(hwnd, note.empty() ? ListTitle(sourceSlot) : ListTitle(sourceSlot) + " - " + note);

    std::uint32_t size = 0;
    MemBlock text;
    std::string missingText;
    if (!local && MenuItemChecked(menuBar, CmdExternalListFirst + sourceSlot)) {
        const std::string name = "(listfile)." + std::to_string(sourceSlot);
        text.reset(ReadLocalFile(name, &size));
        if (!text) missingText = name + " does not exist.\n";
    } else {
        text.reset(LoadGameFile("(listfile)", &size, sourceSlot, local ? 0 : 1));
        if (!text) missingText = local ? std::string(LocalListMissingText) : NoArchiveListText(sourceSlot);
    }

    // Both lists are already empty here, and the selection is still processed so that the rest of
    // the window follows.
    if (!text) {
        ShowMessage(missingText, "Notice", MessageIcon::Warning, MessageButtons::Ok);
        ListSetCurSel(fileList, 0);
        OpenSelectedFile();
        return;
    }

    std::unique_ptr<LoadingListDialog> loading(new LoadingListDialog(this));
    if (loading && loading->Create()) ProgressControl(loading.get(), LoadingProgressId).SetRange(0, 100);
    // The names are gathered first, sorted once and given to each list in
    // one batch, instead of being inserted one by one into growing sorted
    // lists.
    std::vector<std::string> names;
    // Equal to no real percentage, so the first line end always sets the bar.
    int shownPercent = -1;
    ScanListText(
        {text.get(), size},
        [&](std::string_view name) {
            if (existingOnly && GameFileExists(name, sourceSlot, 0) != 1) return;
            names.emplace_back(name);
        },
        [&](int percent) {
            // The bar moves at every line end; setting the same place again shows nothing new.
            if (loading && percent != shownPercent) loading->SetPercent(percent);
            shownPercent = percent;
        });
    // A stable sort keeps names that differ only in case in the order the list file gave them.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
    // Uses at most three characters and needs no terminating zero after the third.
    const std::string_view filter(extensionFilter, strnlen(extensionFilter, 3));
    std::vector<std::string> shownNames;
    for (const std::string& name : names)
        if (PassesExtensionFilter(name, filter)) shownNames.push_back(name);
    // The names are moved away here, so the filtered copy has to be made first.
    ListAddStrings(hiddenList, std::move(names));
    ListAddStrings(fileList, std::move(shownNames));
    // Reads the names back from the visible list, so it must follow the filling.
    if (local) MarkLocalEntries();
    loading.reset();
    text.reset();

    ListSetCurSel(fileList, 0);
    OpenSelectedFile();
}

// Compares each visible name's local file with the game archives. Marks are matched to rows by
// position, so every pass of the loop has to add exactly one, even an empty one.
void MainWindow::MarkLocalEntries() {
    const Hwnd fileList = Control(FileListId);
    const std::vector<GameArchiveRef> game = OpenGameArchiveRefs();
    std::vector<std::string> marks;
    const int count = ListGetCount(fileList);
    marks.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = ListGetText(fileList, i).value_or(std::string());
        std::optional<std::string> local;
        if (CheckGamePath(name) == GamePathProblem::None) local = ResolveExisting("", GamePathToRelative(name));
        // A name the list holds and the folder no longer does: no mark.
        if (!local || IsDirectory(*local)) {
            marks.emplace_back();
            continue;
        }
        switch (DiffModFile({name, *local}, game).state) {
        case ModState::Added: marks.emplace_back("+"); break;
        case ModState::Overriding: marks.emplace_back("*"); break;
        default: marks.emplace_back("="); break;
        }
    }
    ListSetItemMarks(fileList, std::move(marks));
}

void MainWindow::RebuildLocalList() {
    // The list is written beside the old one and replaces it only when
    // complete; a list that cannot be written leaves the old one in place.
    ReplacingFileWriter file;
    // Commit is reached only when both the opening and the whole scan succeeded.
    if (file.Open(ResolveForWriting("", "(listfile)")) && ScanLocalFolder("data", file)) file.Commit();
    // Runs after a failure as well, and then shows the list that was kept.
    LoadFileList();
}

}  // namespace kq
