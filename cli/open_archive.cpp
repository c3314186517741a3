/*
 * Wraps an archive handle so that it is closed once, and reads whole files from it for the
 * commands. Read tells an absent name from a damaged copy, and ReadFor turns that answer into
 * messages and an exit status. NoHandle marks an object that owns nothing, as after a move or
 * Close.
 */
#include "cli/open_archive.h"

#include <algorithm>
#include <cstdio>

#include "cli/fault_report.h"
#include "cli/quillet.h"

namespace kq::cli {

std::optional<OpenedArchive> OpenedArchive::Open(std::string_view command, const std::string& path) {
    ArchiveHandle handle = NoHandle;
    if (!OpenArchive(path, 0, 0, &handle)) {
        ReportFault(command, Fault{.kind = FaultKind::Io,
                                   .file = path,
                                   .detail = "cannot open the archive (missing, unreadable or not an MPQ archive)"});
        return std::nullopt;
    }
    return OpenedArchive(handle, path);
}

OpenedArchive::~OpenedArchive() {
    // Closes without a fault list, so a command that wants files left open reported must call
    // Close first.
    if (handle_ != NoHandle) CloseArchive(handle_);
}

std::string GameName(std::string_view typed) {
    std::string name(typed);
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

OpenedArchive::ReadResult OpenedArchive::Read(std::string_view typed, CountedVector<std::uint8_t>& bytes,
                                              FaultList* faults) const {
    const std::string name = GameName(typed);
    // Asked first, because a failed open below is taken to mean damage.
    if (!ArchiveHasFile(handle_, name)) return ReadResult::NotInArchive;
    MpqFile file = NoHandle;
    if (!OpenArchiveFile(handle_, name, 0, &file, faults)) return ReadResult::Damaged;
    bytes.resize(GetArchiveFileSize(file, 0));
    std::uint32_t copied = 0;
    ReadArchiveFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &copied, 0);
    CloseArchiveFile(file);
    return ReadResult::Ok;
}

int OpenedArchive::ReadFor(std::string_view command, std::string_view name, CountedVector<std::uint8_t>& bytes) const {
    FaultList faults;
    switch (Read(name, bytes, &faults)) {
    case ReadResult::Ok: return StatusOk;
    case ReadResult::NotInArchive:
        return ReportFault(command, Fault{FaultKind::NotFound, "", std::string(name), "in " + path_});
    case ReadResult::Damaged: break;
    }
    // Read may fail without giving a reason, and the user must still get a line.
    if (faults.empty()) faults.push_back(Fault{FaultKind::Damaged, "", std::string(name), "it cannot be read from " + path_});
    // The maximum keeps a damaged copy from ending below StatusFailed, whatever ReportFaults
    // returns.
    return std::max(ReportFaults(command, faults), static_cast<int>(StatusFailed));
}

void OpenedArchive::Close(std::string_view command) {
    if (handle_ == NoHandle) return;
    FaultList faults;
    CloseArchive(handle_, &faults);
    // Cleared so that the destructor does not close the handle a second time.
    handle_ = NoHandle;
    ReportFaults(command, faults);
}

}  // namespace kq::cli
