// quillet diff: what a mod folder changes against the game's archives.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "archive/list_file.h"
#include "cli/game_archives.h"
#include "cli/quillet.h"
#include "platform/fault_text.h"
#include "platform/files.h"
#include "platform/game_paths.h"

namespace kq::cli {

namespace {

// Compares a mod folder with the game's archives and prints the state of each file and the totals,
// as tab-separated text or as JSON. RunDiff reads the arguments, lists the mod's files, opens the
// archives and lets DiffModFiles sort the files into states. With --all, Untouched then adds the
// archive files that no mod file names, so it needs the finished entries. Paths are matched there
// through Upper, without regard to case.
std::string Upper(std::string_view name) {
    std::string upper(name);
    // Only ASCII a to z change, 97 becoming 65 for instance; the bytes of other letters stay as
    // they are, whatever the locale.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return upper;
}

// How many names (not options) stand from `from` on. With two, the first is
// --game's DIR even when it is not a game folder, so that a mistyped DIR is
// reported as such rather than taken for the mod folder.
std::size_t NamesAfter(const Arguments& args, std::size_t from) {
    std::size_t names = 0;
    // Counted from DIR itself: "--game x mod" gives 2, "--game mod" gives 1.
    for (std::size_t i = from; i < args.size(); ++i)
        if (!std::string_view(args[i]).starts_with("-")) ++names;
    return names;
}

// A folder that holds the game's archives, as --game's optional DIR.
bool IsGameFolder(std::string_view path) {
    return IsDirectory(std::string(path)) && ResolveExisting(std::string(path), "d2data.mpq").has_value();
}

// The archives' files the mod leaves alone, each under the first archive
// that names it in its list file.
std::vector<DiffEntry> Untouched(const std::vector<DiffEntry>& mod, const std::vector<GameArchive>& archives) {
    std::unordered_set<std::string> seen;
    // Starting with the mod's own paths keeps every file the mod supplies out of the result.
    for (const DiffEntry& e : mod) seen.insert(Upper(e.gamePath));
    std::vector<DiffEntry> left;
    for (const GameArchive& game : archives) {
        CountedVector<std::uint8_t> list;
        // An archive whose list file can't be read adds nothing, and the others are still gone
        // through.
        if (game.archive.Read("(listfile)", list) != OpenedArchive::ReadResult::Ok) continue;
        for (const std::string& name : SplitListFile(std::span(list.data(), list.size()), {true})) {
            // Has to come before the insert: a name listed here but not held here would otherwise
            // count as seen and hide the file in a later archive that does hold it.
            if (!ArchiveHasFile(game.archive.Handle(), name)) continue;
            if (!seen.insert(Upper(name)).second) continue;
            left.push_back({name, ModState::Untouched, game.name});
        }
    }
    return left;
}

}  // namespace

int RunDiff(const Arguments& args) {
    std::string gameDir, modFolder;
    bool all = false, json = false, modGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--game" || a.starts_with("--game=")) {
            // The prefix is 7 characters long. A bare --game takes the next argument only under
            // the conditions below, and ++i then steps over it so that it isn't read again as the
            // mod folder.
            if (a.starts_with("--game=")) gameDir = std::string(a.substr(7));
            else if (i + 1 < args.size() && !args[i + 1].starts_with("-") &&
                     (IsGameFolder(args[i + 1]) || NamesAfter(args, i + 1) >= 2))
                gameDir = std::string(args[++i]);
        } else if (a == "--all") {
            all = true;
        } else if (a == "--json") {
            json = true;
        } else if (a.starts_with("-")) {
            // Has to follow the known options, which start with a dash too.
            return UsageError("diff", "unknown option " + std::string(a));
        } else if (!modGiven) {
            modFolder = std::string(a);
            modGiven = true;
        } else {
            return UsageError("diff", "one mod folder only (" + std::string(a) + ")");
        }
    }
    if (!modGiven) modFolder = ".";
    const auto files = ListModFiles(modFolder);
    if (!files) {
        std::fprintf(stderr, "%s\n", CommandLineFaultLine("diff", files.error()).c_str());
        return StatusFailed;
    }
    auto archives = OpenGameArchives("diff", gameDir);
    if (!archives) return StatusFailed;
    std::vector<DiffEntry> entries = DiffModFiles(*files, Refs(*archives));
    if (all) {
        std::vector<DiffEntry> left = Untouched(entries, *archives);
        entries.insert(entries.end(), left.begin(), left.end());
    }
    // Indexed by the number of the state: 0 added, 1 overriding, 2 same, 3 untouched. A further
    // state would need a larger array.
    std::size_t counts[4] = {};
    for (const DiffEntry& e : entries) ++counts[static_cast<int>(e.state)];

    if (json) {
        nlohmann::json out;
        out["files"] = nlohmann::json::array();
        for (const DiffEntry& e : entries) {
            nlohmann::json item{{"path", e.gamePath}, {"state", ModStateName(e.state)}};
            item["archive"] = e.archive.empty() ? nlohmann::json(nullptr) : nlohmann::json(e.archive);
            out["files"].push_back(std::move(item));
        }
        out["summary"] = {{"added", counts[0]}, {"overriding", counts[1]}, {"same", counts[2]}};
        if (all) out["summary"]["untouched"] = counts[3];
        // With the replace handler, a path that isn't valid UTF-8 gets replacement characters; the
        // default handler would throw.
        std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return StatusOk;
    }
    for (const DiffEntry& e : entries)
        std::printf("%s\t%s\t%s\n", ModStateName(e.state), e.gamePath.c_str(), e.archive.c_str());
    std::printf("%zu added, %zu overriding, %zu same", counts[0], counts[1], counts[2]);
    if (all) std::printf(", %zu untouched", counts[3]);
    std::printf("\n");
    // Differences don't affect the exit status: a mod that overrides files still ends in StatusOk.
    return StatusOk;
}

}  // namespace kq::cli
