/*
 * Finds the game folder, opens its archives in a fixed order and returns them as a list that owns
 * them. Refs then pairs each name with a handle taken from that list, so the list should outlive
 * the refs. One archive that fails to open ends the whole call.
 */
#include "cli/game_archives.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/game_folder.h"
#include "platform/game_paths.h"

namespace kq::cli {

namespace {

// The order matters: the loop below treats the first two slots as optional by their index.
constexpr const char* GameArchiveFileNames[] = {"patch_d2.mpq", "d2exp.mpq", "d2data.mpq", "d2char.mpq"};

}  // namespace

std::optional<std::vector<GameArchive>> OpenGameArchives(std::string_view command, const std::string& dir) {
    std::string folder = dir;
    if (folder.empty()) {
        auto found = FindGameFolder();
        if (!found) {
            std::fprintf(stderr, "quillet %.*s: no game folder: give --game DIR, or set QUILLET_GAME_DIR\n",
                         static_cast<int>(command.size()), command.data());
            return std::nullopt;
        }
        folder = *found;
    }
    std::vector<GameArchive> archives;
    for (int slot = 0; slot < 4; ++slot) {
        const char* name = GameArchiveFileNames[slot];
        auto path = ResolveExisting(folder, name);
        if (!path && slot < 2) continue;  // the patch and the expansion may be missing
        // A required archive that was not found is still tried under its plain joined path, so its
        // failure comes from Open like the others.
        auto archive = OpenedArchive::Open(command, path.value_or(folder + "/" + name));
        if (!archive) return std::nullopt;
        archives.push_back({name, std::move(*archive)});
    }
    return archives;
}

std::vector<GameArchiveRef> Refs(const std::vector<GameArchive>& archives) {
    std::vector<GameArchiveRef> refs;
    for (const GameArchive& a : archives) refs.push_back({a.name, a.archive.Handle()});
    return refs;
}

}  // namespace kq::cli
