#include "gamefiles/startup_string_tables.h"

#include <cstdio>

#include "gamefiles/archive_set.h"
#include "gamefiles/locator_file_source.h"

namespace kq {

std::array<std::unique_ptr<StringTable>, StartupStringTableCount> StartupStringTables;

namespace {

std::unique_ptr<StringTable> LoadLanguageTable(const char* name) {
    char path[260];
    std::snprintf(path, sizeof path, "data\\local\\LNG\\%s\\%s.tbl", "ENG", name);
    return std::unique_ptr<StringTable>(new StringTable(LoadStringTable(LocatorFileSource(), path)));
}

}  // namespace

void LoadStartupStringTables() {
    DeleteStartupStringTables();
    StartupStringTables[MainStrings] = LoadLanguageTable("string");
    if (ArchiveSet[ExpansionSlot] != NoHandle) {
        StartupStringTables[ExpansionStrings] = LoadLanguageTable("expansionstring");
    }
    if (ArchiveSet[PatchSlot] != NoHandle) {
        StartupStringTables[PatchStrings] = LoadLanguageTable("patchstring");
    }
}

void DeleteStartupStringTables() {
    for (auto& table : StartupStringTables) table.reset();
}

}  // namespace kq
