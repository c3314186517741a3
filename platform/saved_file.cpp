#include "platform/saved_file.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/fault_text.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/notices.h"

namespace kq {

Status WriteFileReplacing(std::string_view path, std::span<const std::uint8_t> bytes) {
    std::string local(path);
    std::replace(local.begin(), local.end(), '\\', '/');
    // A folder that cannot be made is the reason (a read-only parent), not
    // the missing folder the file then cannot be created in; one that is in
    // the way as a file is better said by the file's own failure.
    int folderError = 0;
    if (std::size_t slash = local.rfind('/'); slash != std::string::npos && slash > 0)
        if (!MakeDirectories(local.substr(0, slash)) && errno != EEXIST) folderError = errno;
    ReplacingFileWriter writer;
    if (!writer.Open(local))
        return Fault{.kind = FaultKind::Io,
                     .file = std::string(path),
                     .detail = "it cannot be created: " + SystemErrorText(folderError ? folderError : errno),
                     .message = FaultMessage::CannotCreateFile};
    if (!writer.Write(bytes) || !writer.Commit())
        return Fault{.kind = FaultKind::Io,
                     .file = std::string(path),
                     .detail = SystemErrorText(errno),
                     .message = FaultMessage::SystemError};
    return {};
}

bool SaveFileReplacing(std::string_view path, std::span<const std::uint8_t> bytes) {
    const Status saved = WriteFileReplacing(path, bytes);
    if (saved) return true;
    const FaultBox box = DesktopMessageFor(saved.error());
    ShowMessage(box.text, box.caption, box.icon);
    return false;
}

}  // namespace kq
