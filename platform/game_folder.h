#pragma once
// Finding the game folder: QUILLET_GAME_DIR when set, else the game's
// InstallPath value in Wine's registry, mapped to a local path.
#include <optional>
#include <string>
#include <string_view>

namespace kq {

// "C:\Program Files\Diablo II\" -> "<prefix>/dosdevices/c:/Program Files/Diablo II/",
// with each component after the drive matched without regard to case when
// the exact spelling is missing. nullopt when the path has no drive letter.
std::optional<std::string> MapWindowsPath(std::string_view windowsPath, const std::string& winePrefix);

// The environment's QUILLET_GAME_DIR when set and not empty; else the
// registry value from $WINEPREFIX/user.reg (default ~/.wine), mapped.
// The result has no trailing slash. nullopt when neither gives a folder.
std::optional<std::string> FindGameFolder();

}  // namespace kq
