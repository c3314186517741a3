#include <algorithm>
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

namespace kq::cli {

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
    if (!folder.empty() && !IsDirectory(folder) && !MakeDirectories(folder)) {
        std::fprintf(stderr, "quillet extract: cannot create folder %s\n", folder.c_str());
        return StatusFailed;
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
            status = std::max(status, ReportFault("extract", Fault{.kind = FaultKind::NotFound,
                                                                   .file = std::string(typed),
                                                                   .detail = "in " + *archivePath}));
            continue;
        }
        MpqFile file = NoHandle;
        FaultList faults;
        if (!OpenArchiveFile(archive->Handle(), name, 0, &file, &faults)) {
            status = std::max(status, std::max(ReportFaults("extract", faults), static_cast<int>(StatusFailed)));
            continue;
        }
        if (const LocalCopyFault fault = CopyToLocalFolder(file, name, folder, &batch); fault != LocalCopyFault::None) {
            std::fprintf(stderr, "quillet extract: %s was not written: %s\n", name.c_str(),
                         DescribeLocalCopyFault(name, fault).c_str());
            status = StatusFailed;
        }
        CloseArchiveFile(file);
    }
    if (batch.Failed()) {
        std::fprintf(stderr, "quillet extract: nothing was written: a file could not be written completely\n");
        batch.Abandon();
        return StatusFailed;
    }
    if (!batch.Finish()) {
        std::fprintf(stderr, "quillet extract: the extracted files could not be saved\n");
        return StatusFailed;
    }
    return status;
}

}  // namespace kq::cli
