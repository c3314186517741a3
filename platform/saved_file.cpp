/*
 * Normalises the separators, makes the parent folders, then writes through a replacing writer that
 * commits only after the whole write succeeded.
 */
#include "platform/saved_file.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/notices.h"

namespace kq {

bool SaveFileReplacing(std::string_view path, std::span<const std::uint8_t> bytes) {
    std::string local(path);
    std::replace(local.begin(), local.end(), '\\', '/');
    // "a\b\c.txt" makes "a/b"; a slash at position 0 is the root, which needs no making.
    if (std::size_t slash = local.rfind('/'); slash != std::string::npos && slash > 0)
        MakeDirectories(local.substr(0, slash));
    ReplacingFileWriter writer;
    if (!writer.Open(local)) {
        ShowMessage("Cannot Create File", "Error");
        return false;
    }
    if (!writer.Write(bytes) || !writer.Commit()) {
        ReportLastError(errno);
        return false;
    }
    return true;
}

}  // namespace kq
