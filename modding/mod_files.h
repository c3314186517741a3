#pragma once
// The files of a mod folder: every regular file below its "data" folder,
// each with the game path it stands for.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace kq {

struct ModFile {
    std::string gamePath;   // "data\global\..." as spelled on disk
    std::string localPath;  // the file on disk
};

// Every regular file below the mod folder's "data" (its name matched
// without regard to case), sorted by game path without regard to case. Our
// own hidden temporary files are left out. A fault when the folder cannot
// be read.
Result<std::vector<ModFile>> ListModFiles(const std::string& modFolder);

// The files a list file names (one game path a line), found in the mod
// folder without regard to case; each name not there becomes a NotFound
// fault in `missing` and is left out.
std::vector<ModFile> ModFilesNamedIn(const std::string& modFolder, std::span<const std::uint8_t> listFile,
                                     FaultList& missing);

// A local file's bytes and its modification time as a Windows file time.
struct LocalFile {
    std::vector<std::uint8_t> bytes;
    std::uint64_t fileTime = 0;
};
std::optional<LocalFile> ReadLocalFileWithTime(const std::string& path);

}  // namespace kq
