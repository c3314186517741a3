#pragma once
// A mod folder's files as one patch archive, written beside the target and
// renamed over it only when complete.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/mpq_writer.h"
#include "modding/mod_diff.h"
#include "modding/mod_files.h"
#include "modding/progress.h"
#include "platform/fault.h"

namespace kq {

struct PackOptions {
    MpqCompression compression = MpqCompression::Implode;
    // Entries of the hash table; 0 sizes it for the files with room to grow.
    std::uint32_t hashTableSize = 0;
};

struct PackSummary {
    std::size_t files = 0;
    std::uint64_t fileBytes = 0;    // the files as they are
    std::uint64_t storedBytes = 0;  // as the archive holds them
    std::size_t unchanged = 0;      // left out as the same as the game's copy
    std::vector<std::string> unchangedNames;  // their game paths
    // Stored bytes per 100 file bytes (100 for no bytes).
    double Percent() const;
};

// Why each file cannot go into an archive under its game path: a name the
// game's rules refuse, or two names equal but for letter case. Empty when
// all may.
FaultList CheckPackNames(const std::vector<ModFile>& files);

// The files that are not the same as the game's copy, and how many were
// (and, when asked, which).
std::vector<ModFile> ChangedFiles(const std::vector<ModFile>& files, std::span<const GameArchiveRef> game,
                                  std::size_t& unchanged, std::vector<std::string>* unchangedNames = nullptr);

// Writes the files into a new archive at `target`. Nothing is replaced when
// it fails: the fault says why.
Result<PackSummary> WritePack(const std::vector<ModFile>& files, const std::string& target, const PackOptions& options,
                              const WriteProgress& progress = {});

struct PackRequest {
    std::string modFolder;
    std::string target;
    PackOptions options;
    // Only what the game's archives do not hold as it is (none given: every file).
    bool changedOnly = false;
    std::vector<GameArchiveRef> game;
};
// The whole road: the mod folder listed, the names checked (the first
// problem is the fault), the unchanged files left out when asked, the
// archive written.
Result<PackSummary> PackModFolder(const PackRequest& request, const WriteProgress& progress = {});

}  // namespace kq
