#pragma once
// The string tables loaded once the archives are open and kept until the game
// data is closed: "string", then "expansionstring" when d2exp.mpq is open and
// "patchstring" when patch_d2.mpq is open, from data\local\LNG\ENG\.
#include <array>
#include <memory>

#include "archive/string_table.h"

namespace kq {

enum StartupStringTableId { MainStrings = 0, ExpansionStrings = 1, PatchStrings = 2 };
inline constexpr int StartupStringTableCount = 3;

// Process-wide; an entry is null while its table is not loaded.
extern std::array<std::unique_ptr<StringTable>, StartupStringTableCount> StartupStringTables;

// Replaces any tables loaded before. What was found wrong (a table damaged,
// a copy damaged in an archive) is handed back for the caller to say.
[[nodiscard]] FaultList LoadStartupStringTables();
// Deletes the tables that exist; safe to call again.
void DeleteStartupStringTables();

}  // namespace kq
