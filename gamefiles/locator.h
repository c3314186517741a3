#pragma once
// Every read of a game file goes through here: from the local (mod) folder
// when that is enabled, otherwise from the archives of the ArchiveSet.
#include <cstdint>
#include <string>
#include <string_view>

#include "gamefiles/archive_set.h"

namespace kq {

// Process-wide: nonzero while the local folder is searched first.
extern int UseLocalFiles;

// A new MemAlloc block with the whole file (freed by the caller with
// MemFree), or null. The size goes to sizeOut when given. Copies damaged in
// an archive are added to `faults` when it is given, else shown as the
// reader's notices.
std::uint8_t* LoadGameFile(std::string_view gamePath, std::uint32_t* sizeOut, ArchiveSlot slot,
                           int noLocal, FaultList* faults = nullptr);
int GameFileExists(std::string_view gamePath, ArchiveSlot slot, int noLocal);
// -1 when the path is in no archive of the slot, else 0 (also after a
// failure it reported). The local copy is replaced only once complete.
int ExtractGameFile(std::string_view gamePath, ArchiveSlot slot);
// Copies an open archive file to its game path below `folder` ("" = the
// local folder), creating directories; true when the complete copy replaced
// the target. An unsafe game path is refused with a message.
bool WriteLocalCopy(MpqFile file, std::string_view gamePath, const std::string& folder);

// Why a copy into a local folder failed.
enum class LocalCopyFault {
    None,
    UnsafePath,          // it would leave the folder
    NotAFileName,        // ".", or a path ending in a separator
    NameTooLong,         // a component or the whole path
    CannotCreateFolder,
    CannotCreateFile,
    CannotReadFile,      // from its archive
    CannotWriteFile,
};
// WriteLocalCopy without its messages: the fault, for callers that say it
// their own way. Folders made for a copy that fails are removed again.
// With a batch the copy joins it: folders are made once for the batch and
// the file takes its target's place only when the batch finishes.
class FileBatch;
LocalCopyFault CopyToLocalFolder(MpqFile file, std::string_view gamePath, const std::string& folder,
                                 FileBatch* batch = nullptr);
// "its name is too long for the file system": what follows "NAME was not
// written: ".
std::string DescribeLocalCopyFault(std::string_view gamePath, LocalCopyFault fault);
MpqFile FindArchiveFile(std::string_view gamePath, ArchiveSlot slot, FaultList* faults = nullptr);
// Whether the local folder holds the game path (matched as LoadGameFile
// matches it).
bool LocalCopyExists(std::string_view gamePath);
// Reads a file below the local folder; the path is a game path.
std::uint8_t* ReadLocalFile(std::string_view gamePath, std::uint32_t* sizeOut);
// The same for a file-system path (a file named on the command line):
// null when it cannot be opened; read failures are reported as above.
std::uint8_t* ReadFileAtPath(const std::string& path, std::uint32_t* sizeOut);

}  // namespace kq
