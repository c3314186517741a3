/*
 * Compares a mod folder with the game's archives. ListModFiles walks the disk and makes the game
 * paths, OpenGameArchives opens the archives in order of precedence, and DiffModFiles takes both
 * results and settles each file by the first archive that has its name. DiffModFiles reads through
 * the handles the archive vector owns, so that vector must stay alive during the call.
 */
#include "cli/mod_diff.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "archive/mpq_reader.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/game_folder.h"
#include "platform/game_paths.h"
#include "platform/temporary_files.h"

namespace kq::cli {

namespace {

// The order counts twice: DiffModFiles stops at the first archive holding a name, and
// OpenGameArchives lets slots 0 and 1 be absent. A new order changes both.
constexpr const char* GameArchiveFileNames[] = {"patch_d2.mpq", "d2exp.mpq", "d2data.mpq", "d2char.mpq"};

bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
    auto file = InputFile::Open(path);
    if (!file) return std::nullopt;
    auto size = file->Size();
    if (!size) return std::nullopt;
    std::vector<std::uint8_t> bytes(*size);
    // A short read counts as a failure, so a partly read file is not compared as if it were whole.
    if (file->Read(bytes) != bytes.size()) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::vector<ModFile>> ListModFiles(const std::string& modFolder) {
    const auto data = ResolveExisting(modFolder, "data");
    if (!IsDirectory(modFolder)) return std::nullopt;
    std::vector<ModFile> files;
    // A mod folder without "data" changes nothing and gives an empty list, unlike a mod folder
    // that is no directory, which gives nullopt.
    if (!data || !IsDirectory(*data)) return files;
    const std::string dataName = std::filesystem::path(*data).filename().string();
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(*data, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = it->path().filename().string();
        if (TemporaryFileOwner(name) != 0) continue;
        std::string relative = std::filesystem::relative(it->path(), *data, error).generic_string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        // With the folder "Data" and the file global/excel/a.txt the game path is
        // Data\global\excel\a.txt.
        files.push_back({dataName + "\\" + relative, it->path().string()});
    }
    // An error while stepping ends the loop early, so the incomplete list is dropped.
    if (error) return std::nullopt;
    std::sort(files.begin(), files.end(), [](const ModFile& a, const ModFile& b) { return LessNoCase(a.gamePath, b.gamePath); });
    return files;
}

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
        auto archive = OpenedArchive::Open(path.value_or(folder + "/" + name));
        if (!archive) return std::nullopt;
        archives.push_back({name, std::move(*archive)});
    }
    return archives;
}

std::vector<DiffEntry> DiffModFiles(const std::vector<ModFile>& files, const std::vector<GameArchive>& archives) {
    std::vector<DiffEntry> entries;
    entries.reserve(files.size());
    for (const ModFile& file : files) {
        // Added stands unless an archive has the name; archive then stays empty. Untouched is not
        // given here.
        DiffEntry entry{file.gamePath, ModState::Added, {}};
        for (const GameArchive& game : archives) {
            if (!ArchiveHasFile(game.archive.Handle(), file.gamePath)) continue;
            entry.archive = game.name;
            CountedVector<std::uint8_t> theirs;
            const auto mine = ReadWhole(file.localPath);
            // The sizes are compared before std::equal, which would otherwise read past the end of
            // a shorter theirs. A copy that cannot be read on either side counts as overriding,
            // not same.
            const bool same = game.archive.Read(file.gamePath, theirs) == OpenedArchive::ReadResult::Ok && mine &&
                              mine->size() == theirs.size() && std::equal(mine->begin(), mine->end(), theirs.begin());
            entry.state = same ? ModState::Same : ModState::Overriding;
            // Later archives are not asked: a file equal to d2data's copy is still overriding when
            // patch_d2 holds other bytes.
            break;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

const char* ModStateName(ModState state) {
    switch (state) {
    case ModState::Added: return "added";
    case ModState::Overriding: return "overriding";
    case ModState::Same: return "same";
    case ModState::Untouched: return "untouched";
    }
    return "";
}

}  // namespace kq::cli
