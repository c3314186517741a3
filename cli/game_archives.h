#pragma once
// The game folder's archives opened for a command, in the game's order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/open_archive.h"
#include "modding/mod_diff.h"

namespace kq::cli {

struct GameArchive {
    std::string name;
    OpenedArchive archive;
};

// patch_d2, d2exp, d2data, d2char; the first two may be missing. Reports on
// stderr under the command's name and answers nothing when the folder or a
// required archive is missing. An empty dir asks the usual places
// (QUILLET_GAME_DIR, Wine's registry).
std::optional<std::vector<GameArchive>> OpenGameArchives(std::string_view command, const std::string& dir);

// The same archives as the diff reads them.
std::vector<GameArchiveRef> Refs(const std::vector<GameArchive>& archives);

}  // namespace kq::cli
