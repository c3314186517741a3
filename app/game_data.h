#pragma once
// Finding the game and opening its archives into the ArchiveSet.
#include <array>
#include <string>
#include <string_view>

#include "archive/archive_set.h"

namespace kq {

// The game folder, without a trailing separator.
extern std::string InstallPath;
// Appended to InstallPath for slots 0..3; slot 5 holds the other MPQ's path.
extern std::array<std::string, ArchiveSlotCount> ArchiveFileNames;

inline constexpr std::string_view InstallPathMissingText =
    "Diablo Install path not found\nYou must reinstall Diablo or \nEdit the registry and set the key ...\n"
    "HKEY_CURRENT_USER\\Software\\Blizzard Entertainment\\Diablo II\\InstallPath\nTo match your install directory.";

// 1 when the game folder was found and d2data.mpq and d2char.mpq opened
// (patch_d2.mpq and d2exp.mpq may be missing); 0 after its message.
int OpenGameData();
// Deletes the string tables and closes every open slot; safe to repeat.
void CloseGameData();

}  // namespace kq
