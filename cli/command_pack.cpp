// quillet pack: the mod folder's files as one patch archive.
#include <algorithm>
#include <cstdio>

#include "cli/game_archives.h"
#include "cli/quillet.h"
#include "cli/terminal_progress.h"
#include "modding/archive_output.h"
#include "modding/pack.h"
#include "platform/fault_text.h"
#include "platform/files.h"

namespace kq::cli {

namespace {

// Says each fault once; the exit status of the worst.
int Report(const FaultList& faults) {
    // Starts at StatusOk, so an empty list reports success; std::max takes the larger status as
    // the worse one.
    int status = StatusOk;
    for (const Fault& f : faults) {
        std::fprintf(stderr, "%s\n", CommandLineFaultLine("pack", f).c_str());
        status = std::max(status, ExitStatusFor(f));
    }
    return status;
}

}  // namespace

// Settles the whole command line before reading any file, then gathers the files, checks their
// names, drops unchanged ones if asked, and writes the archive. Each stage returns on its own
// faults, so WritePack gets only a list that passed the earlier ones.
int RunPack(const Arguments& args) {
    std::optional<std::string> modFolder, target, listPath, gameDir, hashSize;
    bool changedOnly = false, gameGiven = false;
    PackOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Takes the next argument and moves i onto it, so the loop does not see it again. At the
        // end of the arguments it gives nullopt and leaves i alone.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 == args.size()) return std::nullopt;
            return std::string(args[++i]);
        };
        if (a == "-o") {
            // The assignment is tested as an optional: it fails when no argument followed, not
            // when the argument was an empty string.
            if (!(target = value())) return UsageError("pack", "-o needs an archive name");
        } else if (a == "--compress") {
            auto name = value();
            if (!name) return UsageError("pack", "--compress needs implode, zlib, bzip2 or none");
            auto chosen = CompressionNamed(*name);
            if (!chosen) return UsageError("pack", "--compress takes implode, zlib, bzip2 or none, not " + *name);
            options.compression = *chosen;
        } else if (a == "--changed-only") {
            changedOnly = true;
        } else if (a == "--listfile") {
            if (!(listPath = value())) return UsageError("pack", "--listfile needs a file");
        } else if (a == "--hash-table-size") {
            if (!(hashSize = value())) return UsageError("pack", "--hash-table-size needs a power of two");
        } else if (a == "--game" || a.starts_with("--game=")) {
            gameGiven = true;
            // A folder after a bare --game is taken as the game's only once the mod folder is
            // known. In "--game mymod -o a.mpq" the word mymod therefore stays the mod folder,
            // while in "mymod --game d2" the directory d2 is the game's.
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
    if (hashSize) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(hashSize->c_str(), &end, 10);
        // Any character left after the digits refuses the text, as in "4096k", and an empty text
        // reads as 0, below the minimum. A power of two has one bit set, so v & (v - 1) clears it
        // to 0: 4096 & 4095 is 0, but 3000 & 2999 is 2992 and is refused.
        if (*end || v < MinHashTableEntries || v > MaxHashTableEntries || (v & (v - 1)))
            return UsageError("pack", "--hash-table-size takes a power of two from 16 to 524288");
        options.hashTableSize = static_cast<std::uint32_t>(v);
    }

    std::vector<ModFile> files;
    if (listPath) {
        auto list = InputFile::Open(*listPath);
        std::vector<std::uint8_t> bytes;
        if (list) {
            if (auto size = list->Size()) {
                bytes.resize(*size);
                // The second resize cuts the buffer to the bytes really read, so no zero filling
                // is parsed as part of the list.
                bytes.resize(list->Read(bytes));
            }
        }
        if (!list) return Report({Fault{FaultKind::BadInput, "", *listPath, "the list file cannot be read"}});
        FaultList missing;
        files = ModFilesNamedIn(*modFolder, bytes, missing);
        // One name without a file stops the pack; all missing names are reported together.
        if (!missing.empty()) return Report(missing);
    } else {
        auto listed = ListModFiles(*modFolder);
        if (!listed) return Report({listed.error()});
        files = std::move(*listed);
    }
    // Every name is checked before anything is written.
    if (FaultList bad = CheckPackNames(files); !bad.empty()) return Report(bad);

    std::size_t unchanged = 0;
    if (changedOnly) {
        // An empty folder name stands for a --game without a folder, or for no --game at all. The
        // archives stay open in this block because the comparison reads through references to
        // them.
        auto archives = OpenGameArchives("pack", gameDir.value_or(""));
        if (!archives) return StatusFailed;
        files = ChangedFiles(files, Refs(*archives), unchanged);
    }

    // Made after the unchanged files are dropped, so the total is the number of files to be
    // packed.
    TerminalProgress progress("pack", files.size());
    auto summary = WritePack(files, *target, options, progress.Callback());
    // Ends the progress display on success and failure alike, before the fault or the summary is
    // printed.
    progress.Done();
    // The larger of the two keeps the exit status at StatusFailed or above even if the fault's own
    // status is lower.
    if (!summary) return std::max<int>(Report({summary.error()}), StatusFailed);
    std::printf("%s: %zu files, %llu bytes, stored in %llu bytes (%.1f%%)", target->c_str(), summary->files,
                static_cast<unsigned long long>(summary->fileBytes),
                static_cast<unsigned long long>(summary->storedBytes), summary->Percent());
    if (changedOnly) std::printf(", %zu left out as unchanged", unchanged);
    std::printf("\n");
    return StatusOk;
}

}  // namespace kq::cli
