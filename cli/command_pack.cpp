// quillet pack: the mod folder's files as one patch archive.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "archive/list_file.h"
#include "archive/mpq_writer.h"
#include "cli/archive_output.h"
#include "cli/mod_diff.h"
#include "cli/quillet.h"
#include "platform/ascii_case.h"
#include "platform/fault_text.h"
#include "platform/files.h"
#include "platform/game_paths.h"

namespace kq::cli {

namespace {

std::string UpperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    std::replace(upper.begin(), upper.end(), '/', '\\');
    return upper;
}

std::optional<std::vector<std::uint8_t>> ReadLocal(const std::string& path, std::uint64_t& fileTime) {
    auto file = InputFile::Open(path);
    if (!file) return std::nullopt;
    struct stat info;
    if (::fstat(file->Descriptor(), &info) != 0) return std::nullopt;
    fileTime = FileTimeOf(info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    if (file->Read(bytes) != bytes.size()) return std::nullopt;
    return bytes;
}

// The files a --listfile names, found in the mod folder without regard to
// case; a name missing there is reported.
std::optional<std::vector<ModFile>> FilesFromList(const std::string& modFolder, const std::string& listPath, int& status) {
    auto list = InputFile::Open(listPath);
    std::vector<std::uint8_t> bytes;
    if (list) {
        if (auto size = list->Size()) {
            bytes.resize(*size);
            bytes.resize(list->Read(bytes));
        }
    }
    if (!list) {
        std::fprintf(stderr, "quillet pack: %s: the list file cannot be read\n", listPath.c_str());
        status = StatusFailed;
        return std::nullopt;
    }
    std::vector<ModFile> files;
    for (const std::string& name : SplitListFile(bytes, {true})) {
        const std::string gamePath = GameName(name);
        std::optional<std::string> local;
        if (CheckGamePath(gamePath) == GamePathProblem::None) local = ResolveExisting(modFolder, GamePathToRelative(gamePath));
        if (!local || IsDirectory(*local)) {
            std::fprintf(stderr, "quillet pack: %s is not in the mod folder %s\n", gamePath.c_str(), modFolder.c_str());
            status = std::max<int>(status, StatusNotInArchive);
            continue;
        }
        files.push_back({gamePath, *local});
    }
    return files;
}

}  // namespace

int RunPack(const Arguments& args) {
    std::optional<std::string> modFolder, target, listPath, gameDir, hashSize;
    bool changedOnly = false, gameGiven = false;
    MpqCompression compression = MpqCompression::Implode;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 == args.size()) return std::nullopt;
            return std::string(args[++i]);
        };
        if (a == "-o") {
            if (!(target = value())) return UsageError("pack", "-o needs an archive name");
        } else if (a == "--compress") {
            auto name = value();
            if (!name) return UsageError("pack", "--compress needs implode, zlib, bzip2 or none");
            auto chosen = CompressionNamed(*name);
            if (!chosen) return UsageError("pack", "--compress takes implode, zlib, bzip2 or none, not " + *name);
            compression = *chosen;
        } else if (a == "--changed-only") {
            changedOnly = true;
        } else if (a == "--listfile") {
            if (!(listPath = value())) return UsageError("pack", "--listfile needs a file");
        } else if (a == "--hash-table-size") {
            if (!(hashSize = value())) return UsageError("pack", "--hash-table-size needs a power of two");
        } else if (a == "--game" || a.starts_with("--game=")) {
            gameGiven = true;
            if (a.starts_with("--game=")) gameDir = std::string(a.substr(7));
            else if (i + 1 < args.size() && !args[i + 1].starts_with("-") && modFolder && IsDirectory(std::string(args[i + 1])))
                gameDir = std::string(args[++i]);
        } else if (a.starts_with("-")) {
            return UsageError("pack", "unknown option " + std::string(a));
        } else if (!modFolder) {
            modFolder = std::string(a);
        } else {
            return UsageError("pack", "one mod folder only (" + std::string(a) + ")");
        }
    }
    if (!modFolder) return UsageError("pack", "no mod folder given");
    if (!target) return UsageError("pack", "no archive given (-o ARCHIVE.mpq)");
    if (changedOnly && !gameGiven) gameGiven = true;  // the game's folder from the usual places
    std::uint32_t tableSize = 0;
    if (hashSize) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(hashSize->c_str(), &end, 10);
        if (*end || v < MinHashTableEntries || v > MaxHashTableEntries || (v & (v - 1)))
            return UsageError("pack", "--hash-table-size takes a power of two from 16 to 524288");
        tableSize = static_cast<std::uint32_t>(v);
    }

    int status = StatusOk;
    std::optional<std::vector<ModFile>> files;
    if (listPath) files = FilesFromList(*modFolder, *listPath, status);
    else {
        files = ListModFiles(*modFolder);
        if (!files) {
            std::fprintf(stderr, "quillet pack: %s: the mod folder cannot be read\n", modFolder->c_str());
            return StatusFailed;
        }
    }
    if (!files || status != StatusOk) return status == StatusOk ? StatusFailed : status;

    // Every name is checked before anything is written.
    std::unordered_set<std::string> seen;
    for (const ModFile& f : *files) {
        if (auto problem = CheckArchiveName(f.gamePath)) {
            std::fprintf(stderr, "quillet pack: %s: it cannot be a name in an archive: %s\n", f.gamePath.c_str(),
                         problem->c_str());
            status = StatusFailed;
        } else if (!seen.insert(UpperName(f.gamePath)).second) {
            std::fprintf(stderr, "quillet pack: %s: another file has the same name but for letter case\n",
                         f.gamePath.c_str());
            status = StatusFailed;
        }
    }
    if (status != StatusOk) return status;

    std::size_t unchanged = 0;
    if (changedOnly) {
        auto archives = OpenGameArchives("pack", gameDir.value_or(""));
        if (!archives) return StatusFailed;
        const std::vector<DiffEntry> diff = DiffModFiles(*files, *archives);
        std::vector<ModFile> changed;
        for (std::size_t i = 0; i < files->size(); ++i) {
            if (diff[i].state == ModState::Same) ++unchanged;
            else changed.push_back((*files)[i]);
        }
        *files = std::move(changed);
    }

    const std::size_t entries = files->size() + 2;  // and the list file and the attributes
    const std::uint32_t size = tableSize ? tableSize : HashTableSizeFor(entries);
    if (entries > size) {
        std::fprintf(stderr, "quillet pack: %s: %zu files are more than a hash table of %u entries can hold\n",
                     target->c_str(), files->size(), size);
        return StatusFailed;
    }

    ArchiveOutput output;
    if (!output.Open(*target)) {
        std::fprintf(stderr, "quillet pack: %s: the archive cannot be written there\n", target->c_str());
        return StatusFailed;
    }
    MpqBuilder builder(output, size, compression, *target);
    PackProgress progress("pack", files->size());
    for (std::size_t i = 0; i < files->size(); ++i) {
        const ModFile& f = (*files)[i];
        std::uint64_t fileTime = 0;
        const auto bytes = ReadLocal(f.localPath, fileTime);
        if (!bytes) {
            progress.Done();
            std::fprintf(stderr, "quillet pack: %s: it cannot be read; no archive was written\n", f.localPath.c_str());
            return StatusFailed;
        }
        if (kq::Status added = builder.Add(f.gamePath, *bytes, fileTime); !added) {
            progress.Done();
            std::fprintf(stderr, "%s\n", CommandLineFaultLine("pack", added.error()).c_str());
            return StatusFailed;
        }
        progress.Step(i + 1);
    }
    progress.Done();
    if (kq::Status finished = builder.Finish(); !finished) {
        std::fprintf(stderr, "%s\n", CommandLineFaultLine("pack", finished.error()).c_str());
        return StatusFailed;
    }
    if (!output.Commit()) {
        std::fprintf(stderr, "quillet pack: %s: the archive cannot be written completely\n", target->c_str());
        return StatusFailed;
    }
    const double ratio = builder.FileBytes() ? 100.0 * static_cast<double>(builder.StoredBytes()) /
                                                   static_cast<double>(builder.FileBytes())
                                             : 100.0;
    std::printf("%s: %zu files, %llu bytes, stored in %llu bytes (%.1f%%)", target->c_str(), files->size(),
                static_cast<unsigned long long>(builder.FileBytes()),
                static_cast<unsigned long long>(builder.StoredBytes()), ratio);
    if (changedOnly) std::printf(", %zu left out as unchanged", unchanged);
    std::printf("\n");
    return StatusOk;
}

}  // namespace kq::cli
