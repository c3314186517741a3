#pragma once
// Finding the game and opening its archives into the ArchiveSet.
#include <array>
#include <string>
#include <string_view>

#include "gamefiles/archive_set.h"

namespace kq {

// The game folder, without a trailing separator.
extern std::string InstallPath;
// Appended to InstallPath for slots 0..3; slot 5 holds the other MPQ's path.
extern std::array<std::string, ArchiveSlotCount> ArchiveFileNames;

// 1 when the game folder was found (QUILLET_GAME_DIR or --game, the folder
// chosen before, Wine's registry) and d2data.mpq and d2char.mpq opened
// (patch_d2.mpq and d2exp.mpq may be missing), 0 after its message when
// such a folder lacks them. Without a game folder it says how one is found
// and offers the folder chooser (the choice is remembered); declined, it
// answers 1 with none of the game's archives open: other MPQs and the mod
// folder still work.
int OpenGameData();
// Closes the game's four archives and their string tables, then opens those
// of `folder`; 0 after "Cannot open MPQ files" when d2data.mpq or
// d2char.mpq cannot be opened (the slots are then empty).
int OpenGameArchives(const std::string& folder);
// Empty while d2data.mpq and d2char.mpq are open; else the note the main
// window's title carries: which game files are missing.
std::string MissingGameFilesNote();
// Deletes the string tables and closes every open slot; safe to repeat.
void CloseGameData();

}  // namespace kq
