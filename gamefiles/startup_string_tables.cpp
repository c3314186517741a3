/*
 * Fills the process-wide table array from the open archives: a load first empties every slot, then
 * reads the main table and, for each optional archive that has a handle, that archive's own table.
 * The archives must be open by then, or their slots stay null.
 */
#include "gamefiles/startup_string_tables.h"

#include <cstdio>

#include "gamefiles/archive_set.h"
#include "gamefiles/locator_file_source.h"

namespace kq {

std::array<std::unique_ptr<StringTable>, StartupStringTableCount> StartupStringTables;

namespace {

// What reading the file and the table found is added to `faults` in the
// order it was found.
std::unique_ptr<StringTable> LoadLanguageTable(const char* name, FaultList& faults) {
    char path[260];
    std::snprintf(path, sizeof path, "data\\local\\LNG\\%s\\%s.tbl", "ENG", name);
    auto table = std::make_unique<StringTable>(LoadStringTable(LocatorFileSource(&faults), path));
    // The source adds its faults while the file is being read, so the table's own come after them.
    faults.insert(faults.end(), table->faults.begin(), table->faults.end());
    return table;
}

}  // namespace

FaultList LoadStartupStringTables() {
    DeleteStartupStringTables();
    FaultList faults;
    StartupStringTables[MainStrings] = LoadLanguageTable("string", faults);
    if (ArchiveSet[ExpansionSlot] != NoHandle) {
        StartupStringTables[ExpansionStrings] = LoadLanguageTable("expansionstring", faults);
    }
    if (ArchiveSet[PatchSlot] != NoHandle) {
        StartupStringTables[PatchStrings] = LoadLanguageTable("patchstring", faults);
    }
    return faults;
}

void DeleteStartupStringTables() {
    for (auto& table : StartupStringTables) table.reset();
}

}  // namespace kq
