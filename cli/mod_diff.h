#pragma once
// What a mod folder changes: every file below its "data" folder, each as
// added (no game archive has it), overriding (an archive has it with other
// bytes) or the same (byte-identical to the archive's copy).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/open_archive.h"

namespace kq::cli {

struct ModFile {
    std::string gamePath;   // "data\global\..." as spelled on disk
    std::string localPath;  // the file on disk
};

// Every regular file below the mod folder's "data" (its name matched
// without regard to case), sorted by game path without regard to case. Our
// own hidden temporary files are left out. Nothing when the folder cannot
// be read.
std::optional<std::vector<ModFile>> ListModFiles(const std::string& modFolder);

// The game folder's archives in the game's order (patch_d2, d2exp, d2data,
// d2char; the first two may be missing), each with its file name.
struct GameArchive {
    std::string name;
    OpenedArchive archive;
};
// Reports on stderr under the command's name and answers nothing when the
// folder or a required archive is missing. An empty dir asks the usual
// places (QUILLET_GAME_DIR, Wine's registry).
std::optional<std::vector<GameArchive>> OpenGameArchives(std::string_view command, const std::string& dir);

enum class ModState { Added, Overriding, Same, Untouched };

struct DiffEntry {
    std::string gamePath;
    ModState state = ModState::Added;
    std::string archive;  // the archive holding the game's copy
};

// The state of each mod file against the first archive holding its name.
std::vector<DiffEntry> DiffModFiles(const std::vector<ModFile>& files, const std::vector<GameArchive>& archives);

const char* ModStateName(ModState state);

}  // namespace kq::cli
