#pragma once
// The game folder and the mod folder: where the game folder is looked for,
// the check that a folder holds the game's archives, choosing either folder
// with the folder chooser, and both remembered in the user's configuration
// folder ($XDG_CONFIG_HOME/korvane-quillet/folders.ini).
#include <optional>
#include <string>
#include <string_view>

#include "platform/window_types.h"

namespace kq {

inline constexpr std::string_view FoldersFile = "folders.ini";
inline constexpr std::string_view GameFolderKey = "GameFolder";
inline constexpr std::string_view ModFolderKey = "ModFolder";

// Shown when no game folder is found; Yes opens the folder chooser, No goes
// on without the game's archives.
inline constexpr std::string_view NoGameFolderText =
    "The game folder was not found.\n"
    "On Linux it is looked for, in this order:\n"
    "  - the folder named with --game DIR on the command line,\n"
    "  - the environment variable QUILLET_GAME_DIR,\n"
    "  - the folder chosen before with File > Game Folder...,\n"
    "  - the game's InstallPath in Wine's registry ($WINEPREFIX/user.reg, else ~/.wine/user.reg).\n"
    "\n"
    "Choose the game folder now?\n"
    "(No: go on without the game's archives; \"Other MPQ...\", an MPQ named on the\n"
    "command line and the mod folder still work.)";

// The remembered folder under `key`, when it is still a folder.
std::optional<std::string> RememberedFolder(std::string_view key);
// False when the configuration folder cannot be written.
bool RememberFolder(std::string_view key, const std::string& folder);

// Why `folder` cannot be the game folder ("it holds no d2data.mpq and no
// d2char.mpq"); empty when it holds both (patch_d2.mpq and d2exp.mpq may be
// missing). Archive names match without regard to case.
std::string GameFolderProblem(const std::string& folder);

// QUILLET_GAME_DIR (set by --game too), else the folder chosen before, else
// Wine's registry; nullopt when none gives a folder.
std::optional<std::string> LookForGameFolder();

// The folder chooser; nullopt when cancelled.
std::optional<std::string> ChooseFolder(Hwnd owner, const std::string& title, const std::string& initial);
// The chooser until a folder with the game's archives is chosen (and
// remembered) or the user cancels; a folder without them is refused with
// the reason, and the chooser comes again.
std::optional<std::string> ChooseGameFolder(Hwnd owner);
// Makes `folder` the mod folder (the working directory) and remembers it;
// false (nothing changed) when it is no folder one can enter.
bool UseModFolder(const std::string& folder);

}  // namespace kq
