// quillet find: file names across the game's archives, other archives and
// the mod folder, each with the source that holds it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gamefiles/archive_set.h"
#include "archive/name_search.h"
#include "gamefiles/name_sources.h"
#include "cli/fault_report.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"

namespace kq::cli {

// Gathers names from each source into one index, then searches it once. The sources go in as game
// archives, then the archives named, then the mod folder.
int RunFind(const Arguments& args) {
    std::string pattern;
    SourceArgs game;
    std::vector<std::string> archives;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--game" || arg.starts_with("--game=")) {
            game.game = true;
            // A folder after a bare --game is taken only once the pattern is known. In "find
            // --game data" the word data is the pattern, even if a folder of that name exists; in
            // "find x --game data" an existing folder data is the game folder.
            if (arg.starts_with("--game=")) game.gameDir = std::string(arg.substr(7));
            else if (i + 1 < args.size() && !args[i + 1].starts_with("-") && std::filesystem::is_directory(args[i + 1]) &&
                     !pattern.empty())
                game.gameDir = std::string(args[++i]);
        } else if (arg == "--local") {
            game.local = true;
        } else if (arg.starts_with("-")) {
            return UsageError("find", "unknown option " + std::string(arg));
        } else if (pattern.empty()) {
            pattern = std::string(arg);
        } else {
            archives.emplace_back(arg);
        }
    }
    if (pattern.empty()) return UsageError("find", "expected a PATTERN");
    // --local alone is enough, since the mod folder is a source of its own.
    if (!game.game && archives.empty() && !game.local)
        return UsageError("find", "expected --game [DIR], --local or ARCHIVE names to search");

    NameIndex index;
    int status = StatusOk;
    // With --game the game's archives stay open in their slots while it lives.
    std::optional<SpriteSource> source = game.game ? OpenSpriteSource("find", game, status) : SpriteSource();
    // Without --game the optional holds a default source, so it is empty only when opening the
    // game's archives failed.
    if (!source) return status;
    if (game.game) {
        // The slots from PatchSlot to CharSlot are walked in order, and those without an open
        // archive are skipped.
        for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot)
            if (ArchiveSet[slot] != NoHandle) index.AddSource(GameArchiveNames[slot], ListedNamesHeld(slot));
    }
    for (const std::string& path : archives) {
        auto archive = OpenedArchive::Open("find", path);
        if (!archive) return StatusFailed;
        // Read through a slot of its own, as the desktop's other MPQ is.
        const ArchiveHandle before = ArchiveSet[OtherSlot];
        // ListedNamesHeld works on a slot and not on a handle, so the archive is lent to OtherSlot
        // for the call. The old handle goes back before this archive's object ends with the loop
        // step.
        ArchiveSet[OtherSlot] = archive->Handle();
        index.AddSource(path, ListedNamesHeld(OtherSlot));
        ArchiveSet[OtherSlot] = before;
    }
    if (game.local) {
        std::vector<std::string> local;
        AddLocalNames(local);
        index.AddSource("mod folder", local);
    }

    const auto found = index.Search(pattern);
    if (found.empty()) {
        // Finding nothing is reported as a fault, so a script can tell it from a match by the exit
        // status.
        return ReportFault("find", Fault{.kind = FaultKind::NotFound, .file = pattern,
                                         .detail = "in the sources searched"});
    }
    // The name is printed by its length, so it need not end in a null character; the precision of
    // printf must be an int, hence the cast. A name found in several sources gets a line for each
    // match.
    for (const NameMatch& m : found)
        std::printf("%.*s\t%s\n", static_cast<int>(m.name.size()), m.name.data(), index.Sources()[m.source].c_str());
    return StatusOk;
}

}  // namespace kq::cli
