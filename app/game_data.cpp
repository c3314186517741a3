#include "app/game_data.h"

#include "archive/mpq_reader.h"
#include "archive/startup_string_tables.h"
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
    std::string name = ArchiveFileNames[slot].substr(1);
    return ResolveExisting(InstallPath, name).value_or(InstallPath + "/" + name);
}

}  // namespace

int OpenGameData() {
    auto folder = FindGameFolder();
    if (!folder) {
        ShowMessage(InstallPathMissingText, "Error", MessageIcon::Warning, MessageButtons::Ok);
        return 0;
    }
    InstallPath = *folder;
    while (InstallPath.size() > 1 && (InstallPath.back() == '\\' || InstallPath.back() == '/'))
        InstallPath.pop_back();

    for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot) ArchiveSet[slot] = NoHandle;
    for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot) {
        if (OpenArchive(ArchivePathOf(slot), 0, 0, &ArchiveSet[slot])) continue;
        ArchiveSet[slot] = NoHandle;
        if (slot == DataSlot || slot == CharSlot) {
            ShowMessage("Cannot open MPQ files", "Error", MessageIcon::None, MessageButtons::Ok);
            CloseGameData();
            return 0;
        }
    }
    LoadStartupStringTables();
    return 1;
}

void CloseGameData() {
    DeleteStartupStringTables();
    for (auto& handle : ArchiveSet) {
        if (handle == NoHandle) continue;
        FaultList faults;
        CloseArchive(handle, &faults);
        ShowFaults(faults);
        handle = NoHandle;
    }
}

}  // namespace kq
