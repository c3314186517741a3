/*
 * Ties files on disk to the backslash-separated game paths they stand for, in both directions:
 * ListModFiles walks the data folder and makes paths from files, and ModFilesNamedIn looks up
 * files from paths. Listing gives a fault when the walk breaks off, while looking up goes on past
 * a name it cannot find and reports it. ReadLocalFileWithTime then loads the bytes and time of one
 * such file.
 */
#include "modding/mod_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "archive/list_file.h"
#include "archive/mpq_writer.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/game_paths.h"
#include "platform/temporary_files.h"

namespace kq {

namespace {

// Names equal but for letter case are equivalent here, so std::sort may leave them in either
// order.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
}

}  // namespace

Result<std::vector<ModFile>> ListModFiles(const std::string& modFolder) {
    const Fault unreadable{FaultKind::BadInput, "", modFolder, "the mod folder cannot be read"};
    const auto data = ResolveExisting(modFolder, "data");
    if (!IsDirectory(modFolder)) return unreadable;
    std::vector<ModFile> files;
    // A mod folder without a data folder is no fault: it gives an empty list.
    if (!data || !IsDirectory(*data)) return files;
    // Taken from the resolved path: a folder resolved as "Data" with global/a.txt below it gives
    // "Data\global\a.txt".
    const std::string dataName = std::filesystem::path(*data).filename().string();
    std::error_code error;
    // An error in stepping through the tree ends the loop and becomes a fault after it, so a
    // partly walked tree is not returned as the whole list.
    for (auto it = std::filesystem::recursive_directory_iterator(*data, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = it->path().filename().string();
        if (TemporaryFileOwner(name) != 0) continue;
        std::string relative = std::filesystem::relative(it->path(), *data, error).generic_string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        files.push_back({dataName + "\\" + relative, it->path().string()});
    }
    if (error) return unreadable;
    std::sort(files.begin(), files.end(), [](const ModFile& a, const ModFile& b) { return LessNoCase(a.gamePath, b.gamePath); });
    return files;
}

std::vector<ModFile> ModFilesNamedIn(const std::string& modFolder, std::span<const std::uint8_t> listFile,
                                     FaultList& missing) {
    std::vector<ModFile> files;
    for (std::string gamePath : SplitListFile(listFile, {true})) {
        std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
        std::optional<std::string> local;
        // The path is checked before it is looked up on disk; one the check refuses is reported as
        // missing, just like one with no file.
        if (CheckGamePath(gamePath) == GamePathProblem::None) local = ResolveExisting(modFolder, GamePathToRelative(gamePath));
        if (!local || IsDirectory(*local)) {
            missing.push_back(Fault{FaultKind::NotFound, "", gamePath, "in the mod folder " + modFolder});
            continue;
        }
        files.push_back({gamePath, *local});
    }
    return files;
}

std::optional<LocalFile> ReadLocalFileWithTime(const std::string& path) {
    auto file = InputFile::Open(path);
    if (!file) return std::nullopt;
    struct stat info;
    // Size and time come from the open descriptor, not the path, so they belong to the file being
    // read even if the path is replaced meanwhile.
    if (::fstat(file->Descriptor(), &info) != 0) return std::nullopt;
    LocalFile local;
    local.fileTime = FileTimeOf(info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec));
    local.bytes.resize(static_cast<std::size_t>(info.st_size));
    if (file->Read(local.bytes) != local.bytes.size()) return std::nullopt;
    return local;
}

}  // namespace kq
