/*
 * Builds the folder and file names of an export and writes finished byte buffers under them. One
 * WriteWholeFile commits its file itself, the other leaves that to the caller's batch. Both answer
 * a WriteResult, which the caller passes with the saved errno to ReportWriteResult for a message
 * box or to WriteFault for a fault.
 */
#include "export/export_files.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_batch.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/notices.h"

namespace kq {

std::string ExportStem(std::string_view path) {
    // A path of four characters or fewer gives an empty stem.
    std::string stem(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0));
    std::replace(stem.begin(), stem.end(), '\\', '/');
    return stem;
}

std::string ExportFolder(std::string_view path, std::string_view suffix, int direction) {
    char number[16];
    // Two digits are a minimum: 3 gives "/03" and 120 gives "/120". The buffer has room for the
    // longest int with its sign.
    std::snprintf(number, sizeof number, "/%02d", direction);
    return ExportStem(path) + std::string(suffix) + number;
}

std::string NumberedFile(std::string_view folder, int number, std::string_view extension) {
    char name[16];
    // Past 999 the number grows to four digits, and the names no longer sort in frame order.
    std::snprintf(name, sizeof name, "/%03d", number);
    return std::string(folder) + name + std::string(extension);
}

WriteResult WriteWholeFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    std::string local(path);
    std::replace(local.begin(), local.end(), '\\', '/');
    // A folder that cannot be made keeps its reason (errno) for the report.
    if (std::size_t slash = local.rfind('/'); slash != std::string::npos && slash > 0)
        if (!MakeDirectories(local.substr(0, slash))) return WriteResult::NotCreated;
    ReplacingFileWriter writer;
    if (!writer.Open(local)) return WriteResult::NotCreated;
    // Commit is reached only after a complete Write, because it is what puts the new file under
    // the name.
    if (!writer.Write(bytes) || !writer.Commit()) return WriteResult::NotWritten;
    return WriteResult::Written;
}

WriteResult WriteWholeFile(FileBatchPart& files, std::string_view path, std::span<const std::uint8_t> bytes) {
    std::string local(path);
    std::replace(local.begin(), local.end(), '\\', '/');
    // A slash at position 0 means the file lies in the root, which leaves no folder to make.
    if (std::size_t slash = local.rfind('/'); slash != std::string::npos && slash > 0)
        files.MakeFolders(local.substr(0, slash));
    const std::optional<std::size_t> file = files.Open(local);
    if (!file) return WriteResult::NotCreated;
    if (!files.Append(*file, bytes) || !files.Close(*file)) return WriteResult::NotWritten;
    return WriteResult::Written;
}

// The error number is a parameter because errno may change before the report; Written shows
// nothing.
void ReportWriteResult(WriteResult result, int errorNumber) {
    if (result == WriteResult::NotCreated) ShowMessage("Cannot Create File", "Error");
    if (result == WriteResult::NotWritten) ReportLastError(errorNumber);
}

Fault WriteFault(WriteResult result, int errorNumber, std::string_view path) {
    std::string reason = SystemErrorText(errorNumber);
    if (result == WriteResult::NotCreated) reason = "it cannot be created: " + reason;
    return Fault{FaultKind::Io, "", std::string(path), reason};
}

}  // namespace kq
