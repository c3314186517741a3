/*
 * Fills the game's slots of ArchiveSet and loads the startup string tables once the archives are
 * open. OpenGameData settles on a folder, asking the user if none is found, and hands it to
 * OpenGameArchives, which first closes what an earlier folder left open. InstallPath goes with
 * those slots: when a required archive fails to open or the user declines a folder, both end up
 * empty.
 */
#include "app/game_data.h"

#include "app/folder_choice.h"
#include "archive/mpq_reader.h"
#include "gamefiles/startup_string_tables.h"
#include "platform/game_folder.h"
#include "platform/game_paths.h"
#include "platform/message_box.h"
#include "ui/fault_box.h"

namespace kq {

std::string InstallPath;
std::array<std::string, ArchiveSlotCount> ArchiveFileNames = {
    "\\patch_d2.mpq", "\\d2exp.mpq", "\\d2data.mpq", "\\d2char.mpq", "", "", "", "", "", ""};

namespace {

// The local file for InstallPath + one of the names above; the archive's
// name is matched without regard to case, as Windows installs vary.
std::string ArchivePathOf(ArchiveSlot slot) {
    // Drops the leading backslash; substr(1) throws on an empty name, so the slot must have one.
    std::string name = ArchiveFileNames[slot].substr(1);
    return ResolveExisting(InstallPath, name).value_or(InstallPath + "/" + name);
}

// Stops at CharSlot, so an MPQ in a later slot stays open when the game folder changes;
// CloseGameData closes those too.
void CloseGameArchives() {
    DeleteStartupStringTables();
    for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot) {
        if (ArchiveSet[slot] != NoHandle) CloseArchive(ArchiveSet[slot]);
        ArchiveSet[slot] = NoHandle;
    }
}

}  // namespace

int OpenGameArchives(const std::string& folder) {
    CloseGameArchives();
    InstallPath = folder;
    // Trailing separators go, but a lone one is kept: "/games/d2//" becomes "/games/d2", while "/"
    // stays the root.
    while (InstallPath.size() > 1 && (InstallPath.back() == '\\' || InstallPath.back() == '/'))
        InstallPath.pop_back();
    for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot) {
        if (OpenArchive(ArchivePathOf(slot), 0, 0, &ArchiveSet[slot])) continue;
        ArchiveSet[slot] = NoHandle;
        if (slot == DataSlot || slot == CharSlot) {
            ShowMessage("Cannot open MPQ files", "Error", MessageIcon::None, MessageButtons::Ok);
            // Slots filled earlier in the loop are closed as well, so no partial set remains.
            CloseGameArchives();
            InstallPath.clear();
            return 0;
        }
    }
    // Faults in the tables are shown but do not undo the opening; the result is still 1.
    ShowFaults(LoadStartupStringTables());
    return 1;
}

int OpenGameData() {
    std::optional<std::string> folder = LookForGameFolder();
    if (!folder) {
        if (ShowMessage(NoGameFolderText, "Notice", MessageIcon::Warning, MessageButtons::YesNo) == MessageResult::Yes)
            folder = ChooseGameFolder(0);
        if (!folder) {
            // Without the game: every slot stays empty.
            CloseGameArchives();
            InstallPath.clear();
            return 1;
        }
    }
    if (!OpenGameArchives(*folder)) {
        CloseGameData();
        return 0;
    }
    return 1;
}

std::string MissingGameFilesNote() {
    std::string missing;
    // Only the two required archives are checked; with both closed the list reads "d2data.mpq,
    // d2char.mpq".
    for (ArchiveSlot slot : {DataSlot, CharSlot})
        if (ArchiveSet[slot] == NoHandle) missing += (missing.empty() ? "" : ", ") + ArchiveFileNames[slot].substr(1);
    if (missing.empty()) return {};
    return "game files missing: " + missing + " (File > Game Folder...)";
}

void CloseGameData() {
    DeleteStartupStringTables();
    for (auto& handle : ArchiveSet) {
        if (handle == NoHandle) continue;
        // A fresh list for each archive keeps one archive's faults from being shown again with the
        // next.
        FaultList faults;
        CloseArchive(handle, &faults);
        ShowFaults(faults);
        handle = NoHandle;
    }
}

}  // namespace kq
