#pragma once
// An archive edited in place: files added or replaced, removed, or the
// whole archive rewritten without the holes they leave. Each writes a new
// copy beside the archive and renames it over it only when complete, so an
// interrupted or failed edit leaves the archive as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/mpq_writer.h"
#include "modding/progress.h"
#include "platform/fault.h"

namespace kq {

struct AddedFile {
    std::string name;  // the game path in the archive
    std::vector<std::uint8_t> bytes;
    std::uint64_t fileTime = 0;
};

// The file at `path` to be added under `name`; a fault when the name cannot
// be one in an archive or the file cannot be read.
Result<AddedFile> ReadAddedFile(const std::string& path, const std::string& name);

// Adds the files (replacing those of the same names).
Status AddToArchive(const std::string& archivePath, const std::vector<AddedFile>& files, MpqCompression compression,
                    const WriteProgress& progress = {});

struct RemoveOutcome {
    std::size_t removed = 0;
    // A name the archive does not hold (NotFound), or one it keeps itself.
    FaultList faults;
};
// Removes the names it holds; with none of them the archive is not touched.
// A fault only when the archive could not be read or written.
Result<RemoveOutcome> RemoveFromArchive(const std::string& archivePath, const std::vector<std::string>& names);

// Rewrites the archive with its files one after the other.
Status CompactArchive(const std::string& archivePath);

}  // namespace kq
