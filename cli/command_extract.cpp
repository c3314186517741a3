/*
 * Copies named files out of one archive into the folder given with -C, or into the current one.
 * The arguments are checked, the folder is made and the archive is opened before the first name is
 * looked up. Each name is then found, opened and copied into a shared FileBatch, which is finished
 * after the last one. A name that is missing or cannot be opened raises the exit status and the
 * others go on, while a failed write gives up the whole batch.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "archive/mpq_reader.h"
#include "cli/fault_report.h"
#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "platform/file_batch.h"
#include "platform/files.h"
#include "platform/notices.h"

namespace kq::cli {

namespace {

// Used for messages only; the copying gets the folder as typed, which may be empty.
std::string TargetFolder(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

}  // namespace

// -C is the only option: any other argument, even one with a leading dash, is the archive if it
// comes first and a file name after that.
int RunExtract(const Arguments& args) {
    std::optional<std::string> archivePath;
    std::string folder;
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-C") {
            if (i + 1 == args.size()) return UsageError("extract", "-C needs a folder");
            folder = std::string(args[++i]);
        } else if (!archivePath) archivePath = std::string(args[i]);
        else names.push_back(args[i]);
    }
    if (!archivePath) return UsageError("extract", "no archive given");
    if (names.empty()) return UsageError("extract", "no file name given");
    // The folder is made only if it is missing. When that fails errno still holds the reason,
    // which the message uses.
    if (!folder.empty() && !IsDirectory(folder) && !MakeDirectories(folder)) {
        return ReportFault("extract", Fault{.kind = FaultKind::Io, .file = folder,
                                            .detail = "the folder cannot be created: " + SystemErrorText(errno)});
    }

    auto archive = OpenedArchive::Open("extract", *archivePath);
    if (!archive) return StatusFailed;

    // Every file of the command lands together: a failed write leaves every
    // old copy as it was and no new file behind.
    FileBatch batch;
    int status = StatusOk;
    for (auto typed : names) {
        const std::string name = GameName(typed);
        if (!ArchiveHasFile(archive->Handle(), name)) {
            // The message shows the name as typed, not the form GameName made of it.
            status = std::max(status, ReportFault("extract", Fault{.kind = FaultKind::NotFound,
                                                                   .file = std::string(typed),
                                                                   .detail = "in " + *archivePath}));
            continue;
        }
        MpqFile file = NoHandle;
        FaultList faults;
        if (!OpenArchiveFile(archive->Handle(), name, 0, &file, &faults)) {
            // The inner max makes a file that did not open count as at least StatusFailed,
            // whatever the faults reported for it amount to.
            status = std::max(status, std::max(ReportFaults("extract", faults), static_cast<int>(StatusFailed)));
            continue;
        }
        if (const LocalCopyFault fault = CopyToLocalFolder(file, name, folder, &batch); fault != LocalCopyFault::None) {
            status = std::max(status, ReportFault("extract", Fault{.kind = FaultKind::Io, .file = name,
                                                                   .detail = "not written: " +
                                                                             DescribeLocalCopyFault(name, fault)}));
        }
        // Reached after a good and a failed copy alike; the paths that skip it have no open file.
        CloseArchiveFile(file);
    }
    // This must come before Finish, so that one incomplete file keeps the others from being put in
    // place too.
    if (batch.Failed()) {
        batch.Abandon();
        return ReportFault("extract", Fault{.kind = FaultKind::Io, .file = TargetFolder(folder),
                                            .detail = "nothing was written: a file could not be written completely"});
    }
    if (!batch.Finish()) {
        return ReportFault("extract", Fault{.kind = FaultKind::Io, .file = TargetFolder(folder),
                                            .detail = "the extracted files could not be saved"});
    }
    return status;
}

}  // namespace kq::cli
